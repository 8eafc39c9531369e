#include "sharing_scope.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "record_io.h"

namespace gui {
namespace {

struct ContentHash {
    std::size_t operator()(const SharedStringTexts& texts) const noexcept
    {
        const std::hash<std::string> hash;
        std::size_t seed = hash(texts->defaultText);
        auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
        for (const persona::CLocaleString& text : texts->texts) {
            mix(hash(text.getLocaleName()));
            mix(hash(text.getText()));
        }
        return seed;
    }
};

struct ContentEqual {
    bool operator()(const SharedStringTexts& a, const SharedStringTexts& b) const noexcept { return *a == *b; }
};

struct SharedObjects {
    std::unordered_set<SharedStringTexts, ContentHash, ContentEqual> texts;
    std::unordered_map<std::string, std::shared_ptr<const std::string>> strings;
    std::unordered_map<std::string, std::shared_ptr<IPropertyValue>> links;
    std::unordered_map<std::string, std::shared_ptr<IPropertyValue>> values;
};

// The objects of the outermost scope alive on this thread, if any.
thread_local std::unique_ptr<SharedObjects> t_shared;
thread_local int t_scopes = 0;

} // namespace

SharedStringTexts noStringTexts()
{
    static const SharedStringTexts none = std::make_shared<const CStringTexts>();
    return none;
}

SharedStringTexts shareTexts(CStringTexts texts)
{
    if (!t_shared)
        return std::make_shared<const CStringTexts>(std::move(texts));
    // Looked up through a non-owning pointer to the candidate, so texts the
    // scope already has cost no allocation.
    const SharedStringTexts probe(std::shared_ptr<const CStringTexts>(), &texts);
    if (const auto found = t_shared->texts.find(probe); found != t_shared->texts.end())
        return *found;
    SharedStringTexts shared = std::make_shared<const CStringTexts>(std::move(texts));
    t_shared->texts.insert(shared);
    return shared;
}

std::shared_ptr<const std::string> shareString(std::string text)
{
    if (!t_shared)
        return std::make_shared<const std::string>(std::move(text));
    if (const auto found = t_shared->strings.find(text); found != t_shared->strings.end())
        return found->second;
    auto shared = std::make_shared<const std::string>(text);
    t_shared->strings.emplace(std::move(text), shared);
    return shared;
}

bool isSharing()
{
    return t_shared != nullptr;
}

std::shared_ptr<IPropertyValue> shareConstantLink(std::string record, std::shared_ptr<IPropertyValue> loaded)
{
    if (!t_shared || !loaded)
        return loaded;
    return t_shared->links.try_emplace(std::move(record), std::move(loaded)).first->second;
}

std::shared_ptr<IPropertyValue> shareLoadedValue(std::string key, std::shared_ptr<IPropertyValue> loaded)
{
    if (!t_shared || !loaded)
        return loaded;
    return t_shared->values.try_emplace(std::move(key), std::move(loaded)).first->second;
}

// Straight to the stream's buffer: asked twice for every loaded value, and
// the stream's own tellg and seekg cost more than the reading they frame.
std::istream::pos_type recordPosition(std::istream& is)
{
    if (!is.good() || is.rdbuf() == nullptr)
        return std::istream::pos_type(-1);
    return is.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
}

std::string recordTextSince(std::istream& is, std::istream::pos_type start)
{
    const std::istream::pos_type end = recordPosition(is);
    if (start == std::istream::pos_type(-1) || end == std::istream::pos_type(-1) || end < start)
        throwLoadError("CSharingScope", "a record cannot be read again");
    std::string record(static_cast<std::size_t>(end - start), '\0');
    std::streambuf& buffer = *is.rdbuf();
    if (buffer.pubseekpos(start, std::ios::in) != start ||
        buffer.sgetn(record.data(), static_cast<std::streamsize>(record.size())) !=
            static_cast<std::streamsize>(record.size()) ||
        recordPosition(is) != end) {
        is.setstate(std::ios::failbit);
        throwLoadError("CSharingScope", "a record cannot be read again");
    }
    return record;
}

CSharingScope::CSharingScope()
{
    if (t_scopes == 0)
        t_shared = std::make_unique<SharedObjects>();
    ++t_scopes;
}

CSharingScope::~CSharingScope()
{
    if (--t_scopes == 0)
        t_shared.reset();
}

} // namespace gui

#include "sharing_scope.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "record_file_buffer.h"
#include "record_io.h"

namespace gui {
namespace {

// The hashes of texts are not noexcept on purpose: the standard library
// then keeps each entry's hash beside it, where it would otherwise hash the
// texts of every entry again while it walks a bucket.
struct ContentHash {
    std::size_t operator()(const SharedStringTexts& texts) const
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

// A record's text in its context, known by two independent 64-bit hashes
// and its length rather than by the text: a project's distinct records
// would otherwise be kept twice while it loads (for 50 meters of 2,000
// parameters, a peak about 18 MiB higher during the open).
struct RecordKey {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    std::size_t length = 0;

    friend bool operator==(const RecordKey&, const RecordKey&) = default;
};

struct RecordKeyHash {
    std::size_t operator()(const RecordKey& key) const noexcept { return key.first; }
};

// A record's context as a seed of the hashes of its texts: hashed once for
// every record, however many texts of the record are hashed.
struct ContextSeed {
    explicit ContextSeed(std::string_view context) : value(std::hash<std::string_view>()(context)) {}
    std::uint64_t value;
};

std::uint64_t rotateLeft(std::uint64_t value, int bits)
{
    return (value << bits) | (value >> (64 - bits));
}

std::uint64_t wordAt(const char* bytes)
{
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

constexpr std::uint64_t kPrime1 = 0x9e3779b185ebca87ULL;
constexpr std::uint64_t kPrime2 = 0xc2b2ae3d27d4eb4fULL;
constexpr std::uint64_t kPrime3 = 0x165667b19e3779f9ULL;

// One step of the second hash: for a fixed word, a different state always
// gives a different state, and for a fixed state a different word does too,
// so no byte of the text is ever lost from it.
std::uint64_t mixWord(std::uint64_t state, std::uint64_t word)
{
    return rotateLeft(state ^ (word * kPrime2), 31) * kPrime1;
}

// One step of the first hash, MurmurHash64A's: as mixWord, no byte is
// ever lost from the state.
std::uint64_t murmurStep(std::uint64_t state, std::uint64_t word)
{
    constexpr std::uint64_t kMurmur = 0xc6a4a7935bd1e995ULL;
    word *= kMurmur;
    word ^= word >> 47;
    word *= kMurmur;
    return (state ^ word) * kMurmur;
}

// Every bit of a state reaches every bit of the hash.
std::uint64_t finish(std::uint64_t state)
{
    state ^= state >> 33;
    state *= kPrime2;
    state ^= state >> 29;
    state *= kPrime3;
    return state ^ (state >> 32);
}

// A hash of the text's 64-bit words, step by step from `state`.
template <typename Step>
std::uint64_t hashWords(std::uint64_t state, std::string_view text, Step step)
{
    const char* bytes = text.data();
    std::size_t left = text.size();
    for (; left >= sizeof(std::uint64_t); left -= sizeof(std::uint64_t), bytes += sizeof(std::uint64_t))
        state = step(state, wordAt(bytes));
    std::uint64_t tail = 0;
    if (left > 0)
        std::memcpy(&tail, bytes, left);
    return finish(step(state, tail));
}

// The two hashes of a key, of two unrelated kinds, so that no text made to
// collide in one collides in the other too.
std::uint64_t firstHash(ContextSeed context, std::string_view text)
{
    return hashWords(context.value ^ (text.size() * kPrime1), text, murmurStep);
}

std::uint64_t secondHash(ContextSeed context, std::string_view text)
{
    return hashWords(mixWord(kPrime3 ^ text.size(), context.value), text, mixWord);
}

RecordKey recordKey(ContextSeed context, std::string_view text)
{
    return {firstHash(context, text), secondHash(context, text), text.size()};
}

// Whether `text` has the key `key`; the second hash is taken only when the
// length and the first hash agree.
bool hasKey(ContextSeed context, std::string_view text, const RecordKey& key)
{
    return text.size() == key.length && firstHash(context, text) == key.first &&
           secondHash(context, text) == key.second;
}

// Records are recognised ahead of reading by this many of their first bytes
// (and the context). A repeated record is then neither parsed nor built
// again: about a third of an open's processor time for meters that repeat
// their records.
constexpr std::size_t kLeadBytes = 48;
// Records of one lead tried before a record is read the ordinary way.
constexpr std::size_t kCandidatesPerLead = 4;

struct Candidate {
    RecordKey key;
    std::shared_ptr<IPropertyValue> value;
};

// Only a first choice of candidates, each checked by its whole key.
std::uint64_t leadHash(ContextSeed context, std::string_view lead)
{
    return std::hash<std::string_view>()(lead) ^ (context.value * kPrime1);
}

template <typename Value>
using TextMap = std::unordered_map<std::string, Value>;

struct SharedObjects {
    std::unordered_set<SharedStringTexts, ContentHash, ContentEqual> texts;
    TextMap<std::shared_ptr<const std::string>> strings;
    TextMap<std::shared_ptr<IPropertyValue>> links;
    std::unordered_map<RecordKey, std::shared_ptr<IPropertyValue>, RecordKeyHash> values;
    std::unordered_map<std::uint64_t, std::vector<Candidate>> byLead;
    std::string lastContext;
    ContextSeed lastSeed{std::string_view()};
};

// The objects of the outermost scope alive on this thread, if any.
thread_local std::unique_ptr<SharedObjects> t_shared;
thread_local int t_scopes = 0;

// The seed of a context; the last one is kept, as every record of a load
// comes in the same context.
ContextSeed seedOf(std::string_view context)
{
    if (context != t_shared->lastContext) {
        t_shared->lastContext.assign(context);
        t_shared->lastSeed = ContextSeed(context);
    }
    return t_shared->lastSeed;
}

// Where a record just read cannot be read again, the load stops.
constexpr std::string_view kCannotReadAgain = "a record cannot be read again";

[[noreturn]] void cannotReadAgain(std::istream& is)
{
    is.setstate(std::ios::failbit);
    throwLoadError("CSharingScope", kCannotReadAgain);
}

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
    t_shared->strings.emplace(text, shared);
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
    if (const auto found = t_shared->links.find(record); found != t_shared->links.end())
        return found->second;
    return t_shared->links.try_emplace(std::move(record), std::move(loaded)).first->second;
}

std::shared_ptr<IPropertyValue> shareLoadedValue(std::istream& is, std::istream::pos_type start,
                                                 std::string_view context, std::shared_ptr<IPropertyValue> loaded)
{
    if (!t_shared || !loaded || start == std::istream::pos_type(-1))
        return loaded;
    const ContextSeed seed = seedOf(context);
    CRecordFileBuffer* buffer = CRecordFileBuffer::of(is);
    if (buffer == nullptr)
        return t_shared->values.try_emplace(recordKey(seed, recordTextSince(is, start)), std::move(loaded))
            .first->second;
    // The record is read again from the buffer's window, where it still is.
    const std::istream::pos_type end = recordPosition(is);
    if (end == std::istream::pos_type(-1) || end < start || buffer->pubseekpos(start, std::ios::in) != start) {
        cannotReadAgain(is);
    }
    const auto length = static_cast<std::size_t>(end - start);
    const std::string_view record = buffer->peek(std::max(length, kLeadBytes));
    if (record.size() < length) {
        cannotReadAgain(is);
    }
    const RecordKey key = recordKey(seed, record.substr(0, length));
    const auto shared = t_shared->values.try_emplace(key, std::move(loaded)).first->second;
    // The record's first bytes let the next record of that text be known
    // before it is read.
    if (record.size() >= kLeadBytes) {
        std::vector<Candidate>& candidates = t_shared->byLead[leadHash(seed, record.substr(0, kLeadBytes))];
        const bool known = std::any_of(candidates.begin(), candidates.end(),
                                       [&key](const Candidate& candidate) { return candidate.key == key; });
        if (!known && candidates.size() < kCandidatesPerLead)
            candidates.push_back({key, shared});
    }
    if (buffer->pubseekpos(end, std::ios::in) != end) {
        cannotReadAgain(is);
    }
    return shared;
}

std::shared_ptr<IPropertyValue> findRepeatedValue(std::istream& is, std::string_view context)
{
    CRecordFileBuffer* buffer = t_shared && is.good() ? CRecordFileBuffer::of(is) : nullptr;
    if (buffer == nullptr)
        return nullptr;
    const std::string_view lead = buffer->peek(kLeadBytes);
    if (lead.size() < kLeadBytes)
        return nullptr;
    const ContextSeed seed = seedOf(context);
    const auto found = t_shared->byLead.find(leadHash(seed, lead));
    if (found == t_shared->byLead.end())
        return nullptr;
    for (const Candidate& candidate : found->second) {
        const std::string_view text = buffer->peek(candidate.key.length);
        if (hasKey(seed, text, candidate.key)) {
            buffer->pubseekoff(static_cast<std::streamoff>(candidate.key.length), std::ios::cur, std::ios::in);
            return candidate.value;
        }
    }
    return nullptr;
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
        throwLoadError("CSharingScope", kCannotReadAgain);
    std::string record(static_cast<std::size_t>(end - start), '\0');
    std::streambuf& buffer = *is.rdbuf();
    if (buffer.pubseekpos(start, std::ios::in) != start ||
        buffer.sgetn(record.data(), static_cast<std::streamsize>(record.size())) !=
            static_cast<std::streamsize>(record.size()) ||
        recordPosition(is) != end) {
        cannotReadAgain(is);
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

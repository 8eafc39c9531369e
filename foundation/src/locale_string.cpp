#include "locale_string.h"

#include <algorithm>
#include <utility>

#include "interned_text.h"
#include "locale_factory.h"
#include "record_io.h"

namespace persona {
namespace {

// Smallest locale-string record: two empty fields, "\t\t".
constexpr std::size_t kMinLocaleStringBytes = 2;
// Languages a list of texts usually has; more grow the list as they come.
constexpr std::uint32_t kUsualLanguages = 4;

} // namespace

CLocaleString::CLocaleString() = default;

CLocaleString::CLocaleString(std::string_view localeName, std::string text)
    : localeName_(localeName), text_(std::move(text))
{
}

void CLocaleString::store(std::ostream& os, std::locale)
{
    gui::replaceTabs(text_);
    gui::writeField(os, localeName_.text());
    gui::writeField(os, text_);
}

void CLocaleString::load(std::istream& is, std::locale)
{
    const std::string localeName = gui::readField(is, "CLocaleString");
    std::string text = gui::readField(is, "CLocaleString");
    localeName_ = gui::CInternedText(localeName);
    text_ = std::move(text);
}

std::size_t indexOfLocale(const std::vector<CLocaleString>& texts, const std::locale& loc)
{
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (gui::makeLocale(texts[i].getLocaleName()) == loc)
            return i;
    return 0;
}

void storeLocaleStrings(std::ostream& os, const std::locale& loc, std::vector<CLocaleString>& texts)
{
    gui::writeUIntField(os, texts.size());
    for (auto& text : texts)
        text.store(os, loc);
}

void writeLocaleStrings(std::ostream& os, const std::vector<CLocaleString>& texts)
{
    gui::writeUIntField(os, texts.size());
    for (const CLocaleString& text : texts) {
        gui::writeField(os, text.getLocaleName());
        gui::writeField(os, text.getText());
    }
}

std::vector<CLocaleString> loadLocaleStrings(std::istream& is, const std::locale& loc, std::string_view owner)
{
    std::vector<CLocaleString> texts;
    const std::uint32_t count = gui::readCountField(is, owner, kMinLocaleStringBytes);
    // Room for the usual few languages at once, not room the count asks
    // for: a damaged count could ask for far more than the texts take.
    texts.reserve(std::min<std::uint32_t>(count, kUsualLanguages));
    for (std::uint32_t i = 0; i < count; ++i) {
        CLocaleString text;
        text.load(is, loc);
        texts.push_back(std::move(text));
    }
    return texts;
}

} // namespace persona

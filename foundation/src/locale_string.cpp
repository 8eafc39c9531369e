#include "locale_string.h"

#include <utility>

#include "locale_factory.h"
#include "record_io.h"

namespace persona {
namespace {

// Smallest locale-string record: two empty fields, "\t\t".
constexpr std::size_t kMinLocaleStringBytes = 2;

} // namespace

CLocaleString::CLocaleString(std::string localeName, std::string text)
    : localeName_(std::move(localeName)), text_(std::move(text))
{
}

void CLocaleString::store(std::ostream& os, std::locale)
{
    gui::replaceTabs(text_);
    gui::writeField(os, localeName_);
    gui::writeField(os, text_);
}

void CLocaleString::load(std::istream& is, std::locale)
{
    std::string localeName = gui::readField(is, "CLocaleString");
    std::string text = gui::readField(is, "CLocaleString");
    localeName_ = std::move(localeName);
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
    for (std::uint32_t i = 0; i < count; ++i) {
        CLocaleString text;
        text.load(is, loc);
        texts.push_back(std::move(text));
    }
    return texts;
}

} // namespace persona

#include "locale_string.h"

#include <utility>

#include "record_io.h"

namespace persona {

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

} // namespace persona

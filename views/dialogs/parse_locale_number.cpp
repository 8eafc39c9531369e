#include "parse_locale_number.h"

#include <sstream>

#include "application_locale.h"

namespace gui {

namespace {

std::optional<double> readNumber(const std::string& text, const std::locale& loc)
{
    std::istringstream in(text);
    in.imbue(loc);
    double number = 0;
    if (!(in >> number))
        return std::nullopt;
    return number;
}

} // namespace

std::optional<double> parseLocaleNumber(const std::string& text)
{
    return readNumber(text, applicationLocale());
}

std::optional<double> parsePlainNumber(const std::string& text)
{
    return readNumber(text, std::locale::classic());
}

} // namespace gui

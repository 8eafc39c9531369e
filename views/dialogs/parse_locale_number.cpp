/*
 * Turns text into an optional number by mapping every status but Number to an empty result.
 */
#include "parse_locale_number.h"

#include "typed_number.h"

namespace gui {

std::optional<double> parseLocaleNumber(const std::string& text)
{
    const TypedReal number = readTypedReal(text);
    if (number.status != TypedNumberStatus::Number)
        return std::nullopt;
    return number.value;
}

} // namespace gui

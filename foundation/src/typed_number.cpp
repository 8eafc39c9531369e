/*
 * Turns a whole typed text into a 64-bit integer or a double, or reports it as out of range. Both
 * readers strip outer blanks, drop one leading plus and hand the rest to from_chars, which ignores
 * the locale, so the decimal sign is always a point. The text counts only when from_chars used up
 * all of it.
 */
#include "typed_number.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace gui {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view withoutBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

/// Skips a leading "+" (from_chars takes only "-"); true when one was there.
bool dropPlus(std::string_view& text)
{
    if (text.empty() || text.front() != '+')
        return false;
    text.remove_prefix(1);
    return true;
}

/// Counts the digits at `position` and moves past them.
std::size_t skipDigits(std::string_view text, std::size_t& position)
{
    const std::size_t start = position;
    while (position < text.size() && isDigit(text[position]))
        ++position;
    return position - start;
}

/// Whether the text (sign already dropped except a "-") has the decimal form
/// digits[.digits][e[sign]digits] with at least one mantissa digit.
bool hasDecimalForm(std::string_view text)
{
    std::size_t position = 0;
    if (position < text.size() && text[position] == '-')
        ++position;
    std::size_t mantissaDigits = skipDigits(text, position);
    if (position < text.size() && text[position] == '.') {
        ++position;
        mantissaDigits += skipDigits(text, position);
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "-" fail.
    if (mantissaDigits == 0)
        return false;
    if (position < text.size() && (text[position] == 'e' || text[position] == 'E')) {
        ++position;
        if (position < text.size() && (text[position] == '+' || text[position] == '-'))
            ++position;
        if (skipDigits(text, position) == 0)
            return false;
    }
    return position == text.size();
}

} // namespace

TypedInteger readTypedInteger(std::string_view text)
{
    text = withoutBlanks(text);
    // Without this, "+-5" would lose its plus and be read as -5. A second plus needs no check
    // here, as from_chars takes none.
    if (dropPlus(text) && !text.empty() && text.front() == '-')
        return {};
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comes before the range check: from_chars moves past all the digits even when the number is
    // too large, so twenty nines are out of range, but twenty nines and an "x" are no number.
    if (text.empty() || end != text.data() + text.size())
        return {};
    if (error == std::errc::result_out_of_range)
        return {TypedNumberStatus::OutOfRange, 0};
    if (error != std::errc())
        return {};
    return {TypedNumberStatus::Number, value};
}

TypedReal readTypedReal(std::string_view text)
{
    text = withoutBlanks(text);
    if (dropPlus(text) && !text.empty() && text.front() == '-')
        return {};
    // from_chars would also take "inf" and "nan", so the form is checked first.
    if (!hasDecimalForm(text))
        return {};
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (end != text.data() + text.size())
        return {};
    if (error == std::errc::result_out_of_range || !std::isfinite(value))
        return {TypedNumberStatus::OutOfRange, 0};
    if (error != std::errc())
        return {};
    return {TypedNumberStatus::Number, value};
}

} // namespace gui

/*
 * Converts numbers between floating point, integers, bit patterns and text, with a defined answer
 * for NaN and out-of-range input. Nothing is kept between calls. Truncation and rounding to
 * integers saturate, while the low-32-bit conversions and the unsigned parser wrap modulo 2^32.
 * floatFromText and doubleFromText follow the caller's locale; the record functions rest on
 * to_chars and from_chars, which ignore it, so a record reads the same under every locale.
 */
#include "scaled_number.h"

#include "number_text.h"
#include "record_io.h"
#include "scaled_value_errors.h"

#include <array>
#include <bit>
#include <charconv>
#include <cctype>
#include <cmath>
#include <istream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace gui::scaled {

namespace {

// 2^63 as a double; every double below it (and at or above -2^63) converts to int64 exactly
// after truncation.
constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr double kTwoPow31 = 2147483648.0;

// T decides the digits: the shortest text that reads back as the same T. 0.1F gives "0.1", where
// the same number widened to double would need 0.10000000149011612.
template <typename T>
std::string formatShortest(T x)
{
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::general);
    return std::string(buffer.data(), result.ptr);
}

// The locale sets the decimal sign, so "1,5" gives 1.5 under one with a decimal comma. Text after
// the number stays unread: "12 kW" gives 12.
template <typename T>
T numberFromText(const std::string& text, const std::locale& loc)
{
    std::istringstream in(text);
    in.imbue(loc);
    T number{};
    if (!(in >> number))
        throw std::range_error(kRangeErrorString);
    return number;
}

} // namespace

std::int64_t truncateToInt64(double x) noexcept
{
    if (std::isnan(x))
        return 0;
    if (x >= kTwoPow63)
        return std::numeric_limits<std::int64_t>::max();
    // Strictly below, because -2^63 itself fits and converts exactly.
    if (x < -kTwoPow63)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(x);
}

std::int32_t truncateToInt32(double x) noexcept
{
    if (std::isnan(x))
        return 0;
    if (x >= kTwoPow31)
        return std::numeric_limits<std::int32_t>::max();
    // Truncation drops the fraction, so -2147483648.5 still fits as -2147483648; only from
    // -2147483649 down must the result saturate.
    if (x <= -kTwoPow31 - 1.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}

// Keeps the bits, not the number: 4294967295 becomes -1.
std::int32_t low32(std::int64_t x) noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(x)));
}

std::uint32_t low32Unsigned(std::int64_t x) noexcept
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(x));
}

// Splits off the fraction instead of adding 0.5, which would round 0.49999999999999994 up to 1. So
// 2.5 gives 3 and -2.5 gives -3; an infinity has fraction 0 and saturates in truncateToInt64.
std::int64_t roundHalfAwayFromZero(double x) noexcept
{
    if (std::isnan(x))
        return 0;
    double integral = 0.0;
    const double fraction = std::modf(x, &integral);
    const std::int64_t whole = truncateToInt64(integral);
    if (fraction >= 0.5 && whole < std::numeric_limits<std::int64_t>::max())
        return whole + 1;
    if (fraction <= -0.5 && whole > std::numeric_limits<std::int64_t>::min())
        return whole - 1;
    return whole;
}

// Undoes raw * scale + offset: 25 with scale 2 and offset 5 gives 10.
double unscaleFloat64(double x, double scale, double offset)
{
    if (scale == 0.0)
        throw std::range_error(kZeroScaleError);
    return (x - offset) / scale;
}

float floatFromText(const std::string& text, const std::locale& loc)
{
    return numberFromText<float>(text, loc);
}

double doubleFromText(const std::string& text, const std::locale& loc)
{
    return numberFromText<double>(text, loc);
}

std::uint32_t floatBits(float x) noexcept
{
    return std::bit_cast<std::uint32_t>(x);
}

float floatFromBits(std::uint32_t bits) noexcept
{
    return std::bit_cast<float>(bits);
}

std::int64_t doubleBits(double x) noexcept
{
    return std::bit_cast<std::int64_t>(x);
}

double doubleFromBits(std::int64_t bits) noexcept
{
    return std::bit_cast<double>(bits);
}

// Never uses an exponent: 1234.5 becomes "1.234500e+03", so the digits are 1234500 and e is 4,
// giving "1234.500" and then "1234.5".
std::string formatSevenDigits(double x)
{
    if (std::isnan(x))
        return "nan";
    if (std::isinf(x))
        return x < 0 ? "-inf" : "inf";

    // Scientific form with six fraction digits rounds to exactly seven significant
    // digits, carries included: "d.dddddde+XX".
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(x), std::chars_format::scientific, 6);
    const std::string_view scientific(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    std::string digits;
    digits.push_back(scientific[0]);
    digits.append(scientific.substr(2, 6));
    const auto exponentPos = scientific.find('e');
    int exponent10 = 0;
    // from_chars accepts a minus but no plus, so a plus is stepped over.
    std::from_chars(scientific.data() + exponentPos + (scientific[exponentPos + 1] == '+' ? 2 : 1),
                    scientific.data() + scientific.size(), exponent10);
    // The number is 0.d1d2...d7 x 10^e.
    const int e = x == 0.0 ? 1 : exponent10 + 1;

    std::string text;
    if (x < 0)
        text.push_back('-');
    if (e <= 0) {
        text += "0.";
        text.append(static_cast<std::size_t>(-e), '0');
        text += digits;
    } else if (e < 7) {
        text += digits.substr(0, static_cast<std::size_t>(e));
        text.push_back('.');
        text += digits.substr(static_cast<std::size_t>(e));
    } else {
        // These zeros stand before the decimal point and carry value, hence the return ahead of
        // the trimming below. 9999999.6 carries to digits 1000000 with e = 8, giving "10000000".
        text += digits;
        text.append(static_cast<std::size_t>(e - 7), '0');
        return text;
    }
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

std::string formatRecordFloat(float x)
{
    return formatShortest(x);
}

std::string formatRecordDouble(double x)
{
    return formatShortest(x);
}

// The bounds replace infinities only; a finite number outside them is returned unchanged.
double storableDouble(double x, double minimum, double maximum) noexcept
{
    switch (std::fpclassify(x)) {
    case FP_INFINITE:
        return x < 0 ? minimum : maximum;
    case FP_NAN:
    case FP_SUBNORMAL:
        return 0.0;
    default:
        return x;
    }
}

float readFloatField(std::istream& in, std::string_view owner)
{
    const std::string field = readField(in, owner);
    std::string_view text(field);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    // from_chars refuses a leading plus, so one is dropped. "+-5" keeps its plus and is therefore
    // refused.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    float value = 0.0F;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The whole field must be used up: "1.5x" is malformed.
    if (text.empty() || result.ptr != text.data() + text.size() ||
        (result.ec != std::errc{} && result.ec != std::errc::result_out_of_range)) {
        in.setstate(std::ios::failbit);
        throwLoadError(owner, "malformed number \"" + field.substr(0, 40) + "\"");
    }
    // from_chars leaves value untouched when out of range, so the number is read again as a
    // double.
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the float range: an infinity, or zero for an underflow.
        value = static_cast<float>(textToDouble(text));
    }
    return value;
}

// Stops at the first character that is no digit and reports no error: "-1" gives 4294967295,
// "4294967298" gives 2 and "abc" gives 0.
std::uint32_t parseUnsignedModulo(const std::string& text) noexcept
{
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r')))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::uint32_t value = 0; // unsigned arithmetic wraps: the result is modulo 2^32
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
        value = value * 10u + static_cast<std::uint32_t>(text[pos] - '0');
    return negative ? 0u - value : value;
}

} // namespace gui::scaled

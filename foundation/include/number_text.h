#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gui {

/// Number and text conversions that behave like the C library's atoi, atof,
/// "%d", "%u" and "%f", but never depend on the process locale: the decimal
/// point is always "." and there is no grouping.

/// atoi rules: leading white space, optional sign, decimal digits up to the
/// first other character; no digits give 0. Saturates at INT_MIN / INT_MAX.
int textToInt(std::string_view text);

/// As textToInt, 64-bit, saturating at INT64_MIN / INT64_MAX.
std::int64_t textToInt64(std::string_view text);

/// atof rules: leading white space, optional sign, then a decimal or
/// hexadecimal number with optional exponent, "inf", "infinity" or "nan";
/// nothing readable gives 0. Overflow gives +/-infinity (HUGE_VAL), underflow
/// a denormal or zero, as strtod does.
double textToDouble(std::string_view text);

/// "%.*f": fixed notation with `decimals` digits after the point
/// (formatFixed(1.5) is "1.500000"); "inf", "-inf", "nan" for the specials.
std::string formatFixed(double value, int decimals = 6);

/// "%d" / "%ld": signed decimal.
std::string formatSigned(std::int64_t value);

/// "%u": unsigned decimal.
std::string formatUnsigned(std::uint64_t value);

/// Lower-case copy; only ASCII letters change, other bytes stay as they are.
std::string toLowerAscii(std::string_view text);

/// Equality ignoring the case of ASCII letters (UTF-8 bytes compare exactly).
bool equalsIgnoreCase(std::string_view a, std::string_view b);

} // namespace gui

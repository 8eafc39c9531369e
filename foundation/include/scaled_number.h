#pragma once

#include <cstdint>
#include <iosfwd>
#include <locale>
#include <string>
#include <string_view>

// Number helpers shared by the scaled values (integer, unsigned, float, double
// and totaliser): defined conversions between floating and integer numbers,
// bit patterns, the seven-digit float text and the floating record fields.
namespace gui::scaled {

// Truncates toward zero to a 64-bit integer. NaN gives 0; values beyond the
// 64-bit range saturate at its ends.
std::int64_t truncateToInt64(double x) noexcept;

// Truncates toward zero to a 32-bit integer. NaN gives 0; values beyond the
// 32-bit range saturate at its ends.
std::int32_t truncateToInt32(double x) noexcept;

// The low 32 bits of a 64-bit integer, read as signed or unsigned.
std::int32_t low32(std::int64_t x) noexcept;
std::uint32_t low32Unsigned(std::int64_t x) noexcept;

// Rounds half away from zero to a 64-bit integer (NaN gives 0, saturating).
std::int64_t roundHalfAwayFromZero(double x) noexcept;

// True when `a` lies above `maximum` or below `minimum`, as the floating values
// check an assignment; a NaN counts as below the minimum.
template <typename T>
bool outsideLimits(T a, T minimum, T maximum) noexcept
{
    return a > maximum || !(a >= minimum);
}

// (x - offset) / scale in float64, the unscaling of the double and totaliser
// values. A zero scale throws std::range_error with kZeroScaleError.
double unscaleFloat64(double x, double scale, double offset);

// The number a text begins with, read through a string stream imbued with
// `loc`, as the float, double and totaliser text assignments take it. A text
// that does not begin with a number throws std::range_error with
// kRangeErrorString.
float floatFromText(const std::string& text, const std::locale& loc);
double doubleFromText(const std::string& text, const std::locale& loc);

// IEEE-754 bit patterns.
std::uint32_t floatBits(float x) noexcept;
float floatFromBits(std::uint32_t bits) noexcept;
std::int64_t doubleBits(double x) noexcept;
double doubleFromBits(std::int64_t bits) noexcept;

// The number with exactly seven significant digits, never in exponent form,
// "." as decimal point, trailing fraction zeros removed ("0.5", "123.456",
// "123456800", "0.0000000001"). NaN and infinities give "nan", "inf", "-inf".
std::string formatSevenDigits(double x);

// Floating record fields: the shortest text that reads back as the same
// number (in the general form of the stream's default output, "1.5",
// "1e+300"), "." as decimal point whatever the locale. Followed by no TAB.
std::string formatRecordFloat(float x);
std::string formatRecordDouble(double x);

// What the double and totaliser values write in place of a number that is not
// an ordinary float64: an infinity becomes the limit on its side, a NaN or a
// denormal number becomes 0; anything else stays.
double storableDouble(double x, double minimum, double maximum) noexcept;

// Reads a single-precision record field up to its TAB (the TAB is consumed).
// Fields written with six significant digits read as well; a number beyond
// the float range gives an infinity. A truncated record or a malformed number
// throws std::runtime_error "<owner>::load -- <reason>". (Double fields are
// read with readDoubleField of record_io.h.)
float readFloatField(std::istream& in, std::string_view owner);

// The leading decimal number of a text, taken modulo 2^32: leading blanks,
// an optional sign, digits up to the first other character; no digits give 0.
std::uint32_t parseUnsignedModulo(const std::string& text) noexcept;

} // namespace gui::scaled

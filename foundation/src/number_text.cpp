#include "number_text.h"

#include <array>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <stdlib.h>

namespace gui {
namespace {

// The C library's "C" locale object, made once; strtod_l and strtoll_l with
// it read "." as the decimal point whatever setlocale() was given.
locale_t classicCLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

} // namespace

std::int64_t textToInt64(std::string_view text)
{
    const std::string copy(text); // strtoll needs a terminated string
    // Overflow saturates at LLONG_MIN / LLONG_MAX; no digits give 0.
    const long long value = strtoll_l(copy.c_str(), nullptr, 10, classicCLocale());
    return static_cast<std::int64_t>(value);
}

int textToInt(std::string_view text)
{
    const std::int64_t wide = textToInt64(text);
    if (wide > INT_MAX)
        return INT_MAX;
    if (wide < INT_MIN)
        return INT_MIN;
    return static_cast<int>(wide);
}

double textToDouble(std::string_view text)
{
    const std::string copy(text);
    return strtod_l(copy.c_str(), nullptr, classicCLocale());
}

std::string formatFixed(double value, int decimals)
{
    // The widest fixed text is that of the largest double: 309 digits, a sign,
    // the point and the decimals.
    std::array<char, 400> buffer{};
    if (decimals < 0)
        decimals = 0;
    if (decimals > 60)
        decimals = 60;
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    return std::string(buffer.data(), result.ptr);
}

std::string formatSigned(std::int64_t value)
{
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::string formatUnsigned(std::uint64_t value)
{
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::string toLowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace gui

/*
 * Turns typed values into 16-bit registers and back. The functions share no state: each works on
 * the caller's arrays, which must be large enough. Totals are built from the 32-bit pair, while
 * texts and dates go two bytes to a register, the first in the high byte. Packing checks the value
 * before it touches regs, so a refused value leaves them unchanged. Unpacking reports no failure;
 * unpackDate puts a fixed date in place of fields out of range.
 */
#include "register_codec.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fennick.h"

namespace fennick::codec {
namespace {

// Splits a text as successive strtok calls with changing delimiters do,
// without changing the text.
class Tokenizer {
public:
    explicit Tokenizer(const char* text) : next_(text) {}

    // The next token ending at one of delimiters (an empty set takes the
    // rest); false when none is left.
    bool next(const char* delimiters, const char*& begin, const char*& end)
    {
        // Leading delimiters are skipped, so repeated ones count as one: "2024--05" gives 2024 and
        // then 05. The NUL test has to come first, because strchr also finds the terminator of
        // delimiters and the loop would run past the end of the text.
        while (*next_ != '\0' && std::strchr(delimiters, *next_) != nullptr) {
            ++next_;
        }
        if (*next_ == '\0') {
            return false;
        }
        begin = next_;
        while (*next_ != '\0' && std::strchr(delimiters, *next_) == nullptr) {
            ++next_;
        }
        end = next_;
        // At the end of the text next_ stays on the NUL, so a further call returns false instead
        // of reading on.
        if (*next_ != '\0') {
            ++next_; // the delimiter that ended the token
        }
        return true;
    }

private:
    const char* next_;
};

// atoi of [begin, end): leading blanks, a sign, digits; no digits gives 0.
// Values beyond int are clamped (atoi leaves them undefined).
int numberOf(const char* begin, const char* end)
{
    // strtol needs a terminated text and the token has no NUL of its own, so it is copied into a
    // zeroed buffer. Only the first 23 characters count; the texts packDate lets through are
    // shorter than that.
    char buffer[24] = {};
    const std::size_t len = static_cast<std::size_t>(end - begin) < sizeof buffer - 1
                                ? static_cast<std::size_t>(end - begin)
                                : sizeof buffer - 1;
    std::memcpy(buffer, begin, len);
    const long value = std::strtol(buffer, nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

std::uint16_t bytePair(int high, int low)
{
    // The masks keep a value wider than a byte from spilling into the other half. A pair of 24 and
    // 5 gives 0x1805.
    return static_cast<std::uint16_t>((static_cast<unsigned>(high) & 0xFFU) << 8 |
                                      (static_cast<unsigned>(low) & 0xFFU));
}

} // namespace

void fromUInt32(std::uint32_t value, std::uint16_t* regs)
{
    regs[0] = static_cast<std::uint16_t>(value >> 16);
    regs[1] = static_cast<std::uint16_t>(value & 0xFFFFU);
}

std::uint32_t toUInt32(const std::uint16_t* regs)
{
    return static_cast<std::uint32_t>(regs[0]) << 16 | regs[1];
}

void fromUInt64(std::uint64_t value, std::uint16_t* regs)
{
    for (int i = 0; i < 4; ++i) {
        // The shifts are 48, 32, 16 and 0, which puts the top word into regs[0].
        regs[i] = static_cast<std::uint16_t>(value >> (48 - 16 * i));
    }
}

std::uint64_t toUInt64(const std::uint16_t* regs)
{
    std::uint64_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value = value << 16 | regs[i];
    }
    return value;
}

int packString(const char* text, std::uint16_t* regs)
{
    const std::size_t length = std::strlen(text);
    if (length > FENNICK_MAX_WRITE_STRING) {
        return -1;
    }
    char bytes[FENNICK_MAX_WRITE_STRING + 2] = {};
    std::memcpy(bytes, text, length);
    // The count leaves room for at least one NUL: 3 characters take 2 registers, 4 take 3, and an
    // empty text takes one register of zero. The two spare bytes in the buffer cover that padding
    // at the longest length.
    const int count = static_cast<int>((length + 2) / 2);
    for (int k = 0; k < count; ++k) {
        regs[k] = bytePair(static_cast<unsigned char>(bytes[2 * k]), static_cast<unsigned char>(bytes[2 * k + 1]));
    }
    return count;
}

void unpackString(const std::uint16_t* regs, int length, char* text)
{
    // length must be at most FENNICK_MAX_READ_STRING, which this buffer is sized for. With an odd
    // length the last character has no register and stays NUL: length 5 reads two registers and
    // gives at most four characters.
    char bytes[FENNICK_MAX_READ_STRING + 2] = {};
    for (int k = 0; k < length / 2; ++k) {
        bytes[2 * k] = static_cast<char>(regs[k] >> 8);
        bytes[2 * k + 1] = static_cast<char>(regs[k] & 0xFFU);
    }
    int i = 0;
    for (; i < length && bytes[i] != '\0'; ++i) {
        text[i] = bytes[i];
    }
    // The loop runs up to and including length, so text needs length + 1 bytes.
    for (; i <= length; ++i) {
        text[i] = '\0';
    }
}

bool packTotal(double value, std::uint16_t* regs)
{
    const double integerPart = std::trunc(value);
    // The test is made on the truncated value, so 2147483647.5 still fits. It is written as a
    // negated range because each comparison with NaN is false.
    if (!(integerPart >= static_cast<double>(INT32_MIN) && integerPart <= static_cast<double>(INT32_MAX))) {
        return false; // also NaN
    }
    const auto whole = static_cast<std::int32_t>(integerPart);
    // Digits past the ninth decimal are cut off, not rounded. Both parts carry the sign: -1.25
    // becomes -1 and -250000000, so unpackTotal only has to add them.
    const auto billionths = static_cast<std::int32_t>((value - whole) * 1000000000.0);
    fromUInt32(static_cast<std::uint32_t>(whole), regs);
    fromUInt32(static_cast<std::uint32_t>(billionths), regs + 2);
    return true;
}

double unpackTotal(const std::uint16_t* regs)
{
    // The casts to int32 bring back the sign, as 0xFFFF 0xFFFF stands for -1 in either half.
    const auto whole = static_cast<std::int32_t>(toUInt32(regs));
    const auto billionths = static_cast<std::int32_t>(toUInt32(regs + 2));
    return whole + billionths * 0.000000001;
}

bool packDate(const char* text, std::uint16_t* regs)
{
    if (std::strlen(text) > 19) {
        return false;
    }
    // Each entry ends one part, in the order year, month, day, hour, minute, second. The empty set
    // lets the seconds take what is left.
    static constexpr const char* kDelimiters[6] = {"-", "-", "T", ":", ":", ""};
    int parts[6] = {};
    Tokenizer tokenizer(text);
    for (int i = 0; i < 6; ++i) {
        const char* begin = nullptr;
        const char* end = nullptr;
        if (!tokenizer.next(kDelimiters[i], begin, end)) {
            return false;
        }
        parts[i] = numberOf(begin, end);
    }
    // Years 2000..2255 are stored as 0..255, every other field as itself in
    // one byte: a date outside that is refused, never wrapped into another.
    if (parts[0] < 2000 || parts[0] > 2255) {
        return false;
    }
    for (int i = 1; i < 6; ++i) {
        if (parts[i] < 0 || parts[i] > 255) {
            return false;
        }
    }
    // "2024-05-17T08:30:00" is stored as 0x1805, 0x1108 and 0x1E00.
    regs[0] = bytePair(parts[0] - 2000, parts[1]);
    regs[1] = bytePair(parts[2], parts[3]);
    regs[2] = bytePair(parts[4], parts[5]);
    return true;
}

void unpackDate(const std::uint16_t* regs, char* text)
{
    int year = regs[0] >> 8;
    int month = regs[0] & 0xFF;
    int day = regs[1] >> 8;
    int hour = regs[1] & 0xFF;
    int minute = regs[2] >> 8;
    int second = regs[2] & 0xFF;
    // The text has a fixed "20" before a two-digit year, so a stored year above 99 cannot be
    // shown. One field out of range replaces the whole date, not just that field.
    if (year > 99 || month > 12 || day > 31 || hour > 23 || minute > 59 || second > 59) {
        year = 0;
        month = 1;
        day = 1;
        hour = 23;
        minute = 59;
        second = 59;
    }
    char buffer[FENNICK_DATE_TEXT_SIZE + 8] = {};
    std::snprintf(buffer, sizeof buffer, "20%02d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
    // The range check holds each field to two digits, so the text is 19 characters long and the
    // copy includes its NUL.
    std::memcpy(text, buffer, FENNICK_DATE_TEXT_SIZE);
}

} // namespace fennick::codec

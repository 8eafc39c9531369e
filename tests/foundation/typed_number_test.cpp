// Numbers as the user types them: only a text that is one whole number reads.

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <limits>

#include "typed_number.h"

namespace {

using gui::TypedNumberStatus;

// Blanks and tabs around the number are skipped, but none may stand inside it; exponent, decimal
// point and hexadecimal forms are refused rather than read up to the first odd character.
TEST(TypedNumber, IntegersAreASignAndDigitsOnly)
{
    struct Case {
        const char* text;
        TypedNumberStatus status;
        std::int64_t value;
    };
    // The limits are exact: one above the largest 64-bit number is OutOfRange, while the smallest
    // is taken, although its digits without the sign would not fit a signed 64-bit number.
    const Case cases[] = {
        {"42", TypedNumberStatus::Number, 42},
        {" \t-17 ", TypedNumberStatus::Number, -17},
        {"+5", TypedNumberStatus::Number, 5},
        {"-0", TypedNumberStatus::Number, 0},
        {"9223372036854775807", TypedNumberStatus::Number, std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", TypedNumberStatus::Number, std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", TypedNumberStatus::OutOfRange, 0},
        {"", TypedNumberStatus::NotANumber, 0},
        {"   ", TypedNumberStatus::NotANumber, 0},
        {"-", TypedNumberStatus::NotANumber, 0},
        {"+-5", TypedNumberStatus::NotANumber, 0},
        {"--5", TypedNumberStatus::NotANumber, 0},
        {"3.5", TypedNumberStatus::NotANumber, 0},
        {"1e3", TypedNumberStatus::NotANumber, 0},
        {"12,5", TypedNumberStatus::NotANumber, 0},
        {"12a", TypedNumberStatus::NotANumber, 0},
        {"1 2", TypedNumberStatus::NotANumber, 0},
        {"0x10", TypedNumberStatus::NotANumber, 0},
    };
    for (const Case& c : cases) {
        const gui::TypedInteger read = gui::readTypedInteger(c.text);
        EXPECT_EQ(read.status, c.status) << '"' << c.text << '"';
        // Without a number only the status counts; the 0 in those rows is filler and not compared.
        if (c.status == TypedNumberStatus::Number) {
            EXPECT_EQ(read.value, c.value) << '"' << c.text << '"';
        }
    }
}

// Digits on one side of the point are enough (.5 and 5.), but an exponent needs digits before and
// after its e. The names inf and nan, which strtod would read, are refused.
TEST(TypedNumber, RealsAreOneDecimalNumberWithAnOptionalExponent)
{
    struct Case {
        const char* text;
        TypedNumberStatus status;
        double value;
    };
    // OutOfRange covers both ends: 1e999 is above the largest double, 1e-999 is too small to be
    // told from 0. DBL_MAX itself still reads. A comma is NotANumber, so 12,5 is not cut to 12.
    const Case cases[] = {
        {"2.5", TypedNumberStatus::Number, 2.5},
        {" -0.125\t", TypedNumberStatus::Number, -0.125},
        {"+3", TypedNumberStatus::Number, 3.0},
        {".5", TypedNumberStatus::Number, 0.5},
        {"5.", TypedNumberStatus::Number, 5.0},
        {"1e3", TypedNumberStatus::Number, 1000.0},
        {"1.5E-2", TypedNumberStatus::Number, 0.015},
        {"2e+2", TypedNumberStatus::Number, 200.0},
        {"1.7976931348623157e308", TypedNumberStatus::Number, DBL_MAX},
        {"1e999", TypedNumberStatus::OutOfRange, 0},
        {"-1e999", TypedNumberStatus::OutOfRange, 0},
        {"1e-999", TypedNumberStatus::OutOfRange, 0},
        {"", TypedNumberStatus::NotANumber, 0},
        {".", TypedNumberStatus::NotANumber, 0},
        {"1.2.3", TypedNumberStatus::NotANumber, 0},
        {"12,5", TypedNumberStatus::NotANumber, 0},
        {"1e", TypedNumberStatus::NotANumber, 0},
        {"1e+", TypedNumberStatus::NotANumber, 0},
        {"e5", TypedNumberStatus::NotANumber, 0},
        {"+-1", TypedNumberStatus::NotANumber, 0},
        {"inf", TypedNumberStatus::NotANumber, 0},
        {"nan", TypedNumberStatus::NotANumber, 0},
        {"0x1p3", TypedNumberStatus::NotANumber, 0},
        {"3.5 kg", TypedNumberStatus::NotANumber, 0},
    };
    for (const Case& c : cases) {
        const gui::TypedReal read = gui::readTypedReal(c.text);
        EXPECT_EQ(read.status, c.status) << '"' << c.text << '"';
        // Compared exactly, so each text must give the same double as the literal in its row.
        if (c.status == TypedNumberStatus::Number) {
            EXPECT_EQ(read.value, c.value) << '"' << c.text << '"';
        }
    }
}

} // namespace

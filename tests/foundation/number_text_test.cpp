/*
 * Checks that the number conversions and the record fields read and write the same text whatever
 * the global locale is. Tables of inputs and expected results feed checkAllConversions, which runs
 * once under the locale the program starts with and once while a CommaLocale object is alive.
 * Saturation at 64 bits and the ASCII-only case folding have tests of their own.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "number_text.h"
#include "record_io.h"
#include "test_support.h"

namespace {

struct IntCase {
    const char* text;
    int expected;
};

// Leading white space and a sign are accepted, and reading stops at the first character that is
// not a decimal digit, so "0x10" gives 0. Without any digits the result is 0. Values out of range
// stick at the nearest limit: "4294967295" gives INT_MAX, not the -1 that plain narrowing would
// give.
const IntCase kIntCases[] = {
    {"12", 12},
    {"12abc", 12},
    {" -7", -7},
    {"+5", 5},
    {"\t\n 42", 42},
    {"abc", 0},
    {"", 0},
    {"-", 0},
    {"0x10", 0},
    {"1.9", 1},
    {"2147483647", INT_MAX},
    {"2147483648", INT_MAX},
    {"-2147483648", INT_MIN},
    {"-99999999999999999999999", INT_MIN},
    {"4294967295", INT_MAX},
};

struct DoubleCase {
    const char* text;
    double expected;
};

// Unlike the integers, "0x10" is read as hexadecimal here, as strtod does. "1,5" stops at the
// comma and gives 1.0, and too large a value becomes infinity with its sign kept.
const DoubleCase kDoubleCases[] = {
    {"1.5", 1.5}, {" -2.5e3x", -2500.0}, {"1,5", 1.0},          {"abc", 0.0},      {".5", 0.5},    {"+0.25", 0.25},
    {"7", 7.0},   {"1e999", HUGE_VAL},   {"-1e999", -HUGE_VAL}, {"inf", HUGE_VAL}, {"0x10", 16.0},
};

struct FixedCase {
    double value;
    const char* expected;
};

// Six decimals, rounded rather than cut: 0.1234567 ends in 7, 0.1234561 in 6. Negative zero keeps
// its sign.
const FixedCase kFixedCases[] = {
    {1.5, "1.500000"},
    {-0.0, "-0.000000"},
    {0.1234567, "0.123457"},
    {0.1234561, "0.123456"},
    {1e20, "100000000000000000000.000000"},
    {-123456.789, "-123456.789000"},
    {static_cast<double>(1.5F), "1.500000"},
    {std::numeric_limits<double>::infinity(), "inf"},
    {-std::numeric_limits<double>::infinity(), "-inf"},
};

void checkAllConversions()
{
    for (const auto& c : kIntCases)
        EXPECT_EQ(gui::textToInt(c.text), c.expected) << '"' << c.text << '"';
    for (const auto& c : kDoubleCases)
        EXPECT_EQ(gui::textToDouble(c.text), c.expected) << '"' << c.text << '"';
    // NaN is unequal even to itself, so it cannot stand in the tables, which compare with
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(gui::textToDouble("nan")));
    for (const auto& c : kFixedCases)
        EXPECT_EQ(gui::formatFixed(c.value), c.expected) << c.value;
    EXPECT_EQ(gui::formatFixed(std::nan("")), "nan");
    EXPECT_EQ(gui::formatFixed(2.0 / 3.0, 2), "0.67");
    EXPECT_EQ(gui::formatSigned(-5), "-5");
    // The magnitude of INT64_MIN does not fit in int64_t, so negating the value before formatting
    // it would overflow.
    EXPECT_EQ(gui::formatSigned(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(gui::formatUnsigned(4294967295U), "4294967295");
    EXPECT_EQ(gui::formatUnsigned(1234567), "1234567"); // no grouping

    std::ostringstream out;
    out.imbue(std::locale()); // the global locale, comma-decimal in the test below
    gui::writeIntField(out, 1234567);
    gui::writeUIntField(out, 4000000000U);
    EXPECT_EQ(out.str(), "1234567\t4000000000\t");
    std::istringstream in("1234567\t2.5\t");
    // The stream carries the global locale on purpose: under a decimal comma a plain extraction
    // would stop at the "." of "2.5".
    in.imbue(std::locale());
    EXPECT_EQ(gui::readIntField(in, "T"), 1234567);
    EXPECT_EQ(gui::readDoubleField(in, "T"), 2.5);
}

TEST(NumberText, ConvertLikeTheCLibraryInTheClassicLocale)
{
    checkAllConversions();
}

TEST(NumberText, ConvertTheSameUnderACommaDecimalLocale)
{
    foundation_test::CommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no locale with a decimal comma could be made";
    // The C library itself now reads "1,5" as 1.5: our conversions must not.
    EXPECT_EQ(std::strtod("1,5", nullptr), 1.5);
    checkAllConversions();
}

TEST(NumberText, Int64Saturates)
{
    EXPECT_EQ(gui::textToInt64("99999999999999999999"), INT64_MAX);
    EXPECT_EQ(gui::textToInt64("-99999999999999999999"), INT64_MIN);
    // This is 2 to the power of 32, so a result passed through a 32-bit integer would show.
    EXPECT_EQ(gui::textToInt64(" 4294967296 "), 4294967296LL);
}

TEST(NumberText, CaseInsensitiveComparisonFoldsAsciiOnly)
{
    EXPECT_TRUE(gui::equalsIgnoreCase("CPropertyBitValue", "cpropertybitVALUE"));
    EXPECT_FALSE(gui::equalsIgnoreCase("abc", "abd"));
    EXPECT_FALSE(gui::equalsIgnoreCase("abc", "abcd"));
    EXPECT_FALSE(gui::equalsIgnoreCase("\xC3\xA4", "\xC3\x84")); // ä, Ä stay apart
    EXPECT_EQ(gui::toLowerAscii("ENGLISH_United States.1252"), "english_united states.1252");
}

} // namespace

/*
 * Checks the conversions between numbers, their texts and their bit patterns. Two text forms are
 * covered: a plain seven-digit one that has no exponent, and a record form that must read back as
 * exactly the same number. Record fields go through a stream and end at a tab, so several tests
 * add a tab or read one stream repeatedly. The remaining tests pin the results at the edges of the
 * integer types, where a bare cast would be undefined.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include "scaled_number.h"
#include "test_support.h"

namespace {

using namespace gui::scaled;
using foundation_test::errorOf;

TEST(ScaledNumber, SevenDigitTextNeverUsesAnExponent)
{
    struct Case {
        float number;
        const char* text;
    };
    // The literals are rounded to float before the formatter sees them. 123456789.0F is held as
    // 123456792, whose seven digits give 123456800. 999999.96F is held as 999999.9375, so it gives
    // 999999.9 and does not carry to 1000000.
    const Case cases[] = {
        {0.5F, "0.5"},
        {100.0F, "100"},
        {123.456F, "123.456"},
        {1234567.0F, "1234567"},
        {123456789.0F, "123456800"},
        {0.0012345F, "0.0012345"},
        {0.0F, "0"},
        {-0.0F, "0"},
        {-2.5F, "-2.5"},
        {1e-10F, "0.0000000001"},
        {1.5e-20F, "0.000000000000000000015"},
        // Rounding to seven digits carries into a new leading digit.
        {9999999.6F, "10000000"},
        {9999.9996F, "10000"},
        {-0.99999997F, "-0.9999999"},
        {999999.96F, "999999.9"},
        {3.4028235e38F, "340282300000000000000000000000000000000"},
        {std::numeric_limits<float>::denorm_min(), "0.000000000000000000000000000000000000000000001401298"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatSevenDigits(c.number), c.text) << c.number;
    EXPECT_EQ(formatSevenDigits(std::nan("")), "nan");
    EXPECT_EQ(formatSevenDigits(-std::numeric_limits<double>::infinity()), "-inf");
}

TEST(ScaledNumber, TextsDoNotFollowTheProcessLocale)
{
    foundation_test::CommaLocale comma;
    // Without such a locale the expectations would hold trivially, so the test reports a skip
    // instead of a pass.
    if (!comma.active())
        GTEST_SKIP() << "no locale with a decimal comma";
    EXPECT_EQ(formatSevenDigits(123.456F), "123.456");
    EXPECT_EQ(formatRecordDouble(2.5), "2.5");
    std::istringstream in("2.25\t");
    EXPECT_EQ(readFloatField(in, "T"), 2.25F);
}

TEST(ScaledNumber, RecordFieldsReadBackAsTheSameNumber)
{
    // Unlike the seven-digit form, the record form may use an exponent, and it writes as many
    // digits as the number needs: eight for the largest float.
    EXPECT_EQ(formatRecordDouble(1e300), "1e+300");
    EXPECT_EQ(formatRecordDouble(1.5), "1.5");
    EXPECT_EQ(formatRecordDouble(123456.0), "123456");
    EXPECT_EQ(formatRecordFloat(3.4028235e38F), "3.4028235e+38");

    const double doubles[] = {
        0.1, 1234567.891, 123456789.123456789, 1.7976931348623157e308, -2.2250738585072014e-308, 1.0 / 3.0};
    for (const double d : doubles) {
        const std::string text = formatRecordDouble(d);
        // Compared with exact equality, because a record that loses even the last bit would change
        // a value on each save and load.
        EXPECT_EQ(std::stod(text), d) << text;
    }
    // 16777217 is 2^24 + 1, which a float cannot hold. The literal is already 16777216 here, and
    // that is the number that must come back.
    const float floats[] = {0.1F, 1234.567F, 1.0F / 3.0F, -3.4028235e38F, 16777217.0F};
    for (const float f : floats) {
        // The formatter writes no terminator, and a field without its tab is refused, so the tab
        // is added here.
        std::istringstream in(formatRecordFloat(f) + "\t");
        EXPECT_EQ(readFloatField(in, "T"), f) << formatRecordFloat(f);
    }
}

TEST(ScaledNumber, FloatFieldsInTheOldSixDigitFormRead)
{
    // All five fields share one stream, so each read must also consume its tab or the next one
    // would start in the wrong place.
    std::istringstream in("1.23457\t-3.40282e+38\t+2\t 5\t1e+39\t");
    EXPECT_EQ(readFloatField(in, "T"), 1.23457F);
    EXPECT_EQ(readFloatField(in, "T"), -3.40282e+38F);
    EXPECT_EQ(readFloatField(in, "T"), 2.0F);
    EXPECT_EQ(readFloatField(in, "T"), 5.0F);
    // 1e39 is above the largest float, about 3.4e38. It reads as infinity and is not treated as
    // malformed.
    EXPECT_EQ(readFloatField(in, "T"), std::numeric_limits<float>::infinity());
}

TEST(ScaledNumber, MalformedFloatFieldThrowsNamingTheOwner)
{
    // In turn: characters after the number, an empty field, no number at all, and a number whose
    // closing tab is missing.
    for (const char* record : {"1.5x\t", "\t", "abc\t", "1.5"}) {
        std::istringstream in(record);
        EXPECT_THROW(readFloatField(in, "CPropertyFloatValue"), std::runtime_error) << record;
    }
    std::istringstream in("--1\t");
    EXPECT_EQ(errorOf<std::runtime_error>([&] { readFloatField(in, "CPropertyFloatValue"); }),
              "CPropertyFloatValue::load -- malformed number \"--1\"");
}

TEST(ScaledNumber, FloatingToIntegerConversionsAreDefinedEverywhere)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(truncateToInt64(std::nan("")), 0);
    EXPECT_EQ(truncateToInt64(-2.9), -2);
    EXPECT_EQ(truncateToInt64(inf), INT64_MAX);
    EXPECT_EQ(truncateToInt64(-inf), INT64_MIN);
    // This is 2^63, one more than INT64_MAX. INT64_MAX itself rounds to 2^63 as a double, so a
    // limit check written with > would let this value through to the cast.
    EXPECT_EQ(truncateToInt64(9223372036854775808.0), INT64_MAX);
    EXPECT_EQ(truncateToInt64(-9223372036854775808.0), INT64_MIN);

    EXPECT_EQ(truncateToInt32(std::nan("")), 0);
    EXPECT_EQ(truncateToInt32(2147483647.9), INT32_MAX);
    EXPECT_EQ(truncateToInt32(2147483648.0), INT32_MAX);
    // The fraction is dropped first, which leaves -2147483648, still a valid int32.
    EXPECT_EQ(truncateToInt32(-2147483648.9), INT32_MIN);
    EXPECT_EQ(truncateToInt32(-1e30), INT32_MIN);

    EXPECT_EQ(roundHalfAwayFromZero(2.5), 3);
    // Adding 0.5 and truncating would give -2 here, so negative numbers need their own direction.
    EXPECT_EQ(roundHalfAwayFromZero(-2.5), -3);
    EXPECT_EQ(roundHalfAwayFromZero(2.4), 2);
    EXPECT_EQ(roundHalfAwayFromZero(-2.4), -2);
    EXPECT_EQ(roundHalfAwayFromZero(std::nan("")), 0);
    EXPECT_EQ(roundHalfAwayFromZero(inf), INT64_MAX);

    // Only the low 32 bits count: 0x100000005 leaves 5, and 0xFFFFFFFF read as signed is -1. The
    // unsigned form maps -3 to 2^32 - 3.
    EXPECT_EQ(low32(INT64_C(0x100000005)), 5);
    EXPECT_EQ(low32(INT64_C(0xFFFFFFFF)), -1);
    EXPECT_EQ(low32Unsigned(-3), 4294967293U);
}

TEST(ScaledNumber, BitPatterns)
{
    EXPECT_EQ(floatBits(1.0F), 1065353216U);
    EXPECT_EQ(floatFromBits(0x3FC00000U), 1.5F);
    EXPECT_EQ(doubleBits(2.5), INT64_C(0x4004000000000000));
    EXPECT_EQ(doubleFromBits(INT64_C(0x40934A0000000000)), 1234.5);
}

TEST(ScaledNumber, UnsignedTextIsTakenModulo2To32)
{
    // Parsing skips a leading blank, takes a sign and stops at the first character that is no
    // digit. A negative number wraps, so -1 becomes 2^32 - 1. The 23 nines below exceed 64 bits,
    // so a parser that stopped at the 64-bit maximum would return 4294967295 instead.
    EXPECT_EQ(parseUnsignedModulo("4294967295"), 4294967295U);
    EXPECT_EQ(parseUnsignedModulo("4294967296"), 0U);
    EXPECT_EQ(parseUnsignedModulo(" -1"), 4294967295U);
    EXPECT_EQ(parseUnsignedModulo("+12abc"), 12U);
    EXPECT_EQ(parseUnsignedModulo("abc"), 0U);
    EXPECT_EQ(parseUnsignedModulo("99999999999999999999999"), 4135583743U); // the low 32 bits
}

} // namespace

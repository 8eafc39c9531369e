/*
 * Checks a total kept as a double with optional links for minimum, maximum, scale and offset.
 * Numbers assigned to it are unscaled into a raw value, and conversions scale that raw value back
 * to the shown number; a 64-bit integer is the bit pattern of a double and is decoded first.
 * Limits are copied from the links when the value is built, and assignments are checked against
 * those copies. Records hold value, default, maximum and minimum, followed by the four links.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include "create_property_value.h"
#include "floating_value_builders.h"
#include "linked_parameter.h"
#include "property_double_value.h"
#include "property_total_type_value.h"
#include "scaled_number.h"
#include "test_support.h"

namespace {

using calvora_test::linkTo;
using calvora_test::makeParameter;
using foundation_test::errorOf;
using foundation_test::recordOf;
using gui::CPropertyTotalTypeValue;
using gui::DWORD;

const std::locale kClassic = std::locale::classic();
constexpr double kDoubleMax = std::numeric_limits<double>::max();
// Sign 0, exponent 0x409 (1033 - 1023 = 10) and a fraction starting 0x34A: 1.20556640625 * 1024 =
// 1234.5.
constexpr std::int64_t kBitsOf1234_5 = INT64_C(0x40934A0000000000);

using DoubleValues = foundation_test::FloatingValues<gui::CPropertyDoubleValue, double>;

// All four links are constants, so no parameter has to outlive the value; the default limits leave
// finite numbers unrestricted.
CPropertyTotalTypeValue linked(double raw, double scale, double offset, double minimum = -kDoubleMax,
                               double maximum = kDoubleMax)
{
    return CPropertyTotalTypeValue(raw, DoubleValues::constant(minimum), DoubleValues::constant(maximum),
                                   DoubleValues::constant(scale), DoubleValues::constant(offset));
}

TEST(TotalTypeValue, WithoutLinksTheTotalTravelsAsItsFloat64Pattern)
{
    CPropertyTotalTypeValue total(1234.5, -kDoubleMax, kDoubleMax);
    EXPECT_EQ(static_cast<std::string>(total), "1234.500000");
    EXPECT_EQ(static_cast<std::int64_t>(total), kBitsOf1234_5);

    // Cleared first, so that the raw value below can only come from the pattern, which is decoded
    // rather than converted to a number near 4.65e18.
    total = 0.0;
    total = kBitsOf1234_5;
    EXPECT_EQ(total.getRawValue(), 1234.5);
}

TEST(TotalTypeValue, ReadingAndWritingBackLeavesTheMetersTotalUnchanged)
{
    struct Case {
        double scale;
        double offset;
    };
    for (const auto& c : {Case{0.001, 0.0}, Case{1.0, 250.0}, Case{3.0, -1.5}, Case{1.0, 0.0}}) {
        auto total = linked(0.0, c.scale, c.offset);
        // A read result arrives as the pattern of the meter's total and is assigned.
        total = kBitsOf1234_5;
        // The write request carries the 64-bit conversion: the same pattern again.
        EXPECT_EQ(static_cast<std::int64_t>(total), kBitsOf1234_5) << c.scale << " " << c.offset;
        // Compared exactly, also for scale 0.001, where the raw value is about 1234500 and
        // unscaling followed by scaling could round.
        EXPECT_EQ(static_cast<double>(total), 1234.5);
    }

    // A scale link of 0.001 shows a thousandth of the raw number.
    auto total = linked(1234500.0, 0.001, 0.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(total), 1234.5);
}

TEST(TotalTypeValue, TimesAreRefusedBothWays)
{
    CPropertyTotalTypeValue total(5.0, -kDoubleMax, kDoubleMax);
    EXPECT_EQ(errorOf<std::logic_error>([&] { total = gui::CTime(10); }),
              "CPropertyTotalTypeValue::operator = (CTime rhs) -- Not supported");
    EXPECT_EQ(total.getRawValue(), 5.0);
    EXPECT_EQ(errorOf<std::range_error>([&] { static_cast<void>(static_cast<gui::CTime>(total)); }),
              "Cannot convert to CPropertyTotalTypeValue::operator CTime() const");
}

TEST(TotalTypeValue, LimitsReadFromLinksAtConstructionGuardAssignments)
{
    auto maxParameter = makeParameter("50", std::make_unique<gui::CPropertyDoubleValue>(1.0, kClassic, 3, 1.0));
    CPropertyTotalTypeValue total(0.0, DoubleValues::constant(0.0), linkTo(*maxParameter), nullptr, nullptr);
    EXPECT_EQ(errorOf<std::range_error>([&] { total = 5; }),
              "CPropertyIntValue::operator = (int rhs) -- Invalid index or empty map");
    // The number is stored before the limit check, so it stays although the assignment threw.
    EXPECT_EQ(total.getRawValue(), 5.0);

    maxParameter->setProperty("Setup 1", kClassic).setDouble(10.0);
    // getMaximum() follows the link at once; the copy made at construction does not.
    EXPECT_EQ(total.getMaximum(), 10.0);
    EXPECT_NE(errorOf<std::range_error>([&] { total = 5.0; }), ""); // still checked against 1

    struct Case {
        std::function<void(CPropertyTotalTypeValue&)> assign;
        const char* text;
    };
    // Each overload names its own argument type in the message. The 64-bit case needs the pattern
    // of 2.0, since a plain 2 would decode to a number close to zero and pass; NaN fails the check
    // too.
    const Case cases[] = {
        {[](auto& v) { v = std::string("2"); },
         "CPropertyIntValue::operator = (CString rhs) -- Invalid index or empty map"},
        {[](auto& v) { v = 2.0F; }, "CPropertyIntValue::operator = (float rhs) -- Invalid index or empty map"},
        {[](auto& v) { v = DWORD{2}; }, "CPropertyIntValue::operator = (DWORD rhs) -- Invalid index or empty map"},
        {[](auto& v) { v = gui::scaled::doubleBits(2.0); },
         "CPropertyIntValue::operator = (__int64 rhs) -- Invalid index or empty map"},
        {[](auto& v) { v = std::nan(""); }, "CPropertyIntValue::operator = (double rhs) -- Invalid index or empty map"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf<std::range_error>([&] { c.assign(total); }), c.text);
    // The limits are inclusive: 1.0 equals the maximum.
    EXPECT_EQ(errorOf<std::range_error>([&] { total = 1.0; }), "");
}

TEST(TotalTypeValue, ZeroScaleThrowsBeforeStoring)
{
    auto total = linked(7.0, 0.0, 1.0);
    EXPECT_EQ(errorOf<std::range_error>([&] { total = 3.0; }),
              "CPropertyDoubleValue::unscaleValue() -- Can not devide by zero scale factor");
    EXPECT_EQ(errorOf<std::range_error>([&] { total = kBitsOf1234_5; }),
              "CPropertyDoubleValue::unscaleValue() -- Can not devide by zero scale factor");
    // Unscaling comes before storing, so the raw 7 survives, unlike a number refused by the
    // limits.
    EXPECT_EQ(total.getRawValue(), 7.0);
}

TEST(TotalTypeValue, IntegerConversionsTruncateTheShownNumber)
{
    auto total = linked(-2.9, 1.0, 0.0);
    // Truncated toward zero, so -2.9 gives -2, whose 32-bit unsigned form is 0xFFFFFFFE.
    EXPECT_EQ(static_cast<int>(total), -2);
    EXPECT_EQ(static_cast<DWORD>(total), 0xFFFFFFFEU);
    // A plain C++ cast of a number too large for int is undefined; here the low 32 bits of the
    // truncated number are the defined result.
    auto big = linked(4294967301.7, 1.0, 0.0); // low 32 bits of 2^32 + 5
    EXPECT_EQ(static_cast<int>(big), 5);
    EXPECT_EQ(static_cast<DWORD>(big), 5U);
    EXPECT_EQ(static_cast<int>(linked(std::nan(""), 1.0, 0.0)), 0);
}

TEST(TotalTypeValue, TextAndDefaults)
{
    auto total = linked(0.0, 2.0, 0.0);
    total = std::string("10.5");
    // 10.5 shown at scale 2 is raw 5.25.
    EXPECT_EQ(total.getRawValue(), 5.25);
    EXPECT_NE(errorOf<std::range_error>([&] { total = std::string("m3"); }), "");
    EXPECT_EQ(total.getRawValue(), 5.25);

    // Passes through a signed int, so 4294967295 arrives as -1; defaults are taken raw, without
    // dividing by the scale of 2.
    total.setDefault(DWORD{4294967295U});
    EXPECT_EQ(total.getRawDefault(), -1.0);
    total.setDefault(std::string("2.5e2"));
    EXPECT_EQ(total.getRawDefault(), 250.0);
    total.resetToDefault();
    EXPECT_TRUE(total.isDefault());
    // Raw default 250 times the scale of 2.
    EXPECT_EQ(static_cast<double>(total), 500.0);
}

TEST(TotalTypeValue, RecordIsGoldenAndKeepsEveryDigitOfTheTotal)
{
    CPropertyTotalTypeValue total(98765432.123456789, 0.0, 1e12);
    const std::string record = recordOf(total);
    // Sixteen significant digits are enough here to read back the identical double.
    EXPECT_EQ(record, "CPropertyTotalTypeValue\t9.876543212345679e+07\t9.876543212345679e+07\t1e+12\t0\t"
                      "null\tnull\tnull\tnull\t");
    std::istringstream in(record);
    auto loaded = gui::createPropertyValue(in, kClassic);
    auto& loadedTotal = dynamic_cast<CPropertyTotalTypeValue&>(*loaded);
    EXPECT_EQ(loadedTotal.getRawValue(), 98765432.123456789);
    EXPECT_EQ(recordOf(loadedTotal), record);

    CPropertyTotalTypeValue factoryMade;
    EXPECT_EQ(recordOf(factoryMade), "CPropertyTotalTypeValue\t0\t0\t1.7976931348623157e+308\t"
                                     "-1.7976931348623157e+308\tnull\tnull\tnull\tnull\t");
}

TEST(TotalTypeValue, RecordWithLinksRoundTrips)
{
    auto scaleParameter = makeParameter("51", std::make_unique<gui::CPropertyDoubleValue>(0.001, kClassic, 3, 1.0));
    CPropertyTotalTypeValue total(1234500.0, DoubleValues::constant(0.0), DoubleValues::constant(1e9),
                                  linkTo(*scaleParameter), nullptr);
    const std::string record = recordOf(total);
    // The links follow in the order minimum, maximum, scale, offset. A constant is written out as
    // a whole value, a link to a parameter only as the property name and the parameter's ID.
    EXPECT_EQ(record, "CPropertyTotalTypeValue\t1.2345e+06\t1.2345e+06\t1e+09\t0\t"
                      "CPropertyDoubleValue\t0\t0\t1\t3\t1.7976931348623157e+308\t-1.7976931348623157e+308\t0\t"
                      "null\tnull\tnull\tnull\t"
                      "CPropertyDoubleValue\t1e+09\t1e+09\t1\t3\t1.7976931348623157e+308\t"
                      "-1.7976931348623157e+308\t0\tnull\tnull\tnull\tnull\t"
                      "CPropertyParameterValue\tSetup 1\t51\t"
                      "null\t");
    std::istringstream in(record);
    auto loaded = gui::createPropertyValue(in, kClassic);
    EXPECT_EQ(recordOf(*loaded), record);
}

TEST(TotalTypeValue, SixDigitRecordsLoadAndStoreReplacesInfinities)
{
    CPropertyTotalTypeValue total;
    // Starts after the class name, which load() does not expect.
    std::istringstream in("1.23457e+06\t0\t1e+07\t-1\tnull\tnull\tnull\tnull\t");
    total.load(in, kClassic);
    EXPECT_EQ(total.getRawValue(), 1234570.0);
    EXPECT_EQ(total.getStoredMaximum(), 1e7);

    // Throws, yet infinity is stored, as in the limits test; store() then writes the maximum for
    // it and 0 for the NaN default.
    EXPECT_THROW(total = std::numeric_limits<double>::infinity(), std::range_error);
    total.setDefault(std::nan(""));
    EXPECT_EQ(recordOf(total), "CPropertyTotalTypeValue\t1e+07\t0\t1e+07\t-1\tnull\tnull\tnull\tnull\t");
    // Storing also replaced the infinity in the object itself, so store() is not a read-only call.
    EXPECT_EQ(total.getRawValue(), 1e7);
}

} // namespace

/*
 * Pins down how a float property value turns its raw number into the shown one, raw × scale +
 * offset, and back. An assignment undoes the scaling, stores the result and then compares with
 * limits kept in the value itself, so a range error usually arrives after the store. The tests
 * build values through the shared builders, change them through the overloaded assignments and
 * look at the raw number, a conversion or the record. Records are tab-separated fields, loaded
 * either by the factory, which reads the class name first, or by load, which starts behind it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include "create_property_value.h"
#include "floating_value_builders.h"
#include "linked_parameter.h"
#include "property_float_value.h"
#include "scaled_number.h"
#include "test_support.h"

namespace {

using calvora_test::linkTo;
using calvora_test::makeParameter;
using foundation_test::errorOf;
using foundation_test::recordOf;
using gui::CPropertyFloatValue;
using gui::DWORD;

const std::locale kClassic = std::locale::classic();
constexpr float kFloatMax = std::numeric_limits<float>::max();

using Values = foundation_test::FloatingValues<CPropertyFloatValue, float>;

TEST(FloatValue, TextHasSevenSignificantDigits)
{
    struct Case {
        float number;
        const char* text;
    };
    // Digits past the seventh are rounded away and filled with zeros, and small numbers are
    // written out without an exponent. The three decimals set by the builder do not cut 0.0012345.
    // The last two literals are already 10000000 and 10000 once they are floats.
    const Case cases[] = {
        {0.5F, "0.5"},
        {100.0F, "100"},
        {123.456F, "123.456"},
        {1234567.0F, "1234567"},
        {123456789.0F, "123456800"},
        {0.0012345F, "0.0012345"},
        {0.0F, "0"},
        {-2.5F, "-2.5"},
        {1e-10F, "0.0000000001"},
        {9999999.6F, "10000000"},
        {9999.9996F, "10000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<std::string>(Values::plain(c.number)), c.text) << c.number;
    // The shown number, not the raw one.
    EXPECT_EQ(static_cast<std::string>(Values::linked(1.25F, 4.0F, 0.5F)), "5.5");
}

TEST(FloatValue, BitPatternConversions)
{
    // 1065353216 is 0x3F800000, the bits of 1.0F. The conversion hands out the pattern, not the
    // number truncated to an integer.
    EXPECT_EQ(static_cast<DWORD>(Values::plain(1.0F)), 1065353216U);
    EXPECT_EQ(static_cast<DWORD>(Values::plain(1.5F)), 0x3FC00000U);
    // Without limit links the pattern is of raw ÷ scale constant: 0.75.
    EXPECT_EQ(static_cast<DWORD>(Values::plain(1.5F, 2.0F)), 0x3F400000U);
    EXPECT_EQ(static_cast<std::int64_t>(Values::plain(1.5F, 2.0F)), 0x3F400000);
    // With limit links it is the pattern of the shown number: 2 × 1.5 + 0 = 3.
    EXPECT_EQ(static_cast<DWORD>(Values::linked(1.5F, 2.0F, 0.0F)), 0x40400000U);

    auto value = Values::plain(0.0F);
    // An assigned DWORD is read as a pattern too: 0x3FC00000 is 1.5, not 1069547520.
    value = DWORD{0x3FC00000U};
    EXPECT_EQ(value.getRawValue(), 1.5F);
    value = static_cast<std::int64_t>(0xFFFFFFFF40400000ULL); // the high half carries nothing
    EXPECT_EQ(value.getRawValue(), 3.0F);

    // A pattern read from a linked value and written back lands on the same raw number.
    auto scaled = Values::linked(1.5F, 2.0F, 1.0F);
    // This is the pattern of the shown 1.5 × 2 + 1 = 4. The assignment of 0 in between moves the
    // raw number away, so that only (4 - 1) / 2 can bring 1.5 back.
    const DWORD pattern = static_cast<DWORD>(scaled);
    scaled = 0;
    scaled = pattern;
    EXPECT_EQ(scaled.getRawValue(), 1.5F);
}

TEST(FloatValue, AssignmentsUnscaleAndCheckTheStoredLimits)
{
    auto value = Values::linked(0.0F, 4.0F, 1.0F);
    // (9 - 1) / 4 = 2; the text below takes the same path, (5 - 1) / 4 = 1.
    value = 9.0;
    EXPECT_EQ(value.getRawValue(), 2.0F);
    value = std::string("5");
    EXPECT_EQ(value.getRawValue(), 1.0F);

    auto bounded = Values::limited(-1.0F, 10.0F);
    // The maximum itself is still within the range.
    EXPECT_EQ(errorOf<std::range_error>([&] { bounded = 10.0F; }), "");
    EXPECT_EQ(errorOf<std::range_error>([&] { bounded = 10.5F; }),
              "CPropertyIntValue::operator = (float rhs) -- Invalid index or empty map");
    // The refused number stays in the value, because the store comes before the check. A caller
    // that catches the error must not expect the old number.
    EXPECT_EQ(bounded.getRawValue(), 10.5F);
    EXPECT_EQ(errorOf<std::range_error>([&] { bounded = -2; }),
              "CPropertyIntValue::operator = (int rhs) -- Invalid index or empty map");
    EXPECT_EQ(errorOf<std::range_error>([&] { bounded = std::string("11"); }),
              "CPropertyIntValue::operator = (CString rhs) -- Invalid index or empty map");
    EXPECT_EQ(errorOf<std::range_error>([&] { bounded = DWORD{0x41A00000U}; }), // 20.0
              "CPropertyIntValue::operator = (DWORD rhs) -- Invalid index or empty map");
    EXPECT_EQ(errorOf<std::range_error>([&] { bounded = std::int64_t{0x41A00000}; }),
              "CPropertyIntValue::operator = (__int64 rhs) -- Invalid index or empty map");
    EXPECT_EQ(errorOf<std::range_error>([&] { bounded = 1e39; }), // infinity as a float
              "CPropertyIntValue::operator = (double rhs) -- Invalid index or empty map");
}

TEST(FloatValue, NanIsStoredAndCountsAsBelowTheMinimum)
{
    auto value = Values::plain(1.0F);
    // NaN compares false with every number, so a test for "below minimum or above maximum" would
    // let it pass. Here it must be refused even though the limits span the whole float range.
    EXPECT_EQ(errorOf<std::range_error>([&] { value = std::nanf(""); }),
              "CPropertyIntValue::operator = (float rhs) -- Invalid index or empty map");
    EXPECT_TRUE(std::isnan(value.getRawValue()));
    EXPECT_EQ(static_cast<int>(value), 0);
}

TEST(FloatValue, ZeroScaleStoresZero)
{
    // Shown is 5 × 0 + 2 = 2. Going back would divide 98 by 0 and give infinity, so the assignment
    // stores 0.
    auto value = Values::linked(5.0F, 0.0F, 2.0F);
    EXPECT_EQ(static_cast<float>(value), 2.0F);
    value = 100.0F;
    EXPECT_EQ(value.getRawValue(), 0.0F);
}

TEST(FloatValue, TimesAreNotSupportedAndBadTextChangesNothing)
{
    auto value = Values::plain(1.5F);
    // Unlike a range error, this refusal and the one for unreadable text come before the store, so
    // 1.5 survives both.
    EXPECT_EQ(errorOf<std::runtime_error>([&] { value = gui::CTime(5); }),
              "CPropertyFloatValue::operator = (CTime rhs) - not supported");
    EXPECT_EQ(value.getRawValue(), 1.5F);
    EXPECT_EQ(errorOf<std::range_error>([&] { value = std::string("abc"); }),
              "CPropertyIntValue::operator = (CString rhs) -- Invalid index or empty map");
    EXPECT_EQ(value.getRawValue(), 1.5F);
    // Only the leading number counts; the unit behind it is ignored.
    value = std::string("2.25 m3");
    EXPECT_EQ(value.getRawValue(), 2.25F);
    // Reading a value as a time does work, and drops the fraction toward zero.
    EXPECT_EQ(static_cast<gui::CTime>(Values::plain(-7.9F)).getTime(), -7);
}

TEST(FloatValue, IntegerConversionSaturates)
{
    EXPECT_EQ(static_cast<int>(Values::plain(-7.9F)), -7);
    // A bare cast of a float outside the int range is undefined, so the conversion has to clamp
    // first.
    EXPECT_EQ(static_cast<int>(Values::plain(1e30F)), INT_MAX);
    EXPECT_EQ(static_cast<int>(Values::plain(-1e30F)), INT_MIN);
}

TEST(FloatValue, DefaultsAndLimitGetters)
{
    auto value = Values::plain(1.0F);
    // A DWORD default is taken as a signed 32-bit number, not as a pattern as in an assignment; as
    // a pattern these bits would be a NaN.
    value.setDefault(DWORD{4294967295U});
    EXPECT_EQ(value.getRawDefault(), -1.0F);
    value.setDefault(std::string("3.25x"));
    EXPECT_EQ(value.getRawDefault(), 3.25F);
    EXPECT_FALSE(value.isDefault());
    value = 3.25F;
    EXPECT_TRUE(value.isDefault());

    EXPECT_EQ(value.getMaximum(), kFloatMax);
    // One limit comes from a parameter and the other from a constant, so the getters meet both
    // kinds of link.
    auto maxParameter = makeParameter("4", std::make_unique<CPropertyFloatValue>(8.5F, kClassic, 3, 1.0F));
    CPropertyFloatValue withLinks(0.0F, Values::constant(-1.0F), linkTo(*maxParameter), nullptr, nullptr, 3, kClassic);
    EXPECT_EQ(withLinks.getMaximum(), 8.5F);
    EXPECT_EQ(withLinks.getMinimum(), -1.0F);
    EXPECT_EQ(withLinks.getStoredMaximum(), kFloatMax); // links are not read into the check
    // The getter reads the link at each call, so the new number shows without touching the value.
    maxParameter->setProperty("Setup 1", kClassic).setFloat(9.5F);
    EXPECT_EQ(withLinks.getMaximum(), 9.5F);
}

TEST(FloatValue, RecordIsGoldenAndRoundTripsExactly)
{
    // Neither 0.1 nor 1/3 is exact in binary. The record needs enough digits to return the same
    // float: 0.33333334 does, while the seven digits of the shown text, 0.3333333, would load as a
    // neighbouring one.
    auto value = Values::plain(0.1F);
    value.setDefault(1.0F / 3.0F);
    const std::string record = recordOf(value);
    EXPECT_EQ(record, "CPropertyFloatValue\t0.1\t0.33333334\t1\t3\t3.4028235e+38\t-3.4028235e+38\t0\t"
                      "null\tnull\tnull\tnull\t");

    std::istringstream in(record);
    auto loaded = gui::createPropertyValue(in, kClassic);
    auto& floatValue = dynamic_cast<CPropertyFloatValue&>(*loaded);
    EXPECT_EQ(floatValue.getRawValue(), 0.1F);
    EXPECT_EQ(floatValue.getRawDefault(), 1.0F / 3.0F);
    EXPECT_EQ(recordOf(floatValue), record);
}

TEST(FloatValue, RecordWithLinksRoundTrips)
{
    auto scaleParameter = makeParameter("12", std::make_unique<CPropertyFloatValue>(2.0F, kClassic, 3, 1.0F));
    CPropertyFloatValue value(1.5F, Values::constant(0.0F), Values::constant(100.0F), linkTo(*scaleParameter), nullptr,
                              2, kClassic);
    const std::string record = recordOf(value);
    // Constant links are nested as whole records, each with four nulls of its own; a parameter
    // link is only a property name and an id. The order is minimum, maximum, scale, offset, and
    // the stored limits remain the full float range.
    EXPECT_EQ(record, "CPropertyFloatValue\t1.5\t1.5\t1\t2\t3.4028235e+38\t-3.4028235e+38\t0\t"
                      "CPropertyFloatValue\t0\t0\t1\t3\t3.4028235e+38\t-3.4028235e+38\t0\tnull\tnull\tnull\tnull\t"
                      "CPropertyFloatValue\t100\t100\t1\t3\t3.4028235e+38\t-3.4028235e+38\t0\tnull\tnull\tnull\tnull\t"
                      "CPropertyParameterValue\tSetup 1\t12\t"
                      "null\t");
    std::istringstream in(record);
    auto loaded = gui::createPropertyValue(in, kClassic);
    auto& floatValue = dynamic_cast<CPropertyFloatValue&>(*loaded);
    EXPECT_EQ(recordOf(floatValue), record);
    EXPECT_EQ(floatValue.getPrecision(), 2);
    EXPECT_EQ(floatValue.getMaximum(), 100.0F);
    auto* link = dynamic_cast<gui::CPropertyParameterValue*>(floatValue.links().scale.get());
    ASSERT_NE(link, nullptr);
    // The record carries only the id of the parameter, so the link is bound here before the scale
    // is read: 1.5 × 2 + 0 = 3.
    link->setParameter(scaleParameter.get());
    EXPECT_EQ(static_cast<float>(floatValue), 3.0F);
}

TEST(FloatValue, SixDigitRecordsLoad)
{
    CPropertyFloatValue value;
    // The text has no class name because load expects the fields behind it. Six digits are
    // accepted as they stand, so the loaded maximum is slightly below the largest float.
    std::istringstream in("1.23457\t0.333333\t1\t3\t3.40282e+38\t-3.40282e+38\t1\tnull\tnull\tnull\tnull\t");
    value.load(in, kClassic);
    EXPECT_EQ(value.getRawValue(), 1.23457F);
    EXPECT_EQ(value.getRawDefault(), 0.333333F);
    EXPECT_EQ(value.getStoredMaximum(), 3.40282e+38F);
    EXPECT_TRUE(value.getFlag());
}

TEST(FloatValue, StoreReplacesNumbersThatAreNotOrdinary)
{
    auto value = Values::limited(-5.0F, 5.0F);
    EXPECT_THROW(value = std::numeric_limits<float>::infinity(), std::range_error);
    value.setDefault(std::numeric_limits<float>::denorm_min());
    // Infinity is written as the maximum, 5, and the subnormal default as 0.
    EXPECT_EQ(recordOf(value), "CPropertyFloatValue\t5\t0\t1\t3\t5\t-5\t0\tnull\tnull\tnull\tnull\t");
    // Writing the record also leaves the replacement in the value.
    EXPECT_EQ(value.getRawValue(), 5.0F);

    // Negative infinity becomes the minimum, and a NaN default becomes 0.
    EXPECT_THROW(value = -std::numeric_limits<double>::infinity(), std::range_error);
    value.setDefault(std::nanf(""));
    EXPECT_EQ(recordOf(value), "CPropertyFloatValue\t-5\t0\t1\t3\t5\t-5\t0\tnull\tnull\tnull\tnull\t");
}

TEST(FloatValue, MalformedRecordThrowsAndChangesNothing)
{
    // The records end after two fields, hold a letter as the precision, and lack the fourth link.
    for (const char* record :
         {"1\t2\t", "1\t2\t1\tx\t5\t-5\t0\tnull\tnull\tnull\tnull\t", "1\t2\t1\t3\t5\t-5\t0\tnull\tnull\tnull\t"}) {
        auto value = Values::plain(7.0F);
        std::istringstream in(record);
        EXPECT_THROW(value.load(in, kClassic), std::runtime_error) << record;
        // Each record begins with a readable 1, so 7 shows that nothing is taken over until the
        // whole record has been read.
        EXPECT_EQ(value.getRawValue(), 7.0F);
        EXPECT_EQ(value.getStoredMaximum(), kFloatMax);
    }
}

} // namespace

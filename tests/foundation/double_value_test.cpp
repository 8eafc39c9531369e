/*
 * Checks how a double-valued property turns its raw number into a shown one and back, and how it
 * is kept as text. With links the shown number is raw × scale + offset; an assignment runs the
 * inverse, (input - offset) / scale, and stores the result before the limits are checked. Link
 * values are read anew at each conversion, so a changed parameter shows through at once. Records
 * are tab-separated text from which createPropertyValue rebuilds an object, and recording that
 * object again must give the same text.
 */
#include <gtest/gtest.h>

#include <climits>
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
#include "scaled_number.h"
#include "test_support.h"

namespace {

using calvora_test::linkTo;
using calvora_test::makeParameter;
using foundation_test::errorOf;
using foundation_test::recordOf;
using gui::CPropertyDoubleValue;
using gui::DWORD;

// The classic locale writes a decimal point and no digit grouping, which the literal records below
// depend on.
const std::locale kClassic = std::locale::classic();
constexpr double kDoubleMax = std::numeric_limits<double>::max();
constexpr const char* kZeroScale = "CPropertyDoubleValue::unscaleValue() -- Can not devide by zero scale factor";

using Values = foundation_test::FloatingValues<CPropertyDoubleValue, double>;

// Without links the raw number is divided by the scale constant, then rounded with ties going away
// from zero. The signed result is kept modulo 2^32, so 4294967301 = 2^32 + 5 gives 5.
TEST(DoubleValue, DWordConversionRoundsRawOverScaleConstantHalfAwayFromZero)
{
    struct Case {
        double value;
        double scaleConstant;
        DWORD expected;
    };
    const Case cases[] = {
        {2.5, 1.0, 3U},          {-2.5, 1.0, 0xFFFFFFFDU},                 // -3
        {2.4, 1.0, 2U},          {-2.4, 1.0, 0xFFFFFFFEU}, {7.0, 2.0, 4U}, // 3.5 rounds up
        {4294967301.0, 1.0, 5U},                                           // the low 32 bits
        {std::nan(""), 1.0, 0U},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<DWORD>(Values::plain(c.value, c.scaleConstant)), c.expected) << c.value;

    // With a limit link: the shown number truncated.
    EXPECT_EQ(static_cast<DWORD>(Values::linked(2.9, 1.0, 0.0)), 2U);
    // The negative case tells truncation from flooring: -2.9 becomes -2, while flooring would give
    // -3, or 0xFFFFFFFD.
    EXPECT_EQ(static_cast<DWORD>(Values::linked(-2.9, 1.0, 0.0)), 0xFFFFFFFEU);
    EXPECT_EQ(static_cast<DWORD>(Values::linked(1.0, 2.0, 0.5)), 2U);
}

// The 64-bit conversion hands over the bits of the double, not its integer part: 2.5 gives
// 0x4004000000000000, where a numeric cast would give 2. The scale constant is applied first, so
// 5.0 over 2.0 gives the same bits.
TEST(DoubleValue, SixtyFourBitConversionIsTheFloat64Pattern)
{
    EXPECT_EQ(static_cast<std::int64_t>(Values::plain(2.5)), INT64_C(0x4004000000000000));
    EXPECT_EQ(static_cast<std::int64_t>(Values::plain(5.0, 2.0)), INT64_C(0x4004000000000000));
    // With limit links, the shown number: 2 × 1 + 0.5.
    EXPECT_EQ(static_cast<std::int64_t>(Values::linked(1.0, 2.0, 0.5)), INT64_C(0x4004000000000000));

    // Assigning a 64-bit integer reads it as a bit pattern too: the bits mean 2.5, and (2.5 - 0.5)
    // / 2 = 1.0 is stored.
    auto value = Values::linked(0.0, 2.0, 0.5);
    value = INT64_C(0x4004000000000000);
    EXPECT_EQ(value.getRawValue(), 1.0);
}

TEST(DoubleValue, TextAndOtherConversions)
{
    EXPECT_EQ(static_cast<std::string>(Values::plain(2.5)), "2.500000");
    EXPECT_EQ(static_cast<std::string>(Values::linked(2.0, 10.0, -0.25)), "19.750000");
    EXPECT_EQ(static_cast<int>(Values::plain(-7.9)), -7);
    // Numbers beyond the target's range saturate, and NaN gives 0. A bare cast would be undefined
    // behaviour in C++ for both.
    EXPECT_EQ(static_cast<int>(Values::plain(1e300)), INT_MAX);
    EXPECT_EQ(static_cast<int>(Values::plain(std::nan(""))), 0);
    EXPECT_EQ(static_cast<gui::CTime>(Values::plain(1e300)).getTime(), INT64_MAX);
    EXPECT_EQ(static_cast<float>(Values::plain(0.5)), 0.5F);
}

TEST(DoubleValue, AssignmentsUnscaleAndCheckTheStoredLimits)
{
    // Each input is unscaled before it is stored: (9 - 1) / 4 = 2, (-3 - 1) / 4 = -1 with the unit
    // after the number ignored, and (17 - 1) / 4 = 4.
    auto value = Values::linked(0.0, 4.0, 1.0);
    value = 9.0;
    EXPECT_EQ(value.getRawValue(), 2.0);
    value = std::string("-3 l/s");
    EXPECT_EQ(value.getRawValue(), -1.0);
    value = gui::CTime(17);
    EXPECT_EQ(value.getRawValue(), 4.0);
    value = DWORD{4294967293U}; // as an unsigned number
    EXPECT_EQ(value.getRawValue(), (4294967293.0 - 1.0) / 4.0);

    auto bounded = Values::limited(-1.0, 10.0);
    struct Case {
        std::function<void(CPropertyDoubleValue&)> assign;
        const char* text;
    };
    const Case cases[] = {
        {[](auto& v) { v = std::string("11"); },
         "CPropertyIntValue::operator = (CString rhs) -- Invalid index or empty map"},
        {[](auto& v) { v = 11; }, "CPropertyIntValue::operator = (int rhs) -- Invalid index or empty map"},
        {[](auto& v) { v = 11.0F; }, "CPropertyIntValue::operator = (float rhs) -- Invalid index or empty map"},
        {[](auto& v) { v = 11.0; }, "CPropertyIntValue::operator = (double rhs) -- Invalid index or empty map"},
        {[](auto& v) { v = gui::CTime(11); },
         "CPropertyIntValue::operator = (CTime rhs) -- Invalid index or empty map"},
        {[](auto& v) { v = DWORD{11}; }, "CPropertyIntValue::operator = (DWORD rhs) -- Invalid index or empty map"},
        {[](auto& v) { v = gui::scaled::doubleBits(11.0); },
         "CPropertyIntValue::operator = (__int64 rhs) -- Invalid index or empty map"},
    };
    for (const auto& c : cases) {
        // The number is stored before the limits are checked, so a caller that catches the
        // range_error finds 11.0 in the object, not the earlier value.
        EXPECT_EQ(errorOf<std::range_error>([&] { c.assign(bounded); }), c.text);
        EXPECT_EQ(bounded.getRawValue(), 11.0) << c.text;
    }
    // Both limits belong to the allowed range: 10.0 and -1.0 pass, -1.0000001 does not.
    EXPECT_EQ(errorOf<std::range_error>([&] { bounded = 10.0; }), "");
    EXPECT_EQ(errorOf<std::range_error>([&] { bounded = -1.0; }), "");
    EXPECT_NE(errorOf<std::range_error>([&] { bounded = -1.0000001; }), "");
    // Comparisons with NaN are false, so a check of the form "below minimum or above maximum"
    // would let it through; it has to be refused on its own account.
    EXPECT_NE(errorOf<std::range_error>([&] { bounded = std::nan(""); }), "");
    EXPECT_TRUE(std::isnan(bounded.getRawValue()));

    EXPECT_NE(errorOf<std::range_error>([&] { bounded = std::string("x"); }), "");
    EXPECT_TRUE(std::isnan(bounded.getRawValue())); // unchanged
}

TEST(DoubleValue, ZeroScaleThrowsFromEveryAssignmentBeforeStoring)
{
    // Showing needs no division, so a zero scale still gives 5 × 0 + 2 = 2. Only the way back
    // fails, and unlike a limit error it leaves the old raw number in place.
    auto value = Values::linked(5.0, 0.0, 2.0);
    EXPECT_EQ(static_cast<double>(value), 2.0);
    for (const auto& assign : std::initializer_list<std::function<void()>>{
             [&] { value = 1.0; }, [&] { value = 1; }, [&] { value = std::string("1"); }, [&] { value = std::nan(""); },
             [&] { value = DWORD{1}; }}) {
        EXPECT_EQ(errorOf<std::range_error>(assign), kZeroScale);
        EXPECT_EQ(value.getRawValue(), 5.0);
    }
}

TEST(DoubleValue, BuiltWithLinksItsDefaultIsZero)
{
    CPropertyDoubleValue value(7.5, Values::constant(0.0), Values::constant(10.0), nullptr, nullptr, 3, kClassic);
    EXPECT_FALSE(value.isDefault());
    value.setDefault(7.5);
    EXPECT_TRUE(value.isDefault());
    // A DWORD default is read as a signed number, so 4294967295 becomes -1.0, whereas a DWORD
    // assignment keeps the unsigned value.
    value.setDefault(DWORD{4294967295U});
    EXPECT_EQ(value.getRawDefault(), -1.0);
    value.setDefault(std::string("1e3x"));
    EXPECT_EQ(value.getRawDefault(), 1000.0);
    // Resetting takes over the default without applying the maximum link of 10, hence 1000 and no
    // exception.
    value.resetToDefault();
    EXPECT_EQ(static_cast<double>(value), 1000.0);
}

TEST(DoubleValue, LinksFollowTheirParameters)
{
    auto offsetParameter = makeParameter("30", std::make_unique<CPropertyDoubleValue>(0.5, kClassic, 3, 1.0));
    auto minParameter = makeParameter("31", std::make_unique<CPropertyDoubleValue>(-4.0, kClassic, 3, 1.0));
    // A null scale link counts as factor 1, so the shown number is 1.0 × 1 + 0.5.
    CPropertyDoubleValue value(1.0, linkTo(*minParameter), Values::constant(100.0), nullptr, linkTo(*offsetParameter),
                               3, kClassic);
    EXPECT_EQ(static_cast<double>(value), 1.5);
    EXPECT_EQ(value.getMinimum(), -4.0);
    offsetParameter->setProperty("Setup 1", kClassic).setDouble(2.0);
    minParameter->setProperty("Setup 1", kClassic).setDouble(-8.0);
    EXPECT_EQ(static_cast<double>(value), 3.0);
    EXPECT_EQ(value.getMinimum(), -8.0);

    // The copy's offset still refers to the same parameter, so destroying that parameter makes the
    // conversion throw. After detachReferences the offset no longer takes part and the raw 1.0
    // remains.
    CPropertyDoubleValue copy(value);
    offsetParameter.reset();
    EXPECT_THROW(static_cast<void>(static_cast<double>(copy)), std::runtime_error);
    copy.detachReferences();
    EXPECT_EQ(static_cast<double>(copy), 1.0);
}

TEST(DoubleValue, RecordIsGoldenAndDoesNotRound)
{
    auto value = Values::plain(123456789.123456789);
    value.setDefault(1e300);
    const std::string record = recordOf(value);
    // Seventeen significant digits are enough to restore a double exactly; fewer would break the
    // equality after loading.
    EXPECT_EQ(record, "CPropertyDoubleValue\t1.2345678912345679e+08\t1e+300\t1\t3\t1.7976931348623157e+308\t"
                      "-1.7976931348623157e+308\t0\tnull\tnull\tnull\tnull\t");

    std::istringstream in(record);
    auto loaded = gui::createPropertyValue(in, kClassic);
    auto& doubleValue = dynamic_cast<CPropertyDoubleValue&>(*loaded);
    EXPECT_EQ(doubleValue.getRawValue(), 123456789.123456789);
    EXPECT_EQ(doubleValue.getStoredMaximum(), kDoubleMax);
    EXPECT_EQ(recordOf(doubleValue), record);
}

TEST(DoubleValue, RecordWithLinksRoundTrips)
{
    auto maxParameter = makeParameter("40", std::make_unique<CPropertyDoubleValue>(50.0, kClassic, 3, 1.0));
    CPropertyDoubleValue value(2.5, Values::constant(0.0), linkTo(*maxParameter), Values::constant(0.001), nullptr, 4,
                               kClassic);
    const std::string record = recordOf(value);
    // The four links follow the numbers in the order minimum, maximum, scale, offset. A value link
    // is a whole nested record, a parameter link only its names, and a missing link "null".
    EXPECT_EQ(record, "CPropertyDoubleValue\t2.5\t0\t1\t4\t1.7976931348623157e+308\t-1.7976931348623157e+308\t0\t"
                      "CPropertyDoubleValue\t0\t0\t1\t3\t1.7976931348623157e+308\t-1.7976931348623157e+308\t0\t"
                      "null\tnull\tnull\tnull\t"
                      "CPropertyParameterValue\tSetup 1\t40\t"
                      "CPropertyDoubleValue\t0.001\t0.001\t1\t3\t1.7976931348623157e+308\t-1.7976931348623157e+308\t0\t"
                      "null\tnull\tnull\tnull\t"
                      "null\t");
    std::istringstream in(record);
    auto loaded = gui::createPropertyValue(in, kClassic);
    EXPECT_EQ(recordOf(*loaded), record);
    EXPECT_EQ(static_cast<double>(*loaded), 0.0025);
}

TEST(DoubleValue, SixDigitRecordsLoad)
{
    CPropertyDoubleValue value;
    // load expects the text after the type name. The shortened 1.79769e+308 lies just below the
    // largest double, so it parses as finite and is kept as read.
    std::istringstream in("1234.57\t0\t1\t3\t1.79769e+308\t-1.79769e+308\t0\tnull\tnull\tnull\tnull\t");
    value.load(in, kClassic);
    EXPECT_EQ(value.getRawValue(), 1234.57);
    EXPECT_EQ(value.getStoredMaximum(), 1.79769e+308);
}

TEST(DoubleValue, StoreReplacesNumbersThatAreNotOrdinary)
{
    auto value = Values::limited(-5.0, 5.0);
    EXPECT_THROW(value = std::numeric_limits<double>::infinity(), std::range_error);
    value.setDefault(std::numeric_limits<double>::denorm_min());
    // Infinity is replaced by the nearer limit and the denormal default by 0. The object itself
    // holds 5.0 afterwards, so the replacement is not confined to the text.
    EXPECT_EQ(recordOf(value), "CPropertyDoubleValue\t5\t0\t1\t3\t5\t-5\t0\tnull\tnull\tnull\tnull\t");
    EXPECT_EQ(value.getRawValue(), 5.0);
    EXPECT_THROW(value = std::nan(""), std::range_error);
    value.setDefault(-std::numeric_limits<double>::infinity());
    // NaN has no nearer limit and becomes 0, while the default of minus infinity becomes the
    // minimum, -5.
    EXPECT_EQ(recordOf(value), "CPropertyDoubleValue\t0\t-5\t1\t3\t5\t-5\t0\tnull\tnull\tnull\tnull\t");
}

} // namespace

/*
 * Checks a property that holds a 32-bit unsigned number and does its scaling in unsigned
 * arithmetic. Showing computes raw × scale + offset and assigning computes (input - offset) /
 * scale, both modulo 2^32, with the division dropping the remainder. Scale, offset and limits come
 * from links, which may be values of other numeric types or references to parameters. An
 * assignment stores first and compares with the limits afterwards, so a failed one still changes
 * the object. Loading works the other way round: a malformed record must leave the object as it
 * was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "create_property_value.h"
#include "linked_parameter.h"
#include "property_double_value.h"
#include "property_dword_value.h"
#include "property_float_value.h"
#include "property_int_value.h"
#include "test_support.h"

namespace {

using calvora_test::linkTo;
using calvora_test::makeParameter;
using foundation_test::errorOf;
using foundation_test::recordOf;
using gui::CPropertyDWordValue;
using gui::DWORD;
using Link = std::shared_ptr<gui::IPropertyValue>;

const std::locale kClassic = std::locale::classic();
constexpr DWORD kMax = 4294967295U;

// Builds a value without links of its own, ready to serve as a link of another value.
Link constant(DWORD value)
{
    return std::make_shared<CPropertyDWordValue>(value);
}

// Sets all four links, so both scale and offset take part in the tests that use it. The default
// limits span the whole unsigned range, which keeps limit errors out of tests about arithmetic.
CPropertyDWordValue scaled(DWORD raw, DWORD scale, DWORD offset, DWORD minimum = 0, DWORD maximum = kMax)
{
    return CPropertyDWordValue(raw, constant(minimum), constant(maximum), constant(scale), constant(offset));
}

TEST(DWordValue, FloatingAndSignedLinksGiveTheirNumberNotTheirBitPattern)
{
    // A float's own DWORD conversion is its bit pattern; a link stands for its number.
    const Link floatTen = std::make_shared<gui::CPropertyFloatValue>(10.0F, kClassic, 3, 1.0F);
    // The fraction is dropped when the link is read, so 3.75 acts as offset 3: 4 × 10 + 3 = 43,
    // and back (53 - 3) / 10 = 5.
    const Link doubleThree = std::make_shared<gui::CPropertyDoubleValue>(3.75, kClassic, 3, 1.0);
    CPropertyDWordValue value(4, constant(0), constant(kMax), floatTen, doubleThree);
    EXPECT_EQ(static_cast<DWORD>(value), 43U);
    value = DWORD{53};
    EXPECT_EQ(value.getRawValue(), 5U);

    auto scaleParameter = makeParameter("5", std::make_unique<gui::CPropertyFloatValue>(10.0F, kClassic, 3, 1.0F));
    const Link minusOne = std::make_shared<gui::CPropertyIntValue>(-1);
    // The scale reaches the float through a parameter here, and it must still count as 10 and not
    // as the float's bits. The offset -1 turns into 4294967295, which in wrapping arithmetic is
    // the same as subtracting 1.
    CPropertyDWordValue linked(4, std::make_shared<gui::CPropertyFloatValue>(2.0F, kClassic, 3, 1.0F),
                               std::make_shared<gui::CPropertyFloatValue>(100.0F, kClassic, 3, 1.0F),
                               linkTo(*scaleParameter), minusOne);
    EXPECT_EQ(static_cast<DWORD>(linked), 39U); // 4 × 10 + 4294967295, wrapping
    EXPECT_EQ(linked.getMinimum(), 2U);
    EXPECT_EQ(linked.getMaximum(), 100U);
}

TEST(DWordValue, ShowsRawTimesScalePlusOffsetInUnsignedArithmetic)
{
    auto value = scaled(4, 10, 3);
    EXPECT_EQ(static_cast<std::string>(value), "43");
    EXPECT_EQ(static_cast<float>(value), 43.0F);
    EXPECT_EQ(static_cast<double>(value), 43.0);

    struct Case {
        const char* what;
        std::function<void(CPropertyDWordValue&)> assign;
        DWORD raw;
    };
    // Inputs become a DWORD before they are unscaled: 63.9 is cut to 63 and gives (63 - 3) / 10 =
    // 6, and 2^32 + 83 keeps its low 32 bits, 83, and gives 8. The division drops the remainder,
    // so 44 gives 41 / 10 = 4.
    const Case cases[] = {
        {"int 44", [](auto& v) { v = 44; }, 4},
        {"text 53", [](auto& v) { v = std::string("53"); }, 5},
        {"double 63.9", [](auto& v) { v = 63.9; }, 6},
        {"DWORD 73", [](auto& v) { v = DWORD{73}; }, 7},
        {"__int64 2^32 + 83", [](auto& v) { v = std::int64_t{0x100000053}; }, 8},
        {"CTime 93", [](auto& v) { v = gui::CTime(93); }, 9},
        // Below the offset the difference wraps: (0 - 3) / 10 in unsigned numbers.
        {"int 0", [](auto& v) { v = 0; }, (kMax - 2U) / 10U},
    };
    for (const auto& c : cases) {
        // A fresh value for each case, so no result can be left over from the one before.
        auto v = scaled(0, 10, 3);
        c.assign(v);
        EXPECT_EQ(v.getRawValue(), c.raw) << c.what;
    }

    // 4294967295 × 2 wraps to 4294967294. The same bits read as a signed int are -2, but the
    // 64-bit conversion must stay positive.
    auto wrapping = scaled(kMax, 2, 0);
    EXPECT_EQ(static_cast<DWORD>(wrapping), kMax - 1U);
    EXPECT_EQ(static_cast<int>(wrapping), -2);
    EXPECT_EQ(static_cast<std::int64_t>(wrapping), std::int64_t{kMax - 1U}); // zero-extended
}

TEST(DWordValue, TheWholeUnsignedRangeIsHeld)
{
    CPropertyDWordValue value;
    value = std::string("4294967295");
    EXPECT_EQ(value.getRawValue(), kMax);
    EXPECT_EQ(static_cast<std::string>(value), "4294967295");
    // Clears the 4294967295 left by the text assignment; otherwise the next check would pass even
    // if assigning -1 did nothing.
    value = 0;
    value = -1;
    EXPECT_EQ(value.getRawValue(), kMax);
    value = -1.0;
    EXPECT_EQ(value.getRawValue(), kMax);
    // NaN has no integer counterpart and is stored as 0, without an exception.
    value = std::nan("");
    EXPECT_EQ(value.getRawValue(), 0U);
}

// A zero scale raises no error here, unlike in the double-valued property: the assignment skips
// the division and stores 0. Reading as a DWORD still works, 9 × 0 + 5 = 5, but the text
// conversion gives a message in place of the number.
TEST(DWordValue, ZeroScaleStoresZero)
{
    auto value = scaled(9, 0, 5);
    EXPECT_EQ(static_cast<DWORD>(value), 5U);
    value = 1000;
    EXPECT_EQ(value.getRawValue(), 0U);
    EXPECT_EQ(static_cast<std::string>(value), "Not shown: scale 0");
}

TEST(DWordValue, OutOfRangeStoresThenThrowsTheTextOfTheArgumentType)
{
    struct Case {
        std::function<void(CPropertyDWordValue&)> assign;
        const char* text;
    };
    const Case cases[] = {
        {[](auto& v) { v = std::string("101"); },
         "CPropertyIntValue::operator = (CString rhs) -- Invalid index or empty map"},
        {[](auto& v) { v = 101; }, "CPropertyIntValue::operator = (int rhs) -- Invalid index or empty map"},
        {[](auto& v) { v = 101.0F; }, "CPropertyIntValue::operator = (float rhs) -- Invalid index or empty map"},
        {[](auto& v) { v = 101.0; }, "CPropertyIntValue::operator = (double rhs) -- Invalid index or empty map"},
        {[](auto& v) { v = gui::CTime(101); },
         "CPropertyIntValue::operator = (CTime rhs) -- Invalid index or empty map"},
        {[](auto& v) { v = DWORD{101}; }, "CPropertyIntValue::operator = (DWORD rhs) -- Invalid index or empty map"},
        {[](auto& v) { v = std::int64_t{101}; },
         "CPropertyIntValue::operator = (__int64 rhs) -- Invalid index or empty map"},
    };
    for (const auto& c : cases) {
        // Scale 1 and offset 0 make raw and shown number equal, so only the limits 10 and 100
        // matter. The starting raw 0 lies below the minimum, which the constructor accepts; only
        // assignments are checked.
        auto value = scaled(0, 1, 0, 10, 100);
        EXPECT_EQ(errorOf<std::range_error>([&] { c.assign(value); }), c.text);
        // The rejected number stays in the object, so a caller that catches the exception has to
        // restore the old value itself if it needs it.
        EXPECT_EQ(value.getRawValue(), 101U) << c.text;
    }
    auto value = scaled(0, 1, 0, 10, 100);
    EXPECT_EQ(errorOf<std::range_error>([&] { value = 100; }), "");
    EXPECT_EQ(errorOf<std::range_error>([&] { value = 10; }), "");
    EXPECT_NE(errorOf<std::range_error>([&] { value = 9; }), "");
    // The minus sign is lost before the comparison, so -1 fails at the maximum of 100, not at the
    // minimum.
    EXPECT_NE(errorOf<std::range_error>([&] { value = -1; }), ""); // 4294967295 as unsigned
}

TEST(DWordValue, TextAssignmentComparesTheShownNumberWithTheLimits)
{
    auto value = scaled(0, 10, 0, 0, 100);
    // "500" is stored as raw 50, which would pass a maximum of 100; it is the shown 500 that
    // fails. "90" passes and is stored as 9.
    EXPECT_NE(errorOf<std::range_error>([&] { value = std::string("500"); }), "");
    EXPECT_EQ(value.getRawValue(), 50U);
    EXPECT_EQ(errorOf<std::range_error>([&] { value = std::string("90"); }), "");
    EXPECT_EQ(value.getRawValue(), 9U);
}

TEST(DWordValue, LimitGettersUseWhicheverLinkIsPresent)
{
    auto maxParameter = makeParameter("60", std::make_unique<CPropertyDWordValue>(70U));
    CPropertyDWordValue value;
    // With only one limit linked, the other getter falls back on the stored limit, here 0 or
    // 4294967295. The linked one follows its parameter, so 70 becomes 80 without touching this
    // value.
    value.links().maximum = linkTo(*maxParameter);
    EXPECT_EQ(value.getMinimum(), 0U);
    EXPECT_EQ(value.getMaximum(), 70U);
    maxParameter->setProperty("Setup 1", kClassic).setDWord(80U);
    EXPECT_EQ(value.getMaximum(), 80U);

    CPropertyDWordValue other;
    other.links().minimum = constant(5);
    EXPECT_EQ(other.getMinimum(), 5U);
    EXPECT_EQ(other.getMaximum(), kMax);
}

TEST(DWordValue, DefaultsAreRaw)
{
    auto value = scaled(4, 10, 3);
    // Defaults bypass scale and offset: -1 is kept as 4294967295, not as (-1 - 3) / 10. Text wraps
    // modulo 2^32 as well, so "4294967296" gives 0.
    value.setDefault(-1);
    EXPECT_EQ(value.getRawDefault(), kMax);
    value.setDefault(std::string("4294967296"));
    EXPECT_EQ(value.getRawDefault(), 0U);
    value.setDefault(std::string("-2"));
    EXPECT_EQ(value.getRawDefault(), kMax - 1U);
    value.setDefault(7.9);
    EXPECT_EQ(value.getRawDefault(), 7U);
    // (73 - 3) / 10 = 7 equals the default of 7, because isDefault compares raw numbers and not
    // the shown 73.
    value = 73;
    EXPECT_TRUE(value.isDefault());
}

TEST(DWordValue, RecordsAreGoldenAndRoundTrip)
{
    CPropertyDWordValue plain(4000000000U);
    EXPECT_EQ(recordOf(plain), "CPropertyDWordValue\t4000000000\t4000000000\t4294967295\t0\tnull\tnull\tnull\tnull\t");

    auto offsetParameter = makeParameter("61", std::make_unique<CPropertyDWordValue>(3U));
    CPropertyDWordValue value(4, constant(0), constant(1000), constant(10), linkTo(*offsetParameter));
    const std::string record = recordOf(value);
    // The numbers are raw, default, maximum and minimum, followed by the links for minimum,
    // maximum, scale and offset. The default equals the raw 4 even though the value was built with
    // links, and the maximum field carries the linked 1000.
    EXPECT_EQ(record, "CPropertyDWordValue\t4\t4\t1000\t0\t"
                      "CPropertyDWordValue\t0\t0\t4294967295\t0\tnull\tnull\tnull\tnull\t"
                      "CPropertyDWordValue\t1000\t1000\t4294967295\t0\tnull\tnull\tnull\tnull\t"
                      "CPropertyDWordValue\t10\t10\t4294967295\t0\tnull\tnull\tnull\tnull\t"
                      "CPropertyParameterValue\tSetup 1\t61\t");
    std::istringstream in(record);
    auto loaded = gui::createPropertyValue(in, kClassic);
    auto& loadedValue = dynamic_cast<CPropertyDWordValue&>(*loaded);
    EXPECT_EQ(recordOf(loadedValue), record);
    auto* link = dynamic_cast<gui::CPropertyParameterValue*>(loadedValue.links().offset.get());
    ASSERT_NE(link, nullptr);
    // A parameter link is recorded by its names only, so the loaded link has to be given the
    // parameter object before the offset can be read: 4 × 10 + 3 = 43.
    link->setParameter(offsetParameter.get());
    EXPECT_EQ(static_cast<DWORD>(loadedValue), 43U);
}

TEST(DWordValue, MalformedRecordThrowsAndChangesNothing)
{
    // The records break off after two numbers, hold a negative number in an unsigned field, and
    // lack three of the four links. Each starts with a valid raw 1, so a load that stored fields
    // as it read them would leave 1 where 7 is expected.
    for (const char* record : {"1\t2\t", "1\t-2\t3\t4\tnull\tnull\tnull\tnull\t", "1\t2\t3\t4\tnull\t"}) {
        CPropertyDWordValue value(7U);
        std::istringstream in(record);
        EXPECT_THROW(value.load(in, kClassic), std::runtime_error) << record;
        EXPECT_EQ(value.getRawValue(), 7U);
    }
}

} // namespace

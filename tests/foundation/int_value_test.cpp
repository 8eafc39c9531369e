/*
 * Tests an integer property value that shows raw × scale + offset, and the links that supply
 * scale, offset and limits. An assignment takes a shown number, subtracts the offset, divides by
 * the scale and stores the raw result; only then does it throw if the limits copied at
 * construction are exceeded. A link is another value or the "Setup 1" property of a parameter, and
 * scale and offset are read through it again at each use, so a linked parameter must still exist
 * then. The later tests cover the tab-separated record, its nesting limit and the sharing of links
 * between copies.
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
#include "linked_parameter.h"
#include "property_double_value.h"
#include "property_dword_value.h"
#include "property_enumerated_string_value.h"
#include "property_float_value.h"
#include "property_int_value.h"
#include "property_total_type_value.h"
#include "record_io.h"
#include "test_support.h"

namespace {

using calvora_test::linkTo;
using calvora_test::makeParameter;
using foundation_test::errorOf;
using foundation_test::recordOf;
using gui::CPropertyIntValue;
using gui::CTime;
using gui::DWORD;
using Link = std::shared_ptr<gui::IPropertyValue>;

// Makes an unscaled value to serve as a link. It is shared, so a value and its copies can hold the
// same object.
Link constant(int value)
{
    return std::make_shared<CPropertyIntValue>(value);
}

/// A value with the given limits, scale and offset, all as constant links.
CPropertyIntValue scaled(int raw, int scale, int offset, int minimum = INT_MIN, int maximum = INT_MAX)
{
    return CPropertyIntValue(raw, constant(minimum), constant(maximum), constant(scale), constant(offset));
}

TEST(IntValue, ShowsRawTimesScalePlusOffsetAndUnscalesAssignments)
{
    // 4 × 10 + 3 = 43, and the text and number conversions all start from this shown number.
    auto value = scaled(4, 10, 3);
    EXPECT_EQ(static_cast<std::string>(value), "43");
    EXPECT_EQ(static_cast<int>(value), 43);
    EXPECT_EQ(static_cast<double>(value), 43.0);
    EXPECT_EQ(static_cast<std::int64_t>(value), 43);

    struct Case {
        const char* what;
        std::function<void(CPropertyIntValue&)> assign;
        int raw;
    };
    // The expected raw number is (assigned - 3) / 10 with the fraction dropped toward zero, not
    // rounded down: -7 gives -10 / 10 = -1, and 53.9 ends as 5. The argument types differ so that
    // each overload is used once or more.
    const Case cases[] = {
        {"int 43", [](auto& v) { v = 43; }, 4},
        {"int 44 truncates 41/10", [](auto& v) { v = 44; }, 4},
        {"int -7 truncates -10/10", [](auto& v) { v = -7; }, -1},
        {"text 44", [](auto& v) { v = std::string("44"); }, 4},
        {"double 53.9", [](auto& v) { v = 53.9; }, 5},
        {"float -7.5", [](auto& v) { v = -7.5F; }, -1},
        {"DWORD 63", [](auto& v) { v = DWORD{63}; }, 6},
        {"__int64 73", [](auto& v) { v = std::int64_t{73}; }, 7},
        {"CTime 83", [](auto& v) { v = CTime(83); }, 8},
    };
    for (const auto& c : cases) {
        // Every row starts from raw 0, which no row expects, so an assignment that stored nothing
        // would fail.
        auto v = scaled(0, 10, 3);
        c.assign(v);
        EXPECT_EQ(v.getRawValue(), c.raw) << c.what;
    }
}

// A number of each numeric value class, as a description or a parameter
// makes them, holding `number`.
std::unique_ptr<gui::IPropertyValue> numberOfClass(const std::string& kind, double number)
{
    const std::locale loc = std::locale::classic();
    if (kind == "int")
        return std::make_unique<CPropertyIntValue>(static_cast<int>(number));
    // The step through a 64-bit integer gives a negative number well-defined low 32 bits; a direct
    // cast from a negative double to an unsigned type is undefined.
    if (kind == "uint32")
        return std::make_unique<gui::CPropertyDWordValue>(static_cast<DWORD>(static_cast<std::int64_t>(number)));
    if (kind == "float32")
        return std::make_unique<gui::CPropertyFloatValue>(static_cast<float>(number), loc, 3, 1.0F);
    if (kind == "float64")
        return std::make_unique<gui::CPropertyDoubleValue>(number, loc, 3, 1.0);
    // The wide limits keep this class from refusing a number that a row wants to use as a link.
    if (kind == "totaltype")
        return std::make_unique<gui::CPropertyTotalTypeValue>(number, -1e300, 1e300);
    if (kind == "enumeration") {
        auto value = std::make_unique<gui::CPropertyEnumeratedStringValue>(static_cast<int>(number));
        // The single item carries the number the value holds, so the current number has a matching
        // entry.
        value->addItem(gui::CPropertyEnumeratedStringValueItem(static_cast<int>(number), "Item"));
        return value;
    }
    // A misspelled kind must stop the test, since a null link would be accepted as "no scaling".
    throw std::invalid_argument("no such class: " + kind);
}

TEST(IntValue, LinksOfEveryNumericClassScaleByTheirNumber)
{
    struct Case {
        const char* scaleKind;
        double scale;
        const char* offsetKind;
        double offset;
        int raw;
        int shown;        // raw × scale + offset
        int assigned;     // a shown number assigned...
        int rawAfterward; // ...is stored unscaled
    };
    // The special rows, traced: 2.75 and -3.5 read as 2 and -3, so 4 × 2 - 3 = 5, and 7 goes back
    // as (7 + 3) / 2 = 5. The scale -2.5 reads as -2, so -9 / -2 is 4 after truncation. The
    // unsigned 4294967295 reads as -1, so 4 × -1 + 3 = -1. With INT_MAX as scale the product is
    // 2^33 - 4, whose low 32 bits are -4.
    const Case cases[] = {
        {"int", 10, "int", 3, 4, 43, 53, 5},
        {"uint32", 10, "int", 3, 4, 43, 53, 5},
        {"float32", 10, "int", 3, 4, 43, 53, 5},
        {"float64", 10, "int", 3, 4, 43, 53, 5},
        {"totaltype", 10, "int", 3, 4, 43, 53, 5},
        {"enumeration", 10, "int", 3, 4, 43, 53, 5},
        {"int", 10, "uint32", 3, 4, 43, 53, 5},
        {"int", 10, "float32", 3, 4, 43, 53, 5},
        {"int", 10, "float64", 3, 4, 43, 53, 5},
        {"int", 10, "totaltype", 3, 4, 43, 53, 5},
        {"int", 10, "enumeration", 3, 4, 43, 53, 5},
        {"float32", 10, "float64", 3, 4, 43, 53, 5},
        // An unsigned link reads as the signed int of its 32 bits.
        {"uint32", 4294967295.0, "int", 3, 4, -1, -1, 4},
        {"int", 10, "uint32", 4294967295.0, 4, 39, 9, 1},
        // A floating link reads as its number truncated toward zero.
        {"float32", 2.75, "float64", -3.5, 4, 5, 7, 5},
        {"totaltype", -2.5, "int", 0, 4, -8, -9, 4},
        // A link beyond the int range reads as the nearest int; the product
        // keeps its low 32 bits, as every int product does (4 × INT_MAX).
        {"float64", 1e300, "int", 0, 4, -4, 0, 0},
    };
    // Each row runs twice, with the number linked directly and then through a parameter, and must
    // give the same results.
    for (const bool throughParameter : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.scaleKind) + " scale " + std::to_string(c.scale) + ", " + c.offsetKind +
                         " offset " + std::to_string(c.offset) + (throughParameter ? ", parameter links" : ""));
            // Declared ahead of the value, so that the parameters are destroyed after it; a link
            // whose parameter is gone throws when it is read.
            std::unique_ptr<gui::CParameter> scaleParameter;
            std::unique_ptr<gui::CParameter> offsetParameter;
            Link scale;
            Link offset;
            if (throughParameter) {
                scaleParameter = makeParameter("5", numberOfClass(c.scaleKind, c.scale));
                offsetParameter = makeParameter("6", numberOfClass(c.offsetKind, c.offset));
                scale = linkTo(*scaleParameter);
                offset = linkTo(*offsetParameter);
            } else {
                scale = numberOfClass(c.scaleKind, c.scale);
                offset = numberOfClass(c.offsetKind, c.offset);
            }
            // Limits over the whole int range leave scale and offset alone to decide the outcome.
            CPropertyIntValue value(c.raw, constant(INT_MIN), constant(INT_MAX), scale, offset);
            EXPECT_EQ(static_cast<int>(value), c.shown);
            EXPECT_EQ(static_cast<std::string>(value), std::to_string(c.shown));
            EXPECT_EQ(static_cast<std::int64_t>(value), c.shown);
            value = c.assigned;
            EXPECT_EQ(value.getRawValue(), c.rawAfterward);
        }
    }
}

TEST(IntValue, LimitLinksOfEveryNumericClassGiveTheirNumber)
{
    for (const char* kind : {"int", "uint32", "float32", "float64", "totaltype", "enumeration"}) {
        SCOPED_TRACE(kind);
        // The minimum is a direct link and the maximum goes through a parameter, so both forms are
        // read as limits.
        Link minimum = numberOfClass(kind, 2);
        auto maxParameter = makeParameter("9", numberOfClass(kind, 40));
        CPropertyIntValue value(5, minimum, linkTo(*maxParameter), nullptr, nullptr);
        // The stored limits are copies taken by the constructor, and the range check uses these.
        // The plain getters below read the links themselves.
        EXPECT_EQ(value.getStoredMinimum(), 2);
        EXPECT_EQ(value.getStoredMaximum(), 40);
        EXPECT_EQ(value.getMinimum(), 2);
        EXPECT_EQ(value.getMaximum(), 40);
        EXPECT_NE(errorOf<std::range_error>([&] { value = 41; }), "");
    }
}

// The assignments keep storing 0; the text no longer passes the offset off
// as the value.
TEST(IntValue, ZeroScaleStoresZeroAndSaysItCannotBeShown)
{
    // With scale 0 the number conversions still give 9 × 0 + 5 = 5, which says nothing about the
    // raw 9. Only the text can tell a reader so.
    auto value = scaled(9, 0, 5);
    EXPECT_EQ(static_cast<int>(value), 5);
    // No raw number can produce 1000 here, and dividing by the scale is impossible, so each
    // argument type stores 0 without throwing.
    value = 1000;
    EXPECT_EQ(value.getRawValue(), 0);
    value = std::string("-3");
    EXPECT_EQ(value.getRawValue(), 0);
    value = 2.5;
    EXPECT_EQ(value.getRawValue(), 0);
    EXPECT_EQ(static_cast<std::string>(value), "Not shown: scale 0");
}

TEST(IntValue, ArithmeticAtTheEdgesOfThe32BitRangeWrapsWithoutOverflow)
{
    // INT_MIN × -1 and INT_MIN / -1 are 2^31, whose low 32 bits are INT_MIN again.
    auto value = scaled(INT_MIN, -1, 0);
    EXPECT_EQ(static_cast<int>(value), INT_MIN);
    // Neither the product nor the quotient fits into 32 bits, and in plain int arithmetic either
    // would be undefined. Both have to be formed in a wider type and then cut to the low 32 bits.
    value = INT_MIN;
    EXPECT_EQ(value.getRawValue(), INT_MIN);

    auto large = scaled(INT_MAX, INT_MAX, INT_MAX);
    // (2^31-1)^2 + 2^31-1 = 2^62 - 2^31, low 32 bits 0x80000000.
    EXPECT_EQ(static_cast<int>(large), INT_MIN);

    auto offsetOnly = scaled(0, 1, INT_MIN);
    offsetOnly = INT_MAX; // (INT_MAX - INT_MIN) is 2^32 - 1: low 32 bits -1
    EXPECT_EQ(offsetOnly.getRawValue(), -1);
}

TEST(IntValue, Sint16LimitsStoreThenThrowTheTextOfTheArgumentType)
{
    // This constructor takes the limits as numbers and needs no links.
    CPropertyIntValue value(0, -32768, 32767);

    EXPECT_EQ(errorOf<std::range_error>([&] { value = 40000; }),
              "CPropertyIntValue::operator = (int rhs) -- Invalid index or empty map");
    // The store comes before the check, so the refused 40000 is what the value now holds.
    EXPECT_EQ(value.getRawValue(), 40000);

    // A number that was refused does not block the next one: 5 is stored as usual.
    value = DWORD{5};
    EXPECT_EQ(value.getRawValue(), 5);

    // Above INT_MAX as a number, so beyond every maximum; stored from its pattern.
    EXPECT_EQ(errorOf<std::range_error>([&] { value = DWORD{4294967295U}; }),
              "CPropertyIntValue::operator = (DWORD rhs) -- Invalid index or empty map");
    EXPECT_EQ(value.getRawValue(), -1);

    // Both limits belong to the range; 32768 and -32769 are the first numbers outside it.
    EXPECT_EQ(errorOf<std::range_error>([&] { value = 32767; }), "");
    EXPECT_EQ(errorOf<std::range_error>([&] { value = -32768; }), "");
    EXPECT_NE(errorOf<std::range_error>([&] { value = 32768; }), "");
    EXPECT_NE(errorOf<std::range_error>([&] { value = -32769; }), "");
}

TEST(IntValue, EveryAssignmentTypeHasItsOwnRangeErrorText)
{
    struct Case {
        std::function<void(CPropertyIntValue&)> assign;
        const char* text;
    };
    // Every row assigns 200 against a maximum of 100, so only the type of the argument decides
    // which overload runs and which text it throws. The literals therefore need their exact types:
    // 200.0F and 200.0 reach different operators.
    const Case cases[] = {
        {[](auto& v) { v = std::string("200"); },
         "CPropertyIntValue::operator = (CString rhs) -- Invalid index or empty map"},
        {[](auto& v) { v = 200; }, "CPropertyIntValue::operator = (int rhs) -- Invalid index or empty map"},
        {[](auto& v) { v = 200.0F; }, "CPropertyIntValue::operator = (float rhs) -- Invalid index or empty map"},
        {[](auto& v) { v = 200.0; }, "CPropertyIntValue::operator = (double rhs) -- Invalid index or empty map"},
        {[](auto& v) { v = CTime(200); }, "CPropertyIntValue::operator = (CTime rhs) -- Invalid index or empty map"},
        {[](auto& v) { v = DWORD{200}; }, "CPropertyIntValue::operator = (DWORD rhs) -- Invalid index or empty map"},
        {[](auto& v) { v = std::int64_t{200}; },
         "CPropertyIntValue::operator = (__int64 rhs) -- Invalid index or empty map"},
    };
    for (const auto& c : cases) {
        CPropertyIntValue value(0, 0, 100);
        EXPECT_EQ(errorOf<std::range_error>([&] { c.assign(value); }), c.text);
        // Every overload stores before it throws.
        EXPECT_EQ(value.getRawValue(), 200) << c.text;
    }
}

TEST(IntValue, TextAssignmentComparesTheShownNumberWithTheLimits)
{
    // Limits are in shown units: 500 shown is above 100 although its raw 50 is not.
    auto value = scaled(0, 10, 0, 0, 100);
    EXPECT_EQ(errorOf<std::range_error>([&] { value = std::string("500"); }),
              "CPropertyIntValue::operator = (CString rhs) -- Invalid index or empty map");
    // The raw number is still (500 - 0) / 10 = 50, kept although the text was refused.
    EXPECT_EQ(value.getRawValue(), 50);

    // 100 shown equals the maximum and passes, stored as raw 10.
    EXPECT_EQ(errorOf<std::range_error>([&] { value = std::string("100"); }), "");
    EXPECT_EQ(value.getRawValue(), 10);
    // The numeric assignment agrees.
    EXPECT_NE(errorOf<std::range_error>([&] { value = 500; }), "");
}

TEST(IntValue, TextAssignmentReadsTheLeadingInteger)
{
    CPropertyIntValue value(5);
    EXPECT_EQ(static_cast<std::string>(value), "5");
    // Reading stops at the first character that is not part of the number, and leading blanks are
    // skipped. Text without any number counts as 0 and, unlike in the float value, is not an error
    // in itself.
    value = std::string("12abc");
    EXPECT_EQ(value.getRawValue(), 12);
    value = std::string(" -7");
    EXPECT_EQ(value.getRawValue(), -7);
    value = std::string("none");
    EXPECT_EQ(value.getRawValue(), 0);

    CPropertyIntValue positive(5, 1, 10);
    // The 0 read from "none" lies below the minimum of 1, so here the range check reports it,
    // again after the store.
    EXPECT_NE(errorOf<std::range_error>([&] { positive = std::string("none"); }), "");
    EXPECT_EQ(positive.getRawValue(), 0);
}

TEST(IntValue, FloatingArgumentsTruncateAndNeverTrap)
{
    CPropertyIntValue value(7);
    // A number is cut to a 64-bit integer first and then to its low 32 bits. NaN has no integer,
    // so it becomes 0. None of these assignments may throw, as a value built from a number alone
    // has the full int range as its limits.
    value = std::nan("");
    EXPECT_EQ(value.getRawValue(), 0);
    value = -2.9;
    EXPECT_EQ(value.getRawValue(), -2);
    value = 4294967301.0; // 2^32 + 5: low 32 bits of the 64-bit integer
    EXPECT_EQ(value.getRawValue(), 5);
    value = 1e300; // saturates at INT64_MAX, whose low 32 bits are -1
    EXPECT_EQ(value.getRawValue(), -1);
    value = -std::numeric_limits<float>::infinity(); // INT64_MIN: low 32 bits 0
    EXPECT_EQ(value.getRawValue(), 0);
}

TEST(IntValue, ConversionsGiveTheShownNumber)
{
    auto value = scaled(-1, 1, 0);
    // The same 32 bits read as unsigned: -1 becomes 2^32 - 1. The signed 64-bit result keeps the
    // sign instead.
    EXPECT_EQ(static_cast<DWORD>(value), 4294967295U);
    EXPECT_EQ(static_cast<std::int64_t>(value), -1);
    EXPECT_EQ(static_cast<float>(value), -1.0F);
    EXPECT_EQ(static_cast<CTime>(value).getTime(), -1);
}

TEST(IntValue, LinksAreReadAgainAtEveryUse)
{
    // The test keeps its own pointer to the scale, so it can change the very object that the value
    // reads.
    auto scale = std::make_shared<CPropertyIntValue>(10);
    CPropertyIntValue value(4, constant(INT_MIN), constant(INT_MAX), scale, nullptr);
    EXPECT_EQ(static_cast<int>(value), 40);
    *scale = 20;
    EXPECT_EQ(static_cast<int>(value), 80);

    // The same through another parameter's "Setup 1".
    auto offsetParameter = makeParameter("7", std::make_unique<CPropertyIntValue>(3));
    CPropertyIntValue linked(4, constant(INT_MIN), constant(INT_MAX), nullptr, linkTo(*offsetParameter));
    // A missing scale link counts as 1: 4 × 1 + 3 = 7, and 104 once the offset is 100.
    EXPECT_EQ(static_cast<std::string>(linked), "7");
    offsetParameter->setProperty("Setup 1", std::locale::classic()).setInt(100);
    EXPECT_EQ(static_cast<std::string>(linked), "104");
}

TEST(IntValue, LimitGettersFollowLinksWhileTheCheckUsesTheLimitsReadAtConstruction)
{
    auto maxParameter = makeParameter("20", std::make_unique<CPropertyIntValue>(50));
    CPropertyIntValue value(0, constant(0), linkTo(*maxParameter), nullptr, nullptr);
    EXPECT_EQ(value.getMaximum(), 50);
    EXPECT_EQ(value.getMinimum(), 0);

    maxParameter->setProperty("Setup 1", std::locale::classic()).setInt(10);
    // From here the getter and the check differ: 40 is accepted although the getter says 10, and
    // 51 is refused because the stored maximum is still 50.
    EXPECT_EQ(value.getMaximum(), 10);
    EXPECT_EQ(value.getStoredMaximum(), 50);
    EXPECT_EQ(errorOf<std::range_error>([&] { value = 40; }), "");
    EXPECT_NE(errorOf<std::range_error>([&] { value = 51; }), "");

    // Without limit links the getters return the stored limits.
    CPropertyIntValue unlinked(0, -5, 5);
    EXPECT_EQ(unlinked.getMinimum(), -5);
    EXPECT_EQ(unlinked.getMaximum(), 5);
}

TEST(IntValue, DefaultsAreRaw)
{
    auto value = scaled(4, 10, 3);
    // A default is not unscaled, only truncated. Treated as a shown number, 2.9 would end up as 0
    // with this scale and offset.
    value.setDefault(2.9);
    EXPECT_EQ(value.getRawDefault(), 2);
    value.setDefault(-2.9F);
    EXPECT_EQ(value.getRawDefault(), -2);
    value.setDefault(std::string("x12"));
    EXPECT_EQ(value.getRawDefault(), 0);
    value.setDefault(std::string(" 12x"));
    EXPECT_EQ(value.getRawDefault(), 12);
    // The bits are kept and read as signed, and no range error is expected.
    value.setDefault(DWORD{4294967295U});
    EXPECT_EQ(value.getRawDefault(), -1);

    // The comparison is between raw numbers: 4 is held, 6 is the default.
    value.setDefault(6);
    EXPECT_FALSE(value.isDefault());
    value = 63; // the shown number of raw 6
    EXPECT_TRUE(value.isDefault());
    // (0 - 3) / 10 truncates to raw 0, which differs from the default. The reset then copies raw 6
    // back, shown as 6 × 10 + 3 = 63.
    value = 0;
    value.resetToDefault();
    EXPECT_EQ(static_cast<int>(value), 63);
}

TEST(IntValue, CopiesShareLinksAndDetachForgetsThem)
{
    auto scale = constant(10);
    CPropertyIntValue value(4, constant(INT_MIN), constant(INT_MAX), scale, nullptr);
    auto copy = value.clone();
    auto& intCopy = dynamic_cast<CPropertyIntValue&>(*copy);
    // The copy holds the same scale object, not an equal one, so the pointers are compared.
    EXPECT_EQ(intCopy.links().scale, scale);

    // Detaching drops only this value's own pointers. It now shows its raw 4, while the copy still
    // computes 4 × 10.
    value.detachReferences();
    EXPECT_EQ(value.links().scale, nullptr);
    EXPECT_EQ(static_cast<int>(value), 4);
    EXPECT_EQ(static_cast<int>(intCopy), 40);
}

TEST(IntValue, LinkToAParameterThatIsGoneThrowsInsteadOfReading)
{
    auto scaleParameter = makeParameter("9", std::make_unique<CPropertyIntValue>(10));
    CPropertyIntValue value(4, constant(INT_MIN), constant(INT_MAX), linkTo(*scaleParameter), nullptr);
    // The copy shares the parameter link, so it loses its scale together with the original.
    CPropertyIntValue copy(value);
    EXPECT_EQ(static_cast<int>(copy), 40);

    scaleParameter.reset();
    EXPECT_THROW(static_cast<void>(static_cast<int>(value)), std::runtime_error);
    // An assignment needs the scale as well. 5 is within the limits, so the lost parameter is the
    // only reason left for the throw.
    EXPECT_THROW(copy = 5, std::runtime_error);
}

TEST(IntValue, RecordWithoutLinksIsGoldenAndRoundTrips)
{
    CPropertyIntValue value(5, -32768, 32767);
    value = -12;
    const std::string record = recordOf(value);
    // The order is raw, default, maximum, minimum, then the four links, with "Zero" for a link
    // that is not set. The default keeps the 5 given at construction, as the assignment changes
    // only the raw number.
    EXPECT_EQ(record, "CPropertyIntValue\t-12\t5\t32767\t-32768\tZero\tZero\tZero\tZero\t");

    // The extra field shows that the loader takes exactly its own fields and leaves the stream at
    // the start of the next one. Nested records depend on that.
    std::istringstream in(record + "next\t");
    auto loaded = gui::createPropertyValue(in, std::locale::classic());
    ASSERT_NE(dynamic_cast<CPropertyIntValue*>(loaded.get()), nullptr);
    EXPECT_EQ(recordOf(*loaded), record);
    EXPECT_EQ(gui::readField(in, "test"), "next");
    auto& intValue = dynamic_cast<CPropertyIntValue&>(*loaded);
    EXPECT_EQ(intValue.links().minimum, nullptr);
    EXPECT_EQ(intValue.links().offset, nullptr);
}

TEST(IntValue, RecordWithLinksNestsTheirRecords)
{
    auto maxParameter = makeParameter("20", std::make_unique<CPropertyIntValue>(100));
    CPropertyIntValue value(4, constant(0), linkTo(*maxParameter), constant(10), nullptr);
    const std::string record = recordOf(value);
    // A constant link is written as a complete record in the place of the link, and a parameter
    // link as property name and id. The 100 in front is the limit copied from the parameter at
    // construction.
    EXPECT_EQ(record, "CPropertyIntValue\t4\t4\t100\t0\t"
                      "CPropertyIntValue\t0\t0\t2147483647\t-2147483648\tZero\tZero\tZero\tZero\t"
                      "CPropertyParameterValue\tSetup 1\t20\t"
                      "CPropertyIntValue\t10\t10\t2147483647\t-2147483648\tZero\tZero\tZero\tZero\t"
                      "Zero\t");

    std::istringstream in(record);
    auto loaded = gui::createPropertyValue(in, std::locale::classic());
    auto& intValue = dynamic_cast<CPropertyIntValue&>(*loaded);
    EXPECT_EQ(recordOf(intValue), record);
    auto* link = dynamic_cast<gui::CPropertyParameterValue*>(intValue.links().maximum.get());
    ASSERT_NE(link, nullptr);
    // Loading restores the id but cannot find the parameter, so someone has to bind the link
    // before the maximum is read.
    EXPECT_FALSE(link->isBound());
    EXPECT_EQ(link->getParameterId(), "20");
    // The scale constant works at once; the unbound link refuses to be read.
    EXPECT_EQ(static_cast<int>(intValue), 40);
    EXPECT_THROW(static_cast<void>(intValue.getMaximum()), std::runtime_error);

    link->setParameter(maxParameter.get());
    EXPECT_EQ(intValue.getMaximum(), 100);
}

// Builds a chain of values in which each is the minimum link of the one before. The openings come
// first, a single "Zero" ends the innermost minimum, and then each level gets its other three
// links. Depth 1 gives one value with four times "Zero".
std::string nestedRecord(int depth)
{
    std::string record;
    for (int i = 0; i < depth; ++i)
        record += "CPropertyIntValue\t0\t0\t0\t0\t"; // each minimum link is the next value
    record += "Zero\t";
    for (int i = 0; i < depth; ++i)
        record += "Zero\tZero\tZero\t";
    return record;
}

TEST(IntValue, LinksNestedDeeperThanEightAreRefused)
{
    // The outermost value counts as the first level, so eight values in all still load and the
    // ninth is refused.
    std::istringstream eight(nestedRecord(8));
    EXPECT_NE(gui::createPropertyValue(eight, std::locale::classic()), nullptr);

    std::istringstream nine(nestedRecord(9));
    EXPECT_THROW(gui::createPropertyValue(nine, std::locale::classic()), std::runtime_error);

    // The record is well formed, so the depth limit has to stop it. Reading it by unbounded
    // recursion could exhaust the stack.
    std::istringstream deep(nestedRecord(100000));
    EXPECT_THROW(gui::createPropertyValue(deep, std::locale::classic()), std::runtime_error);
}

TEST(IntValue, TruncatedRecordThrowsAndLeavesTheValueAsItWas)
{
    // The records lack the minimum, hold a letter in its place, have only three links, and break
    // off inside a nested link. They begin behind the class name, where load starts.
    const std::string bad[] = {
        "1\t2\t3\t",
        "1\t2\t3\tx\tZero\tZero\tZero\tZero\t",
        "1\t2\t3\t4\tZero\tZero\tZero\t",
        "1\t2\t3\t4\tCPropertyIntValue\t1\t",
    };
    for (const auto& record : bad) {
        // Raw 7 and the limits 0 and 10 appear in none of the bad records, so a field copied too
        // early would show in the comparison.
        CPropertyIntValue value(7, 0, 10);
        std::istringstream in(record);
        EXPECT_THROW(value.load(in, std::locale::classic()), std::runtime_error) << record;
        EXPECT_EQ(recordOf(value), "CPropertyIntValue\t7\t7\t10\t0\tZero\tZero\tZero\tZero\t");
    }
}

} // namespace

namespace {

TEST(ValueLinks, FoundForEveryScaledValueClassOnly)
{
    gui::CPropertyIntValue intValue;
    gui::CPropertyDWordValue dwordValue;
    gui::CPropertyFloatValue floatValue;
    gui::CPropertyDoubleValue doubleValue;
    gui::CPropertyTotalTypeValue totalValue;
    gui::CPropertyStringValue text("x", 0, 16);
    // The addresses are compared because the function must return the value's own links; a change
    // made through a copy would be lost. A class without links and a null pointer both give null.
    EXPECT_EQ(gui::findValueLinks(&intValue), &intValue.links());
    EXPECT_EQ(gui::findValueLinks(&dwordValue), &dwordValue.links());
    EXPECT_EQ(gui::findValueLinks(&floatValue), &floatValue.links());
    EXPECT_EQ(gui::findValueLinks(&doubleValue), &doubleValue.links());
    EXPECT_EQ(gui::findValueLinks(&totalValue), &totalValue.links());
    EXPECT_EQ(gui::findValueLinks(&text), nullptr);
    EXPECT_EQ(gui::findValueLinks(nullptr), nullptr);
}

TEST(ValueLinks, PropertyCopiesShareTheLinksOfTheirValue)
{
    auto scale = std::make_shared<gui::CPropertyIntValue>(10);
    gui::CProperty property(
        "Setup 1",
        std::make_unique<gui::CPropertyIntValue>(4, std::make_shared<gui::CPropertyIntValue>(INT_MIN),
                                                 std::make_shared<gui::CPropertyIntValue>(INT_MAX), scale, nullptr),
        1, true);
    // Copying the property copies its value but not the linked objects, so the change of scale
    // below reaches the copy: 4 × 2 = 8.
    gui::CProperty copy(property);
    EXPECT_EQ(gui::findValueLinks(copy.getValue())->scale, scale);
    *scale = 2;
    EXPECT_EQ(copy.getInt(), 8);
    // The original falls back to its raw 4, and the links held by the copy are unaffected.
    property.detachReferences();
    EXPECT_EQ(property.getInt(), 4);
    EXPECT_EQ(copy.getInt(), 8);
}

TEST(ValueLinks, ConstructorsThatReadTheLimitsNeedBothLimitLinks)
{
    const Link one = std::make_shared<gui::CPropertyIntValue>(1);
    struct Case {
        std::function<void()> construct;
        const char* text;
    };
    // The rows leave out the minimum, the maximum and both. These constructors copy the limits at
    // once, so a missing link must be reported there and not at the first assignment.
    const Case cases[] = {
        {[&] { gui::CPropertyIntValue(0, nullptr, one, nullptr, nullptr); },
         "CPropertyIntValue::CPropertyIntValue -- both limit links are required"},
        {[&] { gui::CPropertyDWordValue(0, one, nullptr, nullptr, nullptr); },
         "CPropertyDWordValue::CPropertyDWordValue -- both limit links are required"},
        {[&] { gui::CPropertyTotalTypeValue(0.0, nullptr, nullptr, one, one); },
         "CPropertyTotalTypeValue::CPropertyTotalTypeValue -- both limit links are required"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf<std::invalid_argument>(c.construct), c.text);
    // Scale and offset may be missing. The raw 0 lies below the minimum of 1 and is still
    // accepted, so the constructor does not check the number it is given.
    EXPECT_NO_THROW(gui::CPropertyIntValue(0, one, one, nullptr, nullptr));
}

} // namespace

/*
 * Checks the date property value: parsing and formatting of local date texts, numeric conversions,
 * the default value, and the stored record. A value carries both a time count and a text, and the
 * tests check that the two agree after assignments, refused input, loading and copying. The
 * expected counts assume Central European time, which the fixture sets up for each test. Several
 * dates lie after 2038 so that a count cut to 32 signed bits would show.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include "application_locale.h"
#include "create_property_value.h"
#include "fixed_time_zone.h"
#include "local_calendar.h"
#include "property.h"
#include "property_date_value.h"
#include "test_support.h"

namespace gui {
namespace {

using foundation_test::errorOf;

// Time counts of local (Central European) times, worked out from UTC by hand.
constexpr std::int64_t k2004_03_01_1200 = 1078138800; // 11:00 UTC, winter time
constexpr std::int64_t k2004_07_01_1200 = 1088676000; // 10:00 UTC, summer time
constexpr std::int64_t k2000_01_01_0000 = 946681200;
// 06:30 UTC in summer time, and above 2147483647, the largest signed 32-bit count.
constexpr std::int64_t k2040_06_15_0830 = 2223354600;
// The last second of the year, 23:59:59, which is 22:59:59 UTC. It is too large for a signed
// 32-bit count but still fits an unsigned one.
constexpr std::int64_t k2100_12_31_2359 = 4133977199;

class DateValueTest : public ::testing::Test {
protected:
    // Made anew for each test. With another zone the same texts would give other counts, and the
    // constants above would not match.
    FixedTimeZone zone_;
};

// Takes the interface, so it serves both a value made in a test and one returned by
// createPropertyValue.
std::string stored(IPropertyValue& value)
{
    std::ostringstream os;
    value.store(os, applicationLocale());
    return os.str();
}

// What parseDateTime makes of a text: the time count, or the exception text.
std::string parseOutcome(const std::string& text)
{
    // Only range_error is turned into text. An exception of another type leaves the function and
    // fails the test.
    try {
        return std::to_string(CPropertyDateValue::parseDateTime(text).getTime());
    } catch (const std::range_error& error) {
        return std::string("range_error: ") + error.what();
    }
}

TEST_F(DateValueTest, ParsesIsoAndCompactTextsAndRejectsOthers)
{
    struct Case {
        const char* text;
        std::string outcome;
    };
    // The two messages separate two kinds of failure. A text of the wrong length gives "no value":
    // without its separators "2004-03-01T12:00" has 12 characters, not 14. A field beyond its
    // limits gives "Value outside of range". All-zero fields are accepted after the year 2000, but
    // not after 2001. The day is checked against 31 only, whatever the month, as the rollover
    // cases in the next test show.
    const Case cases[] = {
        {"2004-03-01T12:00:00", std::to_string(k2004_03_01_1200)},
        {"20040301120000", std::to_string(k2004_03_01_1200)},
        {"2004-03-01T12:00", "range_error: no value"},
        {"2004-03-01 12:00:00", "range_error: no value"}, // the blank makes 15 characters
        {"", "range_error: no value"},
        {"2004-07-01T12:00:00", std::to_string(k2004_07_01_1200)},
        {"20000000000000", std::to_string(k2000_01_01_0000)},
        {"20010000000000", "range_error: Value outside of range"},
        {"2004-13-01T00:00:00", "range_error: Value outside of range"},
        {"2004-00-01T00:00:00", "range_error: Value outside of range"},
        {"2004-01-00T00:00:00", "range_error: Value outside of range"},
        {"2004-01-32T00:00:00", "range_error: Value outside of range"},
        {"2004-01-01T24:00:00", "range_error: Value outside of range"},
        {"2004-01-01T00:60:00", "range_error: Value outside of range"},
        {"2004-01-01T00:00:60", "range_error: Value outside of range"},
        {"3000-01-01T00:00:00", "range_error: Value outside of range"},
        {"2040-06-15T08:30:00", std::to_string(k2040_06_15_0830)},
        {"2100-12-31T23:59:59", std::to_string(k2100_12_31_2359)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseOutcome(c.text), c.outcome) << c.text;
}

TEST_F(DateValueTest, TextAssignmentFormatsTheNewValue)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"20040301120000", "2004-03-01T12:00:00"},
        {"2004-04-31T00:00:00", "2004-05-01T00:00:00"}, // day 31 of April rolls over
        {"2000-02-30T10:00:00", "2000-03-01T10:00:00"},
        {"20000000000000", "2000-01-01T00:00:00"},
        {"2040-06-15T08:30:00", "2040-06-15T08:30:00"},
        {"2100-12-31T23:59:59", "2100-12-31T23:59:59"},
        {"1950-01-01T00:00:00", "1950-01-01T00:00:00"},
    };
    for (const auto& c : cases) {
        // Starts from a different date, so the text shown afterwards can only come from the
        // assignment.
        CPropertyDateValue value(CTime(0), applicationLocale());
        value = std::string(c.text);
        EXPECT_EQ(static_cast<std::string>(value), c.shown) << c.text;
        // The shown text must parse back to the same count, also where the day rolled over.
        EXPECT_EQ(CPropertyDateValue::parseDateTime(c.shown), static_cast<CTime>(value)) << c.text;
    }
}

TEST_F(DateValueTest, DatesAfter2038KeepValueTextAndRecord)
{
    CPropertyDateValue value(std::string("2100-12-31T23:59:59"), applicationLocale());
    EXPECT_EQ(static_cast<std::int64_t>(value), k2100_12_31_2359);
    EXPECT_DOUBLE_EQ(static_cast<double>(value), static_cast<double>(k2100_12_31_2359));
    // 4133977199 does not fit an int, so the conversion throws instead of wrapping. It is below
    // 2^32, so the DWORD conversion below keeps it whole.
    EXPECT_THROW(static_cast<void>(static_cast<int>(value)), std::range_error);
    EXPECT_EQ(static_cast<DWORD>(value), static_cast<DWORD>(k2100_12_31_2359));

    value = CTime(k2040_06_15_0830);
    EXPECT_EQ(static_cast<std::string>(value), "2040-06-15T08:30:00");
    EXPECT_THROW(static_cast<void>(static_cast<int>(value)), std::range_error);
    // The current value comes first and the default second. The default is still the 2100 date
    // from the constructor, because assignment does not touch it.
    EXPECT_EQ(stored(value), "CPropertyDateValue\t2223354600\t4133977199\t1\t");

    // The full 64-bit count is taken, not its low 32 bits.
    value = std::int64_t{k2100_12_31_2359};
    EXPECT_EQ(static_cast<std::string>(value), "2100-12-31T23:59:59");
}

TEST_F(DateValueTest, RejectedTextLeavesValueAndText)
{
    CPropertyDateValue value(std::string("2004-03-01T12:00:00"), applicationLocale());
    // One text fails on its month and the other on its length. Both must be refused before the
    // count or the text is changed.
    EXPECT_EQ(errorOf<std::range_error>([&] { value = std::string("2004-13-01T00:00:00"); }), "Value outside of range");
    EXPECT_EQ(errorOf<std::range_error>([&] { value = std::string("2004-03-01 12:00:00"); }), "no value");
    EXPECT_EQ(static_cast<std::string>(value), "2004-03-01T12:00:00");
    EXPECT_EQ(static_cast<std::int64_t>(value), k2004_03_01_1200);
}

TEST_F(DateValueTest, ConstructionFromTextKeepsTheTextAsGiven)
{
    CPropertyDateValue value(std::string("20040301120000"), applicationLocale());
    // Assigning this same text would show "2004-03-01T12:00:00"; the constructor keeps the compact
    // spelling.
    EXPECT_EQ(static_cast<std::string>(value), "20040301120000");
    EXPECT_TRUE(value.isDefault());
    EXPECT_THROW(CPropertyDateValue(std::string("tomorrow"), applicationLocale()), std::range_error);
}

TEST_F(DateValueTest, NumericAssignmentsAndConversions)
{
    CPropertyDateValue value(CTime(k2004_03_01_1200), applicationLocale());
    value = 0;
    // Count 0 is midnight UTC, which is 01:00 in the fixture's zone.
    EXPECT_EQ(static_cast<std::string>(value), "1970-01-01T01:00:00");
    EXPECT_EQ(static_cast<int>(value), 0);

    value = DWORD{3000000000U}; // beyond the signed 32-bit range: 2065
    EXPECT_EQ(static_cast<std::string>(value), "2065-01-24T06:20:00");
    EXPECT_EQ(static_cast<DWORD>(value), 3000000000U);

    value = 1078138800.9; // truncated toward zero
    EXPECT_EQ(static_cast<std::int64_t>(value), k2004_03_01_1200);
    value = -0.9F;
    // Truncation goes toward zero, so -0.9 becomes 0 and not -1.
    EXPECT_EQ(static_cast<std::int64_t>(value), 0);

    value = -1; // before 1970 the count is negative and still has its date
    EXPECT_EQ(static_cast<std::string>(value), "1970-01-01T00:59:59");
    // The DWORD conversion wraps modulo 2^32, so -1 becomes 0xFFFFFFFF.
    EXPECT_EQ(static_cast<DWORD>(value), 0xFFFFFFFFU);
}

TEST_F(DateValueTest, UnrepresentableNumbersAreRefusedAndChangeNothing)
{
    CPropertyDateValue value(CTime(k2004_03_01_1200), applicationLocale());
    // None of these has a 64-bit count: 1e19 is already above 2^63, about 9.22e18.
    const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity(), 1e19, -1e300};
    for (const double rhs : bad) {
        EXPECT_THROW(value = rhs, std::range_error) << rhs;
        EXPECT_THROW(value = static_cast<float>(rhs), std::range_error) << rhs;
    }
    // The message names the overload that refused the number, so its wording is part of the check.
    EXPECT_EQ(errorOf<std::range_error>([&] { value = std::nan(""); }),
              "CPropertyDateValue::operator = (double rhs) -- Value outside of range");
    EXPECT_EQ(static_cast<std::int64_t>(value), k2004_03_01_1200);
    EXPECT_EQ(static_cast<std::string>(value), "2004-03-01T12:00:00");
}

TEST_F(DateValueTest, FallbackTexts)
{
    // A count whose year does not fit the calendar shows an empty text.
    CPropertyDateValue value(CTime(k2004_03_01_1200), applicationLocale());
    // The assignment itself succeeds, since every 64-bit count is accepted; only the text stays
    // empty.
    value = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(static_cast<std::string>(value), "");
    EXPECT_EQ(CPropertyDateValue::formatDateTime(CTime(std::numeric_limits<std::int64_t>::min())), "");
    // The year 2000 with every other field 0 stands for its first second.
    value = std::string("2000-00-00T00:00:00");
    EXPECT_EQ(static_cast<std::string>(value), "2000-01-01T00:00:00");
}

TEST_F(DateValueTest, DefaultHandling)
{
    CPropertyDateValue value(std::string("2004-03-01T12:00:00"), applicationLocale());
    value = std::string("2040-06-15T08:30:00");
    EXPECT_FALSE(value.isDefault());
    value.resetToDefault();
    EXPECT_TRUE(value.isDefault());
    EXPECT_EQ(static_cast<std::string>(value), "2004-03-01T12:00:00");

    // The default is fixed by construction or loading. Each overload refuses to change it, and the
    // last check shows that the refused calls left it alone.
    EXPECT_THROW(value.setDefault(1), std::logic_error);
    EXPECT_THROW(value.setDefault(std::string("2040-06-15T08:30:00")), std::logic_error);
    EXPECT_THROW(value.setDefault(1.0), std::logic_error);
    EXPECT_THROW(value.setDefault(1.0F), std::logic_error);
    EXPECT_EQ(errorOf<std::logic_error>([&] { value.setDefault(DWORD{1}); }), "CPropertyDateValue");
    EXPECT_EQ(value.getDefault().getTime(), k2004_03_01_1200);
}

TEST_F(DateValueTest, FactoryValueIsNowAndUnset)
{
    // The constructor reads the clock, so its time is bracketed by two readings instead of
    // compared with one, which could fail when a second passes in between.
    const CTime before = currentTime();
    CPropertyDateValue value;
    const CTime after = currentTime();
    EXPECT_GE(static_cast<CTime>(value), before);
    EXPECT_LE(static_cast<CTime>(value), after);
    EXPECT_TRUE(value.isDefault());
    const std::string record = stored(value);
    // The last field of the record is 0 for a value built without arguments, where a value built
    // from a date text stores 1.
    EXPECT_EQ(record.substr(record.size() - 2), "0\t");
}

TEST_F(DateValueTest, RecordRoundTripThroughCreatePropertyValue)
{
    CPropertyDateValue value(std::string("2004-03-01T12:00:00"), applicationLocale());
    value = std::string("2040-06-15T08:30:00");
    const std::string record = stored(value);
    EXPECT_EQ(record, "CPropertyDateValue\t2223354600\t1078138800\t1\t");

    // The class name is matched without regard to case. Storing the loaded value writes the usual
    // capitals again, so the result equals the first record.
    std::istringstream is("cpropertydatevalue\t2223354600\t1078138800\t1\t");
    auto loaded = createPropertyValue(is, applicationLocale());
    ASSERT_NE(dynamic_cast<CPropertyDateValue*>(loaded.get()), nullptr);
    EXPECT_EQ(static_cast<std::string>(*loaded), "2040-06-15T08:30:00");
    EXPECT_EQ(stored(*loaded), record);
    loaded->resetToDefault();
    // The default came from the second field, 1078138800, which shows that loading restores it
    // along with the value.
    EXPECT_EQ(static_cast<std::string>(*loaded), "2004-03-01T12:00:00");
}

TEST_F(DateValueTest, TruncatedRecordThrowsAndKeepsTheValue)
{
    CPropertyDateValue value(std::string("2004-03-01T12:00:00"), applicationLocale());
    // load() starts after the class name, so these records leave it out. The first two end too
    // early and the third has no number in its first field.
    const char* records[] = {"2223354600\t", "2223354600\t1078138800\t", "x\t1\t1\t"};
    for (const char* record : records) {
        std::istringstream is(record);
        EXPECT_THROW(value.load(is, applicationLocale()), std::runtime_error) << record;
        // The first two records begin with a readable count for 2040, so the value may be replaced
        // only after all fields have been read.
        EXPECT_EQ(static_cast<std::string>(value), "2004-03-01T12:00:00");
    }
}

TEST_F(DateValueTest, PropertyCopyKeepsDateAndText)
{
    CProperty property(
        "Setup 1", std::make_unique<CPropertyDateValue>(std::string("20040301120000"), applicationLocale()), 1, true);
    const CProperty copy(property);
    // The compact text shows that the copy takes over the text itself; one formatted anew from the
    // count would contain dashes and colons.
    EXPECT_EQ(copy.getString(), "20040301120000");
    EXPECT_EQ(copy.getTime().getTime(), k2004_03_01_1200);
}

} // namespace
} // namespace gui

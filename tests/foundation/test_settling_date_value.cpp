/*
 * Pins down how a settling date, a day and month shown without its year, is read, shown, copied
 * and stored. Texts go in through construction, assignment or dateFromText and come back as the
 * shown text, a CTime or a tab-separated record. Month names come from g_monthNames, where March
 * is spelled Marts. The value tests share a fixture that holds a fixed time zone, since the
 * expected time counts are local midnights in it.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "application_locale.h"
#include "create_property_value.h"
#include "fixed_time_zone.h"
#include "property_settling_date_value.h"
#include "test_support.h"

namespace gui {
namespace {

using foundation_test::errorOf;

// 22:00 UTC on 14 June, as summer time is two hours ahead; the two winter constants below are
// 23:00 UTC of the day before and lie 86400 apart.
constexpr std::int64_t k2000_06_15 = 961020000; // 15 June 2000 00:00 CEST
constexpr std::int64_t k2000_02_29 = 951778800; // 29 February 2000 00:00 CET
constexpr std::int64_t k2000_03_01 = 951865200; // 1 March 2000 00:00 CET

class SettlingDateValueTest : public ::testing::Test {
protected:
    // Built before each test body and kept until it ends, so the conversions inside run in the
    // zone the constants assume.
    FixedTimeZone zone_;
};

std::string stored(IPropertyValue& value)
{
    std::ostringstream os;
    value.store(os, applicationLocale());
    return os.str();
}

TEST(MonthNames, TableSpellsMarchAsMarts)
{
    ASSERT_EQ(g_monthNames.size(), 12U);
    EXPECT_EQ(g_monthNames[0], "January");
    EXPECT_EQ(g_monthNames[2], "Marts");
    EXPECT_EQ(g_monthNames[11], "December");
    EXPECT_EQ(monthFromName("Marts"), 3);
    EXPECT_EQ(monthFromName("December"), 12);
    // A name the table lacks gives month 1 instead of an error, so the result cannot be told from
    // January.
    EXPECT_EQ(monthFromName("March"), 1);
    EXPECT_EQ(monthFromName("june"), 1); // compared exactly
    EXPECT_EQ(monthFromName(""), 1);
}

TEST_F(SettlingDateValueTest, TextsGiveDaysOfTheYear2000)
{
    struct Case {
        const char* text;
        const char* shown; // text after assignment
        const char* iso;   // dateFromText
    };
    // Day and month are read on their own and then normalised: 30 February is one day past the 29
    // of leap year 2000 and becomes 1 March, day 0 of June becomes 31 May. An ISO text keeps its
    // own year in dateFromText, while the shown text drops it.
    const Case cases[] = {
        {"15. June", "15. June", "2000-06-15T00:00:00"},
        {"1. Marts", "1. Marts", "2000-03-01T00:00:00"},
        {"1. March", "1. January", "2000-01-01T00:00:00"}, // not in the table
        {"29. February", "29. February", "2000-02-29T00:00:00"},
        {"30. February", "1. Marts", "2000-03-01T00:00:00"}, // rolls over
        {"31. December", "31. December", "2000-12-31T00:00:00"},
        {"15.", "15. January", "2000-01-15T00:00:00"},     // no name at all
        {"15.June", "15. January", "2000-01-15T00:00:00"}, // no blank: "une" is no name
        {"x. June", "31. May", "2000-05-31T00:00:00"},     // day 0: last day of May
        {"2000-06-15T00:00:00", "15. June", "2000-06-15T00:00:00"},
        {"2040-10-03T00:00:00", "3. October", "2040-10-03T00:00:00"},
        {"no date", "1. January", "1970-01-01T01:00:00"}, // time count 0
    };
    for (const auto& c : cases) {
        CPropertySettlingDateValue value(CTime(k2000_06_15), applicationLocale());
        value = std::string(c.text);
        EXPECT_EQ(static_cast<std::string>(value), c.shown) << c.text;
        EXPECT_EQ(dateFromText(c.text), c.iso) << c.text;
    }
}

TEST_F(SettlingDateValueTest, IsoTextsFailAsDatesDo)
{
    CPropertySettlingDateValue value(std::string("15. June"), applicationLocale());
    // Month 13 is read but lies out of range, while a text without seconds is no date at all; both
    // throw before the value changes.
    EXPECT_EQ(errorOf<std::range_error>([&] { value = std::string("2000-13-01T00:00:00"); }), "Value outside of range");
    EXPECT_EQ(errorOf<std::range_error>([&] { value = std::string("2000-06-15T00:00"); }), "no value");
    EXPECT_EQ(static_cast<std::string>(value), "15. June");
    EXPECT_EQ(static_cast<CTime>(value).getTime(), k2000_06_15);
    EXPECT_THROW(dateFromText("2000-13-01T00:00:00"), std::range_error);
}

TEST_F(SettlingDateValueTest, ConstructionKeepsTextCopyFormatsAgain)
{
    // Construction keeps the typed text although the time behind it has already rolled over to 1
    // March.
    CPropertySettlingDateValue value(std::string("30. February"), applicationLocale());
    EXPECT_EQ(static_cast<std::string>(value), "30. February");
    EXPECT_EQ(static_cast<CTime>(value).getTime(), k2000_03_01);
    // A copy writes its text from the time, so the two texts differ for the same date.
    const CPropertySettlingDateValue copy(value);
    EXPECT_EQ(static_cast<std::string>(copy), "1. Marts");
    auto cloned = value.clone();
    EXPECT_EQ(static_cast<std::string>(*cloned), "1. Marts");
}

TEST_F(SettlingDateValueTest, NumbersAreIgnoredAndGiveZero)
{
    CPropertySettlingDateValue value(CTime(k2000_02_29), applicationLocale());
    // One assignment per numeric overload: none throws and none moves the date.
    value = 5;
    value = DWORD{5};
    value = std::int64_t{5};
    value = 5.0;
    value = 5.0F;
    EXPECT_EQ(static_cast<std::string>(value), "29. February");
    EXPECT_EQ(static_cast<CTime>(value).getTime(), k2000_02_29);
    EXPECT_EQ(static_cast<int>(value), 0);
    EXPECT_EQ(static_cast<DWORD>(value), 0U);
    EXPECT_EQ(static_cast<std::int64_t>(value), 0);
    EXPECT_EQ(static_cast<double>(value), 0.0);
    EXPECT_EQ(static_cast<float>(value), 0.0F);

    value = CTime(k2000_06_15);
    EXPECT_EQ(static_cast<std::string>(value), "15. June");
}

TEST_F(SettlingDateValueTest, DefaultHandling)
{
    // The constructor argument becomes the default as well, which resetToDefault() brings back.
    CPropertySettlingDateValue value(std::string("1. Marts"), applicationLocale());
    value = std::string("15. June");
    EXPECT_FALSE(value.isDefault());
    value.resetToDefault();
    EXPECT_TRUE(value.isDefault());
    EXPECT_EQ(static_cast<std::string>(value), "1. Marts");
    EXPECT_EQ(errorOf<std::logic_error>([&] { value.setDefault(std::string("15. June")); }),
              "CPropertySettlingDateValue");
    EXPECT_THROW(value.setDefault(1), std::logic_error);
    EXPECT_THROW(value.setDefault(1.0), std::logic_error);
    EXPECT_THROW(value.setDefault(1.0F), std::logic_error);
    EXPECT_THROW(value.setDefault(DWORD{1}), std::logic_error);
    EXPECT_EQ(value.getDefault().getTime(), k2000_03_01);
}

TEST_F(SettlingDateValueTest, RecordRoundTrip)
{
    CPropertySettlingDateValue value(std::string("1. Marts"), applicationLocale());
    value = std::string("15. June");
    const std::string record = stored(value);
    // After the class name come the current time (15 June) and then the default (1 March).
    EXPECT_EQ(record, "CPropertySettlingDateValue\t961020000\t951865200\t1\t");

    // The factory matches the class name without regard to case; storing writes it in the usual
    // spelling again.
    std::istringstream is("CPROPERTYSETTLINGDATEVALUE\t961020000\t951865200\t1\t");
    auto loaded = createPropertyValue(is, applicationLocale());
    ASSERT_NE(dynamic_cast<CPropertySettlingDateValue*>(loaded.get()), nullptr);
    EXPECT_EQ(static_cast<std::string>(*loaded), "15. June");
    EXPECT_EQ(stored(*loaded), record);

    // Ends before the default; load() is handed the fields that follow the class name.
    std::istringstream truncated("961020000\t");
    EXPECT_THROW(value.load(truncated, applicationLocale()), std::runtime_error);
    EXPECT_EQ(static_cast<std::string>(value), "15. June");
}

} // namespace
} // namespace gui

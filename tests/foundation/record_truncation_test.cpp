/*
 * Feeds shortened records to the value classes to show that loading is all or nothing. The factory
 * builds each value from its full record, then that same object is asked to load prefix after
 * prefix, and its stored form is compared with the original each time. Nested values and links are
 * cut as well, so an outer value must stay unchanged when an inner one fails.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "create_property_value.h"
#include "fixed_time_zone.h"
#include "test_support.h"

namespace {

using foundation_test::recordOf;

// One record of every value class, links and nested items included.
const char* const kRecords[] = {
    "CPropertyBitValue\t1\t1\t0\t",
    "CPropertyStringValue\t2\tGerman\tDurchfluss\tEnglish\tFlow\tStandard\t",
    "CPropertyEnumeratedStringValue\t1\t0\t1\t2\t"
    "2\tEnglish\tOff\tGerman\tAus\t0\t2\tEnglish\tOn\tGerman\tEin\t1\t",
    "CPropertyParameterValue\tSetup 1\t20\t",
    "CPropertyIntValue\t4\t4\t100\t0\t"
    "CPropertyIntValue\t0\t0\t2147483647\t-2147483648\tZero\tZero\tZero\tZero\t"
    "CPropertyParameterValue\tSetup 1\t20\tZero\tZero\t",
    "CPropertyDWordValue\t4\t4\t1000\t0\tnull\tnull\t"
    "CPropertyDWordValue\t10\t10\t4294967295\t0\tnull\tnull\tnull\tnull\tnull\t",
    "CPropertyFloatValue\t1.5\t0.33333334\t1\t2\t100\t-3.4028235e+38\t0\t"
    "null\tnull\tCPropertyParameterValue\tSetup 1\t12\tnull\t",
    "CPropertyDoubleValue\t2.5\t0\t1\t3\t1e+300\t-1e+300\t1\tnull\tnull\tnull\tnull\t",
    "CPropertyTotalTypeValue\t1234.5\t0\t1e+300\t-1e+300\t"
    "CPropertyDoubleValue\t0\t0\t1\t3\t1\t-1\t0\tnull\tnull\tnull\tnull\tnull\tnull\tnull\t",
    "CPropertyDateValue\t1078138800\t1078138800\t1\t",
    "CPropertySettlingDateValue\t961020000\t951865200\t1\t",
};

// Every cut of every record, after the class name that the factory reads,
// fails to load with std::runtime_error "<Class>::load -- <reason>" and leaves
// the value exactly as it was.
TEST(RecordTruncation, EveryCutOfEveryValueRecordThrowsAndChangesNothing)
{
    // Named so that it lasts until the test ends; an unnamed temporary would be destroyed at once.
    const FixedTimeZone zone;
    for (const std::string record : kRecords) {
        std::istringstream full(record);
        const auto value = gui::createPropertyValue(full, std::locale::classic());
        ASSERT_NE(value, nullptr) << record;
        const std::string stored = recordOf(*value);
        // Fatal on purpose: the comparisons after the cuts mean something only if the full record
        // stores back exactly.
        ASSERT_EQ(stored, record);

        // load() starts after the class name. "CPropertyBitValue\t1\t1\t0\t" leaves "1\t1\t0\t", 6
        // characters, so the cuts run from 0 to 5 and the last one lacks only the closing tab.
        const std::string fields = record.substr(record.find('\t') + 1);
        for (std::size_t cut = 0; cut < fields.size(); ++cut) {
            std::istringstream in(fields.substr(0, cut));
            try {
                value->load(in, std::locale::classic());
                ADD_FAILURE() << "loaded a cut record: " << record.substr(0, cut);
            } catch (const std::runtime_error& error) {
                const std::string what = error.what();
                const auto at = what.find("::load -- ");
                // Requires a name before "::load -- " but not which one.
                EXPECT_TRUE(at != std::string::npos && at > 0) << what;
            }
            // The value is reused for the next cut, so a change made by a failed load would not be
            // hidden by a fresh object.
            EXPECT_EQ(recordOf(*value), stored) << "after a cut at " << cut << " of " << record;
        }
    }
}

} // namespace

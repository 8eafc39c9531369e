/*
 * Checks that a bit value keeps its bit, its text and its default in step. Assignments of
 * different types are reduced to one bit, from which the text and numeric conversions follow,
 * while the default changes only on request. The record stores text, bit and default separately,
 * so loading can bring in a combination that assignments would not produce. A failed load must
 * leave the value untouched.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "create_property_value.h"
#include "property_bit_value.h"
#include "test_support.h"

namespace {

using foundation_test::errorOf;
using foundation_test::recordOf;
using gui::CPropertyBitValue;

TEST(BitValue, AssignmentsSetBitAndText)
{
    struct Case {
        const char* what;
        void (*assign)(CPropertyBitValue&);
        bool bit;
    };
    // Text and fractions are first cut to a whole number, and the result is tested for being
    // nonzero: 0.9 becomes 0 and gives false, -1.5 becomes -1 and gives true, "abc" reads as 0.
    // The bit 40 case has 32 zero low bits, so it would fail if the number were narrowed to 32
    // bits first.
    const Case cases[] = {
        {"text 5", [](CPropertyBitValue& v) { v = std::string("5"); }, true},
        {"text 2", [](CPropertyBitValue& v) { v = std::string("2"); }, true},
        {"text abc", [](CPropertyBitValue& v) { v = std::string("abc"); }, false},
        {"text 0", [](CPropertyBitValue& v) { v = std::string("0"); }, false},
        {"double 0.9", [](CPropertyBitValue& v) { v = 0.9; }, false},
        {"double -1.5", [](CPropertyBitValue& v) { v = -1.5; }, true},
        {"float 0.5", [](CPropertyBitValue& v) { v = 0.5F; }, false},
        {"float 2.0", [](CPropertyBitValue& v) { v = 2.0F; }, true},
        {"int64 bit 40", [](CPropertyBitValue& v) { v = std::int64_t{1} << 40; }, true},
        {"int64 0", [](CPropertyBitValue& v) { v = std::int64_t{0}; }, false},
        {"int -1", [](CPropertyBitValue& v) { v = -1; }, true},
        {"int 0", [](CPropertyBitValue& v) { v = 0; }, false},
        {"DWORD 7", [](CPropertyBitValue& v) { v = gui::DWORD{7}; }, true},
    };
    for (const auto& c : cases) {
        // Starting from both states shows that the assignment itself sets the bit. With one start
        // value, an assignment that did nothing could pass.
        for (bool start : {false, true}) {
            CPropertyBitValue value(start);
            c.assign(value);
            EXPECT_EQ(value.getBit(), c.bit) << c.what;
            EXPECT_EQ(value.operator std::string(), c.bit ? "1" : "0") << c.what;
            EXPECT_EQ(value.operator int(), c.bit ? 1 : 0) << c.what;
        }
    }
}

// Times are refused altogether: even time 0 throws, although the integer 0 is accepted. Starting
// from true shows that the refused 0 did not clear the bit.
TEST(BitValue, TimeAssignmentThrowsAndChangesNothing)
{
    CPropertyBitValue value(true);
    EXPECT_EQ(errorOf<std::range_error>([&] { value = gui::CTime(0); }),
              "CPropertyBitValue::operator = (CTime rhs) -- Value outstide of range");
    EXPECT_TRUE(value.getBit());
}

TEST(BitValue, ConversionsGiveZeroOrOne)
{
    CPropertyBitValue value(true);
    // Calling the operators by name selects one conversion exactly, where a plain comparison could
    // leave the compiler several to choose from.
    EXPECT_EQ(value.operator gui::DWORD(), 1U);
    EXPECT_EQ(value.operator std::int64_t(), 1);
    EXPECT_EQ(value.operator double(), 1.0);
    EXPECT_EQ(value.operator float(), 1.0F);
    EXPECT_EQ(value.operator gui::CTime().getTime(), 1);
}

TEST(BitValue, DefaultsAndReset)
{
    CPropertyBitValue value;
    EXPECT_TRUE(value.isDefault());
    // The default follows the same rule as assignments, so "3" becomes true. The bit is still
    // false, and they agree again only after the reset.
    value.setDefault(std::string("3"));
    EXPECT_TRUE(value.getDefaultBit());
    EXPECT_FALSE(value.getBit()); // setting the default leaves the bit
    EXPECT_FALSE(value.isDefault());
    value.resetToDefault();
    EXPECT_TRUE(value.getBit());
    EXPECT_EQ(value.operator std::string(), "1");
    EXPECT_TRUE(value.isDefault());
    // -0.5 is cut to 0, so the default becomes false while the bit stays true from the reset.
    value.setDefault(-0.5);
    EXPECT_FALSE(value.getDefaultBit());
    value.setDefault(gui::DWORD{2});
    EXPECT_TRUE(value.getDefaultBit());
    // The constructor argument serves as both the bit and its default.
    EXPECT_TRUE(CPropertyBitValue(true).isDefault());
}

TEST(BitValue, RecordIsExactAndRoundTrips)
{
    CPropertyBitValue value(false);
    // The default stays at the constructor's false, so the record ends in text 1, bit 1, default
    // 0. A swapped default field would be noticed.
    value = 1;
    const std::string record = recordOf(value);
    EXPECT_EQ(record, "CPropertyBitValue\t1\t1\t0\t");
    std::istringstream in(record);
    auto loaded = gui::createPropertyValue(in, std::locale::classic());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(recordOf(*loaded), record);
}

TEST(BitValue, LoadedTextIsTakenAsItStands)
{
    CPropertyBitValue value;
    // The text says 1 but the bit says 0. Loading keeps both as stored and does not derive one
    // from the other.
    std::istringstream in("1\t0\t1\t");
    value.load(in, std::locale::classic());
    EXPECT_EQ(value.operator std::string(), "1");
    EXPECT_FALSE(value.getBit());
    value = 0; // the next assignment brings them back in step
    EXPECT_EQ(value.operator std::string(), "0");
}

TEST(BitValue, BadRecordsThrowAndLeaveTheValueAsItWas)
{
    const std::string good = "1\t1\t0\t";
    // A bit of 2, a default that is no number and an empty bit field: each field must be present
    // and hold a valid value.
    std::vector<std::string> records = {"1\t2\t0\t", "1\t1\tx\t", "1\t\t0\t"};
    // The longest cut is "1\t1\t0", which lacks only the final TAB. It must fail as well, since
    // the TAB is what completes a field.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        records.push_back(good.substr(0, cut));
    for (const auto& record : records) {
        CPropertyBitValue value(false);
        std::istringstream in(record);
        try {
            value.load(in, std::locale::classic());
            ADD_FAILURE() << "loaded: " << record;
        } catch (const std::runtime_error& e) {
            // A result of 0 from rfind with start 0 means that the text begins with this prefix.
            EXPECT_EQ(std::string(e.what()).rfind("CPropertyBitValue::load -- ", 0), 0U) << e.what();
        }
        EXPECT_EQ(recordOf(value), "CPropertyBitValue\t0\t0\t0\t") << record;
    }
}

} // namespace

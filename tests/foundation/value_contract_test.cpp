// The contract every value class keeps, written once and run for all eleven:
// an assignment through the interface shows as the expected text, a refused
// one throws the class's own text, reset returns to the default, the record
// is exact and a loaded record gives the same value, and copies keep what
// they copied.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "create_property_value.h"
#include "fixed_time_zone.h"
#include "linked_parameter.h"
#include "property_bit_value.h"
#include "property_date_value.h"
#include "property_double_value.h"
#include "property_dword_value.h"
#include "property_enumerated_string_value.h"
#include "property_float_value.h"
#include "property_int_value.h"
#include "property_parameter_value.h"
#include "property_settling_date_value.h"
#include "property_string_value.h"
#include "property_total_type_value.h"
#include "test_support.h"

namespace {

using foundation_test::errorOf;
using foundation_test::recordOf;
using gui::IPropertyValue;

// Passed to constructors and loads so that number and date texts do not depend on the locale of
// the machine running the tests.
const std::locale kClassic = std::locale::classic();

// What a case may need to keep alive beside its value (a linked parameter).
using Keep = std::vector<std::shared_ptr<void>>;

// Each case: make() builds a value showing kDefaultText; set() assigns through
// the interface, after which the value shows kSetText and stores kSetRecord;
// refuse() makes an assignment the class refuses with std::range_error
// kRefusal (a case with no refusal has kRefusal nullptr). bindLoaded()
// reconnects a loaded value to what it refers to.
struct NoBinding {
    // Values of these cases refer to nothing outside themselves, so a loaded one is complete at
    // once. ParameterCase does refer to something and brings its own version instead of deriving
    // from this struct.
    static void bindLoaded(IPropertyValue&, Keep&) {}
    // Read by the clone test: true means that resetting the original must leave the text of the
    // clone alone.
    static constexpr bool kCopiesAreIndependent = true;
};

// The default is 5 and the range 0 to 100, so 101 is the first number above it. The record puts
// the current value first, then the default, then the upper limit before the lower one: 42, 5,
// 100, 0. That is the reverse of the constructor's order for the limits.
struct IntCase : NoBinding {
    static std::unique_ptr<IPropertyValue> make(Keep&) { return std::make_unique<gui::CPropertyIntValue>(5, 0, 100); }
    static void set(IPropertyValue& v) { v = 42; }
    static void refuse(IPropertyValue& v) { v = 101; }
    static constexpr const char* kDefaultText = "5";
    static constexpr const char* kSetText = "42";
    static constexpr const char* kSetRecord = "CPropertyIntValue\t42\t5\t100\t0\tZero\tZero\tZero\tZero\t";
    static constexpr const char* kRefusal = "CPropertyIntValue::operator = (int rhs) -- Invalid index or empty map";
};

struct DWordCase : NoBinding {
    static std::unique_ptr<IPropertyValue> make(Keep&)
    {
        // The 7 does not survive: the load replaces it with value 10, default 10, upper limit 100
        // and lower limit 5, which is why the case's default text is 10. The stream starts after
        // the class name, because load expects that name to have been read already. The refused 4
        // lies just below the lower limit.
        auto value = std::make_unique<gui::CPropertyDWordValue>(7);
        std::istringstream limits("10\t10\t100\t5\tnull\tnull\tnull\tnull\t");
        value->load(limits, kClassic);
        return value;
    }
    static void set(IPropertyValue& v) { v = gui::DWORD{40}; }
    static void refuse(IPropertyValue& v) { v = gui::DWORD{4}; }
    static constexpr const char* kDefaultText = "10";
    static constexpr const char* kSetText = "40";
    static constexpr const char* kSetRecord = "CPropertyDWordValue\t40\t10\t100\t5\tnull\tnull\tnull\tnull\t";
    static constexpr const char* kRefusal = "CPropertyIntValue::operator = (DWORD rhs) -- Invalid index or empty map";
};

struct FloatCase : NoBinding {
    static std::unique_ptr<IPropertyValue> make(Keep&)
    {
        return std::make_unique<gui::CPropertyFloatValue>(1.5F, kClassic, 2, 1.0F);
    }
    static void set(IPropertyValue& v) { v = 2.25; }
    // The value arrives as a double, where 1e39 is an ordinary finite number. It is above the
    // largest float, 3.4028235e+38, which the record lists as the upper limit, so it has to be
    // refused rather than stored as infinity.
    static void refuse(IPropertyValue& v) { v = 1e39; }
    // Seven significant digits, no trailing zeros.
    static constexpr const char* kDefaultText = "1.5";
    static constexpr const char* kSetText = "2.25";
    // 2.25 and 1.5 have exact binary forms, so the record shows them without rounding digits. The
    // constructor's last two arguments appear in the opposite order, 1 before 2, followed by the
    // upper and lower limits.
    static constexpr const char* kSetRecord =
        "CPropertyFloatValue\t2.25\t1.5\t1\t2\t3.4028235e+38\t-3.4028235e+38\t0\tnull\tnull\tnull\tnull\t";
    static constexpr const char* kRefusal = "CPropertyIntValue::operator = (double rhs) -- Invalid index or empty map";
};

struct DoubleCase : NoBinding {
    static std::unique_ptr<IPropertyValue> make(Keep&)
    {
        return std::make_unique<gui::CPropertyDoubleValue>(1.5, kClassic, 4, 1.0);
    }
    static void set(IPropertyValue& v) { v = 0.125; }
    // The upper limit is the largest finite double, so no finite number can exceed it and infinity
    // is needed to provoke the refusal.
    static void refuse(IPropertyValue& v) { v = std::numeric_limits<double>::infinity(); }
    // The shown text has six decimals, while the record writes the same number as 0.125. Text and
    // record therefore need separate expectations.
    static constexpr const char* kDefaultText = "1.500000";
    static constexpr const char* kSetText = "0.125000";
    static constexpr const char* kSetRecord = "CPropertyDoubleValue\t0.125\t1.5\t1\t4\t1.7976931348623157e+308\t"
                                              "-1.7976931348623157e+308\t0\tnull\tnull\tnull\tnull\t";
    static constexpr const char* kRefusal = "CPropertyIntValue::operator = (double rhs) -- Invalid index or empty map";
};

struct TotalCase : NoBinding {
    static std::unique_ptr<IPropertyValue> make(Keep&)
    {
        // Default 5 within 0 to 100, so 100.5 is refused for its fraction above the limit. The
        // limits follow directly after value and default in the record, without the two extra
        // fields of the float and double records.
        return std::make_unique<gui::CPropertyTotalTypeValue>(5.0, 0.0, 100.0);
    }
    static void set(IPropertyValue& v) { v = 42.5; }
    static void refuse(IPropertyValue& v) { v = 100.5; }
    static constexpr const char* kDefaultText = "5.000000";
    static constexpr const char* kSetText = "42.500000";
    static constexpr const char* kSetRecord = "CPropertyTotalTypeValue\t42.5\t5\t100\t0\tnull\tnull\tnull\tnull\t";
    static constexpr const char* kRefusal = "CPropertyIntValue::operator = (double rhs) -- Invalid index or empty map";
};

struct StringCase : NoBinding {
    static std::unique_ptr<IPropertyValue> make(Keep&)
    {
        return std::make_unique<gui::CPropertyStringValue>("Flow rate", 0, 16);
    }
    static void set(IPropertyValue& v) { v = std::string("Volume"); }
    // Never run, because the refusal test skips a case whose kRefusal is null. It must still
    // exist, since that test is compiled for each case and names refuse.
    static void refuse(IPropertyValue&) {}
    static constexpr const char* kDefaultText = "Flow rate";
    static constexpr const char* kSetText = "Volume";
    static constexpr const char* kSetRecord = "CPropertyStringValue\t1\tEnglish\tVolume\tFlow rate\t";
    static constexpr const char* kRefusal = nullptr; // a text of any length is taken
};

struct BitCase : NoBinding {
    static std::unique_ptr<IPropertyValue> make(Keep&) { return std::make_unique<gui::CPropertyBitValue>(false); }
    static void set(IPropertyValue& v) { v = 1; }
    // What is refused here is the type of the right-hand side, a time, and not a number out of
    // range.
    static void refuse(IPropertyValue& v) { v = gui::CTime(0); }
    static constexpr const char* kDefaultText = "0";
    static constexpr const char* kSetText = "1";
    static constexpr const char* kSetRecord = "CPropertyBitValue\t1\t1\t0\t";
    static constexpr const char* kRefusal = "CPropertyBitValue::operator = (CTime rhs) -- Value outstide of range";
};

struct EnumeratedCase : NoBinding {
    static std::unique_ptr<IPropertyValue> make(Keep&)
    {
        // The default 0 is given before any item exists. The items added next supply its text, so
        // 0 shows as "Off" and 1 as "On"; 5 belongs to no item and is refused.
        auto value = std::make_unique<gui::CPropertyEnumeratedStringValue>(0);
        value->addItem(gui::CPropertyEnumeratedStringValueItem(0, "Off"));
        value->addItem(gui::CPropertyEnumeratedStringValueItem(1, "On"));
        return value;
    }
    static void set(IPropertyValue& v) { v = 1; }
    static void refuse(IPropertyValue& v) { v = 5; }
    static constexpr const char* kDefaultText = "Off";
    static constexpr const char* kSetText = "On";
    // Value 1 and default 0 lead the record, and the items come last, each with its text followed
    // by its number. A loaded value thus gets its item list from the record and needs no addItem
    // calls.
    static constexpr const char* kSetRecord = "CPropertyEnumeratedStringValue\t1\t0\t1\t2\t"
                                              "1\tEnglish\tOff\t0\t1\tEnglish\tOn\t1\t";
    // Numbers of every type are refused under the DWORD text.
    static constexpr const char* kRefusal =
        "CPropertyEnumeratedStringValue::operator = (DWORD rhs) -- Invalid index or empty map";
};

struct DateCase : NoBinding {
    static std::unique_ptr<IPropertyValue> make(Keep&)
    {
        return std::make_unique<gui::CPropertyDateValue>("2004-03-01T12:00:00", kClassic);
    }
    static void set(IPropertyValue& v) { v = std::string("2005-06-15T08:30:00"); }
    static void refuse(IPropertyValue& v) { v = std::string("2004-13-01T00:00:00"); }
    static constexpr const char* kDefaultText = "2004-03-01T12:00:00";
    static constexpr const char* kSetText = "2005-06-15T08:30:00";
    // The times are stored as seconds since 1970 in UTC, so the expected numbers depend on the
    // fixture's time zone. 08:30 in June is stored as 06:30 UTC, two hours back, and 12:00 on 1
    // March as 11:00 UTC, one hour back. Another zone would change the record while the shown text
    // stayed the same.
    static constexpr const char* kSetRecord = "CPropertyDateValue\t1118817000\t1078138800\t1\t";
    static constexpr const char* kRefusal = "Value outside of range";
};

struct SettlingDateCase : NoBinding {
    static std::unique_ptr<IPropertyValue> make(Keep&)
    {
        return std::make_unique<gui::CPropertySettlingDateValue>("15. June", kClassic);
    }
    static void set(IPropertyValue& v) { v = std::string("1. Marts"); }
    // Wrong twice over: February has no 30th day and no day has an hour 25.
    static void refuse(IPropertyValue& v) { v = std::string("2000-02-30T25:00:00"); }
    static constexpr const char* kDefaultText = "15. June";
    static constexpr const char* kSetText = "1. Marts";
    // The text has no year, and the stored seconds fall in the year 2000. 951865200 is midnight on
    // 1 March 2000 at one hour ahead of UTC, and 961020000 is midnight on 15 June at two hours
    // ahead.
    static constexpr const char* kSetRecord = "CPropertySettlingDateValue\t951865200\t961020000\t1\t";
    static constexpr const char* kRefusal = "Value outside of range";
};

// A link to another parameter's "Setup 1" (an integer 7 within 0..100): it
// shows, takes and refuses what that property does, and copies share it.
struct ParameterCase {
    static std::unique_ptr<IPropertyValue> make(Keep& keep)
    {
        std::shared_ptr<gui::CParameter> target =
            calvora_test::makeParameter("0100", std::make_unique<gui::CPropertyIntValue>(7, 0, 100));
        // The value is given only a plain pointer, so the parameter is kept alive here. A
        // shared_ptr<void> still destroys the object as the type it was created with.
        keep.push_back(target);
        return std::make_unique<gui::CPropertyParameterValue>(target.get(), "Setup 1");
    }
    // The record holds just the property name and the parameter number, so a loaded value has to
    // be pointed at its parameter again. The cast back from void is valid only because make()
    // stores a CParameter in keep, and front() is the one made first in this test.
    static void bindLoaded(IPropertyValue& v, Keep& keep)
    {
        dynamic_cast<gui::CPropertyParameterValue&>(v).setParameter(
            std::static_pointer_cast<gui::CParameter>(keep.front()).get());
    }
    static void set(IPropertyValue& v) { v = 42; }
    static void refuse(IPropertyValue& v) { v = 101; }
    static constexpr bool kCopiesAreIndependent = false;
    static constexpr const char* kDefaultText = "7";
    static constexpr const char* kSetText = "42";
    // The 42 is missing on purpose: it lives in the linked property, not in the link. The loaded
    // value shows 42 only after it is bound to the same parameter.
    static constexpr const char* kSetRecord = "CPropertyParameterValue\tSetup 1\t0100\t";
    static constexpr const char* kRefusal = "CPropertyIntValue::operator = (int rhs) -- Invalid index or empty map";
};

// Runs the same tests for each case, with a new fixture object per test. The values are locals of
// the test bodies, so they are destroyed before keep_ and zone_, on which they may depend.
template <typename Case>
class ValueContract : public ::testing::Test {
protected:
    std::unique_ptr<IPropertyValue> make() { return Case::make(keep_); }
    static std::string text(const IPropertyValue& value) { return static_cast<std::string>(value); }

    // Must be in place before make() runs, since the date cases turn local times into stored
    // seconds.
    FixedTimeZone zone_;
    Keep keep_;
};

using AllValueClasses = ::testing::Types<IntCase, DWordCase, FloatCase, DoubleCase, TotalCase, StringCase, BitCase,
                                         EnumeratedCase, DateCase, SettlingDateCase, ParameterCase>;
// A further value class joins the contract with a case struct offering the same members and an
// entry in the list above.
TYPED_TEST_SUITE(ValueContract, AllValueClasses);

TYPED_TEST(ValueContract, AssignmentShowsAsTextAndResetReturnsToTheDefault)
{
    // The fixture is a template here, so its members are found only through this->.
    auto value = this->make();
    EXPECT_EQ(this->text(*value), TypeParam::kDefaultText);
    EXPECT_TRUE(value->isDefault());

    TypeParam::set(*value);
    EXPECT_EQ(this->text(*value), TypeParam::kSetText);
    EXPECT_FALSE(value->isDefault());

    value->resetToDefault();
    EXPECT_EQ(this->text(*value), TypeParam::kDefaultText);
    EXPECT_TRUE(value->isDefault());
}

TYPED_TEST(ValueContract, RefusedAssignmentThrowsTheClassText)
{
    // Comes before any use of kRefusal as text, which a null pointer could not serve as.
    if (TypeParam::kRefusal == nullptr)
        GTEST_SKIP() << "the class refuses no assignment";
    auto value = this->make();
    EXPECT_EQ(errorOf<std::range_error>([&] { TypeParam::refuse(*value); }), TypeParam::kRefusal);
}

// Follows a value through its whole round trip: record, factory, rebinding, text, and record
// again. Comparing the second record with the first also covers what the text does not show, such
// as defaults and limits.
TYPED_TEST(ValueContract, RecordIsExactAndLoadsAsTheSameValue)
{
    auto value = this->make();
    TypeParam::set(*value);
    const std::string record = recordOf(*value);
    EXPECT_EQ(record, TypeParam::kSetRecord);

    std::istringstream in(record);
    // The factory reads the class name from the front of the record to choose the class, so the
    // record must be passed whole.
    auto loaded = gui::createPropertyValue(in, kClassic);
    ASSERT_NE(loaded, nullptr);
    // In a stream holding several values, anything left unread here would be taken for the
    // beginning of the next one.
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof()) << "the load reads the whole record";
    // Has to happen before the text is asked for, because a parameter link shows the property of
    // the parameter it is bound to.
    TypeParam::bindLoaded(*loaded, this->keep_);
    EXPECT_EQ(this->text(*loaded), TypeParam::kSetText);
    EXPECT_EQ(recordOf(*loaded), record);
}

// Removes as little as possible. The bit record "CPropertyBitValue, 1, 1, 0" becomes "1, 1, 0"
// with each field still present and only the closing TAB gone, and that alone must make the load
// throw instead of accepting a field that may have been cut short.
TYPED_TEST(ValueContract, TruncatedRecordThrowsOnLoad)
{
    auto value = this->make();
    TypeParam::set(*value);
    std::string record = recordOf(*value);
    // Without the class name (which createPropertyValue reads) and the last TAB.
    record = record.substr(record.find('\t') + 1);
    record.pop_back();
    auto target = this->make();
    std::istringstream in(record);
    EXPECT_THROW(target->load(in, kClassic), std::runtime_error);
}

TYPED_TEST(ValueContract, CloneKeepsTheValueAndItsDefault)
{
    auto value = this->make();
    TypeParam::set(*value);
    auto copy = value->clone();
    EXPECT_EQ(this->text(*copy), TypeParam::kSetText);
    EXPECT_EQ(recordOf(*copy), recordOf(*value));

    // Changing the original after the copy was made shows whether the two share anything. An
    // independent clone keeps the set text, and resetting it then proves that it carries its own
    // default. A cloned parameter link changes along with the original, as both show one property.
    value->resetToDefault();
    if (TypeParam::kCopiesAreIndependent) {
        EXPECT_EQ(this->text(*copy), TypeParam::kSetText);
        copy->resetToDefault();
        EXPECT_EQ(this->text(*copy), TypeParam::kDefaultText);
    } else {
        EXPECT_EQ(this->text(*copy), TypeParam::kDefaultText) << "the copy shows the same property";
    }
}

} // namespace

/*
 * Exercises a property object that joins a name, an access number, a value-set flag and a locale
 * with one polymorphic value. Most tests go through text: a property is stored to a tab-separated
 * record with recordOf, read back by loadProperty, and compared as a whole, so a change in any
 * stored part shows. The rest pin ownership and locale rules: copies get their own value, assign
 * leaves the value alone, and a changed locale is handed on to the value.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "application_locale.h"
#include "create_property_value.h"
#include "locale_factory.h"
#include "property.h"
#include "property_bit_value.h"
#include "property_string_value.h"
#include "test_support.h"

namespace {

using foundation_test::recordOf;
using gui::CProperty;
using gui::CPropertyBitValue;
using gui::CPropertyStringValue;

// A string value that counts the locales it is given.
class CountingValue : public CPropertyStringValue {
public:
    // The counter is borrowed, so it must outlive the value and whatever is cloned from it.
    explicit CountingValue(int* calls) : CPropertyStringValue("x", 0, 16), calls_(calls) {}
    void setLocale(std::locale loc) override
    {
        ++*calls_;
        CPropertyStringValue::setLocale(loc);
    }
    // The copy takes the pointer along, so a clone adds to the same counter as its source.
    std::unique_ptr<gui::IPropertyValue> clone() const override { return std::make_unique<CountingValue>(*this); }

private:
    int* calls_;
};

CProperty loadProperty(const std::string& record)
{
    CProperty property;
    std::istringstream in(record);
    property.load(in, std::locale::classic());
    return property;
}

TEST(Property, RecordsAreExactAndRoundTrip)
{
    CProperty coil("Setup 1", std::make_unique<CPropertyBitValue>(true), 1, true);
    CProperty name("Name", std::make_unique<CPropertyStringValue>("Flow", 0, 16), 0, false);
    // The fields are access, flag, name and class name, then whatever the value itself stores.
    EXPECT_EQ(recordOf(coil), "1\t1\tSetup 1\tCPropertyBitValue\t1\t1\t1\t");
    EXPECT_EQ(recordOf(name), "0\t0\tName\tCPropertyStringValue\t1\tEnglish\tFlow\tFlow\t");

    for (CProperty* p : {&coil, &name}) {
        const std::string record = recordOf(*p);
        CProperty loaded = loadProperty(record);
        EXPECT_EQ(recordOf(loaded), record);
        EXPECT_EQ(loaded.getName(), p->getName());
        EXPECT_EQ(loaded.isValueSet(), p->isValueSet());
    }
}

TEST(Property, ClassNameIsMatchedWithoutCase)
{
    CProperty loaded = loadProperty("1\t0\tSetup 1\tcpropertybitVALUE\t1\t1\t0\t");
    ASSERT_TRUE(loaded.hasValue());
    // hasValue() alone would accept a value of another class; the cast proves that the odd
    // spelling chose the bit value.
    EXPECT_NE(dynamic_cast<CPropertyBitValue*>(loaded.getValue()), nullptr);
    EXPECT_EQ(loaded.getInt(), 1);
}

TEST(Property, UnknownValueClassLeavesNoValueAndCannotBeCopied)
{
    CProperty loaded = loadProperty("1\t0\tSetup 1\tCPropertyWidgetValue\t1\t1\t0\t");
    EXPECT_FALSE(loaded.hasValue());
    EXPECT_EQ(loaded.getValue(), nullptr);
    EXPECT_EQ(loaded.getName(), "Setup 1");
    // Copying throws instead of giving a second property without a value, so callers check
    // hasValue() first.
    EXPECT_THROW(CProperty copy(loaded), std::bad_typeid);
    EXPECT_THROW((void)loaded.getInt(), std::logic_error);
    // A property without a value stores a marker that loads back the same.
    EXPECT_EQ(recordOf(loaded), "1\t0\tSetup 1\tnull\t");
    EXPECT_FALSE(loadProperty(recordOf(loaded)).hasValue());
}

TEST(Property, FactoryGivesNoValueForMarkersAndStopsAfterTheirTab)
{
    for (const char* marker : {"null", "Zero", "CPropertySomething", ""}) {
        std::istringstream in(std::string(marker) + "\tnext\t");
        EXPECT_EQ(gui::createPropertyValue(in, std::locale::classic()), nullptr) << marker;
        std::string rest;
        std::getline(in, rest, '\t');
        // Had the factory left the marker's tab in the stream, this read would give "" instead of
        // "next"; had it read further, "next" would be gone.
        EXPECT_EQ(rest, "next") << marker;
    }
}

TEST(Property, SetLocaleReachesTheValueOnlyWhenTheLocaleChanges)
{
    // Declared before the property, so it is still alive when the value that points to it is
    // destroyed.
    int calls = 0;
    CProperty property("Name", std::make_unique<CountingValue>(&calls), 1, true);
    property.setLocale(gui::applicationLocale()); // the locale it already has
    EXPECT_EQ(calls, 0);
    property.setLocale(gui::makeLocale("German"));
    EXPECT_EQ(calls, 1);
    // "German" and "deu" give locales that compare equal, so the value is not told again and the
    // count stays at 1.
    property.setLocale(gui::makeLocale("deu")); // the same language
    EXPECT_EQ(calls, 1);
    (void)property.getValue(); // getValue always hands the locale on
    EXPECT_EQ(calls, 2);
}

TEST(Property, AssignTakesEverythingButTheValue)
{
    // The two bit values differ on purpose: a value taken over from the source would make getInt()
    // return 0 at the end.
    CProperty target("Old", std::make_unique<CPropertyBitValue>(true), 0, false);
    CProperty source("New", std::make_unique<CPropertyBitValue>(false), 2, true);
    source.setLocale(gui::makeLocale("German"));
    target.assign(source);
    EXPECT_EQ(target.getName(), "New");
    EXPECT_EQ(target.getAccess(), 2);
    EXPECT_TRUE(target.isValueSet());
    EXPECT_EQ(target.getLocale(), gui::makeLocale("German"));
    EXPECT_EQ(target.getInt(), 1); // still its own value
}

TEST(Property, CopyHasItsOwnValueAndTheSourcesLocale)
{
    // English stands first, so "Durchfluss" in the copy proves that the German locale came along
    // and not just the texts.
    std::vector<persona::CLocaleString> texts = {persona::CLocaleString("English", "Flow"),
                                                 persona::CLocaleString("German", "Durchfluss")};
    CProperty source("Name", std::make_unique<CPropertyStringValue>(texts, 0, 16), 0, true);
    source.setLocale(gui::makeLocale("German"));
    CProperty copy(source);
    EXPECT_EQ(copy.getLocale(), source.getLocale());
    EXPECT_EQ(copy.getString(), "Durchfluss");
    copy.setString("changed");
    EXPECT_EQ(source.getString(), "Durchfluss");
    EXPECT_NE(copy.getValue(), source.getValue());
}

// Names the model does not give itself (a loaded file's, a user's), next to
// one of its own: each survives its source's copies, moves and end.
TEST(Property, EveryNameOutlivesTheCopiesMovesAndEndOfItsSource)
{
    // The 300 characters are far beyond what common std::string implementations keep inside the
    // object, so a name that merely pointed into its source would dangle here.
    for (const std::string& name : std::vector<std::string>{"Setup 1", "Flow Offset (user)", std::string(300, 'n')}) {
        // Lives outside the inner block: its properties are inspected after the source and the
        // moved-from objects have been destroyed.
        std::vector<CProperty> kept;
        {
            CProperty source(name, std::make_unique<CPropertyBitValue>(true), 1, true);
            CProperty copied(source);
            CProperty assigned;
            assigned = source;
            CProperty moved(std::move(copied));
            CProperty moveAssigned;
            moveAssigned = std::move(assigned);
            kept.push_back(moved);
            kept.push_back(std::move(moveAssigned));
            kept.push_back(loadProperty(recordOf(source)));
        }
        for (CProperty& property : kept) {
            EXPECT_EQ(property.getName(), name);
            // The prefix is "1\t1\t" (4 characters), the name and its tab; for "Setup 1" that is 4
            // + 7 + 1 = 12.
            EXPECT_EQ(recordOf(property).substr(0, 4 + name.size() + 1), "1\t1\t" + name + "\t");
        }
    }
}

TEST(Property, CopyOfAPropertyInTheApplicationLocaleGivesItToItsValue)
{
    // The common case: the property holds the application locale while its
    // value was left in another one, as a load with the classic locale of the
    // project file leaves it. German comes first, so that locale shows German.
    ASSERT_EQ(gui::localeKey(gui::applicationLocale()), "English");
    std::vector<persona::CLocaleString> texts = {persona::CLocaleString("German", "Durchfluss"),
                                                 persona::CLocaleString("English", "Flow")};
    auto value = std::make_unique<CPropertyStringValue>(texts, 0, 16);
    value->setLocale(std::locale::classic());
    CProperty source("Name", std::move(value), 0, true);
    ASSERT_EQ(source.getLocale(), gui::applicationLocale());
    // getString() reads the value in the locale it was left in. Calling getValue() here would hand
    // the property's locale on and destroy the mismatch this test needs.
    ASSERT_EQ(source.getString(), "Durchfluss");

    CProperty copy(source);
    EXPECT_EQ(copy.getString(), "Flow");
    copy.setString("Rate");
    // Only the English text was replaced. The last field is empty because the value was built from
    // a list of texts; one built from the single text "Flow" stores "Flow" there.
    EXPECT_EQ(recordOf(copy), "0\t1\tName\tCPropertyStringValue\t2\tGerman\tDurchfluss\tEnglish\tRate\t\t");

    // Starts with a value of another class, so the assignment has to replace the value and cannot
    // just fill in the old one.
    CProperty assigned("Other", std::make_unique<CPropertyBitValue>(true), 1, false);
    assigned = source;
    EXPECT_EQ(assigned.getString(), "Flow");
}

TEST(Property, TypedSettersSetTheFlagEvenWhenTheValueRefuses)
{
    CProperty property("Setup 1", std::make_unique<CPropertyBitValue>(false), 1, false);
    // A bit value refuses a time. The exception reaches the caller, yet the flag stays set and is
    // not rolled back.
    EXPECT_THROW(property.setTime(gui::CTime(5)), std::range_error);
    EXPECT_TRUE(property.isValueSet());

    CProperty other("Setup 1", std::make_unique<CPropertyBitValue>(false), 1, false);
    other.setString("1");
    EXPECT_TRUE(other.isValueSet());
    EXPECT_EQ(other.getString(), "1");
    // 0.5 becomes 0, so the number is converted to an integer first; a plain test for non-zero
    // would give 1.
    other.setDouble(0.5);
    EXPECT_EQ(other.getDWord(), 0U);
    // The low 32 bits of 2^40 are all zero, so narrowing before the test for non-zero would give 0
    // instead of 1. The shift needs a 64-bit operand, as 40 exceeds the width of a 32-bit int.
    other.setInt64(std::int64_t{1} << 40);
    EXPECT_EQ(other.getInt64(), 1);
}

TEST(Property, BadRecordsThrowAndLeaveThePropertyAsItWas)
{
    const std::string good = "1\t1\tName\tCPropertyStringValue\t1\tEnglish\tFlow\tFlow\t";
    // The first record fails at its first field, the second only inside the value, after access,
    // flag and name were read. None of those may be kept by then.
    std::vector<std::string> records = {"x\t1\tName\tnull\t", "1\t1\tName\tCPropertyBitValue\t1\t7\t0\t"};
    // Every proper prefix, from the empty text to the record that lacks just its closing tab.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        records.push_back(good.substr(0, cut));
    for (const auto& record : records) {
        // Differs from the good record in name, access, flag and value class, so a partly applied
        // load shows in the comparison whichever part it touched.
        CProperty property("Keep", std::make_unique<CPropertyBitValue>(true), 0, false);
        const std::string before = recordOf(property);
        std::istringstream in(record);
        EXPECT_THROW(property.load(in, std::locale::classic()), std::runtime_error) << record;
        EXPECT_EQ(recordOf(property), before) << record;
    }
}

} // namespace

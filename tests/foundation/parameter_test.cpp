/*
 * Checks a parameter's record, lookups, copies and failure behaviour against exact expected
 * results. Tests build a parameter, often through coilParameter(), write it with recordOf() and
 * read the TAB-separated record back with load(), so one record serves as expected output and as a
 * way to compare two parameters as a whole. Text values follow a locale, so records are loaded
 * with the classic locale and lookups name the locale to show. State that the record leaves out,
 * such as isSynchronized() and the lifetime token, is checked by its own calls.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "application_locale.h"
#include "locale_factory.h"
#include "parameter.h"
#include "property_bit_value.h"
#include "property_enumerated_string_value.h"
#include "property_string_value.h"
#include "setup_parameter.h"
#include "test_support.h"

namespace {

using foundation_test::errorOf;
using foundation_test::recordOf;
using gui::CParameter;
using gui::CParameterDependencies;
using gui::CProperty;
using gui::CPropertyBitValue;
using gui::CPropertyStringValue;

// Makes a text property whose value already counts as set. The 16 is the value's maximum length,
// which does not cut the text given here: the 17 characters of the DRIVE ALIAS below come out
// whole in the record test.
CProperty text(const std::string& name, const std::string& value, int access = 0)
{
    return CProperty(name, std::make_unique<CPropertyStringValue>(value, 0, 16), access, true);
}

// A coil parameter as the description builder and the device folder make it.
CParameter coilParameter()
{
    // The expected records below depend on these numbers and on the six properties, so a change
    // here must be carried into the exact texts and the counts that the tests compare.
    CParameter p(2, true, 1);
    p.setDataType(CParameter::kCoil);
    p.setDeviceAddress(17);
    p.setDriverId(1);
    // Dependencies are filed by setup number: entry 1 belongs to the property "Setup 1" and is
    // also found under that name.
    p.addDependencies(1, CParameterDependencies(false, false, false));
    p.addProperty(text("ID", "4711"));
    p.addProperty(text("Data Type", "coil"));
    p.addProperty(text("DRIVE ALIAS", "\\root\\Project\\FT1"));
    p.addProperty(CProperty("Setup 1", std::make_unique<CPropertyBitValue>(true), 1, true));
    p.addProperty(CProperty("Factory Setup", std::make_unique<CPropertyBitValue>(false), 1, false));
    p.addProperty(text("Factory Default Read", "0"));
    return p;
}

// Pins the field order of the stored format, which a reader of existing records relies on.
// Properties are sorted by byte value and not by alphabet: "DRIVE ALIAS" precedes "Data Type"
// because 'R' (0x52) is smaller than 'a' (0x61).
TEST(Parameter, RecordIsExactWithPropertiesInByteOrder)
{
    CParameter p = coilParameter();
    // Selection index 1 is the second of the four flags, so they are stored as 0, 1, 0, 0. After
    // them come the dependency count 1 with its three flags, then the property count 6.
    p.setSetupSelected(1, true);
    EXPECT_EQ(recordOf(p),
              "1\t2\t1\t15\t17\t1\t"
              "0\t1\t0\t0\t"
              "1\t0\t0\t0\t"
              "6\t"
              "0\t1\tDRIVE ALIAS\tCPropertyStringValue\t1\tEnglish\t\\root\\Project\\FT1\t\\root\\Project\\FT1\t"
              "0\t1\tData Type\tCPropertyStringValue\t1\tEnglish\tcoil\tcoil\t"
              "0\t1\tFactory Default Read\tCPropertyStringValue\t1\tEnglish\t0\t0\t"
              "1\t0\tFactory Setup\tCPropertyBitValue\t0\t0\t0\t"
              "0\t1\tID\tCPropertyStringValue\t1\tEnglish\t4711\t4711\t"
              "1\t1\tSetup 1\tCPropertyBitValue\t1\t1\t1\t");
}

// Storing, loading and storing again must reproduce the bytes, so nothing the record holds may be
// lost or normalised on the way in.
TEST(Parameter, StoreLoadStoreGivesIdenticalBytes)
{
    CParameter p = coilParameter();
    p.addDependencies(2, CParameterDependencies(true, false, true));
    p.setSetupSelected(3, true);
    // A TAB ends a field in the record. Stored as it stands, this one would split the text in two
    // and shift the fields behind it, so it has to come out as a blank.
    p.getProperty("ID", std::locale::classic()).setString("a\tb"); // a TAB in free text
    const std::string record = recordOf(p);
    EXPECT_NE(record.find("\ta b\t"), std::string::npos);

    CParameter loaded;
    std::istringstream in(record);
    loaded.load(in, std::locale::classic());
    EXPECT_EQ(recordOf(loaded), record);
    EXPECT_TRUE(loaded.isSetupSelected(3));
    EXPECT_EQ(loaded.getDeviceAddress(), 17);
    // Both dependency entries were numbered without a gap, 1 and 2, so they come back under the
    // same numbers.
    EXPECT_EQ(loaded.getDependencies().at(2), CParameterDependencies(true, false, true));
}

// A parameter of a meter whose description lists German before English: a
// name, and a setup value with two coded items.
CParameter germanFirstParameter()
{
    using persona::CLocaleString;
    CParameter p;
    p.addProperty(CProperty("Name",
                            std::make_unique<CPropertyStringValue>(
                                std::vector<CLocaleString>{{"German", "Durchfluss"}, {"English", "Flow"}}, 0, 16),
                            0, false));
    // The 1 selects the current item by its code, not by its position in the list, so this value
    // starts as "On" or "Ein" depending on the locale.
    gui::CPropertyEnumeratedStringValue mode(1);
    mode.addItem(
        gui::CPropertyEnumeratedStringValueItem(0, std::vector<CLocaleString>{{"German", "Aus"}, {"English", "Off"}}));
    mode.addItem(
        gui::CPropertyEnumeratedStringValueItem(1, std::vector<CLocaleString>{{"German", "Ein"}, {"English", "On"}}));
    p.addProperty(CProperty("Setup 1", std::make_unique<gui::CPropertyEnumeratedStringValue>(mode), 1, true));
    return p;
}

TEST(Parameter, LoadedTextsAreThoseOfThePropertysLocale)
{
    // The project file is written and read with the classic locale; the
    // program runs in English.
    ASSERT_EQ(gui::localeKey(gui::applicationLocale()), "English");
    CParameter stored = germanFirstParameter();
    // The stored side already shows English here, so a wrong text after loading must come from the
    // load or from the lookup that follows it.
    ASSERT_EQ(stored.getProperty("Name", gui::applicationLocale()).getString(), "Flow");
    CParameter loaded;
    std::istringstream in(recordOf(stored));
    loaded.load(in, std::locale::classic());

    // The lookup brings the application locale to the value. Without that step the value would
    // still follow the classic locale it was loaded with, which matches neither language.
    CProperty& name = loaded.getProperty("Name", gui::applicationLocale());
    CProperty& setup = loaded.getProperty("Setup 1", gui::applicationLocale());
    EXPECT_EQ(name.getString(), "Flow");
    EXPECT_EQ(setup.getString(), "On");

    // Edits change the English entry and leave the German one alone.
    name.setString("Rate");
    // The second field is 1 although the property was built with false, because setting a value
    // marks it as set. The last field is the default, which stays empty for a value made from a
    // list of texts.
    EXPECT_EQ(recordOf(name), "0\t1\tName\tCPropertyStringValue\t2\tGerman\tDurchfluss\tEnglish\tRate\t\t");
    // Item texts are matched without regard to case: "off" picks code 0, and the value then shows
    // the item's own spelling, "Off".
    setup.setString("off");
    EXPECT_EQ(setup.getInt(), 0);
    EXPECT_THROW(setup.setString("Ein"), std::range_error); // a German text is not the current one
    EXPECT_EQ(setup.getString(), "Off");

    // Copies of the loaded property and parameter show the same.
    const CProperty nameCopy(name);
    EXPECT_EQ(nameCopy.getString(), "Rate");
    const CProperty setupCopy(setup);
    EXPECT_EQ(setupCopy.getString(), "Off");
    // The copy is read through its own lookups, so the edits must have travelled with the texts
    // and not just with the current locale.
    CParameter parameterCopy(loaded);
    EXPECT_EQ(parameterCopy.getProperty("Name", gui::applicationLocale()).getString(), "Rate");
    EXPECT_EQ(parameterCopy.getProperty("Setup 1", gui::applicationLocale()).getString(), "Off");

    // The German texts are still there for a German program.
    EXPECT_EQ(loaded.getProperty("Name", gui::makeLocale("German")).getString(), "Durchfluss");
    EXPECT_EQ(loaded.getProperty("Setup 1", gui::makeLocale("German")).getString(), "Aus");
}

// The record holds the dependency flags but not their numbers, so loading counts up from 1 and a
// gap in the numbering is not kept.
TEST(Parameter, LoadedDependenciesAreNumberedFromOne)
{
    CParameter p;
    p.addDependencies(1, CParameterDependencies(false, true, false));
    p.addDependencies(3, CParameterDependencies(true, false, false));
    CParameter loaded;
    // The loaded entries arrive as numbers 1 and 2. Number 2 is taken already, so the second
    // stored entry, which was number 3 in the source, is dropped and the total stays at 2.
    loaded.addDependencies(2, CParameterDependencies(false, false, true)); // kept
    std::istringstream in(recordOf(p));
    loaded.load(in, std::locale::classic());
    const auto deps = loaded.getDependencies();
    ASSERT_EQ(deps.size(), 2U);
    EXPECT_EQ(deps.at(1), CParameterDependencies(false, true, false));
    EXPECT_EQ(deps.at(2), CParameterDependencies(false, false, true)); // index 2 kept its entry
}

// Failed lookups throw with fixed texts, which tell a failed read from a failed write.
TEST(Parameter, LookupsAndTheirTexts)
{
    CParameter p = coilParameter();
    EXPECT_EQ(errorOf<std::runtime_error>([&] { p.getProperty("Unit", std::locale::classic()); }),
              "CParameter::getProperty could not find property");
    EXPECT_EQ(errorOf<std::runtime_error>([&] { p.setProperty("Unit", std::locale::classic()); }),
              "CParameter::setProperty could not find property");
    EXPECT_EQ(errorOf<std::runtime_error>([&] { p.setProperty(text("Unit", "m3"), std::locale::classic()); }),
              "CParameter::setProperty could not find property");
    // Only entry 1 exists, so "Setup 2" has nothing to refer to. The next check shows that the
    // name must also match in case.
    EXPECT_EQ(errorOf<std::runtime_error>([&] { p.getParameterDependencies("Setup 2"); }),
              "CParameter::getParameterDependencies could not find dependency");
    EXPECT_EQ(errorOf<std::runtime_error>([&] { p.getParameterDependencies("setup 1"); }),
              "CParameter::getParameterDependencies could not find dependency");
    // The lookup by name returns the stored entry itself and not a copy, so a flag set through it
    // is visible through the lookup by number.
    EXPECT_NO_THROW(p.getParameterDependencies("Setup 1").setReadRequired(true));
    EXPECT_TRUE(p.getParameterDependencies(1).isReadRequired());
    EXPECT_EQ(p.getProperty("ID", std::locale::classic()).getLocale(), std::locale::classic());
}

// Passing a whole property to setProperty() transfers its access and its value-set flag but not
// its value. The access goes from 1 to 3, while the bit stays 1 although the other property holds
// 0.
TEST(Parameter, SetPropertyFromAPropertyKeepsTheValue)
{
    CParameter p = coilParameter();
    CProperty other("Setup 1", std::make_unique<CPropertyBitValue>(false), 3, false);
    CProperty& changed = p.setProperty(other, std::locale::classic());
    EXPECT_EQ(changed.getAccess(), 3);
    EXPECT_FALSE(changed.isValueSet());
    EXPECT_EQ(changed.getInt(), 1);
}

// Adding a name that exists is ignored without an error, so code that means to replace a value has
// to go through setProperty() or the property itself.
TEST(Parameter, AddPropertyKeepsTheFirstOfAName)
{
    CParameter p = coilParameter();
    p.addProperty(text("ID", "9999"));
    EXPECT_EQ(p.getProperty("ID", std::locale::classic()).getString(), "4711");
}

// A parameter record with no dependencies and the given property records.
std::string recordWithProperties(const std::vector<std::pair<std::string, std::string>>& properties)
{
    // Six head fields, four selection flags and a dependency count of 0 come first. The property
    // count includes repeated names, as it has to match the number of property records that
    // follow.
    std::string record = "0\t0\t1\t0\t1\t1\t0\t0\t0\t0\t0\t" + std::to_string(properties.size()) + "\t";
    // Each value is written twice, as the English text and as the default. This matches what a
    // single-text value stores, so the ascending record can be compared byte for byte.
    for (const auto& [name, value] : properties)
        record += "0\t1\t" + name + "\tCPropertyStringValue\t1\tEnglish\t" + value + "\t" + value + "\t";
    return record;
}

// Loading must not depend on the order of the stored properties. Whatever the order, storing again
// gives them sorted by name, with the count reduced to the distinct names.
TEST(Parameter, PropertiesInAnyOrderLoadAsInNameOrderKeepingTheFirstOfAName)
{
    const std::string ascending =
        recordWithProperties({{"Alpha", "a"}, {"Beta", "b"}, {"Gamma", "g"}, {"ID", "7"}, {"Setup 1", "s"}});
    CParameter expected;
    std::istringstream in(ascending);
    expected.load(in, std::locale::classic());
    ASSERT_EQ(recordOf(expected), ascending);

    // The orders cover a descending list, a repeat right behind its first, repeats further apart
    // and repeats at the front. In the second one the count read is 6, but 5 properties are stored
    // again because the later "Beta" is dropped.
    const std::vector<std::vector<std::pair<std::string, std::string>>> orders = {
        {{"Setup 1", "s"}, {"ID", "7"}, {"Gamma", "g"}, {"Beta", "b"}, {"Alpha", "a"}},
        {{"Setup 1", "s"}, {"ID", "7"}, {"Gamma", "g"}, {"Beta", "b"}, {"Beta", "second"}, {"Alpha", "a"}},
        {{"Gamma", "g"}, {"Alpha", "a"}, {"Setup 1", "s"}, {"Alpha", "x"}, {"ID", "7"}, {"Beta", "b"}, {"ID", "8"}},
        {{"Alpha", "a"}, {"Alpha", "y"}, {"Alpha", "z"}, {"Beta", "b"}, {"Gamma", "g"}, {"ID", "7"}, {"Setup 1", "s"}},
    };
    for (const auto& order : orders) {
        const std::string record = recordWithProperties(order);
        // Adds the record to the message of a failing check, since the loop runs the same checks
        // for several orders.
        SCOPED_TRACE(record);
        CParameter loaded;
        std::istringstream is(record);
        loaded.load(is, std::locale::classic());
        EXPECT_EQ(recordOf(loaded), ascending);
        EXPECT_EQ(loaded.findProperty("Beta")->getString(), "b");
        EXPECT_EQ(loaded.findProperty("ID")->getString(), "7");
    }
}

TEST(Parameter, CloneKeepsInStepButConstructionFromTheInterfaceDoesNot)
{
    CParameter p = coilParameter();
    p.setSynchronized(true);
    p.setSetupSelected(0, true);
    EXPECT_TRUE(p.clone()->isSynchronized());
    // The reference type decides which constructor runs. Passing p itself would select the copy
    // constructor, while this selects the one that takes the interface and leaves the synchronized
    // flag behind.
    const gui::IParameter& asInterface = p;
    CParameter fresh(asInterface);
    EXPECT_FALSE(fresh.isSynchronized());
    EXPECT_TRUE(fresh.isSetupSelected(0));
    // The records agree although the flags differ, so the synchronized state is not part of the
    // record and comparing records cannot detect it.
    EXPECT_EQ(recordOf(fresh), recordOf(p));

    CParameter assigned;
    assigned.setSynchronized(false);
    // The source is synchronized and the target is not. assign() takes over the stored content but
    // not the source's flag.
    assigned.assign(p);
    EXPECT_FALSE(assigned.isSynchronized());
    EXPECT_EQ(recordOf(assigned), recordOf(p));
}

// A copy must own its property values. If both parameters shared them, writing through the copy
// would change the original's bit as well.
TEST(Parameter, CopiesAreIndependent)
{
    CParameter p = coilParameter();
    CParameter copy(p);
    copy.getProperty("Setup 1", std::locale::classic()).setInt(0);
    EXPECT_EQ(p.getProperty("Setup 1", std::locale::classic()).getInt(), 1);
}

// The token lets others notice that one particular object is gone, so it belongs to the object's
// identity and not to its content. Copying and assigning must therefore not hand it on.
TEST(Parameter, LifetimeTokenExpiresWithItsObjectOnly)
{
    std::weak_ptr<void> originalToken;
    std::weak_ptr<void> copyToken;
    {
        auto original = std::make_unique<CParameter>(coilParameter());
        originalToken = original->lifetimeToken();
        {
            CParameter copy(*original);
            copyToken = copy.lifetimeToken();
            EXPECT_FALSE(copyToken.expired());
            CParameter other;
            const std::weak_ptr<void> before = other.lifetimeToken();
            other = *original; // assignment keeps the object's own token
            const std::weak_ptr<void> after = other.lifetimeToken();
            // Two weak pointers have the same owner if neither orders before the other. This
            // comparison also works for void pointers and needs no lock.
            EXPECT_FALSE(before.owner_before(after) || after.owner_before(before));
            EXPECT_TRUE(originalToken.owner_before(after) || after.owner_before(originalToken));
        }
        EXPECT_TRUE(copyToken.expired());
        EXPECT_FALSE(originalToken.expired());
    }
    EXPECT_TRUE(originalToken.expired());
}

// The valid selection indexes are 0 to 3, so 4 and -1 are the nearest values outside on either
// side.
TEST(Parameter, SelectionIndexesOutsideTheFourSetupsThrow)
{
    CParameter p;
    EXPECT_THROW(p.setSetupSelected(4, true), std::out_of_range);
    EXPECT_THROW((void)p.isSetupSelected(-1), std::out_of_range);
    p.setSetupSelected(2, true);
    p.clearSetupSelection();
    EXPECT_FALSE(p.isSetupSelected(2));
}

TEST(Parameter, TruncatedAndCorruptRecordsThrowAndLeaveTheParameterAsItWas)
{
    // Dereferencing gives recordOf() an lvalue, and the temporary owner lives until the end of the
    // full expression, so the object exists while its record is written.
    const std::string good = recordOf(*std::make_unique<CParameter>(coilParameter()));
    // Each record is sound up to one field. The absurd counts have far too few fields behind them,
    // so the load has to end in a runtime_error and not in an allocation failure, which the catch
    // below would not take.
    std::vector<std::string> records = {
        "1\t2\t1\t15\t17\tone\t0\t0\t0\t0\t0\t0\t",                              // malformed number
        "1\t2\t1\t15\t17\t1\t0\t0\t0\t0\t99999999\t0\t0\t0\t0\t",                // absurd count
        "1\t2\t1\t15\t17\t1\t0\t0\t0\t0\t0\t4294967295\t",                       // absurd count
        "1\t2\t1\t15\t17\t1\t0\t0\t0\t0\t0\t1\t1\t0\tX\tCPropertyGadgetValue\t", // unknown class
    };
    // Cutting at every third character, starting with the empty record, reaches cuts inside fields
    // as well as between them without trying each length.
    for (std::size_t cut = 0; cut < good.size(); cut += 3)
        records.push_back(good.substr(0, cut));

    for (const auto& record : records) {
        // The parameter gets a property and a dependency of its own, so a load that cleared or
        // partly replaced the content before failing would show up in the record.
        CParameter p;
        p.addProperty(text("ID", "keep"));
        p.addDependencies(1, CParameterDependencies(true, true, true));
        const std::string before = recordOf(p);
        std::istringstream in(record);
        try {
            p.load(in, std::locale::classic());
            ADD_FAILURE() << "loaded: " << record;
        } catch (const std::runtime_error& e) {
            // Only this part of the text is fixed, because the class name before it depends on
            // which nested object hit the bad field.
            EXPECT_NE(std::string(e.what()).find("::load -- "), std::string::npos) << e.what();
        }
        EXPECT_EQ(recordOf(p), before) << record;
    }
}

// A setup request keeps its own copy of the parameter together with a setup number, so later edits
// to the source do not reach it. Unlike construction from the interface, this snapshot also
// carries the synchronized flag.
TEST(SetupParameter, CarriesASnapshotOfTheWholeParameter)
{
    CParameter p = coilParameter();
    p.setSynchronized(true);
    gui::CSetupParameter factory(p, 0);
    EXPECT_EQ(factory.getSetup(), 0);
    EXPECT_TRUE(factory.getParameter().isSynchronized());
    EXPECT_EQ(recordOf(factory.getParameter()), recordOf(p));
    // A parameter returns itself from getParameter(), so the result must be the snapshot's own
    // address and not that of the source p.
    EXPECT_EQ(&factory.getParameter().getParameter(), &factory.getParameter());

    p.getProperty("Setup 1", std::locale::classic()).setInt(0); // later change stays out
    EXPECT_EQ(factory.getParameter().getProperty("Setup 1", std::locale::classic()).getInt(), 1);

    gui::CSetupParameter other(CParameter(), 1);
    other = factory;
    EXPECT_EQ(other.getSetup(), 0);
    // The reference makes the next line assign the object to itself. The six properties must
    // survive that.
    auto& self = other;
    other = self;
    EXPECT_EQ(other.getParameter().getProperties().size(), 6U);

    std::vector<gui::CSetupParameter> requests(3, factory);
    EXPECT_EQ(requests[2].getParameter().getDeviceAddress(), 17);
}

} // namespace

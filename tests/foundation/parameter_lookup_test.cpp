/*
 * Exercises how CParameter finds, orders, copies and stores its properties. Most tests start from
 * describedParameter and compare whole records made by recordOf, so that a difference in any
 * stored field shows. Two kinds of access run through them: findProperty only looks, while
 * getProperty also switches the property to the locale it is given. That switch decides which
 * language a later getString shows or setString changes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "application_locale.h"
#include "locale_factory.h"
#include "locale_string.h"
#include "parameter.h"
#include "property_enumerated_string_value.h"
#include "property_int_value.h"
#include "property_string_value.h"
#include "setup_parameter.h"
#include "test_support.h"

namespace gui {
namespace {

using foundation_test::recordOf;

std::vector<persona::CLocaleString> twoLanguages(const std::string& english, const std::string& german)
{
    return {persona::CLocaleString("English", english), persona::CLocaleString("German", german)};
}

// A parameter as the description builder makes one: texts in two languages,
// an enumeration, an integer, and a property of a name the model never
// gives (kept as the property's own text).
CParameter describedParameter()
{
    CParameter p(1, true, 1);
    p.setDataType(CParameter::kUint16);
    p.addDependencies(1, CParameterDependencies(false, false, false));
    p.addProperty(
        CProperty("Name", std::make_unique<CPropertyStringValue>(twoLanguages("Flow", "Durchfluss"), 0, 16), 0, false));
    p.addProperty(CProperty("ID", std::make_unique<CPropertyStringValue>("120", 0, 16), 0, false));
    // The value starts at 1, which the items below show as "On" or "Ein"; later tests rely on this
    // and set 0 to get "Off".
    auto mode = std::make_unique<CPropertyEnumeratedStringValue>(1);
    mode->addItem(CPropertyEnumeratedStringValueItem(0, twoLanguages("Off", "Aus")));
    mode->addItem(CPropertyEnumeratedStringValueItem(1, twoLanguages("On", "Ein")));
    p.addProperty(CProperty("Setup 1", std::move(mode), 1, true));
    p.addProperty(CProperty("Modbus Register", std::make_unique<CPropertyIntValue>(400120), 0, false));
    p.addProperty(CProperty("Zählwerk Ä", std::make_unique<CPropertyStringValue>("own", 0, 16), 0, false));
    return p;
}

TEST(ParameterLookup, FindsByExactNameWithoutTouchingTheProperty)
{
    CParameter p = describedParameter();
    struct Case {
        const char* name;
        bool found;
    };
    // The misses show that a name must match whole and in its exact case: "id" does not find "ID",
    // and the beginnings "Setup" and "Zählwerk" find nothing.
    for (const Case& c :
         {Case{"Name", true}, Case{"ID", true}, Case{"Setup 1", true}, Case{"Zählwerk Ä", true}, Case{"id", false},
          Case{"Setup", false}, Case{"Setup 2", false}, Case{"", false}, Case{"Zählwerk", false}}) {
        const CProperty* found = std::as_const(p).findProperty(c.name);
        EXPECT_EQ(found != nullptr, c.found) << c.name;
        EXPECT_EQ(p.hasProperty(c.name), c.found) << c.name;
        if (found != nullptr) {
            EXPECT_EQ(found->getName(), c.name);
            // Comparing addresses proves that both lookups hand out the one stored object and not
            // a copy, so a change made through getProperty is seen by findProperty.
            EXPECT_EQ(found, &p.getProperty(c.name, applicationLocale())) << "the parameter's own property";
        }
    }

    // getProperty hands the property a locale; findProperty leaves it be.
    const std::locale german = makeLocale("German");
    // Called only for its side effect: the property stays in German after the call, which is why
    // the plain getString below gives "Durchfluss". getStringIn then reads the English text
    // without undoing that.
    p.getProperty("Name", german);
    EXPECT_EQ(p.findProperty("Name")->getLocale(), german);
    EXPECT_EQ(p.findProperty("Name")->getString(), "Durchfluss");
    EXPECT_EQ(p.findProperty("Name")->getStringIn(applicationLocale()), "Flow");
    EXPECT_EQ(p.findProperty("Name")->getLocale(), german) << "reading in another locale changes nothing";
    EXPECT_EQ(p.findProperty("Name")->getString(), "Durchfluss");
}

TEST(ParameterLookup, FindsDependencyEntriesWithoutCopies)
{
    CParameter p = describedParameter();
    ASSERT_NE(p.findDependencies(1), nullptr);
    // Both lookups must lead to the same entry. Only set 1 was given dependencies, so its
    // neighbours 0 and 2 yield null instead of an entry made on demand.
    EXPECT_EQ(p.findDependencies(1), &p.getParameterDependencies(1));
    EXPECT_EQ(p.findDependencies(0), nullptr);
    EXPECT_EQ(p.findDependencies(2), nullptr);
}

TEST(ParameterLookup, PropertiesStayInByteOrderWhateverTheOrderTheyCameIn)
{
    CParameter p;
    // Byte order puts capitals before small letters: "DRIVE ALIAS" comes before "Data Type"
    // because "R" (0x52) is less than "a" (0x61). An order that ignored case would swap the two.
    for (const char* name : {"Setup 1", "Data Type", "DRIVE ALIAS", "Factory Setup", "Factory Default Read", "ID"})
        p.addProperty(CProperty(name, std::make_unique<CPropertyStringValue>(name, 0, 16), 0, false));
    std::vector<std::string> names;
    for (const auto& [name, property] : p.getProperties())
        names.push_back(property.getName());
    EXPECT_EQ(names, (std::vector<std::string>{"DRIVE ALIAS", "Data Type", "Factory Default Read", "Factory Setup",
                                               "ID", "Setup 1"}));
    // The record follows the same order, so its bytes do not depend on the order in which
    // properties were added.
    const std::string record = recordOf(p);
    EXPECT_LT(record.find("DRIVE ALIAS"), record.find("Data Type"));
    EXPECT_LT(record.find("Factory Default Read"), record.find("Factory Setup"));
}

TEST(ParameterLookup, AnUnusualPropertyNameSurvivesCopiesMovesAndRecords)
{
    CParameter p = describedParameter();
    CParameter copy(p);
    // Only the copy is moved from, so p remains whole for the record and for the comparison below.
    CParameter moved(std::move(copy));
    std::istringstream is(recordOf(p));
    CParameter loaded;
    loaded.load(is, std::locale::classic());
    for (CParameter* each : {&p, &moved, &loaded}) {
        ASSERT_NE(each->findProperty("Zählwerk Ä"), nullptr);
        EXPECT_EQ(each->findProperty("Zählwerk Ä")->getString(), "own");
    }
    // Storing what was loaded must give the same bytes again, which also covers the fields the
    // loop does not look at.
    EXPECT_EQ(recordOf(loaded), recordOf(p));
}

// A request record and a clone are snapshots: what changes in them stays
// there, and what changes in the original does not reach them.
TEST(ParameterLookup, CopiesAndTheirOriginalChangeApart)
{
    CParameter original = describedParameter();
    const std::string before = recordOf(original);
    // Two ways of copying are tested side by side: the parameter held inside a setup request, and
    // clone.
    CSetupParameter request(original, 1);
    std::unique_ptr<CParameter> clone = original.clone();

    // setString changes the text of the locale given to getProperty. This one replaces the English
    // "Flow" and leaves the German "Durchfluss" alone; the clone's "Klon" does the reverse.
    request.getParameter().getProperty("Name", applicationLocale()).setString("Request");
    request.getParameter().getProperty("Setup 1", applicationLocale()).setInt(0);
    clone->getProperty("ID", applicationLocale()).setString("121");
    clone->getProperty("Name", makeLocale("German")).setString("Klon");
    // Compared before the original is touched, so any difference here must have come from a change
    // to the request or the clone.
    EXPECT_EQ(recordOf(original), before);

    // Now the other direction: the copies must keep their own values, such as the register 400120
    // in the request while the original goes to 400200.
    original.getProperty("Name", applicationLocale()).setString("Original");
    original.getProperty("Modbus Register", applicationLocale()).setInt(400200);
    EXPECT_EQ(request.getParameter().getProperty("Name", applicationLocale()).getString(), "Request");
    EXPECT_EQ(request.getParameter().getProperty("Name", makeLocale("German")).getString(), "Durchfluss");
    EXPECT_EQ(request.getParameter().getProperty("Setup 1", applicationLocale()).getString(), "Off");
    EXPECT_EQ(request.getParameter().getProperty("Modbus Register", applicationLocale()).getInt(), 400120);
    EXPECT_EQ(clone->getProperty("Name", makeLocale("German")).getString(), "Klon");
    EXPECT_EQ(clone->getProperty("Name", applicationLocale()).getString(), "Flow");
    EXPECT_EQ(clone->getProperty("ID", applicationLocale()).getString(), "121");
    EXPECT_EQ(original.getProperty("ID", applicationLocale()).getString(), "120");
    EXPECT_EQ(original.getProperty("Setup 1", applicationLocale()).getString(), "On");
}

TEST(ParameterLookup, APropertyHandedOverShowsWhatACopyOfItWould)
{
    // Values made in German, in properties of the application's locale: a
    // parameter shows them in the property's locale, whether it copied the
    // property or took it over.
    const std::locale german = makeLocale("German");
    // Builds a fresh property at each call, as the value is owned by a unique_ptr and moves into
    // the property. The value is switched to German first, so that it disagrees with the
    // property's own locale.
    const auto germanMode = [&german] {
        auto mode = std::make_unique<CPropertyEnumeratedStringValue>(1);
        mode->addItem(CPropertyEnumeratedStringValueItem(0, twoLanguages("Off", "Aus")));
        mode->addItem(CPropertyEnumeratedStringValueItem(1, twoLanguages("On", "Ein")));
        mode->setLocale(german);
        return CProperty("Setup 1", std::move(mode), 1, true);
    };
    const auto germanName = [&german] {
        auto name = std::make_unique<CPropertyStringValue>(twoLanguages("Flow", "Durchfluss"), 0, 16);
        name->setLocale(german);
        return CProperty("Name", std::move(name), 0, false);
    };

    CParameter copied(1, true, 1);
    // Named const objects cannot be moved from, so addProperty has to copy them; the temporaries
    // passed to takenOver further down can be taken over instead.
    const CProperty mode = germanMode();
    const CProperty name = germanName();
    copied.addProperty(mode);
    copied.addProperty(name);
    CParameter takenOver(1, true, 1);
    takenOver.addProperty(germanMode());
    takenOver.addProperty(germanName());

    for (const CParameter* p : {&copied, &takenOver}) {
        // "Ein" or "Durchfluss" here would mean that the value's German locale had leaked through
        // instead of giving way to the property's.
        EXPECT_EQ(p->findProperty("Setup 1")->getString(), "On");
        EXPECT_EQ(p->findProperty("Name")->getString(), "Flow");
    }
    EXPECT_EQ(recordOf(takenOver), recordOf(copied));

    // A name already there keeps its property.
    auto other = std::make_unique<CPropertyStringValue>("other", 0, 16);
    // Adding a second "Name" is no error and does not replace the first: the text stays "Flow",
    // and "other" is not taken in.
    takenOver.addProperty(CProperty("Name", std::move(other), 0, false));
    EXPECT_EQ(takenOver.findProperty("Name")->getString(), "Flow");
}

} // namespace
} // namespace gui

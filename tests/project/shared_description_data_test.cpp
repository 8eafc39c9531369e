/*
 * Opens a saved project with two meters of one description and checks what they hold in common and
 * what stays apart. Sharing is shown by equal object addresses, separation by changing one meter
 * and reading the other. The order of calls matters: peekValue looks at a value without detaching
 * it, while getValue first makes it the property's own, so sharing of a value must be checked
 * before getValue or a setter runs on it. Saving again and comparing the text from Meter 2's
 * record onward shows that a change or a deletion did not reach that meter.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <fstream>
#include <sstream>
#include <string>

#include "application_locale.h"
#include "copy_paste_parameter_entry.h"
#include "locale_factory.h"
#include "message_delete_folder.h"
#include "message_load_project.h"
#include "persona_manager_access.h"
#include "meter_test_support.h"
#include "property_float_value.h"
#include "property_int_value.h"
#include "property_string_value.h"
#include "proxy_folder_tree.h"
#include "setup_parameter.h"
#include "value_links.h"

// An opened project keeps the texts and constants its meters repeat once;
// what one parameter links to, and every change, stays its own.

namespace gui {
namespace {

using project_test::MeterProject;

struct TestView {};

// Passes the application's locale on purpose: asking with another one switches the property's
// texts, as the German lookup of ID 22 shows.
CProperty& property(CProjectDriveFolder& meter, const std::string& id, const std::string& name)
{
    return meter.findParameterID(id)->getProperty(name, applicationLocale());
}

const CValueLinks& linksOf(CProjectDriveFolder& meter, const std::string& id)
{
    // getValue gives the property a value of its own, so callers compare the objects the links
    // point to, not the values that hold them.
    const CValueLinks* links = findValueLinks(property(meter, id, "Setup 1").getValue());
    if (links == nullptr)
        throw std::logic_error("no scaled value");
    return *links;
}

// Goes through getValue too, so equal getTexts addresses mean that the texts are shared beneath
// two separate values.
const CPropertyStringValue& textValue(CProjectDriveFolder& meter, const std::string& id, const std::string& name)
{
    return dynamic_cast<const CPropertyStringValue&>(*property(meter, id, name).getValue());
}

class SharedDescriptionDataTest : public ::testing::Test {
protected:
    // Two meters of one description, saved and opened again.
    void SetUp() override
    {
        {
            // Made after opened_, which is a member, and destroyed at the end of this block; that
            // is why the accessors have to be set again afterwards.
            MeterProject built;
            built.addMeter("\\root\\Project", "Meter 1", "korrin_mf32_v205.dsc");
            built.addMeter("\\root\\Project", "Meter 2", "korrin_mf32_v205.dsc");
            std::ostringstream os;
            built.project.tree.saveProject(os);
            saved_ = os.str();
        }
        // The meter that was built let go of the program's accessors: the
        // opened project takes them back, as the document's would be.
        setProxyFolderTree(&opened_.project.tree);
        // The lambda uses the fixture through this, so it may be called just while the fixture
        // lives. The written return type keeps the result a reference; without it the manager
        // would be copied.
        setPersonaManagerAccessor([this]() -> const persona::CFlowMeterPersonaManager& { return opened_.manager; });
        const std::string path = (dir_.path() / "two.cvz").string();
        std::ofstream(path, std::ios::binary) << saved_;
        opened_.project.tree.notify(CMessageLoadProject(typeid(TestView), path));
    }

    CProjectDriveFolder& meter(const std::string& name)
    {
        return dynamic_cast<CProjectDriveFolder&>(opened_.folder("\\root\\Project\\" + name));
    }

    // Members are destroyed in reverse order, so opened_ goes before the directory that holds its
    // file.
    project_test::TemporaryDirectory dir_;
    std::string saved_;
    MeterProject opened_;
};

TEST_F(SharedDescriptionDataTest, EachMetersLimitAndUnitLinksReachItsOwnParameters)
{
    CProjectDriveFolder& first = meter("Meter 1");
    CProjectDriveFolder& second = meter("Meter 2");
    EXPECT_NE(linksOf(first, "20").maximum, linksOf(second, "20").maximum);

    // Parameter 20020 supplies the maximum of parameter 20. Setting it to 250 in meter 2 must show
    // in meter 2's maximum without any further call, and nowhere in meter 1.
    property(second, "20020", "Setup 1").setFloat(250.0F);
    auto& secondValue = dynamic_cast<CPropertyFloatValue&>(*property(second, "20", "Setup 1").getValue());
    auto& firstValue = dynamic_cast<CPropertyFloatValue&>(*property(first, "20", "Setup 1").getValue());
    EXPECT_EQ(secondValue.getMaximum(), 250.0F);
    EXPECT_NE(firstValue.getMaximum(), 250.0F) << "meter 1's limit follows meter 1's limit parameter";

    const std::string firstUnit = property(first, "20", "Unit").getString();
    property(second, "12", "Setup 1").setInt(0); // the unit links to parameter 12 of its own meter
    EXPECT_EQ(property(first, "20", "Unit").getString(), firstUnit);
    // Shows that the link is live: without this check, a unit that never follows parameter 12
    // would pass the line above.
    EXPECT_NE(property(second, "20", "Unit").getString(), firstUnit);
}

TEST_F(SharedDescriptionDataTest, RepeatedTextsAndConstantsAreKeptOnceYetChangeApart)
{
    CProjectDriveFolder& first = meter("Meter 1");
    CProjectDriveFolder& second = meter("Meter 2");
    EXPECT_EQ(&textValue(first, "20", "Name").getTexts(), &textValue(second, "20", "Name").getTexts());
    EXPECT_EQ(linksOf(first, "20").scale, linksOf(second, "20").scale) << "a constant scale is one object";

    property(first, "20", "Name").setString("Renamed");
    EXPECT_EQ(property(first, "20", "Name").getString(), "Renamed");
    EXPECT_EQ(property(second, "20", "Name").getString(), "Full scale");
    // setString on meter 1 must leave the shared texts whole, including the languages not on
    // display.
    EXPECT_EQ(property(second, "20", "Name").getStringIn(makeLocale("German")), "Messbereich");

    // Only meter 1's record changed.
    std::ostringstream again;
    opened_.project.tree.saveProject(again);
    const std::string meter2 = "CProjectDriveFolder\tMeter 2\t";
    // A missing record would make find return npos, and substr would then throw instead of failing
    // with a clear message.
    ASSERT_NE(saved_.find(meter2), std::string::npos);
    EXPECT_FALSE(again.str() == saved_);
    // Compares from Meter 2's record to the end of the text. A plain true or false check keeps a
    // failure from printing both projects.
    EXPECT_TRUE(again.str().substr(again.str().find(meter2)) == saved_.substr(saved_.find(meter2)));
}

// Damping (ID 22) is a uint8 of 1 to 30 with constant links: the same value
// record in both meters, so one shared value until a meter changes its own.
TEST_F(SharedDescriptionDataTest, ASharedValueBecomesThePropertysOwnBeforeItChanges)
{
    CProjectDriveFolder& first = meter("Meter 1");
    CProjectDriveFolder& second = meter("Meter 2");
    // peekValue is needed here: getValue would detach the values and the addresses would differ.
    ASSERT_EQ(property(first, "22", "Setup 1").peekValue(), property(second, "22", "Setup 1").peekValue());

    // A request record is a copy of its own, both ways.
    CSetupParameter request(first.findParameterID("22")->getParameter(), 1);
    request.getParameter().getProperty("Setup 1", applicationLocale()).setInt(9);
    EXPECT_EQ(property(first, "22", "Setup 1").getInt(), 4);
    EXPECT_EQ(property(second, "22", "Setup 1").getInt(), 4);

    // Now the meter changes while the request exists: meter 1 reads 7, meter 2 keeps 4 and the
    // request keeps its 9.
    property(first, "22", "Setup 1").setInt(7);
    EXPECT_EQ(property(first, "22", "Setup 1").getInt(), 7);
    EXPECT_EQ(property(second, "22", "Setup 1").getInt(), 4);
    EXPECT_EQ(request.getParameter().getProperty("Setup 1", applicationLocale()).getInt(), 9);
    // 31 is one above the maximum of 30; the refused write must not reach the other meter either.
    EXPECT_THROW(property(first, "22", "Setup 1").setInt(31), std::range_error);
    EXPECT_EQ(property(second, "22", "Setup 1").getInt(), 4);

    // Handing the value out makes it the property's own: what the holder of
    // the pointer does stays in that meter.
    IPropertyValue* handedOut = property(first, "22", "Factory Setup").getValue();
    // Looks at meter 2 with peekValue, so the difference comes from meter 1's getValue alone.
    EXPECT_NE(handedOut, property(second, "22", "Factory Setup").peekValue());
    *handedOut = 12;
    EXPECT_EQ(property(second, "22", "Factory Setup").getInt(), 4);

    // A locale of its own: the texts of that locale, in that meter only.
    EXPECT_EQ(property(first, "22", "Name").getString(), "Damping");
    // Called for its effect: it turns the property's texts to German. findProperty below takes no
    // locale and so reads them as this call left them.
    first.findParameterID("22")->getProperty("Name", makeLocale("German"));
    EXPECT_EQ(property(second, "22", "Name").getString(), "Damping");
    EXPECT_EQ(first.findParameterID("22")->findProperty("Name")->getString(), "Dämpfung");
}

TEST_F(SharedDescriptionDataTest, AClipboardEntryOfAProxyChangesApartFromTheMeter)
{
    CProjectDriveFolder& first = meter("Meter 1");
    auto& all = opened_.parameterFolder("\\root\\Project\\Meter 1\\All Parameters");
    // Built from the folder's proxy, not from the meter's parameter, yet the entry must still hold
    // a copy and not a way back to the meter.
    CCopyPasteParameterEntry entry(all.findParameterID("22"));
    entry.getParameter().getProperty("Setup 1", applicationLocale()).setInt(20);
    entry.getParameter().getProperty("Name", applicationLocale()).setString("Copied");
    EXPECT_EQ(property(first, "22", "Setup 1").getInt(), 4);
    EXPECT_EQ(property(first, "22", "Name").getString(), "Damping");

    // The other direction: a later change in the meter leaves the copied 20 alone.
    property(first, "22", "Setup 1").setInt(5);
    EXPECT_EQ(entry.getParameter().getProperty("Setup 1", applicationLocale()).getInt(), 20);
    EXPECT_EQ(property(meter("Meter 2"), "22", "Setup 1").getInt(), 4);
}

TEST_F(SharedDescriptionDataTest, DeletingOneMeterLeavesTheValuesTheOtherShared)
{
    const std::string meter2 = "CProjectDriveFolder\tMeter 2\t";
    const std::string before = saved_.substr(saved_.find(meter2));
    opened_.project.tree.notify(CMessageDeleteFolder(typeid(TestView), "\\root\\Project\\Meter 1"));

    CProjectDriveFolder& second = meter("Meter 2");
    // Looks at the value as it stands after the deletion; getValue could put a fresh copy in its
    // place and hide a lost link.
    auto& damping = dynamic_cast<const CPropertyIntValue&>(*property(second, "22", "Setup 1").peekValue());
    EXPECT_NE(damping.links().minimum, nullptr) << "the links stay with the meter that still holds the value";
    EXPECT_EQ(damping.getMinimum(), 1);
    EXPECT_EQ(damping.getMaximum(), 30);
    // 0 lies below the minimum of 1, so the range is still enforced through the links.
    EXPECT_THROW(property(second, "22", "Setup 1").setInt(0), std::range_error);
    // Writes the 4 it already holds: a write within 1 to 30 works, and the saved record must still
    // match.
    property(second, "22", "Setup 1").setInt(4);

    std::ostringstream again;
    opened_.project.tree.saveProject(again);
    EXPECT_TRUE(again.str().substr(again.str().find(meter2)) == before);
}

} // namespace
} // namespace gui

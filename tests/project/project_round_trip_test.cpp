/*
 * Saves projects to text, opens the result in a second MeterProject and compares the two: byte for
 * byte through savedProject, and object by object through folder paths and parameter IDs. Where a
 * test needs a recognisable value, changeSomeValue first moves a parameter away from what it was
 * built with, so that a lost or misplaced value shows. Folder entries are checked by the address
 * of the parameter they lead to, because meters of one description hold look-alike parameters. The
 * last test opens a stored file instead and compares it with values written out in the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "application_locale.h"
#include "custom_parameter_folder.h"
#include "file_folder.h"
#include "message_create_folder.h"
#include "message_file_folder_add_link.h"
#include "message_load_project.h"
#include "message_rename_folder.h"
#include "meter_test_support.h"
#include "parameter_proxy.h"

namespace gui {
namespace {

using project_test::MeterProject;
using project_test::TemporaryDirectory;

// Has no content: its typeid serves as the first argument of the messages sent to the tree.
struct TestView {};

std::string savedProject(CFolderTree& tree)
{
    std::ostringstream os;
    tree.saveProject(os);
    return os.str();
}

// Takes the interface, so it reads a meter's own parameter and a folder's entry in the same way.
std::string setup1(IParameter& parameter)
{
    return parameter.getProperty("Setup 1", applicationLocale()).getString();
}

// Gives the first parameter whose "Setup 1" takes `text` that value; returns
// its index.
std::size_t changeSomeValue(CProjectDriveFolder& meter, const std::string& text)
{
    // The search goes in index order, so two fresh meters of one description give the same index
    // for texts that the same parameter accepts.
    for (std::size_t i = 0; i < meter.getParameters().size(); ++i) {
        IParameter& parameter = *meter.getParameters()[i];
        // A parameter may lack "Setup 1" or refuse the text by throwing; either way the search
        // moves on to the next one.
        try {
            CProperty& value = parameter.getProperty("Setup 1", applicationLocale());
            const std::string before = value.getString();
            value.setString(text);
            // Acceptance alone is not enough: a parameter that already read "3" takes "3" without
            // changing, and would prove nothing after a reload.
            if (value.getString() != before)
                return i;
        } catch (const std::exception&) {
        }
    }
    // Throwing fails the calling test at once, where a made-up index would let it go on with an
    // unchanged meter.
    throw std::logic_error("no parameter takes the value");
}

TEST(ProjectRoundTripTest, AProjectBuiltThroughTheApiSavesLoadsAndSavesToTheSameBytes)
{
    TemporaryDirectory dir;
    std::string bytes;
    std::string changedId;
    std::string changedValue;
    {
        // The built project lives in this block alone; just the strings declared above outlive it,
        // so the checks after the load cannot lean on its objects.
        MeterProject m;
        CProjectDriveFolder& meter = m.addMeter("\\root\\Project", "Meter 1", "korrin_mf32_v205.dsc");
        const std::size_t changed = changeSomeValue(meter, "3");
        changedId = project_test::idOf(*meter.getParameters()[changed]);
        // Read back instead of assuming "3", since the property may format the accepted text its
        // own way.
        changedValue = setup1(*meter.getParameters()[changed]);
        meter.getPersona().setEnteredPassword("Quill-2718");

        m.project.tree.notify(CMessageCreateFolder(typeid(TestView), typeid(CCustomParameterFolder), "\\root\\Project",
                                                   "Favourites", persona::CParameterGroup(-1)));
        auto& custom = dynamic_cast<CCustomParameterFolder&>(m.folder("\\root\\Project\\Favourites"));
        // The proxy sits outside the meter's own folder, so opening the file has to join the two
        // again by what was saved.
        custom.addParameter(std::make_unique<CParameterProxy>(*meter.getParameters()[changed]));

        m.project.tree.notify(CMessageCreateFolder(typeid(TestView), typeid(CFileFolder), "\\root\\Project", "Files",
                                                   persona::CParameterGroup(-1)));
        m.project.tree.notify(
            CMessageFileFolderAddLink(typeid(TestView), "\\root\\Project\\Files", dir.file("manual.pdf", 10)));

        bytes = savedProject(m.project.tree);
        EXPECT_EQ(bytes.find("Quill-2718"), std::string::npos) << "an entered password leaves no trace";
    }
    const std::string path = (dir.path() / "project.cvz").string();
    // The unnamed stream closes at the end of this statement, so the file is complete before it is
    // loaded. Binary mode keeps line ends from being translated.
    std::ofstream(path, std::ios::binary) << bytes;

    MeterProject loaded;
    loaded.project.tree.notify(CMessageLoadProject(typeid(TestView), path));
    // Saving again also covers what the checks below do not name: anything dropped, added or
    // reordered by the load changes the bytes.
    EXPECT_EQ(savedProject(loaded.project.tree), bytes);

    auto& meter = dynamic_cast<CProjectDriveFolder&>(loaded.folder("\\root\\Project\\Meter 1"));
    EXPECT_FALSE(meter.getPersona().isPasswordEntered());
    // Found by ID, so the lookup does not depend on the loaded meter keeping its parameters at the
    // same index.
    IParameter& value = *meter.findParameterID(changedId);
    EXPECT_EQ(setup1(value), changedValue);
    EXPECT_EQ(value.getProperty("DRIVE ALIAS", applicationLocale()).getString(), "\\root\\Project\\Meter 1");

    auto& custom = dynamic_cast<CCustomParameterFolder&>(loaded.folder("\\root\\Project\\Favourites"));
    ASSERT_EQ(custom.getParameterList().size(), 1u);
    // Compares addresses: a proxy leading to a copy with an equal value would fail here.
    EXPECT_EQ(&custom.getParameter(0).getParameter(), &value.getParameter()) << "the proxy finds the loaded meter";
    auto& files = dynamic_cast<CFileFolder&>(loaded.folder("\\root\\Project\\Files"));
    EXPECT_EQ(files.getLinkCount(), 1);
}

// The "Setup 1" text of every entry of the meter's "All Parameters", in
// order, each entry checked to lead to a parameter of that very meter.
std::vector<std::string> entryValuesOf(MeterProject& project, const std::string& meterPath)
{
    auto& meter = dynamic_cast<CProjectDriveFolder&>(project.folder(meterPath));
    std::vector<std::string> values;
    for (const auto& entry : project.parameterFolder(meterPath + "\\All Parameters").getParameterList()) {
        const CParameter* target = &entry->getParameter();
        // Ownership is decided by address, since a second meter of the same description has
        // parameters with the same IDs and perhaps the same values.
        const bool own = std::any_of(meter.getParameters().begin(), meter.getParameters().end(),
                                     [target](const auto& parameter) { return parameter.get() == target; });
        // The marker takes the place of the value, so a stray entry keeps its position in the list
        // and shows up as a difference when the lists are compared.
        values.push_back(own ? setup1(*entry) : "<another meter's parameter>");
    }
    return values;
}

// The first save after an open finds each entry's meter by its path: with
// two meters of one description, and after a meter was renamed and another
// took its old name, every entry is written under, and reads back from, its
// own meter.
TEST(ProjectRoundTripTest, TheFirstSaveAfterAnOpenKeepsEveryEntryWithItsOwnMeter)
{
    TemporaryDirectory dir;
    const std::string path = (dir.path() / "project.cvz").string();
    std::size_t changed = 0;
    std::vector<std::string> valuesA, valuesB;
    {
        MeterProject m;
        CProjectDriveFolder& a = m.addMeter("\\root\\Project", "Meter A", "korrin_mf32_v205.dsc");
        CProjectDriveFolder& b = m.addMeter("\\root\\Project", "Meter B", "korrin_mf32_v205.dsc");
        changed = changeSomeValue(a, "2");
        // Both meters must change at the same index, one from "2" and the other from "3"; then the
        // two lists differ at that entry and a swap of meters is visible.
        ASSERT_EQ(changeSomeValue(b, "3"), changed);
        valuesA = entryValuesOf(m, "\\root\\Project\\Meter A");
        valuesB = entryValuesOf(m, "\\root\\Project\\Meter B");
        ASSERT_NE(valuesA, valuesB);
        std::ofstream(path, std::ios::binary) << savedProject(m.project.tree);
    }
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    MeterProject opened;
    opened.project.tree.notify(CMessageLoadProject(typeid(TestView), path));
    // This save comes before entryValuesOf touches the entries, because that call resolves each of
    // them and the save would no longer be their first use.
    EXPECT_EQ(savedProject(opened.project.tree), bytes);
    EXPECT_EQ(entryValuesOf(opened, "\\root\\Project\\Meter A"), valuesA);
    EXPECT_EQ(entryValuesOf(opened, "\\root\\Project\\Meter B"), valuesB);

    // After the rename the path of "Meter A" is free, and the meter added next takes it. An entry
    // still tied to the old path would now lead to the new meter.
    opened.project.tree.notify(CMessageRenameFolder(typeid(TestView), "\\root\\Project\\Meter A", "Meter C"));
    opened.addMeter("\\root\\Project", "Meter A", "korrin_mf32_v205.dsc");
    const std::vector<std::string> fresh = entryValuesOf(opened, "\\root\\Project\\Meter A");
    // The new meter keeps its built values. If they equalled valuesA, the checks after reopening
    // could not tell Meter C from Meter A.
    ASSERT_NE(fresh, valuesA);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << savedProject(opened.project.tree);

    MeterProject reopened;
    reopened.project.tree.notify(CMessageLoadProject(typeid(TestView), path));
    EXPECT_EQ(entryValuesOf(reopened, "\\root\\Project\\Meter C"), valuesA);
    EXPECT_EQ(entryValuesOf(reopened, "\\root\\Project\\Meter B"), valuesB);
    EXPECT_EQ(entryValuesOf(reopened, "\\root\\Project\\Meter A"), fresh);
}

// The project file keeps no flag for device-dependent limits: a meter read
// back must find them among its parameters, exactly as its build did, and
// the file's bytes must not change for it.
TEST(ProjectRoundTripTest, AMeterReadBackKnowsWhetherItsDescriptionHasDeviceDependentLimits)
{
    const std::pair<const char*, bool> descriptions[] = {{"korrin_mf32_v206.dsc", true},
                                                         {"request_matrix.dsc", true},
                                                         {"korrin_mf10_v103.dsc", false},
                                                         {"export_meter.dsc", false}};
    for (const auto& [file, limits] : descriptions) {
        SCOPED_TRACE(file);
        MeterProject m;
        CProjectDriveFolder& built = m.addMeter("\\root\\Project", "Meter 1", file);
        // Checks the built meter first, so the comparison after the load rests on a known answer
        // and not on two equal mistakes.
        ASSERT_EQ(built.getPersona().hasDeviceDependentLimits(), limits);
        std::istringstream bytes(savedProject(m.project.tree));

        MeterProject loaded;
        // Loads straight from the stream, without a message or a file; a null result means there
        // is no project to look into, so the test stops.
        ASSERT_NE(loaded.project.tree.loadProject(bytes), nullptr);
        auto& meter = dynamic_cast<CProjectDriveFolder&>(loaded.folder("\\root\\Project\\Meter 1"));
        EXPECT_EQ(meter.getPersona().hasDeviceDependentLimits(), limits);
        // Having such limits and having read them are separate states: after a load the first is
        // known again, while the second starts as false.
        EXPECT_FALSE(meter.getPersona().getLimitsRead());
        // str() returns the whole text even though the load has already read through the stream.
        EXPECT_EQ(savedProject(loaded.project.tree), bytes.str());
    }
}

// A stored file catches a format change that saving and loading would share, and which a round
// trip would therefore miss.
TEST(ProjectRoundTripTest, TheDeviceGoldenFileBringsBackValuesLinksGroupsColumnsAndProxies)
{
    MeterProject m;
    m.project.tree.notify(
        CMessageLoadProject(typeid(TestView), std::string(CALVORA_TEST_DATA_DIR) + "/projects/device_subtree.cvz"));

    auto& meter = dynamic_cast<CProjectDriveFolder&>(m.folder("\\root\\Project\\Plant\\Meter 1"));
    EXPECT_EQ(meter.getDeviceAddress(), 5);
    ASSERT_EQ(meter.getParameters().size(), 3u);
    IParameter& fullScale = *meter.findParameterID("20");
    EXPECT_EQ(setup1(fullScale), "1500");
    EXPECT_EQ(fullScale.getProperty("Unit", applicationLocale()).getString(), "m3/h") << "the #12 link is bound";

    CProjectParameterFolder& group = m.parameterFolder("\\root\\Project\\Plant\\Meter 1\\All Parameters\\Setup");
    EXPECT_EQ(group.getParameterGroup().getNumber(), 1);
    EXPECT_TRUE(group.isGroupShown(0));
    EXPECT_FALSE(group.isGroupShown(1));
    ASSERT_EQ(group.getColumnManager().getColumnCount(), 2);
    std::string caption;
    std::string property;
    // Starts as true so that the check for false below passes just when getColumn has really
    // written the flag.
    bool visible = true;
    group.getColumnManager().getColumn(1, caption, property, visible);
    EXPECT_EQ(caption, "Setup 1");
    EXPECT_FALSE(visible);
    EXPECT_EQ(&group.getParameter(1).getParameter(), &fullScale.getParameter());

    auto& custom = dynamic_cast<CCustomParameterFolder&>(m.folder("\\root\\Project\\Favourites"));
    // Both proxies stay in the list, also the one whose meter is gone; it throws when its
    // parameter is asked for, not while the project loads.
    ASSERT_EQ(custom.getParameterList().size(), 2u);
    EXPECT_EQ(&custom.getParameter(0).getParameter(), &meter.findParameterID("30")->getParameter());
    EXPECT_THROW(custom.getParameter(1).getParameter(), std::exception)
        << "a proxy of a deleted meter stays unresolved";
}

} // namespace
} // namespace gui

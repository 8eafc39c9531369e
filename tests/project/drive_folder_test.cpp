// Device folders: the parameter folders they make, their default columns,
// renames and the aliases that follow, the request walks and the record.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "application_locale.h"
#include "custom_parameter_folder.h"
#include "drive_walks.h"
#include "factory.h"
#include "generic_folder.h"
#include "locale_factory.h"
#include "message_add_folder.h"
#include "message_rename_folder.h"
#include "message_service.h"
#include "meter_test_support.h"
#include "parameter_proxy.h"
#include "persona_manager_access.h"
#include "project_folder.h"
#include "scripted_message_service.h"

namespace project_test {
namespace {

using gui::CCustomParameterFolder;
using gui::CParameterFolder;
using gui::CParameterProxy;
using gui::CProjectDriveFolder;
using gui::CProjectParameterFolder;
using gui::IFolder;

// Lists the direct children in the order the folder keeps them, so comparing the result checks
// names, count and order at once; grandchildren do not appear.
std::vector<std::string> childNames(const IFolder& folder)
{
    std::vector<std::string> names;
    for (const IFolder* child : folder.getChildren())
        names.push_back(child->getName());
    return names;
}

// Reads the columns back through getColumn, which fills its three reference arguments. With
// shownOnly false hidden columns count too, so comparing both results for one folder tells a
// hidden column from a missing one.
std::vector<std::string> captions(const CParameterFolder& folder, bool shownOnly)
{
    std::vector<std::string> result;
    const gui::CColumnManager& columns = folder.getColumnManager();
    for (int i = 0; i < columns.getColumnCount(); ++i) {
        std::string caption;
        std::string property;
        bool visible = false;
        columns.getColumn(static_cast<unsigned>(i), caption, property, visible);
        if (visible || !shownOnly)
            result.push_back(caption);
    }
    return result;
}

// Reads the alias as a property under the application locale. The tests compare it with a folder
// path, since a parameter's alias is the path of the device folder that owns it.
std::string aliasOf(gui::IParameter& parameter)
{
    return parameter.getProperty("DRIVE ALIAS", gui::applicationLocale()).getString();
}

// A wrong tree ends the test with an exception instead of undefined behaviour: at() throws when
// the child is missing, and the reference cast throws std::bad_cast when the child is no parameter
// folder.
CParameterFolder& childFolder(const IFolder& parent, std::size_t index)
{
    return dynamic_cast<CParameterFolder&>(*parent.getChildren().at(index));
}

TEST(DriveFolder, TheFactoryMakesTheMeterAndParameterFolderClasses)
{
    // One row per folder class. The type is the key handed to the factory, and the other fields
    // are what the folder made from it must report about itself.
    struct Case {
        std::type_index type;
        const char* className;
        gui::FolderIconIds icons;
        const char* visit;
        bool commands;
    };
    const Case cases[] = {
        {typeid(CProjectDriveFolder), "CProjectDriveFolder", {371, 370}, "ProjectDriveFolder", false},
        {typeid(CProjectParameterFolder), "CProjectParameterFolder", {389, 395}, "ProjectParameterFolder", true},
        {typeid(CCustomParameterFolder), "CCustomParameterFolder", {389, 395}, "CustomParameterFolder", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        std::unique_ptr<IFolder> folder = gui::CFactory::getInstance().createFolder(c.type);
        // typeid on a reference to a polymorphic object gives the dynamic type, so this compares
        // the class really made and not IFolder.
        const IFolder& made = *folder;
        EXPECT_EQ(std::type_index(typeid(made)), c.type);
        EXPECT_EQ(folder->getClassName(), c.className);
        EXPECT_EQ(gui::CFactory::getInstance().getClassName(c.type), c.className);
        EXPECT_EQ(folder->getIconIds(), c.icons);
        // The device folder made by the factory has no command handler, unlike the two parameter
        // folders. One constructed with an argument does have one, as the edge case test below
        // shows.
        EXPECT_EQ(folder->getCommandHandler() != nullptr, c.commands);
        // The recorder keeps the name of the visit function that accept() calls, which shows that
        // each class dispatches as itself and not as a base class.
        VisitRecorder visitor;
        folder->accept(visitor);
        EXPECT_EQ(visitor.visited, c.visit);
    }
    // A new parameter folder shows every row and stands for no group.
    CProjectParameterFolder folder;
    EXPECT_EQ(folder.getFilterMode(), CParameterFolder::kFilterAll);
    EXPECT_FALSE(folder.isFilterActive());
    // Group number -1 means the folder is bound to no group, so the group test lets any number
    // through; 7 is just a sample.
    EXPECT_EQ(folder.getParameterGroup().getNumber(), -1);
    EXPECT_TRUE(folder.isGroupShown(7));
}

TEST(DriveFolder, MakesAllParametersAndOneFolderPerGroupOfTheSampleMeter)
{
    MeterProject p;
    CProjectDriveFolder& meter = p.addMeter("\\root\\Project", "Meter 1", "korrin_mf32_v205.dsc");

    ASSERT_EQ(childNames(meter), std::vector<std::string>{"All Parameters"});
    CParameterFolder& all = childFolder(meter, 0);
    EXPECT_EQ(typeid(all), typeid(CProjectParameterFolder));
    // "All Parameters" starts with its filter active while the group folders below it start
    // without one. A bare CProjectParameterFolder has none either, so the filter is switched on
    // while the device folder builds its children.
    EXPECT_TRUE(all.isFilterActive());
    EXPECT_EQ(childNames(all),
              (std::vector<std::string>{"Identification", "Flow", "Totalisers", "Outputs", "Service"}));
    // In this description the groups are numbered 0 to 4 without gaps, so position and number
    // agree here. The next test covers the case where they differ.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_FALSE(childFolder(all, i).isFilterActive());
        EXPECT_EQ(childFolder(all, i).getParameterGroup().getNumber(), static_cast<int>(i));
    }

    // Every parameter is the device's and has a proxy in "All Parameters".
    ASSERT_FALSE(meter.getParameters().empty());
    ASSERT_EQ(all.getParameterList().size(), meter.getParameters().size());
    // Both lists run in the same order, so index i must name the same parameter in each. Comparing
    // addresses shows that the proxy refers to the device's own object and not to an equal copy.
    for (std::size_t i = 0; i < meter.getParameters().size(); ++i) {
        gui::CParameter& parameter = *meter.getParameters()[i];
        EXPECT_EQ(aliasOf(parameter), "\\root\\Project\\Meter 1");
        EXPECT_EQ(parameter.getDeviceAddress(), 5);
        EXPECT_EQ(parameter.getDriverId(), 0);
        EXPECT_EQ(&all.getParameter(i).getParameter(), &parameter);
    }
    // These IDs are all below 100, so going by the hundreds alone would put them in group 0. They
    // appear in group 1, which shows that a group given by the description comes before the rule
    // for 91 below.
    EXPECT_EQ(idsOf(childFolder(all, 1)), (std::vector<std::string>{"12", "20", "21", "22", "23", "24"}));
    // 91 has no group line: its ID's hundreds (0) name the group.
    const std::vector<std::string> identification = idsOf(childFolder(all, 0));
    EXPECT_EQ(identification, (std::vector<std::string>{"1", "2", "3", "91"}));

    // With a description set, "Factory Setup" is missing even when hidden columns are counted, so
    // it was never added. A group folder gets the same columns as its parent.
    EXPECT_EQ(captions(all, false), (std::vector<std::string>{"ID", "Name", "Setup 1", "Unit"}));
    EXPECT_EQ(captions(childFolder(all, 3), false), (std::vector<std::string>{"ID", "Name", "Setup 1", "Unit"}));
}

// Which group folder a parameter lands in: by group number, never by
// position, and by the folder just made, never by name.
TEST(DriveFolder, GroupPlacementFollowsGroupNumbersAcrossGapsAndEqualNames)
{
    // The group names are the only thing that changes with the locale; the IDs and group numbers
    // checked below must come out the same for both rows.
    struct Case {
        const char* locale;
        std::vector<std::string> names;
    };
    // A name an earlier group bears (letter case aside) is numbered: each
    // group folder has a path of its own.
    for (const Case& c : {Case{"English", {"Main", "Outputs", "Main (2)", "In Out"}},
                          Case{"German", {"Haupt", "Ausgaenge", "Haupt (2)", "Ein Aus"}}}) {
        SCOPED_TRACE(c.locale);
        // The locale is in force before the meter is added and while its names are checked. Being
        // declared before the project, it is also destroyed after it.
        ApplicationLocaleScope locale(gui::makeLocale(c.locale));
        MeterProject p;
        CProjectDriveFolder& meter = p.addMeter("\\root\\Project", "Gaps", "groups_gap.dsc");
        CParameterFolder& all = childFolder(meter, 0);
        ASSERT_EQ(childNames(all), c.names);
        EXPECT_EQ(idsOf(all), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "42", "150", "205", "1503"}));
        // Group 1 has no names and no folder: 2, 150 (hundreds 1), 6 (group 9)
        // and 1503 (hundreds 15) show in "All Parameters" only.
        const std::vector<std::vector<std::string>> expected = {{"1", "42"}, {"3", "205"}, {"4"}, {"5"}};
        // Trace for 205: its hundreds give group 2, which is the second folder, index 1. Going by
        // position would put it in the third folder, which is group 3. Going by name would fail
        // for parameter 4: its group is called "Main" like group 0, so it would join 1 and 42 in
        // the first folder.
        const std::vector<int> numbers = {0, 2, 3, 4};
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(idsOf(childFolder(all, i)), expected[i]) << i;
            EXPECT_EQ(childFolder(all, i).getParameterGroup().getNumber(), numbers[i]) << i;
        }
    }
}

// Two groups whose names differ only in letter case: paths ignore case, so
// the second folder is numbered and has a path of its own, and each holds
// its own group's parameter.
TEST(DriveFolder, GroupsWhoseNamesDifferOnlyInCaseGetFoldersOfTheirOwnPaths)
{
    MeterProject p;
    CProjectDriveFolder& meter = p.addMeter("\\root\\Project", "Cases", "groups_case.dsc");
    CParameterFolder& all = childFolder(meter, 0);
    ASSERT_EQ(childNames(all), (std::vector<std::string>{"Flow", "FLOW (2)"}));
    const std::string allPath = gui::IFolder::getPath(&all);
    // The lookup goes by path. If both folders were called "Flow" in different case they would
    // share one path, and a lookup could reach just one of them. The second query is written in
    // lower case to show that the number, not the case, tells them apart.
    EXPECT_EQ(&p.folder(allPath + "\\Flow"), &childFolder(all, 0));
    EXPECT_EQ(&p.folder(allPath + "\\flow (2)"), &childFolder(all, 1));
    EXPECT_EQ(idsOf(childFolder(all, 0)), std::vector<std::string>{"1"});
    EXPECT_EQ(idsOf(childFolder(all, 1)), std::vector<std::string>{"2"});
}

TEST(DriveFolder, DefaultColumnsWithAndWithoutADescription)
{
    // A device folder without a description picks the columns by the class of the folder it fills:
    // the project folder gets "Factory Setup", the custom folder does not.
    CProjectDriveFolder plain;
    CProjectParameterFolder project;
    CCustomParameterFolder custom;
    plain.createColumns(project);
    plain.createColumns(custom);
    EXPECT_EQ(captions(project, false), (std::vector<std::string>{"ID", "Name", "Setup 1", "Factory Setup", "Unit"}));
    EXPECT_EQ(captions(project, true), (std::vector<std::string>{"ID", "Name", "Setup 1", "Factory Setup", "Unit"}));
    EXPECT_EQ(captions(custom, true), (std::vector<std::string>{"ID", "Name", "Setup 1", "Unit"}));
    // findColumn returns a zero-based position, so "Setup 1" behind "ID" and "Name" is 2.
    EXPECT_EQ(project.getColumnManager().findColumn("Setup 1"), 2);

    CProjectDriveFolder meter;
    // The description has to be set before createColumns, which reads it to choose the columns.
    // For a custom folder the outcome equals the one without a description.
    meter.setPersona(persona::CFlowMeterPersona(sampleDescriptor("korrin_mf10_v103.dsc")));
    CCustomParameterFolder flowMeterColumns;
    meter.createColumns(flowMeterColumns);
    EXPECT_EQ(captions(flowMeterColumns, false), (std::vector<std::string>{"ID", "Name", "Setup 1", "Unit"}));
}

TEST(DriveFolder, EmptyFolderEdgeCasesAndTheBoxesOfWhatIsNotProvided)
{
    // The script holds the two messages that writeFactorySetup and shallowCopy raise further down,
    // in that order. The test keeps its own shared pointer so that it can still ask for pending
    // messages after the service is uninstalled.
    auto boxes = std::make_shared<testing_support::CScriptedMessageService>();
    boxes->expect("CProjectDriveFolder::writeFactorySetup(comm::ReceiverHandle messageReceiver) is not implemented");
    boxes->expect("void CProjectDriveFolder::shallowCopy(IFolder &src) is not implemented");
    gui::setMessageService(boxes);
    CProjectDriveFolder meter(1);
    EXPECT_EQ(meter.getDriver(), nullptr);
    // The two lookups report a miss differently: by name the result is -1, by ID a
    // std::range_error is thrown. Callers of findParameterID must be ready for the exception.
    EXPECT_EQ(meter.findParameterByName("Damping"), -1);
    // Written out instead of EXPECT_THROW because the text of the exception is checked as well;
    // ADD_FAILURE catches the case where nothing is thrown.
    try {
        meter.findParameterID("1");
        ADD_FAILURE() << "no exception";
    } catch (const std::range_error& error) {
        EXPECT_STREQ(error.what(), "CProjectDriveFolder::findParameterID -- Parameter ID not found");
    }
    EXPECT_NE(meter.getCommandHandler(), nullptr);
    EXPECT_EQ(CProjectDriveFolder().getCommandHandler(), nullptr);

    meter.setName("Meter 7");
    // createParameter returns the index of the new parameter, so the first gives 0 and the second
    // 1. The second argument is the group, read back below as 2.
    EXPECT_EQ(meter.createParameter("Damping", 2, true, 1, 1), 0u);
    EXPECT_EQ(meter.createParameter("Tag", 0, false, 0, 0), 1u);
    EXPECT_EQ(meter.findParameterByName("Tag"), 1);
    // The folder hangs in no tree, so its path is just a separator and its own name, and the
    // parameter's alias follows from that.
    EXPECT_EQ(aliasOf(*meter.getParameters()[0]), "\\Meter 7");
    EXPECT_EQ(meter.getParameters()[0]->getGroup(), 2);

    meter.writeFactorySetup(3);
    CProjectDriveFolder other;
    meter.shallowCopy(other);
    // The message service is global, so it is taken out before the test ends; otherwise later
    // tests would report to this script. No pending message means that both calls above showed
    // their box.
    gui::setMessageService(nullptr);
    EXPECT_EQ(boxes->pending(), 0u);
    // Neither call changed the folder: shallowCopy from an empty folder left both parameters and
    // the name in place.
    EXPECT_EQ(meter.getParameters().size(), 2u);
    EXPECT_EQ(meter.getName(), "Meter 7");
}

TEST(DriveFolder, RenamingTheMeterGivesEveryParameterAndProxyTheNewPath)
{
    MeterProject p;
    CProjectDriveFolder& meter = p.addMeter("\\root\\Project", "Meter 1", "korrin_mf10_v103.dsc");
    // The reference is taken before the rename and used after it, so the checks below also show
    // that renaming keeps the parameter objects and does not rebuild them.
    gui::CParameter& unit = *meter.getParameters().front();
    // The message carries the full old path but only the new last name, so the parent part of the
    // path stays as it is.
    p.project.tree.notify(gui::CMessageRenameFolder(typeid(MeterProject), "\\root\\Project\\Meter 1", "Meter 2"));

    EXPECT_EQ(aliasOf(unit), "\\root\\Project\\Meter 2");
    // Both lookups use the new path, so they succeed only if the tree itself was renamed and not
    // just the aliases.
    CParameterFolder& all = p.parameterFolder("\\root\\Project\\Meter 2\\All Parameters");
    CParameterFolder& main = p.parameterFolder("\\root\\Project\\Meter 2\\All Parameters\\Main");
    // The unit parameter is first in both folders, so index 0 reaches it through two separate
    // proxies. Each proxy stores an alias of its own and has to be updated on its own.
    for (CParameterFolder* folder : {&all, &main}) {
        auto& proxy = dynamic_cast<CParameterProxy&>(folder->getParameter(0));
        EXPECT_EQ(proxy.getAlias(), "\\root\\Project\\Meter 2");
        EXPECT_EQ(&proxy.getParameter(), &unit);
    }
}

// A rename above meters: their parameters, the proxies below them and the
// proxies elsewhere that name them all follow, resolved or not; other
// meters' proxies are left alone.
TEST(DriveFolder, RenamingAFolderAboveMetersMovesEveryAliasBelowTheOldPath)
{
    MeterProject p;
    p.project.create(typeid(gui::CGenericFolder), "\\root\\Project", "Plant");
    // "Plant 2" begins with the text of "Plant". A plain prefix comparison of paths would turn it
    // into "Hall 2"; the match has to end at a path separator.
    p.project.create(typeid(gui::CGenericFolder), "\\root\\Project", "Plant 2");
    CProjectDriveFolder& inPlant = p.addMeter("\\root\\Project\\Plant", "Meter A", "korrin_mf10_v103.dsc");
    CProjectDriveFolder& elsewhere = p.addMeter("\\root\\Project\\Plant 2", "Meter B", "korrin_mf10_v103.dsc");
    auto& custom = dynamic_cast<CCustomParameterFolder&>(
        p.project.create(typeid(CCustomParameterFolder), "\\root\\Project\\Plant 2\\Meter B", "Picks"));
    auto toA = std::make_unique<CParameterProxy>();
    // The path is written in another letter case than the tree uses. It must still count as lying
    // below "Plant", and after the rename the alias shows the tree's own spelling, "Project"
    // included.
    toA->setTarget("\\root\\project\\plant\\Meter A", "4");
    custom.addParameter(std::move(toA));
    // This proxy gets an alias but no parameter ID, and the meter it names does not exist. Its
    // alias must follow the rename although there is nothing to resolve.
    auto toGone = std::make_unique<CParameterProxy>();
    toGone->renameAlias("\\root\\Project\\Plant\\Gone");
    custom.addParameter(std::move(toGone));
    // A copy of a parameter of "Meter B" serves as the counterexample whose alias must not change.
    // addParameter takes each proxy over by unique_ptr.
    custom.addParameter(std::make_unique<CParameterProxy>(*elsewhere.getParameters().front()));

    p.project.tree.notify(gui::CMessageRenameFolder(typeid(MeterProject), "\\root\\Project\\Plant", "Hall"));

    EXPECT_EQ(aliasOf(*inPlant.getParameters().front()), "\\root\\Project\\Hall\\Meter A");
    EXPECT_EQ(dynamic_cast<CParameterProxy&>(
                  p.parameterFolder("\\root\\Project\\Hall\\Meter A\\All Parameters").getParameter(0))
                  .getAlias(),
              "\\root\\Project\\Hall\\Meter A");
    auto& first = dynamic_cast<CParameterProxy&>(custom.getParameter(0));
    EXPECT_EQ(first.getAlias(), "\\root\\Project\\Hall\\Meter A");
    // The proxy still resolves after the rename, to the very object the meter owns.
    EXPECT_EQ(&first.getParameter(), inPlant.getParameters().front().get());
    EXPECT_EQ(dynamic_cast<CParameterProxy&>(custom.getParameter(1)).getAlias(), "\\root\\Project\\Hall\\Gone");
    EXPECT_EQ(dynamic_cast<CParameterProxy&>(custom.getParameter(2)).getAlias(), "\\root\\Project\\Plant 2\\Meter B");
    EXPECT_EQ(aliasOf(*elsewhere.getParameters().front()), "\\root\\Project\\Plant 2\\Meter B");

    // Saved, the custom folder names the meters by their new paths.
    const std::string record = storedRecord(custom);
    // In the record a tab separates the alias from the parameter ID. The second proxy has no ID,
    // so two tabs follow its alias directly.
    EXPECT_NE(record.find("\\root\\Project\\Hall\\Meter A\t4\t"), std::string::npos) << record;
    EXPECT_NE(record.find("\\root\\Project\\Hall\\Gone\t\t"), std::string::npos) << record;
}

TEST(DriveFolder, AMeterAddedWithItsParametersTakesItsPathInTheTreeAsAlias)
{
    MeterProject p;
    auto meter = std::make_unique<CProjectDriveFolder>();
    // The parameter is created while the meter stands outside any tree, so its alias cannot yet
    // hold the final path. Adding the folder has to refresh it.
    meter->createParameter("Damping", 1, true, 1, 1);
    auto* added = meter.get();
    p.project.tree.notify(gui::CMessageAddFolder(typeid(MeterProject), meter.get(), "\\root\\Project", "Meter 9"));
    // The tree owns the folder once the message is handled, so the unique_ptr gives it up without
    // deleting it. The raw pointer taken before stays usable for the check.
    meter.release();
    EXPECT_EQ(aliasOf(*added->getParameters().front()), "\\root\\Project\\Meter 9");
}

TEST(DriveFolder, WalksCollectTheRequestsOfMetersBelowGenericFoldersOnly)
{
    MeterProject p;
    p.project.create(typeid(gui::CGenericFolder), "\\root\\Project", "Plant");
    p.addMeter("\\root\\Project", "Top", "korrin_mf10_v103.dsc");
    p.addMeter("\\root\\Project\\Plant", "Inner", "request_matrix.dsc");
    auto& project = dynamic_cast<gui::CProjectFolder&>(p.project.project());
    auto& plant = dynamic_cast<gui::CGenericFolder&>(p.folder("\\root\\Project\\Plant"));

    // A device folder's list is that of "All Parameters" only: group folders
    // hang below it, not below the device. The description puts the limit
    // parameters first.
    EXPECT_EQ(idsOf(plant.collectDriveRequests(0)),
              (std::vector<std::string>{"10001", "10011", "10031", "1", "11", "31"}));
    EXPECT_EQ(idsOf(plant.collectDriveRequests(1)),
              (std::vector<std::string>{"10011", "10021", "10031", "11", "21", "31"}));
    // The walk goes down into "Plant" in child order. That folder was created before "Top", so the
    // requests of "Inner" come first and the 4 of "Top" last.
    EXPECT_EQ(idsOf(project.collectParameters(0)),
              (std::vector<std::string>{"10001", "10011", "10031", "1", "11", "31", "4"}));
    // Each collected request carries the setup it was asked for, not just the parameter's ID.
    for (const gui::CSetupParameter& request : project.collectParameters(1))
        EXPECT_EQ(request.getSetup(), 1);
}

} // namespace
} // namespace project_test

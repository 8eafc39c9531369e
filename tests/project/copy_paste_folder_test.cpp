/*
 * Copies folders of a real project tree into a clipboard file, pastes them back under various
 * parents and inspects the resulting tree, file and messages. FolderPasteTest supplies a project
 * with a meter, a custom folder of parameter proxies and an empty folder as a second target. Its
 * copyFolders() calls write the file that pasteFolders() later reads, so a test can delete the
 * original or damage the file between the two. A scripted message service answers questions and
 * records what was shown. The tests at the end need no fixture; they cover unique names, the
 * clipboard directory and pasting of setup values.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "application_locale.h"
#include "copy_paste_folder_container.h"
#include "custom_parameter_folder.h"
#include "delete_visitor.h"
#include "folder_test_support.h"
#include "folder_tree.h"
#include "generic_folder.h"
#include "message_create_folder.h"
#include "message_rename_folder.h"
#include "meter_test_support.h"
#include "parameter_proxy.h"
#include "property_float_value.h"
#include "project_drive_folder.h"
#include "scripted_message_service.h"
#include "setup_value_paste.h"

namespace {

using gui::CCopyPasteFolderContainer;
using gui::CProjectDriveFolder;
using gui::IFolder;
using project_test::MeterProject;
using project_test::TemporaryDirectory;

const std::string kProject = "\\root\\Project";

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened also reads as an
// empty string, so an empty result alone does not prove that the file exists.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Replaces the whole content, so a shorter text leaves no tail of the old one behind.
void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

std::string setup1(gui::IParameter& parameter)
{
    return parameter.getProperty("Setup 1", gui::applicationLocale()).getString();
}

// The ID must belong to a parameter of this meter, as the lookup result is used without a check.
// The text goes through the property's own setString(), under the application's locale.
void setSetup1(CProjectDriveFolder& meter, const std::string& id, const std::string& text)
{
    meter.findParameterID(id)->getProperty("Setup 1", gui::applicationLocale()).setString(text);
}

// The minimum of a parameter's "Setup 1", which a "#ID" limit links to
// another parameter.
float minimumOf(CProjectDriveFolder& meter, const std::string& id)
{
    auto* value = dynamic_cast<gui::CPropertyFloatValue*>(
        meter.findParameterID(id)->getProperty("Setup 1", gui::applicationLocale()).getValue());
    // The pointer cast gives null for any other value type; throwing turns that into a readable
    // test failure instead of a crash.
    if (value == nullptr)
        throw std::logic_error("not a float value");
    return value->getMinimum();
}

// Every proxy of the parameter folders below `folder`.
void collectProxies(const IFolder& folder, std::vector<gui::CParameterProxy*>& proxies)
{
    // Only a parameter folder contributes proxies, but the recursion below runs for every kind of
    // folder, so nested ones are found too. Parameters that are not proxies are passed over. The
    // collected pointers are borrowed from the folders and must not outlive them.
    if (const auto* parameters = dynamic_cast<const gui::CParameterFolder*>(&folder))
        for (const auto& parameter : parameters->getParameterList())
            if (auto* proxy = dynamic_cast<gui::CParameterProxy*>(parameter.get()))
                proxies.push_back(proxy);
    for (const IFolder* child : folder.getChildren())
        collectProxies(*child, proxies);
}

// A project with meter A (the large sample description: "#ID" limits and a
// unit link), its parameter folders and a custom folder holding three of its
// parameters; the copies go to a file of the test's own directory.
class FolderPasteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the project is filled, so that messages from the setup itself already
        // reach the script.
        gui::setMessageService(messages);
        messages->answerAll(gui::MessageAnswer::Ok);
        meter = &p.addMeter(kProject, "A", "korrin_mf32_v205.dsc");
        p.project.tree.notify(gui::CMessageCreateFolder(typeid(FolderPasteTest), typeid(gui::CCustomParameterFolder),
                                                        kProject + "\\A", "Picks", persona::CParameterGroup(-1)));
        // The reference cast throws if the message created a folder of another kind, which stops
        // the setup at once.
        auto& picks = dynamic_cast<gui::CCustomParameterFolder&>(p.folder(kProject + "\\A\\Picks"));
        for (const std::string id : {"12", "20", "10020"}) {
            auto proxy = std::make_unique<gui::CParameterProxy>();
            proxy->setTarget(kProject + "\\A", id);
            picks.addParameter(std::move(proxy));
        }
        // Parameter 10020 supplies the lower limit of parameter 20, so the minimum of 20 is 1 in
        // the original and in each fresh copy. Later tests compare against that value.
        setSetup1(*meter, "10020", "1");
        setSetup1(*meter, "20020", "1000");
        p.project.tree.notify(gui::CMessageCreateFolder(typeid(FolderPasteTest), typeid(gui::CGenericFolder), kProject,
                                                        "Plant", persona::CParameterGroup(-1)));
    }
    // Takes the service out again, so the next test does not start with this one's script.
    void TearDown() override { gui::setMessageService(nullptr); }

    CProjectDriveFolder& meterAt(const std::string& path) { return dynamic_cast<CProjectDriveFolder&>(p.folder(path)); }

    // Every proxy below the copy reaches a parameter of the copy itself.
    void expectProxiesReachOwnParameters(CProjectDriveFolder& copy)
    {
        // Parameters are compared by address. A proxy still bound to the original meter would find
        // a parameter with the same ID, and only its address gives it away.
        std::set<const gui::CParameter*> own;
        for (const auto& parameter : copy.getParameters())
            own.insert(parameter.get());
        std::vector<gui::CParameterProxy*> proxies;
        collectProxies(copy, proxies);
        // Picks alone accounts for three proxies, so more than three means that other parameter
        // folders were copied as well. It also keeps the loop below from passing on an empty list.
        ASSERT_GT(proxies.size(), 3u);
        for (gui::CParameterProxy* proxy : proxies) {
            // The alias is the path of the meter that a proxy belongs to, so pasting has to
            // rewrite it to the path of the copy.
            EXPECT_EQ(proxy->getAlias(), IFolder::getPath(&copy));
            EXPECT_EQ(own.count(&proxy->getParameter()), 1u)
                << "proxy of " << proxy->getId() << " below " << IFolder::getPath(&copy);
        }
    }

    std::shared_ptr<testing_support::CScriptedMessageService> messages =
        std::make_shared<testing_support::CScriptedMessageService>();
    MeterProject p;
    // Borrowed from the project tree and set in SetUp(). It dangles once the meter is deleted, so
    // a test that does this clears it.
    CProjectDriveFolder* meter = nullptr;
    TemporaryDirectory directory;
    // Built from the directory's path, so it has to stay declared after the directory.
    std::filesystem::path file = directory.path() / "copy.tmp";
};

TEST_F(FolderPasteTest, CopiesGetCountedNamesAndTheirOwnParameters)
{
    CCopyPasteFolderContainer container(file.string());
    ASSERT_TRUE(container.copyFolders({meter}));
    IFolder& project = p.folder(kProject);

    // The same file serves all three pastes; a paste does not use up the copy. Beside the original
    // the name A is taken, which gives the counts 1 and 2, while under Plant it is free and stays
    // A.
    ASSERT_EQ(container.pasteFolders(project).size(), 1u);
    ASSERT_EQ(container.pasteFolders(project).size(), 1u);
    ASSERT_EQ(container.pasteFolders(p.folder(kProject + "\\Plant")).size(), 1u);
    CProjectDriveFolder& copy1 = meterAt(kProject + "\\Copy (1) of A");
    CProjectDriveFolder& copy2 = meterAt(kProject + "\\Copy (2) of A");
    CProjectDriveFolder& inPlant = meterAt(kProject + "\\Plant\\A");
    for (CProjectDriveFolder* copy : {&copy1, &copy2, &inPlant}) {
        SCOPED_TRACE(IFolder::getPath(copy));
        // Only the text from the first bracket on is compared, so what stands before it may differ
        // between a copy and its original.
        EXPECT_EQ(project_test::describe(*copy).substr(project_test::describe(*copy).find('[')),
                  project_test::describe(*meter).substr(project_test::describe(*meter).find('[')));
        expectProxiesReachOwnParameters(*copy);
    }

    // A copy's limit parameter limits only that copy.
    setSetup1(copy1, "10020", "50");
    // Raising 10020 in the first copy lifts the minimum of its parameter 20 to 50. The original
    // and the other copies must keep the 1 from SetUp(); a limit still linked across meters would
    // show 50 there too.
    EXPECT_FLOAT_EQ(minimumOf(copy1, "20"), 50.0f);
    for (CProjectDriveFolder* other : {meter, &copy2, &inPlant})
        EXPECT_FLOAT_EQ(minimumOf(*other, "20"), 1.0f) << IFolder::getPath(other);
    // The unit link follows the copy's own unit parameter.
    const std::string unitBefore =
        meter->findParameterID("20")->getProperty("Unit", gui::applicationLocale()).getString();
    // Parameter 12 supplies the unit of parameter 20. The change in the second copy must show
    // there and leave the original's unit as it was read before.
    setSetup1(copy2, "12", "l/h");
    EXPECT_EQ(copy2.findParameterID("20")->getProperty("Unit", gui::applicationLocale()).getString(), "l/h");
    EXPECT_EQ(meter->findParameterID("20")->getProperty("Unit", gui::applicationLocale()).getString(), unitBefore);
    EXPECT_EQ(messages->shown().size(), 0u);
}

TEST_F(FolderPasteTest, APasteWorksAfterTheOriginalMeterWasDeleted)
{
    CCopyPasteFolderContainer container(file.string());
    ASSERT_TRUE(container.copyFolders({meter}));
    // Visiting the meter only registers it for deletion; onDelete() asks and then deletes. The
    // scripted answer therefore has to change from Ok to Yes before that call.
    gui::CDeleteVisitor remover(p.project.tree);
    meter->accept(remover);
    messages->answerAll(gui::MessageAnswer::Yes); // the meter goes after its question
    remover.onDelete();
    meter = nullptr;
    ASSERT_EQ(IFolder::getChildCount(&p.folder(kProject)), 1u); // Plant

    // With the original gone, the content can come only from the file. The name A is free again,
    // so the first paste takes it and the second becomes "Copy (1) of A".
    ASSERT_EQ(container.pasteFolders(p.folder(kProject)).size(), 1u);
    ASSERT_EQ(container.pasteFolders(p.folder(kProject)).size(), 1u);
    expectProxiesReachOwnParameters(meterAt(kProject + "\\A"));
    expectProxiesReachOwnParameters(meterAt(kProject + "\\Copy (1) of A"));
}

TEST_F(FolderPasteTest, PastingACountedCopyBesideItselfCountsOn)
{
    CCopyPasteFolderContainer container(file.string());
    p.project.tree.notify(gui::CMessageRenameFolder(typeid(FolderPasteTest), kProject + "\\A", "Copy (3) of A"));
    CProjectDriveFolder& third = meterAt(kProject + "\\Copy (3) of A");
    ASSERT_TRUE(container.copyFolders({&third}));
    // The taken name already carries a count, so the count goes on from 3 to 4 instead of a second
    // prefix being put in front.
    ASSERT_EQ(container.pasteFolders(p.folder(kProject)).size(), 1u);
    expectProxiesReachOwnParameters(meterAt(kProject + "\\Copy (4) of A"));
}

TEST_F(FolderPasteTest, SaveLoadSaveOfPastedMetersGivesTheSameBytes)
{
    CCopyPasteFolderContainer container(file.string());
    // Two folders are copied together, and the second paste puts a copy of Plant into Plant
    // itself, so the saved project holds nested copies too.
    ASSERT_TRUE(container.copyFolders({meter, &p.folder(kProject + "\\Plant")}));
    container.pasteFolders(p.folder(kProject));
    container.pasteFolders(p.folder(kProject + "\\Plant"));
    std::ostringstream first;
    p.project.tree.saveProject(first);

    // Loads into a separate project, so nothing left from the first tree can hide something
    // missing in the saved bytes.
    MeterProject other;
    std::istringstream in(first.str());
    other.project.tree.loadProject(in);
    std::ostringstream second;
    other.project.tree.saveProject(second);
    EXPECT_EQ(second.str(), first.str());
    // Without this check the comparison would also hold if both pastes had done nothing.
    EXPECT_NE(first.str().find("Copy (1) of A"), std::string::npos);
}

// A clipboard file that cannot be read whole pastes nothing of the damaged
// subtree and says why.
TEST_F(FolderPasteTest, ADamagedClipboardFilePastesNothingAndSaysSo)
{
    struct Case {
        std::string name;
        std::function<void(const std::filesystem::path&)> damage;
    };
    const std::vector<Case> cases = {
        {"truncated", [](const auto& path) { writeFile(path, readFile(path).substr(0, readFile(path).size() / 2)); }},
        {"cut after a record", [](const auto& path) { writeFile(path, readFile(path).substr(0, 40)); }},
        {"missing", [](const auto& path) { std::filesystem::remove(path); }},
        {"unknown type name",
         [](const auto& path) {
             // The file starts with the type name of the first folder, ended by a TAB. Replacing
             // just that part leaves the records intact, so the unknown type is the only damage.
             std::string bytes = readFile(path);
             bytes.replace(0, bytes.find('\t'), "class gui::CNoSuchFolder");
             writeFile(path, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCopyPasteFolderContainer container(file.string());
        // Each case copies anew, because the case before it has spoiled or removed the file.
        ASSERT_TRUE(container.copyFolders({meter}));
        c.damage(file);
        const std::string before = project_test::describe(*p.project.tree.getRoot());
        // Messages add up over the cases, so each one checks for exactly one more than before.
        const std::size_t shownBefore = messages->shown().size();
        EXPECT_TRUE(container.pasteFolders(p.folder(kProject + "\\Plant")).empty());
        EXPECT_EQ(project_test::describe(*p.project.tree.getRoot()), before);
        ASSERT_EQ(messages->shown().size(), shownBefore + 1);
        EXPECT_NE(messages->shown().back().text.find("Could not paste"), std::string::npos);
        EXPECT_NE(messages->shown().back().text.find(file.string()), std::string::npos);
    }
}

TEST_F(FolderPasteTest, ACopyThatCannotWriteItsFileIsReportedAndPastesNothing)
{
    // A plain file stands where the path needs a directory, so creating the clipboard file below
    // it fails whatever rights the user has.
    writeFile(directory.path() / "plain", "a file, not a directory");
    CCopyPasteFolderContainer container((directory.path() / "plain" / "copy.tmp").string());
    EXPECT_FALSE(container.copyFolders({meter}));
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_NE(messages->shown().back().text.find("Could not copy"), std::string::npos);
    const std::string before = project_test::describe(*p.project.tree.getRoot());
    // After a failed copy the container has nothing to paste: the result is empty and the tree
    // stays the same.
    EXPECT_TRUE(container.pasteFolders(p.folder(kProject)).empty());
    EXPECT_EQ(project_test::describe(*p.project.tree.getRoot()), before);
}

TEST_F(FolderPasteTest, TheFileHoldsTypeNamesAndRecordsInPreOrderAndIsEmptiedWithTheContainer)
{
    {
        CCopyPasteFolderContainer container(file.string());
        ASSERT_TRUE(container.copyFolders({&p.folder(kProject + "\\Plant")}));
        std::string expected =
            "class gui::CGenericFolder\t" + project_test::storedRecord(p.folder(kProject + "\\Plant"));
        EXPECT_EQ(readFile(file), expected);
        // The root of the shape is no folder itself; its children are the copied folders, here
        // just one.
        ASSERT_EQ(container.getShape().children.size(), 1u);
        EXPECT_EQ(container.getShape().children[0]->typeName, "class gui::CGenericFolder");
    }
    // The container's destructor empties the file but does not delete it. Existence is checked on
    // its own because readFile() returns an empty string for a missing file as well.
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(readFile(file), "");
}

// The clipboard may take a new container before or after the old one goes:
// the old one never empties a file that holds the new copy.
TEST_F(FolderPasteTest, AnOldContainerLeavesANewerCopyInTheFile)
{
    // Held by pointer so that the test decides when it is destroyed: after the newer container has
    // written to the same path.
    auto older = std::make_unique<CCopyPasteFolderContainer>(file.string());
    ASSERT_TRUE(older->copyFolders({&p.folder(kProject + "\\Plant")}));
    CCopyPasteFolderContainer newer(file.string());
    ASSERT_TRUE(newer.copyFolders({meter}));
    const std::string copied = readFile(file);
    // The older destructor runs while the file holds the newer copy and must leave it alone,
    // unlike a container whose own copy is still there.
    older.reset();
    EXPECT_EQ(readFile(file), copied);
    ASSERT_EQ(newer.pasteFolders(p.folder(kProject + "\\Plant")).size(), 1u);
    expectProxiesReachOwnParameters(meterAt(kProject + "\\Plant\\A"));
    EXPECT_TRUE(messages->shown().empty());
}

// Pasting a folder into its own subtree again and again would grow a tree no
// project file takes: a paste whose deepest folder would lie too deep is
// refused whole, with a message, before anything is pasted.
TEST_F(FolderPasteTest, APasteDeeperThanASaveTakesIsRefusedWithAMessage)
{
    // A pair of folders to copy (two levels), and a chain below "Plant"
    // (level 2) down to level 127.
    p.project.tree.notify(gui::CMessageCreateFolder(typeid(FolderPasteTest), typeid(gui::CGenericFolder), kProject,
                                                    "Pair", persona::CParameterGroup(-1)));
    p.project.tree.notify(gui::CMessageCreateFolder(typeid(FolderPasteTest), typeid(gui::CGenericFolder),
                                                    kProject + "\\Pair", "Inner", persona::CParameterGroup(-1)));
    std::vector<IFolder*> chain = {&p.folder(kProject + "\\Plant")};
    // Adds one folder per level, each inside the one before. The chain then runs from level 2 to
    // level 127, so its last two entries are levels 126 and 127.
    for (int level = 3; level <= gui::CFolderTree::kMaxFolderNesting - 1; ++level)
        chain.push_back(IFolder::createUniqueChild(chain.back(), typeid(gui::CGenericFolder), "L"));
    IFolder& level127 = *chain.back();
    IFolder& level126 = *chain[chain.size() - 2];
    CCopyPasteFolderContainer container(file.string());
    ASSERT_TRUE(container.copyFolders({&p.folder(kProject + "\\Pair")}));

    // Below level 127, Pair would land on 128 and Inner on 129. Pair alone would fit, but the
    // paste is judged by its deepest folder and adds nothing.
    EXPECT_TRUE(container.pasteFolders(level127).empty());
    EXPECT_TRUE(level127.getChildren().empty());
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text,
              "Folders nested deeper than 128 levels cannot be saved: no folder was added here.");
    EXPECT_EQ(messages->shown()[0].icon, gui::MessageIcon::Warning);

    ASSERT_EQ(container.pasteFolders(level126).size(), 1u) << "the pair reaches level 128 exactly";
    // Still one message, the earlier refusal: the paste that just fits is silent.
    EXPECT_EQ(messages->shown().size(), 1u);
    std::ostringstream saved;
    // Saving confirms that the limit used by the paste agrees with the one used by the save.
    EXPECT_NO_THROW(p.project.tree.saveProject(saved));
}

TEST(FolderCopyNames, CountsFromTheNamesOwnCount)
{
    project_test::ProjectTree t;
    for (const std::string name : {"A", "Copy (1) of A", "Copy (3) of A", "Copy of B", "Copy (x) of C"})
        t.create(typeid(gui::CGenericFolder), kProject, name);
    IFolder& project = t.project();
    struct Case {
        std::string name;
        std::string unique;
    };
    // A free name stays as it is, even a counted one such as "Copy (7) of Z". A taken one gets the
    // next free count: A finds 1 taken and uses 2, although 3 exists. The comparison ignores case,
    // so "a" collides with A but keeps its spelling. Names without a number in the brackets, such
    // as "Copy (x) of C", count as plain names and get a whole new prefix.
    for (const Case& c : std::vector<Case>{{"B", "B"},
                                           {"a", "Copy (2) of a"},
                                           {"A", "Copy (2) of A"},
                                           {"Copy (1) of A", "Copy (2) of A"},
                                           {"Copy (3) of A", "Copy (4) of A"},
                                           {"Copy (7) of Z", "Copy (7) of Z"},
                                           {"Copy of B", "Copy (1) of Copy of B"},
                                           {"Copy (x) of C", "Copy (1) of Copy (x) of C"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CCopyPasteFolderContainer::makeUniqueName(project, c.name), c.unique);
    }
}

TEST(FolderClipboardDirectory, TheNamedDirectoryHoldsTheFileNeverTheCurrentOne)
{
    TemporaryDirectory directory;
    // The setting is shared by containers created without a path, so it has to be made before they
    // are constructed.
    CCopyPasteFolderContainer::setClipboardDirectory(directory.path().string());
    EXPECT_EQ(CCopyPasteFolderContainer().getFilePath(), (directory.path() / "copy.tmp").string());
    // Drops the named directory, which brings back the fallback checked below and keeps this
    // test's temporary directory from reaching later tests.
    CCopyPasteFolderContainer::setClipboardDirectory({});
    const std::string fallback = CCopyPasteFolderContainer().getFilePath();
    // A leading slash means an absolute path, so the place of the file does not shift with the
    // current directory.
    EXPECT_EQ(fallback.front(), '/');
    EXPECT_NE(std::filesystem::path(fallback).parent_path(), std::filesystem::current_path());
}

// A paste of values into a parameter without per-setup values sets the
// setup properties it has (here only "Setup 1") and skips the ones it lacks.
TEST(ParameterPasteWithoutSetups, SetsSetupOneAndDoesNotThrow)
{
    MeterProject p;
    CProjectDriveFolder& meter = p.addMeter(kProject, "M", "korrin_mf32_v205.dsc");
    gui::IParameter& source = *meter.findParameterID("20");
    ASSERT_TRUE(source.hasSetups());
    source.getProperty("Setup 1", gui::applicationLocale()).setString("7");
    // Built bare and given a single property, so the target lacks the other setup properties that
    // the source has.
    gui::CParameter target(0, false, 0);
    target.addProperty(source.getProperty("Setup 1", gui::applicationLocale()));
    // Differs from the source's 7, so the final check can pass only if the paste itself wrote the
    // value. It also must not change the source, from which the paste reads.
    target.getProperty("Setup 1", gui::applicationLocale()).setString("3");
    EXPECT_NO_THROW(gui::pasteSetupValues(gui::identitySetupMap(), {1}, source, target, gui::applicationLocale()));
    EXPECT_EQ(setup1(target), "7");
}

} // namespace

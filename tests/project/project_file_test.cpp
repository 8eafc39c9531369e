/*
 * Checks how a folder tree is written to and read from the tab-separated project format: a
 * version, then one record per folder in pre-order, each with its child count. Tests feed in
 * golden files or byte strings, often through a load message, and judge the result by the
 * describe() text, the bytes saved again and the messages observers received. LoadFixture keeps a
 * picture of the tree and its selection, and expectRefused compares with that picture after a
 * failed load. A test that loads something successfully must therefore refresh the picture before
 * it expects a refusal. Further tests cover the nesting bound, subtree loading and replacing, the
 * class lookup by name, and whole documents with meters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "busy_animation_recorder.h"
#include "document.h"
#include "drive_folder.h"
#include "factory.h"
#include "file_folder.h"
#include "folder_test_support.h"
#include "folder_tree.h"
#include "generic_folder.h"
#include "message_add_folder.h"
#include "message_create_folder.h"
#include "message_load_project.h"
#include "message_selection_change_folder.h"
#include "modbus_driver_folder.h"
#include "project_folder.h"
#include "parameter.h"
#include "property_order_project.h"
#include "record_io.h"

namespace gui {
namespace {

namespace fs = std::filesystem;

using project_test::BusyAnimationRecorder;
using project_test::describe;
using project_test::ProjectTree;
using project_test::TemporaryDirectory;

// Both texts are compared in full, spelling included, so they have to change together with the
// texts that are thrown.
constexpr const char* kVersionError = "CFolderTree::notify() -- incompatiable document version";
constexpr const char* kUnknownClass = "CFactory::createFolder -- invalid folder type specified";

// Empty because only its typeid is used, as the first argument of the messages the tests send.
struct TestView {};

fs::path golden(const std::string& name)
{
    return fs::path(CALVORA_TEST_DATA_DIR) / "projects" / name;
}

std::string bytesOf(const fs::path& path)
{
    // Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string
    // rather than an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string savedProject(CFolderTree& tree)
{
    std::ostringstream os;
    tree.saveProject(os);
    return os.str();
}

// "<count>\t" then `count` generic folders named "L<level>", each holding the
// next: a chain of nested folders below a project folder of `levels` levels
// in all.
std::string nestedProject(int levels)
{
    // The first "1" is the version; each later leading "1" is the child count of the folder before
    // it, and the final "0" closes the deepest one. For levels = 3 the records are Project, L2 and
    // L3, followed by "0\t".
    std::string file = "1\tCProjectFolder\tProject\t0\t";
    for (int level = 2; level <= levels; ++level)
        file += "1\tCGenericFolder\tL" + std::to_string(level) + "\t0\t";
    return file + "0\t";
}

// The hand-written files in tests/data/projects and the tree each holds.
struct GoldenFile {
    const char* name;
    // The describe() text of the project folder, not of the root: "+" or "-" is the expanded flag,
    // parentheses hold a file folder's links, and brackets hold the children with a comma after
    // each.
    const char* tree;
};

// The load test picks modbus_driver.cvz by its index 2, so new entries belong at the end.
const GoldenFile kGoldenFiles[] = {
    {"empty.cvz", "CProjectFolder:Project-[]"},
    {"generic_file_folders.cvz", "CProjectFolder:Project+[CGenericFolder:Manuals+[CFileFolder:Sensor sheets-(/srv/flow/"
                                 "sheet one.pdf;/srv/flow/Z\xc3\xa4hler-2.txt;)[],CFileFolder:Certificates+()[],],]"},
    {"modbus_driver.cvz", "CProjectFolder:Project+[CModbusDriverFolder:Modbus RTU+[CGenericFolder:Found on the bus-[],"
                          "],CGenericFolder:Hall 2-[],]"},
    {"device_subtree.cvz", "CProjectFolder:Project+[CGenericFolder:Plant+[CProjectDriveFolder:Meter 1+["
                           "CProjectParameterFolder:All Parameters+[CProjectParameterFolder:Setup-[],],],],"
                           "CCustomParameterFolder:Favourites-[],]"},
};

// How a refused load must fail.
enum class Family {
    Version,      // std::runtime_error, the version text
    Damaged,      // std::runtime_error "<Class>::load -- <reason>"
    UnknownClass, // std::out_of_range, the factory's text
};

// A project with content of its own, a selected folder inside it, and the
// busy animation watched: the state a refused load must leave as it was.
struct LoadFixture : ProjectTree {
    LoadFixture()
    {
        create(typeid(CGenericFolder), "\\root\\Project", "Old");
        // The selection lies inside the old project, so a load that dropped the old folders too
        // early would also lose this one.
        current = &create(typeid(CFileFolder), "\\root\\Project\\Old", "Old files");
        tree.setCurrentFolder(current);
        // Taken last, when the tree is complete, and from the root, so that a second project
        // folder beside the first would show as well.
        before = describe(*tree.getRoot());
    }

    // Writes `bytes` to a file and sends the load message for it.
    void load(const std::string& bytes)
    {
        const fs::path file = dir.path() / "project.cvz";
        {
            // The inner block closes the stream, so the bytes are in the file before the message
            // makes the tree read it. The same file name serves each load, hence the truncation.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        tree.notify(CMessageLoadProject(typeid(TestView), file.string()));
    }

    // Loads `bytes`, which must be refused with `family`; nothing may have
    // changed and nobody may have heard of it.
    void expectRefused(const std::string& bytes, Family family)
    {
        // Callers run this in loops on one fixture, so the counters start afresh and the checks
        // below see this load alone.
        busy.starts = busy.stops = 0;
        try {
            load(bytes);
            // Records the failure without leaving the function, so the checks after the handlers
            // still run.
            ADD_FAILURE() << "loaded";
        } catch (const std::out_of_range& error) {
            // std::out_of_range derives from std::logic_error, not std::runtime_error, so the two
            // handlers do not overlap. An exception of another kind leaves the function and fails
            // the test.
            EXPECT_EQ(family, Family::UnknownClass) << error.what();
            EXPECT_STREQ(error.what(), kUnknownClass);
        } catch (const std::runtime_error& error) {
            const std::string text = error.what();
            // The version text must match exactly; for damage only the "::load -- " part is looked
            // for, since class and reason vary. A load expected to fail with UnknownClass also
            // fails the check in the else branch.
            if (family == Family::Version)
                EXPECT_EQ(text, kVersionError);
            else
                EXPECT_TRUE(family == Family::Damaged && text.find("::load -- ") != std::string::npos) << text;
        }
        EXPECT_EQ(describe(*tree.getRoot()), before);
        // Compares the pointer, so a rebuilt tree that merely looks the same would not pass.
        EXPECT_EQ(tree.getCurrentFolder(), current);
        EXPECT_TRUE(observer.seen.empty());
        EXPECT_EQ(modifiedCount(), 0);
        EXPECT_EQ(busy.starts, 1);
        // The animation has to stop even though the load ended in an exception.
        EXPECT_EQ(busy.stops, 1);
    }

    BusyAnimationRecorder busy;
    TemporaryDirectory dir;
    // Borrowed: the tree owns the folder. After a successful load it points to a destroyed folder
    // until a test sets it again.
    IFolder* current = nullptr;
    std::string before;
};

TEST(ProjectFileTest, EachGoldenFileLoadsAndSavesToTheSameBytes)
{
    for (const GoldenFile& file : kGoldenFiles) {
        SCOPED_TRACE(file.name);
        ProjectTree p;
        p.tree.notify(CMessageLoadProject(typeid(TestView), golden(file.name).string()));
        // The fresh tree already had a project folder, so one child means that the loaded project
        // replaced it instead of joining it.
        ASSERT_EQ(p.tree.getRoot()->getChildren().size(), 1u);
        EXPECT_EQ(describe(p.project()), file.tree);
        EXPECT_EQ(savedProject(p.tree), bytesOf(golden(file.name)));
    }
}

TEST(ProjectFileTest, TheEmptyProjectIsWrittenAsVersionAndOneRecordWithNoChildren)
{
    ProjectTree p;
    // The fields in order are version, class name, folder name, expanded flag and child count.
    EXPECT_EQ(savedProject(p.tree), "1\tCProjectFolder\tProject\t0\t0\t");
    p.project().setExpanded(true);
    EXPECT_EQ(savedProject(p.tree), "1\tCProjectFolder\tProject\t1\t0\t");
}

TEST(ProjectFileTest, AGenericFolderWithTwoFileFoldersIsWrittenInPreOrderWithChildCounts)
{
    ProjectTree p;
    TemporaryDirectory dir;
    const std::string manual = dir.file("manual.pdf", 3);
    p.create(typeid(CGenericFolder), "\\root\\Project", "Docs");
    auto& first = dynamic_cast<CFileFolder&>(p.create(typeid(CFileFolder), "\\root\\Project\\Docs", "One"));
    p.create(typeid(CFileFolder), "\\root\\Project\\Docs", "Two");
    first.addLink(manual);

    std::ostringstream os;
    // Writes the subtree alone: the expected text starts with the class name, without the version
    // that saveProject puts in front.
    CFolderTree::saveToStructuredStorage(os, p.tree.findFolder("\\root\\Project\\Docs"));
    // Docs is collapsed with 2 children. One follows with flag 0, 1 link, the path and 0 children;
    // Two has flag 0, 0 links and 0 children. A file folder's links thus stand before its child
    // count.
    EXPECT_EQ(os.str(),
              "CGenericFolder\tDocs\t0\t2\tCFileFolder\tOne\t0\t1\t" + manual + "\t0\tCFileFolder\tTwo\t0\t0\t0\t");
}

TEST(ProjectFileTest, LoadingReplacesTheProjectSelectsItAndTellsTheObserversWithoutMarkingModified)
{
    LoadFixture f;
    // Starts at -1 so that an animation that never stopped differs from one that stopped after 0
    // messages.
    int broadcastsWhenStopped = -1;
    f.busy.onStop = [&f, &broadcastsWhenStopped] { broadcastsWhenStopped = static_cast<int>(f.observer.seen.size()); };
    const std::string path = golden("modbus_driver.cvz").string();
    // A named object, because the test checks below that the observers receive this very message
    // and not a copy.
    const CMessageLoadProject message(typeid(TestView), path);

    f.tree.notify(message);

    const IFolder* root = f.tree.getRoot();
    ASSERT_EQ(root->getChildren().size(), 1u);
    IFolder* project = root->getChildren().front();
    EXPECT_EQ(describe(*project), kGoldenFiles[2].tree);
    EXPECT_EQ(f.tree.getCurrentFolder(), project);
    EXPECT_EQ(f.modifiedCount(), 0);
    EXPECT_EQ(f.busy.starts, 1);
    EXPECT_EQ(f.busy.stops, 1);
    EXPECT_EQ(broadcastsWhenStopped, 0) << "the animation stops before the observers hear of the load";

    ASSERT_EQ(f.observer.seen.size(), 2u);
    EXPECT_EQ(f.observer.seen[0].address, &message);
    // The second message reports the selection that the load itself moved, so the tree is its
    // sender and not the view.
    EXPECT_EQ(f.observer.seen[1].type, std::type_index(typeid(CMessageSelectionChangeFolder)));
    EXPECT_EQ(f.observer.seen[1].sender, &typeid(CFolderTree));
}

// The selection message the observers get names the new project folder.
class SelectionPathObserver : public IFolderTreeObserver {
public:
    void update(const IMessage& message) override
    {
        // The pointer form of dynamic_cast gives null for other messages, so the load message is
        // passed over and only selection paths are collected.
        if (const auto* selection = dynamic_cast<const CMessageSelectionChangeFolder*>(&message))
            paths.push_back(selection->getPath());
    }
    std::vector<std::string> paths;
};

TEST(ProjectFileTest, TheSelectionAfterALoadNamesTheNewProjectFolder)
{
    LoadFixture f;
    SelectionPathObserver selections;
    f.tree.attach(&selections);
    f.load("1\tCProjectFolder\tPlant\t0\t0\t");
    EXPECT_EQ(selections.paths, std::vector<std::string>{"\\root\\Plant"});
    EXPECT_EQ(f.tree.getCurrentFolder(), f.tree.findFolder("\\root\\Plant"));
    // The tree was given a plain pointer, and the observer is destroyed before the fixture, so it
    // must be detached while both exist.
    f.tree.detach(&selections);
}

TEST(ProjectFileTest, ASecondLoadReplacesTheFirst)
{
    LoadFixture f;
    f.load(bytesOf(golden("generic_file_folders.cvz")));
    // Selects a folder deep in the first loaded project, so the second load destroys the current
    // folder and has to select the new project folder instead.
    f.tree.notify(CMessageSelectionChangeFolder(typeid(TestView), "\\root\\Project\\Manuals\\Certificates"));
    f.load(bytesOf(golden("empty.cvz")));
    EXPECT_EQ(describe(*f.tree.getRoot()), "CGenericFolder:root-[CProjectFolder:Project-[],]");
    EXPECT_EQ(f.tree.getCurrentFolder(), &f.project());
}

TEST(ProjectFileTest, AFileThatCannotBeOpenedOrWhoseVersionIsNotOneIsRefusedBeforeAnythingIsRead)
{
    LoadFixture f;
    for (const char* path : {"no such file.cvz", ""}) {
        SCOPED_TRACE(path);
        f.busy.starts = f.busy.stops = 0;
        try {
            // The checks are written out here because expectRefused goes through load(), which
            // would first create the file.
            f.tree.notify(CMessageLoadProject(typeid(TestView), (f.dir.path() / path).string()));
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), kVersionError);
        }
        EXPECT_EQ(describe(*f.tree.getRoot()), f.before);
        EXPECT_TRUE(f.observer.seen.empty());
        EXPECT_EQ(f.busy.stops, 1);
    }
    const std::string rest = "CProjectFolder\tProject\t0\t0\t";
    // Besides other numbers, these cover a missing number, trailing text after a valid 1, and a
    // value too large for 32 bits.
    for (const std::string version : {"2", "0", "-1", "", "1x", " 2", "99999999999"}) {
        SCOPED_TRACE(version);
        f.expectRefused(version + "\t" + rest, Family::Version);
    }
    // With no version at all, the class name stands where the number belongs, which counts as a
    // version error and not as damage.
    f.expectRefused(rest, Family::Version);
}

TEST(ProjectFileTest, EveryCutOfEachGoldenFileIsRefusedAndChangesNothing)
{
    LoadFixture f;
    for (const GoldenFile& file : kGoldenFiles) {
        const std::string bytes = bytesOf(golden(file.name));
        // An unreadable golden file would give no bytes, and the loop below would pass without
        // testing a single cut.
        ASSERT_GT(bytes.size(), 20u);
        // Takes each proper prefix and leaves out the full length, which would load. A cut inside
        // or right after a class name leaves the field without its TAB, so it is expected as
        // damage and not as an unknown class.
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            SCOPED_TRACE(std::string(file.name) + " cut to " + std::to_string(length));
            // Up to the version's TAB the number cannot be read.
            f.expectRefused(bytes.substr(0, length), length < 2 ? Family::Version : Family::Damaged);
        }
    }
}

TEST(ProjectFileTest, DamagedFilesAreRefusedWithTheirFamilyAndChangeNothing)
{
    struct Case {
        const char* label;
        std::string bytes;
        Family family;
    };
    // Ends just before the project's child count, so each text appended to it starts with that
    // count.
    const std::string project = "1\tCProjectFolder\tProject\t0\t";
    // The counts fail for different reasons: 4294967295 still fits in 32 unsigned bits but far
    // exceeds the records that follow, while 99999999999 does not fit at all. In the case with two
    // children the first is valid, so a folder already read must not reach the tree either. The
    // deepest nesting would exhaust the stack of a recursive reader that lacked a bound.
    const Case cases[] = {
        {"unknown class at the top", "1\tCMysteryFolder\tX\t0\t0\t", Family::UnknownClass},
        {"unknown class of a child", project + "1\tCMysteryFolder\tX\t0\t0\t", Family::UnknownClass},
        {"empty class name", project + "1\t\tX\t0\t0\t", Family::UnknownClass},
        {"known class after an unknown one", project + "2\tCGenericFolder\tA\t0\t0\tCMystery\tB\t0\t0\t",
         Family::UnknownClass},
        {"child count past the end", project + "2\tCGenericFolder\tA\t0\t0\t", Family::Damaged},
        {"child count past the end, deeper", project + "1\tCGenericFolder\tA\t0\t3\tCGenericFolder\tB\t0\t0\t",
         Family::Damaged},
        {"letter in the child count", project + "1x\tCGenericFolder\tA\t0\t0\t", Family::Damaged},
        {"letter in the expanded flag", "1\tCProjectFolder\tProject\tx\t0\t", Family::Damaged},
        {"letter in the link count", project + "1\tCFileFolder\tF\t0\t1z\t/a\t0\t", Family::Damaged},
        {"negative child count", project + "-1\t", Family::Damaged},
        {"absurd child count", project + "4294967295\tCGenericFolder\tA\t0\t0\t", Family::Damaged},
        {"child count past 32 bits", project + "99999999999\t", Family::Damaged},
        {"absurd link count", project + "1\tCFileFolder\tF\t0\t4000000000\t/a\t0\t", Family::Damaged},
        {"nesting one level too deep", nestedProject(CFolderTree::kMaxFolderNesting + 1), Family::Damaged},
        {"nesting a hundred thousand levels deep", nestedProject(100000), Family::Damaged},
    };
    // One fixture serves all the cases, so something left behind by one refusal would show up in
    // the next comparison.
    LoadFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        f.expectRefused(c.bytes, c.family);
    }
}

TEST(ProjectFileTest, NestingUpToTheBoundLoadsAndSavesAgain)
{
    LoadFixture f;
    // The bound itself is still allowed; the same text with one level more is among the refused
    // cases above.
    const std::string bytes = nestedProject(CFolderTree::kMaxFolderNesting);
    f.load(bytes);
    EXPECT_EQ(savedProject(f.tree), bytes);
}

TEST(ProjectFileTest, ATreeTooDeepToLoadAgainIsNotSaved)
{
    ProjectTree p;
    IFolder* level = &p.project();
    // The project folder is level 1, so the loop ends one level past the bound. createChild is
    // called on the folder directly because a create message to the tree would refuse that last
    // level.
    for (int depth = 2; depth <= CFolderTree::kMaxFolderNesting + 1; ++depth)
        level = level->createChild(typeid(CGenericFolder), std::string("L").append(std::to_string(depth)));
    std::ostringstream os;
    EXPECT_THROW(p.tree.saveProject(os), std::logic_error);
    EXPECT_THROW(CFolderTree::saveToStructuredStorage(os, &p.project()), std::logic_error);
    // Still empty after both attempts: the depth is checked before the first byte goes out, so no
    // partial file can result.
    EXPECT_EQ(os.str(), "");

    // Removes the deepest folder, which brings the tree back to the bound. The pointer level must
    // not be used afterwards.
    IFolder::destroyChild(level->getParent(), level);
    p.tree.saveProject(os);
    EXPECT_EQ(os.str(), nestedProject(CFolderTree::kMaxFolderNesting));
}

// The tree never builds what it could not save: a create or an add whose
// deepest folder would lie below the bound is refused, and nothing changes.
TEST(ProjectFileTest, CreatingOrAddingAFolderDeeperThanASaveTakesIsRefused)
{
    const std::string refusal = "Folders nested deeper than 128 levels cannot be saved: no folder was added here.";
    ProjectTree p;
    std::string path = "\\root\\Project";
    for (int level = 2; level <= CFolderTree::kMaxFolderNesting; ++level) {
        const std::string name = "L" + std::to_string(level);
        // Goes through the tree's message, unlike the direct createChild calls above, because the
        // refusal belongs to the tree.
        p.tree.notify(
            CMessageCreateFolder(typeid(TestView), typeid(CGenericFolder), path, name, persona::CParameterGroup(-1)));
        path += "\\" + name;
    }
    const std::string full = savedProject(p.tree);
    EXPECT_EQ(full, nestedProject(CFolderTree::kMaxFolderNesting));

    try {
        // The path now names the folder at level 128, so the new one would be at level 129.
        p.tree.notify(CMessageCreateFolder(typeid(TestView), typeid(CGenericFolder), path, "too deep",
                                           persona::CParameterGroup(-1)));
        ADD_FAILURE() << "created";
    } catch (const std::length_error& error) {
        EXPECT_EQ(error.what(), refusal);
    }
    // One folder with a child below level 127: its child would be level 129.
    const std::string level127 = path.substr(0, path.rfind('\\'));
    auto pair = std::make_unique<CGenericFolder>();
    pair->createChild(typeid(CGenericFolder), "inner");
    // Depth is counted to the lowest folder of the added subtree: pair would be at level 128,
    // still allowed, but inner would be at 129. Passing get() keeps the ownership here in case of
    // the refusal.
    EXPECT_THROW(p.tree.notify(CMessageAddFolder(typeid(TestView), pair.get(), level127, "pair")), std::length_error);
    // The refused folder is neither attached nor deleted, so the caller can use it again, as
    // happens below.
    EXPECT_EQ(pair->getParent(), nullptr);
    EXPECT_EQ(savedProject(p.tree), full);

    const std::string level126 = level127.substr(0, level127.rfind('\\'));
    // One level higher, pair lands at 127 and inner at 128, so the add succeeds. release() hands
    // the folder over to the tree.
    p.tree.notify(CMessageAddFolder(typeid(TestView), pair.release(), level126, "pair"));
    std::ostringstream os;
    EXPECT_NO_THROW(p.tree.saveProject(os));
}

TEST(ProjectFileTest, SavingWithoutAProjectFolderOrFolderOrIntoAFailedStreamThrows)
{
    // A tree made without the ProjectTree helper has no project folder to save.
    CFolderTree bare;
    std::ostringstream os;
    try {
        bare.saveProject(os);
        ADD_FAILURE() << "saved";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "CMainFrame::saveProject() -- could not save project file because the custom "
                                   "view folder was not found");
    }
    try {
        CFolderTree::saveToStructuredStorage(os, nullptr);
        ADD_FAILURE() << "saved";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "CFolderTree::saveToStructuredStorage() NULL pointer argument");
    }
    EXPECT_EQ(os.str(), "");

    ProjectTree p;
    std::ostringstream broken;
    // The stream is broken before the save starts. A failed write is a std::runtime_error, whereas
    // a missing folder above is a std::logic_error, so callers can tell the two apart.
    broken.setstate(std::ios::badbit);
    EXPECT_THROW(p.tree.saveProject(broken), std::runtime_error);
}

TEST(ProjectFileTest, AnyNonZeroFlagReadsAsExpandedAndIsSavedAsOne)
{
    LoadFixture f;
    // The flags 7 and -3 are both read as expanded. Saving writes 1 for them, so such a file does
    // not come back byte for byte.
    f.load("1\tCProjectFolder\tProject\t7\t1\tCModbusDriverFolder\tBus\t-3\t0\t");
    EXPECT_TRUE(f.project().isExpanded());
    EXPECT_TRUE(f.tree.findFolder("\\root\\Project\\Bus")->isExpanded());
    EXPECT_EQ(savedProject(f.tree), "1\tCProjectFolder\tProject\t1\t1\tCModbusDriverFolder\tBus\t1\t0\t");
}

TEST(ProjectFileTest, TextsOfAnyLengthUpToTheCapLoadAndSaveAgain)
{
    LoadFixture f;
    const std::string longName(5000, 'n');
    // The path is 5 + 70000 + 4 = 70009 characters long, so the cap on a field cannot be lower
    // than that.
    const std::string longPath = "/srv/" + std::string(70000, 'p') + ".pdf";
    const std::string bytes =
        "1\tCProjectFolder\t" + longName + "\t0\t1\tCFileFolder\t" + longName + "\t0\t1\t" + longPath + "\t0\t";
    f.load(bytes);
    EXPECT_EQ(f.tree.getRoot()->getChildren().front()->getName(), longName);
    EXPECT_EQ(savedProject(f.tree), bytes);

    // The successful load replaced the fixture's tree and sent messages, so the stored picture,
    // the selection and the message list must be renewed; otherwise expectRefused would compare
    // with the old project.
    f.before = describe(*f.tree.getRoot());
    f.current = f.tree.getCurrentFolder();
    f.observer.seen.clear();
    // The name is one character over the cap, with everything else in the record valid.
    f.expectRefused("1\tCProjectFolder\t" + std::string(kMaxRecordFieldLength + 1, 'n') + "\t0\t0\t", Family::Damaged);
}

TEST(ProjectFileTest, AClassNameInsideALongerTypeNameMakesThatClass)
{
    LoadFixture f;
    // The known class name is searched for within the field, so text around it is ignored. Saving
    // writes the plain class name, and the surrounding text is lost.
    f.load("1\tclass gui::CProjectFolder\tProject\t0\t1\tstruct CModbusDriverFolder x\tBus\t0\t0\t");
    EXPECT_EQ(describe(f.project()), "CProjectFolder:Project-[CModbusDriverFolder:Bus-[],]");
    EXPECT_EQ(savedProject(f.tree), "1\tCProjectFolder\tProject\t0\t1\tCModbusDriverFolder\tBus\t0\t0\t");
}

TEST(ProjectFileTest, LoadFolderHandsOverOnlyACompleteSubtree)
{
    CGenericFolder parent;
    // A announces one child, and B's record ends before its child count. A itself was read without
    // error, yet the parent must not receive it.
    std::istringstream damaged("CGenericFolder\tA\t0\t1\tCGenericFolder\tB\t0\t");
    EXPECT_THROW(CFolderTree::loadFolder(damaged, parent), std::runtime_error);
    EXPECT_EQ(IFolder::getChildCount(&parent), 0u);

    std::istringstream whole("CGenericFolder\tA\t1\t1\tCFileFolder\tB\t0\t1\t/x\t0\t");
    IFolder* loaded = CFolderTree::loadFolder(whole, parent);
    // With a parent given, the parent owns the loaded folder and the returned pointer is only
    // borrowed.
    ASSERT_EQ(parent.getChildren(), IFolder::ChildList{loaded});
    EXPECT_EQ(loaded->getParent(), &parent);
    EXPECT_EQ(describe(parent), "CGenericFolder:-[CGenericFolder:A+[CFileFolder:B-(/x;)[],],]");
    EXPECT_EQ(loaded->getChildren().front()->getParent(), loaded);

    std::istringstream detached("CModbusDriverFolder\tBus\t0\t0\t");
    // Without a parent the caller gets the ownership, so the top folder has no parent.
    const std::unique_ptr<IFolder> top = CFolderTree::loadFolder(detached);
    EXPECT_EQ(top->getParent(), nullptr);
    EXPECT_EQ(describe(*top), "CModbusDriverFolder:Bus-[]");
}

TEST(ProjectFileTest, ReplaceFolderReadsFirstAndPutsTheNewFolderInTheOldOnesPlace)
{
    ProjectTree p;
    IFolder& a = p.create(typeid(CGenericFolder), "\\root\\Project", "A");
    IFolder& inside = p.create(typeid(CGenericFolder), "\\root\\Project\\A", "Inside");
    p.create(typeid(CGenericFolder), "\\root\\Project", "B");
    p.tree.setCurrentFolder(&inside);
    const std::string before = describe(*p.tree.getRoot());

    // New announces a child that never comes. Because the text is read in full before the tree is
    // touched, A and the selection inside it survive.
    std::istringstream damaged("CGenericFolder\tNew\t0\t1\t");
    EXPECT_THROW(p.tree.replaceFolder(damaged, &a), std::runtime_error);
    EXPECT_EQ(describe(*p.tree.getRoot()), before);
    EXPECT_EQ(p.tree.getCurrentFolder(), &inside);

    std::istringstream whole("CFileFolder\tNew\t0\t0\t0\t");
    IFolder* replacement = p.tree.replaceFolder(whole, &a);
    // The new folder joins the same parent but goes to the end of its children, after B, and does
    // not take the position A had.
    EXPECT_EQ(describe(p.project()), "CProjectFolder:Project-[CGenericFolder:B-[],CFileFolder:New-()[],]");
    EXPECT_EQ(replacement->getParent(), &p.project());
    // The selected folder was destroyed together with A, so the selection moves up to the parent.
    EXPECT_EQ(p.tree.getCurrentFolder(), &p.project());

    std::istringstream unused("CGenericFolder\tX\t0\t0\t");
    CGenericFolder stranger;
    EXPECT_THROW(p.tree.replaceFolder(unused, &stranger), std::logic_error);
    EXPECT_THROW(p.tree.replaceFolder(unused, nullptr), std::logic_error);
    // Position 0 after both calls shows that the folder is checked before the stream is read, so
    // the caller's stream remains usable.
    EXPECT_EQ(unused.tellg(), 0) << "nothing read for a refused folder";
}

TEST(ProjectFileTest, TheFactoryMakesTheFirstClassWhoseNameOccursInTheText)
{
    struct Case {
        const char* text;
        std::type_index type;
    };
    const Case cases[] = {
        {"CGenericFolder", typeid(CGenericFolder)},
        {"CFileFolder", typeid(CFileFolder)},
        {"CModbusDriverFolder", typeid(CModbusDriverFolder)},
        {"CProjectFolder", typeid(CProjectFolder)},
        {"class gui::CModbusDriverFolder", typeid(CModbusDriverFolder)},
        {"gui::CFileFolder *", typeid(CFileFolder)},
        // Two names: the table's order decides.
        {"CProjectFolder CGenericFolder", typeid(CGenericFolder)},
        {"CModbusDriverFolder/CFileFolder", typeid(CFileFolder)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::unique_ptr<IFolder> folder = CFactory::getInstance().createFolderByName(c.text);
        // typeid on a reference to a polymorphic object gives the class that was really made, not
        // IFolder.
        const IFolder& made = *folder;
        EXPECT_EQ(std::type_index(typeid(made)), c.type);
    }
    // The text must contain a whole known name in the same letter case. A mere part of a name,
    // such as "GenericFolder", or one broken by a space does not match.
    for (const char* text : {"", "cgenericfolder", "CGeneric Folder", "GenericFolder", "CFolder"}) {
        SCOPED_TRACE(text);
        try {
            CFactory::getInstance().createFolderByName(text);
            ADD_FAILURE() << "made a folder";
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), kUnknownClass);
        }
    }
}

// The proxies of a parameter folder write their meter's IDs and aliases
// as they are now; reading them changes nothing of the meter: its
// properties keep their locale and the values they share.
TEST(ProjectFileTest, SavingChangesNoPropertyOfTheMetersItWrites)
{
    // The document's tree: proxies find their meters through it.
    CQuenfoldDoc document;
    ASSERT_TRUE(document.onOpenDocument(golden("device_subtree.cvz").string()));
    CFolderTree& tree = document.getFolderTree();
    auto* meter = dynamic_cast<CDriveFolder*>(tree.findFolder("\\root\\Project\\Plant\\Meter 1"));
    ASSERT_NE(meter, nullptr);
    ASSERT_EQ(meter->getParameters().size(), 3u);
    struct Seen {
        const CProperty* property;
        // Compared as a pointer, so a save that swapped in an equal copy of the value would still
        // be noticed.
        const IPropertyValue* value;
        std::locale locale;
    };
    std::vector<Seen> before;
    for (const auto& parameter : meter->getParameters())
        for (const char* name : {"ID", "DRIVE ALIAS"}) {
            const CProperty* property = parameter->getParameter().findProperty(name);
            ASSERT_NE(property, nullptr) << name;
            before.push_back({property, property->peekValue(), property->getLocale()});
        }
    // If the properties already had the classic locale, a save that left its own locale on them
    // would change nothing visible, and the check after it would prove nothing.
    ASSERT_FALSE(before.front().locale == std::locale::classic()); // the save's locale differs

    // The save has to run between the two looks at the properties. The byte comparison shows that
    // it really wrote the whole project.
    EXPECT_EQ(savedProject(tree), bytesOf(golden("device_subtree.cvz")));
    for (const Seen& seen : before) {
        SCOPED_TRACE(seen.property->getName() + " = " + seen.property->getString());
        EXPECT_EQ(seen.property->peekValue(), seen.value);
        EXPECT_TRUE(seen.property->getLocale() == seen.locale);
    }
}

// Files the program writes list a parameter's properties by name; one
// edited by hand may list them the other way round. Opened as the program
// opens a file, both give the same tree.
TEST(ProjectFileTest, APropertyRecordInDescendingNameOrderOpensIntoTheTreeOfTheAscendingOne)
{
    constexpr int kProperties = 2000;
    TemporaryDirectory dir;
    const fs::path ascendingFile = dir.path() / "ascending.cvz";
    const fs::path descendingFile = dir.path() / "descending.cvz";
    // The unnamed stream is closed at the end of the statement, so the file is complete before it
    // is read.
    std::ofstream(ascendingFile, std::ios::binary) << calvora_bench::propertyOrderProject(kProperties, false);
    std::ofstream(descendingFile, std::ios::binary) << calvora_bench::propertyOrderProject(kProperties, true);
    const std::string descendingBytes = bytesOf(descendingFile);
    // Makes sure that the second input really is in descending order; otherwise the test would
    // open the same order twice. The numbers are padded with zeros, so sorting by text equals
    // sorting by number.
    ASSERT_LT(descendingBytes.find("Property 001999\t"), descendingBytes.find("Property 000000\t"));

    for (const fs::path& file : {ascendingFile, descendingFile}) {
        SCOPED_TRACE(file.filename().string());
        CQuenfoldDoc document;
        ASSERT_TRUE(document.onOpenDocument(file.string()));
        ASSERT_EQ(document.getPathName(), file.string()); // not a fresh project after a failed load
        CFolderTree& tree = document.getFolderTree();
        EXPECT_EQ(describe(*tree.getRoot()),
                  "CGenericFolder:root-[CProjectFolder:Project+[CProjectDriveFolder:Meter 1-[],],]");
        auto* meter = dynamic_cast<CDriveFolder*>(tree.findFolder("\\root\\Project\\Meter 1"));
        ASSERT_NE(meter, nullptr);
        ASSERT_EQ(meter->getParameters().size(), 1u);
        const CParameter& parameter = meter->getParameters().front()->getParameter();
        const auto properties = parameter.getProperties();
        ASSERT_EQ(properties.size(), 2000u);
        // Samples both ends and the middle, where a property attached to the wrong name or dropped
        // at an edge would show.
        for (const auto& [name, text] :
             std::vector<std::pair<std::string, std::string>>{{"Property 000000", "Text 0"},
                                                              {"Property 000001", "Text 1"},
                                                              {"Property 001000", "Text 1000"},
                                                              {"Property 001998", "Text 1998"},
                                                              {"Property 001999", "Text 1999"}}) {
            const CProperty* property = parameter.findProperty(name);
            ASSERT_NE(property, nullptr) << name;
            EXPECT_EQ(property->getString(), text) << name;
            EXPECT_TRUE(property->isValueSet()) << name;
        }
        // Written again by the program: the ascending file, byte for byte.
        EXPECT_EQ(savedProject(tree), bytesOf(ascendingFile));
    }
}

} // namespace
} // namespace gui

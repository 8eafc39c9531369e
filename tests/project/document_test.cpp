/*
 * Drives the project document through new, save, open, commands and device transfers, with
 * scripted message boxes and settings held in memory instead of the real services. A typical case
 * changes the project by adding folders, runs one operation, and then compares the file's bytes,
 * the directory's entries, the modified flag and the last message. Failed saves must leave the old
 * file untouched, whether the failure comes from a test limit on written bytes, the target's path
 * or the operating system. Services, write limit and driver lookup are shared by the whole
 * process, so each test or the fixture puts them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "busy_animation_recorder.h"
#include "document.h"
#include "command_ids.h"
#include "document_shell.h"
#include "fieldbus_driver.h"
#include "fifo_reader_watch.h"
#include "file_folder.h"
#include "file_replace_writer.h"
#include "folder_test_support.h"
#include "generic_folder.h"
#include "memory_settings_store.h"
#include "message_add_folder.h"
#include "meter_test_support.h"
#include "project_drive_folder.h"
#include "project_parameter_folder.h"
#include "message_create_folder.h"
#include "message_file_folder_add_link.h"
#include "scripted_file_dialog_service.h"
#include "scripted_message_service.h"
#include "settings_store.h"
#include "string_table.h"

namespace {

using gui::CQuenfoldDoc;
using project_test::TemporaryDirectory;
using testing_support::CScriptedMessageService;

// Binary mode keeps the bytes as they are, so comparisons are exact. A missing file gives an empty
// string, the same as an empty file.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Replaces the whole content. The stream closes on return, so whatever opens the file next finds
// the bytes in it.
void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

// Sorted because directory_iterator promises no order. Tests compare the complete list, so a
// temporary file left behind by a save makes them fail. Subdirectories are listed by name but not
// entered.
std::vector<std::string> directoryEntries(const std::filesystem::path& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A document with its own message box script, settings and no shell; the
// program's services are put back afterwards.
class DocumentTest : public ::testing::Test {
protected:
    // The services go in before the document is made, because a document reads its Inline Edit
    // setting when it is constructed. onNewDocument() then gives it the root and Project folders
    // that addFolders() builds on.
    void SetUp() override
    {
        gui::setMessageService(messages);
        gui::setSettingsStore(settings);
        messages->answerAll(gui::MessageAnswer::Ok);
        document = std::make_unique<CQuenfoldDoc>();
        document->onNewDocument();
    }
    void TearDown() override
    {
        // The document goes first, while its message and settings services are still installed.
        // The write limit is cleared here as well, since a failed ASSERT leaves a test before its
        // own reset.
        document.reset();
        gui::CFileReplaceWriter::setWriteLimitForTesting(std::nullopt);
        gui::setMessageService(nullptr);
        gui::setSettingsStore(nullptr);
    }

    // Adds a generic folder with a file folder below the project: the
    // project changes and its file grows.
    void addFolders(const std::string& name)
    {
        // The order matters: the second message names the folder made by the first as its parent.
        // addFolders("meters") gives \root\Project\meters and in it \root\Project\meters\files.
        auto& tree = document->getFolderTree();
        tree.notify(gui::CMessageCreateFolder(typeid(DocumentTest), typeid(gui::CGenericFolder), "\\root\\Project",
                                              name, persona::CParameterGroup(-1)));
        tree.notify(gui::CMessageCreateFolder(typeid(DocumentTest), typeid(gui::CFileFolder),
                                              "\\root\\Project\\" + name, "files", persona::CParameterGroup(-1)));
    }

    std::size_t messageCount() const { return messages->shown().size(); }
    // Needs at least one message shown, as back() on an empty list is undefined. Where it follows
    // a passing assertion with <<, it is not evaluated.
    std::string lastMessage() const { return messages->shown().back().text; }

    std::shared_ptr<CScriptedMessageService> messages = std::make_shared<CScriptedMessageService>();
    std::shared_ptr<gui::CMemorySettingsStore> settings = std::make_shared<gui::CMemorySettingsStore>();
    std::unique_ptr<CQuenfoldDoc> document;
    TemporaryDirectory directory;
};

TEST_F(DocumentTest, ANewProjectIsRootWithProjectCurrentAndUnmodified)
{
    auto& tree = document->getFolderTree();
    // describe() writes class, name and children in brackets, so one string compares the whole
    // tree: here a root with an empty Project.
    EXPECT_EQ(project_test::describe(*tree.getRoot()), "CGenericFolder:root-[CProjectFolder:Project-[],]");
    EXPECT_EQ(gui::IFolder::getPath(tree.getCurrentFolder()), "\\root\\Project");
    EXPECT_FALSE(document->isModified());
    EXPECT_EQ(document->getPathName(), "");

    addFolders("old");
    ASSERT_TRUE(document->isModified());
    // New on a document already in use must drop the old folders and the modified flag. The tree
    // reference taken above is used again afterwards, so the document keeps the same tree object.
    document->onNewDocument();
    EXPECT_EQ(project_test::describe(*tree.getRoot()), "CGenericFolder:root-[CProjectFolder:Project-[],]");
    EXPECT_FALSE(document->isModified());
}

TEST_F(DocumentTest, NewFolderCommandsMakeDefaultNamedFoldersAndMarkModified)
{
    EXPECT_TRUE(document->onCommand(gui::cmd::kNewDeviceFolder));
    EXPECT_TRUE(document->onCommand(gui::cmd::kNewDeviceFolder));
    EXPECT_TRUE(document->onCommand(gui::cmd::kNewFileFolder));
    EXPECT_TRUE(document->onCommand(32870)); // in the range, but no kind: nothing
    // The number counts on across kinds: the file folder becomes "folder 3", not "folder 1". The
    // unknown command leaves no trace, though it was reported as handled.
    EXPECT_EQ(project_test::describe(*document->getFolderTree().findFolder("\\root\\Project")),
              "CProjectFolder:Project-[CGenericFolder:folder 1-[],CGenericFolder:folder 2-[],CFileFolder:folder "
              "3-()[],]");
    EXPECT_TRUE(document->isModified());
}

TEST_F(DocumentTest, ASavedProjectIsUnmodifiedAndLoadsBackAsSaved)
{
    addFolders("meters");
    const auto path = directory.path() / "plant.cvz";
    project_test::BusyAnimationRecorder busy;
    // Runs at the moment the busy animation stops, and demands that the file is there under its
    // final name by then.
    busy.onStop = [&] { EXPECT_TRUE(std::filesystem::exists(path)); };
    ASSERT_TRUE(document->onSaveDocument(path.string()));
    EXPECT_EQ(busy.starts, 1);
    EXPECT_EQ(busy.stops, 1);
    EXPECT_FALSE(document->isModified());
    EXPECT_EQ(document->getPathName(), path.string());
    EXPECT_EQ(document->getTitle(), "plant.cvz");
    EXPECT_EQ(directoryEntries(directory.path()), std::vector<std::string>{"plant.cvz"});

    const std::string before = project_test::describe(*document->getFolderTree().getRoot());
    // A second document reads the file, so the comparison rests on what was saved and not on
    // anything the first one still holds in memory.
    CQuenfoldDoc other;
    ASSERT_TRUE(other.onOpenDocument(path.string()));
    EXPECT_EQ(project_test::describe(*other.getFolderTree().getRoot()), before);
    EXPECT_FALSE(other.isModified());
    EXPECT_EQ(other.getPathName(), path.string());
    EXPECT_EQ(messageCount(), 0u);
}

// The save is cut short after every possible number of bytes: the old file
// must survive each time, byte for byte, with nothing left beside it.
TEST_F(DocumentTest, ASaveCutShortAtAnyByteLeavesTheOldFileAndTheDocumentModified)
{
    const auto path = directory.path() / "plant.cvz";
    addFolders("old meters");
    ASSERT_TRUE(document->onSaveDocument(path.string()));
    const std::string oldBytes = readFile(path);

    addFolders("new meters");
    // Saving to a string first gives the exact text and length that the file must reach. The
    // length sets the range of the loop and the limit at which the save must succeed.
    std::ostringstream fullSave;
    document->getFolderTree().saveProject(fullSave);
    const std::size_t length = fullSave.str().size();
    ASSERT_GT(length, oldBytes.size());

    // Runs from 0, where not one byte can be written, to length - 1, where just the last is
    // missing.
    for (std::size_t limit = 0; limit < length; ++limit) {
        SCOPED_TRACE("write limit " + std::to_string(limit));
        gui::CFileReplaceWriter::setWriteLimitForTesting(limit);
        const std::size_t shownBefore = messageCount();
        EXPECT_FALSE(document->onSaveDocument(path.string()));
        EXPECT_EQ(readFile(path), oldBytes);
        EXPECT_EQ(directoryEntries(directory.path()), std::vector<std::string>{"plant.cvz"});
        EXPECT_TRUE(document->isModified());
        // One more message per attempt: a failed save must neither stay silent nor report twice.
        ASSERT_EQ(messageCount(), shownBefore + 1);
        EXPECT_NE(lastMessage().find(path.string()), std::string::npos) << lastMessage();
        EXPECT_NE(lastMessage().find("No space left on device"), std::string::npos) << lastMessage();
    }
    // The other side of the boundary: a limit equal to the length is enough, and the save that
    // failed at length - 1 now replaces the file.
    gui::CFileReplaceWriter::setWriteLimitForTesting(length);
    EXPECT_TRUE(document->onSaveDocument(path.string()));
    EXPECT_EQ(readFile(path), fullSave.str());
    EXPECT_FALSE(document->isModified());
}

// A project of several megabytes goes to the disk in many writes: a disk
// that fills up after the first of them, or near the end, still leaves the
// old file as it was, and with room the file is the project's text.
TEST_F(DocumentTest, ALargeSaveCutShortAfterManyWritesLeavesTheOldFile)
{
    const auto path = directory.path() / "plant.cvz";
    addFolders("old meters");
    ASSERT_TRUE(document->onSaveDocument(path.string()));
    const std::string oldBytes = readFile(path);
    // Links of some 3,700 characters each: long directory names, deep.
    std::filesystem::path deep = directory.path();
    // Fourteen names of 240 characters, each with a separator, make 3,374 characters, and the file
    // name adds about 187 more. 600 such links pass the two megabytes asserted below, while each
    // name stays under the usual limit of 255.
    for (int level = 0; level < 14; ++level)
        deep /= std::string(240, static_cast<char>('a' + level));
    std::filesystem::create_directories(deep);
    const std::string deepTop(240, 'a');
    for (int i = 0; i < 600; ++i) {
        const auto linked = deep / (std::string(180, 'f') + std::to_string(i) + ".pdf");
        // The file is created before its link is added, so that the path in the message leads to
        // something.
        std::ofstream(linked) << "manual";
        document->getFolderTree().notify(gui::CMessageFileFolderAddLink(
            typeid(DocumentTest), "\\root\\Project\\old meters\\files", linked.string()));
    }
    std::ostringstream fullSave;
    document->getFolderTree().saveProject(fullSave);
    const std::size_t length = fullSave.str().size();
    ASSERT_GT(length, std::size_t{2} << 20);

    // 300 << 10 is 307,200 bytes, well inside the project; the other two stop it halfway and one
    // byte before the end.
    for (const std::size_t limit : {std::size_t{300} << 10, length / 2, length - 1}) {
        SCOPED_TRACE("write limit " + std::to_string(limit));
        gui::CFileReplaceWriter::setWriteLimitForTesting(limit);
        EXPECT_FALSE(document->onSaveDocument(path.string()));
        EXPECT_EQ(readFile(path), oldBytes);
        // The first level of the deep path lies in the same directory as the project file, so its
        // long name belongs in the list. A run of the letter a sorts before "plant.cvz".
        EXPECT_EQ(directoryEntries(directory.path()), (std::vector<std::string>{deepTop, "plant.cvz"}));
        EXPECT_NE(lastMessage().find("No space left on device"), std::string::npos) << lastMessage();
    }
    gui::CFileReplaceWriter::setWriteLimitForTesting(std::nullopt);
    EXPECT_TRUE(document->onSaveDocument(path.string()));
    EXPECT_EQ(readFile(path), fullSave.str());
}

TEST_F(DocumentTest, ASaveToAMissingDirectoryOrOntoADirectoryFailsAndSaysWhy)
{
    addFolders("meters");
    struct Case {
        std::string name;
        std::filesystem::path target;
        std::string reason;
    };
    // An existing directory stands where the file should go. The last checks want it still there
    // and empty, so the failed save may not put a temporary file into it either.
    std::filesystem::create_directory(directory.path() / "taken");
    const std::vector<Case> cases = {
        {"missing directory", directory.path() / "absent" / "plant.cvz", "No such file or directory"},
        {"target is a directory", directory.path() / "taken", "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(document->onSaveDocument(c.target.string()));
        EXPECT_TRUE(document->isModified());
        EXPECT_NE(lastMessage().find(c.target.string()), std::string::npos) << lastMessage();
        EXPECT_NE(lastMessage().find(c.reason), std::string::npos) << lastMessage();
        EXPECT_EQ(messages->shown().back().icon, gui::MessageIcon::Warning);
    }
    EXPECT_TRUE(std::filesystem::is_directory(directory.path() / "taken"));
    EXPECT_TRUE(std::filesystem::is_empty(directory.path() / "taken"));
    // "absent" is not in the list: a save does not create missing directories on the way.
    EXPECT_EQ(directoryEntries(directory.path()), std::vector<std::string>{"taken"});
}

TEST_F(DocumentTest, ASaveWithoutAProjectFolderTouchesNoFile)
{
    const auto path = directory.path() / "plant.cvz";
    writeFile(path, "keep me");
    // Takes the Project folder away, so there is nothing to save. The modified flag is then set by
    // hand, to see that the failed save leaves it set.
    document->deleteContents();
    document->setModifiedFlag(true);
    EXPECT_FALSE(document->onSaveDocument(path.string()));
    EXPECT_EQ(readFile(path), "keep me");
    EXPECT_TRUE(document->isModified());
    EXPECT_NE(lastMessage().find("could not save project file"), std::string::npos) << lastMessage();
}

// Files the program cannot read: the user hears it once, gets a fresh project
// without a file name, and the file stays as it was, also through Save.
TEST_F(DocumentTest, AnUnreadableFileGivesOneMessageAndAFreshProjectWithoutItsName)
{
    // The seed is fixed, and the standard defines the sequence of mt19937, so the noise is the
    // same in every run.
    std::mt19937 random(2026);
    std::string noise(300, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    addFolders("meters");
    const auto good = directory.path() / "good.cvz";
    ASSERT_TRUE(document->onSaveDocument(good.string()));
    const std::string saved = readFile(good);

    struct Case {
        std::string name;
        std::string bytes;
    };
    // The first case swaps the first two characters for "2" and a tab and keeps the rest of a good
    // file, so nothing but the version can be the reason for the refusal. The second keeps the
    // first half of the bytes.
    const std::vector<Case> cases = {
        {"version 2", "2\t" + saved.substr(2)},
        {"truncated", saved.substr(0, saved.size() / 2)},
        {"random bytes", noise},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = directory.path() / (c.name + ".cvz");
        writeFile(path, c.bytes);
        // Makes the open project a modified one with content, so the checks below can tell a fresh
        // project from the one that was open.
        addFolders("unsaved " + c.name);
        const std::size_t shownBefore = messageCount();

        // True although nothing could be read: the file opened, the old project is gone and a
        // fresh one took its place. A file that cannot even be opened gives false and keeps the
        // old project, as the next test shows.
        EXPECT_TRUE(document->onOpenDocument(path.string()));
        ASSERT_EQ(messageCount(), shownBefore + 1);
        EXPECT_EQ(lastMessage(), "An error occured while loading the project file.  The version of the file may be "
                                 "incompatiable, or the file may be corrupt.");
        EXPECT_EQ(messages->shown().back().icon, gui::MessageIcon::Warning);
        auto& tree = document->getFolderTree();
        EXPECT_EQ(project_test::describe(*tree.getRoot()), "CGenericFolder:root-[CProjectFolder:Project-[],]");
        EXPECT_EQ(gui::IFolder::getPath(tree.getCurrentFolder()), "\\root\\Project");
        EXPECT_FALSE(document->isModified());
        EXPECT_EQ(document->getPathName(), "");
        EXPECT_EQ(document->getTitle(), "");

        // Save asks for a name (the default dialog service cancels) and so
        // writes nothing over the unreadable file.
        document->setModifiedFlag(true);
        EXPECT_FALSE(document->doSave({}));
        EXPECT_EQ(readFile(path), c.bytes);
    }
}

// A name that is no file (nothing there, or a folder, also one named like a
// project) is refused before the open project goes.
TEST_F(DocumentTest, OpeningAFileThatCannotBeOpenedChangesNothing)
{
    std::filesystem::create_directory(directory.path() / "folder");
    std::filesystem::create_directory(directory.path() / "archive.cvz");
    addFolders("meters");
    // No file of this name is written; it only gives the open project a path, so that a failed
    // open which cleared or replaced it would be noticed.
    document->setPathName((directory.path() / "open.cvz").string());
    const std::string before = project_test::describe(*document->getFolderTree().getRoot());
    for (const std::string name : {"absent.cvz", "folder", "archive.cvz"}) {
        SCOPED_TRACE(name);
        const std::size_t shownBefore = messageCount();
        EXPECT_FALSE(document->onOpenDocument((directory.path() / name).string()));
        EXPECT_EQ(project_test::describe(*document->getFolderTree().getRoot()), before);
        // The flag set by addFolders() must survive, since the unsaved folders are still in the
        // tree.
        EXPECT_TRUE(document->isModified());
        EXPECT_EQ(document->getPathName(), (directory.path() / "open.cvz").string());
        ASSERT_EQ(messageCount(), shownBefore + 1);
        EXPECT_EQ(lastMessage(), "Failed to load '" + name + "'") << "the file's name only, not its directory";
        EXPECT_EQ(messages->shown().back().caption, "") << "the program's own name";
    }
}

// A named pipe or a device is no project: it is refused before anything
// opens it (a pipe nobody writes to would hold the open for good), with the
// open-failure message and a line that says why, and the open project stays.
TEST_F(DocumentTest, OpeningAPipeOrADeviceIsRefusedAtOnceAndKeepsTheProject)
{
    // The pipe carries a project's file name, so the name alone gives no reason to refuse it. The
    // object notes whether a reader got stuck on the pipe.
    calvora::test::CFifoReaderWatch pipe((directory.path() / "plant.cvz").string());
    addFolders("meters");
    document->setPathName((directory.path() / "open.cvz").string());
    const std::string before = project_test::describe(*document->getFolderTree().getRoot());
    const struct {
        std::string path;
        std::string name;
    } cases[] = {{pipe.path(), "plant.cvz"}, {"/dev/null", "null"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::size_t shownBefore = messageCount();
        EXPECT_FALSE(document->onOpenDocument(c.path));
        // Checked straight after the call, and in the pass for the device too: the pipe must not
        // have been opened at any point so far.
        EXPECT_FALSE(pipe.readerWasStuck()) << "the pipe was opened";
        EXPECT_EQ(project_test::describe(*document->getFolderTree().getRoot()), before);
        EXPECT_TRUE(document->isModified());
        EXPECT_EQ(document->getPathName(), (directory.path() / "open.cvz").string());
        ASSERT_EQ(messageCount(), shownBefore + 1);
        EXPECT_EQ(lastMessage(), "Failed to load '" + c.name +
                                     "'\nIt is not a file: a named pipe or a device cannot be opened as a project.");
    }
}

// Saving through a symbolic link writes the file it points to, beside which
// the temporary file is made, and leaves the link a link.
TEST_F(DocumentTest, ASaveThroughASymbolicLinkWritesItsTargetAndKeepsTheLink)
{
    namespace fs = std::filesystem;
    const fs::path real = directory.path() / "store" / "plant.cvz";
    fs::create_directories(real.parent_path());
    fs::create_directories(directory.path() / "desk");
    struct Case {
        std::string name;
        fs::path link;
        fs::path pointsTo;
    };
    // A relative link counts from the directory it lies in, so "../store/plant.cvz" starts at
    // desk. The third case needs two steps: chained.cvz leads to relative.cvz, and that to the
    // real file.
    const std::vector<Case> cases = {
        {"relative link", directory.path() / "desk" / "relative.cvz", fs::path("..") / "store" / "plant.cvz"},
        {"absolute link", directory.path() / "desk" / "absolute.cvz", real},
        {"link to a link", directory.path() / "desk" / "chained.cvz", "relative.cvz"},
    };
    for (const Case& c : cases)
        fs::create_symlink(c.pointsTo, c.link);
    std::size_t step = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew in each pass, so bytes left by the previous link cannot pass for a
        // successful save.
        writeFile(real, "old bytes");
        // The growing number makes the project, and with it the expected text, different for each
        // link.
        addFolders("meters " + std::to_string(++step));
        std::ostringstream expected;
        document->getFolderTree().saveProject(expected);

        ASSERT_TRUE(document->onSaveDocument(c.link.string())) << lastMessage();
        // A save that renamed its temporary file onto the given path would turn the link into a
        // plain file and leave the real one old. These checks cover both sides, and the two
        // directory lists show that no extra file remains at either end.
        EXPECT_TRUE(fs::is_symlink(c.link));
        EXPECT_EQ(fs::read_symlink(c.link), c.pointsTo);
        EXPECT_EQ(readFile(real), expected.str());
        EXPECT_EQ(directoryEntries(real.parent_path()), std::vector<std::string>{"plant.cvz"});
        EXPECT_EQ(directoryEntries(directory.path() / "desk"),
                  (std::vector<std::string>{"absolute.cvz", "chained.cvz", "relative.cvz"}));
        EXPECT_FALSE(document->isModified());
        // The document keeps the path the user gave, the link's, not the one it resolved to.
        EXPECT_EQ(document->getPathName(), c.link.string());
    }
    EXPECT_EQ(messageCount(), 0u);
}

// The system follows 40 links in one path, and so does a save: a chain of
// 40 writes the file at its end, one more fails as opening it does.
TEST_F(DocumentTest, ASaveFollowsAsManyLinksAsTheSystemAndRefusesOneMore)
{
    namespace fs = std::filesystem;
    const fs::path real = directory.path() / "plant.cvz";
    writeFile(real, "old bytes");
    // chain/41 -> chain/40 -> ... -> chain/1 -> plant.cvz
    fs::create_directory(directory.path() / "chain");
    // Relative to the chain directory, so the target is one level up. Link number n is n steps
    // away from the file: chain/40 needs 40 links, chain/41 needs 41.
    fs::create_symlink("../plant.cvz", directory.path() / "chain" / "1");
    for (int link = 2; link <= 41; ++link)
        fs::create_symlink(std::to_string(link - 1), directory.path() / "chain" / std::to_string(link));
    const fs::path fortyLinks = directory.path() / "chain" / "40";
    const fs::path fortyOneLinks = directory.path() / "chain" / "41";
    // Asks the system itself before testing the document. On a system with another limit the test
    // stops here instead of blaming the save.
    ASSERT_TRUE(std::ifstream(fortyLinks).good()) << "the system opens through 40 links";
    ASSERT_FALSE(std::ifstream(fortyOneLinks).good()) << "and not through 41";

    addFolders("meters");
    std::ostringstream expected;
    document->getFolderTree().saveProject(expected);
    ASSERT_TRUE(document->onSaveDocument(fortyLinks.string())) << lastMessage();
    EXPECT_EQ(readFile(real), expected.str());
    EXPECT_TRUE(fs::is_symlink(fortyLinks));
    EXPECT_EQ(messageCount(), 0u);
    // Opening must go through the same 40 links, and finding the meters folder proves that the
    // saved content was read.
    EXPECT_TRUE(document->onOpenDocument(fortyLinks.string()));
    EXPECT_NE(document->getFolderTree().findFolder("\\root\\Project\\meters"), nullptr);

    addFolders("more meters");
    EXPECT_FALSE(document->onSaveDocument(fortyOneLinks.string()));
    EXPECT_EQ(lastMessage(), "Could not write \"" + fortyOneLinks.string() + "\": Too many levels of symbolic links");
    // Still the text of the save through 40 links, without "more meters"; the refused save did not
    // reach the file at the end of the chain.
    EXPECT_EQ(readFile(real), expected.str());
    EXPECT_EQ(directoryEntries(directory.path()), (std::vector<std::string>{"chain", "plant.cvz"}));
}

// A link to a file not made yet gets its file; links that point at each
// other are a failure that says so and changes nothing.
TEST_F(DocumentTest, ASaveThroughADanglingLinkMakesItsFileAndALinkLoopFails)
{
    namespace fs = std::filesystem;
    addFolders("meters");
    const fs::path dangling = directory.path() / "new.cvz";
    // At this point neither the file nor its directory exists. The next line makes the directory,
    // and the file itself is left to the save.
    fs::create_symlink("made/plant.cvz", dangling);
    fs::create_directory(directory.path() / "made");
    ASSERT_TRUE(document->onSaveDocument(dangling.string())) << lastMessage();
    EXPECT_TRUE(fs::is_symlink(dangling));
    // Taken after the save, which is fine because nothing has changed the tree in between.
    std::ostringstream expected;
    document->getFolderTree().saveProject(expected);
    EXPECT_EQ(readFile(directory.path() / "made" / "plant.cvz"), expected.str());

    const fs::path first = directory.path() / "first.cvz";
    const fs::path second = directory.path() / "second.cvz";
    // Each link names the other, so following them never ends at a file. The message is the
    // system's text for too many links, the same as for the chain of 41.
    fs::create_symlink("second.cvz", first);
    fs::create_symlink("first.cvz", second);
    addFolders("more meters");
    EXPECT_FALSE(document->onSaveDocument(first.string()));
    EXPECT_EQ(lastMessage(), "Could not write \"" + first.string() + "\": Too many levels of symbolic links");
    EXPECT_TRUE(document->isModified());
    EXPECT_EQ(fs::read_symlink(first), "second.cvz");
    EXPECT_EQ(fs::read_symlink(second), "first.cvz");
    EXPECT_EQ(directoryEntries(directory.path()),
              (std::vector<std::string>{"first.cvz", "made", "new.cvz", "second.cvz"}));
}

// A real write that the system stops part-way: a file-size limit in a child
// process (SIGXFSZ ignored, so the write fails with EFBIG). The old file
// stays as it was and the user hears why.
TEST_F(DocumentTest, ASaveStoppedByTheFileSizeLimitLeavesTheOldFileAndSaysWhy)
{
    const auto path = directory.path() / "plant.cvz";
    addFolders("old meters");
    ASSERT_TRUE(document->onSaveDocument(path.string()));
    const std::string oldBytes = readFile(path);
    // Twenty more folders make the new text far longer than the old file plus the 16 bytes allowed
    // below, so the limit is sure to strike during the save.
    for (int i = 0; i < 20; ++i)
        addFolders("new meters " + std::to_string(i));

    // The child's result comes back through this pipe. The child works on its own copy of memory,
    // so a failed check or a message recorded there would not reach this process.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        // By default this signal ends the process. Ignored, it lets the write return an error that
        // the save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit holds for the whole process and a lowered hard limit cannot normally be raised
        // again, which is why the save runs in a child.
        const rlim_t limit = oldBytes.size() + 16;
        const rlimit size{limit, limit};
        const bool saved = ::setrlimit(RLIMIT_FSIZE, &size) == 0 && document->onSaveDocument(path.string());
        // Three lines: the outcome, the last message and the state of the flag. Without a message
        // the middle line is empty, so the answer would still differ from the expected one.
        const std::string line = std::string(saved ? "saved" : "refused") + "\n" +
                                 (messageCount() > 0 ? lastMessage() : std::string()) + "\n" +
                                 (document->isModified() ? "modified" : "unmodified");
        // The child then leaves through _exit(), which runs no destructors or exit handlers. An
        // ordinary exit could run cleanup that belongs to the parent. Its status tells whether the
        // whole line was written.
        const ssize_t written = ::write(report[1], line.data(), line.size());
        ::_exit(written == static_cast<ssize_t>(line.size()) ? 0 : 1);
    }
    ::close(report[1]);
    std::string answer;
    char buffer[512];
    // read() returns 0 once every writing end is closed. That needs the parent's own end closed
    // above; with it open, the loop would wait for ever after the child has gone.
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    // Waits only after the pipe is drained, so the child cannot be held up by a full pipe, and
    // collects the exit status.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    EXPECT_EQ(answer, "refused\nCould not write \"" + path.string() + "\": File too large\nmodified");
    EXPECT_EQ(readFile(path), oldBytes);
    EXPECT_EQ(directoryEntries(directory.path()), std::vector<std::string>{"plant.cvz"});
}

TEST_F(DocumentTest, InlineEditToggledTwiceLeavesFlagAndSettingAsBefore)
{
    ASSERT_TRUE(document->isInlineEdit()); // the default
    gui::CCommandState state;
    ASSERT_TRUE(document->onUpdateCommand(gui::cmd::kInlineEdit, state));
    EXPECT_TRUE(state.checked);

    EXPECT_TRUE(document->onCommand(gui::cmd::kInlineEdit));
    EXPECT_FALSE(document->isInlineEdit());
    // The default of -1 tells a stored 0 from a setting that was never written.
    EXPECT_EQ(settings->getProfileInt("Options", "Inline Edit", -1), 0);
    // Stands for the next start of the program: a new document takes the choice from the settings,
    // not from the first document.
    CQuenfoldDoc restarted;
    EXPECT_FALSE(restarted.isInlineEdit());

    EXPECT_TRUE(document->onCommand(gui::cmd::kInlineEdit));
    EXPECT_TRUE(document->isInlineEdit());
    EXPECT_EQ(settings->getProfileInt("Options", "Inline Edit", -1), 1);
    // A fresh state, so the check mark seen below has to come from this call and not from the
    // earlier one.
    state = {};
    ASSERT_TRUE(document->onUpdateCommand(gui::cmd::kInlineEdit, state));
    EXPECT_TRUE(state.checked);
}

TEST_F(DocumentTest, TheDocumentsOwnCommandsAnswerAsTheirTableSays)
{
    struct Case {
        gui::CommandId id;
        bool handled;
        bool enabled;
    };
    // A handled command may still be disabled, as Undo and Help are. The id 4711 belongs to no
    // command: it is not handled, and the state keeps its initial enabled value.
    for (const Case& c : std::vector<Case>{{gui::cmd::kFileArchive, true, true},
                                           {gui::cmd::kEditUndo, true, false},
                                           {gui::cmd::kHelp, true, false},
                                           {gui::cmd::kHelpIndex, true, false},
                                           {gui::cmd::kHelpContext, true, false},
                                           {4711, false, true}}) {
        SCOPED_TRACE(c.id);
        gui::CCommandState state;
        EXPECT_EQ(document->onUpdateCommand(c.id, state), c.handled);
        EXPECT_EQ(state.enabled, c.enabled);
    }
    EXPECT_FALSE(document->onCommand(4711));
    EXPECT_TRUE(document->onCommand(gui::cmd::kFileArchive));
    // The command's effect here is a message with the name of the method, so the text shows which
    // handler ran.
    EXPECT_EQ(lastMessage(), "void CQuenfoldDoc::onFileArchive()");
    EXPECT_TRUE(document->onCommand(gui::cmd::kNewProjectFromNetwork));
    EXPECT_EQ(lastMessage(), "void CQuenfoldDoc::onNewProjectFromNetworkView() is not implemented");
}

TEST_F(DocumentTest, DeleteIsOfferedThroughTheVisitedFolder)
{
    addFolders("meters");
    auto& tree = document->getFolderTree();
    gui::CCommandState state;
    // For the Project folder the command is handled but switched off, so it cannot be deleted this
    // way.
    document->visitFolder(tree.findFolder("\\root\\Project"));
    ASSERT_TRUE(document->onUpdateCommand(gui::cmd::kDelete, state));
    EXPECT_FALSE(state.enabled);

    // The pointer is good until the delete below removes that folder; after that the test goes by
    // paths only.
    gui::IFolder* files = tree.findFolder("\\root\\Project\\meters\\files");
    document->visitFolder(files);
    state = {};
    ASSERT_TRUE(document->onUpdateCommand(gui::cmd::kDelete, state));
    EXPECT_TRUE(state.enabled);
    EXPECT_TRUE(document->onCommand(gui::cmd::kDelete));
    EXPECT_EQ(project_test::describe(*tree.findFolder("\\root\\Project")),
              "CProjectFolder:Project-[CGenericFolder:meters-[],]");
    // The current folder moves up to the parent of the deleted one. Delete is then off again, so a
    // second press does not go on to remove "meters".
    EXPECT_EQ(gui::IFolder::getPath(tree.getCurrentFolder()), "\\root\\Project\\meters");
    state = {};
    ASSERT_TRUE(document->onUpdateCommand(gui::cmd::kDelete, state));
    EXPECT_FALSE(state.enabled);
}

// Counts driver lookups: a refused address must not reach any driver.
TEST_F(DocumentTest, TransfersToAnAddressOutsideTheBusShowTheirTextAndQueueNothing)
{
    // The lookup counts its calls and throws, so a request that gets as far as a driver shows up
    // both in the counter and as a logic_error.
    int lookups = 0;
    CQuenfoldDoc::setDriverLookup([&](int) -> comm::IFieldbusDriver& {
        ++lookups;
        throw std::logic_error("no driver in this test");
    });
    gui::CParameter parameter;
    const std::vector<gui::CSetupParameter> requests = {gui::CSetupParameter(parameter, 1)};
    // The values next to the valid range of 1 to 247 on either side, and a negative one. Read and
    // write are tried for each, as their messages differ.
    for (const int address : {0, -1, 248}) {
        SCOPED_TRACE(address);
        document->readFromDevice(address, comm::ReceiverHandle{}, requests);
        EXPECT_EQ(lastMessage(), "Could not read from the drive. Invalid drive address.");
        EXPECT_EQ(messages->shown().back().icon, gui::MessageIcon::Error);
        document->writeToDevice(address, comm::ReceiverHandle{}, requests);
        EXPECT_EQ(lastMessage(), "Could not write to the drive. Invalid drive address.");
    }
    EXPECT_EQ(lookups, 0);
    // Addresses 1 and 247 go on to the driver.
    for (const int address : {1, 247})
        EXPECT_THROW(document->readFromDevice(address, comm::ReceiverHandle{}, requests), std::logic_error);
    // One lookup for each of the two valid addresses; the six refused transfers before them added
    // none.
    EXPECT_EQ(lookups, 2);
    // The lookup is static and holds a reference to the local counter, so it must be taken out
    // before the test returns.
    CQuenfoldDoc::setDriverLookup({});
}

// A meter whose address was never set: its Read from Device reaches the
// document, which refuses the address before any driver sees a request.
TEST_F(DocumentTest, ReadingAMeterAtAddressZeroShowsTheTextAndQueuesNothing)
{
    int lookups = 0;
    CQuenfoldDoc::setDriverLookup([&](int) -> comm::IFieldbusDriver& {
        ++lookups;
        throw std::logic_error("no driver in this test");
    });
    persona::CFlowMeterPersonaManager manager;
    auto meter = std::make_unique<gui::CProjectDriveFolder>(0);
    meter->setPersona(manager.createPersona(project_test::sampleDescriptor("request_matrix.dsc")));
    // Taken before release() hands the folder over to the message and leaves the unique_ptr empty;
    // from then on this reference is the way to the meter.
    gui::CProjectDriveFolder& added = *meter;
    document->getFolderTree().notify(
        gui::CMessageAddFolder(typeid(DocumentTest), meter.release(), "\\root\\Project", "Meter"));
    // Needs the persona set above and the meter already in the tree, which is passed along here.
    // The parameter folders are where the requests below come from.
    added.createParameterFolders(typeid(gui::CProjectParameterFolder), document->getFolderTree());
    const auto requests = added.getParameters(0);
    // An empty list would make the read below meaningless, so the test stops here if the
    // descriptor gave no parameters.
    ASSERT_FALSE(requests.empty());

    added.readParameters(comm::ReceiverHandle{}, requests);
    ASSERT_EQ(messageCount(), 1u);
    EXPECT_EQ(lastMessage(), "Could not read from the drive. Invalid drive address.");
    EXPECT_EQ(lookups, 0);
    CQuenfoldDoc::setDriverLookup({});
}

// Plays the part of the main window and notes what the document asks of it. The flag stands for
// the user's answer to the question about unsaved work: to keep the project means that
// runFileNew() counts the call and does nothing else. The shell refers to the document and the
// document to the shell, so a test must call setShell(nullptr) before the shell goes.
class FakeShell : public gui::IDocumentShell {
public:
    explicit FakeShell(CQuenfoldDoc& document, bool userKeepsProject)
        : document_(document), userKeepsProject_(userKeepsProject)
    {
    }
    void runFileNew() override
    {
        ++fileNews;
        if (!userKeepsProject_)
            document_.onNewDocument();
    }
    void showDeviceAliases(gui::IFolder& root) override { aliasesRoot = &root; }
    void runNewFlowMeter() override { ++newMeters; }

    int fileNews = 0;
    int newMeters = 0;
    gui::IFolder* aliasesRoot = nullptr;

private:
    CQuenfoldDoc& document_;
    bool userKeepsProject_;
};

TEST_F(DocumentTest, ImportOfAMnuFileStartsANewProjectUnlessTheUserKeepsTheOldOne)
{
    auto dialogs = std::make_shared<testing_support::CScriptedFileDialogService>();
    gui::setFileDialogService(dialogs);
    // Both answers run on the same document. The first pass leaves its "kept" folders in the tree,
    // and the second must clear them along with its own.
    for (const bool keeps : {true, false}) {
        SCOPED_TRACE(keeps ? "user keeps the project" : "user starts anew");
        addFolders(keeps ? "kept" : "replaced");
        FakeShell shell(*document, keeps);
        document->setShell(&shell);
        // The extension is in capitals here and in small letters in the next test; both must be
        // recognised.
        dialogs->expectOpen("/somewhere/old.MNU");
        const std::size_t shownBefore = messageCount();
        EXPECT_TRUE(document->onCommand(gui::cmd::kImport));
        EXPECT_EQ(shell.fileNews, 1);
        if (keeps) {
            // No message means that the import was not even tried once the user had kept the
            // project.
            EXPECT_EQ(messageCount(), shownBefore);
            EXPECT_NE(project_test::describe(*document->getFolderTree().getRoot()).find("kept"), std::string::npos);
        } else {
            // The tree says importing is not provided; the project is new.
            ASSERT_EQ(messageCount(), shownBefore + 1);
            EXPECT_NE(lastMessage().find("importFile"), std::string::npos) << lastMessage();
            EXPECT_EQ(project_test::describe(*document->getFolderTree().getRoot()),
                      "CGenericFolder:root-[CProjectFolder:Project-[],]");
        }
        // The shell lives for one pass of the loop, so the document has to let go of it before the
        // next.
        document->setShell(nullptr);
    }
    gui::setFileDialogService(nullptr);
}

// With no window to ask whether to save, a modified project is kept.
TEST_F(DocumentTest, ImportOfAMnuFileWithoutAShellKeepsAModifiedProject)
{
    auto dialogs = std::make_shared<testing_support::CScriptedFileDialogService>();
    gui::setFileDialogService(dialogs);
    addFolders("unsaved");
    const std::string before = project_test::describe(*document->getFolderTree().getRoot());
    // No shell is set in this test. The command still counts as handled, but it ends without a
    // message, and the tree and the flag stay as they were.
    dialogs->expectOpen("/somewhere/old.mnu");
    EXPECT_TRUE(document->onCommand(gui::cmd::kImport));
    EXPECT_EQ(project_test::describe(*document->getFolderTree().getRoot()), before);
    EXPECT_TRUE(document->isModified());
    EXPECT_EQ(messageCount(), 0u);
    gui::setFileDialogService(nullptr);
}

TEST_F(DocumentTest, AliasesAndNewMeterCommandsGoToTheShell)
{
    FakeShell shell(*document, false);
    document->setShell(&shell);
    EXPECT_TRUE(document->onCommand(gui::cmd::kShowDeviceAliases));
    // Compares addresses: the shell must get the document's own root, not a copy or the current
    // folder.
    EXPECT_EQ(shell.aliasesRoot, document->getFolderTree().getRoot());
    EXPECT_TRUE(document->onCommand(gui::cmd::kNewFlowMeter));
    EXPECT_EQ(shell.newMeters, 1);
    document->setShell(nullptr);
}

TEST(DocumentAccess, TheProgramsDocumentIsMadeOnceAndCanBeReset)
{
    // The first call makes the document and the second must return the same one. After
    // resetDocument() this reference is dead, so the test does not compare it with the second
    // document, whose address might even be the same.
    gui::CQuenfoldDoc& first = gui::getDocument();
    EXPECT_EQ(&gui::getDocument(), &first);
    gui::resetDocument();
    gui::CQuenfoldDoc& second = gui::getDocument();
    second.onNewDocument();
    // The document itself serves as the device transfer, and the reset must take that pointer away
    // too; otherwise it would lead to a destroyed object.
    EXPECT_EQ(gui::getDeviceTransfer(), &second);
    gui::resetDocument();
    EXPECT_EQ(gui::getDeviceTransfer(), nullptr);
}

} // namespace

// The application's project commands over the real document: "Open..." of
// the open, modified project and of a damaged file, and the save question on
// every way of ending: the close box, File Exit and the desktop's logout.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <string>

#include "command_ids.h"
#include "document.h"
#include "document_modified.h"
#include "fifo_reader_watch.h"
#include "file_dialog_service.h"
#include "message_service.h"
#include "scripted_file_dialog_service.h"
#include "scripted_message_service.h"
#include "shell_test_support.h"

namespace {

using gui::MessageAnswer;

// Sends the application its commands while scripted message and file dialog services answer in
// place of a user. The fixture starts the app and then installs both services, and its teardown
// demands that no queued answer is left over. An answer must be queued before the command that
// asks for it. The tests then judge the result by the shared document from gui::getDocument(), the
// messages and requests the scripts recorded, and the bytes on disk. The save question tests reuse
// this fixture and run once for each way of ending the program.
QByteArray fileBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    // An unreadable file and an empty one both give an empty array, so a non-empty result also
    // proves that the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DocumentCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body but not TearDown, which then resets an app
        // pointer that is still null.
        ASSERT_TRUE(dir.isValid());
        app = shell_test::startApp(shell_test::quietOptions(), {"-Embedding"});
        gui::setMessageService(messages);
        gui::setFileDialogService(files);
    }
    void TearDown() override
    {
        // An answer nobody asked for is a failure too: a test whose expected question does not
        // come up fails here even if its own checks pass.
        EXPECT_EQ(messages->pending(), 0U);
        EXPECT_EQ(files->pending(), 0U);
        // The app goes before the scripts are uninstalled, so a question raised while it shuts
        // down still meets them instead of a missing service.
        app.reset();
        gui::setMessageService(nullptr);
        gui::setFileDialogService(nullptr);
    }

    // Builds the name only and creates nothing, so a test can also name a file in a folder that
    // does not exist.
    std::string path(const char* name) const { return QDir(dir.path()).filePath(name).toStdString(); }

    /// The open project saved as name, then changed.
    std::string savedAndModified(const char* name)
    {
        const std::string file = path(name);
        // The callers come here with a project that has no path yet, so Save asks for a name and
        // takes this one.
        files->expectSave(file);
        EXPECT_TRUE(app->onFileSave());
        EXPECT_EQ(gui::getDocument().getPathName(), file);
        // Marked after the save, so the file on disk holds the project as it was before the
        // change.
        gui::markDocumentModified();
        EXPECT_TRUE(gui::getDocument().isModified());
        return file;
    }

    // Declared first and so destroyed last, after the app and the scripts that use paths in it.
    QTemporaryDir dir;
    std::unique_ptr<gui::CQuenfoldApp> app;
    // Shared with the gui service slot, so the test can still read what was shown. Each test gets
    // a new fixture and starts with an empty record.
    std::shared_ptr<testing_support::CScriptedMessageService> messages =
        std::make_shared<testing_support::CScriptedMessageService>();
    std::shared_ptr<testing_support::CScriptedFileDialogService> files =
        std::make_shared<testing_support::CScriptedFileDialogService>();
};

TEST_F(DocumentCommandsTest, StartsWithANewProject)
{
    gui::CQuenfoldDoc& document = gui::getDocument();
    EXPECT_FALSE(document.isModified());
    EXPECT_TRUE(document.getPathName().empty());
    EXPECT_NE(document.getFolderTree().getRoot(), nullptr);
}

TEST_F(DocumentCommandsTest, OpeningTheSameModifiedProjectAsksToRevertAndNoKeepsTheChanges)
{
    const std::string file = savedAndModified("plant.cvz");
    const QString before = QDir::currentPath();

    files->expectOpen(file);
    messages->expect("Do you want to revert to the saved 'plant.cvz' ?", MessageAnswer::No);
    ASSERT_TRUE(app->onCommand(gui::cmd::kFileOpen));
    EXPECT_TRUE(gui::getDocument().isModified());
    EXPECT_EQ(gui::getDocument().getPathName(), file);
    ASSERT_EQ(messages->shown().size(), 1U);
    EXPECT_EQ(messages->shown()[0].buttons, gui::MessageButtons::YesNo);
    EXPECT_EQ(messages->shown()[0].icon, gui::MessageIcon::Question);
    EXPECT_EQ(messages->shown()[0].caption, "Calvora");
    // The first request is the Save dialog from savedAndModified, the second the Open dialog
    // checked here.
    ASSERT_EQ(files->requests().size(), 2U);
    EXPECT_EQ(files->requests()[1].filter, "Calvora Projects (*.cvz)|*.cvz|All files (*.*)|*.*||");

    // No left the project modified, so the same question comes again; Yes now reloads the file and
    // clears the modified mark.
    files->expectOpen(file);
    messages->expect("Do you want to revert", MessageAnswer::Yes);
    app->onFileOpen();
    EXPECT_FALSE(gui::getDocument().isModified());
    EXPECT_EQ(gui::getDocument().getPathName(), file);
    EXPECT_EQ(gui::getDocument().getTitle(), "plant.cvz");
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(DocumentCommandsTest, OpeningAnotherFileWithAModifiedProjectAsksToSaveFirst)
{
    // Saved first so that a second project file exists on disk to be opened later.
    const std::string other = savedAndModified("other.cvz");
    // Changes dropped, a new project in its place.
    messages->expect("Save changes to other.cvz?", MessageAnswer::No);
    ASSERT_TRUE(app->onCommand(gui::cmd::kFileNew));
    EXPECT_TRUE(gui::getDocument().getPathName().empty());
    const std::string first = savedAndModified("first.cvz");
    // Taken before the project is abandoned; the comparison at the end shows that answering No did
    // not write to the file.
    const QByteArray firstBytes = fileBytes(first);

    files->expectOpen(other);
    // The chosen file name is used up even though the question is cancelled, since teardown
    // accepts no pending answer.
    messages->expect("Save changes to first.cvz?", MessageAnswer::Cancel);
    app->onFileOpen();
    EXPECT_EQ(gui::getDocument().getPathName(), first);
    EXPECT_TRUE(gui::getDocument().isModified());

    files->expectOpen(other);
    messages->expect("Save changes to first.cvz?", MessageAnswer::No);
    app->onFileOpen();
    EXPECT_EQ(gui::getDocument().getPathName(), other);
    EXPECT_FALSE(gui::getDocument().isModified());
    EXPECT_EQ(fileBytes(first), firstBytes);
}

// "Open..." of a named pipe nobody writes to: refused at once with the
// open-failure message, and the open project stays as it was, changes and all.
TEST_F(DocumentCommandsTest, OpeningANamedPipeIsRefusedAtOnceAndKeepsTheOpenProject)
{
    const std::string file = savedAndModified("plant.cvz");
    calvora::test::CFifoReaderWatch pipe(path("feed.cvz"));

    files->expectOpen(pipe.path());
    // The save question comes before the pipe is refused, so the failure is the second message. No
    // would drop the changes, yet they survive because nothing was loaded.
    messages->expect("Save changes to plant.cvz?", MessageAnswer::No);
    messages->expect("Failed to load", MessageAnswer::Ok);
    app->onFileOpen();
    // Opening a pipe for reading normally blocks until a writer appears, which would freeze the
    // program here.
    EXPECT_FALSE(pipe.readerWasStuck()) << "the pipe was opened";
    EXPECT_EQ(gui::getDocument().getPathName(), file);
    EXPECT_TRUE(gui::getDocument().isModified());
    ASSERT_EQ(messages->shown().size(), 2U);
    EXPECT_EQ(messages->shown()[1].text,
              "Failed to load 'feed.cvz'\nIt is not a file: a named pipe or a device cannot be opened as a project.");
    EXPECT_EQ(messages->shown()[1].icon, gui::MessageIcon::Warning);
}

TEST_F(DocumentCommandsTest, ADamagedFileSaysSoOnceAndLeavesAFreshProjectThatSaveNeverWritesOver)
{
    const std::string damaged = path("damaged.cvz");
    {
        // The inner scope closes the file, so its bytes are on disk before they are read back and
        // opened.
        QFile file(QString::fromStdString(damaged));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("2\nthis is not a project\n\x01\x02\x03");
    }
    const QByteArray bytes = fileBytes(damaged);

    files->expectOpen(damaged);
    messages->expect("An error occured while loading the project file.", MessageAnswer::Ok);
    app->onFileOpen();
    EXPECT_EQ(messages->shown().size(), 1U);
    // The empty path is what protects the damaged file: the next Save has no name to write to and
    // must ask for one.
    EXPECT_TRUE(gui::getDocument().getPathName().empty());
    EXPECT_TRUE(gui::getDocument().getTitle().empty());

    // Save asks for a name; cancelled, nothing is written.
    files->expectSave(std::nullopt);
    EXPECT_FALSE(app->onFileSave());
    ASSERT_FALSE(files->requests().empty());
    EXPECT_EQ(files->requests().back().title, "Save As");
    EXPECT_EQ(fileBytes(damaged), bytes);
}

// ---------------------------------------------------------------- the save question on the way out

enum class Way {
    CloseBox,
    FileExit,
    Logout,
};

/// Ends the program the given way; true when it may end (the main window
/// closed, or the session may end).
bool endThe(gui::CQuenfoldApp& app, Way way)
{
    switch (way) {
    case Way::CloseBox:
        // A close event can be refused, which leaves the window visible, so visibility tells
        // whether the program may end.
        app.mainWindow()->close();
        return !app.mainWindow()->isVisible();
    case Way::FileExit:
        // The command counts as handled even when the user cancels, so its result says nothing
        // about ending.
        EXPECT_TRUE(app.onCommand(gui::cmd::kAppExit));
        return !app.mainWindow()->isVisible();
    case Way::Logout:
        // Logout is a question put to the app; its answer is the result, and the window is not
        // looked at.
        return app.queryEndSession();
    }
    return false;
}

// Inherits the start and the check for leftover answers, and adds the Way that each test gets from
// GetParam().
class SaveQuestionTest : public DocumentCommandsTest, public ::testing::WithParamInterface<Way> {};

TEST_P(SaveQuestionTest, CancelKeepsTheProgramRunningWithTheChanges)
{
    gui::markDocumentModified();
    messages->expect("Save changes to Untitled?", MessageAnswer::Cancel);
    EXPECT_FALSE(endThe(*app, GetParam()));
    EXPECT_TRUE(app->mainWindow()->isVisible());
    EXPECT_TRUE(gui::getDocument().isModified());
    ASSERT_EQ(messages->shown().size(), 1U);
    EXPECT_EQ(messages->shown()[0].buttons, gui::MessageButtons::YesNoCancel);
}

TEST_P(SaveQuestionTest, NoEndsWithoutSaving)
{
    gui::markDocumentModified();
    messages->expect("Save changes to Untitled?", MessageAnswer::No);
    EXPECT_TRUE(endThe(*app, GetParam()));
    EXPECT_TRUE(files->requests().empty());
}

TEST_P(SaveQuestionTest, YesSavesThenEnds)
{
    gui::markDocumentModified();
    const std::string file = path("saved on the way out.cvz");
    messages->expect("Save changes to Untitled?", MessageAnswer::Yes);
    files->expectSave(file);
    EXPECT_TRUE(endThe(*app, GetParam()));
    EXPECT_FALSE(fileBytes(file).isEmpty());
    EXPECT_FALSE(gui::getDocument().isModified());
}

TEST_P(SaveQuestionTest, YesWithAFailingSaveKeepsTheProgramRunning)
{
    gui::markDocumentModified();
    // The folder is missing, so the file cannot be created. The answers are used in order: Yes,
    // the file name, then Ok to the error.
    const std::string file = path("no such folder/project.cvz");
    messages->expect("Save changes to Untitled?", MessageAnswer::Yes);
    files->expectSave(file);
    messages->expect("Could not write", MessageAnswer::Ok);
    EXPECT_FALSE(endThe(*app, GetParam()));
    EXPECT_TRUE(app->mainWindow()->isVisible());
    EXPECT_TRUE(gui::getDocument().isModified());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
}

TEST_P(SaveQuestionTest, AnUnchangedProjectEndsWithoutAQuestion)
{
    EXPECT_TRUE(endThe(*app, GetParam()));
    EXPECT_TRUE(messages->shown().empty());
}

// Five tests times three ways make fifteen runs, each with its own app.
INSTANTIATE_TEST_SUITE_P(Ways, SaveQuestionTest, ::testing::Values(Way::CloseBox, Way::FileExit, Way::Logout));

} // namespace

// The whole program from its command line and its File menu: a project
// whose name begins with "-" opens behind "--", and the window's title
// follows the project's file the moment Save As, New and Open end.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "document.h"
#include "gui_test_helpers.h"
#include "program_run.h"

namespace {

// The project is passed by its bare name, since an absolute path would begin with "/" and not look
// like a switch.
TEST(ProgramCommandLineTest, AProjectNamedLikeASwitchOpensBehindTheEndOfTheSwitches)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString project = scratch.filePath("-x.cvz");
    e2e::writeMeterProject(project);
    const QString previous = QDir::currentPath();
    // The relative argument is resolved against the working directory, which belongs to the whole
    // process, so it must be set before the program runs.
    ASSERT_TRUE(QDir::setCurrent(scratch.path()));

    const int code = e2e::runProgram(
        [&] {
            e2e::dismissSplash();
            EXPECT_EQ(e2e::mainWindow()->windowTitle(), "-x.cvz - Calvora");
            // The document holds the absolute path although the argument was relative.
            EXPECT_EQ(gui::getDocument().getPathName(), QDir(scratch.path()).absoluteFilePath("-x.cvz").toStdString());
            EXPECT_NE(gui::getDocument().getFolderTree().findFolder("\\root\\Project\\Plant\\Meter 1"), nullptr);
            e2e::chooseMenu({"File", "Exit"});
        },
        {"--", "-x.cvz"});
    // Restored before `scratch` goes out of scope and deletes the directory, so that later tests
    // don't start in a removed one.
    QDir::setCurrent(previous);
    EXPECT_EQ(code, 0);
}

TEST(ProgramCommandLineTest, TheTitleFollowsTheProjectsFileAsSoonAsSaveAsNewAndOpenEnd)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString saved = scratch.filePath("R&D plant.cvz");

    const int code = e2e::runProgram([&] {
        e2e::dismissSplash();
        QWidget* window = e2e::mainWindow();
        EXPECT_EQ(window->windowTitle(), "Untitled - Calvora");
        // Set before the menu choice, because the modal dialog has to be answered while Save As is
        // still running.
        testing_support::onNextModal([&](QWidget* dialog) { e2e::answerFileDialog(dialog, saved); });
        e2e::chooseMenu({"File", "Save As"});
        // Compared without waiting: a title that changed only later would fail here.
        EXPECT_EQ(window->windowTitle(), "R&D plant.cvz - Calvora");
        // New clears the name from the title, so the check after Open can't pass on the text left
        // by Save As.
        e2e::chooseMenu({"File", "New Project"});
        EXPECT_EQ(window->windowTitle(), "Untitled - Calvora");
        testing_support::onNextModal([&](QWidget* dialog) { e2e::answerFileDialog(dialog, saved); });
        e2e::chooseMenu({"File", "Open"});
        EXPECT_EQ(window->windowTitle(), "R&D plant.cvz - Calvora");
        e2e::checkScreenshot(window, "title_after_open");
        e2e::chooseMenu({"File", "Exit"});
    });
    EXPECT_EQ(code, 0);
}

} // namespace

// The whole program started as `calvora` starts it: the main window with
// the sample descriptions installed beside the program, and every dialog
// the main window opens today, each photographed and answered.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTest>

#include "descriptions_directory.h"
#include "gui_test_helpers.h"
#include "program_run.h"
#include "quenfold_app.h"
#include "splash_wnd.h"

namespace {

TEST(ProgramStartTest, ShowsTheMainWindowWithTheSampleDescriptionsInstalledBesideIt)
{
    // Started without a project, hence the "Untitled" title.
    const int code = e2e::runProgram([] {
        QWidget* window = e2e::mainWindow();
        EXPECT_EQ(window->windowTitle(), "Untitled - Calvora");
        const gui::DescriptionsDirectoryLookup lookup = gui::readDescriptionsDirectory();
        ASSERT_TRUE(lookup.found()) << lookup.error;
        EXPECT_EQ(lookup.directory, QStringLiteral(CALVORA_BINARY_DIR "/share/calvora/descriptions/").toStdString());
        // The directory ends with a slash, as checked just before, so the file name is appended
        // directly.
        EXPECT_TRUE(QFile::exists(QString::fromStdString(lookup.directory) + "brisa_tarvo_v302.dsc"));
        EXPECT_NE(gui::CQuenfoldApp::instance()->getPersonaManager(), nullptr);
        // The splash stays 1.5 s; a slow start may have outlived it.
        if (CSplashWnd::current() != nullptr)
            e2e::checkScreenshot(CSplashWnd::current(), "splash");
        // Dismissed only after its own picture, and before the main window's.
        e2e::dismissSplash();
        e2e::checkScreenshot(window, "main_window");
        e2e::chooseMenu({"File", "Exit"});
    });
    EXPECT_EQ(code, 0);
}

// One dialog: the menu entries to choose from the menu bar down, and the picture's name, which
// also names the case in a failure message.
struct DialogCase {
    QStringList menu;
    QString screenshot;
};

TEST(ProgramStartTest, EveryDialogOfTheMainWindowShowsAndCloses)
{
    const std::vector<DialogCase> cases = {
        {{"Help", "About Calvora"}, "about"},
        {{"Tools", "Options", "Configure Modbus RTU"}, "configure_modbus_rtu"},
        {{"Tools", "Options", "Read From Drives"}, "read_options"},
        {{"Tools", "Options", "Write to Drive(s)"}, "write_options"},
        {{"Tools", "Options", "Communication Fault Tolerance"}, "fault_tolerance"},
        {{"Tools", "Show Device Aliases"}, "device_aliases"},
    };
    const int code = e2e::runProgram([&cases] {
        e2e::dismissSplash();
        for (const DialogCase& dialog : cases) {
            SCOPED_TRACE(dialog.screenshot.toStdString());
            bool shown = false;
            // Set before the menu is chosen: a modal dialog runs its own event loop, so the code
            // after the choice may not run until the dialog has been closed. Escape closes it from
            // inside that loop.
            testing_support::onNextModal([&](QWidget* modal) {
                shown = true;
                e2e::checkScreenshot(modal, dialog.screenshot);
                QTest::keyClick(modal, Qt::Key_Escape);
            });
            e2e::chooseMenu(dialog.menu);
            // No active modal widget alone would also be true before the dialog came up, so the
            // handler must have run too. The wait also keeps one case's dialog from reaching into
            // the next, whose handler refers to its own flag.
            EXPECT_TRUE(e2e::waitUntil([&] { return shown && QApplication::activeModalWidget() == nullptr; }));
        }
    });
    // The loop's failures are reported by its own checks; this one covers how the program itself
    // ended.
    EXPECT_EQ(code, 0);
}

} // namespace

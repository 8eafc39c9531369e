#pragma once

// Running the whole program in the test process, as the `calvora` executable
// runs it, and driving it as a user does: menus clicked, dialogs found as
// the active modal window and answered, screenshots checked.

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace calvora::test {
class MeterSimulator;
}

namespace gui {
class CProgressDlg;
}

namespace e2e {

/// Runs gui::runProgram (the program's own start-up, event loop and
/// shut-down) with `arguments` after the program's name. `script` runs
/// once the event loop turns and drives the program; when it returns and
/// the program still runs, the event loop is ended. A script that takes
/// longer than `limitMs` fails the test and the program is ended. The
/// program finds the sample descriptions the build installed beside the
/// `calvora` executable. Returns the program's exit code.
int runProgram(const std::function<void()>& script, const QStringList& arguments = {}, int limitMs = 120000);

/// One step of runProgramSteps: what it does, and when it is over.
struct Step {
    std::string name;
    std::function<void()> action;
    std::function<bool()> done;
    int timeoutMs = 30000;
};

/// Runs the program like runProgram and drives it in steps from its main
/// event loop: each step's action runs from a timer of the main loop and
/// returns at once; the events it causes (real input, see XInput) are then
/// handled by the main loop itself with none of the test's code on the
/// stack, as a user's are; the next step starts once done() holds at the
/// main loop's level. A step that does not end within its timeoutMs, or
/// whose action fails fatally, fails the test and ends the program. Returns
/// the program's exit code (0 after the last step).
int runProgramSteps(std::vector<Step> steps, const QStringList& arguments = {}, int limitMs = 120000);

/// The program's main window while it runs, else null.
QWidget* mainWindow();

/// Turns the event loop until condition holds or timeoutMs pass; true when
/// it holds.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

/// Takes the splash window away as a user does, with a key press.
void dismissSplash();

/// Chooses a command of the main window's menu bar by clicking: the menu
/// titled path[0], then the entries path[1].. (submenus), texts without "&"
/// and "...". Fails the test when an entry is missing or disabled.
void chooseMenu(const QStringList& path);

/// Selects the folder at path ("\\root\\Project\\Meter 1") as a user does:
/// its tree item is scrolled into view and clicked. Fails the test when the
/// tree has no such item or the click does not make it current.
void clickTreeItem(const std::string& path);
/// The same with a double click (a driver folder without devices scans).
void doubleClickTreeItem(const std::string& path);

/// Saves what widget shows as <build>/screenshots/e2e_<name>.png and checks
/// that it is not blank: more than one colour and dark pixels where text
/// is.
void checkScreenshot(QWidget* widget, const QString& name);

/// True when the picture shows something: several colours and some dark
/// (text) pixels.
bool showsSomething(const QImage& image);

/// Writes a project file holding the generic folder "Plant" with the meter
/// "Meter 1" (a "Korrin MF-10" at address 5 with the parameters "Flow
/// unit" m3/h and "Full scale" 1500) below it.
void writeMeterProject(const QString& path);

/// Answers an open or save file dialog with path: the name chosen, then
/// Open or Save clicked.
void answerFileDialog(QWidget* dialog, const QString& path);

/// The progress window on screen, if any.
gui::CProgressDlg* shownProgressDialog();

/// Presses "Done" in the next progress window once its work is finished
/// (looked for every 20 ms from the event loop).
void pressDoneWhenFinished();

/// The sample meter "Brisa Tarvo" from its description as unit 1: in range
/// of the emulated infrared medium in `irdaDir` and on the pseudo-terminal
/// that COM1 opens.
std::unique_ptr<calvora::test::MeterSimulator> startSampleMeter(const std::string& irdaDir);

} // namespace e2e

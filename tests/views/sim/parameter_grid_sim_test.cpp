// The project and custom parameter grids against the simulated meter on a
// pseudo-terminal, through the program's drivers, with the real progress
// dialog offscreen. Commands start from the grid's context menu; the
// program's transfer pump (a nested event loop that sleeps on events and a
// short timer) keeps the transfer going, and a watcher presses "Done" (or
// "Stop") as a user would.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "application_locale.h"
#include "command_router.h"
#include "copy_paste_clipboard.h"
#include "copy_paste_parameter_container.h"
#include "custom_parameter_folder.h"
#include "custom_parameter_folder_window.h"
#include "driver_manager.h"
#include "gui_test_helpers.h"
#include "message_service.h"
#include "meter_simulator.h"
#include "meter_test_support.h"
#include "parameter_response.h"
#include "password_entry.h"
#include "progress_dlg.h"
#include "qt_transfer_pump.h"
#include "qt_ui_thread.h"
#include "project_parameter_folder_window.h"
#include "read_parameter_visitor.h"
#include "scripted_message_service.h"
#include "settings_store.h"
#include "shown_grid_receiver.h"
#include "simulated_port.h"
#include "transfer_identification.h"
#include "transfer_pump.h"
#include "write_parameter_visitor.h"

using namespace std::chrono_literals;

namespace {

// SetUp installs the simulated port under this number, and AdapterLink builds the variable name
// FENNICK_COM12 from it. The port-gone tests spell "port COM12" out in their expected lines, so a
// change here must reach those strings as well.
constexpr int kComPort = 12;
// The Modbus address of the simulated meter. Expected texts repeat it literally ("at address 5",
// "for device 5", "from Drive 5").
constexpr int kUnit = 5;
const char* const kDescription = "korrin_mf32_v206.dsc";
// Start registers of the password and of the configuration code. A grid's write sends the code
// first and the password second, so writeStarts() is expected to begin with 7019, 6999.
constexpr int kPasswordRegister = 6999;
constexpr int kCodeRegister = 7019;

/// What a progress dialog showed when its button was pressed.
struct ProgressRecord {
    // Stays empty in records that a test pushes itself after switching the watcher off.
    std::string title;
    std::vector<std::string> lines;
};

/// Watches for progress dialogs; presses "Done" once it shows (unless
/// told to wait) and keeps what each showed.
class ProgressWatcher {
public:
    // The timer ticks whenever an event loop runs on this thread, including the pump's nested
    // loop, which is how a dialog gets pressed while the command that opened it is still on the
    // stack. The connection belongs to timer_, a member, so no tick can reach a destroyed watcher.
    ProgressWatcher()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(10);
    }

    // Gives the first progress dialog that is visible and does not report itself closed, or null.
    // Tests use the null answer to check that no window is left.
    gui::CProgressDlg* open() const
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<gui::CProgressDlg*>(widget);
            if (dialog != nullptr && dialog->isVisible() && !dialog->isClosed())
                return dialog;
        }
        return nullptr;
    }
    // Finds the button by its caption, because one button serves as "Stop" and later as "Done".
    // The result is null when neither caption is present, so a caller that clicks it without a
    // check relies on the dialog having one.
    static QPushButton* button(gui::CProgressDlg& dialog)
    {
        for (QPushButton* candidate : dialog.findChildren<QPushButton*>())
            if (candidate->text() == "Stop" || candidate->text() == "Done")
                return candidate;
        return nullptr;
    }
    // Reads the list from top to bottom. A dialog without a list gives an empty vector, since the
    // loop condition tests the pointer before each use.
    static std::vector<std::string> linesOf(gui::CProgressDlg& dialog)
    {
        std::vector<std::string> lines;
        auto* list = dialog.findChild<QListWidget*>();
        for (int i = 0; list != nullptr && i < list->count(); ++i)
            lines.push_back(list->item(i)->text().toStdString());
        return lines;
    }

    // When false, poll() neither presses nor records anything; the test then has to close the
    // dialog from a timer of its own, or the command never returns.
    bool pressDone = true;
    /// When set, "Done" is pressed only once the lines shown satisfy it
    /// ("Stop" itself turns the button into "Done").
    std::function<bool(const std::vector<std::string>&)> closeWhen;
    /// The next dialog is saved under this name when its "Done" is pressed.
    QString screenshot;
    // Oldest first. A test that runs several commands either clears this in between or counts on
    // from the earlier entries.
    std::vector<ProgressRecord> records;

private:
    // A tick that finds the button still on "Stop", or closeWhen not yet satisfied, does nothing
    // and the next one looks again 10 ms later.
    void poll()
    {
        gui::CProgressDlg* dialog = open();
        if (dialog == nullptr || !pressDone)
            return;
        QPushButton* pushed = button(*dialog);
        if (pushed != nullptr && pushed->text() == "Done" && (!closeWhen || closeWhen(linesOf(*dialog)))) {
            // The title and lines are taken before the click, because the click closes the dialog
            // they come from.
            records.push_back({dialog->windowTitle().toStdString(), linesOf(*dialog)});
            // The exchange empties the name while passing it on, so one request saves one dialog
            // and later dialogs are not saved over it.
            if (!screenshot.isEmpty())
                testing_support::saveScreenshot(dialog, std::exchange(screenshot, QString()));
            QTest::mouseClick(pushed, Qt::LeftButton);
        }
    }

    QTimer timer_;
};

// Plays the user at the password entry. Each question takes the front answer; with none left the
// entry counts as cancelled, so a test that scripts no answers is testing Cancel.
class ScriptedPassword : public gui::IPasswordEntry {
public:
    std::optional<std::string> askPassword(int maxLength) override
    {
        maxLengths.push_back(maxLength);
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    // An empty string is an entry confirmed without text, which differs from nullopt, the
    // cancelled entry.
    std::vector<std::optional<std::string>> answers;
    // Gets one element per question, so its size tells how often the program asked, also when the
    // answer was a cancel.
    std::vector<int> maxLengths;
};

/// Opens the in-place editor of a cell with a double click; null when none
/// opened.
QLineEdit* openEditor(gui::CTransferGridWindow& window, int r, int c)
{
    // A closed editor may still wait for its deferred deletion. Carrying that out first keeps the
    // search below from finding the editor of an earlier call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Grid rows are counted with the heading row as 0, while the model has no row for the heading,
    // hence r - 1. Columns are the same in both.
    const QPoint centre = window.visualRect(window.model()->index(r - 1, c)).center();
    QTest::mouseClick(window.viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(window.viewport(), Qt::LeftButton, {}, centre);
    for (QLineEdit* editor : window.viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

// Counts the processor time of all threads of the process. Sleeping adds nothing, so the
// difference between two readings shows whether a wait was spent spinning.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Packs text as the meter holds it: two characters per register, the first in the high byte, with
// unused bytes zero. "k9x" in two registers becomes 0x6B39, 0x7800. Text beyond 2 * count
// characters is dropped.
std::vector<std::uint16_t> textRegisters(const std::string& text, std::size_t count)
{
    std::vector<std::uint16_t> registers(count, 0);
    for (std::size_t i = 0; i < text.size() && i / 2 < count; ++i) {
        // Going through an unsigned byte keeps a character above 0x7F from being sign-extended
        // into the other half of the register.
        const auto byte = static_cast<std::uint8_t>(text[i]);
        registers[i / 2] |= static_cast<std::uint16_t>(i % 2 == 0 ? byte << 8 : byte);
    }
    return registers;
}

// Sets up one meter in a project, the simulator that answers for it and a shown grid of its
// parameters. A test usually puts values into the project or the simulator, selects cells, runs a
// menu command that returns when its progress window is gone, and then compares the cells, the
// simulator's registers and request log, and the recorded window lines.
class GridSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim = std::make_unique<calvora::test::MeterSimulator>();
        sim->loadMap(kUnit, project_test::descriptionDirectory() + kDescription, "none");
        // The simulator answers the identification request (function 17) from these values.
        sim->setSlaveId(kUnit, {{"product_code", "7"}, {"device_version_major", "1"}, {"option_module_text", "None"}});
        calvora::test::installSimulatedPort(*sim, {.comPort = kComPort});
        messages = std::make_shared<testing_support::CScriptedMessageService>();
        // Questions a test does not care about are answered Yes. Tests about the questions
        // themselves install a service of their own with expected texts.
        messages->answerAll(gui::MessageAnswer::Yes);
        gui::setMessageService(messages);
        // Deliveries run in the event loops this test runs, whatever an
        // earlier test left installed.
        uiThread = std::make_shared<gui::CQtUiThread>();
        comm::CDriverManager::setUiThread(uiThread);
        gui::setTransferPump(&pump);
        gui::setPasswordEntry(&password);
        meter = &project.addMeter("\\root\\Project", "Meter 1", kDescription);
        folder = &project.parameterFolder("\\root\\Project\\Meter 1\\All Parameters");
        // The grid has to exist before the next line, since the progress window factory is made
        // for it.
        grid = show<gui::CProjectParameterFolderWindow>(*folder);
        gui::setProgressWindowFactory(gui::CProgressDlg::factoryFor(grid));
        // Request counts in the tests start from zero, whatever the setup put on the bus.
        sim->clearLog();
    }

    // Takes things down against the direction of use: first the receiver and the factory that
    // refer to a grid, then the grids, then the drivers, and the UI thread object after the
    // drivers that deliver through it. The simulator goes last; a test may already have reset it,
    // and resetting an empty pointer does nothing.
    void TearDown() override
    {
        gui::setShownGridReceiver(nullptr);
        gui::setProgressWindowFactory({});
        grids.clear();
        gui::setPasswordEntry(nullptr);
        gui::setTransferPump(nullptr);
        comm::CDriverManager::release();
        comm::CDriverManager::setUiThread(nullptr);
        uiThread->close();
        gui::setMessageService(nullptr);
        // Some tests write a time-out or the close-when-finished choice into the store, and these
        // must not carry over to the next test.
        gui::setSettingsStore(nullptr);
        sim.reset();
    }

    // Builds a window of the given type on a folder and makes it the command target. It can be
    // called several times in a test: earlier windows stay alive in grids, but the router then
    // points at the newest one.
    template <class Window>
    Window* show(gui::IFolder& shown)
    {
        auto window = std::make_unique<Window>();
        window->createView(nullptr, &shown);
        window->refreshView();
        window->resize(700, 600);
        window->setCommandRouter(&router);
        // The lambda reads the member at the time of each call, so a test can change readOption
        // after the window was made.
        window->setReadOptionSource([this] { return readOption; });
        window->show();
        // Taken before the move below empties the unique_ptr. The pointer returned to the test is
        // valid until grids is cleared.
        Window* raw = window.get();
        grids.push_back(std::move(window));
        router.setTargets({raw});
        return raw;
    }

    // Uses EXPECT because ASSERT cannot leave a function that returns a value; a missing ID is
    // reported here and the caller goes on with the row it got. Row 0 is the heading, so a found
    // parameter is above 0.
    int row(gui::CTransferGridWindow& window, const std::string& id) const
    {
        const int found = window.findRowById(id);
        EXPECT_GT(found, 0) << "no row " << id;
        return found;
    }
    // The position is in viewport coordinates and can be clicked only while the cell is scrolled
    // into view.
    QPoint centre(gui::CTransferGridWindow& window, int r, int c) const
    {
        return window.visualRect(window.model()->index(r - 1, c)).center();
    }
    /// Selects the "Setup 1" cells (column 2) of the rows with these IDs by
    /// clicks, as a user would with Ctrl held.
    void selectSetup1(gui::CTransferGridWindow& window, const std::vector<std::string>& ids)
    {
        window.clearSelection();
        window.scrollToTop();
        bool first = true;
        for (const std::string& id : ids) {
            const int r = row(window, id);
            // A click needs a visible cell, so each row is brought into the viewport before its
            // position is computed.
            window.scrollTo(window.model()->index(r - 1, 2));
            // The first click has no modifier and starts a new selection; the Ctrl clicks add to
            // it. The cell clicked last becomes the focus cell, which fromCellMenu then uses.
            QTest::mouseClick(window.viewport(), Qt::LeftButton, first ? Qt::KeyboardModifiers{} : Qt::ControlModifier,
                              centre(window, r, 2));
            first = false;
        }
    }
    /// Copies the "Setup 1" cells of these rows of the meter's grid with
    /// Ctrl+C and pastes them with Ctrl+V into the grid of a new custom
    /// folder "Mine" below the meter.
    gui::CCustomParameterFolderWindow* pasteIntoNewCustomGrid(const std::vector<std::string>& ids)
    {
        // The cells go through the real clipboard path, so the custom folder receives what a
        // user's copy would give it. The returned window is owned by grids and is the router's
        // target afterwards.
        selectSetup1(*grid, ids);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        // The cast to a reference throws if the child is of another type, which fails the test at
        // once instead of passing on a null pointer.
        auto& custom = dynamic_cast<gui::CCustomParameterFolder&>(
            *meter->createChild(typeid(gui::CCustomParameterFolder), "Mine"));
        auto* window = show<gui::CCustomParameterFolderWindow>(custom);
        window->setFocus();
        QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
        return window;
    }
    /// Chooses `item` from the context menu of the focus cell.
    void fromCellMenu(gui::CTransferGridWindow& window, const std::string& item)
    {
        const auto [r, c] = window.getFocusCell();
        QTest::mouseClick(window.viewport(), Qt::RightButton, {}, centre(window, r, c));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // An ASSERT here leaves the helper, not the test, which goes on with its own checks.
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->text().toStdString() == item) {
                ASSERT_TRUE(action->isEnabled()) << item;
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                // The command runs from the event loop once the menu has closed.
                QCoreApplication::processEvents();
                return;
            }
        }
        ADD_FAILURE() << "no item " << item;
    }

    // Reads the value from the project, not from a cell or the meter. The classic locale keeps
    // digit grouping out of the text.
    std::string setup1(const std::string& id)
    {
        return meter->findParameterID(id)->getProperty("Setup 1", std::locale::classic()).getString();
    }
    // Lists the start address of each write request in the order they went out. 5, 6, 15 and 16
    // are the Modbus functions that write coils and registers. Bytes 2 and 3 of a request hold the
    // address, high byte first: 0x1B, 0x6B gives 7019.
    std::vector<int> writeStarts()
    {
        std::vector<int> starts;
        for (const auto& r : sim->requestLog())
            if (r.function == 16 || r.function == 6 || r.function == 5 || r.function == 15)
                starts.push_back((r.raw[2] << 8) | r.raw[3]);
        return starts;
    }
    int countFunction(int function)
    {
        // One local log serves both iterators, so begin and end belong to the same container.
        const auto log = sim->requestLog();
        return static_cast<int>(
            std::count_if(log.begin(), log.end(), [function](const auto& r) { return r.function == function; }));
    }
    // Searches for a substring in every cell, heading included, so a password would also be found
    // inside a longer text.
    bool showsText(gui::CTransferGridWindow& window, const std::string& text) const
    {
        for (int r = 0; r < window.gridRowCount(); ++r)
            for (int c = 0; c < window.gridColumnCount(); ++c)
                if (window.getCellText(r, c).find(text) != std::string::npos)
                    return true;
        return false;
    }

    std::unique_ptr<calvora::test::MeterSimulator> sim;
    std::shared_ptr<gui::CQtUiThread> uiThread;
    std::shared_ptr<testing_support::CScriptedMessageService> messages;
    gui::CQtTransferPump pump; // the program's nested loop
    ScriptedPassword password;
    ProgressWatcher progress;
    gui::CCommandRouter router;
    // 1 reads the current values; 0 makes a read fetch the factory setup instead.
    int readOption = 1;
    project_test::MeterProject project;
    // This and the folder below point into the project's tree. Loading a project replaces that
    // tree, after which both must be looked up again.
    gui::CProjectDriveFolder* meter = nullptr;
    gui::CProjectParameterFolder* folder = nullptr;
    // Owns every window made by show(); grid below is a plain pointer to the first one and dangles
    // once this is cleared. Being declared after project, the windows would also be destroyed
    // before the folders they show.
    std::vector<std::unique_ptr<gui::CTransferGridWindow>> grids;
    gui::CProjectParameterFolderWindow* grid = nullptr;
};

TEST_F(GridSimTest, ReadSelectedFillsTheCellsAndCountsTheWriteOnlyOnes)
{
    sim->setHolding(kUnit, 105, {17});    // parameter 22, uint8
    // A 32-bit value takes two registers with the high word first, so {0, 99} reads as 99.
    sim->setHolding(kUnit, 300, {0, 99}); // parameter 41, sint32
    sim->setHolding(kUnit, 0, {7});       // parameter 1, read-only
    // Parameter 32 is the write-only coil. It is selected so that the read has something to leave
    // out and to count in its message.
    selectSetup1(*grid, {"22", "41", "1", "32"});
    fromCellMenu(*grid, "Read Selected Params ...");

    ASSERT_EQ(progress.records.size(), 1u);
    EXPECT_EQ(progress.records[0].title, "Reading from device...");
    EXPECT_EQ(progress.records[0].lines,
              (std::vector<std::string>{"1 write only parameters was not read", "Reading done"}));
    EXPECT_EQ(grid->getCellText(row(*grid, "22"), 2), "17");
    EXPECT_EQ(grid->getCellText(row(*grid, "41"), 2), "99");
    EXPECT_EQ(grid->getCellText(row(*grid, "1"), 2), "7");
    EXPECT_TRUE(grid->isCellReadOnly(row(*grid, "1"), 2)) << "a read-only parameter stays read-only";
    EXPECT_FALSE(grid->isCellReadOnly(row(*grid, "22"), 2));
    // The value read also reaches the parameter in the project, not just the text of the cell.
    EXPECT_EQ(setup1("22"), "17");
    // Function 1 is Read Coils, the request that a read of parameter 32 would need.
    EXPECT_EQ(countFunction(1), 0) << "the write-only coil was not read";
    EXPECT_FALSE(grid->isTransferRunning());
}

TEST_F(GridSimTest, ReadOptionZeroReadsTheFactorySetupOfParametersThatAllowIt)
{
    readOption = 0;
    // The flag is 1 once the factory setup of a parameter is there. With 22 set to 1 and 41 to 0,
    // the read has work to do for 41 alone.
    for (const auto& [id, factoryDefaultRead] : {std::pair{"22", 1}, std::pair{"41", 0}})
        meter->findParameterID(id)
            ->getProperty("Factory Default Read", std::locale::classic())
            .setInt64(factoryDefaultRead);
    selectSetup1(*grid, {"22", "41"});
    fromCellMenu(*grid, "Read Selected Params ...");
    ASSERT_EQ(progress.records.size(), 1u);
    int reads = 0;
    for (const auto& r : sim->requestLog()) {
        if (r.function == 3) {
            ++reads;
            // Address bytes 0x01, 0x2C give 300, the register of parameter 41; a read of 22 would
            // show 105.
            EXPECT_EQ((r.raw[2] << 8) | r.raw[3], 300) << "only parameter 41 is read";
        }
    }
    EXPECT_EQ(reads, 1);
}

TEST_F(GridSimTest, StopOnASilentMeterCancelsAndTheLoopSleepsUntilTheWindowCloses)
{
    // A custom grid reads without asking the meter who it is first, so
    // every request meets the silence.
    const std::vector<std::string> ids = {"22", "41", "42", "43", "51", "23", "40", "12"};
    auto* window = pasteIntoNewCustomGrid(ids);
    // One row per pasted parameter plus the heading row.
    ASSERT_EQ(window->gridRowCount(), static_cast<int>(ids.size()) + 1);
    // The unit no longer answers, so a request ends by its time-out and the transfer is surely
    // still running when Stop comes.
    sim->removeSlave(kUnit);
    sim->clearLog();

    // This test presses both buttons itself at fixed times; the watcher must not close the window
    // before the processor time is measured.
    progress.pressDone = false;
    QObject timers; // its timers go with the test
    double cpuAtStart = 0;
    // A negative value means that the last timer has not run. If the command returns early, the
    // check after it fails instead of comparing meaningless times.
    double cpuAtEnd = -1;
    std::size_t requestsAtStop = 0;
    // The timers are started before the command because the command blocks. They fire from its
    // nested event loop.
    QTimer::singleShot(400, &timers, [&] {
        gui::CProgressDlg* dialog = progress.open();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(ProgressWatcher::button(*dialog), Qt::LeftButton); // "Stop"
    });
    // One second after Stop, the request that was under way has had time to end. From here on the
    // loop should have nothing to do.
    QTimer::singleShot(1400, &timers, [&] {
        requestsAtStop = sim->requestLog().size();
        cpuAtStart = processCpuSeconds();
    });
    QTimer::singleShot(3400, &timers, [&] {
        cpuAtEnd = processCpuSeconds();
        gui::CProgressDlg* dialog = progress.open();
        ASSERT_NE(dialog, nullptr);
        QPushButton* button = ProgressWatcher::button(*dialog);
        EXPECT_EQ(button->text(), "Done");
        // With the watcher off nobody else records the window, and its lines must be read before
        // the click closes it.
        progress.records.push_back({"", ProgressWatcher::linesOf(*dialog)});
        QTest::mouseClick(button, Qt::LeftButton);
    });
    selectSetup1(*window, ids);
    fromCellMenu(*window, "Read Selected Params ...");

    ASSERT_GE(cpuAtEnd, 0) << "the command returned before the window was closed";
    EXPECT_FALSE(window->isTransferRunning());
    // The measured span is two seconds, from 1400 to 3400 ms. A spinning loop would use close to 2
    // s of processor time, while a sleeping one stays far below 0.2 s.
    EXPECT_LT(cpuAtEnd - cpuAtStart, 0.2) << "the waiting loop used the processor";
    EXPECT_GT(requestsAtStop, 0u);
    EXPECT_LT(requestsAtStop, ids.size()) << "Stop came after every request went out";
    // Nothing may be added to the log in the two seconds between the count and the closing of the
    // window.
    EXPECT_EQ(sim->requestLog().size(), requestsAtStop) << "a request went out after Stop";
    ASSERT_EQ(progress.records.size(), 1u);
    const auto& lines = progress.records[0].lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Reading done"), 0) << "a stopped read is not done";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Operation canceled by the user."), 1);
}

// The right pane retires a grid whose transfer runs (another folder was
// selected, or a new project empties the tree): the grid lets go of its
// folder, so the transfer stops as Stop would stop it.
TEST_F(GridSimTest, AGridRetiredDuringItsReadStopsItAndForgetsTheFolder)
{
    const std::vector<std::string> ids = {"22", "41", "42", "43", "51", "23", "40", "12"};
    auto* window = pasteIntoNewCustomGrid(ids);
    sim->removeSlave(kUnit); // every request meets the silence
    sim->clearLog();

    progress.pressDone = false;
    QObject timers;
    std::size_t requestsAtRetirement = 0;
    QTimer::singleShot(400, &timers, [&] {
        // Called from a timer, so the grid loses its folder while its own transfer loop is still
        // on the stack, as happens when another folder is selected during a read.
        window->releaseFolder();
        requestsAtRetirement = sim->requestLog().size();
    });
    // The progress window outlives the folder and still has to be closed. Two seconds leave time
    // for the request under way to end and the cancel line to appear.
    QTimer::singleShot(2400, &timers, [&] {
        gui::CProgressDlg* dialog = progress.open();
        ASSERT_NE(dialog, nullptr);
        progress.records.push_back({"", ProgressWatcher::linesOf(*dialog)});
        QTest::mouseClick(ProgressWatcher::button(*dialog), Qt::LeftButton);
    });
    selectSetup1(*window, ids);
    fromCellMenu(*window, "Read Selected Params ...");

    EXPECT_EQ(window->getFolder(), nullptr);
    EXPECT_FALSE(window->isTransferRunning());
    EXPECT_GT(requestsAtRetirement, 0u);
    // Leaves room for one request that was already being sent when the folder was released; a
    // second one would mean that the queue went on.
    EXPECT_LE(sim->requestLog().size(), requestsAtRetirement + 1) << "requests went out after the retirement";
    ASSERT_EQ(progress.records.size(), 1u);
    const auto& lines = progress.records[0].lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Reading done"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Operation canceled by the user."), 1);
}

TEST_F(GridSimTest, WriteSelectedSendsCodePasswordThenTheCellsAndKeepsNoPassword)
{
    // Unread limits on a description with device-dependent limits are what brings up the question,
    // so both conditions are put in place first.
    meter->getPersona().setLimitsRead(false);
    ASSERT_TRUE(meter->getPersona().hasDeviceDependentLimits());
    meter->findParameterID("22")->getProperty("Setup 1", std::locale::classic()).setInt64(21);
    meter->findParameterID("41")->getProperty("Setup 1", std::locale::classic()).setInt64(-7);
    // A value that must be read before it may be written shows as asterisks. Parameter 42 stays
    // selected below to prove that such a cell is left out of the write.
    meter->findParameterID("42")->getParameterDependencies("Setup 1").setReadRequired(true);
    grid->refreshView();
    ASSERT_EQ(grid->getCellText(row(*grid, "42"), 2), "********");

    // The limits question: No sends nothing.
    messages = std::make_shared<testing_support::CScriptedMessageService>();
    // Replaces the service that says Yes to everything, so that the exact question and its No
    // answer are under the test's control.
    messages->expect("The parameter value limits may be uninitialized", gui::MessageAnswer::No);
    gui::setMessageService(messages);
    selectSetup1(*grid, {"22", "41", "42"});
    fromCellMenu(*grid, "Write Selected Params ...");
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].icon, gui::MessageIcon::Question);
    EXPECT_EQ(messages->shown()[0].buttons, gui::MessageButtons::YesNo);
    EXPECT_TRUE(writeStarts().empty());
    EXPECT_TRUE(password.maxLengths.empty());

    // Cancel in the password entry sends nothing and opens no window.
    messages->answerAll(gui::MessageAnswer::Yes);
    // No password has been scripted yet, so ScriptedPassword answers nullopt, which is Cancel. The
    // selection made above is still in place for this and the next command.
    fromCellMenu(*grid, "Write Selected Params ...");
    EXPECT_EQ(password.maxLengths.size(), 1u);
    EXPECT_TRUE(writeStarts().empty());
    EXPECT_TRUE(progress.records.empty());

    // A read-only row selected in three columns, then an empty entry and a
    // password.
    password.answers = {std::string(""), std::string("k9x")};
    progress.screenshot = "grid_write_progress";
    const int readOnlyRow = row(*grid, "1");
    // Adds three cells of one read-only row to the selection. The window reports refusals per
    // cell, so the same line is expected three times.
    for (int c = 0; c < 3; ++c)
        grid->selectCell(readOnlyRow, c, true);
    fromCellMenu(*grid, "Write Selected Params ...");
    EXPECT_EQ(password.maxLengths.size(), 3u) << "an empty entry asks again";
    EXPECT_EQ(password.maxLengths, (std::vector<int>{8, 8, 8})) << "the password parameter's \"max\" is 8";
    ASSERT_EQ(progress.records.size(), 1u);
    EXPECT_EQ(progress.records[0].title, "Writing to Device. . .");
    EXPECT_EQ(progress.records[0].lines,
              (std::vector<std::string>{"Can't write this parameter : 1", "Can't write this parameter : 1",
                                        "Can't write this parameter : 1", "Writing done"}));
    // Code, password, then the cells in row order; the masked 42 not at all.
    EXPECT_EQ(writeStarts(), (std::vector<int>{kCodeRegister, kPasswordRegister, 105, 300}));
    EXPECT_EQ(sim->holding(kUnit, 105, 1), (std::vector<std::uint16_t>{21}));
    // -7 as a 32-bit two's complement number is 0xFFFFFFF9, sent high word first.
    EXPECT_EQ(sim->holding(kUnit, 300, 2), (std::vector<std::uint16_t>{0xFFFF, 0xFFF9}));
    EXPECT_EQ(sim->holding(kUnit, kPasswordRegister, 2), textRegisters("k9x", 2)) << "the meter has the password";

    // No trace of the password in the project.
    EXPECT_EQ(setup1("90").find("k9x"), std::string::npos);
    EXPECT_FALSE(showsText(*grid, "k9x"));
    EXPECT_EQ(project_test::storedRecord(*meter).find("k9x"), std::string::npos);
    EXPECT_EQ(project_test::storedRecord(*folder).find("k9x"), std::string::npos);
    // Copying takes another route out of the project than the stored record, so every property of
    // every copied parameter is searched too.
    grid->selectAll();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    auto* copied = dynamic_cast<gui::CCopyPasteParameterContainer*>(gui::copyPasteClipboard().getContainer());
    ASSERT_NE(copied, nullptr);
    ASSERT_FALSE(copied->getEntries().empty());
    for (auto& entry : copied->getEntries())
        for (const auto& [name, property] : entry.getParameter().getProperties())
            EXPECT_EQ(property.getString().find("k9x"), std::string::npos) << name;

    // A second write does not ask again, until the description is built
    // again.
    sim->clearLog();
    selectSetup1(*grid, {"22"});
    fromCellMenu(*grid, "Write Selected Params ...");
    EXPECT_EQ(password.maxLengths.size(), 3u);
    EXPECT_EQ(writeStarts(), (std::vector<int>{kCodeRegister, kPasswordRegister, 105}));
    // Called for its effect, not its result: the description is built again and the password kept
    // for the meter is given up, so the next write has to ask.
    meter->getPersona().getParameters();
    password.answers = {std::string("k9y")};
    fromCellMenu(*grid, "Write Selected Params ...");
    EXPECT_EQ(password.maxLengths.size(), 4u);
    EXPECT_EQ(sim->holding(kUnit, kPasswordRegister, 2), textRegisters("k9y", 2));
}

TEST_F(GridSimTest, AnEditedCellIsWrittenAndEscapeSendsNothing)
{
    meter->getPersona().setLimitsRead(true);
    password.answers = {std::string("k9x")};
    const int r = row(*grid, "22");
    grid->scrollTo(grid->model()->index(r - 1, 2));
    QLineEdit* editor = openEditor(*grid, r, 2);
    ASSERT_NE(editor, nullptr);
    // The typed text replaces the old value instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, "9");
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_NE(setup1("22"), "9");

    // openEditor first carries out the pending deletion of the editor that Escape closed; without
    // that the old one could be returned here.
    editor = openEditor(*grid, r, 2);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "12");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(setup1("22"), "12");
    EXPECT_TRUE(writeStarts().empty()) << "an edit alone sends nothing";

    selectSetup1(*grid, {"22"});
    fromCellMenu(*grid, "Write Selected Params ...");
    EXPECT_EQ(writeStarts(), (std::vector<int>{kCodeRegister, kPasswordRegister, 105}));
    EXPECT_EQ(sim->holding(kUnit, 105, 1), (std::vector<std::uint16_t>{12}));
}

TEST_F(GridSimTest, ACustomGridTakesPastedRowsReadsWriteOnlyAndWritesWithAPaddedPasswordId)
{
    selectSetup1(*grid, {"22", "32"});
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    // The steps match pasteIntoNewCustomGrid, written out because the test also needs the folder
    // itself to check which IDs arrived.
    auto& custom =
        dynamic_cast<gui::CCustomParameterFolder&>(*meter->createChild(typeid(gui::CCustomParameterFolder), "Mine"));
    auto* window = show<gui::CCustomParameterFolderWindow>(custom);
    window->setFocus();
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(project_test::idsOf(custom), (std::vector<std::string>{"22", "32"}));

    selectSetup1(*window, {"22", "32"});
    fromCellMenu(*window, "Read Selected Params ...");
    ASSERT_EQ(progress.records.size(), 1u);
    EXPECT_EQ(progress.records[0].title, "Reading from device . . .");
    // A custom grid closes its read without this line, unlike the project grid in the first test.
    for (const auto& line : progress.records[0].lines)
        EXPECT_NE(line, "Reading done");
    // The same coil that the project grid skips and counts is requested here with function 1.
    EXPECT_EQ(countFunction(1), 1) << "the write-only coil is read too";

    // The limits question shows the stop icon here; No sends nothing.
    sim->clearLog();
    ASSERT_FALSE(meter->getPersona().getLimitsRead());
    messages = std::make_shared<testing_support::CScriptedMessageService>();
    messages->expect("The parameter value limits may be uninitialized", gui::MessageAnswer::No);
    gui::setMessageService(messages);
    selectSetup1(*window, {"22"});
    fromCellMenu(*window, "Write Selected Params ...");
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].icon, gui::MessageIcon::Error);
    EXPECT_TRUE(writeStarts().empty());

    // A password ID with a leading zero names the same parameter.
    meter->getPersona().setPasswordParameterId("090");
    meter->getPersona().setLimitsRead(true);
    password.answers = {std::string("k9x")};
    meter->findParameterID("22")->getProperty("Setup 1", std::locale::classic()).setInt64(9);
    // The value was set directly in the project, so the cells have to be brought up to date before
    // the write takes them.
    window->refreshView();
    selectSetup1(*window, {"22"});
    fromCellMenu(*window, "Write Selected Params ...");
    EXPECT_EQ(writeStarts(), (std::vector<int>{kCodeRegister, kPasswordRegister, 105}));
    EXPECT_EQ(sim->holding(kUnit, 105, 1), (std::vector<std::uint16_t>{9}));
}

TEST_F(GridSimTest, AVisitorsWriteLandsInTheShownGrid)
{
    meter->getPersona().setLimitsRead(true);
    password.answers = {std::string("k9x")};
    meter->findParameterID("22")->getProperty("Setup 1", std::locale::classic()).setInt64(19);
    // A value not known to match the meter is drawn in red; the write has to turn it black again.
    // The check below makes sure that it starts out red.
    meter->findParameterID("22")->setSynchronized(false);
    grid->refreshView();
    const int r = row(*grid, "22");
    ASSERT_EQ(grid->getCellTextColour(r, 2), QColor(255, 0, 0));
    // The visitor, not the grid, starts this transfer. Registering the grid as receiver is what
    // lets the responses reach its cells.
    gui::setShownGridReceiver(grid);
    // With option 1 the value goes out although its factory setup was never read. Option 0, used
    // by the next test, compares with the factory setup first.
    gui::CWriteParameterVisitor writer([] { return 1; });
    // accept() lets the visitor go over the meter, and onWriteToDevice() then runs the transfer
    // until its window is closed. A further write needs both calls again.
    meter->accept(writer);
    writer.onWriteToDevice();
    ASSERT_EQ(progress.records.size(), 1u);
    EXPECT_EQ(sim->holding(kUnit, 105, 1), (std::vector<std::uint16_t>{19}));
    EXPECT_EQ(grid->getCellText(r, 2), "19");
    EXPECT_EQ(grid->getCellTextColour(r, 2), QColor(0, 0, 0)) << "the written value is in step";
    EXPECT_FALSE(showsText(*grid, "k9x"));
}

// Write Changed Parameters compares each value with the meter's factory
// setup: before that was read nothing goes out and the window says why, and
// stays open even when the user chose to close it when finished.
TEST_F(GridSimTest, WriteChangedWritesNothingBeforeTheFactorySetupWasReadThenExactlyTheEditedValue)
{
    gui::settingsStore()->writeProfileInt("Progress Dlg", "Close when finished", 1);
    meter->getPersona().setLimitsRead(true);
    password.answers = {std::string("k9x")};
    sim->setHolding(kUnit, 105, {17});    // parameter 22
    sim->setHolding(kUnit, 300, {0, 99}); // parameter 41
    meter->findParameterID("22")->getProperty("Setup 1", std::locale::classic()).setInt64(19);
    gui::CWriteParameterVisitor writer([] { return 0; });
    meter->accept(writer);
    writer.onWriteToDevice();
    // A record exists only if the watcher found the window open with "Done" on it, so one record
    // proves that the window did not close itself.
    ASSERT_EQ(progress.records.size(), 1u) << "the window closed itself";
    EXPECT_EQ(progress.records[0].title, "Writing to device . . .");
    // Nothing written; the password and the code stayed back; how to read
    // the factory setup that every parameter lacks.
    ASSERT_EQ(progress.records[0].lines.size(), 3u);
    EXPECT_EQ(progress.records[0].lines[0],
              "Write Changed Parameters: 0 changed parameters were written, 0 were not written.");
    EXPECT_EQ(progress.records[0].lines[1],
              "The password and the configuration code were not sent: a password-protected meter takes changes "
              "only from Write All Parameters (Tools > Options > Write to Drive(s)...).");
    const std::string howToRead =
        " parameters were not written because their factory setup was never read. To read it, choose Read Factory "
        "Setup in Tools > Options > Read From Drives..., select their cells in a parameter window and use Tools > Read "
        "Selected Params... (Read from Device does not read the factory setup).";
    // Without this check a shorter line would make the unsigned subtraction below wrap around.
    ASSERT_GT(progress.records[0].lines[2].size(), howToRead.size());
    EXPECT_EQ(progress.records[0].lines[2].substr(progress.records[0].lines[2].size() - howToRead.size()), howToRead);
    // stoi reads the leading number and stops at the blank after it. The exact count depends on
    // the description, so it is only required to be large.
    EXPECT_GT(std::stoi(progress.records[0].lines[2]), 10);
    EXPECT_EQ(countFunction(17), 1) << "the identification";
    EXPECT_EQ(sim->requestLog().size(), 1u) << "nothing but the identification went out";
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(messages->shown().empty()) << messages->shown().front().text;

    // Read Factory Setup of 22 and 41; 22 differs from it, 41 equals it.
    readOption = 0;
    selectSetup1(*grid, {"22", "41"});
    fromCellMenu(*grid, "Read Selected Params ...");
    // That window closed itself when its work was done, as the user chose.
    EXPECT_EQ(progress.open(), nullptr);
    // A window that closes itself is gone before the watcher can press "Done", so no new record is
    // added.
    EXPECT_EQ(progress.records.size(), 1u);
    for (const char* id : {"22", "41"})
        ASSERT_EQ(meter->findParameterID(id)->getProperty("Factory Default Read", std::locale::classic()).getInt(), 1)
            << id;
    // Equal to the {0, 99} in the meter, so 41 counts as unchanged, while 22 holds 19 against a
    // factory value of 17.
    meter->findParameterID("41")->getProperty("Setup 1", std::locale::classic()).setInt64(99);
    sim->clearLog();
    meter->accept(writer);
    writer.onWriteToDevice();
    ASSERT_EQ(progress.records.size(), 2u);
    EXPECT_EQ(writeStarts(), std::vector<int>{105}) << "only the edited parameter, no password, no code";
    EXPECT_EQ(sim->holding(kUnit, 105, 1), (std::vector<std::uint16_t>{19}));
    ASSERT_EQ(progress.records[1].lines.size(), 3u);
    EXPECT_EQ(progress.records[1].lines[0],
              "Write Changed Parameters: 1 changed parameters were written, 0 were not written.");
    const std::string& line = progress.records[1].lines[2];
    ASSERT_GT(line.size(), howToRead.size());
    EXPECT_EQ(line.substr(line.size() - howToRead.size()), howToRead);
    // 22 and 41 now have their factory setup, so the number of parameters lacking it drops by
    // exactly two.
    EXPECT_EQ(std::stoi(line), std::stoi(progress.records[0].lines[2]) - 2) << "all but 22 and 41";
}

TEST_F(GridSimTest, AVisitorsReadLandsInTheShownGrid)
{
    sim->setHolding(kUnit, 105, {23});
    gui::setShownGridReceiver(grid);
    std::string seenDuringRun;
    // A marker that no read produces; if the response did not reach the grid, this text would
    // still be there.
    grid->setCellText(row(*grid, "22"), 2, "stale");
    gui::CReadParameterVisitor reader;
    meter->accept(reader);
    reader.onReadFromDevice();
    ASSERT_EQ(progress.records.size(), 1u);
    EXPECT_EQ(grid->getCellText(row(*grid, "22"), 2), "23");
    EXPECT_EQ(grid->getCellTextColour(row(*grid, "22"), 2), QColor(0, 0, 0));
}

// The project file keeps no flag for the description's device-dependent
// limits: after Save and Open, Write Selected asks about unread limits and
// keeps hidden parameters out exactly as it did before. (A grid shows no
// hidden rows: the parameter is hidden after its cell was selected.)
TEST_F(GridSimTest, AfterSaveAndOpenWriteSelectedAsksAndKeepsHiddenParametersOutAsBefore)
{
    // The meter it is about, then the system's question.
    const std::string question = "Meter \"Meter 1\" at address 5:\n"
                                 "The parameter value limits may be uninitialized and \nshould be read from the "
                                 "device. \nDo you wish to continue writing parameter/s ?";
    // Reads meter and grid when called, not when defined, so the same steps run unchanged on the
    // objects fetched again after loading.
    auto writeWithOneCellHidden = [&] {
        ASSERT_FALSE(meter->getPersona().getLimitsRead());
        meter->findParameterID("22")->getProperty("Setup 1", std::locale::classic()).setInt64(21);
        meter->findParameterID("41")->getProperty("Setup 1", std::locale::classic()).setInt64(-7);
        selectSetup1(*grid, {"22", "41"});
        // The reference is kept so that the flag can be put back right after the command, before a
        // failing ASSERT could leave the parameter hidden.
        gui::CProperty& hide = meter->findParameterID("41")->getProperty("Hide", std::locale::classic());
        hide.setString("1");
        messages = std::make_shared<testing_support::CScriptedMessageService>();
        messages->expect(question, gui::MessageAnswer::Yes);
        gui::setMessageService(messages);
        password.answers = {std::string("k9x")};
        progress.records.clear();
        sim->clearLog();
        fromCellMenu(*grid, "Write Selected Params ...");
        hide.setString("0");

        // An expected question that never came would stay pending, so 0 proves that it was asked.
        EXPECT_EQ(messages->pending(), 0u) << "the limits question was not asked";
        ASSERT_EQ(progress.records.size(), 1u);
        EXPECT_EQ(writeStarts(), (std::vector<int>{kCodeRegister, kPasswordRegister, 105}))
            << "the hidden parameter 41 (register 300) was written";
        EXPECT_EQ(sim->holding(kUnit, 105, 1), (std::vector<std::uint16_t>{21}));
    };
    writeWithOneCellHidden();

    // Save and open again; the old grid goes with the folder it showed.
    gui::setProgressWindowFactory({});
    router.setTargets({});
    grids.clear();
    std::stringstream file;
    project.project.tree.saveProject(file);
    ASSERT_NE(project.project.tree.loadProject(file), nullptr);
    // The pointers from SetUp belong to the tree that was replaced, so meter, folder and grid are
    // all fetched again.
    meter = dynamic_cast<gui::CProjectDriveFolder*>(&project.folder("\\root\\Project\\Meter 1"));
    ASSERT_NE(meter, nullptr);
    folder = &project.parameterFolder("\\root\\Project\\Meter 1\\All Parameters");
    grid = show<gui::CProjectParameterFolderWindow>(*folder);
    gui::setProgressWindowFactory(gui::CProgressDlg::factoryFor(grid));
    writeWithOneCellHidden();
}

} // namespace

TEST_F(GridSimTest, ReadSelectedShowsItsWindowWhileASlowMeterIsAskedAndStopEndsItAtOnceWithoutABox)
{
    // The meter answers who it is late but within the time-out: only Stop
    // ends the wait.
    gui::settingsStore()->writeProfileInt("Pirnet Settings", "TimeOut", 3000);
    sim->injectFault("delay", 1, 1500);
    selectSetup1(*grid, {"22"});
    progress.pressDone = false;
    QObject timers; // its timers go with the test
    std::string titleWhileAsked;
    // At 200 ms the meter is still silent, so a dialog found now was opened before the
    // identification was answered.
    QTimer::singleShot(200, &timers, [&] {
        gui::CProgressDlg* dialog = progress.open();
        ASSERT_NE(dialog, nullptr) << "no progress window while the meter is asked";
        titleWhileAsked = dialog->windowTitle().toStdString();
        QTest::mouseClick(ProgressWatcher::button(*dialog), Qt::LeftButton); // "Stop"
    });
    const auto started = std::chrono::steady_clock::now();
    fromCellMenu(*grid, "Read Selected Params ...");
    const auto took = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(titleWhileAsked, "Reading from device...");
    // Stop comes at 200 ms and the answer at 1500 ms. Returning within 1000 ms shows that the
    // command did not wait for the answer.
    EXPECT_LT(took, std::chrono::milliseconds(1000)) << "the command waited for the meter";
    // The watcher is off and nobody pressed "Done", so Stop alone must have closed the window.
    EXPECT_EQ(progress.open(), nullptr);
    EXPECT_TRUE(messages->shown().empty());
    EXPECT_FALSE(grid->isTransferRunning());
    // The abandoned identification may still be running in the background. Joining it first makes
    // the counts below final.
    gui::CTransferIdentification::joinStopped();
    EXPECT_EQ(countFunction(17), 1);
    EXPECT_EQ(countFunction(3), 0) << "a read went out after Stop";
}

namespace {

/// A grid that lets the test act right after each response of its own
/// transfer was handled, and counts them as they come.
template <class Grid>
class ResponseCountingGrid : public Grid {
public:
    // The base class handles the message first, so the callback sees cells and progress lines
    // already up to date. Other messages, and responses to another receiver's transfer, are passed
    // on but not counted.
    void receive(const gui::IMessage& message) override
    {
        Grid::receive(message);
        const auto* response = dynamic_cast<const comm::IParameterResponse*>(&message);
        if (response == nullptr || response->getReceiverHandle() != this->getHandle())
            return;
        ++responses;
        (response->succeeded() ? succeeded : failed) += 1;
        // Runs inside receive() after the counters were raised, so a Stop pressed here falls at an
        // exact point of the transfer, which a timer could not guarantee.
        if (afterResponse)
            afterResponse(responses);
    }

    int responses = 0;
    int succeeded = 0;
    int failed = 0;
    std::function<void(int)> afterResponse;
};

/// The COM name of the tests points at a link to the simulator's
/// pseudo-terminal: removing the link is the adapter's device file going.
class AdapterLink {
public:
    // The process number in the path keeps test programs running side by side apart. A link left
    // by an earlier process with the same number is removed first, because symlink() fails on an
    // existing path. The object must be made before the first transfer opens the port.
    explicit AdapterLink(const std::string& target) : path_("/tmp/calvora-grid-adapter-" + std::to_string(::getpid()))
    {
        ::unlink(path_.c_str());
        ok_ = ::symlink(target.c_str(), path_.c_str()) == 0;
        ::setenv(("FENNICK_COM" + std::to_string(kComPort)).c_str(), path_.c_str(), 1);
    }
    // After unplug() the link is already gone; the second unlink() then fails without effect.
    ~AdapterLink() { ::unlink(path_.c_str()); }
    // The destructor removes the link, so a copy going out of scope would unplug the original.
    AdapterLink(const AdapterLink&) = delete;
    AdapterLink& operator=(const AdapterLink&) = delete;

    bool ok() const { return ok_; }
    const std::string& path() const { return path_; }
    void unplug() const { ::unlink(path_.c_str()); }

private:
    std::string path_;
    bool ok_ = false;
};

const std::vector<std::string> kWrittenIds = {"22", "41", "43", "51", "23", "40", "12"};

// Gives the whole list when it is shorter than asked, so the range never starts before the
// beginning. The comparison in the test then fails with the lines shown.
std::vector<std::string> lastLines(const std::vector<std::string>& lines, std::size_t count)
{
    if (lines.size() < count)
        return lines;
    return {lines.end() - static_cast<std::ptrdiff_t>(count), lines.end()};
}

bool endsWith(const std::string& text, const std::string& end)
{
    // The length check comes first; without it the subtraction would wrap for a text shorter than
    // the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

/// A stopped transfer's window is closed once it said what it did, or
/// once it ended on the cancel line alone.
bool stoppedRunSaidItsEnd(const std::vector<std::string>& lines)
{
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& line) {
                           return endsWith(line, " were not written.") || endsWith(line, " were not read.");
                       }) ||
           (!lines.empty() && lines.back() == "Operation canceled by the user.");
}

} // namespace

// The user stops Write Selected in the middle: the window says so, counts
// what reached the meter and what not, and whether the configuration code
// (the first request of a grid's write) was taken; the code's own failure
// makes it "not sent".
TEST_F(GridSimTest, StopInTheMiddleOfWriteSelectedCountsWhatWasWrittenAndSaysWhetherTheCodeWent)
{
    meter->getPersona().setLimitsRead(true);
    // A second window on the same folder; the one from SetUp stays open. The progress factory must
    // be set to this one, since it runs the transfers.
    auto* counting = show<ResponseCountingGrid<gui::CProjectParameterFolderWindow>>(*folder);
    gui::setProgressWindowFactory(gui::CProgressDlg::factoryFor(counting));
    password.answers = {std::string("k9x")};
    selectSetup1(*counting, kWrittenIds);
    // The whole write first: what the bus carries is every request of it.
    fromCellMenu(*counting, "Write Selected Params ...");
    // Counts the code and the password as well as the cells, as the window's own totals do.
    const int total = static_cast<int>(writeStarts().size());
    ASSERT_GE(total, 6);
    ASSERT_EQ(writeStarts().front(), kCodeRegister);

    for (const bool codeRefused : {false, true}) {
        SCOPED_TRACE(codeRefused ? "the meter refuses the code" : "the meter takes the code");
        sim->clearLog();
        if (codeRefused)
            sim->injectFaultAt(kCodeRegister, "exception", 1, 4);
        progress.records.clear();
        // The counters still hold the complete first write, or the previous pass of the loop.
        counting->responses = counting->succeeded = counting->failed = 0;
        // "Stop" turns into "Done" at once while a request may still be under way. Without this
        // condition the watcher could close the window before the counts are shown.
        progress.closeWhen = stoppedRunSaidItsEnd;
        // Stop is pressed on the third response. A request already sent can still be answered
        // afterwards, so the expected numbers come from the counters and not from the 3.
        counting->afterResponse = [&](int responses) {
            if (responses == 3)
                QTest::mouseClick(ProgressWatcher::button(*progress.open()), Qt::LeftButton); // "Stop"
        };
        selectSetup1(*counting, kWrittenIds);
        fromCellMenu(*counting, "Write Selected Params ...");
        counting->afterResponse = nullptr;

        ASSERT_EQ(progress.records.size(), 1u);
        const auto& lines = progress.records[0].lines;
        const int written = counting->succeeded;
        EXPECT_LT(counting->responses, total) << "Stop came after the last request";
        // The log lists a refused request too. When the code is refused, one logged write did not
        // succeed and is taken off.
        EXPECT_EQ(written, static_cast<int>(writeStarts().size()) - (codeRefused ? 1 : 0))
            << "a write the meter took is not counted";
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Writing done"), 0);
        // The refusal itself may add a line before these, so only the last three are compared.
        // With a total of 8 and 4 taken, the middle one reads "4 parameters were written, 4 were
        // not written."
        EXPECT_EQ(lastLines(lines, 3),
                  (std::vector<std::string>{"Operation canceled by the user.",
                                            std::to_string(written) + " parameters were written, " +
                                                std::to_string(total - written) + " were not written.",
                                            codeRefused ? "The configuration code was not sent."
                                                        : "The configuration code was sent."}));
        EXPECT_FALSE(counting->isTransferRunning());
    }
}

TEST_F(GridSimTest, StopInTheMiddleOfReadSelectedCountsWhatWasRead)
{
    const std::vector<std::string> ids = {"22", "41", "42", "43", "51", "23", "40", "12"};
    auto* pasted = pasteIntoNewCustomGrid(ids);
    // The counting grid is opened on the folder that received the pasted rows, because
    // pasteIntoNewCustomGrid makes a plain window.
    auto& custom = dynamic_cast<gui::CCustomParameterFolder&>(*pasted->getFolder());
    auto* counting = show<ResponseCountingGrid<gui::CCustomParameterFolderWindow>>(custom);
    gui::setProgressWindowFactory(gui::CProgressDlg::factoryFor(counting));
    sim->clearLog();
    progress.closeWhen = stoppedRunSaidItsEnd;
    counting->afterResponse = [&](int responses) {
        if (responses == 2)
            QTest::mouseClick(ProgressWatcher::button(*progress.open()), Qt::LeftButton); // "Stop"
    };
    selectSetup1(*counting, ids);
    fromCellMenu(*counting, "Read Selected Params ...");

    ASSERT_EQ(progress.records.size(), 1u);
    const int read = counting->succeeded;
    EXPECT_GE(read, 2);
    EXPECT_LT(counting->responses, static_cast<int>(ids.size())) << "Stop came after the last request";
    // A read sends no configuration code, so there are two lines where a stopped write has three.
    EXPECT_EQ(progress.records[0].lines,
              (std::vector<std::string>{"Operation canceled by the user.",
                                        std::to_string(read) + " parameters were read, " +
                                            std::to_string(static_cast<int>(ids.size()) - read) + " were not read."}));
}

// The adapter unplugged in the middle of Write Selected: one line with the
// reason, the meter, the port and the address; no other request of the
// port is tried (none fails after it); the count and the code line close.
TEST_F(GridSimTest, APortGoneInTheMiddleOfWriteSelectedIsSaidOnceWithTheCount)
{
    const AdapterLink link(sim->ptyPath());
    ASSERT_TRUE(link.ok());
    meter->getPersona().setLimitsRead(true);
    auto* counting = show<ResponseCountingGrid<gui::CProjectParameterFolderWindow>>(*folder);
    gui::setProgressWindowFactory(gui::CProgressDlg::factoryFor(counting));
    password.answers = {std::string("k9x")};
    selectSetup1(*counting, kWrittenIds);
    // The first write goes through the link and succeeds, which gives the number of requests that
    // a complete write takes.
    fromCellMenu(*counting, "Write Selected Params ...");
    const int total = static_cast<int>(writeStarts().size());
    ASSERT_GE(total, 6);

    progress.records.clear();
    progress.screenshot = "grid_write_port_gone";
    counting->responses = counting->succeeded = counting->failed = 0;
    counting->afterResponse = [&](int responses) {
        // After this response the device file is gone and sim is null. The rest of the test must
        // not touch sim and relies on the grid's own counters.
        if (responses == 2) {
            link.unplug();
            sim.reset(); // its pseudo-terminal closes: the line is dead
        }
    };
    selectSetup1(*counting, kWrittenIds);
    fromCellMenu(*counting, "Write Selected Params ...");

    ASSERT_EQ(progress.records.size(), 1u);
    const auto& lines = progress.records[0].lines;
    // One request meets the dead port and is answered as failed. The others are dropped without a
    // response of their own, so they show up in neither counter.
    EXPECT_EQ(counting->failed, 1) << "a request went out on the failed port";
    const int written = counting->succeeded;
    EXPECT_GE(written, 2);
    EXPECT_LT(written, total);
    ASSERT_EQ(lines.size(), 3u);
    // rfind with position 0 can match only at the start, which makes this a test for the prefix.
    EXPECT_EQ(lines[0].rfind("Error writing parameter number ", 0), 0u) << lines[0];
    EXPECT_TRUE(endsWith(lines[0], " for device 5: \"Meter 1\", port COM12 (" + link.path() +
                                       "), address 5: the device file " + link.path() + " does not exist"))
        << lines[0];
    // The request that failed and the ones never tried are both among those not written.
    EXPECT_EQ(lines[1], std::to_string(written) + " parameters were written, " + std::to_string(total - written) +
                            " were not written.");
    EXPECT_EQ(lines[2], "The configuration code was sent.");
    EXPECT_FALSE(counting->isTransferRunning());
    // Nothing may stay queued for this grid, or the driver would still hold writes for a transfer
    // that has ended.
    EXPECT_EQ(comm::CDriverManager::instance().getRtuDriver().getPendingWriteCount(counting->getHandle()), 0);
}

TEST_F(GridSimTest, APortGoneInTheMiddleOfReadSelectedIsSaidOnceWithTheCount)
{
    const AdapterLink link(sim->ptyPath());
    ASSERT_TRUE(link.ok());
    const std::vector<std::string> ids = {"22", "41", "42", "43", "51", "23", "40", "12"};
    auto* pasted = pasteIntoNewCustomGrid(ids);
    auto& custom = dynamic_cast<gui::CCustomParameterFolder&>(*pasted->getFolder());
    auto* counting = show<ResponseCountingGrid<gui::CCustomParameterFolderWindow>>(custom);
    gui::setProgressWindowFactory(gui::CProgressDlg::factoryFor(counting));
    // Two parameters are read before the device file and the simulator go. From then on sim is
    // null here too.
    counting->afterResponse = [&](int responses) {
        if (responses == 2) {
            link.unplug();
            sim.reset();
        }
    };
    selectSetup1(*counting, ids);
    fromCellMenu(*counting, "Read Selected Params ...");

    ASSERT_EQ(progress.records.size(), 1u);
    const auto& lines = progress.records[0].lines;
    EXPECT_EQ(counting->failed, 1) << "a request went out on the failed port";
    const int read = counting->succeeded;
    EXPECT_GE(read, 2);
    // The error is said once and followed by the count; a read has no line about the code.
    ASSERT_EQ(lines.size(), 2u);
    // The wording for reads differs from that for writes, including the leading blank and the
    // capitals.
    EXPECT_EQ(lines[0].rfind(" Error reading Parameter Number ", 0), 0u) << lines[0];
    EXPECT_TRUE(endsWith(lines[0], " from Drive 5: \"Meter 1\", port COM12 (" + link.path() +
                                       "), address 5: the device file " + link.path() + " does not exist"))
        << lines[0];
    // With 3 of the 8 read, the line says that 5 were not read, the failed request among them.
    EXPECT_EQ(lines[1], std::to_string(read) + " parameters were read, " +
                            std::to_string(static_cast<int>(ids.size()) - read) + " were not read.");
    EXPECT_FALSE(counting->isTransferRunning());
}

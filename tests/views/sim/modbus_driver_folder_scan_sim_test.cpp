// The Modbus driver folder scans the RTU bus through the program's RTU
// driver against simulated meters, showing the scan in the real progress
// dialog offscreen or in the fake progress window.

#include <gtest/gtest.h>

#include <unistd.h>

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document.h"
#include "driver_manager.h"
#include "fake_progress_window_factory.h"
#include "fake_ui_thread.h"
#include "generic_folder.h"
#include "gui_test_helpers.h"
#include "ifolder_tree_observer.h"
#include "message_delete_folder.h"
#include "message_update_folder.h"
#include "meter_simulator.h"
#include "modbus_driver_folder.h"
#include "modbus_rtu_driver.h"
#include "progress_dlg.h"
#include "rz_progress_ctrl.h"
#include "settings_store.h"
#include "simulated_port.h"

namespace {

using namespace std::chrono_literals;

// The port-gone test builds an environment variable name from this number and also expects the
// text "COM1", so a change here has to be made there too.
constexpr int kComPort = 1;
// Besides being the port's time-out, this scales settle(), which waits eight times as long.
constexpr int kTimeOutMs = 300;
constexpr int kTypeTextAddress = 6999;
constexpr int kSecondTextAddress = 17;

// Packs text two characters to a register, the first in the high byte, and returns ten registers
// whatever the length. "Line A" fills three registers and leaves seven at zero; an empty text
// gives ten zeros, and characters after the twentieth are dropped.
std::vector<std::uint16_t> textRegisters(const std::string& text)
{
    std::vector<std::uint16_t> registers(10, 0);
    for (std::size_t i = 0; i < text.size() && i < 20; ++i) {
        // The cast to an unsigned byte comes first because a plain char above 127 may be negative,
        // and widening it would set the high byte of the register as well.
        const auto byte = static_cast<std::uint8_t>(text[i]);
        // Characters 0 and 1 share register 0: 'L' (0x4C) gives 0x4C00, then 'i' (0x69) makes it
        // 0x4C69. The OR relies on the registers starting at zero.
        registers[i / 2] |= static_cast<std::uint16_t>(i % 2 == 0 ? byte << 8 : byte);
    }
    return registers;
}

std::string warning(int address)
{
    return "Warning! Device at address " + std::to_string(address) + " is not present";
}

/// Keeps the folder messages the tree broadcasts: "delete <path>" and "update".
class TreeMessages : public gui::IFolderTreeObserver {
public:
    // Messages of other types are dropped, so tests can compare the whole list without allowing
    // for them.
    void update(const gui::IMessage& message) override
    {
        if (const auto* deleted = dynamic_cast<const gui::CMessageDeleteFolder*>(&message))
            seen.push_back("delete " + deleted->getPath());
        else if (dynamic_cast<const gui::CMessageUpdateFolder*>(&message) != nullptr)
            seen.push_back("update");
    }
    std::vector<std::string> seen;
};

// Gives each test a bus with meters at 2 and 4 and a scan range of 1 to 5. A full scan therefore
// yields two found devices and three warnings, for 1, 3 and 5, and the expected lists in the tests
// follow from this.
class DriverFolderScanSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Address 1 must stay silent: several tests wait for its warning as the sign that the scan
        // has begun but is not over.
        sim.removeSlave(1);
        addMeter(2, "Brisa Tarvo", "Line A");
        addMeter(4, "Brisa Tarvo", "Line B");
        calvora::test::installSimulatedPort(sim, {.comPort = kComPort, .timeOutMs = kTimeOutMs});

        comm::CDriverManager::setUiThread(ui);
        comm::CDriverManager::instance().getRtuDriver().setScanRange(1, 5);

        // The new document has to come first, because the project folder is looked up in its tree.
        gui::getDocument().onNewDocument();
        gui::CFolderTree& tree = gui::getDocument().getFolderTree();
        tree.attach(&messages);
        gui::IFolder* project = tree.findFolder("\\root\\Project", tree.getRoot());
        folder = dynamic_cast<gui::CModbusDriverFolder*>(
            project->createChild(typeid(gui::CModbusDriverFolder), "Modbus RTU"));
        ASSERT_NE(folder, nullptr);
    }

    // The observer is detached before the document is reset, since the tree knows it only by
    // address and it dies with the fixture. Clearing the window factory and the settings store
    // keeps one test's setup from reaching the next.
    void TearDown() override
    {
        comm::CDriverManager::release();
        comm::CDriverManager::setUiThread(nullptr);
        gui::getDocument().getFolderTree().detach(&messages);
        gui::resetDocument();
        gui::setProgressWindowFactory({});
        gui::setSettingsStore(nullptr);
    }

    void addMeter(int unit, const std::string& typeText, const std::string& secondText)
    {
        sim.addSlave(unit);
        sim.setHolding(unit, kTypeTextAddress, textRegisters(typeText));
        sim.setHolding(unit, kSecondTextAddress, textRegisters(secondText));
    }

    /// Plays the user-interface thread until done() holds, calling afterEach
    /// after every pass; fails on time-out.
    void pumpUntil(const std::function<bool()>& done, const std::function<void()>& afterEach = {})
    {
        // A time-out ends only this helper; the calling test is marked failed but carries on with
        // its next line. The last argument lets Qt handle its own events, which the real dialog
        // needs.
        ASSERT_TRUE(ui->pumpUntil(done, 30s, afterEach, [] { QCoreApplication::processEvents(); }))
            << "the scan did not get there in time";
    }

    /// Keeps playing the user-interface thread for a while to catch anything
    /// that should not come.
    void settle()
    {
        // The condition never holds, so running out of time is the normal end and the result is
        // ignored. With a 300 ms time-out this takes 2400 ms.
        ui->pumpUntil([] { return false; }, std::chrono::milliseconds(8 * kTimeOutMs));
    }

    void addThreeChildren()
    {
        for (const char* name : {"one", "two", "three"})
            folder->createChild(typeid(gui::CGenericFolder), name);
    }

    /// The main window stand-in; it outlives the document (TearDown) and so the
    /// folder's dialog, as the main window does.
    QWidget owner;
    calvora::test::MeterSimulator sim;
    // Shared with the driver manager, so pumping this object in a test plays the work that the
    // driver hands to the user-interface thread.
    std::shared_ptr<calvora::test::FakeUiThread> ui = std::make_shared<calvora::test::FakeUiThread>();
    TreeMessages messages;
    // Not owned: the document's tree holds the folder, so the pointer is good only until the
    // folder is deleted or the document is reset.
    gui::CModbusDriverFolder* folder = nullptr;
};

// Returns the rows from top to bottom, so a comparison checks their order and number as well as
// their text.
QStringList lines(QListWidget* list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result << list->item(i)->text();
    return result;
}

TEST_F(DriverFolderScanSim, TheRealDialogFollowsTheScanOfOneToFiveAndReadsDoneAtFive)
{
    owner.resize(400, 300);
    owner.show();
    gui::setProgressWindowFactory(gui::CProgressDlg::factoryFor(&owner));
    addThreeChildren();

    ASSERT_EQ(folder->getDriver(), &comm::CDriverManager::instance().getRtuDriver());
    // The scan starts from the menu command alone here; the other tests call scanNetwork()
    // directly.
    ASSERT_TRUE(folder->getCommandHandler()->onCommand(32814));

    // Nothing has been pumped yet, so the old children must go, in order, before the command
    // returns. Comparing the whole list also shows that no "update" has come so far.
    EXPECT_EQ(messages.seen, (std::vector<std::string>{"delete \\root\\Project\\Modbus RTU\\one",
                                                       "delete \\root\\Project\\Modbus RTU\\two",
                                                       "delete \\root\\Project\\Modbus RTU\\three"}));
    EXPECT_TRUE(folder->getChildren().empty());
    auto* dialog = dynamic_cast<gui::CProgressDlg*>(folder->getProgressWindow());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Scanning for Devicies . . .");
    int lower = -1;
    int upper = -1;
    dialog->progressBar().GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 5);
    // Taken before the first pump. The expected list begins with 1, so the bar must already stand
    // at 1 before any result is played.
    std::vector<int> positions{dialog->progressBar().GetPos()};

    auto* list = dialog->findChild<QListWidget*>("messageList");
    ASSERT_NE(list, nullptr);
    pumpUntil([&] { return dialog->isFinished(); },
              [&] {
                  // Only changes are kept, so the 1 set again by the result of address 1 leaves no
                  // trace here, while the fake window's record shows it twice.
                  if (dialog->progressBar().GetPos() != positions.back())
                      positions.push_back(dialog->progressBar().GetPos());
              });
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(lines(list), (QStringList{QString::fromStdString(warning(1)), QString::fromStdString(warning(3)),
                                        QString::fromStdString(warning(5))}));
    ASSERT_NE(dialog->findChild<QPushButton*>("stopButton"), nullptr);
    EXPECT_EQ(dialog->findChild<QPushButton*>("stopButton")->text(), "Done");
    EXPECT_FALSE(dialog->isStopRequested());
    // Two meters answered: the views were told twice.
    EXPECT_EQ(std::count(messages.seen.begin(), messages.seen.end(), "update"), 2);
    testing_support::saveScreenshot(dialog, "driver_folder_scan_done");
}

TEST_F(DriverFolderScanSim, StopInTheRealDialogStopsTheScanAtTheNextResult)
{
    owner.show();
    gui::setProgressWindowFactory(gui::CProgressDlg::factoryFor(&owner));
    folder->scanNetwork();
    auto* dialog = dynamic_cast<gui::CProgressDlg*>(folder->getProgressWindow());
    ASSERT_NE(dialog, nullptr);
    auto* list = dialog->findChild<QListWidget*>("messageList");
    // Stopping after the first warning leaves addresses 2 to 5 open, so there is still a scan to
    // cut short.
    pumpUntil([&] { return list->count() == 1; }); // address 1 is not present
    auto* button = dialog->findChild<QPushButton*>("stopButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Stop");
    QTest::mouseClick(button, Qt::LeftButton);
    // The click only records a request. The scan stays active until the next result is played and
    // the request is noticed.
    EXPECT_TRUE(dialog->isStopRequested());
    EXPECT_TRUE(comm::CDriverManager::instance().getRtuDriver().getScan().isActive());

    pumpUntil([&] { return !comm::CDriverManager::instance().getRtuDriver().getScan().isActive(); });
    EXPECT_EQ(dialog->progressBar().GetPos(), 5);
    EXPECT_EQ(button->text(), "Done");
    settle();
    // Had the scan gone on, settle() would have let the warnings for 3 and 5 come in.
    EXPECT_EQ(lines(list), QStringList{QString::fromStdString(warning(1))});
    EXPECT_EQ(dialog->progressBar().GetPos(), 5);
    testing_support::saveScreenshot(dialog, "driver_folder_scan_stopped");

    // "Done" closes the dialog; the folder lets it go.
    QTest::mouseClick(button, Qt::LeftButton);
    // The same button now reads "Done", so this second click closes the dialog instead of asking
    // for a stop.
    EXPECT_TRUE(dialog->isClosed());
    EXPECT_EQ(folder->getProgressWindow(), nullptr);
}

TEST_F(DriverFolderScanSim, TheFakeWindowSeesTheSameScan)
{
    // Constructing the factory is all the setup needed, but it must happen before the scan asks
    // for a window.
    testing_support::CFakeProgressWindowFactory windows;
    addThreeChildren();
    folder->scanNetwork();
    EXPECT_EQ(messages.seen.size(), 3u);
    ASSERT_EQ(windows.count(), 1u);
    pumpUntil([&] { return windows.record(0).finishCalls > 0; });
    settle();
    const testing_support::FakeProgressRecord& record = windows.record(0);
    EXPECT_EQ(record.title, "Scanning for Devicies . . .");
    EXPECT_EQ(record.lower, 0);
    EXPECT_EQ(record.upper, 5);
    // The fake logs every position set, repeats included: 1 at the start, then one entry for each
    // address from 1 to 5.
    EXPECT_EQ(record.positions, (std::vector<int>{1, 1, 2, 3, 4, 5}));
    EXPECT_EQ(record.messages, (std::vector<std::string>{warning(1), warning(3), warning(5)}));
    EXPECT_EQ(record.finishCalls, 1);
    EXPECT_EQ(record.buttonText, "Done");
    EXPECT_FALSE(record.stopRequested);
}

TEST_F(DriverFolderScanSim, StopInTheFakeWindowFinishesItAtTheUpperEndAndNothingFollows)
{
    testing_support::CFakeProgressWindowFactory windows;
    folder->scanNetwork();
    pumpUntil([&] { return windows.record(0).messages.size() == 1; });
    windows.latest()->pressButton();
    // Pressing the button does not finish the window by itself; that waits for the next pumped
    // result.
    EXPECT_EQ(windows.record(0).finishCalls, 0);
    pumpUntil([&] { return windows.record(0).finishCalls > 0; });
    EXPECT_FALSE(comm::CDriverManager::instance().getRtuDriver().getScan().isActive());
    // The result of address 2 came, then the stop moved the bar to the end.
    EXPECT_EQ(windows.record(0).positions, (std::vector<int>{1, 1, 2, 5}));
    settle();
    const testing_support::FakeProgressRecord& record = windows.record(0);
    EXPECT_EQ(record.messages, std::vector<std::string>{warning(1)});
    EXPECT_EQ(record.positions.back(), 5);
    EXPECT_EQ(record.finishCalls, 1);
    EXPECT_EQ(record.buttonText, "Done");
    EXPECT_TRUE(record.stopRequested);
}

TEST_F(DriverFolderScanSim, ASecondScanReplacesTheWindowOfTheFirst)
{
    testing_support::CFakeProgressWindowFactory windows;
    folder->scanNetwork();
    pumpUntil([&] { return windows.record(0).messages.size() == 1; });
    folder->scanNetwork();
    ASSERT_EQ(windows.count(), 2u);
    // The old window goes within the second scanNetwork() call, before any pumping. Its record
    // outlives it and can still be read.
    EXPECT_TRUE(windows.record(0).deleted);
    EXPECT_EQ(folder->getProgressWindow(), windows.window(1));
    pumpUntil([&] { return windows.record(1).finishCalls > 0; });
    settle();
    // The second scan begins again at address 1, so its window gets the full set of warnings,
    // while the first window's record stays at the one it had.
    EXPECT_EQ(windows.record(1).messages, (std::vector<std::string>{warning(1), warning(3), warning(5)}));
    EXPECT_EQ(windows.record(0).messages, std::vector<std::string>{warning(1)});
}

TEST_F(DriverFolderScanSim, DeletingTheFolderDuringAScanDropsTheLaterResults)
{
    testing_support::CFakeProgressWindowFactory windows;
    folder->scanNetwork();
    pumpUntil([&] { return windows.record(0).messages.size() == 1; });
    // The message alone makes the folder go, so the path must match the one built in SetUp.
    gui::getDocument().getFolderTree().notify(
        gui::CMessageDeleteFolder(typeid(DriverFolderScanSim), "\\root\\Project\\Modbus RTU"));
    // The folder is gone after the message, so the pointer must not be used again.
    folder = nullptr;
    EXPECT_TRUE(windows.record(0).deleted);
    // Counted after the deletion and before more pumping, so any later "update" shows as a
    // difference.
    const std::size_t updates = std::count(messages.seen.begin(), messages.seen.end(), "update");
    // The meters at 2 and 4 still answer the driver; the folder hears nothing.
    pumpUntil([] { return comm::CDriverManager::instance().getRtuDriver().getScan().getResults().size() == 2; });
    // The second result belongs to address 4, so address 5 is still to be tried; this wait gives
    // its outcome time to show up.
    settle();
    EXPECT_EQ(windows.record(0).messages, std::vector<std::string>{warning(1)});
    EXPECT_EQ(std::count(messages.seen.begin(), messages.seen.end(), "update"), updates);
}

// A scan through a COM name whose device file is gone (an adapter
// unplugged): one line names the port, its device and the reason, the scan
// ends there, and no address is listed as not present.
TEST_F(DriverFolderScanSim, AScanThroughAPortWhoseDeviceIsGoneSaysSoOnceAndListsNoAddress)
{
    // The process id keeps test runs side by side from sharing a path, and the unlink makes sure
    // that nothing exists there.
    const std::string gone = "/tmp/calvora-scan-gone-" + std::to_string(::getpid());
    ::unlink(gone.c_str());
    ::setenv(("FENNICK_COM" + std::to_string(kComPort)).c_str(), gone.c_str(), 1);
    owner.resize(400, 300);
    owner.show();
    gui::setProgressWindowFactory(gui::CProgressDlg::factoryFor(&owner));
    folder->scanNetwork();
    auto* dialog = dynamic_cast<gui::CProgressDlg*>(folder->getProgressWindow());
    ASSERT_NE(dialog, nullptr);
    pumpUntil([&] { return dialog->isFinished(); });
    settle();
    auto* list = dialog->findChild<QListWidget*>("messageList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(lines(list), QStringList{QString::fromStdString("Port COM1 (" + gone + "): the device file " + gone +
                                                              " does not exist. The scan stopped at address 1.")});
    // A failed port leaves the bar at the upper end, just as a stop does.
    EXPECT_EQ(dialog->progressBar().GetPos(), 5);
    EXPECT_EQ(dialog->findChild<QPushButton*>("stopButton")->text(), "Done");
    EXPECT_TRUE(folder->getFoundDevices().empty());
    // The meters at 2 and 4 are still set up, so an empty log shows that no request reached the
    // bus at all.
    EXPECT_TRUE(sim.requestLog().empty());
    testing_support::saveScreenshot(dialog, "driver_folder_scan_port_gone");
}

} // namespace

// The driver folder's driver, its Configure Driver command and its handling
// of scan results, with the program's drivers on a hand-pumped user-interface
// thread and the fake progress window.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document.h"
#include "driver_manager.h"
#include "fake_progress_window_factory.h"
#include "fake_rtu_settings_dialog.h"
#include "fake_ui_thread.h"
#include "generic_folder.h"
#include "ifolder_tree_observer.h"
#include "memory_settings_store.h"
#include "message_scan_drive_found.h"
#include "message_scan_drive_not_found.h"
#include "message_update_folder.h"
#include "modbus_driver_folder.h"
#include "modbus_irda_driver.h"
#include "modbus_rtu_driver.h"
#include "receiver_registry.h"
#include "settings_store.h"

namespace gui {
namespace {

// Counts the folder updates among the messages the tree sends its observers. The cast passes over
// the other kinds, so adding a folder in a test does not disturb the expected totals.
class UpdateCounter : public IFolderTreeObserver {
public:
    void update(const IMessage& message) override
    {
        if (dynamic_cast<const CMessageUpdateFolder*>(&message) != nullptr)
            ++updates;
    }
    int updates = 0;
};

class ModbusDriverFolderCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store and the user-interface thread are in place before the document is made. The
        // counter comes last because it attaches to that document's tree.
        setSettingsStore(store);
        comm::CDriverManager::setUiThread(ui);
        getDocument().onNewDocument();
        getDocument().getFolderTree().attach(&counter);
    }
    void TearDown() override
    {
        // The counter is a member of the fixture, so it must leave the tree before the fixture is
        // destroyed.
        getDocument().getFolderTree().detach(&counter);
        resetDocument();
        comm::CDriverManager::release();
        comm::CDriverManager::setUiThread(nullptr);
        // The factory is static, and the dialog test's lambda captures that test's locals by
        // reference; left set, it would dangle in later tests.
        CModbusDriverFolder::setRtuSettingsDialogFactory({});
        setSettingsStore(nullptr);
    }

    // Creates the folder below the current document's project, in the tree that the counter
    // observes. The reference cast throws std::bad_cast should the child be of another type.
    CModbusDriverFolder& addFolder()
    {
        CFolderTree& tree = getDocument().getFolderTree();
        IFolder* project = tree.findFolder("\\root\\Project", tree.getRoot());
        return dynamic_cast<CModbusDriverFolder&>(*project->createChild(typeid(CModbusDriverFolder), "Bus"));
    }

    std::shared_ptr<CMemorySettingsStore> store = std::make_shared<CMemorySettingsStore>();
    std::shared_ptr<calvora::test::FakeUiThread> ui = std::make_shared<calvora::test::FakeUiThread>();
    UpdateCounter counter;
};

TEST_F(ModbusDriverFolderCommands, TheDriverIsTheManagersRtuDriverFromConstructionOrFromFirstUse)
{
    comm::CDriverManager::instance();
    CModbusDriverFolder early;
    EXPECT_EQ(early.getDriver(), &comm::CDriverManager::instance().getRtuDriver());

    // With the manager gone, the next folder is constructed without one and starts with no driver;
    // asking for the driver does not create a manager.
    comm::CDriverManager::release();
    CModbusDriverFolder& late = addFolder();
    EXPECT_EQ(late.getDriver(), nullptr);
    // A manager made anew is the one both folders use.
    EXPECT_TRUE(late.getCommandHandler()->onCommand(32815));
    // Checked before instance() is called, which would itself make a manager and hide a command
    // that had not.
    ASSERT_NE(comm::CDriverManager::existingInstance(), nullptr);
    EXPECT_EQ(late.getDriver(), &comm::CDriverManager::instance().getRtuDriver());
    EXPECT_EQ(early.getDriver(), &comm::CDriverManager::instance().getRtuDriver());
}

TEST_F(ModbusDriverFolderCommands, SetDriverKeepsOnlyAModbusDriver)
{
    CModbusDriverFolder& folder = addFolder();
    comm::CModbusIrdaDriver& irda = comm::CDriverManager::instance().getIrdaDriver();
    folder.setDriver(&irda);
    EXPECT_EQ(folder.getDriver(), &irda);
    // Null does not clear the driver: the one set before stays.
    folder.setDriver(nullptr);
    EXPECT_EQ(folder.getDriver(), &irda);

    // Configure Driver sets up RTU drivers only.
    store->writeProfileInt("Modbus Driver", "Scan Range Low", 3);
    // The range differs from the stored low of 3, so loading the profile into this driver would
    // show as a low other than 1.
    irda.setScanRange(1, 10);
    folder.configureDriver();
    int low = 0;
    int high = 0;
    irda.getScanRange(low, high);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 10);
}

TEST_F(ModbusDriverFolderCommands, ConfigureDriverKeepsTheLowEightBitsAndAsksTheSettingsDialog)
{
    // 300 is 0x12C, whose low eight bits are 0x2C, or 44; 20 fits in eight bits and stays as it
    // is.
    store->writeProfileInt("Modbus Driver", "Scan Range Low", 300);
    store->writeProfileInt("Modbus Driver", "Scan Range High", 20);
    CModbusDriverFolder& folder = addFolder();
    comm::CModbusRtuDriver& driver = comm::CDriverManager::instance().getRtuDriver();

    int runs = 0;
    std::vector<int> rangeWhileShown;
    CModbusDriverFolder::setRtuSettingsDialogFactory([&] {
        auto dialog = std::make_unique<calvora::test::FakeRtuSettingsDialog>();
        // Runs while the dialog is up and notes the driver's range at that moment, which proves
        // that the stored range reached the driver before the dialog was asked.
        dialog->whileShown = [&] {
            ++runs;
            int low = 0;
            int high = 0;
            driver.getScanRange(low, high);
            rangeWhileShown = {low, high};
        };
        return dialog;
    });
    EXPECT_TRUE(folder.getCommandHandler()->onCommand(32815));

    EXPECT_EQ(runs, 1);
    EXPECT_EQ(rangeWhileShown, (std::vector<int>{44, 20}));
    int low = 0;
    int high = 0;
    driver.getScanRange(low, high);
    EXPECT_EQ(low, 44);
    EXPECT_EQ(high, 20);
    // The shortened number is stored too: the 300 in the profile has become 44.
    EXPECT_EQ(store->getProfileInt("Modbus Driver", "Scan Range Low", 0), 44);
    EXPECT_EQ(store->getProfileInt("Modbus Driver", "Scan Range High", 0), 20);
}

TEST_F(ModbusDriverFolderCommands, ResultsMoveTheBarAddWarningsAndFinishAtTheUpperEnd)
{
    testing_support::CFakeProgressWindowFactory windows;
    CModbusDriverFolder& folder = addFolder();
    comm::CDriverManager::instance().getRtuDriver().setScanRange(1, 10);
    folder.scanNetwork();
    ASSERT_EQ(windows.count(), 1u);
    // The bar starts at 0 and not at the scan's lower end of 1, so an address serves directly as a
    // position: address 7 puts the bar at 7.
    EXPECT_EQ(windows.record(0).lower, 0);
    EXPECT_EQ(windows.record(0).upper, 10);

    folder.receive(comm::CMessageScanDriveNotFound(typeid(comm::CModbusRtuDriver), 7));
    EXPECT_EQ(windows.record(0).messages, std::vector<std::string>{"Warning! Device at address 7 is not present"});
    EXPECT_EQ(windows.record(0).position(), 7);
    EXPECT_EQ(windows.record(0).finishCalls, 0);

    folder.receive(CMessageUpdateFolder(typeid(CGenericFolder))); // not a scan result
    // Still zero after a missing device and an unrelated message; the found device below brings
    // the first update.
    EXPECT_EQ(counter.updates, 0);
    EXPECT_EQ(windows.record(0).positions.size(), 2u);

    // Only addresses 7 and 10 have reported, yet this result finishes the scan: the end is told by
    // the address reaching the upper end, not by the number of results.
    folder.receive(
        comm::CMessageScanDriveFound(typeid(comm::CModbusRtuDriver), 10, "Brisa Tarvo", "Line", "", "", "", ""));
    EXPECT_EQ(counter.updates, 1);
    EXPECT_EQ(windows.record(0).position(), 10);
    EXPECT_EQ(windows.record(0).finishCalls, 1);
    EXPECT_EQ(windows.record(0).messages.size(), 1u);

    // The user closes the window with "Done": the folder lets it go and
    // deletes it at its next result.
    windows.latest()->pressButton();
    EXPECT_TRUE(windows.record(0).closed);
    EXPECT_EQ(folder.getProgressWindow(), nullptr);
    folder.receive(comm::CMessageScanDriveNotFound(typeid(comm::CModbusRtuDriver), 3));
    // The factory's record outlives its window, so it can be read after the deletion. The late
    // result for address 3 adds no line to it.
    EXPECT_TRUE(windows.record(0).deleted);
    EXPECT_EQ(windows.record(0).messages.size(), 1u);
}

TEST_F(ModbusDriverFolderCommands, WithoutAWindowResultsOnlyRefreshTheViews)
{
    testing_support::CFakeProgressWindowFactory windows;
    // The window object is still made, hence record 0, but its creation fails and the folder
    // deletes it at once.
    windows.setCreateSucceeds(false);
    CModbusDriverFolder& folder = addFolder();
    folder.scanNetwork();
    EXPECT_EQ(folder.getProgressWindow(), nullptr);
    EXPECT_TRUE(windows.record(0).deleted);
    folder.receive(comm::CMessageScanDriveNotFound(typeid(comm::CModbusRtuDriver), 1));
    folder.receive(comm::CMessageScanDriveFound(typeid(comm::CModbusRtuDriver), 2, "a", "b", "", "", "", ""));
    // Two results came in, but only the found device at address 2 refreshes the views.
    EXPECT_EQ(counter.updates, 1);
}

TEST_F(ModbusDriverFolderCommands, TheFolderDeletesItsWindowAndWithdrawsItsHandleWhenItGoes)
{
    testing_support::CFakeProgressWindowFactory windows;
    // Declared outside the block so that the handle can still be looked up once the folder is
    // gone.
    comm::ReceiverHandle handle = -1;
    {
        // A local folder outside the tree, so its destructor runs at the closing brace while the
        // scan's window is still open.
        CModbusDriverFolder folder;
        handle = folder.getReceiverHandle();
        EXPECT_EQ(comm::CReceiverRegistry::instance().findReceiver(handle), &folder);
        folder.scanNetwork();
        EXPECT_FALSE(windows.record(0).deleted);
    }
    EXPECT_TRUE(windows.record(0).deleted);
    // A withdrawn handle finds null, not a pointer to the destroyed folder.
    EXPECT_EQ(comm::CReceiverRegistry::instance().findReceiver(handle), nullptr);
}

} // namespace
} // namespace gui

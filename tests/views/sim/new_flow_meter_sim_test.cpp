// The new-meter dialog's identification and the new-meter command against
// the simulator playing the sample meter from its description, on the
// infrared medium and on a pseudo-terminal as COM1. The test thread is the
// user-interface thread: a hand pump runs the drivers' deliveries while the
// (fake) progress window of the read is open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../new_flow_meter_test_support.h"
#include "auto_conf_status_rep_dlg.h"
#include "busy_animation_recorder.h"
#include "command_router.h"
#include "hand_transfer_pump.h"
#include "driver_manager.h"
#include "fake_progress_window_factory.h"
#include "fake_ui_thread.h"
#include "flow_meter_identification.h"
#include "gui_test_helpers.h"
#include "meter_simulator.h"
#include "project_drive_folder.h"
#include "project_parameter_folder.h"
#include "qt_ui_thread.h"
#include "scripted_message_service.h"
#include "settings_store.h"
#include "simulated_port.h"
#include "transfer_pump.h"

namespace {

using namespace std::chrono_literals;
using testing_support::onNextModal;

// The simulated port is installed under this COM number, so the "Modbus RTU" tests reach the meter
// through it; the infrared tests don't go through this port.
constexpr int kComPort = 1;
constexpr std::uint32_t kIrdaDeviceId = 0x00c0ffee;
constexpr const char* kProject = "\\root\\Project";
constexpr const char* kMeterFile = "brisa_tarvo_v302.dsc";

/// The hand pump of the transfer tests; notes what the status window shows
/// while the read runs.
class HandPump : public testing_support::CHandTransferPump {
public:
    using CHandTransferPump::CHandTransferPump;

    // The new-meter command hands control to this override when its parameter read starts. The
    // override first records the status window, then lets the base class pump the deliveries.
    void run(gui::IProgressWindow& window, const std::function<void()>& wake) override
    {
        // The command opens its own status window and the test holds no pointer to it, so it is
        // looked up among the application's top-level widgets.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* status = qobject_cast<gui::CAutoConfStatusRepDlg*>(top); status && status->isVisible()) {
                // Copied as text because the window is no longer visible when the test compares
                // the lines after the command.
                statusLines = status->lines();
                // By the time the parameters are read, the search is over and Cancel in the status
                // window must already be disabled.
                EXPECT_FALSE(status->cancelButton()->isEnabled());
                testing_support::saveScreenshot(status, "new_flow_meter_status_report");
            }
        CHandTransferPump::run(window, wake);
    }

    // Stays empty if no status window was visible when the read began, so a comparison with
    // expected lines also proves that the window was open.
    QStringList statusLines;
};

class NewFlowMeterSimTest : public ::testing::Test {
protected:
    // Builds the meter side first (descriptions, simulator, infrared directory, port), then puts
    // the test's own objects into the program's global hooks. TearDown has to undo each of those
    // hooks, because they outlive the fixture.
    void SetUp() override
    {
        // A fatal failure here leaves SetUp and skips the test body, but TearDown still runs;
        // resetting the pointers that are still empty does no harm there.
        ASSERT_TRUE(irdaDir.isValid());
        folder.copySample(kMeterFile);
        folder.copySample("tarvo_bus_v104.dsc");
        setting = std::make_unique<new_meter_test::DescriptionsSetting>(folder.path());
        calvora::test::MeterSimulator::Options options;
        options.irdaDir = irdaDir.path().toStdString();
        // The simulator plays the same copied description that the program looks up in this
        // folder, so both sides agree on the meter's parameters.
        sim = std::make_unique<calvora::test::MeterSimulator>(options, folder.path() + "/" + kMeterFile, "none");
        sim->exportIrdaDir();
        calvora::test::installSimulatedPort(*sim, {.comPort = kComPort});
        messages = std::make_shared<testing_support::CScriptedMessageService>();
        // With a standing answer of Ok no message box waits for a user; the tests check afterwards
        // which boxes were shown.
        messages->answerAll(gui::MessageAnswer::Ok);
        gui::setMessageService(messages);
        // Drivers left over from an earlier test are dropped before the fake thread is set, so
        // this test's links are made anew with its own port and settings.
        comm::CDriverManager::release();
        comm::CDriverManager::setUiThread(ui);
        // The hook gets the address of a fixture member, so TearDown must take it out before the
        // fixture is destroyed.
        gui::setTransferPump(&pump);
        gui::getDocument().onNewDocument();
        gui::getDocument().setShell(&shell);
        router.setTargets({&offer, &gui::getDocument()});
    }

    // Detaches the shell, the pump and the stores from the globals while the fixture's members
    // still exist. The drivers are released before the simulator goes, so the meter's end of the
    // line outlives them.
    void TearDown() override
    {
        gui::getDocument().setShell(nullptr);
        gui::resetDocument();
        gui::setTransferPump(nullptr);
        comm::CDriverManager::release();
        // Puts a Qt user-interface thread back in place of the fake one, whose deliveries run only
        // when a test pumps them.
        comm::CDriverManager::setUiThread(std::make_shared<gui::CQtUiThread>());
        gui::setMessageService(nullptr);
        gui::setSettingsStore(nullptr);
        sim.reset();
        // The variable belongs to the whole process. Unsetting it also covers the test that points
        // it at a missing directory.
        unsetenv("FENNICK_IRDA_DIR");
        setting.reset();
    }

    // SetUp leaves the infrared medium empty; a test that wants the meter found there must call
    // this first. The 1 is the slave address that the tests also use with setSlaveId and
    // removeSlave.
    void meterInRange() { sim->addIrdaDevice(1, kIrdaDeviceId, "Brisa"); }

    // Looks the folder up on each call instead of keeping a reference, because SetUp starts a new
    // document for each test.
    gui::IFolder& project() const { return *gui::getDocument().getFolderTree().findFolder(kProject); }

    std::vector<std::string> shownTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : messages->shown())
            texts.push_back(box.text);
        return texts;
    }

    /// identifyDevice of a dialog on `driver`, and how long it took.
    int identify(const std::string& driver, CFlowMeterIdentification& identification,
                 std::chrono::milliseconds* took = nullptr, gui::CAutoConfStatusRepDlg* status = nullptr)
    {
        // The dialog is driven through its model, without being shown. The address "1" is that of
        // the simulated slave; on the infrared driver it is set as well.
        dialog.model().setDriver(driver);
        dialog.model().setBusAddressText("1");
        // The steady clock isn't moved by changes of the system time, so the time limits in the
        // tests hold.
        const auto start = std::chrono::steady_clock::now();
        const int result = dialog.identifyDevice(identification, status);
        if (took != nullptr)
            *took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        return result;
    }

    QTemporaryDir irdaDir;
    new_meter_test::DescriptionFolder folder;
    std::unique_ptr<new_meter_test::DescriptionsSetting> setting;
    std::unique_ptr<calvora::test::MeterSimulator> sim;
    std::shared_ptr<testing_support::CScriptedMessageService> messages;
    std::shared_ptr<calvora::test::FakeUiThread> ui = std::make_shared<calvora::test::FakeUiThread>();
    // Must be declared after ui: members are built in the order of their declaration, and this
    // initializer dereferences the pointer.
    HandPump pump{*ui};
    testing_support::CFakeProgressWindowFactory windows;
    project_test::BusyAnimationRecorder busy;
    new_meter_test::MeterShell shell;
    new_meter_test::NewPopupOffer offer;
    gui::CCommandRouter router;
    // Used by the tests that call identify(). The tests that run the command answer the modal
    // dialog which the command opens itself.
    gui::CNewFlowMeterDlg dialog{true};
};

TEST_F(NewFlowMeterSimTest, AMeterInInfraredRangeTellsWhoItIs)
{
    meterInRange();
    CFlowMeterIdentification identification;
    ASSERT_EQ(identify("Modbus/IrDA", identification), gui::CNewFlowMeterDlg::IrdaDevice);
    const DeviceIdentification& meter = identification.getIdentification();
    EXPECT_EQ(meter.productCode, 30);
    EXPECT_EQ(meter.manufacturerText, "Ostra Flow");
    EXPECT_EQ(meter.deviceText, "Brisa Tarvo");
    EXPECT_EQ(meter.deviceVersionMajor, 3);
    EXPECT_EQ(meter.deviceVersionMinor, 2);
    EXPECT_FALSE(dialog.wasCancelled());
}

TEST_F(NewFlowMeterSimTest, NoDeviceInRangeAfterFiveSecondsWhileTheWindowsKeepPainting)
{
    // Counts how often the event loop got to run during the search. At one tick per 50 ms a
    // five-second search gives about 100 ticks; asking for more than 40 leaves room for a slow
    // machine but still fails if the search blocks the thread.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    CFlowMeterIdentification identification;
    std::chrono::milliseconds took{};
    EXPECT_EQ(identify("Modbus/IrDA", identification, &took), gui::CNewFlowMeterDlg::NoDevice);
    // The lower limit sits just under five seconds to allow for timer tolerance; the upper one
    // leaves slack for a loaded machine.
    EXPECT_GE(took, 4900ms);
    EXPECT_LT(took, 9000ms);
    EXPECT_GT(ticks, 40); // the event loop ran all along
}

TEST_F(NewFlowMeterSimTest, ASilentDeviceInRangeIsNoDevice)
{
    meterInRange();
    // The device can still be discovered on the infrared medium, but no slave answers at address
    // 1. Discovery without an identification must give the same result as an empty medium.
    sim->removeSlave(1);
    CFlowMeterIdentification identification;
    EXPECT_EQ(identify("Modbus/IrDA", identification), gui::CNewFlowMeterDlg::NoDevice);
}

TEST_F(NewFlowMeterSimTest, CancelInTheStatusWindowEndsTheSearchSoon)
{
    gui::CAutoConfStatusRepDlg status;
    status.show();
    // The click is queued before the blocking call and fires from the event loop that the search
    // keeps running. With the window as context object, the click is dropped if the window is
    // destroyed first.
    QTimer::singleShot(300, &status, [&] { QTest::mouseClick(status.cancelButton(), Qt::LeftButton); });
    CFlowMeterIdentification identification;
    std::chrono::milliseconds took{};
    EXPECT_EQ(identify("Modbus/IrDA", identification, &took, &status), gui::CNewFlowMeterDlg::NoDevice);
    EXPECT_TRUE(dialog.wasCancelled());
    // An uncancelled search takes at least 4900 ms by the test above, so staying under 2500 ms
    // shows that the click ended it.
    EXPECT_LT(took, 2500ms);
}

// The meter stays silent at the dialog's largest time-out: Cancel in the
// status window ends the identification at once, on the RTU line and after
// the infrared search alike, whatever the exchange under way.
TEST_F(NewFlowMeterSimTest, CancelDuringTheIdentificationOfASilentMeterReturnsWithinASecond)
{
    using Clock = std::chrono::steady_clock;
    // Needed for the second round only; the RTU round reaches the meter through the port.
    meterInRange();
    for (const char* driver : {"Modbus RTU", "Modbus/IrDA"}) {
        SCOPED_TRACE(driver);
        comm::CDriverManager::release(); // the links read the time-out when made
        gui::settingsStore()->writeProfileInt("Pirnet Settings", "TimeOut", 10000);
        // The watch below takes a non-empty log as the sign that a request is under way. Entries
        // left from the first round would make it click before the second round had sent anything.
        sim->clearLog();
        sim->injectFault("silence", 100);
        gui::CAutoConfStatusRepDlg status;
        status.show();
        // The default time point stands for "not clicked yet": it makes the watch click once only
        // and lets the test tell afterwards whether it clicked at all.
        Clock::time_point cancelled{};
        QTimer watch;
        // Polls every 10 ms and cancels as soon as the first request has reached the silent meter,
        // so that the click falls into a running exchange and not into the time before it.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (cancelled == Clock::time_point{} && !sim->requestLog().empty()) {
                cancelled = Clock::now();
                QTest::mouseClick(status.cancelButton(), Qt::LeftButton);
            }
        });
        watch.start(10);
        CFlowMeterIdentification identification;
        EXPECT_EQ(identify(driver, identification, nullptr, &status), gui::CNewFlowMeterDlg::NoDevice);
        const Clock::time_point returned = Clock::now();
        // Without a click the difference below would count from the clock's epoch and mean
        // nothing, so the test stops here.
        ASSERT_NE(cancelled, Clock::time_point{}) << "no request reached the meter";
        EXPECT_TRUE(dialog.wasCancelled());
        EXPECT_LT(returned - cancelled, 1000ms);
        sim->clearFaults();
    }
}

// Without an infrared medium no meter can ever be found: the command says so
// at once, with where the program looked and how to point it at one.
TEST_F(NewFlowMeterSimTest, WithoutAnInfraredMediumTheCommandSaysSoAtOnce)
{
    // A path inside the temporary directory that is never created, so it is sure not to exist.
    const std::string missing = irdaDir.path().toStdString() + "/no-medium";
    setenv("FENNICK_IRDA_DIR", missing.c_str(), 1);
    const auto start = std::chrono::steady_clock::now();
    // The second handler is armed before the first dialog is answered, so it is ready when the
    // command asks again after the message. Cancel in that second dialog is what lets the command
    // return.
    onNextModal([](QWidget* modal) {
        onNextModal([](QWidget* again) { new_meter_test::clickButton(again, QDialogButtonBox::Cancel); });
        new_meter_test::nameAndOk(new_meter_test::asDialog(modal), "Meter 4");
    });
    router.run(gui::cmd::kNewFlowMeter);

    // The limit of 3000 ms is below the five seconds of a normal search, so it can only be met if
    // that search is skipped.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3000ms) << "no five-second search of a missing medium";
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"No device found \nNo infrared medium is available: the "
                                                     "directory " +
                                                     missing +
                                                     " does not exist.\nPoint the program at one with the "
                                                     "variable FENNICK_IRDA_DIR (see fennick/README.md)."});
    EXPECT_EQ(gui::IFolder::getChildCount(&project()), 0u);
}

TEST_F(NewFlowMeterSimTest, OnTheRtuLineAMeterThatNamesItselfIsFound)
{
    CFlowMeterIdentification identification;
    EXPECT_EQ(identify("Modbus RTU", identification), gui::CNewFlowMeterDlg::RtuDevice);
    EXPECT_EQ(identification.getIdentification().deviceText, "Brisa Tarvo");

    // A meter whose device text is empty is read as "None": no meter.
    sim->setSlaveId(1, {{"product_code", "30"}, {"device_version_major", "3"}});
    // A fresh object, so that the name found above can't pass for the result of this second
    // identification.
    CFlowMeterIdentification unnamed;
    EXPECT_EQ(identify("Modbus RTU", unnamed), gui::CNewFlowMeterDlg::NoDevice);
    EXPECT_EQ(unnamed.getIdentification().deviceText, "None");
}

TEST_F(NewFlowMeterSimTest, AutomaticModeBuildsTheMeterAndReadsEveryParameter)
{
    meterInRange();
    // The value 31 must turn up as the text of "Setup 1" at the end. A description default left in
    // place would differ from it, which shows that the value was read from the device.
    sim->setHolding(1, 0, {31}); // the product code parameter: not its description's default
    // Cleared first, so that the modified flag found at the end was set by the command.
    gui::getDocument().setModifiedFlag(false);
    onNextModal([](QWidget* modal) { new_meter_test::nameAndOk(new_meter_test::asDialog(modal), "Meter 1"); });
    ASSERT_TRUE(router.run(gui::cmd::kNewFlowMeter));

    // These are the lines at the moment the pump started, hence the last one announces the read.
    // Version major 3 and minor 2 is shown as "3.02", with the minor number padded to two digits.
    EXPECT_EQ(
        pump.statusLines,
        (QStringList{"Searching online devices ", "An Modbus/IrDA device is found with following information:",
                     "* The manufacturer name is: Ostra Flow", "* The device name is: Brisa Tarvo",
                     "* The device version is: 3.02", "* No optional communication modules availible on the device", "",
                     "Parameters setup", "Prepare reading parameters from device"}));
    // The cast gives null both when the folder is missing and when it is of another type; the
    // assertion below covers both.
    auto* meter = dynamic_cast<gui::CProjectDriveFolder*>(
        gui::getDocument().getFolderTree().findFolder(std::string(kProject) + "\\Meter 1"));
    ASSERT_NE(meter, nullptr);
    const gui::IFolder& all = **meter->childrenBegin();
    EXPECT_EQ(all.getName(), "All Parameters");
    EXPECT_EQ(gui::IFolder::getChildCount(&all), 6u);
    EXPECT_EQ(meter->getDriverId(), 1);
    EXPECT_EQ(meter->getPersona().getDescriptor().getDeviceVersionText(), "3.02");

    ASSERT_EQ(windows.count(), 1u);
    const auto& record = windows.record(0);
    // The text after << is evaluated only when the check fails, that is when the list has an
    // entry, so front() is never called on an empty list.
    EXPECT_TRUE(record.messages.empty()) << record.messages.front();
    // The bar must have reached its end. Its range is checked only against a lower bound, at least
    // one step for each parameter.
    EXPECT_EQ(record.position(), record.upper);
    EXPECT_GE(record.upper, static_cast<int>(meter->getParameters(0).size()));
    EXPECT_TRUE(meter->getPersona().getLimitsRead());
    EXPECT_EQ(meter->findParameterID("1")->getProperty("Setup 1", std::locale::classic()).getString(), "31");
    EXPECT_TRUE(shownTexts().empty()) << shownTexts().front();
    EXPECT_TRUE(gui::getDocument().isModified());
    EXPECT_EQ(busy.starts, 1);
    EXPECT_EQ(busy.stops, 1);
    // A closed status window may still exist as a widget, so the check is on its visibility.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<gui::CAutoConfStatusRepDlg*>(top) && top->isVisible());
}

TEST_F(NewFlowMeterSimTest, AMeterVersionWithoutDescriptionAddsNothing)
{
    meterInRange();
    // Product code and names are those of the sample meter; only the major version differs, so the
    // version alone makes the search for a description fail. No minor version is given, and the
    // message shows "4.00".
    sim->setSlaveId(1, {{"product_code", "30"},
                        {"first_device_text", "Ostra Flow"},
                        {"second_device_text", "Brisa Tarvo"},
                        {"device_version_major", "4"}});
    // Only one dialog is answered here: after a missing description the command ends, while after
    // "No device found" it asks again.
    onNextModal([](QWidget* modal) { new_meter_test::nameAndOk(new_meter_test::asDialog(modal), "Meter 2"); });
    router.run(gui::cmd::kNewFlowMeter);

    EXPECT_EQ(shownTexts(), std::vector<std::string>{"No device description found with following Device major "
                                                     "version in Calvora software.\nDevice type: Brisa Tarvo\n"
                                                     "Device version: 4.00\nOption device type: None\n"
                                                     "Option device verion: None"});
    EXPECT_EQ(gui::IFolder::getChildCount(&project()), 0u);
    // No progress window was opened, so the reading of parameters never began.
    EXPECT_EQ(windows.count(), 0u);
    EXPECT_EQ(busy.starts, 1);
    EXPECT_EQ(busy.stops, 1);
}

TEST_F(NewFlowMeterSimTest, NoMeterSaysSoAndAsksAgain)
{
    // Set by the inner handler. Without it the test could not tell a dialog that was cancelled
    // from one that never came back.
    bool askedAgain = false;
    // The dialog is away for the five seconds of the search: its check that
    // it was answered waits until long after it opened again and was closed.
    onNextModal(
        [&](QWidget* modal) {
            // The 15 seconds must cover the five-second search before the dialog returns, and the
            // outer 30 seconds must cover this whole inner step.
            onNextModal(
                [&](QWidget* again) {
                    askedAgain = true;
                    // The name typed the first time must still be there when the dialog opens
                    // again.
                    EXPECT_EQ(new_meter_test::asDialog(again).nameEdit()->text(), "Meter 3");
                    new_meter_test::clickButton(again, QDialogButtonBox::Cancel);
                },
                15000);
            new_meter_test::nameAndOk(new_meter_test::asDialog(modal), "Meter 3");
        },
        30000);
    router.run(gui::cmd::kNewFlowMeter);

    EXPECT_TRUE(askedAgain);
    // The medium exists and is merely empty, so the message lacks the lines about a missing
    // directory.
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"No device found "});
    EXPECT_EQ(gui::IFolder::getChildCount(&project()), 0u);
    // One start and one stop, although the dialog was shown twice.
    EXPECT_EQ(busy.starts, 1);
    EXPECT_EQ(busy.stops, 1);
}

} // namespace

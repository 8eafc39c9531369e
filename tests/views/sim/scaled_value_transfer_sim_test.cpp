// Scaled whole numbers read from and written to the simulated meter through
// the program's real Modbus driver, shown in a parameter grid: a number the
// parameter cannot hold exactly is a failed read and nothing is stored; a
// value whose scale factor reads 0 shows no number, takes no read and is
// not sent.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "application_locale.h"
#include "driver_manager.h"
#include "fake_progress_window_factory.h"
#include "fake_ui_thread.h"
#include "meter_simulator.h"
#include "meter_test_support.h"
#include "parameter.h"
#include "parameter_folder_window.h"
#include "receiver_registry.h"
#include "settings_store.h"
#include "setup_parameter.h"
#include "simulated_port.h"
#include "transfer_visitor.h"

using namespace std::chrono_literals;

namespace {

// Moves scaled numbers between a project and a simulated meter and checks the stored value, the
// grid cell and the progress messages after a transfer. DriverGrid registers itself as a receiver,
// so the driver's responses reach it through its handle and it can count them. transfer() starts a
// read or write for Setup 1 and then pumps the fake UI thread until that count has grown by one.
// The simulator, its port and the UI thread have to be in place before the first transfer, and
// TearDown takes them down after the grid. Messages pile up in the first progress window over the
// whole test, so later checks count on from earlier ones.
constexpr int kComPort = 14;
constexpr int kUnit = 7;
const char* const kDescription = "scaled_values.dsc";
// Wire addresses of the registers 4:0012 ("Cut-off", x 10 + 3) and 4:0015
// ("Flow", x "Step" + 3).
constexpr int kCutOffRegister = 11;
constexpr int kFlowRegister = 14;

// A grid just complete enough to receive driver responses: edits are ignored and the widget serves
// as its own view. Registration lasts exactly as long as the object, so no handle is left pointing
// at a destroyed grid.
class DriverGrid : public gui::CParameterFolderWindow {
public:
    explicit DriverGrid(gui::CParameterFolder& folder)
        : folder_(folder), handle_(comm::CReceiverRegistry::instance().registerReceiver(this))
    {
    }
    ~DriverGrid() override { comm::CReceiverRegistry::instance().unregisterReceiver(handle_); }
    gui::CParameterFolder* getFolder() const override { return &folder_; }
    void onCellEdited(int, int, const gui::TypedValue&) override {}
    QWidget* createView(QWidget*, gui::IFolder*) override { return this; }
    void refreshView() override { populateGrid(); }
    // The count tells transfer() that an answer came; the base class then handles the message as
    // usual.
    void receive(const gui::IMessage& message) override
    {
        ++responses;
        CParameterFolderWindow::receive(message);
    }
    comm::ReceiverHandle handle() const { return handle_; }
    int responses = 0;

private:
    gui::CParameterFolder& folder_;
    comm::ReceiverHandle handle_;
};

class ScaledValueTransfer : public ::testing::Test {
protected:
    // The simulated port is installed before any driver is used, and the progress window is opened
    // last because the driver's messages are read from it.
    void SetUp() override
    {
        sim = std::make_unique<calvora::test::MeterSimulator>();
        sim->loadMap(kUnit, project_test::descriptionDirectory() + kDescription, "none");
        calvora::test::installSimulatedPort(*sim, {.comPort = kComPort});
        ui = std::make_shared<calvora::test::FakeUiThread>();
        comm::CDriverManager::setUiThread(ui);
        meter = &project.addMeter("\\root\\Project", "Meter 1", kDescription, kUnit);
        folder = &project.parameterFolder("\\root\\Project\\Meter 1\\All Parameters");
        grid = std::make_unique<DriverGrid>(*folder);
        grid->resize(1000, 500);
        grid->populateGrid();
        grid->openProgress("Transfer");
    }

    // The grid goes first, which unregisters its handle while the drivers still exist. The
    // simulator goes last, after the drivers that talk to it are released.
    void TearDown() override
    {
        grid->closeProgress();
        grid.reset();
        comm::CDriverManager::release();
        comm::CDriverManager::setUiThread(nullptr);
        gui::setSettingsStore(nullptr);
        sim.reset();
    }

    gui::CParameter& device(const std::string& id) { return meter->findParameterID(id)->getParameter(); }
    // Hands out the project's own property, so a test can plant a value without an edit in the
    // grid. The grid shows it after the next populateGrid().
    gui::CProperty& setup1(const std::string& id)
    {
        return device(id).getProperty("Setup 1", gui::applicationLocale());
    }

    // Transfers Setup 1 of one parameter and returns once a response has arrived, or fails after
    // 30 seconds. A refused transfer has to answer too, otherwise this would run into the time
    // limit.
    void transfer(const std::string& id, bool write)
    {
        gui::CParameter& parameter = device(id);
        const gui::CSetupParameter request(parameter, 1);
        comm::IFieldbusDriver& driver = gui::transferDriver(parameter.getDriverId());
        if (write)
            driver.writeParameter(static_cast<std::uint8_t>(kUnit), grid->handle(), request);
        else
            driver.readParameter(static_cast<std::uint8_t>(kUnit), grid->handle(), request);
        // Taken after the request was made: this relies on responses being delivered by the
        // pumping below and not inside the driver call.
        const int until = grid->responses + 1;
        ASSERT_TRUE(
            ui->pumpUntil([&] { return grid->responses >= until; }, 30s, {}, [] { QCoreApplication::processEvents(); }))
            << "no response in time";
    }

    // Looks the column up by its heading rather than by a fixed index. Without such a column the
    // test is marked failed and an empty text comes back.
    std::string cell(const std::string& id)
    {
        const int row = grid->findRowById(id);
        for (int c = 0; c < grid->gridColumnCount(); ++c)
            if (grid->getHeadingText(c) == "Setup 1")
                return grid->getCellText(row, c);
        ADD_FAILURE() << "no Setup 1 column";
        return {};
    }

    // Record 0 is the window SetUp opened; its list is not cleared between transfers.
    const std::vector<std::string>& messages() { return windows.record(0).messages; }

    testing_support::CFakeProgressWindowFactory windows;
    std::unique_ptr<calvora::test::MeterSimulator> sim;
    std::shared_ptr<calvora::test::FakeUiThread> ui;
    project_test::MeterProject project;
    gui::CProjectDriveFolder* meter = nullptr;
    gui::CParameterFolder* folder = nullptr;
    std::unique_ptr<DriverGrid> grid;
};

TEST_F(ScaledValueTransfer, ANumberOffTheStepsIsAFailedReadAndNothingIsStored)
{
    // A value on the steps (5 x 10 + 3) that differs from what the meter will send, so an unwanted
    // store would show.
    setup1("12").setInt(53);
    grid->populateGrid();
    ASSERT_EQ(cell("12"), "53");

    // 44 - 3 = 41 is no multiple of 10. The neighbours are 4 x 10 + 3 = 43 and 5 x 10 + 3 = 53,
    // the two numbers the message names.
    sim->setHolding(kUnit, kCutOffRegister, {44});
    transfer("12", false);
    ASSERT_EQ(messages().size(), 1U);
    EXPECT_EQ(messages()[0], "Error reading parameter number 12: the value 44 read is not on its steps of 10 "
                             "(nearest: 43 or 53), so it was not stored.");
    EXPECT_EQ(setup1("12").getInt(), 53);
    EXPECT_EQ(cell("12"), "53");
    EXPECT_FALSE(device("12").isSynchronized());

    // A number on the steps is read as before.
    sim->setHolding(kUnit, kCutOffRegister, {static_cast<std::uint16_t>(-27)});
    // The register holds 65509, which read as a signed 16-bit number is -27 = -3 x 10 + 3. A
    // successful read adds no message, so the count stays at 1.
    transfer("12", false);
    EXPECT_EQ(messages().size(), 1U);
    EXPECT_EQ(setup1("12").getInt(), -27);
    EXPECT_EQ(cell("12"), "-27");
    EXPECT_TRUE(device("12").isSynchronized());
}

TEST_F(ScaledValueTransfer, AZeroScaleShowsNoNumberTakesNoReadAndSendsNothing)
{
    setup1("1").setFloat(0.5F); // "Step": read as a whole number, 0
    grid->populateGrid();
    EXPECT_EQ(cell("14"), "Not shown: scale 0");

    sim->setHolding(kUnit, kFlowRegister, {13});
    transfer("14", false);
    ASSERT_EQ(messages().size(), 1U);
    EXPECT_EQ(messages()[0], "Error reading parameter number 14: its scale factor (parameter 1) is 0, so the value "
                             "read was not stored.");
    EXPECT_EQ(cell("14"), "Not shown: scale 0");

    sim->setHolding(kUnit, kFlowRegister, {77});
    // Drops the requests of the read above, so anything in the log afterwards comes from the
    // write.
    sim->clearLog();
    transfer("14", true);
    EXPECT_TRUE(sim->requestLog().empty()) << "a request went to the meter";
    // 77 was planted just before the write, so it would be gone if a value had been sent after
    // all.
    EXPECT_EQ(sim->holding(kUnit, kFlowRegister, 1), std::vector<std::uint16_t>{77});
    // One message from the failed read and two from the refused write: the reason first, then the
    // general error.
    ASSERT_EQ(messages().size(), 3U);
    EXPECT_EQ(messages()[1], "Parameter number 14 was not written: its scale factor (parameter 1) is 0.");
    EXPECT_EQ(messages()[2], "Error writing parameter number 14 for device 7");

    // A scale of 2 holds the odd numbers again (offset 3).
    setup1("1").setFloat(2.5F);
    // 2.5 counts as the whole number 2, and 13 = 5 x 2 + 3 is on the steps, so the same register
    // value that was refused before is now stored.
    sim->setHolding(kUnit, kFlowRegister, {13});
    transfer("14", false);
    EXPECT_EQ(setup1("14").getInt(), 13);
    grid->populateGrid();
    EXPECT_EQ(cell("14"), "13");
}

} // namespace

// Device responses reach the parameter grid through the program's real
// Modbus driver from the simulated meter on a pseudo-terminal: the test
// thread plays the user-interface thread and pumps the driver's deliveries
// into the grid.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdint>
#include <locale>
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
#include "parameter_proxy.h"
#include "receiver_registry.h"
#include "settings_store.h"
#include "setup_parameter.h"
#include "simulated_port.h"
#include "transfer_visitor.h"

using namespace std::chrono_literals;

namespace {

constexpr int kComPort = 12;
constexpr int kUnit = 5; // the address the test meter gets
// Loaded by the simulator and used for the project's meter alike, so that both know the same
// registers.
const char* const kDescription = "korrin_mf32_v205.dsc";
// Text colours as the tests expect them: red for a value not yet exchanged with the device, black
// once a read or write of it has succeeded. Grey is the background of a read-only cell.
const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kGrey(218, 218, 218);

/// A grid as the concrete windows make it: registered as a receiver of the
/// driver's responses, counting what arrives.
class DriverGrid : public gui::CParameterFolderWindow {
public:
    // Registers the grid with the receiver registry; the handle it gets back goes with each
    // request and leads the response to this grid.
    explicit DriverGrid(gui::CParameterFolder& folder)
        : folder_(folder), handle_(comm::CReceiverRegistry::instance().registerReceiver(this))
    {
    }
    // Unregisters before the grid is gone, so that no late response is delivered to a destroyed
    // object.
    ~DriverGrid() override { comm::CReceiverRegistry::instance().unregisterReceiver(handle_); }
    gui::CParameterFolder* getFolder() const override { return &folder_; }
    // Edits in cells do nothing here; the tests send their writes to the driver themselves.
    void onCellEdited(int, int, const gui::TypedValue&) override {}
    QWidget* createView(QWidget*, gui::IFolder*) override { return this; }
    void refreshView() override { populateGrid(); }
    // Counts each response, refusals included, and passes it to the real grid code. Deliveries run
    // on the test thread, so whoever sees the new count after the pump also finds the cells
    // updated.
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

class GridDriverSimTest : public ::testing::Test {
protected:
    // The meter side and the fake thread are set up before the project. The grid comes last,
    // because it is filled from the folder's columns, two of which are added here.
    void SetUp() override
    {
        sim = std::make_unique<calvora::test::MeterSimulator>();
        sim->loadMap(kUnit, project_test::descriptionDirectory() + kDescription, "none");
        calvora::test::installSimulatedPort(*sim, {.comPort = kComPort});
        ui = std::make_shared<calvora::test::FakeUiThread>();
        comm::CDriverManager::setUiThread(ui);
        meter = &project.addMeter("\\root\\Project", "Meter 1", kDescription);
        folder = &project.parameterFolder("\\root\\Project\\Meter 1\\All Parameters");
        // The meter keeps one setup; a second setup column shows where a
        // value shared by all setups lands.
        folder->getColumnManager().createColumn("Setup 2", "Setup 2", true);
        folder->getColumnManager().createColumn("Factory Setup", "Factory Setup", true);
        grid = std::make_unique<DriverGrid>(*folder);
        grid->resize(1000, 500);
        grid->populateGrid();
    }

    // The grid goes first, since it refers to the folder and is still registered for responses.
    // The drivers are then released while the simulator at the other end of the line still exists.
    void TearDown() override
    {
        grid.reset();
        comm::CDriverManager::release();
        comm::CDriverManager::setUiThread(nullptr);
        gui::setSettingsStore(nullptr);
        sim.reset();
    }

    gui::CParameter& device(const std::string& id) { return meter->findParameterID(id)->getParameter(); }

    // Sends the request and pumps until its response has been handled, so a test can look at the
    // cells right after the call. Setup 0 is the factory setup, 1 is "Setup 1".
    void read(const std::string& id, int setup)
    {
        gui::CParameter& parameter = device(id);
        gui::transferDriver(parameter.getDriverId())
            .readParameter(static_cast<std::uint8_t>(kUnit), grid->handle(), gui::CSetupParameter(parameter, setup));
        awaitResponses(1);
    }

    // Sends the value that the drive's parameter holds for this setup, so a test has to change
    // that value before the call. It returns after one response, whether the device accepted the
    // write or refused it.
    void write(const std::string& id, int setup)
    {
        gui::CParameter& parameter = device(id);
        gui::transferDriver(parameter.getDriverId())
            .writeParameter(static_cast<std::uint8_t>(kUnit), grid->handle(), gui::CSetupParameter(parameter, setup));
        awaitResponses(1);
    }

    /// Plays the user-interface thread until `count` more responses came.
    void awaitResponses(int count)
    {
        // Counted from the present number, so responses to earlier requests don't end the wait.
        // With 3 received and a count of 1, it waits for the fourth.
        const int until = grid->responses + count;
        // Qt's events are processed as part of the pumping, so work the grid has queued can run
        // too. After 30 seconds the assertion fails, but it leaves only this helper and the
        // calling test goes on.
        ASSERT_TRUE(
            ui->pumpUntil([&] { return grid->responses >= until; }, 30s, {}, [] { QCoreApplication::processEvents(); }))
            << "no response in time";
    }

    // An unknown caption records a failure and gives -1; the test is not stopped by it.
    int column(const std::string& caption) const
    {
        for (int c = 0; c < grid->gridColumnCount(); ++c) {
            if (grid->getHeadingText(c) == caption)
                return c;
        }
        ADD_FAILURE() << "no column " << caption;
        return -1;
    }

    // Finds the columns whose caption begins with "Setup ": rfind with position 0 can match only
    // at the start. "Factory Setup" is therefore left out, and with the columns made in SetUp the
    // result is "Setup 1" and "Setup 2".
    std::vector<int> setupColumns() const
    {
        std::vector<int> columns;
        for (int c = 2; c < grid->gridColumnCount(); ++c) {
            if (grid->getHeadingText(c).rfind("Setup ", 0) == 0)
                columns.push_back(c);
        }
        return columns;
    }

    /// Gives the device's parameter one value for all setups, keeping its
    /// properties.
    void shareOneValue(const std::string& id)
    {
        gui::CParameter& parameter = device(id);
        // The false makes a parameter without separate setups, as the assertion at the end
        // confirms. What the constructor doesn't take is copied over in the lines below.
        gui::CParameter shared(parameter.getGroup(), false, parameter.getAccess());
        for (const auto& [name, property] : parameter.getProperties())
            shared.addProperty(property);
        shared.setDriverId(parameter.getDriverId());
        shared.setDataType(parameter.getDataType());
        shared.setDeviceAddress(parameter.getDeviceAddress());
        // Assigns into the existing object instead of replacing it, so references to the drive's
        // parameter stay valid.
        parameter.assign(shared);
        ASSERT_FALSE(parameter.hasSetups());
    }

    std::unique_ptr<calvora::test::MeterSimulator> sim;
    std::shared_ptr<calvora::test::FakeUiThread> ui;
    project_test::MeterProject project;
    gui::CProjectDriveFolder* meter = nullptr;
    gui::CParameterFolder* folder = nullptr;
    std::unique_ptr<DriverGrid> grid;
};

TEST_F(GridDriverSimTest, AReadFillsItsSetupCellInStepAndTheUnit)
{
    sim->setHolding(kUnit, 105, {17}); // parameter 22, uint8 in "s"
    const int row = grid->findRowById("22");
    const int setup1 = column("Setup 1");
    const int setup2 = column("Setup 2");
    const int unit = column("Unit");
    ASSERT_GT(row, 0);
    // Remembered to show later that a read of setup 1 leaves the neighbouring setup's cell alone.
    const std::string setup2Before = grid->getCellText(row, setup2);
    // Red before the read; without this check the black found afterwards would prove nothing.
    EXPECT_EQ(grid->getCellTextColour(row, setup1), kRed);

    read("22", 1);
    EXPECT_EQ(grid->getCellText(row, setup1), "17");
    EXPECT_EQ(grid->getCellTextColour(row, setup1), kBlack);
    EXPECT_FALSE(grid->isCellReadOnly(row, setup1));
    EXPECT_EQ(grid->getCellText(row, unit), "s");
    EXPECT_EQ(grid->getCellTextColour(row, unit), kBlack);
    EXPECT_EQ(grid->getCellText(row, setup2), setup2Before);
    EXPECT_EQ(grid->getCellText(row, column("Factory Setup")), "");
}

TEST_F(GridDriverSimTest, FactorySetupLandsOnlyInItsColumn)
{
    sim->setHolding(kUnit, 105, {23});
    const int row = grid->findRowById("22");
    // The texts of all setup columns are taken before the read of setup 0 and compared as a whole
    // after it, so a factory value landing in the wrong column shows up.
    std::vector<std::string> before;
    for (int c : setupColumns())
        before.push_back(grid->getCellText(row, c));

    read("22", 0);
    EXPECT_EQ(grid->getCellText(row, column("Factory Setup")), "23");
    std::vector<std::string> after;
    for (int c : setupColumns())
        after.push_back(grid->getCellText(row, c));
    EXPECT_EQ(after, before);
}

TEST_F(GridDriverSimTest, AValueSharedByAllSetupsFillsEverySetupColumn)
{
    shareOneValue("23");
    sim->setHolding(kUnit, 106, {2}); // parameter 23, an enumeration
    const int row = grid->findRowById("23");
    ASSERT_GT(row, 0);

    // Asks for setup 1 only, yet the one response must fill each setup column, because the
    // parameter no longer has separate setups.
    read("23", 1);
    const std::vector<int> setups = setupColumns();
    // Makes sure the loop below has cells to check; with an empty list it would pass without
    // testing anything.
    ASSERT_EQ(setups.size(), 2U);
    for (int c : setups) {
        SCOPED_TRACE(grid->getHeadingText(c));
        // The register holds 2, and the grid must show the enumeration's text for it, not the
        // number.
        EXPECT_EQ(grid->getCellText(row, c), "Both directions");
        EXPECT_EQ(grid->getCellTextColour(row, c), kBlack);
        EXPECT_FALSE(grid->isCellReadOnly(row, c));
    }
    EXPECT_EQ(grid->getCellText(row, column("Factory Setup")), "");
}

TEST_F(GridDriverSimTest, AReadOnlyParameterStaysReadOnlyAndGrey)
{
    const int row = grid->findRowById("2");
    const int setup1 = column("Setup 1");
    ASSERT_GT(row, 0);
    ASSERT_TRUE(grid->isCellReadOnly(row, setup1));

    read("2", 1);
    // The expected text is taken from the drive's parameter after the response, so the test
    // doesn't depend on a fixed value in the description.
    EXPECT_EQ(grid->getCellText(row, setup1), device("2").getProperty("Setup 1", gui::applicationLocale()).getString());
    EXPECT_EQ(grid->getCellTextColour(row, setup1), kBlack);
    EXPECT_TRUE(grid->isCellReadOnly(row, setup1));
    EXPECT_EQ(grid->getCellBackground(row, setup1), kGrey);

    // The response to a write must not unlock the cell either.
    write("2", 1);
    EXPECT_TRUE(grid->isCellReadOnly(row, setup1));
    EXPECT_EQ(grid->getCellBackground(row, setup1), kGrey);
}

TEST_F(GridDriverSimTest, AWriteTurnsTheCellBlackAndKeepsItsText)
{
    // The new value is set in the project only and the grid is filled again to show it. It differs
    // from what was last exchanged with the meter, so the cell must be red until the write.
    folder->findParameterID("22").getProperty("Setup 1", gui::applicationLocale()).setString("9");
    grid->populateGrid();
    const int row = grid->findRowById("22");
    const int setup1 = column("Setup 1");
    ASSERT_EQ(grid->getCellTextColour(row, setup1), kRed);

    write("22", 1);
    EXPECT_EQ(grid->getCellText(row, setup1), "9");
    EXPECT_EQ(grid->getCellTextColour(row, setup1), kBlack);
    EXPECT_FALSE(grid->isCellReadOnly(row, setup1));
    // Looks at the meter's own register, which proves that the 9 arrived there and wasn't just
    // redrawn in the grid.
    EXPECT_EQ(sim->holding(kUnit, 105, 1), std::vector<uint16_t>{9});
}

TEST_F(GridDriverSimTest, RefusedReadAndWriteListExactLinesAndTheProtectionHint)
{
    testing_support::CFakeProgressWindowFactory windows;
    // The progress window must be open before the requests, since the error lines are checked in
    // its record.
    grid->openProgress("Reading");
    const int row = grid->findRowById("22");
    const std::string before = grid->getCellText(row, column("Setup 1"));

    sim->injectFault("exception", 5, 2);
    // A refusal is also delivered as a response, so the helper returns here without running into
    // its time limit.
    read("22", 1);
    sim->clearFaults();
    sim->injectFault("exception", 5, 2);
    write("22", 1);
    sim->clearFaults();

    const auto& record = windows.record(0);
    // Two refused requests leave three lines: the driver's own text, then one line for the read
    // and one for the write. Only the last two have their wording checked.
    ASSERT_EQ(record.messages.size(), 3U);
    EXPECT_FALSE(record.messages[0].empty()); // the driver's error text
    EXPECT_EQ(record.messages[1], " Error reading Parameter Number 22 Setup 1 from Drive 5");
    EXPECT_EQ(record.messages[2], "Error writing parameter number 22 for device 5");
    EXPECT_EQ(record.hint, "Maybe Password must be re-enter or is wrong, or the parameter is protected and a "
                           "hardware lock tool must be installed to access the data.");
    // A refused read must leave the old text in the cell.
    EXPECT_EQ(grid->getCellText(row, column("Setup 1")), before);
    // Closed while the fake window factory, a local of this test, still exists.
    grid->closeProgress();
}

} // namespace

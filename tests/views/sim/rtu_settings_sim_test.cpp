// The Modbus RTU link's configure answered in the real dialog offscreen: the
// choice lands in the program's settings file and the link then talks to the
// simulated meter on the chosen port.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "gui_test_helpers.h"
#include "meter_simulator.h"
#include "modbus_rtu_data_link.h"
#include "qsettings_store.h"
#include "qt_rtu_settings_dialog.h"
#include "serial_port_prober.h"
#include "settings_store.h"

namespace {

// Drives the serial settings dialog with key presses and mouse clicks and follows the choice to
// its end: the values in the settings file, then a register read over the link. The fixture
// isolates the COM names and wipes the stored group, so a test starts from defaults and sees no
// real port. Each test arms a handler for the next modal window before it calls configure(),
// because that call blocks until the dialog closes. The stored values are then read back through
// separate QSettings objects, and the link is opened under its lease to fetch a number planted in
// the simulator.
constexpr int kMeterPort = 2;

class RtuSettingsSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A ComPort left by an earlier run would break the check for the default of 1, so the
        // group is removed before the test as well as after it.
        QSettings("Calvora", "Calvora").remove("Pirnet Settings");
        // Ports 0 to 9 point at paths that do not exist, so a serial port of the machine running
        // the test does not appear among the offered ones.
        for (int n = 0; n <= 9; ++n) {
            const std::string path = "/nonexistent/calvora-com" + std::to_string(n);
            ::setenv(("FENNICK_COM" + std::to_string(n)).c_str(), path.c_str(), 1);
        }
        // Has to follow the loop, which also writes an entry for port 2.
        sim.exportAsComPort(kMeterPort);
    }
    void TearDown() override
    {
        for (int n = 0; n <= 9; ++n)
            ::unsetenv(("FENNICK_COM" + std::to_string(n)).c_str());
        QSettings("Calvora", "Calvora").remove("Pirnet Settings");
    }

    calvora::test::MeterSimulator sim;
};

TEST_F(RtuSettingsSimTest, TheChosenSettingsAreStoredAndTheLinkReadsTheMeterOnTheChosenPort)
{
    // Wire address 17 is the register the link reads below as 400018: 400018 - 400001 = 17.
    sim.setHolding(1, 17, {4711});
    auto settingsFile = std::make_shared<gui::CQSettingsStore>();
    comm::CModbusRtuDataLink link(settingsFile);
    EXPECT_EQ(link.getSettings().ComPort, 1); // the default before anything was stored

    QStringList offered;
    testing_support::onNextModal([&](QWidget* modal) {
        auto* port = modal->findChild<QComboBox*>("port");
        for (int i = 0; i < port->count(); ++i)
            offered << port->itemText(i);
        QTest::keyClicks(port, "COM2");
        QTest::keyClicks(modal->findChild<QComboBox*>("baudRate"), "38400");
        QTest::keyClicks(modal->findChild<QComboBox*>("parity"), "Even");
        // One step up from the default time-out; the file is expected to hold 600 afterwards.
        QTest::keyClick(modal->findChild<QSpinBox*>("timeOut"), Qt::Key_Up);
        testing_support::saveScreenshot(modal, "configure_modbus_rtu_link");
        QTest::mouseClick(modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    gui::CQtRtuSettingsDialog dialog;
    link.configure(dialog);
    // Comparing the whole list also proves that no other port was offered.
    EXPECT_EQ(offered, QStringList{QString::fromStdString("COM2 (" + sim.ptyPath() + ")")});

    // StopBits and SilentPeriod were not touched in the dialog, yet they are expected in the file
    // too: OK stores the full set, not just the changes.
    const std::map<std::string, int> expected{{"ComPort", 2},  {"BaudRate", 38400}, {"Parity", 2},
                                              {"StopBits", 0}, {"TimeOut", 600},    {"SilentPeriod", 2}};
    // The file, once the writes reached it.
    ASSERT_TRUE(settingsFile->flush());
    QSettings settings("Calvora", "Calvora");
    settings.beginGroup("Pirnet Settings");
    // Together with the loop below this rules out extra keys, since a seventh one would pass the
    // loop unnoticed.
    EXPECT_EQ(settings.childKeys().size(), 6);
    for (const auto& [key, value] : expected) {
        ASSERT_TRUE(settings.contains(QString::fromStdString(key))) << key;
        EXPECT_EQ(settings.value(QString::fromStdString(key)).toInt(), value) << key;
    }

    // Opened by the next transfer, with the settings chosen.
    const comm::CLinkLease::Hold hold = link.lease().acquire();
    // configure() must not have opened the link. The lease taken above is held until the end of
    // the test, so it covers open() and the read.
    EXPECT_FALSE(link.isOpen());
    link.open();
    std::uint16_t value = 0;
    EXPECT_EQ(link.readUInt16(1, 400018, value), 0);
    EXPECT_EQ(value, 4711);
}

// A meter on a USB adapter: the user names the adapter as the device of a
// COM name in the dialog, and the link reaches the meter there. No variable
// of the environment is involved.
TEST_F(RtuSettingsSimTest, TheLinkTalksToTheMeterOnTheAdapterChosenForItsComName)
{
    constexpr int kAdapterPort = 4;
    sim.setHolding(1, 17, {815});
    // The process id keeps test programs running at the same time from sharing a directory.
    const std::filesystem::path devices =
        std::filesystem::path(CALVORA_BINARY_DIR) / ("sim-serial-devices-" + std::to_string(::getpid()));
    std::filesystem::remove_all(devices);
    std::filesystem::create_directories(devices);
    // The link name imitates a USB adapter while its target is the simulator's pseudo terminal.
    std::filesystem::create_symlink(sim.ptyPath(), devices / "ttyUSB0");
    const std::string adapter = (devices / "ttyUSB0").string();
    gui::CSerialPortProber::setDeviceDirectory(devices.string());
    auto settingsFile = std::make_shared<gui::CQSettingsStore>();
    // The dialog is constructed without a store, so the program-wide one is set as well; the link
    // gets the same object through its constructor.
    gui::setSettingsStore(settingsFile);
    comm::CModbusRtuDataLink link(settingsFile);

    testing_support::onNextModal([&](QWidget* modal) {
        QTest::keyClicks(modal->findChild<QComboBox*>("comName"), "COM4");
        auto* device = modal->findChild<QComboBox*>("device");
        ASSERT_NE(device->findText(QString::fromStdString(adapter)), -1) << "the adapter is offered";
        // Selects the text already in the field, so the typed path replaces it instead of being
        // added to it.
        QTest::keyClick(device->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(device->lineEdit(), QString::fromStdString(adapter));
        QTest::keyClick(device->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(modal->findChild<QComboBox*>("port")->currentText(),
                  QString::fromStdString("COM4 (" + adapter + ")"));
        testing_support::saveScreenshot(modal, "configure_modbus_rtu_adapter");
        QTest::mouseClick(modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    gui::CQtRtuSettingsDialog dialog;
    link.configure(dialog);

    ASSERT_TRUE(settingsFile->flush());
    EXPECT_EQ(QSettings("Calvora", "Calvora").value("Pirnet Settings/ComPort").toInt(), kAdapterPort);
    EXPECT_EQ(QSettings("Calvora", "Calvora").value("Serial Ports/COM4").toString().toStdString(), adapter);
    {
        // The dialog leaves the link closed; the next transfer opens it on
        // the chosen device.
        const comm::CLinkLease::Hold hold = link.lease().acquire();
        EXPECT_FALSE(link.isOpen());
        link.open();
        ASSERT_TRUE(link.isOpen());
        std::uint16_t value = 0;
        EXPECT_EQ(link.readUInt16(1, 400018, value), 0);
        EXPECT_EQ(value, 815);
    }

    // The port path, the settings store and the device directory are process-wide and TearDown
    // does not reset them, so they are put back here for the tests that follow.
    modbus_setComPortPath(kAdapterPort, nullptr);
    QSettings("Calvora", "Calvora").remove("Serial Ports");
    gui::setSettingsStore(nullptr);
    gui::CSerialPortProber::setDeviceDirectory("/dev");
    std::filesystem::remove_all(devices);
}

} // namespace

// The Modbus RTU link's configure answered in the real dialog offscreen: the
// choice lands in the program's settings file and the link then talks to the
// simulated meter on the chosen port.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

#include <cstdint>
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

namespace {

constexpr int kMeterPort = 2;

class RtuSettingsSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings("Calvora", "Calvora").remove("Pirnet Settings");
        for (int n = 0; n <= 9; ++n) {
            const std::string path = "/nonexistent/calvora-com" + std::to_string(n);
            ::setenv(("FENNICK_COM" + std::to_string(n)).c_str(), path.c_str(), 1);
        }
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
    sim.setHolding(1, 17, {4711});
    comm::CModbusRtuDataLink link(std::make_shared<gui::CQSettingsStore>());
    EXPECT_EQ(link.getSettings().ComPort, 1); // the default before anything was stored

    QStringList offered;
    testing_support::onNextModal([&](QWidget* modal) {
        auto* port = modal->findChild<QComboBox*>("port");
        for (int i = 0; i < port->count(); ++i)
            offered << port->itemText(i);
        QTest::keyClicks(port, "COM2");
        QTest::keyClicks(modal->findChild<QComboBox*>("baudRate"), "38400");
        QTest::keyClicks(modal->findChild<QComboBox*>("parity"), "Even");
        QTest::keyClick(modal->findChild<QSpinBox*>("timeOut"), Qt::Key_Up);
        testing_support::saveScreenshot(modal, "configure_modbus_rtu_link");
        QTest::mouseClick(modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    gui::CQtRtuSettingsDialog dialog;
    link.configure(dialog);
    EXPECT_EQ(offered, QStringList{"COM2"});

    const std::map<std::string, int> expected{{"ComPort", 2},  {"BaudRate", 38400}, {"Parity", 2},
                                              {"StopBits", 0}, {"TimeOut", 600},    {"SilentPeriod", 2}};
    QSettings settings("Calvora", "Calvora");
    settings.beginGroup("Pirnet Settings");
    EXPECT_EQ(settings.childKeys().size(), 6);
    for (const auto& [key, value] : expected) {
        ASSERT_TRUE(settings.contains(QString::fromStdString(key))) << key;
        EXPECT_EQ(settings.value(QString::fromStdString(key)).toInt(), value) << key;
    }

    // Opened by the next transfer, with the settings chosen.
    const comm::CLinkLease::Hold hold = link.lease().acquire();
    EXPECT_FALSE(link.isOpen());
    link.open();
    std::uint16_t value = 0;
    EXPECT_EQ(link.readUInt16(1, 400018, value), 0);
    EXPECT_EQ(value, 4711);
}

} // namespace

// The serial-settings dialog of the Modbus RTU link with real
// pseudo-terminals as COM ports, driven by keys and clicks offscreen. Every
// COM0..COM9 path is set by the test, so no real serial port of the machine
// takes part.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "configure_modbus_rtu_dlg.h"
#include "fennick.h"
#include "gui_test_helpers.h"
#include "qt_rtu_settings_dialog.h"
#include "serial_port_prober.h"

// The settings record is the library's C type in the global namespace:
// comparing and printing it must live there too.
static bool operator==(const ModbusRtuSettings& a, const ModbusRtuSettings& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

static std::ostream& operator<<(std::ostream& out, const ModbusRtuSettings& s)
{
    return out << '{' << s.ComPort << ", " << s.BaudRate << ", " << s.Parity << ", " << s.StopBits << ", " << s.TimeOut
               << ", " << s.SilentPeriod << '}';
}

namespace {

/// A pseudo-terminal pair; the slave end serves as a COM port.
class PseudoTerminal {
public:
    PseudoTerminal()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        path_ = ::ptsname(master_);
    }
    ~PseudoTerminal() { ::close(master_); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    const std::string& path() const { return path_; }

private:
    int master_ = -1;
    std::string path_;
};

QStringList entries(const QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

/// COM0..COM9 all point at paths the test chose: the ports given, and a
/// path that does not exist for every other number.
class ConfigureModbusRtuDlgTest : public ::testing::Test {
protected:
    void SetUp() override { usePorts({}); }
    void TearDown() override
    {
        for (int n = 0; n <= 9; ++n)
            ::unsetenv(("FENNICK_COM" + std::to_string(n)).c_str());
    }

    void usePorts(const std::map<int, const PseudoTerminal*>& ports)
    {
        for (int n = 0; n <= 9; ++n) {
            const auto found = ports.find(n);
            const std::string path =
                found != ports.end() ? found->second->path() : "/nonexistent/calvora-com" + std::to_string(n);
            ::setenv(("FENNICK_COM" + std::to_string(n)).c_str(), path.c_str(), 1);
        }
    }

    struct Controls {
        QComboBox* port;
        QComboBox* baudRate;
        QComboBox* parity;
        QComboBox* stopBits;
        QSpinBox* timeOut;
        QSpinBox* silentPeriod;
        QPushButton* ok;
        QPushButton* cancel;
    };
    static Controls controlsOf(QWidget* dialog)
    {
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        return {dialog->findChild<QComboBox*>("port"),   dialog->findChild<QComboBox*>("baudRate"),
                dialog->findChild<QComboBox*>("parity"), dialog->findChild<QComboBox*>("stopBits"),
                dialog->findChild<QSpinBox*>("timeOut"), dialog->findChild<QSpinBox*>("silentPeriod"),
                buttons->button(QDialogButtonBox::Ok),   buttons->button(QDialogButtonBox::Cancel)};
    }

    PseudoTerminal com1;
    PseudoTerminal com3;
};

TEST_F(ConfigureModbusRtuDlgTest, TheProbeFindsThePortsThatOpen)
{
    usePorts({{1, &com1}, {3, &com3}});
    EXPECT_EQ(gui::CSerialPortProber::usablePorts(), (std::vector<int>{1, 3}));
    EXPECT_EQ(gui::CSerialPortProber::pathOfComPort(3), com3.path());
    ::unsetenv("FENNICK_COM5");
    EXPECT_EQ(gui::CSerialPortProber::pathOfComPort(5), "/dev/ttyS4");
    // A file that is no terminal is no port.
    EXPECT_FALSE(gui::CSerialPortProber::isUsable(CALVORA_SOURCE_DIR "/CMakeLists.txt"));
}

TEST_F(ConfigureModbusRtuDlgTest, ListsThePortsThatOpenAndShowsARecordWhosePortIsMissingWithNone)
{
    usePorts({{1, &com1}, {3, &com3}});
    ModbusRtuSettings settings{2, 19200, 0, 0, 500, 2};
    gui::CConfigureModbusRtuDlg dialog(&settings);
    dialog.show();
    const Controls c = controlsOf(&dialog);
    EXPECT_EQ(dialog.windowTitle(), "Configure Modbus RTU");
    EXPECT_EQ(entries(c.port), (QStringList{"COM1", "COM3"}));
    EXPECT_EQ(entries(c.baudRate), (QStringList{"9600", "19200", "38400", "57600", "115200"}));
    EXPECT_EQ(entries(c.parity), (QStringList{"None", "Odd", "Even", "Mark", "Space"}));
    EXPECT_EQ(entries(c.stopBits), (QStringList{"1", "2"}));
    EXPECT_EQ(c.port->currentIndex(), -1);
    EXPECT_EQ(c.baudRate->currentText(), "19200");
    EXPECT_EQ(c.parity->currentText(), "None");
    EXPECT_EQ(c.stopBits->currentText(), "1");
    EXPECT_EQ(c.timeOut->value(), 500);
    EXPECT_EQ(c.silentPeriod->value(), 2);
    testing_support::saveScreenshot(&dialog, "configure_modbus_rtu_no_port_selected");
}

TEST_F(ConfigureModbusRtuDlgTest, ChoicesMadeWithKeysAreStoredOnOk)
{
    usePorts({{1, &com1}, {3, &com3}});
    ModbusRtuSettings settings{1, 19200, 0, 0, 500, 2};
    gui::CConfigureModbusRtuDlg dialog(&settings);
    dialog.show();
    const Controls c = controlsOf(&dialog);
    QTest::keyClicks(c.port, "COM3");
    QTest::keyClicks(c.baudRate, "38400");
    QTest::keyClicks(c.parity, "Even");
    QTest::keyClicks(c.stopBits, "2");
    QTest::keyClick(c.timeOut, Qt::Key_Up);
    QTest::keyClick(c.timeOut, Qt::Key_Up);
    EXPECT_EQ(c.timeOut->value(), 700);
    // The numbers change by the arrows only.
    QTest::keyClicks(c.timeOut, "9");
    EXPECT_EQ(c.timeOut->value(), 700);
    testing_support::saveScreenshot(&dialog, "configure_modbus_rtu_chosen");
    QTest::mouseClick(c.ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(settings, (ModbusRtuSettings{3, 38400, 2, 2, 700, 2}));
}

TEST_F(ConfigureModbusRtuDlgTest, OneStopBitIsStoredAsZero)
{
    usePorts({{1, &com1}});
    ModbusRtuSettings settings{1, 9600, 4, 2, 100, 0};
    gui::CConfigureModbusRtuDlg dialog(&settings);
    dialog.show();
    const Controls c = controlsOf(&dialog);
    EXPECT_EQ(c.parity->currentText(), "Space");
    EXPECT_EQ(c.stopBits->currentText(), "2");
    QTest::keyClicks(c.stopBits, "1");
    QTest::mouseClick(c.ok, Qt::LeftButton);
    EXPECT_EQ(settings, (ModbusRtuSettings{1, 9600, 4, 0, 100, 0}));
}

TEST_F(ConfigureModbusRtuDlgTest, CancelStoresNothing)
{
    usePorts({{1, &com1}, {3, &com3}});
    const ModbusRtuSettings before{1, 19200, 1, 0, 800, 3};
    ModbusRtuSettings settings = before;
    gui::CConfigureModbusRtuDlg dialog(&settings);
    dialog.show();
    const Controls c = controlsOf(&dialog);
    QTest::keyClicks(c.port, "COM3");
    QTest::keyClicks(c.baudRate, "115200");
    QTest::keyClick(c.silentPeriod, Qt::Key_Up);
    QTest::mouseClick(c.cancel, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(settings, before);
}

TEST_F(ConfigureModbusRtuDlgTest, TimesBeyondWhatTheSpinsShowBecomeTheDefaultsAndAreStoredSo)
{
    usePorts({{1, &com1}});
    struct Case {
        ModbusRtuSettings stored;
        int shownTimeOut;
        int shownSilentPeriod;
    };
    for (const Case& k : {Case{{1, 19200, 0, 0, 12000, 500}, 500, 2}, Case{{1, 19200, 0, 0, 10000, 10}, 500, 2},
                          Case{{1, 19200, 0, 0, 9999, 9}, 9999, 9}, Case{{1, 19200, 0, 0, -5, -1}, 500, 2}}) {
        ModbusRtuSettings settings = k.stored;
        gui::CConfigureModbusRtuDlg dialog(&settings);
        dialog.show();
        const Controls c = controlsOf(&dialog);
        EXPECT_EQ(c.timeOut->value(), k.shownTimeOut) << k.stored;
        EXPECT_EQ(c.silentPeriod->value(), k.shownSilentPeriod) << k.stored;
        QTest::mouseClick(c.ok, Qt::LeftButton);
        EXPECT_EQ(settings.TimeOut, k.shownTimeOut) << k.stored;
        EXPECT_EQ(settings.SilentPeriod, k.shownSilentPeriod) << k.stored;
    }
}

TEST_F(ConfigureModbusRtuDlgTest, WithoutAnyPortOkKeepsEveryField)
{
    const ModbusRtuSettings before{4, 57600, 3, 2, 1200, 5};
    ModbusRtuSettings settings = before;
    gui::CConfigureModbusRtuDlg dialog(&settings);
    dialog.show();
    const Controls c = controlsOf(&dialog);
    EXPECT_EQ(c.port->count(), 0);
    EXPECT_EQ(c.baudRate->count(), 0);
    EXPECT_EQ(c.parity->count(), 0);
    EXPECT_EQ(c.stopBits->count(), 0);
    testing_support::saveScreenshot(&dialog, "configure_modbus_rtu_no_port");
    QTest::mouseClick(c.ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(settings, before);
}

TEST_F(ConfigureModbusRtuDlgTest, WithoutARecordTheFirstEntriesShowAndOkNeitherStoresNorCloses)
{
    usePorts({{3, &com3}});
    gui::CConfigureModbusRtuDlg dialog(nullptr);
    dialog.show();
    const Controls c = controlsOf(&dialog);
    EXPECT_EQ(c.port->currentText(), "COM3");
    EXPECT_EQ(c.baudRate->currentText(), "9600");
    EXPECT_EQ(c.parity->currentText(), "None");
    EXPECT_EQ(c.stopBits->currentText(), "1");
    EXPECT_EQ(c.timeOut->value(), 500);
    EXPECT_EQ(c.silentPeriod->value(), 2);
    QTest::mouseClick(c.ok, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
}

/// Which of the paths the probe finds usable, asked as an ordinary user: an
/// exclusive terminal does not keep root out, so a test running as root asks
/// from a child that gave root up (the ports are opened up to everyone first).
std::vector<bool> usableAsOrdinaryUser(const std::vector<std::string>& paths)
{
    if (::geteuid() != 0) {
        std::vector<bool> usable;
        for (const auto& path : paths)
            usable.push_back(gui::CSerialPortProber::isUsable(path));
        return usable;
    }
    for (const auto& path : paths)
        ::chmod(path.c_str(), 0666);
    const pid_t child = ::fork();
    if (child == 0) {
        int bits = 0;
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            for (std::size_t i = 0; i < paths.size(); ++i)
                bits |= gui::CSerialPortProber::isUsable(paths[i]) ? 1 << i : 0;
        } else {
            bits = 0x80;
        }
        ::_exit(bits);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0x80) << "could not give root up";
    std::vector<bool> usable;
    for (std::size_t i = 0; i < paths.size(); ++i)
        usable.push_back((WEXITSTATUS(status) & (1 << i)) != 0);
    return usable;
}

TEST_F(ConfigureModbusRtuDlgTest, APortTheLibraryHoldsIsNotOffered)
{
    usePorts({{1, &com1}, {3, &com3}});
    const std::vector<std::string> paths{com1.path(), com3.path()};
    EXPECT_EQ(usableAsOrdinaryUser(paths), (std::vector<bool>{true, true}));
    const ModbusRtuSettings held{3, 19200, 0, 0, 500, 2};
    const std::int32_t connection = modbus_openRtuConnection(&held);
    ASSERT_GT(connection, 0);
    EXPECT_EQ(usableAsOrdinaryUser(paths), (std::vector<bool>{true, false}));
    modbus_closeConnection(connection);
    EXPECT_EQ(usableAsOrdinaryUser(paths), (std::vector<bool>{true, true}));
}

TEST_F(ConfigureModbusRtuDlgTest, TheLinksDialogRunsModallyAndAnswersOk)
{
    usePorts({{1, &com1}, {3, &com3}});
    ModbusRtuSettings settings{1, 19200, 0, 0, 500, 2};
    testing_support::onNextModal([](QWidget* modal) {
        const Controls c = controlsOf(modal);
        QTest::keyClicks(c.port, "COM3");
        testing_support::saveScreenshot(modal, "configure_modbus_rtu_modal");
        QTest::mouseClick(c.ok, Qt::LeftButton);
    });
    gui::CQtRtuSettingsDialog runner;
    EXPECT_TRUE(runner.runModal(settings));
    EXPECT_EQ(settings, (ModbusRtuSettings{3, 19200, 0, 0, 500, 2}));

    testing_support::onNextModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_FALSE(runner.runModal(settings));
    EXPECT_EQ(settings, (ModbusRtuSettings{3, 19200, 0, 0, 500, 2}));
}

} // namespace

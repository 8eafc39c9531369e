// The serial-settings dialog of the Modbus RTU link with real
// pseudo-terminals as COM ports, driven by keys and clicks offscreen. Every
// COM1..COM9 path is set by the test, so no real serial port of the machine
// takes part.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "com_port_paths.h"
#include "configure_modbus_rtu_dlg.h"
#include "fennick.h"
#include "gui_test_helpers.h"
#include "memory_settings_store.h"
#include "message_service.h"
#include "qt_rtu_settings_dialog.h"
#include "scripted_message_service.h"
#include "serial_port_prober.h"
#include "settings_store.h"

// The settings record is the library's C type in the global namespace:
// comparing and printing it must live there too.
static bool operator==(const ModbusRtuSettings& a, const ModbusRtuSettings& b)
{
    // Compares the raw bytes, so a field added to the record takes part without a change here;
    // padding, if the record had some, would count too.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Prints the fields in the order of the tests' initialisers: {3, 38400, 2, 2, 700, 2} is COM3 at
// 38400 baud, parity Even, two stop bits, time-out 700 and silent period 2.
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
        // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal, and
        // O_CLOEXEC keeps the descriptor out of programs it starts.
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        // ptsname returns a buffer that its next call may overwrite, so the name is copied at
        // once; the fixtures hold several of these objects.
        path_ = ::ptsname(master_);
    }
    // Closing the master ends the pair, and the slave's path no longer stands for this terminal.
    // The object must therefore outlive every use of path().
    ~PseudoTerminal() { ::close(master_); }
    // A copy would close the same descriptor a second time.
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

/// COM1..COM9 all point at paths the test chose: the ports given, and a
/// path that does not exist for every other number.
class ConfigureModbusRtuDlgTest : public ::testing::Test {
protected:
    // Starts each test with nine missing ports; a test that needs some calls usePorts again.
    void SetUp() override { usePorts({}); }
    void TearDown() override
    {
        for (int n = 1; n <= 9; ++n)
            ::unsetenv(("FENNICK_COM" + std::to_string(n)).c_str());
    }

    // Sets all nine variables on each call, so a call replaces the one before it: after {1, com1},
    // COM3 leads to /nonexistent/calvora-com3 even if it had a terminal earlier.
    void usePorts(const std::map<int, const PseudoTerminal*>& ports)
    {
        for (int n = 1; n <= 9; ++n) {
            const auto found = ports.find(n);
            const std::string path =
                found != ports.end() ? found->second->path() : "/nonexistent/calvora-com" + std::to_string(n);
            ::setenv(("FENNICK_COM" + std::to_string(n)).c_str(), path.c_str(), 1);
        }
    }

    // The dialog owns these widgets, so the pointers hold only while it lives.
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
    // Looks the widgets up by object name, so renaming one in the dialog yields null here. It
    // takes any QWidget because the modal tests get their dialog as one.
    static Controls controlsOf(QWidget* dialog)
    {
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        return {dialog->findChild<QComboBox*>("port"),   dialog->findChild<QComboBox*>("baudRate"),
                dialog->findChild<QComboBox*>("parity"), dialog->findChild<QComboBox*>("stopBits"),
                dialog->findChild<QSpinBox*>("timeOut"), dialog->findChild<QSpinBox*>("silentPeriod"),
                buttons->button(QDialogButtonBox::Ok),   buttons->button(QDialogButtonBox::Cancel)};
    }

    // Both terminals exist in every test, but they become ports only when usePorts names them.
    PseudoTerminal com1;
    PseudoTerminal com3;
};

TEST_F(ConfigureModbusRtuDlgTest, TheProbeFindsThePortsThatOpen)
{
    usePorts({{1, &com1}, {3, &com3}});
    EXPECT_TRUE(gui::CSerialPortProber::isUsable(com1.path()));
    EXPECT_FALSE(gui::CSerialPortProber::isUsable("/nonexistent/calvora-com2"));
    EXPECT_EQ(comm::CComPortPaths::defaultPathOf(3), com3.path());
    ::unsetenv("FENNICK_COM5");
    // The variable goes before the built-in path, so it had to be unset first. The built-in device
    // number is one less than the COM number: COM5 gives ttyS4.
    EXPECT_EQ(comm::CComPortPaths::defaultPathOf(5), "/dev/ttyS4");
    // A file that is no terminal is no port.
    EXPECT_FALSE(gui::CSerialPortProber::isUsable(CALVORA_SOURCE_DIR "/CMakeLists.txt"));
}

TEST_F(ConfigureModbusRtuDlgTest, ListsThePortsThatOpenAndShowsARecordWhosePortIsMissingWithNone)
{
    usePorts({{1, &com1}, {3, &com3}});
    // The record names COM2, which usePorts leaves on a missing path.
    ModbusRtuSettings settings{2, 19200, 0, 0, 500, 2};
    gui::CConfigureModbusRtuDlg dialog(&settings);
    dialog.show();
    const Controls c = controlsOf(&dialog);
    EXPECT_EQ(dialog.windowTitle(), "Configure Modbus RTU");
    EXPECT_EQ(entries(c.port), (QStringList{QString::fromStdString("COM1 (" + com1.path() + ")"),
                                            QString::fromStdString("COM3 (" + com3.path() + ")")}))
        << "each COM name with the device it opens";
    EXPECT_EQ(entries(c.baudRate), (QStringList{"9600", "19200", "38400", "57600", "115200"}));
    EXPECT_EQ(entries(c.parity), (QStringList{"None", "Odd", "Even", "Mark", "Space"}));
    EXPECT_EQ(entries(c.stopBits), (QStringList{"1", "2"}));
    // No entry is selected for the missing COM2; falling back to the first entry would quietly
    // offer COM1 in its place.
    EXPECT_EQ(c.port->currentIndex(), -1);
    EXPECT_EQ(c.baudRate->currentText(), "19200");
    EXPECT_EQ(c.parity->currentText(), "None");
    // The record's StopBits of 0 is shown as "1".
    EXPECT_EQ(c.stopBits->currentText(), "1");
    EXPECT_EQ(c.timeOut->value(), 500);
    EXPECT_EQ(c.silentPeriod->value(), 2);
    testing_support::saveScreenshot(&dialog, "configure_modbus_rtu_no_port_selected");
}

// The Port field stays empty when the stored port does not open; beside it
// the dialog says why, and says nothing once a port is chosen.
TEST_F(ConfigureModbusRtuDlgTest, AStoredPortThatIsNotListedIsExplainedBesideThePortField)
{
    usePorts({{1, &com1}});
    // A file that exists but is no serial port stands for a port that cannot
    // be opened.
    const std::string busy = CALVORA_SOURCE_DIR "/CMakeLists.txt";
    ::setenv("FENNICK_COM3", busy.c_str(), 1);
    // The label's whole text for the stored port; an empty text means the label must be hidden
    // too.
    struct Case {
        int comPort;
        QString said;
    };
    // COM2 has no device at all, COM3 has a file that exists but is no terminal, and COM1 opens,
    // which covers both explanations and the silent case.
    for (const Case& c : {Case{2, "COM2 (/nonexistent/calvora-com2) is gone: its device does not exist."},
                          Case{3, QString::fromStdString("COM3 (" + busy + ") cannot be opened now.")}, Case{1, ""}}) {
        SCOPED_TRACE(c.comPort);
        ModbusRtuSettings settings{c.comPort, 19200, 0, 0, 500, 2};
        gui::CConfigureModbusRtuDlg dialog(&settings);
        dialog.show();
        auto* status = dialog.findChild<QLabel*>("portStatus");
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->text(), c.said);
        EXPECT_EQ(status->isVisible(), !c.said.isEmpty());
        if (c.comPort == 2) {
            testing_support::saveScreenshot(&dialog, "configure_modbus_rtu_port_gone");
            // Letters typed on the list select the entry that begins with them, here "COM1 (...)",
            // the only one listed.
            QTest::keyClicks(controlsOf(&dialog).port, "COM1");
            EXPECT_FALSE(status->isVisible()) << "a port chosen needs no word";
        }
    }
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
    // The two key presses take the time-out from 500 to 700, a step of 100 each.
    QTest::keyClick(c.timeOut, Qt::Key_Up);
    QTest::keyClick(c.timeOut, Qt::Key_Up);
    EXPECT_EQ(c.timeOut->value(), 700);
    // The numbers change by the arrows only.
    QTest::keyClicks(c.timeOut, "9");
    // Had the digit been accepted, the value would no longer be 700.
    EXPECT_EQ(c.timeOut->value(), 700);
    testing_support::saveScreenshot(&dialog, "configure_modbus_rtu_chosen");
    QTest::mouseClick(c.ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Parity is stored as the entry's position, so "Even" becomes 2. The silent period was not
    // touched and keeps its 2.
    EXPECT_EQ(settings, (ModbusRtuSettings{3, 38400, 2, 2, 700, 2}));
}

// The stop bits are not stored as a list position: "2" stands for a stored 2, while "1" is written
// back as 0. The record starts at 2 so that the 0 can only come from the choice made here.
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

// Changes a list, a second list and a spin box before cancelling, so a control that wrote to the
// record directly would show up in the comparison.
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

// The time-out runs from 0 to 10000 and the silent period from 0 to 10, both ends included. A
// value outside is replaced by the default and not by the nearest end: 10001 and 11 become 500 and
// 2, not 10000 and 10. OK then stores what is shown, although nobody touched the spins.
TEST_F(ConfigureModbusRtuDlgTest, TimesTheSpinsReachShowAsStoredAndOthersBecomeTheDefaultsAndAreStoredSo)
{
    usePorts({{1, &com1}});
    struct Case {
        ModbusRtuSettings stored;
        int shownTimeOut;
        int shownSilentPeriod;
    };
    for (const Case& k : {Case{{1, 19200, 0, 0, 12000, 500}, 500, 2}, Case{{1, 19200, 0, 0, 10000, 10}, 10000, 10},
                          Case{{1, 19200, 0, 0, 9999, 9}, 9999, 9}, Case{{1, 19200, 0, 0, 0, 0}, 0, 0},
                          Case{{1, 19200, 0, 0, 10001, 11}, 500, 2}, Case{{1, 19200, 0, 0, -5, -1}, 500, 2}}) {
        // Works on a copy, so that k.stored still holds the original values for the failure
        // messages.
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

// With no port that opens, the lists are empty and offer no choice to store. OK must still accept
// and leave the record byte for byte as it was, including the port number 4 that is not listed.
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

// A null record is allowed. The dialog then shows the first entry of each list and the default
// times, and OK leaves it open, since there is nowhere to store the choices.
TEST_F(ConfigureModbusRtuDlgTest, WithoutARecordTheFirstEntriesShowAndOkNeitherStoresNorCloses)
{
    usePorts({{3, &com3}});
    gui::CConfigureModbusRtuDlg dialog(nullptr);
    dialog.show();
    const Controls c = controlsOf(&dialog);
    EXPECT_EQ(c.port->currentText(), QString::fromStdString("COM3 (" + com3.path() + ")"));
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
    // Without root the exclusive mode already applies to this process, so no child is needed.
    if (::geteuid() != 0) {
        std::vector<bool> usable;
        for (const auto& path : paths)
            usable.push_back(gui::CSerialPortProber::isUsable(path));
        return usable;
    }
    // The child is neither owner nor group of the terminals after it changes its ids, so without
    // this the file mode would refuse it and a free port would look taken.
    for (const auto& path : paths)
        ::chmod(path.c_str(), 0666);
    const pid_t child = ::fork();
    // The child reports through its exit status and leaves with _exit, so it neither returns into
    // the test run nor runs the exit handlers it shares with the parent.
    if (child == 0) {
        int bits = 0;
        // The group goes first: once the user id is given up, the process may no longer change its
        // group.
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            // Bit i stands for paths[i]: with the first path usable and the second not, the status
            // is 1. An exit status carries eight bits and the top one marks failure, so this
            // serves at most seven paths.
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
    // Undoes the child's packing: a status of 1 for two paths gives {true, false}, and 3 gives
    // {true, true}.
    for (std::size_t i = 0; i < paths.size(); ++i)
        usable.push_back((WEXITSTATUS(status) & (1 << i)) != 0);
    return usable;
}

TEST_F(ConfigureModbusRtuDlgTest, APortTheLibraryHoldsIsNotOffered)
{
    usePorts({{1, &com1}, {3, &com3}});
    const std::vector<std::string> paths{com1.path(), com3.path()};
    // Both ports must be usable before the library takes one; otherwise the refusal below could
    // have another cause than the open connection.
    EXPECT_EQ(usableAsOrdinaryUser(paths), (std::vector<bool>{true, true}));
    const ModbusRtuSettings held{3, 19200, 0, 0, 500, 2};
    const std::int32_t connection = modbus_openRtuConnection(&held);
    // The library's connection numbers are positive, and the rest of the test makes sense only
    // while COM3 is really held.
    ASSERT_GT(connection, 0);
    EXPECT_EQ(usableAsOrdinaryUser(paths), (std::vector<bool>{true, false}));
    modbus_closeConnection(connection);
    // Closing the connection must free the port again, so that the dialog can offer it next time.
    EXPECT_EQ(usableAsOrdinaryUser(paths), (std::vector<bool>{true, true}));
}

TEST_F(ConfigureModbusRtuDlgTest, TheLinksDialogRunsModallyAndAnswersOk)
{
    usePorts({{1, &com1}, {3, &com3}});
    ModbusRtuSettings settings{1, 19200, 0, 0, 500, 2};
    // The answer is set up before runModal, which does not return until the dialog closes; the
    // helper's timer fires from the event loop inside it.
    testing_support::onNextModal([](QWidget* modal) {
        const Controls c = controlsOf(modal);
        QTest::keyClicks(c.port, "COM3");
        testing_support::saveScreenshot(modal, "configure_modbus_rtu_modal");
        QTest::mouseClick(c.ok, Qt::LeftButton);
    });
    gui::CQtRtuSettingsDialog runner;
    EXPECT_TRUE(runner.runModal(settings));
    EXPECT_EQ(settings, (ModbusRtuSettings{3, 19200, 0, 0, 500, 2}));

    // The helper serves a single window, so the second run needs an answer of its own.
    testing_support::onNextModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_FALSE(runner.runModal(settings));
    // Still the record of the first run: Escape counts as Cancel and changes nothing.
    EXPECT_EQ(settings, (ModbusRtuSettings{3, 19200, 0, 0, 500, 2}));
}

// ---------------------------------------------------------------- port names

/// A device directory of the test's own: serial device names that point at
/// pseudo-terminals (present), at nothing (unplugged), and names of devices
/// that are no serial ports. The program's settings are a fresh store, and
/// every COM name's default is a path that does not exist.
class PortNamesTest : public ConfigureModbusRtuDlgTest {
protected:
    // The base part runs first and points every COM name at a missing path, so a port that opens
    // in these tests does so through a choice, or through a later usePorts call.
    void SetUp() override
    {
        ConfigureModbusRtuDlgTest::SetUp();
        gui::setSettingsStore(settings);
        gui::setMessageService(messages);
        // A run that ended early may have left a directory of this name, and create_symlink fails
        // on a name that exists.
        std::filesystem::remove_all(devices);
        std::filesystem::create_directories(devices);
        std::filesystem::create_symlink(com1.path(), devices / "ttyS0");
        // A dangling link stands for an on-board port name with nothing behind it.
        std::filesystem::create_symlink("/nonexistent/calvora-ttyS1", devices / "ttyS1");
        std::filesystem::create_symlink(usb.path(), devices / "ttyUSB0");
        std::filesystem::create_symlink("/nonexistent/calvora-ttyUSB1", devices / "ttyUSB1");
        std::filesystem::create_symlink(acm.path(), devices / "ttyACM0");
        // Two digits, so that the offered list shows where ttyS10 is placed beside ttyS0.
        std::filesystem::create_symlink(com3.path(), devices / "ttyS10");
        // This link and the next lead to a terminal that opens, so they can be left out of the
        // list only because of their names.
        std::filesystem::create_symlink(com3.path(), devices / "console");
        std::filesystem::create_symlink(com3.path(), devices / "ttySAC0");
        gui::CSerialPortProber::setDeviceDirectory(devices.string());
    }
    void TearDown() override
    {
        // The device directory, the services and the choices are shared by the whole process, so
        // each is put back, or the next test would start with this one's.
        gui::CSerialPortProber::setDeviceDirectory("/dev");
        // Also the choices kept for this run only.
        for (int n = 1; n <= 9; ++n)
            comm::CComPortPaths(settings).choose(n, "");
        gui::setMessageService(nullptr);
        gui::setSettingsStore(nullptr);
        std::filesystem::remove_all(devices);
        ConfigureModbusRtuDlgTest::TearDown();
    }

    std::string device(const char* name) const { return (devices / name).string(); }
    static QString portEntry(int comPort, const std::string& path)
    {
        return QString::fromStdString("COM" + std::to_string(comPort) + " (" + path + ")");
    }
    // Ctrl+A selects the old path so that the typed one replaces it, and Return commits the entry
    // as a user would.
    static void typeDevice(QComboBox* deviceList, const std::string& path)
    {
        QTest::keyClick(deviceList->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(deviceList->lineEdit(), QString::fromStdString(path));
        QTest::keyClick(deviceList->lineEdit(), Qt::Key_Return);
    }
    /// Whether the library opens COM<n> now (every default path is missing).
    static bool libraryOpens(int comPort)
    {
        // Opens a real connection and closes it at once, so that asking does not leave the port
        // held for later steps.
        const ModbusRtuSettings settings{comPort, 19200, 0, 0, 100, 2};
        const std::int32_t id = modbus_openRtuConnection(&settings);
        if (id <= 0)
            return false;
        modbus_closeConnection(id);
        return true;
    }

    // The same store is installed as the program's, so tests read here what the dialog stored and
    // write here what an earlier run would have left.
    std::shared_ptr<gui::CMemorySettingsStore> settings = std::make_shared<gui::CMemorySettingsStore>();
    std::shared_ptr<testing_support::CScriptedMessageService> messages =
        std::make_shared<testing_support::CScriptedMessageService>();
    PseudoTerminal usb;
    PseudoTerminal acm;
    // The process id keeps test processes that run side by side out of each other's directory.
    std::filesystem::path devices =
        std::filesystem::path(CALVORA_BINARY_DIR) / ("serial-devices-" + std::to_string(::getpid()));
};

TEST_F(PortNamesTest, TheSerialDevicesPresentAreOfferedForAComName)
{
    // This local record hides the fixture's settings store of the same name.
    ModbusRtuSettings settings{1, 19200, 0, 0, 500, 2};
    gui::CConfigureModbusRtuDlg dialog(&settings);
    dialog.show();
    auto* comName = dialog.findChild<QComboBox*>("comName");
    auto* deviceList = dialog.findChild<QComboBox*>("device");
    ASSERT_NE(comName, nullptr);
    ASSERT_NE(deviceList, nullptr);
    EXPECT_EQ(entries(comName), (QStringList{"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9"}));
    EXPECT_EQ(comName->currentText(), "COM1") << "the record's port";
    // On-board ports only when they open, adapters when plugged in, ordered
    // by kind and number; then what COM1 opens today.
    EXPECT_EQ(entries(deviceList),
              (QStringList{QString::fromStdString(device("ttyS0")), QString::fromStdString(device("ttyS10")),
                           QString::fromStdString(device("ttyUSB0")), QString::fromStdString(device("ttyACM0")),
                           "/nonexistent/calvora-com1"}));
    // The device COM1 has now is selected although it does not exist; the user sees what the name
    // stands for before changing it.
    EXPECT_EQ(deviceList->currentText(), "/nonexistent/calvora-com1");
    EXPECT_EQ(dialog.findChild<QComboBox*>("port")->count(), 0) << "no COM name opens yet";
    testing_support::saveScreenshot(&dialog, "configure_modbus_rtu_port_names");
}

TEST_F(PortNamesTest, ADeviceChosenForComOneBecomesThePortAndReachesTheLibraryOnOk)
{
    ModbusRtuSettings record{1, 19200, 0, 0, 500, 2};
    gui::CConfigureModbusRtuDlg dialog(&record);
    dialog.show();
    const Controls c = controlsOf(&dialog);
    auto* deviceList = dialog.findChild<QComboBox*>("device");
    ASSERT_EQ(c.baudRate->count(), 0);

    // The USB adapter, two entries up from COM1's device at the end, picked
    // with the arrow keys.
    QTest::keyClick(deviceList, Qt::Key_Up);
    // The list has five entries and starts on the last: the first press moves from index 4 to
    // ttyACM0 at 3, this one to ttyUSB0 at 2.
    QTest::keyClick(deviceList, Qt::Key_Up);
    EXPECT_EQ(deviceList->currentText(), QString::fromStdString(device("ttyUSB0")));
    EXPECT_EQ(entries(c.port), QStringList{portEntry(1, device("ttyUSB0"))});
    EXPECT_EQ(c.port->currentText(), portEntry(1, device("ttyUSB0")));
    EXPECT_EQ(c.baudRate->currentText(), "19200") << "a port opens: its settings are offered";
    // The dialog already lists the port from its pending choice, while the library still has the
    // missing path.
    EXPECT_FALSE(libraryOpens(1)) << "nothing is handed on before OK";

    testing_support::saveScreenshot(&dialog, "configure_modbus_rtu_usb_chosen");
    QTest::mouseClick(c.ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(record, (ModbusRtuSettings{1, 19200, 0, 0, 500, 2})) << "the record keeps the COM number";
    // What is stored is the chosen device name, not the pseudo-terminal its link leads to; a
    // pseudo-terminal's own path would not be kept.
    EXPECT_EQ(settings->getProfileString("Serial Ports", "COM1", ""), device("ttyUSB0"));
    EXPECT_TRUE(libraryOpens(1)) << "the library opens the chosen device for COM1";

    // Opened again, the dialog shows the choice.
    gui::CConfigureModbusRtuDlg again(&record);
    EXPECT_EQ(entries(again.findChild<QComboBox*>("port")), QStringList{portEntry(1, device("ttyUSB0"))});
    EXPECT_EQ(again.findChild<QComboBox*>("device")->currentText(), QString::fromStdString(device("ttyUSB0")));
}

TEST_F(PortNamesTest, ATypedPathWorksForAnyComNameAndTheEarlierPortStaysWhenItDoesNotOpen)
{
    usePorts({{1, &com1}});
    ModbusRtuSettings record{1, 19200, 0, 0, 500, 2};
    gui::CConfigureModbusRtuDlg dialog(&record);
    dialog.show();
    const Controls c = controlsOf(&dialog);
    auto* comName = dialog.findChild<QComboBox*>("comName");
    auto* deviceList = dialog.findChild<QComboBox*>("device");

    QTest::keyClicks(comName, "COM7");
    // Picking another COM name shows that name's own device, so the path typed next belongs to
    // COM7.
    EXPECT_EQ(deviceList->currentText(), "/nonexistent/calvora-com7");
    typeDevice(deviceList, "/nonexistent/unplugged-adapter");
    EXPECT_EQ(entries(c.port), QStringList{portEntry(1, com1.path())});
    EXPECT_EQ(c.port->currentText(), portEntry(1, com1.path())) << "COM7 does not open: COM1 stays";

    typeDevice(deviceList, device("ttyACM0"));
    // COM7 joins the list and becomes the selected port, while COM1 stays available.
    EXPECT_EQ(entries(c.port), (QStringList{portEntry(1, com1.path()), portEntry(7, device("ttyACM0"))}));
    EXPECT_EQ(c.port->currentText(), portEntry(7, device("ttyACM0")));
    QTest::mouseClick(c.ok, Qt::LeftButton);
    EXPECT_EQ(record.ComPort, 7);
    EXPECT_EQ(settings->getProfileString("Serial Ports", "COM7", ""), device("ttyACM0"));
    // The fallback "none" tells a key never written from one written empty, which would give "".
    EXPECT_EQ(settings->getProfileString("Serial Ports", "COM1", "none"), "none") << "COM1 was not touched";
    EXPECT_TRUE(libraryOpens(7));
}

// A pseudo-terminal's number goes to the next program that opens one once it
// is gone: chosen, it serves this run, and no later run finds it stored.
TEST_F(PortNamesTest, APseudoTerminalIsChosenForThisRunOnly)
{
    // An earlier choice for COM7, there to show that it does not come back once the
    // pseudo-terminal replaces it.
    settings->writeProfileString("Serial Ports", "COM7", device("ttyUSB0"));
    ModbusRtuSettings record{1, 19200, 0, 0, 500, 2};
    gui::CConfigureModbusRtuDlg dialog(&record);
    dialog.show();
    QTest::keyClicks(dialog.findChild<QComboBox*>("comName"), "COM7");
    // The terminal's own path, not the ttyACM0 link to it: that link would be stored as an
    // ordinary device.
    typeDevice(dialog.findChild<QComboBox*>("device"), acm.path());
    QTest::mouseClick(controlsOf(&dialog).ok, Qt::LeftButton);

    EXPECT_EQ(record.ComPort, 7);
    EXPECT_TRUE(libraryOpens(7)) << "this run opens it";
    // An empty string and not "none": the key was written, which clears the ttyUSB0 stored above.
    EXPECT_EQ(settings->getProfileString("Serial Ports", "COM7", "none"), "")
        << "nothing is kept, nor the earlier choice";
    gui::CConfigureModbusRtuDlg again(&record);
    EXPECT_EQ(again.findChild<QComboBox*>("port")->currentText(), portEntry(7, acm.path())) << "shown as chosen";

    // The next run: what the settings hold, the library's own path.
    settings->writeProfileString("Serial Ports", "COM8", usb.path());
    // Hands the stored choices to the library as a new run would. COM8 was written straight into
    // the store, past the dialog's own handling of pseudo-terminals.
    comm::CComPortPaths(settings).applyToLibrary();
    EXPECT_FALSE(libraryOpens(8)) << "a stored pseudo-terminal is not used";
    EXPECT_EQ(settings->getProfileString("Serial Ports", "COM8", "none"), "") << "and is dropped";
}

TEST_F(PortNamesTest, ARelativePathIsRefusedAndCancelKeepsEveryComName)
{
    ModbusRtuSettings record{1, 19200, 0, 0, 500, 2};
    gui::CConfigureModbusRtuDlg dialog(&record);
    dialog.show();
    const Controls c = controlsOf(&dialog);
    auto* deviceList = dialog.findChild<QComboBox*>("device");

    // Queued before the typing, because the message box comes up while Return is handled and an
    // unexpected one fails the test.
    messages->expect("A device path must be absolute, such as /dev/ttyUSB0.");
    typeDevice(deviceList, "ttyUSB0");
    // Nothing pending means that the box did come; without this check a missing refusal would go
    // unnoticed.
    EXPECT_EQ(messages->pending(), 0U);
    EXPECT_EQ(deviceList->currentText(), "/nonexistent/calvora-com1") << "the device COM1 had";

    typeDevice(deviceList, usb.path());
    // The new device is offered at once, so Cancel below has a pending choice to throw away.
    EXPECT_EQ(entries(c.port), QStringList{portEntry(1, usb.path())});
    QTest::mouseClick(c.cancel, Qt::LeftButton);
    EXPECT_EQ(settings->getProfileString("Serial Ports", "COM1", "none"), "none");
    EXPECT_FALSE(libraryOpens(1));
}

// A settings file edited by hand may name a device by a relative path, which
// would depend on the current directory: it counts as no choice.
TEST_F(PortNamesTest, AStoredPathThatIsNotAbsoluteCountsAsNoChoice)
{
    // COM1's own path opens, so the dialog has a working port to fall back on.
    usePorts({{1, &com1}});
    ::symlink(usb.path().c_str(), "calvora-relative-adapter");
    // The link leads to a terminal that opens from the current directory, so only its being
    // relative can make the choice fail.
    settings->writeProfileString("Serial Ports", "COM1", "calvora-relative-adapter");
    comm::CComPortPaths(settings).applyToLibrary();
    ModbusRtuSettings record{1, 19200, 0, 0, 500, 2};
    gui::CConfigureModbusRtuDlg dialog(&record);
    EXPECT_EQ(entries(dialog.findChild<QComboBox*>("port")), QStringList{portEntry(1, com1.path())});
    EXPECT_EQ(dialog.findChild<QComboBox*>("device")->currentText(), QString::fromStdString(com1.path()));
    ::unlink("calvora-relative-adapter");
}

TEST_F(PortNamesTest, ChoosingTheLibrarysOwnPathDropsTheChoice)
{
    settings->writeProfileString("Serial Ports", "COM2", device("ttyUSB0"));
    comm::CComPortPaths(settings).applyToLibrary();
    // The stored choice must be in force first, or the closing check that COM2 no longer opens
    // would prove nothing.
    ASSERT_TRUE(libraryOpens(2));
    ModbusRtuSettings record{2, 19200, 0, 0, 500, 2};
    gui::CConfigureModbusRtuDlg dialog(&record);
    dialog.show();
    const Controls c = controlsOf(&dialog);
    EXPECT_EQ(c.port->currentText(), portEntry(2, device("ttyUSB0")));
    // This is the path usePorts gave $FENNICK_COM2, so typing it asks for what the library would
    // use with no choice at all.
    typeDevice(dialog.findChild<QComboBox*>("device"), "/nonexistent/calvora-com2");
    QTest::mouseClick(c.ok, Qt::LeftButton);
    // The key is cleared instead of holding the typed path, so COM2 follows the variable again if
    // that changes later.
    EXPECT_EQ(settings->getProfileString("Serial Ports", "COM2", "none"), "") << "no choice is kept";
    EXPECT_FALSE(libraryOpens(2)) << "back to $FENNICK_COM2";
}

} // namespace

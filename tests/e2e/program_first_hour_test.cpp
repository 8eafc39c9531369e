// A new user's first hour with the whole program: the sample project the
// build installs, its driver folder double clicked to scan the bus for the
// simulated meter, every kind of right-pane window left by New, Open and
// Exit, and Configure Driver on a machine without the chosen port.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

#include "document.h"
#include "driver_folder_window.h"
#include "gui_test_helpers.h"
#include "meter_simulator.h"
#include "program_run.h"
#include "progress_dlg.h"
#include "qsettings_store.h"
#include "right_view.h"

namespace {

constexpr const char* kSampleProject = CALVORA_BINARY_DIR "/share/calvora/projects/sample_bus.cvz";
constexpr const char* kSampleMeter = CALVORA_SOURCE_DIR "/share/descriptions/brisa_tarvo_v302.dsc";
constexpr const char* kDriverFolder = "\\root\\Project\\Modbus RTU";
constexpr int kMeterAddress = 3;
constexpr int kScanHigh = 5;

std::string notPresent(int address)
{
    return "Warning! Device at address " + std::to_string(address) + " is not present";
}

gui::IFolderView* shownFolderView()
{
    QWidget* window = e2e::mainWindow();
    auto* pane = window != nullptr ? dynamic_cast<gui::CRightView*>(window->findChild<QWidget*>("rightView")) : nullptr;
    return pane != nullptr ? pane->getActiveFolderView() : nullptr;
}

std::vector<std::string> columnTexts(const QStandardItemModel& model, int column)
{
    std::vector<std::string> texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.push_back(model.item(row, column)->text().toStdString());
    return texts;
}

/// Waits for the scan's progress dialog to finish, takes its lines and
/// closes it with Done.
std::vector<std::string> finishScan(const QString& screenshot)
{
    std::vector<std::string> lines;
    gui::CProgressDlg* dialog = nullptr;
    EXPECT_TRUE(e2e::waitUntil([&] { return (dialog = e2e::shownProgressDialog()) != nullptr; })) << "no scan dialog";
    if (dialog == nullptr)
        return lines;
    EXPECT_TRUE(e2e::waitUntil([&] { return dialog->isFinished(); }, 30000)) << "the scan did not end";
    auto* list = dialog->findChild<QListWidget*>("messageList");
    for (int i = 0; list != nullptr && i < list->count(); ++i)
        lines.push_back(list->item(i)->text().toStdString());
    e2e::checkScreenshot(e2e::mainWindow(), screenshot);
    auto* done = dialog->findChild<QPushButton*>("stopButton");
    EXPECT_NE(done, nullptr);
    if (done != nullptr)
        QTest::mouseClick(done, Qt::LeftButton);
    EXPECT_TRUE(e2e::waitUntil([] { return e2e::shownProgressDialog() == nullptr; }));
    return lines;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ProgramFirstHourTest, TheSampleProjectsDriverFolderFindsTheSimulatedMeterAndListsItUntilTheNextScan)
{
    const QByteArray sampleBefore = fileBytes(kSampleProject);
    ASSERT_FALSE(sampleBefore.isEmpty()) << "the build installs " << kSampleProject;
    calvora::test::MeterSimulator sim({}, kSampleMeter);
    sim.removeSlave(1);
    sim.loadMap(kMeterAddress, kSampleMeter);
    sim.exportAsComPort(1);
    {
        // Short time-outs: four addresses stay silent.
        gui::CQSettingsStore settings;
        settings.writeProfileInt("Pirnet Settings", "ComPort", 1);
        settings.writeProfileInt("Pirnet Settings", "TimeOut", 150);
        settings.writeProfileInt("Modbus Driver", "Scan Range Low", 1);
        settings.writeProfileInt("Modbus Driver", "Scan Range High", kScanHigh);
    }

    std::vector<std::string> firstScan;
    std::vector<std::string> listed;
    std::vector<std::string> versions;
    std::vector<std::string> secondScan;
    std::size_t listedAfterSecondScan = 99;
    const int code = e2e::runProgram(
        [&] {
            e2e::dismissSplash();
            EXPECT_EQ(gui::getDocument().getPathName(), kSampleProject);
            // Double clicked, the driver folder without devices scans the bus.
            e2e::doubleClickTreeItem(kDriverFolder);
            firstScan = finishScan("sample_project_scan");
            auto* page = dynamic_cast<gui::CDriverFolderWindow*>(shownFolderView());
            ASSERT_NE(page, nullptr) << "the driver folder's page is not shown";
            listed = columnTexts(page->model(), 0);
            versions = columnTexts(page->model(), 1);
            e2e::checkScreenshot(e2e::mainWindow(), "sample_project_found_meter");

            // The meter gone, the next scan finds nothing and the list empties.
            sim.removeSlave(kMeterAddress);
            e2e::chooseMenu({"Tools", "Scan Network"});
            secondScan = finishScan("sample_project_rescan");
            listedAfterSecondScan = static_cast<std::size_t>(page->model().rowCount());
        },
        {kSampleProject});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(firstScan, (std::vector<std::string>{notPresent(1), notPresent(2), notPresent(4), notPresent(5)}));
    EXPECT_EQ(listed, (std::vector<std::string>{"3/Brisa Tarvo"}));
    EXPECT_EQ(versions, (std::vector<std::string>{"3.02"}));
    EXPECT_EQ(secondScan,
              (std::vector<std::string>{notPresent(1), notPresent(2), notPresent(3), notPresent(4), notPresent(5)}));
    EXPECT_EQ(listedAfterSecondScan, 0u);
    EXPECT_EQ(fileBytes(kSampleProject), sampleBefore) << "the scan's results reached the project file";
}

/// A project with a folder of every kind the right pane shows: a generic
/// folder holding a meter (device page) with its parameter folders, a
/// custom folder, a file folder and a driver folder.
void writeEveryKindProject(const QString& path)
{
    QByteArray bytes = fileBytes(CALVORA_TEST_DATA_DIR "/projects/device_subtree.cvz");
    const QByteArray header = "1\tCProjectFolder\tProject\t1\t2\t";
    ASSERT_TRUE(bytes.startsWith(header));
    // The custom folder is the project's last child and ends the file.
    bytes.replace(0, header.size(), "1\tCProjectFolder\tProject\t1\t4\t");
    bytes += "CFileFolder\tManuals\t0\t0\t0\t";
    bytes += "CModbusDriverFolder\tModbus RTU\t1\t0\t";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

bool isOpen(const QString& project)
{
    return gui::getDocument().getPathName() == project.toStdString();
}

struct WindowKind {
    const char* path;
    const char* screenshot;
};

// Whatever window the right pane shows, New, Open and Exit leave it and
// end nothing but the program itself.
TEST(ProgramFirstHourTest, EveryKindOfRightPaneWindowIsLeftByNewOpenAndExit)
{
    const WindowKind kinds[] = {
        {"\\root\\Project\\Plant", "generic"},
        {"\\root\\Project\\Plant\\Meter 1", "device_page"},
        {"\\root\\Project\\Plant\\Meter 1\\All Parameters", "project_grid"},
        {"\\root\\Project\\Favourites", "custom_grid"},
        {"\\root\\Project\\Manuals", "file_folder"},
        {"\\root\\Project\\Modbus RTU", "driver_folder"},
    };
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString first = scratch.filePath("every kind.cvz");
    const QString second = scratch.filePath("every kind again.cvz");
    writeEveryKindProject(first);
    ASSERT_TRUE(QFile::copy(first, second));
    for (const WindowKind& kind : kinds) {
        SCOPED_TRACE(kind.path);
        const int code = e2e::runProgram(
            [&] {
                e2e::dismissSplash();
                e2e::clickTreeItem(kind.path);
                ASSERT_NE(shownFolderView(), nullptr);
                e2e::checkScreenshot(e2e::mainWindow(), QString("window_kind_") + kind.screenshot);
                e2e::chooseMenu({"File", "New Project"});
                EXPECT_TRUE(e2e::waitUntil([] { return gui::getDocument().getPathName().empty(); }));

                testing_support::onNextModal([&](QWidget* dialog) { e2e::answerFileDialog(dialog, second); });
                e2e::chooseMenu({"File", "Open"});
                EXPECT_TRUE(e2e::waitUntil([&] { return isOpen(second); }));
                e2e::clickTreeItem(kind.path);
                testing_support::onNextModal([&](QWidget* dialog) { e2e::answerFileDialog(dialog, first); });
                e2e::chooseMenu({"File", "Open"});
                EXPECT_TRUE(e2e::waitUntil([&] { return isOpen(first); }));
                e2e::clickTreeItem(kind.path);
                e2e::chooseMenu({"File", "Exit"});
            },
            {first});
        EXPECT_EQ(code, 0);
    }
}

/// Answers the next modal window, the serial-settings dialog, with the
/// button of `role`; records its title.
void answerSettingsDialog(QDialogButtonBox::StandardButton button, QString& title)
{
    testing_support::onNextModal([button, &title](QWidget* modal) {
        title = modal->windowTitle();
        auto* buttons = modal->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(button), Qt::LeftButton);
    });
}

/// True when no modal window shows up within `ms`.
bool noModalFor(int ms)
{
    return !e2e::waitUntil([] { return QApplication::activeModalWidget() != nullptr; }, ms);
}

// COM1 names a device that does not exist: the settings dialog ends without
// a box after OK and after Cancel, the settings and the scan range are
// stored, and the next read says that the meter cannot be reached.
TEST(ProgramFirstHourTest, ConfigureDriverWithAMissingPortEndsWithoutABoxAndTheNextReadFails)
{
    qputenv("FENNICK_COM1", "/nonexistent/calvora-no-such-port");
    {
        gui::CQSettingsStore settings;
        settings.writeProfileInt("Pirnet Settings", "ComPort", 1);
        settings.writeProfileInt("Pirnet Settings", "TimeOut", 700);
        // Bus addresses are one byte: the low eight bits of each are kept.
        settings.writeProfileInt("Modbus Driver", "Scan Range Low", 300);
        settings.writeProfileInt("Modbus Driver", "Scan Range High", 20);
    }
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString project = scratch.filePath("missing port.cvz");
    writeEveryKindProject(project);

    QString okTitle;
    QString cancelTitle;
    QString readFailure;
    const int code = e2e::runProgram(
        [&] {
            e2e::dismissSplash();
            e2e::clickTreeItem(kDriverFolder);
            answerSettingsDialog(QDialogButtonBox::Ok, okTitle);
            e2e::chooseMenu({"Tools", "Configure Driver"});
            EXPECT_TRUE(noModalFor(1000)) << "a box after OK";
            answerSettingsDialog(QDialogButtonBox::Cancel, cancelTitle);
            e2e::chooseMenu({"Tools", "Configure Driver"});
            EXPECT_TRUE(noModalFor(1000)) << "a box after Cancel";

            // The next transfer opens the port and fails.
            e2e::clickTreeItem("\\root\\Project\\Plant\\Meter 1");
            // The progress window is window-modal too: the box comes over it.
            testing_support::onNextModalMatching(
                [](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                [&](QWidget* modal) {
                    readFailure = static_cast<QMessageBox*>(modal)->text();
                    e2e::checkScreenshot(modal, "missing_port_read");
                    QTest::keyClick(modal, Qt::Key_Escape);
                },
                15000);
            e2e::chooseMenu({"Tools", "Read from Device"});
            EXPECT_TRUE(e2e::waitUntil([&] { return !readFailure.isEmpty(); }, 15000));
            EXPECT_TRUE(e2e::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
        },
        {project});
    qunsetenv("FENNICK_COM1");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(okTitle, "Configure Modbus RTU");
    EXPECT_EQ(cancelTitle, "Configure Modbus RTU");
    // The program's text, then which port, device file and address failed, and why.
    EXPECT_TRUE(readFailure.startsWith("Connection to the device faled\nPort COM1 (/nonexistent/calvora-no-such-port), "
                                       "address "))
        << readFailure.toStdString();
    EXPECT_TRUE(readFailure.endsWith(": the device file /nonexistent/calvora-no-such-port does not exist"))
        << readFailure.toStdString();
    gui::CQSettingsStore settings;
    EXPECT_EQ(settings.getProfileInt("Pirnet Settings", "TimeOut", -1), 700);
    EXPECT_EQ(settings.getProfileInt("Modbus Driver", "Scan Range Low", -1), 44);
    EXPECT_EQ(settings.getProfileInt("Modbus Driver", "Scan Range High", -1), 20);
}

} // namespace

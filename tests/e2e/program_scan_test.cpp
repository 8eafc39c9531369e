// Scanning the RTU bus from the Modbus driver folder of an opened project
// file (no command makes one), with the simulated meter at one address of
// the range: the scan's progress dialog says which addresses are empty.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

#include "meter_simulator.h"
#include "program_run.h"
#include "progress_dlg.h"
#include "qsettings_store.h"

namespace {

// The expected lines at the end of the test name 1, 2, 4 and 5 as literals, so a change to this
// address or to the range's upper end must be carried over there by hand.
constexpr int kMeterAddress = 3;
constexpr int kScanHigh = 5;

// Must match the program's message letter for letter, as the test compares whole strings.
std::string notPresent(int address)
{
    return "Warning! Device at address " + std::to_string(address) + " is not present";
}

TEST(ProgramScanTest, TheDriverFolderOfAnOpenedProjectFindsTheMeterAndNamesEveryEmptyAddress)
{
    calvora::test::MeterSimulator sim({}, CALVORA_SOURCE_DIR "/share/descriptions/brisa_tarvo_v302.dsc");
    // Address 1 has to stay silent, since the scan is expected to report it as empty; the meter is
    // then loaded at address 3.
    sim.removeSlave(1);
    sim.loadMap(kMeterAddress, CALVORA_SOURCE_DIR "/share/descriptions/brisa_tarvo_v302.dsc");
    sim.exportAsComPort(1);
    {
        // Short time-outs: four addresses stay silent.
        gui::CQSettingsStore settings;
        // The same port number as the simulator is exported under, or the scan would not reach it.
        settings.writeProfileInt("Pirnet Settings", "ComPort", 1);
        settings.writeProfileInt("Pirnet Settings", "TimeOut", 150);
        settings.writeProfileInt("Modbus Driver", "Scan Range Low", 1);
        settings.writeProfileInt("Modbus Driver", "Scan Range High", kScanHigh);
    }
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString project = scratch.filePath("bus.cvz");
    {
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Tab-separated fields: the class and name of the project folder, then those of the driver
        // folder inside it. The names give the tree path clicked below. The file closes at the end
        // of this block, so its content is on disk before the program opens it.
        file.write("1\tCProjectFolder\tProject\t1\t1\tCModbusDriverFolder\tModbus RTU\t1\t0\t");
    }

    std::vector<std::string> lines;
    const int code = e2e::runProgram(
        [&] {
            e2e::dismissSplash();
            e2e::clickTreeItem("\\root\\Project\\Modbus RTU");
            e2e::chooseMenu({"Tools", "Scan Network"});
            gui::CProgressDlg* dialog = nullptr;
            ASSERT_TRUE(e2e::waitUntil([&] { return (dialog = e2e::shownProgressDialog()) != nullptr; }))
                << "no scan progress dialog";
            // The messages are read only after the end, when the list is complete.
            ASSERT_TRUE(e2e::waitUntil([&] { return dialog->isFinished(); }, 30000)) << "the scan did not end";
            auto* list = dialog->findChild<QListWidget*>("messageList");
            ASSERT_NE(list, nullptr);
            // Copied as plain strings that outlive the dialog, which is closed below.
            for (int i = 0; i < list->count(); ++i)
                lines.push_back(list->item(i)->text().toStdString());
            e2e::checkScreenshot(dialog, "scan_done");
            auto* done = dialog->findChild<QPushButton*>("stopButton");
            ASSERT_NE(done, nullptr);
            EXPECT_EQ(done->text(), "Done");
            QTest::mouseClick(done, Qt::LeftButton);
            EXPECT_TRUE(e2e::waitUntil([] { return e2e::shownProgressDialog() == nullptr; }));
        },
        {project});
    EXPECT_EQ(code, 0);
    // Compared as a whole: a missing line, a changed order or an extra line, such as one for
    // address 3, fails the test.
    EXPECT_EQ(lines, (std::vector<std::string>{notPresent(1), notPresent(2), notPresent(4), notPresent(5)}));
}

} // namespace

// An idle program costs nothing: with a project open (named on the command
// line, with and without the splash), after a new flow meter was made (and
// its parameters read behind the progress window) and after a Read from
// Device, the process uses at most 0.1 % of a core over 20 s, as the kernel
// counts it in /proc (user and system time of the whole process, in clock
// ticks of 10 ms: the limit is 2 ticks; the meter simulator is a process of
// its own).

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <fstream>
#include <sstream>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "document.h"
#include "gui_test_helpers.h"
#include "meter_simulator.h"
#include "new_flow_meter_dlg.h"
#include "program_run.h"
#include "progress_dlg.h"
#include "qsettings_store.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kIdleTime = 20s;
constexpr double kCoreShareLimit = 0.001;
constexpr auto kSettleTime = 1500ms;

/// Seconds of CPU the whole process used so far, threads that ended
/// included: user and system time of /proc/self/stat (fields 14 and 15, in
/// clock ticks).
double processCpuSeconds()
{
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    // The command name in parentheses may hold blanks: count from after it.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int index = 3; index < 14; ++index)
        fields >> field;
    long userTicks = 0;
    long systemTicks = 0;
    fields >> userTicks >> systemTicks;
    return static_cast<double>(userTicks + systemTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

/// Lets the program's main event loop sleep for `time`: events are waited
/// for at its own level (a nested loop would keep the right pane from
/// deleting the windows it retired, and it would retry).
void idleFor(std::chrono::milliseconds time)
{
    const auto deadline = Clock::now() + time;
    bool over = false;
    QTimer::singleShot(time, qApp, [&over] { over = true; });
    while (!over || Clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct IdleShare {
    std::string after;
    double share = 0;
};

/// The share of one core the process used while the program idled.
IdleShare measureIdle(const std::string& after)
{
    idleFor(kSettleTime); // what the last action left to do (deferred deletes, repaints)
    const double cpuBefore = processCpuSeconds();
    const auto wallBefore = Clock::now();
    idleFor(kIdleTime);
    const double cpu = processCpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
    return {after, cpu / wall};
}

TEST(IdleCpuTest, AnIdleProgramUsesAtMostATenthOfAPercentOfACore)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString project = scratch.filePath("plant.cvz");
    e2e::writeMeterProject(project);
    const auto sim = e2e::startSampleMeter(scratch.filePath("irda").toStdString());
    {
        gui::CQSettingsStore settings;
        settings.writeProfileInt("Pirnet Settings", "TimeOut", 300);
    }

    std::vector<IdleShare> shares;
    const int code = e2e::runProgram(
        [&] {
            e2e::dismissSplash();
            ASSERT_NE(gui::getDocument().getFolderTree().findFolder("\\root\\Project\\Plant\\Meter 1"), nullptr);
            shares.push_back(measureIdle("the project was opened"));

            e2e::clickTreeItem("\\root\\Project");
            testing_support::onNextModal(
                [](QWidget* modal) {
                    auto* dialog = qobject_cast<gui::CNewFlowMeterDlg*>(modal);
                    ASSERT_NE(dialog, nullptr) << modal->windowTitle().toStdString();
                    const int irda = dialog->driverCombo()->findText("Modbus/IrDA");
                    ASSERT_GE(irda, 0);
                    dialog->driverCombo()->setCurrentIndex(irda);
                    dialog->nameEdit()->clear();
                    QTest::keyClicks(dialog->nameEdit(), "Meter 2");
                    auto* buttons = dialog->findChild<QDialogButtonBox*>();
                    ASSERT_NE(buttons, nullptr);
                    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
                },
                20000);
            e2e::pressDoneWhenFinished();
            e2e::chooseMenu({"Edit", "New", "Flow Meter"});
            ASSERT_NE(gui::getDocument().getFolderTree().findFolder("\\root\\Project\\Meter 2"), nullptr);
            shares.push_back(measureIdle("a new flow meter was made"));

            e2e::clickTreeItem("\\root\\Project\\Meter 2");
            e2e::pressDoneWhenFinished();
            e2e::chooseMenu({"Tools", "Read from Device"});
            ASSERT_EQ(e2e::shownProgressDialog(), nullptr);
            shares.push_back(measureIdle("a read from the device"));
        },
        {project}, 240000);
    EXPECT_EQ(code, 0);

    ASSERT_EQ(shares.size(), 3u);
    for (const IdleShare& share : shares) {
        std::cout << "idle after " << share.after << ": " << share.share * 100 << " % of a core\n";
        EXPECT_LE(share.share, kCoreShareLimit) << "after " << share.after;
    }
}

// Without the splash (the embedding switch), nothing turns the event loop
// between reading the project named on the command line and the program's
// main loop: what the read replaced must still go, and the program rest.
TEST(IdleCpuTest, AProjectReadAtStartWithoutTheSplashLeavesTheProgramIdle)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString project = scratch.filePath("plant.cvz");
    e2e::writeMeterProject(project);

    IdleShare share;
    const int code = e2e::runProgram(
        [&] {
            ASSERT_NE(gui::getDocument().getFolderTree().findFolder("\\root\\Project\\Plant\\Meter 1"), nullptr);
            share = measureIdle("the project was read without the splash");
        },
        {"-Embedding", project}, 120000);
    EXPECT_EQ(code, 0);
    std::cout << "idle after " << share.after << ": " << share.share * 100 << " % of a core\n";
    EXPECT_FALSE(share.after.empty()) << "never measured";
    EXPECT_LE(share.share, kCoreShareLimit);
}

} // namespace

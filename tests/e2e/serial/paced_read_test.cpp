// The user-interface thread during a long read: a new meter made from the
// meter over the infrared medium, moved to the RTU line in Device Aliases
// ("MODBUS", address 1), then Read from Device, with the simulator pacing
// the line at 9600 baud and delaying every reply. While the read runs, the longest gap between two turns of
// the event loop stays under 100 ms, and Stop in the progress window ends
// the read at once. The time before the read (the menu, and identification
// behind the progress window) is measured and reported.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <typeinfo>

#include "document.h"
#include "event_loop_gaps.h"
#include "gui_test_helpers.h"
#include "message_selection_change_folder.h"
#include "meter_simulator.h"
#include "new_flow_meter_dlg.h"
#include "program_run.h"
#include "progress_dlg.h"
#include "qsettings_store.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Compared strictly and in the clock's own resolution, so a gap of exactly 100 ms already fails.
constexpr auto kGapLimit = 100ms;
constexpr auto kStopLimit = 500ms;
// Counted from the first sight of the progress window. A read that ends sooner is never stopped,
// stopAt stays unset and the test fails.
constexpr auto kReadBeforeStop = 1500ms;
constexpr int kReplyDelayMs = 60;

// Rounds toward zero, so it serves the printed and recorded figures only: a gap of 100.4 ms is
// reported as 100 and still fails the limit, because the checks compare the full durations.
long long ms(Clock::duration duration)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

// Runs in two halves: the function given to runProgram drives the program and fills in time stamps
// and gap summaries, and the checks on them come after the program has returned. The simulator
// lives outside that function because its request log is read at the end.
TEST(PacedReadTest, TheEventLoopKeepsTurningDuringAPacedReadAndStopActsAtOnce)
{
    QTemporaryDir irda;
    ASSERT_TRUE(irda.isValid());
    const auto sim = e2e::startSampleMeter(irda.path().toStdString());
    {
        // Written before the program starts; the block ends the store's life before then.
        gui::CQSettingsStore settings;
        settings.writeProfileInt("Pirnet Settings", "ComPort", 1);
        settings.writeProfileInt("Pirnet Settings", "BaudRate", 9600);
        settings.writeProfileInt("Pirnet Settings", "TimeOut", 1000);
    }

    calvora::test::EventLoopGaps gaps;
    calvora::test::EventLoopGaps::Summary identificationGaps;
    calvora::test::EventLoopGaps::Summary readGaps;
    // A default-made time point means "not happened yet". The watch below uses these four stamps
    // as its state, and the checks at the end use them to tell which step was never reached.
    Clock::time_point commandAt;
    Clock::time_point progressAt;
    Clock::time_point stopAt;
    Clock::time_point stoppedAt;
    const int code = e2e::runProgram(
        [&] {
            e2e::dismissSplash();
            QTimer turn;
            // A timer of 0 ms fires whenever the event loop has worked off its waiting events, so
            // each turn leaves a stamp and a blocked loop shows as a long distance between two
            // stamps.
            QObject::connect(&turn, &QTimer::timeout, [&gaps] { gaps.turn(Clock::now()); });
            turn.start(0);

            // Set up before the menu is chosen, because the dialog has its own event loop and has
            // to be answered from inside it.
            testing_support::onNextModal(
                [](QWidget* modal) {
                    auto* dialog = qobject_cast<gui::CNewFlowMeterDlg*>(modal);
                    ASSERT_NE(dialog, nullptr) << modal->windowTitle().toStdString();
                    dialog->nameEdit()->clear();
                    QTest::keyClicks(dialog->nameEdit(), "Meter 1");
                    auto* buttons = dialog->findChild<QDialogButtonBox*>();
                    ASSERT_NE(buttons, nullptr);
                    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
                },
                20000);
            e2e::pressDoneWhenFinished();
            e2e::chooseMenu({"Edit", "New", "Flow Meter"});
            // A failed ASSERT here leaves only this function, not the test; the stamps then stay
            // unset and the checks after the program fail too.
            ASSERT_NE(gui::getDocument().getFolderTree().findFolder("\\root\\Project\\Meter 1"), nullptr);

            testing_support::onNextModal([](QWidget* modal) {
                auto* grid = modal->findChild<QTableWidget*>();
                ASSERT_NE(grid, nullptr) << modal->windowTitle().toStdString();
                ASSERT_EQ(grid->rowCount(), 1);
                bool driverSet = false;
                for (int column = 0; column < grid->columnCount(); ++column)
                    if (auto* combo = qobject_cast<QComboBox*>(grid->cellWidget(0, column))) {
                        // Columns are told apart by what their boxes offer, not by position.
                        // findText gives -1 when nothing matches and by default wants the whole
                        // text, so "1" does not match "10". A box offering "MODBUS" is never tried
                        // for "1".
                        if (const int modbus = combo->findText("MODBUS"); modbus >= 0) {
                            combo->setCurrentIndex(modbus);
                            driverSet = true;
                        } else if (const int one = combo->findText("1"); one >= 0) {
                            combo->setCurrentIndex(one);
                        }
                    }
                EXPECT_TRUE(driverSet);
                e2e::checkScreenshot(modal, "device_aliases_modbus");
                auto* buttons = modal->findChild<QDialogButtonBox*>();
                ASSERT_NE(buttons, nullptr);
                QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            });
            e2e::chooseMenu({"Tools", "Show Device Aliases"});

            // Slowed down only now, so that making and moving the meter is not held up by the
            // pacing and the delays.
            sim->setPacing(true);
            sim->injectFault("delay", 100000, kReplyDelayMs);
            // Until the tree view is in the window: the selection it makes.
            gui::getDocument().getFolderTree().notify(
                gui::CMessageSelectionChangeFolder(typeid(QWidget), "\\root\\Project\\Meter 1"));
            // The command pumps the read until its progress window closes:
            // the progress window is watched from the loop it turns.
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                gui::CProgressDlg* progress = e2e::shownProgressDialog();
                if (progress == nullptr)
                    return;
                const Clock::time_point now = Clock::now();
                auto* button = progress->findChild<QPushButton*>("stopButton");
                // The first sight of the window splits the measurement: one summary ends and the
                // next begins at the same instant, so no time is lost between them or counted
                // twice.
                if (progressAt == Clock::time_point{}) {
                    progressAt = now;
                    identificationGaps = gaps.finish(progressAt);
                    gaps.start(progressAt);
                }
                if (stopAt == Clock::time_point{} && now - progressAt >= kReadBeforeStop) {
                    ASSERT_EQ(button->text(), "Stop");
                    e2e::checkScreenshot(progress, "paced_read");
                    // Stamped afresh after the screenshot, not taken from the tick's start, so
                    // that the time spent on the picture does not count as time needed to stop.
                    stopAt = Clock::now();
                    readGaps = gaps.finish(stopAt);
                    QTest::mouseClick(button, Qt::LeftButton);
                } else if (stopAt != Clock::time_point{} && stoppedAt == Clock::time_point{} &&
                           button->text() == "Done") {
                    // The same button reads "Done" once the read has ended. The tick comes every 5
                    // ms, so the measured stop time can include a few milliseconds of waiting for
                    // it. Setting the stamp also keeps a later tick from clicking again.
                    stoppedAt = now;
                    QTest::mouseClick(button, Qt::LeftButton);
                }
            });
            watch.start(5);
            // Both timers run and the stamp is taken before the menu is chosen, since that call
            // returns only after the read. The time in the menu therefore belongs to the first gap
            // summary.
            commandAt = Clock::now();
            gaps.start(commandAt);
            e2e::chooseMenu({"Tools", "Read from Device"});
            watch.stop();
            turn.stop();
        },
        {}, 90000);
    EXPECT_EQ(code, 0);

    // Each stamp can be set only after the one before it, so the first check that fails names the
    // step that was missed. Past these three, the differences below are meaningful.
    ASSERT_NE(progressAt, Clock::time_point{}) << "the read never showed its progress";
    ASSERT_NE(stopAt, Clock::time_point{}) << "the read ended before Stop was pressed";
    ASSERT_NE(stoppedAt, Clock::time_point{}) << "Stop did not end the read";
    const auto readGap = readGaps.longest;
    const auto identificationGap = identificationGaps.longest;
    std::cout << "paced read at 9600 baud, replies delayed " << kReplyDelayMs << " ms: longest event-loop gap "
              << ms(readGap) << " ms over " << ms(stopAt - progressAt) << " ms of reading; Stop to Done "
              << ms(stoppedAt - stopAt) << " ms; before the read (menu, identification) " << ms(identificationGap)
              << " ms\n";
    // Recorded ahead of the limit checks, so the figures are in the test report even when a limit
    // is missed.
    RecordProperty("read_gap_ms", static_cast<int>(ms(readGap)));
    RecordProperty("stop_ms", static_cast<int>(ms(stoppedAt - stopAt)));
    RecordProperty("identification_gap_ms", static_cast<int>(ms(identificationGap)));
    // The read went over the paced RTU line, not the infrared medium.
    const auto log = sim->requestLog();
    // The time condition leaves out requests from before the command; those for identification
    // come after it and are counted.
    const auto overRtu = std::count_if(log.begin(), log.end(), [&](const auto& request) {
        return request.front == "rtu" && request.time >= commandAt;
    });
    std::cout << overRtu << " requests on the RTU line\n";
    EXPECT_GE(overRtu, 5);
    EXPECT_LT(readGap, kGapLimit);
    EXPECT_LT(stoppedAt - stopAt, kStopLimit);
}

} // namespace

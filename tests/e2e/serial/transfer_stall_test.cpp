// The user-interface thread from the click on a transfer command to its end:
// "Read from Device" on a parameter group of a meter that answers at once,
// one that answers every request 300 ms late and one that stays silent, then
// "Read from Device" and "Write to Device" (its password answered) on the
// whole meter. The meter is asked who it is behind the progress window, which
// shows at once, and the event loop never stops turning for more than 50 ms
// until the command ended: "Done" pressed and the progress window closed
// (which saves its setting), or, for the silent meter, the connection failure
// shown and answered, with the progress window gone. Around each transfer,
// every toolbar and menu state equals what its update handler answers: after
// the new meter is made, after a folder is selected, while the transfer runs
// and after it ended.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "command_ids.h"
#include "command_router.h"
#include "document.h"
#include "event_loop_gaps.h"
#include "gui_test_helpers.h"
#include "main_frame.h"
#include "message_selection_change_folder.h"
#include "meter_simulator.h"
#include "new_flow_meter_dlg.h"
#include "password_dlg.h"
#include "program_run.h"
#include "progress_dlg.h"
#include "project_parameter_folder.h"
#include "qsettings_store.h"
#include "transfer_visitor.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kGapLimit = 50ms;
constexpr const char* kMeterPath = "\\root\\Project\\Meter 1";
// The sample meter's access password, asked before a write.
constexpr const char* kPassword = "4711";

long long ms(Clock::duration duration)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

/// The commands whose shown state differs from their update handler's
/// answer, once the update the last events asked for had its turn.
std::vector<std::string> statesOutOfStep()
{
    QCoreApplication::sendPostedEvents();
    auto* frame = qobject_cast<gui::CMainFrame*>(e2e::mainWindow());
    std::vector<std::string> wrong;
    if (frame == nullptr)
        return {"no main window"};
    gui::CCommandRouter& router = frame->commandRouter();
    for (const gui::CommandId id : router.commandIds()) {
        const gui::CCommandState answer = router.answerOf(id);
        QAction* action = router.action(id);
        if (action->isEnabled() != answer.enabled || action->isChecked() != answer.checked)
            wrong.push_back(std::to_string(id) + " " + action->text().toStdString());
    }
    return wrong;
}

/// Stamps the release of a mouse button on a menu, the click that starts a
/// command chosen there, and opens the window of event-loop gaps there.
class MenuClickClock : public QObject {
public:
    explicit MenuClickClock(calvora::test::EventLoopGaps& gaps) : gaps_(gaps) { qApp->installEventFilter(this); }
    ~MenuClickClock() override { qApp->removeEventFilter(this); }
    Clock::time_point lastClick;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && qobject_cast<QMenu*>(watched) != nullptr) {
            lastClick = Clock::now();
            gaps_.start(lastClick);
        }
        return false;
    }

private:
    calvora::test::EventLoopGaps& gaps_;
};

struct Outcome {
    std::string meter;
    Clock::time_point clickAt;
    Clock::time_point progressAt;
    Clock::time_point endAt;
    bool progressGoneAtEnd = false;
    bool done = false;
    bool statesCheckedDuringTransfer = false;
    std::string box;
    calvora::test::EventLoopGaps::Summary gaps;
};

// The new meter over the infrared medium, then moved to the RTU line
// ("MODBUS", address 1) in Device Aliases.
void makeMeterOnTheRtuLine(std::vector<std::string>& outOfStep)
{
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
    auto* closer = new QTimer(qApp);
    QObject::connect(closer, &QTimer::timeout, closer, [closer] {
        gui::CProgressDlg* progress = e2e::shownProgressDialog();
        if (progress == nullptr || !progress->isFinished())
            return;
        closer->stop();
        closer->deleteLater();
        QTest::mouseClick(progress->findChild<QPushButton*>("stopButton"), Qt::LeftButton);
    });
    closer->start(20);
    e2e::chooseMenu({"Edit", "New", "Flow Meter"});
    ASSERT_NE(gui::getDocument().getFolderTree().findFolder(kMeterPath), nullptr);
    for (const std::string& id : statesOutOfStep())
        outOfStep.push_back("after the new meter: " + id);

    testing_support::onNextModal([](QWidget* modal) {
        auto* grid = modal->findChild<QTableWidget*>();
        ASSERT_NE(grid, nullptr) << modal->windowTitle().toStdString();
        for (int column = 0; column < grid->columnCount(); ++column)
            if (auto* combo = qobject_cast<QComboBox*>(grid->cellWidget(0, column))) {
                if (const int modbus = combo->findText("MODBUS"); modbus >= 0)
                    combo->setCurrentIndex(modbus);
                else if (const int one = combo->findText("1"); one >= 0)
                    combo->setCurrentIndex(one);
            }
        auto* buttons = modal->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    e2e::chooseMenu({"Tools", "Show Device Aliases"});
}

// The meter's smallest parameter group of a few parameters: a short read,
// also with replies 300 ms late.
void findSmallGroup(gui::IFolder& folder, std::string& best, std::size_t& fewest)
{
    for (gui::IFolder* child : folder.getChildren()) {
        if (auto* group = dynamic_cast<gui::CProjectParameterFolder*>(child);
            group != nullptr && child->getName() != "All Parameters") {
            const std::size_t count = group->getParameters(false).size();
            if (count >= 3 && (best.empty() || count < fewest)) {
                best = gui::IFolder::getPath(child);
                fewest = count;
            }
        }
        findSmallGroup(*child, best, fewest);
    }
}

std::string smallGroupPath()
{
    std::string best;
    std::size_t fewest = 0;
    findSmallGroup(*gui::getDocument().getFolderTree().findFolder(kMeterPath), best, fewest);
    return best;
}

// A transfer command on the selected folder, chosen in the Tools menu; the
// watch presses "Done" once the transfer is finished, or answers the failure
// box.
Outcome transferFromMenu(const std::string& meter, const char* command, const MenuClickClock& clicks,
                         calvora::test::EventLoopGaps& gaps, std::vector<std::string>& outOfStep)
{
    Outcome outcome;
    outcome.meter = meter;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (outcome.endAt != Clock::time_point{})
            return;
        if (auto* password = qobject_cast<gui::CPasswordDlg*>(QApplication::activeModalWidget())) {
            password->passwordEdit()->setText(kPassword);
            QTest::mouseClick(password->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            outcome.endAt = Clock::now();
            outcome.box = box->text().toStdString();
            outcome.progressGoneAtEnd = e2e::shownProgressDialog() == nullptr;
            box->accept();
            return;
        }
        gui::CProgressDlg* progress = e2e::shownProgressDialog();
        if (progress == nullptr)
            return;
        if (outcome.progressAt == Clock::time_point{})
            outcome.progressAt = Clock::now();
        if (!outcome.statesCheckedDuringTransfer && gui::CTransferVisitor::isTransferUnderWay() &&
            !progress->isFinished()) {
            outcome.statesCheckedDuringTransfer = true;
            for (const std::string& id : statesOutOfStep())
                outOfStep.push_back(meter + ", while the transfer runs: " + id);
        }
        if (progress->isFinished()) {
            outcome.endAt = Clock::now();
            outcome.done = true;
            QTest::mouseClick(progress->findChild<QPushButton*>("stopButton"), Qt::LeftButton);
        }
    });
    watch.start(5);
    e2e::chooseMenu({"Tools", command});
    outcome.clickAt = clicks.lastClick;
    // The command returned: the window is closed, the transfer is over.
    EXPECT_TRUE(e2e::waitUntil([&] { return outcome.endAt != Clock::time_point{}; }, 20000)) << meter;
    // The window closed with "Done" (or the failure answered) is part of it.
    outcome.gaps = gaps.finish(Clock::now());
    watch.stop();
    for (const std::string& id : statesOutOfStep())
        outOfStep.push_back(meter + ", after the transfer: " + id);
    return outcome;
}

void select(const std::string& path)
{
    gui::getDocument().getFolderTree().notify(gui::CMessageSelectionChangeFolder(typeid(QWidget), path));
}

TEST(TransferStallTest, FromTheClickToDoneTheEventLoopNeverStopsForLong)
{
    QTemporaryDir irda;
    ASSERT_TRUE(irda.isValid());
    const auto sim = e2e::startSampleMeter(irda.path().toStdString());
    {
        gui::CQSettingsStore settings;
        settings.writeProfileInt("Pirnet Settings", "ComPort", 1);
        settings.writeProfileInt("Pirnet Settings", "TimeOut", 1000);
    }

    calvora::test::EventLoopGaps gaps;
    std::vector<Outcome> outcomes;
    std::vector<std::string> outOfStep;
    const int code = e2e::runProgram(
        [&] {
            e2e::dismissSplash();
            makeMeterOnTheRtuLine(outOfStep);
            const std::string group = smallGroupPath();
            ASSERT_FALSE(group.empty());
            select(group);
            for (const std::string& id : statesOutOfStep())
                outOfStep.push_back("after the selection: " + id);

            QTimer turn;
            QObject::connect(&turn, &QTimer::timeout, [&gaps] { gaps.turn(Clock::now()); });
            turn.start(0);
            const MenuClickClock clicks(gaps);

            outcomes.push_back(transferFromMenu("prompt meter", "Read from Device", clicks, gaps, outOfStep));
            sim->injectFault("delay", 100000, 300);
            outcomes.push_back(transferFromMenu("slow meter", "Read from Device", clicks, gaps, outOfStep));
            sim->clearFaults();
            sim->injectFault("silence", 100000);
            outcomes.push_back(transferFromMenu("silent meter", "Read from Device", clicks, gaps, outOfStep));
            sim->clearFaults();
            select(kMeterPath);
            outcomes.push_back(transferFromMenu("whole-meter read", "Read from Device", clicks, gaps, outOfStep));
            outcomes.push_back(transferFromMenu("whole-meter write", "Write to Device", clicks, gaps, outOfStep));
            turn.stop();
        },
        {}, 120000);
    EXPECT_EQ(code, 0);

    ASSERT_EQ(outcomes.size(), 5u);
    for (const Outcome& outcome : outcomes) {
        ASSERT_NE(outcome.clickAt, Clock::time_point{}) << outcome.meter;
        ASSERT_NE(outcome.progressAt, Clock::time_point{}) << outcome.meter << ": no progress window";
        ASSERT_NE(outcome.endAt, Clock::time_point{}) << outcome.meter;
        const auto gap = outcome.gaps.longest;
        std::cout << outcome.meter << ": progress window after " << ms(outcome.progressAt - outcome.clickAt)
                  << " ms, end after " << ms(outcome.endAt - outcome.clickAt) << " ms, longest event-loop gap "
                  << ms(gap) << " ms, " << ms(outcome.gaps.longestStart - outcome.clickAt) << " ms after the click, "
                  << outcome.gaps.turns << " turns\n";
        std::string key = outcome.meter + "_gap_ms";
        std::replace(key.begin(), key.end(), ' ', '_');
        RecordProperty(key, static_cast<int>(ms(gap)));
        EXPECT_LE(gap, kGapLimit) << outcome.meter;
    }
    EXPECT_TRUE(outcomes[0].done);
    EXPECT_TRUE(outcomes[1].done);
    EXPECT_TRUE(outcomes[1].statesCheckedDuringTransfer) << "the slow read was never seen running";
    EXPECT_FALSE(outcomes[2].done);
    EXPECT_TRUE(outcomes[3].done) << outcomes[3].box;
    EXPECT_TRUE(outcomes[4].done) << outcomes[4].box;
    // The program's text, then the silent meter's port and why.
    EXPECT_EQ(outcomes[2].box.rfind("Connection to the device faled\nPort COM1 (", 0), 0u) << outcomes[2].box;
    EXPECT_NE(outcomes[2].box.find(": Time out"), std::string::npos) << outcomes[2].box;
    EXPECT_TRUE(outcomes[2].progressGoneAtEnd) << "the progress window was still open at the failure box";
    for (const std::string& wrong : outOfStep)
        ADD_FAILURE() << "state out of step " << wrong;
}

} // namespace

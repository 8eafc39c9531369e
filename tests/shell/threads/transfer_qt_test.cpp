// "Read from Device" and "Write to Device" as the program runs them: the
// commands go through the document to the visitors the application
// installed, the progress dialog shows offscreen, the Qt transfer pump runs a
// nested event loop on this (the user-interface) thread, and the drivers'
// worker reaches it through the Qt invoker. The meter is the simulator on a
// pseudo-terminal.

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <locale>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command_ids.h"
#include "document.h"
#include "flow_meter_persona_manager.h"
#include "gui_test_helpers.h"
#include "message_add_folder.h"
#include "message_selection_change_folder.h"
#include "message_service.h"
#include "meter_simulator.h"
#include "parameter_read_response.h"
#include "parameter_response.h"
#include "password_entry.h"
#include "progress_dlg.h"
#include "project_drive_folder.h"
#include "project_parameter_folder.h"
#include "scripted_message_service.h"
#include "settings_store.h"
#include "shell_test_support.h"
#include "shown_grid_receiver.h"
#include "simulated_port.h"
#include "transfer_visitor.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kComPort = 13;
constexpr int kUnit = 5;
constexpr int kTimeOutMs = 300;
const char* const kDescription = "korrin_mf32_v206.dsc";
const char* const kMeterPath = "\\root\\Project\\Meter 1";

std::string descriptionPath()
{
    return std::string(CALVORA_TEST_DATA_DIR) + "/descriptions/" + kDescription;
}

/// CPU time of the whole process (every thread), in seconds.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/// Sees every response first, inside its delivery, as the grid window of the
/// right pane does.
class ResponseWatcher : public comm::CMessageReceiver {
public:
    void receive(const gui::IMessage& message) override
    {
        if (dynamic_cast<const comm::IParameterResponse*>(&message) == nullptr)
            return;
        ++count;
        last = Clock::now();
        if (onMessage)
            onMessage(message);
        if (onResponse)
            onResponse(count);
    }
    int count = 0;
    Clock::time_point last;
    std::function<void(int)> onResponse;
    std::function<void(const gui::IMessage&)> onMessage;
};

class ScriptedPassword : public gui::IPasswordEntry {
public:
    std::optional<std::string> askPassword(int) override
    {
        ++asked;
        return answer;
    }
    std::optional<std::string> answer;
    int asked = 0;
};

/// Watches for the progress dialog every kLookMs from whatever loop runs and
/// acts as the user: presses "Done" once it shows (after a screenshot), and
/// "Stop" when the test asks for it.
class DialogUser : public QObject {
public:
    // Slow enough that the watching itself costs little of the CPU measured.
    static constexpr int kLookMs = 40;

    explicit DialogUser(QString screenshot) : screenshot_(std::move(screenshot))
    {
        timer_.setInterval(kLookMs);
        connect(&timer_, &QTimer::timeout, this, [this] { look(); });
        timer_.start();
    }

    void pressStopNow() { stopWanted_ = true; }
    int dialogsSeen() const { return static_cast<int>(seen_.size()); }
    std::vector<std::string> buttonTexts;
    std::string title;
    int messageLines = 0;
    Clock::time_point stopPressed;
    // Called right before the click on Stop.
    std::function<void()> atStop;
    // When a stopped run said how far it came: the window stays open after a
    // Stop, so its own closing tells nothing about the run.
    Clock::time_point stoppedRunEnded;

private:
    void look()
    {
        gui::CProgressDlg* dialog = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<gui::CProgressDlg*>(widget); found != nullptr && found->isVisible())
                dialog = found;
        if (dialog == nullptr)
            return;
        if (seen_.empty() || seen_.back() != dialog)
            seen_.push_back(dialog);
        auto* button = dialog->findChild<QPushButton*>();
        if (button == nullptr)
            return;
        const std::string text = button->text().toStdString();
        if (buttonTexts.empty() || buttonTexts.back() != text)
            buttonTexts.push_back(text);
        title = dialog->windowTitle().toStdString();
        if (stopWanted_) {
            stopWanted_ = false;
            if (atStop)
                atStop();
            stopPressed = Clock::now();
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
        if (text == "Done" && !dialog->isStopRequested()) {
            testing_support::saveScreenshot(dialog, screenshot_);
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (text == "Done" && dialog->isStopRequested() && saidHowFarItCame(*dialog)) {
            stoppedRunEnded = Clock::now();
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (text == "Done" && dialog->isStopRequested() && closeAfterStop_-- <= 0) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }

    // The count line a stopped read or write ends with.
    static bool saidHowFarItCame(gui::CProgressDlg& dialog)
    {
        const auto* list = dialog.findChild<QListWidget*>();
        for (int i = 0; list != nullptr && i < list->count(); ++i) {
            const QString line = list->item(i)->text();
            if (line.endsWith(" were not read.") || line.endsWith(" were not written."))
                return true;
        }
        return false;
    }

    QTimer timer_;
    QString screenshot_;
    std::vector<QWidget*> seen_;
    bool stopWanted_ = false;
    int closeAfterStop_ = 125; // looks (about 5 s) before "Done" after a Stop: a fallback only
};

class TransferQtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim = std::make_unique<calvora::test::MeterSimulator>();
        sim->loadMap(kUnit, descriptionPath(), "none");
        sim->setSlaveId(kUnit, {{"product_code", "7"}, {"device_version_major", "1"}, {"option_module_text", "None"}});
        sim->exportAsComPort(kComPort);
        app = shell_test::startApp(shell_test::quietOptions(), {"-Embedding"});
        calvora::test::writeSimulatedPortSettings(*gui::settingsStore(),
                                                  {.comPort = kComPort, .timeOutMs = kTimeOutMs});
        messages->answerAll(gui::MessageAnswer::Yes);
        gui::setMessageService(messages);
        gui::setPasswordEntry(&password);

        gui::CQuenfoldDoc& document = gui::getDocument();
        auto folder = std::make_unique<gui::CProjectDriveFolder>(0);
        folder->setPersona(manager.createPersona(persona::CFlowMeterPersonaDescriptor(
            descriptionPath(), "", "Sample meter", "None", 7, 0, "Ostra Metering", "", 1, 0, 0, 0, 0, 0)));
        folder->setDeviceAddress(kUnit);
        meter = folder.get();
        document.getFolderTree().notify(
            gui::CMessageAddFolder(typeid(TransferQtTest), folder.get(), "\\root\\Project", "Meter 1"));
        folder.release(); // the tree owns it
        meter->createParameterFolders(typeid(gui::CProjectParameterFolder), document.getFolderTree());
        select(kMeterPath);
        sim->clearLog();
    }

    void TearDown() override
    {
        gui::setShownGridReceiver(nullptr);
        gui::setPasswordEntry(nullptr);
        app->exitInstance();
        app.reset();
        sim.reset();
    }

    void select(const std::string& path)
    {
        gui::getDocument().getFolderTree().notify(gui::CMessageSelectionChangeFolder(typeid(TransferQtTest), path));
    }
    bool enabled(gui::CommandId id)
    {
        gui::CCommandState state;
        return gui::getDocument().onUpdateCommand(id, state) && state.enabled;
    }
    /// How many times each holding register start was read.
    std::map<int, int> readsPerRegister()
    {
        std::map<int, int> reads;
        for (const auto& r : sim->requestLog())
            if (r.function == 3 || r.function == 1)
                ++reads[(r.function << 16) | (r.raw[2] << 8) | r.raw[3]];
        return reads;
    }

    std::unique_ptr<calvora::test::MeterSimulator> sim;
    std::unique_ptr<gui::CQuenfoldApp> app;
    std::shared_ptr<testing_support::CScriptedMessageService> messages =
        std::make_shared<testing_support::CScriptedMessageService>();
    ScriptedPassword password;
    persona::CFlowMeterPersonaManager manager;
    gui::CProjectDriveFolder* meter = nullptr;
};

TEST_F(TransferQtTest, ReadAndWriteRunInTheNestedLoopAndAMessageBoxInsideAResponseLosesNothing)
{
    ASSERT_TRUE(enabled(gui::cmd::kReadFromDevice)) << "the visitors did not see the selected meter";
    ASSERT_TRUE(enabled(gui::cmd::kWriteToDevice));
    sim->setHolding(kUnit, 105, {17}); // parameter 22
    const auto expected = static_cast<int>(meter->getParameters(0).size());

    ResponseWatcher watcher;
    int boxesOpen = 0;
    std::string read22;
    watcher.onMessage = [&](const gui::IMessage& message) {
        const auto* response = dynamic_cast<const comm::CParameterReadResponse*>(&message);
        if (response != nullptr && response->getParameterNumber() == 22)
            read22 = response->getValueText();
    };
    watcher.onResponse = [&](int count) {
        if (count != 3)
            return;
        // A real modal box, open for a while, inside the delivery: its own
        // loop runs the invoker's wake-ups and the pump's timer meanwhile.
        QMessageBox box(QMessageBox::Information, "Calvora", "A box inside a response");
        QTimer::singleShot(400, &box, &QMessageBox::accept);
        ++boxesOpen;
        box.exec();
    };
    gui::setShownGridReceiver(&watcher);
    DialogUser user("transfer_read_done");
    EXPECT_TRUE(gui::getDocument().onCommand(gui::cmd::kReadFromDevice));

    // The command returned: the dialog was shown, finished and closed.
    EXPECT_EQ(user.dialogsSeen(), 1);
    EXPECT_EQ(user.buttonTexts, (std::vector<std::string>{"Stop", "Done"}));
    EXPECT_EQ(boxesOpen, 1);
    EXPECT_EQ(watcher.count, expected) << "a response was lost or came twice";
    for (const auto& [start, reads] : readsPerRegister())
        EXPECT_EQ(reads, 1) << "register " << (start & 0xFFFF) << " was read " << reads << " times";
    // With a grid on the right pane the grid applies the values; the
    // response carries the register's.
    EXPECT_EQ(read22, "17");
    EXPECT_FALSE(gui::CTransferVisitor::isTransferUnderWay());

    // The write through the same wiring, in the document's write mode 1.
    meter->getPersona().setLimitsRead(true);
    meter->findParameterID("22")->getProperty("Setup 1", std::locale::classic()).setInt64(23);
    password.answer = "k9x";
    sim->clearLog();
    gui::setShownGridReceiver(nullptr);
    DialogUser writer("transfer_write_done");
    EXPECT_TRUE(gui::getDocument().onCommand(gui::cmd::kWriteToDevice));
    EXPECT_EQ(writer.dialogsSeen(), 1);
    EXPECT_EQ(password.asked, 1);
    EXPECT_EQ(sim->holding(kUnit, 105, 1), (std::vector<uint16_t>{23}));
    for (const auto& box : messages->shown())
        ADD_FAILURE() << "unexpected box: " << box.text;
}

TEST_F(TransferQtTest, StopDuringASilentMeterEndsWithinOneTimeOutWhileTheProcessIdles)
{
    ResponseWatcher watcher;
    Clock::time_point silentFrom;
    watcher.onResponse = [&](int count) {
        if (count == 1) {
            sim->removeSlave(kUnit);
            silentFrom = Clock::now();
        }
    };
    gui::setShownGridReceiver(&watcher);
    // Even with the dialog set to close itself once the transfer is over, a
    // stopped run keeps it open to say how far it came: that line tells when
    // the run ended.
    gui::settingsStore()->writeProfileInt("Progress Dlg", "Close when finished", 1);
    DialogUser user("transfer_stopped");
    int responsesAtStop = 0;
    user.atStop = [&] { responsesAtStop = watcher.count; };
    double cpuAtStart = 0;
    Clock::time_point wallAtStart;
    double cpuShare = -1;
    QTimer clock;
    clock.setInterval(50);
    QObject::connect(&clock, &QTimer::timeout, [&] {
        if (silentFrom == Clock::time_point() || cpuShare >= 0)
            return;
        const auto silentFor = Clock::now() - silentFrom;
        if (wallAtStart == Clock::time_point() && silentFor > 200ms) {
            cpuAtStart = processCpuSeconds();
            wallAtStart = Clock::now();
        } else if (wallAtStart != Clock::time_point() && Clock::now() - wallAtStart > 2s) {
            const std::chrono::duration<double> wall = Clock::now() - wallAtStart;
            cpuShare = (processCpuSeconds() - cpuAtStart) / wall.count();
            user.pressStopNow();
        }
    });
    clock.start();
    EXPECT_TRUE(gui::getDocument().onCommand(gui::cmd::kReadFromDevice));
    const auto requestsAtEnd = sim->requestLog().size();

    ASSERT_GE(cpuShare, 0) << "the read ended before the meter had been silent for long";
    ASSERT_NE(user.stoppedRunEnded, Clock::time_point()) << "the stopped read did not say how far it came";
    std::printf(
        "[ figures  ] process CPU while silent: %.2f %% of a core; Stop to end: %lld ms\n", cpuShare * 100,
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(user.stoppedRunEnded - user.stopPressed).count()));
    EXPECT_LT(cpuShare, 0.05) << "the process used " << cpuShare * 100 << " % of a core while the meter was silent";
    EXPECT_GT(responsesAtStop, 3) << "the silent requests did not fail one by one";
    // After Stop at most the request under way answers, within one time-out.
    EXPECT_LE(watcher.count, responsesAtStop + 1);
    const auto stopToEnd = user.stoppedRunEnded - user.stopPressed;
    EXPECT_LT(stopToEnd, std::chrono::milliseconds(kTimeOutMs) + 250ms)
        << std::chrono::duration_cast<std::chrono::milliseconds>(stopToEnd).count() << " ms from Stop to the end";
    QTest::qWait(2 * kTimeOutMs);
    EXPECT_EQ(sim->requestLog().size(), requestsAtEnd) << "a request went out after Stop";
    EXPECT_EQ(user.buttonTexts.front(), "Stop");
    EXPECT_FALSE(gui::CTransferVisitor::isTransferUnderWay());
}

} // namespace

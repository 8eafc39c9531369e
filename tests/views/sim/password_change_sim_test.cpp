// The access-password change run as the main window runs it, on the real
// dialog offscreen, against the meter simulator on the emulated infrared
// medium: the change itself, the meter's refusal, no meter in range, the
// infrared link's lease, and every way of closing the dialog while its worker
// talks to the meter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver_manager.h"
#include "fennick.h"
#include "folder_tree.h"
#include "gui_test_helpers.h"
#include "message_service.h"
#include "irda_meter_in_range.h"
#include "meter_simulator.h"
#include "meter_test_support.h"
#include "parameter_export.h"
#include "password_change_dlg.h"
#include "qt_ui_thread.h"
#include "project_parameter_folder.h"
#include "scripted_message_service.h"
#include "wait_until.h"

namespace {

constexpr int kMeterUnit = 5; // the address MeterProject gives its meters
constexpr std::uint32_t kDeviceId = 0x0A0B0C0D;
constexpr int kOldPasswordAddress = 6999; // register 407000
constexpr int kNewPasswordAddress = 7009; // register 407010
constexpr int kTextRegisters = 5;

// Processes events until done() or the time is up.
bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    return calvora::test::waitUntil(done, std::chrono::milliseconds(timeoutMs),
                                    [] { QApplication::processEvents(QEventLoop::AllEvents, 10); });
}

// The threads of this process that carry the password worker's name.
int passwordWorkerThreads()
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == comm::CPasswordChangeWorker::kThreadName)
            ++count;
    }
    return count;
}

QString statusOf(QWidget* dialog)
{
    return dialog->findChild<QPlainTextEdit*>("status")->toPlainText();
}

void typeNewPassword(QWidget* dialog, const QString& password)
{
    QTest::keyClicks(dialog->findChild<QLineEdit*>("newPassword"), password);
    QTest::keyClicks(dialog->findChild<QLineEdit*>("verifyPassword"), password);
}

void click(QWidget* dialog, const char* button)
{
    QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
}

class PasswordChangeSimTest : public ::testing::Test {
protected:
    PasswordChangeSimTest()
        : dir_(calvora::test::makeIrdaMediumDir("calvora-password-irda")),
          sim_(std::make_unique<calvora::test::MeterSimulator>(calvora::test::MeterSimulator::Options{false, dir_}))
    {
        sim_->exportIrdaDir();
        // A driver manager of its own, reporting to the Qt invoker (another
        // test of this program may have taken the test main's away).
        comm::CDriverManager::release();
        comm::CDriverManager::setUiThread(std::make_shared<gui::CQtUiThread>());
        meter_ = &meters_.addMeter("\\root\\Project", "Meter", "korrin_mf32_v206.dsc");
        meter_->getPersona().setEnteredPassword("OLD1");
        gui::setMessageService(messages_);
    }
    ~PasswordChangeSimTest() override
    {
        gui::setMessageService(nullptr);
        comm::CDriverManager::release();
        sim_.reset();
        std::filesystem::remove_all(dir_);
        unsetenv("FENNICK_IRDA_DIR");
    }

    // The meter in range: unit 1 answers the wake-up read, the meter itself
    // listens at its own address on the same device.
    void putMeterInRange() { calvora::test::putIrdaMeterInRange(*sim_, kMeterUnit, kDeviceId); }

    // The text the meter holds at a wire address.
    std::string textAt(int address) { return calvora::test::meterTextAt(*sim_, kMeterUnit, address, kTextRegisters); }

    bool meterReceivedWriteTo(int address)
    {
        for (const auto& request : sim_->requestLog()) {
            if (request.unit == kMeterUnit && request.function == 16 && request.raw.size() >= 4 &&
                ((request.raw[2] << 8) | request.raw[3]) == address)
                return true;
        }
        return false;
    }

    // Runs the main window's command on the meter's first parameter folder;
    // action answers the dialog.
    void runCommand(std::function<void(gui::CPasswordChangeDlg*)> action)
    {
        testing_support::onNextModal(
            [action = std::move(action)](QWidget* modal) {
                auto* dialog = qobject_cast<gui::CPasswordChangeDlg*>(modal);
                ASSERT_NE(dialog, nullptr);
                action(dialog);
            },
            30000);
        gui::changeDevicePassword(meter_->getChildren().front());
    }

    std::string storedPassword() const
    {
        const auto& persona = meter_->getPersona();
        return persona.isPasswordEntered() ? persona.getEnteredPassword() : std::string("<none>");
    }

    // Neither the project file nor an export of any of the meter's folders
    // holds `secret`.
    void expectNotSavedAnywhere(const std::string& secret)
    {
        std::ostringstream project;
        gui::CFolderTree::saveToStructuredStorage(project, meters_.project.tree.getRoot());
        EXPECT_FALSE(project.str().empty());
        EXPECT_EQ(project.str().find(secret), std::string::npos);
        int exported = 0;
        for (gui::IFolder* child : meter_->getChildren()) {
            auto* folder = dynamic_cast<gui::CProjectParameterFolder*>(child);
            if (folder == nullptr)
                continue;
            const std::string path = dir_ + "/export.txt";
            gui::exportParameters(*folder, path);
            std::ifstream file(path, std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            EXPECT_EQ(text.find(secret), std::string::npos) << child->getName();
            ++exported;
        }
        EXPECT_GT(exported, 0);
    }

    std::string dir_;
    std::unique_ptr<calvora::test::MeterSimulator> sim_;
    project_test::MeterProject meters_;
    gui::CProjectDriveFolder* meter_ = nullptr;
    std::shared_ptr<testing_support::CScriptedMessageService> messages_ =
        std::make_shared<testing_support::CScriptedMessageService>();
};

// Every library connection can be opened (and is closed again): nothing the
// dialog's worker opened is left behind.
void expectAllConnectionsFree()
{
    ModbusIrdaDeviceList devices{};
    ASSERT_EQ(modbus_getIrdaDeviceList(&devices, 1, 2000), FENNICK_OK);
    ASSERT_GE(devices.deviceCount, 1u);
    std::vector<std::int32_t> ids;
    for (int i = 0; i < 10; ++i) {
        // The simulator's listen queue is short: a connect it has not taken
        // yet is tried again for a while. A full connection table stays full.
        std::int32_t id = -1;
        for (int attempt = 0; attempt < 50 && id < 0; ++attempt) {
            id = modbus_openIrdaConnection(&devices, 0);
            if (id < 0)
                QThread::msleep(20);
        }
        ids.push_back(id);
    }
    for (const std::int32_t id : ids) {
        EXPECT_GE(id, 1);
        if (id >= 1) {
            EXPECT_EQ(modbus_closeConnection(id), FENNICK_OK);
        }
    }
}

TEST_F(PasswordChangeSimTest, AChangeTheMeterTookIsShownAndStoredButNeverSaved)
{
    putMeterInRange();
    runCommand([](gui::CPasswordChangeDlg* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Change password");
        EXPECT_EQ(dialog->findChild<QLineEdit*>("oldPassword")->text(), "OLD1");
        typeNewPassword(dialog, "NEW2");
        click(dialog, "update");
        EXPECT_TRUE(waitFor([&] { return statusOf(dialog) == "Successfully changed."; }, 15000))
            << statusOf(dialog).toStdString();
        EXPECT_TRUE(waitFor([&] { return !dialog->isUpdating(); }, 2000));
        EXPECT_EQ(dialog->findChild<QLineEdit*>("oldPassword")->text(), "NEW2");
        testing_support::saveScreenshot(dialog, "password_change_succeeded");
        click(dialog, "exit");
    });
    EXPECT_EQ(textAt(kOldPasswordAddress), "OLD1");
    EXPECT_EQ(textAt(kNewPasswordAddress), "NEW2");
    EXPECT_EQ(storedPassword(), "NEW2");
    EXPECT_TRUE(messages_->shown().empty());
    expectNotSavedAnywhere("NEW2");
    expectNotSavedAnywhere("OLD1");
}

TEST_F(PasswordChangeSimTest, AnExceptionReplyToTheNewPasswordKeepsTheStoredOne)
{
    putMeterInRange();
    // The meter refuses the second register: exception 2 for the new password.
    sim_->setRange(kMeterUnit, "holding", kOldPasswordAddress, 10);
    runCommand([](gui::CPasswordChangeDlg* dialog) {
        typeNewPassword(dialog, "NEW2");
        click(dialog, "update");
        EXPECT_TRUE(waitFor([&] { return !statusOf(dialog).startsWith("Updating"); }, 15000));
        EXPECT_EQ(statusOf(dialog), "Error sending new access password to FlowMeter.");
        EXPECT_TRUE(waitFor([&] { return !dialog->isUpdating(); }, 2000));
        EXPECT_EQ(dialog->findChild<QLineEdit*>("oldPassword")->text(), "OLD1");
        click(dialog, "exit");
    });
    EXPECT_TRUE(meterReceivedWriteTo(kNewPasswordAddress));
    EXPECT_EQ(textAt(kOldPasswordAddress), "OLD1");
    EXPECT_EQ(storedPassword(), "OLD1");
}

TEST_F(PasswordChangeSimTest, NoMeterInRangeSaysSoAfterAboutFiveSeconds)
{
    // The medium exists but holds no device.
    QElapsedTimer elapsed;
    runCommand([&elapsed](gui::CPasswordChangeDlg* dialog) {
        typeNewPassword(dialog, "NEW2");
        elapsed.start();
        click(dialog, "update");
        EXPECT_TRUE(waitFor([&] { return !statusOf(dialog).startsWith("Updating"); }, 15000));
        const qint64 ms = elapsed.elapsed();
        EXPECT_EQ(statusOf(dialog), "No IrDA device in range.");
        EXPECT_GE(ms, 4500);
        EXPECT_LE(ms, 10000);
        click(dialog, "exit");
    });
    EXPECT_EQ(storedPassword(), "OLD1");
}

TEST_F(PasswordChangeSimTest, TheWorkerWaitsForTheInfraredLinkHeldByATransfer)
{
    putMeterInRange();
    comm::CModbusIrdaDriver& irda = comm::CDriverManager::instance().getIrdaDriver();
    runCommand([&](gui::CPasswordChangeDlg* dialog) {
        comm::CLinkLease::Hold transfer = irda.leaseLink(std::chrono::milliseconds(1000));
        ASSERT_TRUE(transfer);
        typeNewPassword(dialog, "NEW2");
        click(dialog, "update");
        // Nothing reaches the meter while the link is held.
        waitFor([] { return false; }, 800);
        EXPECT_TRUE(sim_->requestLog().empty());
        EXPECT_TRUE(dialog->isUpdating());
        transfer.release();
        EXPECT_TRUE(waitFor([&] { return statusOf(dialog) == "Successfully changed."; }, 15000));
        click(dialog, "exit");
    });
    EXPECT_EQ(storedPassword(), "NEW2");
}

TEST_F(PasswordChangeSimTest, ExitAnsweredNoKeepsTheDialogAndItsWorker)
{
    putMeterInRange();
    sim_->injectFault("delay", 10, 700);
    runCommand([this](gui::CPasswordChangeDlg* dialog) {
        typeNewPassword(dialog, "NEW2");
        click(dialog, "update");
        ASSERT_TRUE(waitFor([&] { return !sim_->requestLog().empty(); }, 10000));
        messages_->expect("Calvora is updating password on FlowMeter,\nDo you want to exit it?",
                          gui::MessageAnswer::No);
        click(dialog, "exit");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->isUpdating());
        // Update while the worker runs only says so.
        click(dialog, "update");
        EXPECT_EQ(statusOf(dialog), "Updating password...");
        EXPECT_TRUE(waitFor([&] { return statusOf(dialog) == "Successfully changed."; }, 15000));
        EXPECT_TRUE(waitFor([&] { return !dialog->isUpdating(); }, 2000));
        // Without a worker Exit asks nothing.
        click(dialog, "exit");
    });
    ASSERT_EQ(messages_->shown().size(), 1u);
    EXPECT_EQ(messages_->shown()[0].caption, "Information");
    EXPECT_EQ(messages_->shown()[0].icon, gui::MessageIcon::Question);
    EXPECT_EQ(messages_->shown()[0].buttons, gui::MessageButtons::YesNo);
    EXPECT_EQ(storedPassword(), "NEW2");
}

struct ClosePath {
    const char* name;
    std::function<void(QWidget*)> close;
    // Closed once the meter received the new password (it takes it), else
    // while the worker wakes the meter (it never sees a password).
    bool afterNewPassword;
};

class PasswordChangeClosePath : public PasswordChangeSimTest, public ::testing::WithParamInterface<ClosePath> {};

TEST_P(PasswordChangeClosePath, ClosesOnlyOnceTheWorkerEndedAndKeepsWhatTheMeterTook)
{
    const ClosePath& path = GetParam();
    putMeterInRange();
    // Every reply comes late, but within the link's time-out.
    sim_->injectFault("delay", 10, 1500);
    runCommand([&](gui::CPasswordChangeDlg* dialog) {
        typeNewPassword(dialog, "NEW2");
        click(dialog, "update");
        const std::function<bool()> closeNow = [&] {
            return path.afterNewPassword ? meterReceivedWriteTo(kNewPasswordAddress) : !sim_->requestLog().empty();
        };
        ASSERT_TRUE(waitFor(closeNow, 15000));
        ASSERT_TRUE(dialog->isUpdating());
        EXPECT_EQ(passwordWorkerThreads(), 1);
        messages_->expect("Do you want to exit it?", gui::MessageAnswer::Yes);
        QPointer<QWidget> window = dialog;
        path.close(dialog);
        ASSERT_FALSE(window.isNull());
        EXPECT_FALSE(dialog->isUpdating());
        EXPECT_FALSE(dialog->isVisible());
    });
    EXPECT_EQ(messages_->pending(), 0u);
    EXPECT_EQ(passwordWorkerThreads(), 0);
    expectAllConnectionsFree();
    if (path.afterNewPassword) {
        EXPECT_EQ(textAt(kNewPasswordAddress), "NEW2");
        EXPECT_EQ(storedPassword(), "NEW2");
    } else {
        EXPECT_FALSE(meterReceivedWriteTo(kOldPasswordAddress));
        EXPECT_FALSE(meterReceivedWriteTo(kNewPasswordAddress));
        EXPECT_EQ(storedPassword(), "OLD1");
    }
}

INSTANTIATE_TEST_SUITE_P(
    WhileTheWorkerRuns, PasswordChangeClosePath,
    ::testing::Values(ClosePath{"ExitYes", [](QWidget* dialog) { click(dialog, "exit"); }, true},
                      ClosePath{"EscapeYes", [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }, true},
                      ClosePath{"CloseBoxYes", [](QWidget* dialog) { dialog->close(); }, true},
                      ClosePath{"ExitYesWhileWaking", [](QWidget* dialog) { click(dialog, "exit"); }, false},
                      ClosePath{"CloseBoxYesWhileWaking", [](QWidget* dialog) { dialog->close(); }, false}),
    [](const ::testing::TestParamInfo<ClosePath>& info) { return std::string(info.param.name); });

} // namespace

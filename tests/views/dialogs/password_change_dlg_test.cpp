// The access-password change dialog's checks before it talks to a meter, and
// the command's refusals before it opens the dialog.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

#include "driver_manager.h"
#include "generic_folder.h"
#include "gui_test_helpers.h"
#include "message_service.h"
#include "meter_test_support.h"
#include "password_change_dlg.h"
#include "scripted_message_service.h"

namespace {

// One row of the table: what is typed into the three fields, whether the registers are set up
// first, and the status text expected. The name also becomes the test's name suffix, so it must be
// unique and made of characters GoogleTest accepts there.
struct ValidationCase {
    const char* name;
    bool setUp;
    const char* oldPassword;
    const char* newPassword;
    const char* verify;
    const char* status;
};

class PasswordChangeValidation : public ::testing::TestWithParam<ValidationCase> {};

// Types the row's texts, clicks Update and reads the status field. A refusal must leave no trace
// but that text: no update running, no lease requested and no new password to fetch.
TEST_P(PasswordChangeValidation, UpdateShowsTheFirstFailureAndStartsNothing)
{
    const ValidationCase& c = GetParam();
    // Counted by the callback handed to the dialog. Staying at 0 shows that the checks come before
    // the link is asked for.
    int leaseRequests = 0;
    gui::CPasswordChangeDlg dialog(comm::CDriverManager::instance().getUiThread(),
                                   [&leaseRequests](std::chrono::milliseconds) {
                                       ++leaseRequests;
                                       return comm::CLinkLease::Hold();
                                   });
    // Skipped for "RegistersNotSet", whose passwords would pass the other checks. The length 8
    // leaves room for the four-character texts of the table, so none of them is cut.
    if (c.setUp)
        dialog.setup("", 8, 5, 407000, 407010);
    dialog.show();
    QTest::keyClicks(dialog.findChild<QLineEdit*>("oldPassword"), c.oldPassword);
    QTest::keyClicks(dialog.findChild<QLineEdit*>("newPassword"), c.newPassword);
    QTest::keyClicks(dialog.findChild<QLineEdit*>("verifyPassword"), c.verify);
    QTest::mouseClick(dialog.findChild<QPushButton*>("update"), Qt::LeftButton);

    EXPECT_EQ(dialog.findChild<QPlainTextEdit*>("status")->toPlainText().toStdString(), c.status);
    EXPECT_FALSE(dialog.isUpdating());
    EXPECT_EQ(leaseRequests, 0);
    EXPECT_FALSE(dialog.getNewPassword().has_value());
    // One row is enough for a picture; the others differ only in their texts.
    if (std::string(c.name) == "VerifyDiffersInOneCharacter")
        testing_support::saveScreenshot(&dialog, "password_change_validation");
}

// "NewEmptyComesBeforeVerify" fixes the order of the checks: an empty new password and "X" fail
// two of them at once, and the message about the empty one must win.
INSTANTIATE_TEST_SUITE_P(
    Texts, PasswordChangeValidation,
    ::testing::Values(
        ValidationCase{"OldPasswordEmpty", true, "", "NEW2", "NEW2", "Old password can't be empty."},
        ValidationCase{"NewPasswordEmpty", true, "OLD1", "", "", "New password can't be empty."},
        ValidationCase{"NewEmptyComesBeforeVerify", true, "OLD1", "", "X", "New password can't be empty."},
        ValidationCase{"VerifyDiffersInOneCharacter", true, "OLD1", "NEW2", "NEW3",
                       "New password and verify is not equal."},
        ValidationCase{"VerifyEmpty", true, "OLD1", "NEW2", "", "New password and verify is not equal."},
        ValidationCase{"RegistersNotSet", false, "OLD1", "NEW2", "NEW2", "Not all register is initialized."}),
    [](const ::testing::TestParamInfo<ValidationCase>& info) { return std::string(info.param.name); });

TEST(PasswordChangeDialog, NewPasswordEditsKeepToTheMaximumLengthAndMaskTheirText)
{
    gui::CPasswordChangeDlg dialog(comm::CDriverManager::instance().getUiThread(),
                                   [](std::chrono::milliseconds) { return comm::CLinkLease::Hold(); });
    // The second argument is the maximum length: of the seven characters typed below, "ABCD"
    // stays. The old password "OLD1" just fits and is filled in by setup.
    dialog.setup("OLD1", 4, 5, 407000, 407010);
    auto* newPassword = dialog.findChild<QLineEdit*>("newPassword");
    QTest::keyClicks(newPassword, "ABCDEFG");
    EXPECT_EQ(newPassword->text(), "ABCD");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("oldPassword")->text(), "OLD1");
    // Masking changes only what is drawn; text() still returns the real characters, which is why
    // the comparisons above work.
    for (const char* name : {"oldPassword", "newPassword", "verifyPassword"})
        EXPECT_EQ(dialog.findChild<QLineEdit*>(name)->echoMode(), QLineEdit::Password) << name;
}

TEST(PasswordChangeDialog, ResultTexts)
{
    // Each code has its own fixed text, except kStopped, which gives an empty one.
    EXPECT_EQ(gui::CPasswordChangeDlg::resultText(0), "Successfully changed.");
    EXPECT_EQ(gui::CPasswordChangeDlg::resultText(1), "No IrDA device in range.");
    EXPECT_EQ(gui::CPasswordChangeDlg::resultText(3), "Error sending access password to FlowMeter.");
    EXPECT_EQ(gui::CPasswordChangeDlg::resultText(4), "Error sending new access password to FlowMeter.");
    EXPECT_EQ(gui::CPasswordChangeDlg::resultText(5), "Error opening IrDA connection.");
    EXPECT_EQ(gui::CPasswordChangeDlg::resultText(comm::CPasswordChangeWorker::kStopped), "");
}

// Replaces the global message service with a scripted one, so the command's messages are recorded
// and compared instead of waiting for a user.
class ChangePasswordCommand : public ::testing::Test {
protected:
    void SetUp() override { gui::setMessageService(messages); }
    void TearDown() override
    {
        // The global is cleared before the check, so a failure here cannot leave the scripted
        // service installed for the next test. The fixture still holds its own pointer, and
        // pending() at 0 means that each expected message was really shown.
        gui::setMessageService(nullptr);
        EXPECT_EQ(messages->pending(), 0u);
    }
    std::shared_ptr<testing_support::CScriptedMessageService> messages =
        std::make_shared<testing_support::CScriptedMessageService>();
};

TEST_F(ChangePasswordCommand, WithoutASelectedFolderSaysSo)
{
    // Queued before the command runs, because the message comes up during the call.
    messages->expect("pIFold == NULL");
    gui::changeDevicePassword(nullptr);
    // An ASSERT, since the next line reads the first entry and needs it to exist.
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].caption, "Dev. info. error");
}

TEST_F(ChangePasswordCommand, AFolderOutsideAMeterIsRefused)
{
    gui::CGenericFolder folder;
    messages->expect("!((CDriveFolder*)pFolder)->isFlowMeterPersona()");
    gui::changeDevicePassword(&folder);
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].caption, "Dev. info. error");
}

TEST_F(ChangePasswordCommand, ADescriptionWithoutBothPasswordParametersEndsTheCommand)
{
    project_test::MeterProject meters;
    // 2.05 names a password parameter but has no new-password parameter 98;
    // the MF-10 names none.
    int count = 0;
    // Two descriptions, one per way of lacking the pair: the first has only half of it, the second
    // has neither half. Both must end in the same message.
    for (const char* file : {"korrin_mf32_v205.dsc", "korrin_mf10_v103.dsc"}) {
        const std::string name = "Meter " + std::to_string(++count);
        gui::CProjectDriveFolder& meter = meters.addMeter("\\root\\Project", name, file);
        // front() on an empty list is undefined, so the test stops here if the meter has no
        // children.
        ASSERT_FALSE(meter.getChildren().empty());
        messages->expect("Error in description file \n Device password Id declared but no device password ID found");
        // The command gets a folder below the meter, not the meter itself, and must find the meter
        // from there.
        gui::changeDevicePassword(meter.getChildren().front());
        EXPECT_FALSE(meter.getPersona().isPasswordEntered()) << file;
    }
    // The service keeps its record over both rounds: one message for each file.
    EXPECT_EQ(messages->shown().size(), 2u);
}

} // namespace

// The option dialogs and the password dialog driven through their widgets:
// the read and write texts, the radio choices, Cancel, the number of
// failures as typed, the print options' second box, the filter modes, the
// hidden password and its length limit, and the program's password entry.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include <optional>
#include <string>

#include "comm_tolerance_dlg.h"
#include "editor_test_support.h"
#include "parameter_filter_dlg.h"
#include "password_dlg.h"
#include "print_options_dlg.h"
#include "qt_password_entry.h"
#include "read_write_option_dlg.h"

namespace {

using editor_tests::cancelButton;
using editor_tests::clickOk;
using editor_tests::retype;
using editor_tests::runModal;

// The constructor's flag alone picks the texts: false gives the write wording, true the read
// wording. Title, group box and both radios change together, so a text added for one mode needs
// its counterpart in the other.
TEST(ReadWriteOptionDlgTest, WriteModeKeepsItsTextsReadModeShowsTheReadOnes)
{
    gui::CReadWriteOptionDlg write(false);
    EXPECT_EQ(write.windowTitle(), "Write to Drive(s) ...");
    EXPECT_EQ(write.optionBox()->title(), " Write Option ");
    EXPECT_EQ(write.changedButton()->text(), "Write Changed Parameters");
    EXPECT_EQ(write.allButton()->text(), "Write All Parameters");

    gui::CReadWriteOptionDlg read(true);
    EXPECT_EQ(read.windowTitle(), "Read From Drives ...");
    EXPECT_EQ(read.optionBox()->title(), " Read Option ");
    EXPECT_EQ(read.changedButton()->text(), "Read Factory Setup");
    EXPECT_EQ(read.allButton()->text(), "Read All Parameters");
    // No option was set before this, so 1 is the option the dialog starts with, and the "all"
    // radio is already checked before the dialog has run.
    EXPECT_EQ(read.getOption(), 1);
    EXPECT_TRUE(read.allButton()->isChecked());
    EXPECT_FALSE(testing_support::saveScreenshot(&read, "read_options_dlg").isEmpty());
}

TEST(ReadWriteOptionDlgTest, TheRadiosGiveZeroOrOne)
{
    // Each row gives the option set beforehand, the radios clicked, whether "all" was checked on
    // opening, and the option read after OK. The first row starts on 1, clicks the "changed" radio
    // and ends on 0.
    const struct {
        int start;
        bool clickChanged;
        bool clickAll;
        bool startsOnAll;
        int result;
    } cases[] = {
        {1, true, false, true, 0},
        {0, false, true, false, 1},
        {7, false, false, true, 7}, // any option but 0 shows as "all"; untouched it stays
        {0, false, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        gui::CReadWriteOptionDlg dlg(false);
        dlg.setOption(c.start);
        // Read inside the callback before any click, because a click moves the check mark, and
        // compared only after the dialog has closed.
        bool startedOnAll = false;
        // The callback runs while the dialog is open, and runModal returns the dialog's result
        // code. The callback therefore has to close the dialog itself, here through OK.
        const int result = runModal(dlg, [&] {
            startedOnAll = dlg.allButton()->isChecked();
            if (c.clickChanged)
                QTest::mouseClick(dlg.changedButton(), Qt::LeftButton);
            if (c.clickAll)
                QTest::mouseClick(dlg.allButton(), Qt::LeftButton);
            clickOk(dlg);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(startedOnAll, c.startsOnAll);
        EXPECT_EQ(dlg.getOption(), c.result);
    }
}

TEST(CommToleranceDlgTest, ShowsTheNumberAndTakesWhatIsTypedAsASignedNumber)
{
    // A leading plus and surrounding spaces are accepted, and both ends of the 32-bit range pass.
    // The lowest value is written as a subtraction because 2147483648 does not fit in an int, so a
    // minus sign before it would act on a wider type.
    const struct {
        const char* typed;
        int result;
    } cases[] = {
        {"-3", -3}, {"12", 12}, {" 4 ", 4}, {"+5", 5}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        gui::CCommToleranceDlg dlg;
        dlg.setNumberOfFailures(-3);
        // The text has to be copied before retype replaces it; it shows that the minus sign of the
        // starting number reaches the edit field.
        QString shown;
        const int result = runModal(dlg, [&] {
            shown = dlg.failuresEdit()->text();
            retype(dlg.failuresEdit(), c.typed);
            clickOk(dlg);
        });
        EXPECT_EQ(shown, "-3");
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dlg.getNumberOfFailures(), c.result);
    }
}

TEST(CommToleranceDlgTest, ATextThatIsNoWholeNumberOfItsRangeIsRefusedAndTheBoxStaysOpen)
{
    // Each text fails in its own way: letters only, digits with a tail, nothing at all, a
    // fraction, one above the largest int, one below the smallest, far too many digits, and
    // exponent notation.
    for (const char* typed : {"abc", "12abc", "", "1.5", "2147483648", "-2147483649", "99999999999", "1e3"}) {
        SCOPED_TRACE(typed);
        // The scripted service answers the error message with Ok, so no real message box waits for
        // a user. The test keeps its own shared pointer in order to read the recorded messages
        // after the service has been replaced.
        auto messages = std::make_shared<testing_support::CScriptedMessageService>();
        messages->answerAll(gui::MessageAnswer::Ok);
        gui::setMessageService(messages);
        gui::CCommToleranceDlg dlg;
        dlg.setNumberOfFailures(2);
        bool openAfterOk = false;
        const int result = runModal(dlg, [&] {
            retype(dlg.failuresEdit(), typed);
            clickOk(dlg);
            // A refused OK leaves the dialog visible, so the callback has to reject it or runModal
            // would not return. Had the OK been accepted, reject would be skipped and the Rejected
            // check below would fail as well.
            openAfterOk = dlg.isVisible();
            if (openAfterOk)
                dlg.reject();
        });
        // Reset before the checks, because the ASSERT below leaves the test function on failure
        // and would otherwise leave the scripted service in place for later tests.
        gui::setMessageService(nullptr);
        EXPECT_TRUE(openAfterOk);
        EXPECT_EQ(result, QDialog::Rejected);
        // The number set beforehand survives: a refused text is neither stored nor turned into 0.
        EXPECT_EQ(dlg.getNumberOfFailures(), 2);
        // Exactly one message is expected per refused OK. This is an ASSERT because the next line
        // indexes the first entry, which must exist.
        ASSERT_EQ(messages->shown().size(), 1U);
        EXPECT_EQ(messages->shown()[0].text, "Enter a whole number from -2147483648 to 2147483647.");
    }
}

TEST(CommToleranceDlgTest, CancelKeepsTheNumber)
{
    gui::CCommToleranceDlg dlg;
    // A dialog that was given no number reports 0.
    EXPECT_EQ(dlg.getNumberOfFailures(), 0);
    dlg.setNumberOfFailures(2);
    EXPECT_EQ(dlg.windowTitle(), "Communication Fault Tolerance");
    const int result = runModal(dlg, [&] {
        retype(dlg.failuresEdit(), "9");
        QTest::mouseClick(cancelButton(dlg), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    // The typed 9 stays in the edit field only; the getter still gives the 2 set before the run.
    EXPECT_EQ(dlg.getNumberOfFailures(), 2);
}

TEST(PrintOptionsDlgTest, TheSecondBoxOnlyWithSubfolders)
{
    // The constructor's second argument decides whether the "all folders" box can be used. Both
    // runs make the same clicks, so any difference in the result comes from that argument.
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        gui::CPrintOptionsDlg dlg(nullptr, allowed);
        EXPECT_EQ(dlg.windowTitle(), "Print Options");
        EXPECT_EQ(dlg.getChangedOnly(), 0);
        EXPECT_EQ(dlg.getAllFolders(), 0);
        EXPECT_EQ(dlg.allFoldersBox()->text(), "Print all Folders under this one");
        const int result = runModal(dlg, [&] {
            EXPECT_EQ(dlg.allFoldersBox()->isEnabled(), allowed);
            QTest::mouseClick(dlg.changedOnlyBox(), Qt::LeftButton);
            // With allowed false this click lands on a disabled box, which Qt ignores, so the
            // option stays 0. With allowed true the same click turns it to 1.
            QTest::mouseClick(dlg.allFoldersBox(), Qt::LeftButton);
            clickOk(dlg);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dlg.getChangedOnly(), 1);
        EXPECT_EQ(dlg.getAllFolders(), allowed ? 1 : 0);
    }
}

TEST(PrintOptionsDlgTest, CancelKeepsTheOptions)
{
    gui::CPrintOptionsDlg dlg(nullptr, true);
    const int result = runModal(dlg, [&] {
        QTest::mouseClick(dlg.changedOnlyBox(), Qt::LeftButton);
        QTest::mouseClick(cancelButton(dlg), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    // The click had ticked the box on screen, but the option keeps its starting 0 because only OK
    // takes the boxes over.
    EXPECT_EQ(dlg.getChangedOnly(), 0);
}

TEST(ParameterFilterDlgTest, TheRadiosGiveTheirModes)
{
    gui::CParameterFilterDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Parameter Filter");
    // In a Qt button text a double ampersand stands for one visible ampersand, since a single one
    // marks a shortcut key; text() returns the doubled form.
    EXPECT_EQ(dlg.modeButton(1)->text(), "Read && Write");
    EXPECT_FALSE(dlg.modeButton(3)->isEnabled()); // changed from the factory default
    std::vector<int> modes;
    runModal(dlg, [&] {
        // The disabled button 3 comes last, after button 0 has set mode 0, so a click that wrongly
        // took effect would show up as a changed last entry.
        for (std::size_t i : {4u, 2u, 1u, 0u, 3u}) {
            // On the indicator: a short text leaves the button's middle empty.
            QAbstractButton* button = dlg.modeButton(i);
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
            // The mode is read while the dialog is still open, so it follows each radio at once
            // and does not wait for OK.
            modes.push_back(dlg.getFilterMode());
        }
        dlg.reject();
    });
    // The disabled button takes no click: the mode stays.
    EXPECT_EQ(modes, (std::vector<int>{5, 3, 1, 0, 0}));
    // Button index and mode are different numbers: buttons 0, 1, 2 and 4 gave modes 0, 1, 3 and 5
    // above. Mode 3 therefore has to check button 2, not the disabled button 3.
    dlg.setFilterMode(3);
    EXPECT_TRUE(dlg.modeButton(2)->isChecked());
    EXPECT_FALSE(testing_support::saveScreenshot(&dlg, "parameter_filter_dlg").isEmpty());
}

TEST(PasswordDlgTest, TheTextIsHiddenAndTheLimitHolds)
{
    const std::string typed = "abcdefghijklmnopqrstuvwxyz0123456789";
    // The typed text has 36 characters. A limit of 8 keeps "abcdefgh", while 0 and -1 let the
    // whole text through instead of cutting it to nothing.
    const struct {
        int maxLength;
        std::string result;
    } cases[] = {{8, typed.substr(0, 8)}, {0, typed}, {-1, typed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxLength);
        gui::CPasswordDlg dlg;
        dlg.setMaxLength(c.maxLength);
        EXPECT_EQ(dlg.windowTitle(), "Enter password");
        EXPECT_EQ(dlg.passwordEdit()->echoMode(), QLineEdit::Password);
        const int result = runModal(dlg, [&] {
            // Typed key by key so that the field's own length limit applies, which drops the
            // characters beyond it.
            QTest::keyClicks(dlg.passwordEdit(), QString::fromStdString(typed));
            // Return in the field accepts the dialog, so no click on OK is needed.
            QTest::keyClick(dlg.passwordEdit(), Qt::Key_Return);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dlg.getPassword(), c.result);
    }
}

TEST(PasswordDlgTest, StartsWithTheGivenTextAndCancelKeepsIt)
{
    gui::CPasswordDlg dlg;
    // The text given before the run must fill the field on opening and also be what the getter
    // returns after Cancel, although "new" was typed meanwhile.
    dlg.setPassword("old");
    const int result = runModal(dlg, [&] {
        EXPECT_EQ(dlg.passwordEdit()->text(), "old");
        EXPECT_FALSE(testing_support::saveScreenshot(&dlg, "password_dlg").isEmpty());
        retype(dlg.passwordEdit(), "new");
        QTest::mouseClick(cancelButton(dlg), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(dlg.getPassword(), "old");
}

TEST(QtPasswordEntryTest, GivesTheTextOrNothingOnCancel)
{
    gui::CQtPasswordEntry entry;
    // askPassword opens its own dialog and returns only when that has closed, so the callback must
    // be registered beforehand. It reaches the field through its object name, since the test holds
    // no dialog object.
    testing_support::onNextModal([](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>("password");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->maxLength(), 5);
        QTest::keyClicks(edit, "secret");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    // The six letters of "secret" meet a limit of 5, so the last one is dropped and "secre" comes
    // back.
    EXPECT_EQ(entry.askPassword(5), std::optional<std::string>("secre"));

    // An empty OK is an answer here; the caller asks again.
    testing_support::onNextModal([](QWidget* modal) { clickOk(*static_cast<QDialog*>(modal)); });
    EXPECT_EQ(entry.askPassword(0), std::optional<std::string>(""));

    // Rejecting after typing gives no value at all, which keeps Cancel distinct from the empty
    // string of an empty OK.
    testing_support::onNextModal([](QWidget* modal) {
        QTest::keyClicks(modal->findChild<QLineEdit*>("password"), "typed");
        static_cast<QDialog*>(modal)->reject();
    });
    EXPECT_EQ(entry.askPassword(0), std::nullopt);
}

} // namespace

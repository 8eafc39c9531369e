// The hours:minutes editor driven through its fields, arrows and limit
// texts: the corrections while typing, a missing minimum, the arrows,
// read-only, Cancel and Escape.
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <string>

#include "editor_test_support.h"
#include "parameter_edit_hour_minutes_dlg.h"

namespace {

using editor_tests::clickOk;
using editor_tests::retype;
using editor_tests::runModal;
using gui::CParameterEditHourMinutesDlg;

// The lookup is by object name, so these names bind the tests to the dialog's widgets. findChild
// returns null for an unknown name, and callers use the result unchecked.
QLineEdit* hoursField(QDialog& dlg)
{
    return dlg.findChild<QLineEdit*>("hours");
}

QLineEdit* minutesField(QDialog& dlg)
{
    return dlg.findChild<QLineEdit*>("minutes");
}

// Joins the two texts as they stand, without padding: 7 hours and 5 minutes read "7:5", while the
// limit labels use two digits, as in "00:00".
QString shown(QDialog& dlg)
{
    return hoursField(dlg)->text() + ":" + minutesField(dlg)->text();
}

class HourMinutesEditorTest : public editor_tests::EditorTest {};

// One run of typing on a dialog opened at 1:30. When both texts are given, the hours go in first,
// so the minutes are typed against the new hour.
struct TypingCase {
    const char* name;
    int minimum;
    const char* hours;   // typed into the hours field, nullptr: left alone
    const char* minutes; // typed into the minutes field, nullptr: left alone
    const char* shown;
    const char* handed;
};

TEST_F(HourMinutesEditorTest, TypingIsCorrectedWithinTheLimits)
{
    // The correction is not a plain clamp: 75 minutes end at 59, but 70 end at 7, and 30 hours end
    // at 3. Typing 24 hours moves both fields to the maximum, 23:59. With a minimum of -1 even the
    // maximum is not applied: 30:75 is handed back as 30 * 60 + 75 = 1875, beyond 1439.
    const TypingCase cases[] = {
        {"75 minutes", 0, nullptr, "75", "1:59", "119"},
        {"70 minutes", 0, nullptr, "70", "1:7", "67"},
        {"30 hours", 0, "30", nullptr, "3:30", "210"},
        {"24 hours", 0, "24", nullptr, "23:59", "1439"},
        {"leading zeros", 0, "007", "05", "7:5", "425"},
        {"emptied fields", 0, "", "", "0:0", "0"},
        {"letters and signs are not taken", 0, "1a-2", nullptr, "12:30", "750"},
        {"no minimum, no correction", -1, "30", "75", "30:75", "1875"},
        {"no minimum, seven digits at most", -1, "123456789", "0", "1234567:0", "74074020"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CParameterEditHourMinutesDlg dlg;
        // Limits and value are in minutes: 1439 is 23 * 60 + 59, the last minute of a day.
        dlg.setMaximum(1439);
        dlg.setMinimum(c.minimum);
        dlg.setValue(90);
        // The dialog starts read-only with its fields disabled, so each test that edits has to
        // switch this off first.
        dlg.setReadOnly(false);
        QString seen;
        const int result = runModal(dlg, [&] {
            if (c.hours != nullptr)
                retype(hoursField(dlg), c.hours);
            if (c.minutes != nullptr)
                retype(minutesField(dlg), c.minutes);
            // Taken before OK, so that a correction made while typing is told apart from the text
            // handed back afterwards.
            seen = shown(dlg);
            clickOk(dlg);
        });
        EXPECT_EQ(seen.toStdString(), c.shown);
        EXPECT_EQ(result, QDialog::Accepted);
        // The result is the total in minutes as text, not the hours:minutes form: 1:59 comes back
        // as "119".
        EXPECT_EQ(dlg.getValueText(), c.handed);
    }
}

// A round trip without an edit: 90 minutes are split into 1:30 and put together again as "90".
TEST_F(HourMinutesEditorTest, OpensOnTheValueAndHandsItBackUnchanged)
{
    CParameterEditHourMinutesDlg dlg;
    dlg.setMaximum(1439);
    dlg.setMinimum(0);
    dlg.setValue(90);
    dlg.setReadOnly(false);
    dlg.setTitle("61: Logging interval");
    runModal(dlg, [&] {
        EXPECT_EQ(shown(dlg), "1:30");
        EXPECT_EQ(dlg.findChild<QLabel*>("maximum")->text(), "23:59");
        EXPECT_EQ(dlg.findChild<QLabel*>("minimum")->text(), "00:00");
        EXPECT_FALSE(testing_support::saveScreenshot(&dlg, "parameter_edit_hour_minutes_dlg").isEmpty());
        clickOk(dlg);
    });
    EXPECT_EQ(dlg.getValueText(), "90");
}

// setValue is left out on purpose here. A minimum of 75 then opens as 1:15, and the minimum of -1,
// which stands for none, opens as 0:0 rather than as a negative time.
TEST_F(HourMinutesEditorTest, OpensOnTheMinimumWithoutAValue)
{
    const struct {
        int minimum;
        const char* shown;
    } cases[] = {{75, "1:15"}, {-1, "0:0"}};
    for (const auto& c : cases) {
        CParameterEditHourMinutesDlg dlg;
        dlg.setMaximum(1439);
        dlg.setMinimum(c.minimum);
        dlg.setReadOnly(false);
        runModal(dlg, [&] {
            EXPECT_EQ(shown(dlg).toStdString(), c.shown);
            dlg.reject();
        });
    }
}

// The steps build on each other, so their order matters: 90 goes to 150, 149, 1439 and then 30
// minutes. The last two clicks would leave the limits and change nothing, which is why OK hands
// back "30".
TEST_F(HourMinutesEditorTest, ArrowsAndLimitTextsSetTheFields)
{
    CParameterEditHourMinutesDlg dlg;
    dlg.setMaximum(1439);
    dlg.setMinimum(30);
    dlg.setValue(90);
    dlg.setReadOnly(false);
    runModal(dlg, [&] {
        QTest::mouseClick(dlg.findChild<QToolButton*>("hoursUp"), Qt::LeftButton);
        EXPECT_EQ(shown(dlg), "2:30");
        QTest::mouseClick(dlg.findChild<QToolButton*>("minutesDown"), Qt::LeftButton);
        EXPECT_EQ(shown(dlg), "2:29");
        QTest::mouseClick(dlg.findChild<QLabel*>("maximum"), Qt::LeftButton);
        EXPECT_EQ(shown(dlg), "23:59");
        QTest::mouseClick(dlg.findChild<QLabel*>("minimum"), Qt::LeftButton);
        EXPECT_EQ(shown(dlg), "0:30");
        QTest::mouseClick(dlg.findChild<QToolButton*>("hoursDown"), Qt::LeftButton);
        EXPECT_EQ(shown(dlg), "0:30"); // no hour below 0
        QTest::mouseClick(dlg.findChild<QToolButton*>("minutesDown"), Qt::LeftButton);
        EXPECT_EQ(shown(dlg), "0:30"); // 0:29 lies below the minimum
        clickOk(dlg);
    });
    EXPECT_EQ(dlg.getValueText(), "30");
}

TEST_F(HourMinutesEditorTest, ReadOnlyIsTheDefaultAndOkChangesNothing)
{
    CParameterEditHourMinutesDlg dlg; // read-only until told otherwise
    dlg.setMaximum(1439);
    dlg.setMinimum(0);
    dlg.setValue(90);
    const int result = runModal(dlg, [&] {
        EXPECT_FALSE(hoursField(dlg)->isEnabled());
        EXPECT_FALSE(minutesField(dlg)->isEnabled());
        EXPECT_FALSE(dlg.findChild<QToolButton*>("hoursUp")->isEnabled());
        // Clicking a limit text normally copies it into the fields; in a read-only dialog the
        // click must leave 1:30 in place.
        QTest::mouseClick(dlg.findChild<QLabel*>("maximum"), Qt::LeftButton);
        EXPECT_EQ(shown(dlg), "1:30");
        clickOk(dlg);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dlg.getValueText(), "90");
}

// After a rejected run this editor gives an empty text, not the opening "90". The list and number
// editors differ here: they still give their opening text.
TEST_F(HourMinutesEditorTest, CancelAndEscapeHandNothingBack)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        CParameterEditHourMinutesDlg dlg;
        dlg.setMaximum(1439);
        dlg.setMinimum(0);
        dlg.setValue(90);
        dlg.setReadOnly(false);
        const int result = runModal(dlg, [&] {
            // An edit is made first, so that the empty result shows a change being dropped and not
            // just an untouched dialog.
            retype(hoursField(dlg), "5");
            if (escape)
                QTest::keyClick(hoursField(dlg), Qt::Key_Escape);
            else
                QTest::mouseClick(editor_tests::cancelButton(dlg), Qt::LeftButton);
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(dlg.getValueText(), "");
    }
}

} // namespace

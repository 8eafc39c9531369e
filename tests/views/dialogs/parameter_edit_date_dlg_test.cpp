// The date and settling-date editors driven through their pickers and
// lists: the years kept within 2000 to 2037, "Current Time and Date", the
// days of each month, read-only, Cancel and Escape.
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTimeEdit>

#include <stdexcept>
#include <string>

#include "editor_test_support.h"
#include "local_calendar.h"
#include "parameter_edit_date_dlg.h"
#include "parameter_edit_settling_date_dlg.h"

namespace {

using editor_tests::clickOk;
using editor_tests::runModal;
using gui::CParameterEditDateDlg;
using gui::CParameterEditSettlingDateDlg;

// Finds the picker by object name and type; the result is null if either differs, and the tests
// use it unchecked.
QDateEdit* datePicker(QDialog& dlg)
{
    return dlg.findChild<QDateEdit*>("date");
}

QTimeEdit* timePicker(QDialog& dlg)
{
    return dlg.findChild<QTimeEdit*>("time");
}

/// Types a year into the date picker's year section.
void typeYear(QDateEdit* picker, const QString& year)
{
    // Selecting the year section makes the typed digits replace the year and leaves month and day
    // alone.
    picker->setFocus();
    picker->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(picker, year);
}

class DateEditorTest : public editor_tests::EditorTest {};

// The seconds are part of the round trip: 12:34:56 must come back whole, even though nothing was
// edited.
TEST_F(DateEditorTest, OpensOnTheValueAndHandsItBackUnchanged)
{
    CParameterEditDateDlg dlg;
    dlg.setValueText("2004-03-01T12:34:56");
    dlg.setTitle("40: Calibration date");
    const int result = runModal(dlg, [&] {
        EXPECT_EQ(datePicker(dlg)->date(), QDate(2004, 3, 1));
        EXPECT_EQ(timePicker(dlg)->time(), QTime(12, 34, 56));
        EXPECT_FALSE(testing_support::saveScreenshot(&dlg, "parameter_edit_date_dlg").isEmpty());
        clickOk(dlg);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dlg.getValueText(), "2004-03-01T12:34:56");
}

TEST_F(DateEditorTest, TypedYearsStayWithin2000And2037)
{
    // Years outside the range are moved to the nearer end: 2050 becomes 2037, and 1965 and 1999
    // become 2000. Both ends are valid themselves, and month, day and time stay as they were.
    const struct {
        const char* typed;
        const char* handed;
    } cases[] = {{"2050", "2037-03-15T08:00:00"}, {"1965", "2000-03-15T08:00:00"}, {"1999", "2000-03-15T08:00:00"},
                 {"2000", "2000-03-15T08:00:00"}, {"2037", "2037-03-15T08:00:00"}, {"2010", "2010-03-15T08:00:00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CParameterEditDateDlg dlg;
        dlg.setValueText("2004-03-15T08:00:00");
        const int result = runModal(dlg, [&] {
            typeYear(datePicker(dlg), c.typed);
            clickOk(dlg);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dlg.getValueText(), c.handed);
    }
}

TEST_F(DateEditorTest, TheTimeOfDayIsEditedApart)
{
    CParameterEditDateDlg dlg;
    dlg.setValueText("2004-03-15T08:00:00");
    runModal(dlg, [&] {
        timePicker(dlg)->setFocus();
        // Only the hour section is selected, so "17" changes 08:00:00 to 17:00:00 while the date
        // and the minutes stay.
        timePicker(dlg)->setSelectedSection(QDateTimeEdit::HourSection);
        QTest::keyClicks(timePicker(dlg), "17");
        clickOk(dlg);
    });
    EXPECT_EQ(dlg.getValueText(), "2004-03-15T17:00:00");
}

TEST_F(DateEditorTest, CurrentTimeAndDateSetsBothPickers)
{
    CParameterEditDateDlg dlg;
    dlg.setValueText("2004-03-15T08:00:00");
    // The clock moves on during the test, so no exact value can be expected. Taking the time
    // before and after the run gives the two bounds between which the handed value must lie.
    const auto before = gui::currentTime();
    runModal(dlg, [&] {
        QTest::mouseClick(dlg.findChild<QPushButton*>("now"), Qt::LeftButton);
        clickOk(dlg);
    });
    const auto after = gui::currentTime();
    EXPECT_GE(dlg.getValue(), before);
    EXPECT_LE(dlg.getValue(), after);
}

TEST_F(DateEditorTest, ReadOnlyOpensReadOnlyAndOkChangesNothing)
{
    CParameterEditDateDlg dlg;
    dlg.setValueText("2004-03-15T08:00:00");
    dlg.setReadOnly(true);
    const int result = runModal(dlg, [&] {
        EXPECT_FALSE(dlg.findChild<QPushButton*>("now")->isEnabled());
        EXPECT_TRUE(datePicker(dlg)->isReadOnly());
        // Qt's read-only state stops typing only; setDate and setTime still get through. Both ways
        // are tried, and the pickers must show the opening value again even before OK.
        typeYear(datePicker(dlg), "2010");
        // A change that reaches the picker all the same goes back.
        datePicker(dlg)->setDate(QDate(2011, 1, 1));
        timePicker(dlg)->setTime(QTime(1, 2, 3));
        EXPECT_EQ(datePicker(dlg)->date(), QDate(2004, 3, 15));
        EXPECT_EQ(timePicker(dlg)->time(), QTime(8, 0, 0));
        clickOk(dlg);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dlg.getValueText(), "2004-03-15T08:00:00");
}

TEST_F(DateEditorTest, CancelAndEscapeHandNothingBack)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        CParameterEditDateDlg dlg;
        dlg.setValueText("2004-03-15T08:00:00");
        const int result = runModal(dlg, [&] {
            typeYear(datePicker(dlg), "2010");
            // Both ways out follow the same edit to 2010, so the year 2004 in the result shows
            // that neither hands the edit back.
            if (escape)
                QTest::keyClick(datePicker(dlg), Qt::Key_Escape);
            else
                QTest::mouseClick(editor_tests::cancelButton(dlg), Qt::LeftButton);
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(dlg.getValueText(), "2004-03-15T08:00:00");
    }
}

TEST_F(DateEditorTest, AnUnreadableValueTextThrowsAndKeepsTheValue)
{
    CParameterEditDateDlg dlg;
    dlg.setValueText("2004-03-15T08:00:00");
    // The first text has the wrong form altogether; the second has the right form but a month 13.
    // Both must throw before the stored value is touched, so the earlier date is still there
    // afterwards.
    EXPECT_THROW(dlg.setValueText("15. June"), std::range_error);
    EXPECT_THROW(dlg.setValueText("2004-13-15T08:00:00"), std::range_error);
    EXPECT_EQ(dlg.getValueText(), "2004-03-15T08:00:00");
}

// Gives midnight of a day in 2000 by the local calendar. The conversion's result is dereferenced
// unchecked, so callers must pass a day that exists. 2000 is a leap year, so 29 February is one.
gui::CTime dayOf2000(int month, int day)
{
    return *gui::fromLocalCalendar(2000, month, day, 0, 0, 0);
}

QComboBox* dayList(QDialog& dlg)
{
    return dlg.findChild<QComboBox*>("day");
}

QComboBox* monthList(QDialog& dlg)
{
    return dlg.findChild<QComboBox*>("month");
}

class SettlingDateEditorTest : public editor_tests::EditorTest {};

// Walks through months of 31, 30 and 29 days. Changing the month refills the day list, and the
// chosen day is kept only if the new month has it.
TEST_F(SettlingDateEditorTest, MonthsOfferTheirDays)
{
    CParameterEditSettlingDateDlg dlg;
    dlg.setValue(dayOf2000(3, 31));
    const int result = runModal(dlg, [&] {
        EXPECT_EQ(monthList(dlg)->currentText(), "Marts");
        EXPECT_EQ(dayList(dlg)->currentText(), "31");
        EXPECT_EQ(dayList(dlg)->count(), 31);
        EXPECT_FALSE(testing_support::saveScreenshot(&dlg, "parameter_edit_settling_date_dlg").isEmpty());
        // Arrow, Home and End keys change the selection of a closed list directly, so the lists
        // need not be opened.
        QTest::keyClick(monthList(dlg), Qt::Key_Down); // April
        EXPECT_EQ(monthList(dlg)->currentText(), "April");
        EXPECT_EQ(dayList(dlg)->count(), 30);
        // April has no day 31, so the choice falls back to the first day, not to the nearest one,
        // 30.
        EXPECT_EQ(dayList(dlg)->currentText(), "1");
        // End picks day 30, which January also has; that is why it survives the next change of
        // month.
        QTest::keyClick(dayList(dlg), Qt::Key_End);
        QTest::keyClick(monthList(dlg), Qt::Key_Home); // January keeps day 30
        EXPECT_EQ(dayList(dlg)->currentText(), "30");
        QTest::keyClick(monthList(dlg), Qt::Key_Down); // February
        // The list holds 29 days because the year is 2000. Day 30 does not exist here, so the
        // choice is 1 again.
        EXPECT_EQ(dayList(dlg)->count(), 29);
        EXPECT_EQ(dayList(dlg)->currentText(), "1");
        QTest::keyClick(dayList(dlg), Qt::Key_End);
        EXPECT_EQ(dayList(dlg)->currentText(), "29");
        clickOk(dlg);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // The handed value is the last choice of both lists, with the year 2000 and the time at
    // midnight.
    EXPECT_EQ(dlg.getValueText(), "2000-02-29T00:00:00");
}

TEST_F(SettlingDateEditorTest, ReadOnlyOpensReadOnlyAndOkChangesNothing)
{
    CParameterEditSettlingDateDlg dlg;
    dlg.setValue(dayOf2000(6, 15));
    dlg.setReadOnly(true);
    const int result = runModal(dlg, [&] {
        // Read-only disables both lists, so neither takes input, while OK still closes the dialog
        // as accepted with the value unchanged.
        EXPECT_FALSE(dayList(dlg)->isEnabled());
        EXPECT_FALSE(monthList(dlg)->isEnabled());
        EXPECT_EQ(monthList(dlg)->currentText(), "June");
        clickOk(dlg);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dlg.getValueText(), "2000-06-15T00:00:00");
}

TEST_F(SettlingDateEditorTest, CancelAndEscapeHandNothingBack)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        CParameterEditSettlingDateDlg dlg;
        dlg.setValue(dayOf2000(6, 15));
        const int result = runModal(dlg, [&] {
            // This moves June to July, so a handed-back edit would read 2000-07-15 instead of the
            // June date.
            QTest::keyClick(monthList(dlg), Qt::Key_Down);
            if (escape)
                QTest::keyClick(monthList(dlg), Qt::Key_Escape);
            else
                QTest::mouseClick(editor_tests::cancelButton(dlg), Qt::LeftButton);
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(dlg.getValueText(), "2000-06-15T00:00:00");
    }
}

} // namespace

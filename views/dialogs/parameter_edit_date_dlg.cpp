/*
 * Lets the user pick a date and a time of day and converts between them and a CTime through the
 * local calendar. initDialog puts the stored value into the pickers with showTime, whose m_showing
 * flag keeps the resulting change signals from being handled as user input. A picked date passes
 * through onDateChanged, which pulls its year into the allowed range, and accept reads both
 * pickers. In read-only mode a change is undone by showing the stored value again.
 */
#include "parameter_edit_date_dlg.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "local_calendar.h"
#include "property_date_value.h"
#include "typed_value_check.h"

namespace gui {

CParameterEditDateDlg::CParameterEditDateDlg(QWidget* pParent)
    : CParameterEditDlg("Edit Parameter", pParent), m_pTime(new QTimeEdit), m_pDate(new QDateEdit),
      m_pNow(new QPushButton("Current Time and Date"))
{
    m_pTime->setObjectName("time");
    m_pDate->setObjectName("date");
    m_pNow->setObjectName("now");
    // Push buttons in a QDialog are auto-default buttons, so without this Enter could press this
    // one instead of OK.
    m_pNow->setAutoDefault(false);
    m_pTime->setDisplayFormat("HH:mm:ss");
    m_pDate->setDisplayFormat("yyyy-MM-dd");
    auto* form = new QFormLayout;
    form->addRow("Time:", m_pTime);
    form->addRow("Date:", m_pDate);
    fieldLayout()->addLayout(form);
    fieldLayout()->addWidget(m_pNow);

    connect(m_pNow, &QPushButton::clicked, this, [this] { showTime(currentTime()); });
    connect(m_pDate, &QDateEdit::dateChanged, this, [this] { onDateChanged(); });
    connect(m_pTime, &QTimeEdit::timeChanged, this, [this] { onTimeChanged(); });
}

void CParameterEditDateDlg::setValueText(const std::string& text)
{
    m_value = CPropertyDateValue::parseDateTime(text);
}

std::string CParameterEditDateDlg::getValueText() const
{
    return CPropertyDateValue::formatDateTime(m_value);
}

void CParameterEditDateDlg::initDialog()
{
    m_pNow->setEnabled(!isReadOnly());
    m_pDate->setReadOnly(isReadOnly());
    m_pTime->setReadOnly(isReadOnly());
    showTime(m_value);
}

void CParameterEditDateDlg::showTime(CTime time)
{
    const auto calendar = toLocalCalendar(time);
    if (!calendar)
        return;
    m_showing = true;
    // tm_year counts from 1900 and tm_mon from 0, while QDate takes the full year and months from
    // 1.
    m_pDate->setDate(QDate(calendar->tm_year + 1900, calendar->tm_mon + 1, calendar->tm_mday));
    m_pTime->setTime(QTime(calendar->tm_hour, calendar->tm_min, calendar->tm_sec));
    m_showing = false;
}

void CParameterEditDateDlg::onDateChanged()
{
    if (m_showing)
        return;
    if (isReadOnly()) {
        showTime(m_value);
        return;
    }
    const QDate date = m_pDate->date();
    const int year = std::clamp(date.year(), kFirstTypedYear, kLastTypedYear);
    if (year == date.year())
        return;
    // The day stays, within the length of its month in the new year.
    const int day = std::min(date.day(), QDate(year, date.month(), 1).daysInMonth());
    // This raises dateChanged again; the second pass finds the year in range and returns. 29
    // February moved to a year without a leap day becomes the 28th.
    m_pDate->setDate(QDate(year, date.month(), day));
}

void CParameterEditDateDlg::onTimeChanged()
{
    if (!m_showing && isReadOnly())
        showTime(m_value);
}

void CParameterEditDateDlg::accept()
{
    if (isReadOnly()) {
        QDialog::accept();
        return;
    }
    const QDate date = m_pDate->date();
    const QTime time = m_pTime->time();
    // When the conversion gives no time, the value stays as it was and the dialog still closes.
    if (const auto chosen =
            fromLocalCalendar(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()))
        m_value = *chosen;
    QDialog::accept();
}

} // namespace gui

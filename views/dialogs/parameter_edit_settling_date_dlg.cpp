/*
 * Picks a month and a day through two linked combo boxes and keeps the result as a CTime.
 * initDialog splits m_value into m_month and m_day, fillDays rebuilds the day list when the month
 * changes, and accept joins both with a fixed year. m_day carries the day across rebuilds, because
 * clearing the list loses its selection.
 */
#include "parameter_edit_settling_date_dlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include <array>

#include "local_calendar.h"
#include "property_date_value.h"
#include "property_settling_date_value.h"

namespace gui {

namespace {

// Days per month of a leap year: a settling date may fall on 29 February.
constexpr std::array<int, 12> kDaysInMonth = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Has to be a leap year, or the 29 February offered by kDaysInMonth would not exist.
constexpr int kSettlingYear = 2000;

} // namespace

CParameterEditSettlingDateDlg::CParameterEditSettlingDateDlg(QWidget* pParent)
    : CParameterEditDlg("Edit parameter", pParent), m_pDay(new QComboBox), m_pMonth(new QComboBox)
{
    m_pDay->setObjectName("day");
    m_pMonth->setObjectName("month");
    for (const auto name : g_monthNames)
        m_pMonth->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    auto* form = new QFormLayout;
    form->addRow("Day:", m_pDay);
    form->addRow("Month:", m_pMonth);
    fieldLayout()->addLayout(form);

    connect(m_pMonth, &QComboBox::currentIndexChanged, this, [this] { fillDays(); });
    connect(m_pDay, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Clearing the list reports index -1, which must not become day 0.
        if (index >= 0)
            m_day = index + 1;
    });
}

void CParameterEditSettlingDateDlg::initDialog()
{
    if (const auto calendar = toLocalCalendar(m_value)) {
        m_month = calendar->tm_mon + 1;
        m_day = calendar->tm_mday;
    }
    {
        // Blocked so that fillDays runs just once, from the call below. That call is needed
        // because an unchanged index emits no signal and would leave the day list empty.
        const QSignalBlocker quiet(m_pMonth);
        m_pMonth->setCurrentIndex(m_month - 1);
    }
    fillDays();
    m_pDay->setEnabled(!isReadOnly());
    m_pMonth->setEnabled(!isReadOnly());
}

void CParameterEditSettlingDateDlg::fillDays()
{
    const int month = m_pMonth->currentIndex() + 1;
    if (month < 1)
        return;
    const int days = kDaysInMonth[static_cast<std::size_t>(month - 1)];
    // Saved before the refill: adding the first item to the empty list selects it, and the index
    // handler then sets m_day to 1.
    const int day = m_day;
    m_pDay->clear();
    for (int d = 1; d <= days; ++d)
        m_pDay->addItem(QString::number(d));
    // A day the new month lacks becomes 1, not the month's last day: 31 January turns into 1
    // February.
    m_day = day > days ? 1 : day;
    m_pDay->setCurrentIndex(m_day - 1);
}

std::string CParameterEditSettlingDateDlg::getValueText() const
{
    return CPropertyDateValue::formatDateTime(m_value);
}

void CParameterEditSettlingDateDlg::accept()
{
    if (isReadOnly()) {
        QDialog::accept();
        return;
    }
    const int day = m_pDay->currentIndex() + 1;
    const int month = m_pMonth->currentIndex() + 1;
    if (const auto chosen = fromLocalCalendar(kSettlingYear, month, day, 0, 0, 0)) {
        m_day = day;
        m_month = month;
        m_value = *chosen;
    }
    QDialog::accept();
}

} // namespace gui

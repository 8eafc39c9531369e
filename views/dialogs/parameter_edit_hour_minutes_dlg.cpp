/*
 * Edits a duration held in minutes as separate hour and minute fields, with arrows and clickable
 * limits. Text changes, typed or from the arrows, run through onTextChanged, which tidies both
 * fields and, when both limits are set, pulls the total between them. m_correcting is raised
 * around writes that must not be corrected in turn. accept turns the fields into m_value, and
 * getValueText gives the total once m_accepted is set.
 */
#include "parameter_edit_hour_minutes_dlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

#include "clickable_label.h"
#include "number_text.h"

namespace gui {

namespace {

constexpr int kMinutesPerHour = 60;
constexpr int kLastMinute = 59;
// Seven digits per field keep hours × 60 + minutes within an int.
constexpr int kFieldDigits = 7;
// The largest total is 9,999,999 × 60 + 9,999,999 = 609,999,939, against an int limit of
// 2,147,483,647.
constexpr std::int64_t kFieldMaximum = 9'999'999;

QLineEdit* makeField(const char* name)
{
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setMaxLength(kFieldDigits);
    // The pattern also matches an empty text, so the user can clear the field; onTextChanged then
    // puts a 0 there.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), field));
    return field;
}

QToolButton* makeArrow(const char* name, Qt::ArrowType arrow)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    return button;
}

/// The field's number; the field holds at most seven digits.
std::int64_t readField(const QLineEdit* pField)
{
    return std::clamp<std::int64_t>(textToInt64(pField->text().toStdString()), 0, kFieldMaximum);
}

void setFieldText(QLineEdit* pField, const QString& text)
{
    // setText moves the cursor to the end and drops the selection, so an unchanged text is not
    // written again.
    if (pField->text() != text)
        pField->setText(text);
}

/// An empty field shows 0, and a number loses its leading zeros.
void normaliseField(QLineEdit* pField)
{
    QString text = pField->text();
    while (text.size() > 1 && text.startsWith('0'))
        text.remove(0, 1);
    if (text.isEmpty())
        text = "0";
    setFieldText(pField, text);
}

// Pads both parts to two digits, so 1 hour 5 minutes reads 01:05; a limit that is not set gives an
// empty label.
QString limitText(const CParameterEditHourMinutesDlg::CHourMinutes& limit)
{
    if (!limit.set)
        return {};
    return QString("%1:%2").arg(limit.hours, 2, 10, QChar('0')).arg(limit.minutes, 2, 10, QChar('0'));
}

} // namespace

// Splits a count of minutes, so 135 becomes 2 hours and 15 minutes. A negative total means no
// value: set turns false and the other fields keep what they held.
void CParameterEditHourMinutesDlg::CHourMinutes::setTotal(int total)
{
    if (total < 0) {
        set = false;
        return;
    }
    totalMinutes = total;
    hours = total / kMinutesPerHour;
    minutes = total % kMinutesPerHour;
    set = true;
}

CParameterEditHourMinutesDlg::CParameterEditHourMinutesDlg(QWidget* pParent)
    : CParameterEditDlg("Change Hour:Minutes parameter", pParent), m_pHours(makeField("hours")),
      m_pMinutes(makeField("minutes")), m_pHoursUp(makeArrow("hoursUp", Qt::UpArrow)),
      m_pHoursDown(makeArrow("hoursDown", Qt::DownArrow)), m_pMinutesUp(makeArrow("minutesUp", Qt::UpArrow)),
      m_pMinutesDown(makeArrow("minutesDown", Qt::DownArrow)), m_pMaximumLabel(new CClickableLabel),
      m_pMinimumLabel(new CClickableLabel)
{
    // Editing has to be enabled by the caller with setReadOnly(false) before the dialog opens.
    setReadOnly(true);
    m_pMaximumLabel->setObjectName("maximum");
    m_pMinimumLabel->setObjectName("minimum");
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Hour:"), 0, 0);
    grid->addWidget(m_pHours, 0, 1);
    grid->addWidget(m_pHoursUp, 0, 2);
    grid->addWidget(m_pHoursDown, 0, 3);
    grid->addWidget(new QLabel("Minutes:"), 1, 0);
    grid->addWidget(m_pMinutes, 1, 1);
    grid->addWidget(m_pMinutesUp, 1, 2);
    grid->addWidget(m_pMinutesDown, 1, 3);
    grid->addWidget(new QLabel("Max (hh:mm)"), 2, 0);
    grid->addWidget(m_pMaximumLabel, 2, 1);
    grid->addWidget(new QLabel("Min (hh:mm)"), 3, 0);
    grid->addWidget(m_pMinimumLabel, 3, 1);
    fieldLayout()->addLayout(grid);

    connect(m_pHours, &QLineEdit::textChanged, this, [this] { onTextChanged(); });
    connect(m_pMinutes, &QLineEdit::textChanged, this, [this] { onTextChanged(); });
    connect(m_pHoursUp, &QToolButton::clicked, this, [this] { stepField(m_pHours, +1); });
    connect(m_pHoursDown, &QToolButton::clicked, this, [this] { stepField(m_pHours, -1); });
    connect(m_pMinutesUp, &QToolButton::clicked, this, [this] { stepField(m_pMinutes, +1); });
    connect(m_pMinutesDown, &QToolButton::clicked, this, [this] { stepField(m_pMinutes, -1); });
    connect(m_pMaximumLabel, &CClickableLabel::clicked, this, [this] { takeLimit(m_maximum); });
    connect(m_pMinimumLabel, &CClickableLabel::clicked, this, [this] { takeLimit(m_minimum); });
}

void CParameterEditHourMinutesDlg::initDialog()
{
    m_correcting = true; // the value is shown as it is
    if (m_value.set)
        showHoursMinutes(m_value);
    else if (m_minimum.set)
        showHoursMinutes(m_minimum);
    else
        showHoursMinutes(CHourMinutes{});
    m_correcting = false;
    m_pMaximumLabel->setText(limitText(m_maximum));
    m_pMinimumLabel->setText(limitText(m_minimum));
    // The casts give the list a single element type; mixed QLineEdit and QToolButton pointers
    // would not compile here.
    for (QWidget* control : {static_cast<QWidget*>(m_pHours), static_cast<QWidget*>(m_pMinutes),
                             static_cast<QWidget*>(m_pHoursUp), static_cast<QWidget*>(m_pHoursDown),
                             static_cast<QWidget*>(m_pMinutesUp), static_cast<QWidget*>(m_pMinutesDown)})
        control->setEnabled(!isReadOnly());
    m_pHours->setFocus();
}

void CParameterEditHourMinutesDlg::showHoursMinutes(const CHourMinutes& time)
{
    setFieldText(m_pHours, QString::number(time.hours));
    setFieldText(m_pMinutes, QString::number(time.minutes));
}

void CParameterEditHourMinutesDlg::onTextChanged()
{
    // The corrections below write into the fields; their change notices
    // find nothing more to do.
    if (m_correcting)
        return;
    m_correcting = true;
    normaliseField(m_pMinutes);
    normaliseField(m_pHours);
    if (m_maximum.set && m_minimum.set) {
        std::int64_t minutes = readField(m_pMinutes);
        std::int64_t hours = readField(m_pHours);
        if (minutes > kLastMinute) {
            // A number ending in 0 loses that digit, so 450 becomes 45; another one, such as 75,
            // becomes 59.
            minutes = minutes % 10 == 0 ? minutes / 10 : kLastMinute;
            setFieldText(m_pMinutes, QString::number(minutes));
        }
        // With a maximum of 24:00, 30 hours become 3 here, while 25 stay for the total check
        // below, which then shows the maximum.
        if (hours > m_maximum.hours && hours % 10 == 0) {
            hours /= 10;
            setFieldText(m_pHours, QString::number(hours));
        }
        // Both fields are read again because the steps above may have rewritten them. Limits are
        // compared in total minutes: with a maximum of 10:30, an entry of 10:45 is 645 against 630
        // and turns into 10:30.
        const std::int64_t total = readField(m_pHours) * kMinutesPerHour + readField(m_pMinutes);
        if (total > m_maximum.totalMinutes)
            showHoursMinutes(m_maximum);
        else if (total < m_minimum.totalMinutes)
            showHoursMinutes(m_minimum);
    }
    m_correcting = false;
}

void CParameterEditHourMinutesDlg::stepField(QLineEdit* pField, int step)
{
    if (isReadOnly())
        return;
    const std::int64_t next = std::clamp<std::int64_t>(readField(pField) + step, 0, kFieldMaximum);
    // setText raises textChanged, so a stepped number goes through the same corrections as a typed
    // one.
    pField->setText(QString::number(next));
}

void CParameterEditHourMinutesDlg::takeLimit(const CHourMinutes& limit)
{
    if (isReadOnly() || !limit.set)
        return;
    // Hours and minutes are written one after the other; the flag keeps the passing mix of new
    // hours and old minutes from being checked against the limits.
    m_correcting = true;
    showHoursMinutes(limit);
    m_correcting = false;
}

std::string CParameterEditHourMinutesDlg::getValueText() const
{
    // The text is empty until accept sets m_accepted, which it does not do for a read-only dialog
    // without a value.
    return m_accepted ? formatSigned(m_value.totalMinutes) : std::string();
}

void CParameterEditHourMinutesDlg::accept()
{
    if (isReadOnly()) {
        // The fields may show the minimum in place of an unset value.
        m_accepted = m_value.set;
        QDialog::accept();
        return;
    }
    const std::int64_t hours = readField(m_pHours);
    const std::int64_t minutes = readField(m_pMinutes);
    m_value.hours = static_cast<int>(hours);
    m_value.minutes = static_cast<int>(minutes);
    // Without both limits the minutes may exceed 59: 1 and 90 give a total of 150, while the hours
    // and minutes members keep 1 and 90.
    m_value.totalMinutes = static_cast<int>(hours * kMinutesPerHour + minutes);
    m_value.set = true;
    m_accepted = true;
    QDialog::accept();
}

} // namespace gui

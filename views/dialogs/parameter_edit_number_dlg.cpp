/*
 * Keeps the value, limits and default as texts and turns them into numbers only to compare, step
 * or place the scroll bar. The setters fill the texts, initDialog shows them, and an edit of the
 * field runs onValueChanged, which moves the bar. A user's action on the bar runs onScrollAction,
 * which writes the field through writeValue. The bar holds a percentage of the range, not the
 * value, so the field is the source of the number. accept checks the trimmed field text before
 * storing it in m_valueText for getValueText.
 */
#include "parameter_edit_number_dlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <limits>

#include "clickable_label.h"
#include "message_service.h"
#include "number_text.h"
#include "parse_locale_number.h"
#include "scaled_number.h"
#include "typed_value_check.h"

namespace gui {

namespace {

constexpr int kScrollTop = 0;
constexpr int kScrollBottom = 100;
// Exactly 10000 still shows its own text; only larger magnitudes get the exponent form.
constexpr double kPlainLimitShown = 10000.0;

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

/// "%5.2e" with an exponent of at least three digits ("2.00e+004").
std::string formatLargeLimit(double number)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%5.2e", number);
    std::string text = buffer;
    const auto e = text.find('e');
    if (e == std::string::npos || e + 2 > text.size())
        return text;
    // Example: 20000 prints as "2.00e+04". The "e" is at index 4, so the digits start at 6 and
    // number 2, and one zero inserted there gives "2.00e+004".
    const std::size_t digits = text.size() - (e + 2);
    if (digits < 3)
        text.insert(e + 2, 3 - digits, '0');
    return text;
}

/// A limit as the dialog shows it: its own text, or for a number beyond
/// ±10000 the short exponent form.
QString shownLimit(const std::string& text)
{
    const auto number = parseLocaleNumber(text);
    if (number && std::fabs(*number) > kPlainLimitShown)
        return QString::fromStdString(formatLargeLimit(*number));
    return QString::fromStdString(text);
}

/// value + step when that stays within [minimum, maximum], without
/// overflowing; none otherwise.
std::optional<std::int64_t> steppedWithin(std::int64_t value, int step, std::int64_t minimum, std::int64_t maximum)
{
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    // The test comes before the addition because signed overflow is undefined behaviour; kMax -
    // step and kMin - step cannot overflow for the sign tested with them.
    if ((step > 0 && value > kMax - step) || (step < 0 && value < kMin - step))
        return std::nullopt;
    const std::int64_t next = value + step;
    // A step past a limit is dropped, not shortened: 95 + 10 with a maximum of 100 gives none, and
    // the value stays 95.
    if (next < minimum || next > maximum)
        return std::nullopt;
    return next;
}

} // namespace

CParameterEditNumberDlg::CParameterEditNumberDlg(QWidget* pParent)
    : CParameterEditDlg("Edit Parameter", pParent), m_pValue(new QLineEdit), m_pScroll(new QScrollBar(Qt::Vertical)),
      m_pMaximum(new CClickableLabel), m_pMinimum(new CClickableLabel), m_pDefault(new CClickableLabel)
{
    m_pValue->setObjectName("value");
    m_pScroll->setObjectName("scroll");
    m_pMaximum->setObjectName("maximum");
    m_pMinimum->setObjectName("minimum");
    m_pDefault->setObjectName("defaultValue");
    m_pDefault->hide();
    m_pScroll->setRange(kScrollTop, kScrollBottom);
    m_pScroll->setPageStep(10);
    m_pScroll->setMinimumHeight(70);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Value:"), 0, 0);
    grid->addWidget(m_pValue, 0, 1);
    grid->addWidget(m_pScroll, 0, 2, 3, 1);
    grid->addWidget(new QLabel("Max"), 1, 0);
    grid->addWidget(m_pMaximum, 1, 1);
    grid->addWidget(new QLabel("Min"), 2, 0);
    grid->addWidget(m_pMinimum, 2, 1);
    grid->addWidget(m_pDefault, 3, 1);
    fieldLayout()->addLayout(grid);

    connect(m_pValue, &QLineEdit::textChanged, this, [this] { onValueChanged(); });
    // actionTriggered reports the user's actions, not setValue, so updateScrollPosition can move
    // the bar without writing back into the field.
    connect(m_pScroll, &QScrollBar::actionTriggered, this, [this](int action) { onScrollAction(action); });
    connect(m_pMaximum, &CClickableLabel::clicked, this, [this] { copyIntoValue(m_maximumText); });
    connect(m_pMinimum, &CClickableLabel::clicked, this, [this] { copyIntoValue(m_minimumText); });
    connect(m_pDefault, &CClickableLabel::clicked, this, [this] {
        if (m_hasDefault)
            copyIntoValue(m_defaultText);
    });
}

// The 64-bit parameter lets int and DWORD share this path, and a DWORD above 2147483647 stays
// positive. The flag belongs to the whole dialog, not to one text: an integer limit set after a
// float value switches stepping and checking to integers, so use setters of one type throughout.
void CParameterEditNumberDlg::setIntegerText(std::string& text, std::int64_t value)
{
    text = formatSigned(value);
    m_integerFormatting = true;
}

void CParameterEditNumberDlg::setFloatText(std::string& text, float value)
{
    text = scaled::formatSevenDigits(value);
    m_integerFormatting = false;
}

void CParameterEditNumberDlg::setDoubleText(std::string& text, double value)
{
    text = formatFixed(value);
    m_integerFormatting = false;
}

void CParameterEditNumberDlg::setValueInt(int value)
{
    setIntegerText(m_valueText, value);
}
void CParameterEditNumberDlg::setValueDWord(DWORD value)
{
    setIntegerText(m_valueText, value);
}
void CParameterEditNumberDlg::setValueFloat(float value)
{
    setFloatText(m_valueText, value);
    // Float limits and defaults do not raise this flag, only the value does. While
    // m_integerFormatting is false it selects Format::Float for steps and TypedNumberKind::Single
    // for the check on OK.
    m_floatFormatting = true;
}
void CParameterEditNumberDlg::setValueDouble(double value)
{
    setDoubleText(m_valueText, value);
}
void CParameterEditNumberDlg::setMinimumInt(int value)
{
    setIntegerText(m_minimumText, value);
}
void CParameterEditNumberDlg::setMinimumDWord(DWORD value)
{
    setIntegerText(m_minimumText, value);
}
void CParameterEditNumberDlg::setMinimumFloat(float value)
{
    setFloatText(m_minimumText, value);
}
void CParameterEditNumberDlg::setMinimumDouble(double value)
{
    setDoubleText(m_minimumText, value);
}
void CParameterEditNumberDlg::setMaximumInt(int value)
{
    setIntegerText(m_maximumText, value);
}
void CParameterEditNumberDlg::setMaximumDWord(DWORD value)
{
    setIntegerText(m_maximumText, value);
}
void CParameterEditNumberDlg::setMaximumFloat(float value)
{
    setFloatText(m_maximumText, value);
}
void CParameterEditNumberDlg::setMaximumDouble(double value)
{
    setDoubleText(m_maximumText, value);
}
void CParameterEditNumberDlg::setDefaultInt(int value)
{
    setIntegerText(m_defaultText, value);
}
void CParameterEditNumberDlg::setDefaultDWord(DWORD value)
{
    setIntegerText(m_defaultText, value);
}
void CParameterEditNumberDlg::setDefaultFloat(float value)
{
    setFloatText(m_defaultText, value);
}
void CParameterEditNumberDlg::setDefaultDouble(double value)
{
    setDoubleText(m_defaultText, value);
}

void CParameterEditNumberDlg::clampValue()
{
    // Text that does not read as a number stays as it is, and a limit that does not parse is not
    // applied. A value of "120" with a maximum of "100" becomes "100".
    const auto value = parseLocaleNumber(m_valueText);
    if (!value)
        return;
    const auto minimum = parseLocaleNumber(m_minimumText);
    const auto maximum = parseLocaleNumber(m_maximumText);
    if (minimum && *value < *minimum)
        m_valueText = m_minimumText;
    else if (maximum && *value > *maximum)
        m_valueText = m_maximumText;
}

std::string CParameterEditNumberDlg::getValueText() const
{
    std::string text = m_valueText;
    for (char& c : text)
        if (c == ',')
            c = '.';
    return text;
}

void CParameterEditNumberDlg::initDialog()
{
    if (!m_hasDefault)
        m_defaultText = "???";
    m_pScroll->setEnabled(!isReadOnly());
    m_pValue->setReadOnly(isReadOnly());
    {
        // Blocked so that filling the field does not run onValueChanged: the stored text appears
        // as given, even with a ",". The bar is therefore placed by the explicit
        // updateScrollPosition call below.
        const QSignalBlocker quiet(m_pValue);
        m_pValue->setText(QString::fromStdString(m_valueText));
    }
    m_pDefault->setText(QString::fromStdString(m_defaultText));
    m_pMaximum->setText(isReadOnly() ? QString() : shownLimit(m_maximumText));
    m_pMinimum->setText(isReadOnly() ? QString() : shownLimit(m_minimumText));
    m_pScroll->setRange(kScrollTop, kScrollBottom);
    updateScrollPosition();
    m_pValue->setFocus();
}

void CParameterEditNumberDlg::onValueChanged()
{
    // Depth 1 is a single write, whose change run must still happen. Depth 2 is the comma
    // replacement made inside such a run, and stopping here ends the chain.
    if (m_ownWrites > 1)
        return;
    std::string text = m_pValue->text().toStdString();
    if (text.find(',') != std::string::npos) {
        for (char& c : text)
            if (c == ',')
                c = '.';
        writeValue(text); // its own change run does the rest
        return;
    }
    // The field keeps what was typed; OK refuses a number beyond the limits.
    updateScrollPosition();
}

void CParameterEditNumberDlg::onScrollAction(int action)
{
    // Qt has already moved the slider position when this signal arrives, but not value(), so this
    // is still the place before the action. It serves as the fallback when the field holds no
    // number.
    const int before = m_pScroll->value();
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: // up: toward the maximum
        stepValue(+1);
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        stepValue(-1);
        break;
    case QAbstractSlider::SliderPageStepSub:
        stepValue(+10);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        stepValue(-10);
        break;
    case QAbstractSlider::SliderToMinimum: // the top
        writeValue(m_maximumText);
        break;
    case QAbstractSlider::SliderToMaximum:
        writeValue(m_minimumText);
        break;
    case QAbstractSlider::SliderMove: {
        const auto maximum = parseLocaleNumber(m_maximumText);
        const auto minimum = parseLocaleNumber(m_minimumText);
        if (maximum && minimum) {
            // Position 0 is the maximum and 100 the minimum: with limits 10 and 50, position 25
            // gives 50 - 40 * 25 / 100 = 40.
            const double value = *maximum - (*maximum - *minimum) * m_pScroll->sliderPosition() / kScrollBottom;
            writeValue(formatNumber(value, m_integerFormatting ? Format::Integer : Format::Fixed));
        }
        break;
    }
    default:
        break;
    }
    // The bar shows the value, not where the action would have moved it.
    const auto position = scrollPositionOf(m_pValue->text().toStdString());
    // Qt takes the slider position as the bar's new value once this handler returns, so setting it
    // here overrides the action's own move. After a step that was dropped, this puts the bar back
    // where the field's number belongs.
    m_pScroll->setSliderPosition(position.value_or(before));
}

void CParameterEditNumberDlg::stepValue(int step)
{
    const std::string text = m_pValue->text().toStdString();
    // Whole numbers step in 64-bit integers, without a detour through double. The branch below
    // needs the value and both limits to parse; otherwise the step does nothing.
    if (m_integerFormatting) {
        const auto next =
            steppedWithin(textToInt64(text), step, textToInt64(m_minimumText), textToInt64(m_maximumText));
        if (next)
            writeValue(formatSigned(*next));
        return;
    }
    const auto value = parseLocaleNumber(text);
    const auto minimum = parseLocaleNumber(m_minimumText);
    const auto maximum = parseLocaleNumber(m_maximumText);
    if (!value || !minimum || !maximum)
        return;
    const double next = *value + step;
    if (next >= *minimum && next <= *maximum)
        writeValue(formatNumber(next, m_floatFormatting ? Format::Float : Format::Fixed));
}

// The labels' click handlers stay connected in a read-only dialog, so the test sits here for all
// of them. The text copied is the full limit, not the rounded form on the label: a maximum of
// 12345 shows as "1.23e+004" but is copied with all its digits.
void CParameterEditNumberDlg::copyIntoValue(const std::string& text)
{
    if (!isReadOnly())
        writeValue(text);
}

// setText runs onValueChanged before it returns, so the counter has to be raised around it. That
// nested run may replace the text, which is why the cursor position is taken from the field and
// not from the parameter.
void CParameterEditNumberDlg::writeValue(const std::string& text)
{
    ++m_ownWrites;
    m_pValue->setText(QString::fromStdString(text));
    m_pValue->setCursorPosition(m_pValue->text().size());
    --m_ownWrites;
}

void CParameterEditNumberDlg::updateScrollPosition()
{
    if (const auto position = scrollPositionOf(m_pValue->text().toStdString()))
        m_pScroll->setValue(*position);
}

std::optional<int> CParameterEditNumberDlg::scrollPositionOf(const std::string& valueText) const
{
    const auto value = parseLocaleNumber(valueText);
    const auto minimum = parseLocaleNumber(m_minimumText);
    const auto maximum = parseLocaleNumber(m_maximumText);
    if (!value || !minimum || !maximum)
        return std::nullopt;
    // Equal limits would divide by zero below; the bar then rests at the top.
    if (*maximum == *minimum)
        return kScrollTop;
    const double position = kScrollBottom * (*maximum - *value) / (*maximum - *minimum);
    // Written as a negation so that a NaN position also ends here, since converting NaN to int is
    // undefined. With limits 0 and 100, a value of 25 gives position 75, while 130 gives -30 and
    // so the top.
    if (!(position >= kScrollTop))
        return kScrollTop;
    if (position > kScrollBottom)
        return kScrollBottom;
    return static_cast<int>(position);
}

std::string CParameterEditNumberDlg::formatNumber(double value, Format format) const
{
    switch (format) {
    case Format::Integer:
        return formatSigned(scaled::truncateToInt64(value));
    case Format::Float:
        return scaled::formatSevenDigits(value);
    case Format::Fixed:
        break;
    }
    return formatFixed(value);
}

TypedNumberKind CParameterEditNumberDlg::numberKind() const
{
    // Asked first, so integer formatting wins even after setValueFloat has raised
    // m_floatFormatting.
    if (m_integerFormatting)
        return TypedNumberKind::Integer;
    return m_floatFormatting ? TypedNumberKind::Single : TypedNumberKind::Double;
}

void CParameterEditNumberDlg::refuse(const std::string& message)
{
    showMessage(message);
    m_pValue->setFocus();
    // With the text selected, the next keystroke replaces the refused number.
    m_pValue->selectAll();
}

void CParameterEditNumberDlg::accept()
{
    // Read-only, OK closes without any check and leaves m_valueText untouched.
    if (isReadOnly()) {
        QDialog::accept();
        return;
    }
    const std::string text = trimmed(m_pValue->text().toStdString());
    // When hasValueCheck() is true, checkValue alone decides and the limits held here are not
    // passed to it. Either way the text checked is the trimmed one that is stored below.
    const TypedValueVerdict verdict =
        hasValueCheck()
            ? checkValue(text)
            : checkTypedNumber(text, numberKind(), parseLocaleNumber(m_minimumText), parseLocaleNumber(m_maximumText),
                               limitsLineOf(m_minimumText, m_maximumText));
    if (!verdict.accepted) {
        refuse(verdict.message);
        return;
    }
    m_valueText = text;
    QDialog::accept();
}

} // namespace gui

#include "parameter_edit_string_dlg.h"

#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "message_service.h"
#include "typed_value_check.h"

namespace gui {

namespace {

// QLineEdit's own largest length.
constexpr int kNoLimit = 32767;

} // namespace

CParameterEditStringDlg::CParameterEditStringDlg(QWidget* pParent)
    : CParameterEditDlg("Edit Parameter", pParent), m_pValue(new QLineEdit)
{
    m_pValue->setObjectName("value");
    fieldLayout()->addWidget(m_pValue);
}

void CParameterEditStringDlg::initDialog()
{
    m_pValue->setReadOnly(isReadOnly());
    const QString text = QString::fromStdString(m_valueText);
    // A limit applies to typing: a stored text longer than it is shown whole.
    const std::optional<int> typed = typedTextLimit(m_maxLength);
    const int limit = typed ? std::max(*typed, static_cast<int>(text.size())) : kNoLimit;
    m_pValue->setMaxLength(limit);
    m_pValue->setText(text);
    m_pValue->setFocus();
    if (m_continueTyping) {
        // Showing the dialog selects the focused field's text; the caret goes
        // after the text once the dialog is up.
        QTimer::singleShot(0, m_pValue, [field = m_pValue] {
            field->deselect();
            field->end(false);
        });
    }
}

void CParameterEditStringDlg::accept()
{
    if (isReadOnly()) {
        QDialog::accept();
        return;
    }
    const std::string typed = m_pValue->text().toStdString();
    const TypedValueVerdict verdict = checkValue(typed);
    if (!verdict.accepted) {
        showMessage(verdict.message);
        m_pValue->setFocus();
        return;
    }
    m_valueText = trimmedTypedText(typed);
    QDialog::accept();
}

} // namespace gui

#pragma once

#include <string>

#include "parameter_edit_dlg.h"

class QLineEdit;

namespace gui {

/// Edits a text in one line. A maximum length n above 1 lets at most n − 1
/// characters be typed; 1 or less sets no limit. OK hands back the text
/// without blanks at its ends.
class CParameterEditStringDlg : public CParameterEditDlg {
    Q_OBJECT

public:
    explicit CParameterEditStringDlg(QWidget* pParent = nullptr);

    void setValueText(const std::string& text) { m_valueText = text; }
    /// Held for the caller; not shown.
    void setDefaultText(const std::string& text) { m_defaultText = text; }
    /// Held; the dialog does not test it.
    void setMinLength(int length) { m_minLength = length; }
    void setMaxLength(int length) { m_maxLength = length; }
    /// Opens with the caret after the value text and nothing selected, so
    /// that typing goes on from a first character the grid passed on.
    void setContinueTyping(bool continueTyping) { m_continueTyping = continueTyping; }

    std::string getValueText() const { return m_valueText; }

    void accept() override;

protected:
    void initDialog() override;

private:
    QLineEdit* m_pValue;
    std::string m_valueText;
    std::string m_defaultText;
    int m_minLength = 0;
    int m_maxLength = 0;
    bool m_continueTyping = false;
};

} // namespace gui

#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "typed_value_check.h"

class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace gui {

/// What every parameter editor shows around its own fields: the title ("ID:
/// Name") centred at the top, the parameter's description in a read-only
/// text box, and OK and Cancel at the bottom. Subclasses put their fields
/// into fieldLayout(). Cancel and Escape close without a value.
class CParameterEditDlg : public QDialog {
    Q_OBJECT

public:
    void setTitle(const std::string& title);
    /// Each "<br>" in the text becomes a line break.
    void setDescription(const std::string& description);
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    /// The rule OK applies to the typed text of the editors the user types
    /// into: a refused text is said why and the editor stays open. Without
    /// one, the editor's own check applies.
    using ValueCheck = std::function<TypedValueVerdict(const std::string& text)>;
    void setValueCheck(ValueCheck check) { m_check = std::move(check); }

protected:
    CParameterEditDlg(const QString& caption, QWidget* pParent);

    QVBoxLayout* fieldLayout() const { return m_pFieldLayout; }
    QDialogButtonBox* buttons() const { return m_pButtons; }

    /// Fills the fields from what the setters gave, each time the dialog
    /// opens (after title and description are shown).
    virtual void initDialog() = 0;

    void showEvent(QShowEvent* pEvent) override;

    bool hasValueCheck() const { return static_cast<bool>(m_check); }
    /// The value check's verdict on `text`; accepted without a check.
    TypedValueVerdict checkValue(const std::string& text) const;

private:
    QLabel* m_pTitle;
    QPlainTextEdit* m_pDescription;
    QVBoxLayout* m_pFieldLayout;
    QDialogButtonBox* m_pButtons;
    QString m_title;
    QString m_description;
    bool m_readOnly = false;
    ValueCheck m_check;
};

} // namespace gui

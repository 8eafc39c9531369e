#pragma once

#include <string>
#include <vector>

#include "parameter_edit_dlg.h"

class QListWidget;

namespace gui {

class CClickableLabel;

/// Edits a choice from a list of texts (enumerations and bits). Opens with
/// the first item that begins with the value text (ignoring case) selected;
/// a double click chooses like OK. OK without a selection keeps the dialog
/// open. Read-only, every change of selection goes back to the value.
class CParameterEditListDlg : public CParameterEditDlg {
    Q_OBJECT

public:
    explicit CParameterEditListDlg(QWidget* pParent = nullptr);

    void setItems(const std::vector<std::string>& items) { m_items = items; }
    void setValueText(const std::string& text) { m_valueText = text; }
    void setDefaultText(const std::string& text) { m_defaultText = text; }
    void setHasDefault(bool hasDefault) { m_hasDefault = hasDefault; }

    /// The chosen item's text (the value text given when nothing was chosen).
    std::string getValueText() const { return m_valueText; }

    void accept() override;

protected:
    void initDialog() override;

private:
    /// Selects the first item beginning with `prefix`, ignoring case; an
    /// empty prefix selects nothing.
    void selectPrefix(const std::string& prefix);
    void onSelectionChanged();

    QListWidget* m_pList;
    CClickableLabel* m_pDefault;
    std::vector<std::string> m_items;
    std::string m_valueText;
    std::string m_defaultText;
    bool m_hasDefault = false;
    bool m_restoring = false;
};

} // namespace gui

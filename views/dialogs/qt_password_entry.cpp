/*
 * Turns one modal dialog run into an optional, so cancelling stays distinct from accepted text.
 */
#include "qt_password_entry.h"

#include <QApplication>

#include "password_dlg.h"

namespace gui {

std::optional<std::string> CQtPasswordEntry::askPassword(int maxLength)
{
    // QPointer becomes null once its widget is destroyed.
    QWidget* parent = m_pParent != nullptr ? m_pParent.data() : QApplication::activeWindow();
    CPasswordDlg dialog(parent);
    dialog.setMaxLength(maxLength);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.getPassword();
}

} // namespace gui

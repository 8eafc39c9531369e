#pragma once

#include <QDialog>

#include <string>

class QLineEdit;

namespace gui {

/// "Enter password": one hidden field for a device password. Set the
/// maximum length (0 or less: no limit) and the starting text before
/// exec(); after QDialog::Accepted getPassword() is the text typed. The
/// dialog keeps the text in memory only; whether an empty text will do is
/// the caller's choice.
class CPasswordDlg : public QDialog {
    Q_OBJECT

public:
    explicit CPasswordDlg(QWidget* pParent = nullptr);

    void setMaxLength(int maxLength);
    int getMaxLength() const { return m_maxLength; }
    void setPassword(const std::string& password);
    const std::string& getPassword() const { return m_password; }

    void accept() override;

    QLineEdit* passwordEdit() const { return m_pEdit; }

private:
    QLineEdit* m_pEdit = nullptr;
    std::string m_password;
    int m_maxLength = 0;
};

} // namespace gui

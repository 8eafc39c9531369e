/*
 * Prompts for a password in a masked line edit. The typed text reaches the dialog's own string
 * only through accept, so Cancel leaves the value from setPassword in place.
 */
#include "password_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace gui {
namespace {

// Qt's own limit of a line edit: what "no limit" means here.
constexpr int kNoLimit = 32767;

} // namespace

CPasswordDlg::CPasswordDlg(QWidget* pParent) : QDialog(pParent), m_pEdit(new QLineEdit)
{
    setWindowTitle("Enter password");
    m_pEdit->setObjectName("password");
    m_pEdit->setEchoMode(QLineEdit::Password);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Password:"));
    row->addWidget(m_pEdit);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // QDialog::accept is virtual, so OK runs the override below, which stores the text before
    // closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_pEdit->setFocus();
}

void CPasswordDlg::setMaxLength(int maxLength)
{
    // Kept as given, so getMaxLength returns 0 or -1 unchanged while the edit gets 32767.
    m_maxLength = maxLength;
    // Qt's maximum length 0 would allow nothing at all.
    m_pEdit->setMaxLength(maxLength > 0 ? maxLength : kNoLimit);
}

void CPasswordDlg::setPassword(const std::string& password)
{
    m_password = password;
    // The edit cuts the text to its maximum length, which is why the limit should be set first.
    m_pEdit->setText(QString::fromStdString(password));
}

void CPasswordDlg::accept()
{
    m_password = m_pEdit->text().toStdString();
    QDialog::accept();
}

} // namespace gui

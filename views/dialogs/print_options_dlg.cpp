/*
 * Offers two print choices as check boxes and copies them into 0 or 1 members when OK is pressed;
 * Cancel skips that copy.
 */
#include "print_options_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace gui {

CPrintOptionsDlg::CPrintOptionsDlg(QWidget* pParent, bool subfoldersAllowed)
    : QDialog(pParent), m_pChangedOnly(new QCheckBox("Changed Parameters Only")),
      m_pAllFolders(new QCheckBox("Print all Folders under this one")), m_subfoldersAllowed(subfoldersAllowed)
{
    setWindowTitle("Print Options");
    m_pChangedOnly->setObjectName("changedOnly");
    m_pAllFolders->setObjectName("allFolders");
    // A new box is unchecked and a disabled one ignores the user, so without subfolders
    // getAllFolders stays 0 unless code checks the box.
    m_pAllFolders->setEnabled(subfoldersAllowed);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pChangedOnly);
    layout->addWidget(m_pAllFolders);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CPrintOptionsDlg::setChangedOnly(int changedOnly)
{
    // Any nonzero value becomes 1, so 5 and -1 both check the box.
    m_changedOnly = changedOnly != 0 ? 1 : 0;
    m_pChangedOnly->setChecked(m_changedOnly != 0);
}

void CPrintOptionsDlg::accept()
{
    m_changedOnly = m_pChangedOnly->isChecked() ? 1 : 0;
    m_allFolders = m_pAllFolders->isChecked() ? 1 : 0;
    QDialog::accept();
}

} // namespace gui

#pragma once

#include <QDialog>

class QCheckBox;

namespace gui {

/// "Print Options": changed parameters only, and all folders under the
/// chosen one (offered only when the print allows subfolders). The members
/// are 0 or 1; OK takes the boxes over, Cancel leaves them.
class CPrintOptionsDlg : public QDialog {
    Q_OBJECT

public:
    CPrintOptionsDlg(QWidget* pParent, bool subfoldersAllowed);

    int getChangedOnly() const { return m_changedOnly; }
    void setChangedOnly(int changedOnly);
    int getAllFolders() const { return m_allFolders; }
    bool areSubfoldersAllowed() const { return m_subfoldersAllowed; }

    void accept() override;

    QCheckBox* changedOnlyBox() const { return m_pChangedOnly; }
    QCheckBox* allFoldersBox() const { return m_pAllFolders; }

private:
    QCheckBox* m_pChangedOnly = nullptr;
    QCheckBox* m_pAllFolders = nullptr;
    int m_changedOnly = 0;
    int m_allFolders = 0;
    bool m_subfoldersAllowed = false;
};

} // namespace gui

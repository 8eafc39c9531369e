#pragma once

#include <QDialog>

class QGroupBox;
class QRadioButton;

namespace gui {

/// "Write to Drive(s) ..." and, in read mode, "Read From Drives ...": one
/// choice between the changed (read: factory setup) parameters and all of
/// them. Set the option before exec(); after QDialog::Accepted getOption()
/// is the choice (0 changed, 1 all).
class CReadWriteOptionDlg : public QDialog {
    Q_OBJECT

public:
    explicit CReadWriteOptionDlg(bool readMode, QWidget* pParent = nullptr);

    void setOption(int option);
    int getOption() const { return m_option; }

    QGroupBox* optionBox() const { return m_pBox; }
    QRadioButton* changedButton() const { return m_pChanged; }
    QRadioButton* allButton() const { return m_pAll; }

private:
    void onOption(bool all);

    QGroupBox* m_pBox = nullptr;
    QRadioButton* m_pChanged = nullptr;
    QRadioButton* m_pAll = nullptr;
    int m_option = 1;
};

} // namespace gui

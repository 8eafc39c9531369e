#pragma once

#include <QDialog>

#include <string>

class QLineEdit;

namespace gui {

/// "Communication Fault Tolerance": the number of failures a transfer
/// accepts. Set it before exec(); after QDialog::Accepted the getter gives
/// what was typed, read as a signed number ("-3" stays -3; a text that is
/// no number gives 0).
class CCommToleranceDlg : public QDialog {
    Q_OBJECT

public:
    explicit CCommToleranceDlg(QWidget* pParent = nullptr);

    void setNumberOfFailures(int number);
    int getNumberOfFailures() const { return m_failures; }

    void accept() override;

    QLineEdit* failuresEdit() const { return m_pFailures; }

    /// A dialog field's text as a signed number: blanks around it allowed,
    /// anything else (or a number beyond int) gives 0.
    static int numberOfText(const std::string& text);

private:
    QLineEdit* m_pFailures = nullptr;
    int m_failures = 0;
};

} // namespace gui

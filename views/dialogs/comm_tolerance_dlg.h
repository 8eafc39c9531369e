#pragma once

#include <QDialog>

#include <optional>
#include <string>

class QLineEdit;

namespace gui {

/// "Communication Fault Tolerance": the number of failures a transfer
/// accepts. Set it before exec(); after QDialog::Accepted the getter gives
/// what was typed, read as a signed number ("-3" stays -3). OK refuses a
/// text that is no whole number of that range with kWholeNumberMessage and
/// the box stays open.
class CCommToleranceDlg : public QDialog {
    Q_OBJECT

public:
    explicit CCommToleranceDlg(QWidget* pParent = nullptr);

    void setNumberOfFailures(int number);
    int getNumberOfFailures() const { return m_failures; }

    void accept() override;

    QLineEdit* failuresEdit() const { return m_pFailures; }

    static constexpr const char* kWholeNumberMessage = "Enter a whole number from -2147483648 to 2147483647.";

    /// A dialog field's text as a signed number: blanks around it allowed;
    /// none for anything else or a number beyond int.
    static std::optional<int> numberOfText(const std::string& text);

private:
    QLineEdit* m_pFailures = nullptr;
    int m_failures = 0;
};

} // namespace gui

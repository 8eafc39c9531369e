/*
 * Edits one failure count as text and hands it back as an int. setNumberOfFailures keeps the
 * stored number and the field in step; typing then touches only the field. OK leads to accept,
 * which runs the text through numberOfText and stores the result only when the whole text is a
 * number, so a refused text or Cancel leaves the getter's value as it was.
 */
#include "comm_tolerance_dlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <charconv>

#include "message_service.h"

namespace gui {

CCommToleranceDlg::CCommToleranceDlg(QWidget* pParent) : QDialog(pParent), m_pFailures(new QLineEdit)
{
    setWindowTitle("Communication Fault Tolerance");
    m_pFailures->setObjectName("failures");
    auto* box = new QGroupBox(" Fault Tolerance ");
    auto* row = new QHBoxLayout(box);
    row->addWidget(new QLabel("Number of Failures"));
    row->addWidget(m_pFailures);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(buttons);
    // accept is virtual, so this reaches the override below, which can keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setNumberOfFailures(m_failures);
}

void CCommToleranceDlg::setNumberOfFailures(int number)
{
    m_failures = number;
    m_pFailures->setText(QString::number(number));
}

void CCommToleranceDlg::accept()
{
    const std::optional<int> number = numberOfText(m_pFailures->text().toStdString());
    if (!number) {
        // Nothing is stored that was not typed: the box stays open.
        showMessage(kWholeNumberMessage);
        m_pFailures->setFocus();
        m_pFailures->selectAll();
        return;
    }
    m_failures = *number;
    QDialog::accept();
}

std::optional<int> CCommToleranceDlg::numberOfText(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    const std::size_t last = text.find_last_not_of(" \t");
    // For " +12 " first is 1 and last is 3, so the range holds "+12" and parsing starts at the
    // "1". A plus before a minus is not skipped, which makes "+-3" fail.
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // from_chars takes no plus sign.
    if (*begin == '+' && end - begin > 1 && begin[1] != '-')
        ++begin;
    int number = 0;
    const auto [stop, error] = std::from_chars(begin, end, number);
    // A stop before end means trailing text, as in "12a" or "3.5".
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return number;
}

} // namespace gui

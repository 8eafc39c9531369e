/*
 * Offers two radio buttons whose result is kept in m_option, not read back from the buttons.
 * setOption stores the value and checks the matching button, while a user's click stores 0 or 1
 * through onOption. Cancel does not restore m_option, so callers need the result of exec() first.
 */
#include "read_write_option_dlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "string_ids.h"
#include "string_table.h"

namespace gui {
namespace {

QString resourceText(unsigned int id)
{
    return QString::fromStdString(loadResourceString(id));
}

} // namespace

// The box and radio buttons start without a parent; the layouts make them descendants of the
// dialog, which then deletes them.
CReadWriteOptionDlg::CReadWriteOptionDlg(bool readMode, QWidget* pParent)
    : QDialog(pParent), m_pBox(new QGroupBox(" Write Option ")),
      m_pChanged(new QRadioButton("Write Changed Parameters")), m_pAll(new QRadioButton("Write All Parameters"))
{
    setWindowTitle("Write to Drive(s) ...");
    if (readMode) {
        setWindowTitle(resourceText(str::kReadCaption));
        m_pBox->setTitle(" " + resourceText(str::kReadGroup) + " ");
        m_pChanged->setText(resourceText(str::kReadFactorySetup));
        m_pAll->setText(resourceText(str::kReadAll));
    }
    m_pBox->setObjectName("option");
    m_pChanged->setObjectName("changed");
    m_pAll->setObjectName("all");
    auto* boxLayout = new QVBoxLayout(m_pBox);
    boxLayout->addWidget(m_pChanged);
    boxLayout->addWidget(m_pAll);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pBox);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // setChecked does not emit clicked, so after setOption(5) "all" is checked and getOption()
    // returns 5 until a click stores 0 or 1.
    connect(m_pChanged, &QRadioButton::clicked, this, [this] { onOption(false); });
    connect(m_pAll, &QRadioButton::clicked, this, [this] { onOption(true); });
    // Checks "all" at first, as m_option starts at 1.
    setOption(m_option);
}

void CReadWriteOptionDlg::setOption(int option)
{
    m_option = option;
    // Any option but 0 means all parameters.
    (option != 0 ? m_pAll : m_pChanged)->setChecked(true);
}

void CReadWriteOptionDlg::onOption(bool all)
{
    m_option = all ? 1 : 0;
}

} // namespace gui

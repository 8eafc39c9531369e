/*
 * Builds the frame around a parameter editor's own fields and refills it on each opening. The
 * setters only store their texts; showEvent copies them into the widgets and then calls the
 * subclass's initDialog, so values have to be set before the dialog is shown. The buttons are
 * connected to the virtual accept and reject, which lets a subclass store its fields in its own
 * accept.
 */
#include "parameter_edit_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace gui {

CParameterEditDlg::CParameterEditDlg(const QString& caption, QWidget* pParent)
    : QDialog(pParent), m_pTitle(new QLabel), m_pDescription(new QPlainTextEdit), m_pFieldLayout(new QVBoxLayout),
      m_pButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel))
{
    setWindowTitle(caption);
    m_pTitle->setObjectName("title");
    m_pTitle->setAlignment(Qt::AlignCenter);
    m_pDescription->setObjectName("description");
    m_pDescription->setReadOnly(true);
    m_pDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pDescription->setFixedHeight(80);
    m_pDescription->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTitle);
    layout->addLayout(m_pFieldLayout);
    layout->addWidget(m_pDescription);
    layout->addWidget(m_pButtons);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CParameterEditDlg::setTitle(const std::string& title)
{
    m_title = QString::fromStdString(title);
}

void CParameterEditDlg::setDescription(const std::string& description)
{
    m_description = QString::fromStdString(description).replace("<br>", "\n");
}

TypedValueVerdict CParameterEditDlg::checkValue(const std::string& text) const
{
    return m_check ? m_check(text) : TypedValueVerdict::accept();
}

void CParameterEditDlg::showEvent(QShowEvent* pEvent)
{
    // A spontaneous show comes from the window system, as when a minimised window is restored;
    // refilling then would overwrite what the user has entered.
    if (!pEvent->spontaneous()) {
        m_pTitle->setText(m_title);
        m_pDescription->setPlainText(m_description);
        initDialog();
    }
    QDialog::showEvent(pEvent);
}

} // namespace gui

/*
 * Builds a window with a read-only list and a Cancel button, and fills the list as its owner
 * passes in text. Cancel, Escape and the close box all end in reject(), which records the request
 * and emits cancelRequested() a single time. The owner can react to that signal or poll
 * isCancelRequested() between steps.
 */
#include "auto_conf_status_rep_dlg.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace gui {

CAutoConfStatusRepDlg::CAutoConfStatusRepDlg(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle("Auto configaration status report");
    auto* group = new QGroupBox("Autoconfiguration status", this);
    m_pList = new QListWidget(group);
    m_pList->setObjectName("statusList");
    m_pList->setSelectionMode(QAbstractItemView::NoSelection);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_pList);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_pCancel = buttons->button(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAutoConfStatusRepDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    resize(460, 300);
}

void CAutoConfStatusRepDlg::addLine(const std::string& text)
{
    const QString line = QString::fromStdString(text);
    int row = 0;
    // Equal lines are stepped over, so a duplicate lands after the earlier one: with "alpha" and
    // "Beta" listed, "ALPHA" goes to row 1.
    while (row < m_pList->count() && QString::compare(m_pList->item(row)->text(), line, Qt::CaseInsensitive) <= 0)
        ++row;
    m_pList->insertItem(row, line);
}

void CAutoConfStatusRepDlg::appendLine(const std::string& text)
{
    m_pList->addItem(QString::fromStdString(text));
}

void CAutoConfStatusRepDlg::repaintNow()
{
    if (isVisible())
        repaint();
    // A click on Cancel is not delivered by this call; it stays queued until events are next
    // processed without this flag.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QStringList CAutoConfStatusRepDlg::lines() const
{
    QStringList texts;
    for (int row = 0; row < m_pList->count(); ++row)
        texts.push_back(m_pList->item(row)->text());
    return texts;
}

// QDialog::reject() is not called, so the window stays visible.
void CAutoConfStatusRepDlg::reject()
{
    // The owner closes the window once the work it reports on has ended.
    if (m_cancelRequested)
        return;
    m_cancelRequested = true;
    m_pCancel->setEnabled(false);
    emit cancelRequested();
}

} // namespace gui

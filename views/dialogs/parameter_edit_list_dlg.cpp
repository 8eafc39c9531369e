/*
 * Lets the user pick one of m_items from a single-selection list. initDialog fills the list and
 * selects the row fitting m_valueText; clicks then change only the list, until accept copies the
 * selected row's text into m_valueText for getValueText. Read-only, onSelectionChanged undoes a
 * change through selectPrefix, and m_restoring marks the dialog's own changes so that they are
 * left alone.
 */
#include "parameter_edit_list_dlg.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "clickable_label.h"

namespace gui {

CParameterEditListDlg::CParameterEditListDlg(QWidget* pParent)
    : CParameterEditDlg("Edit Parameter", pParent), m_pList(new QListWidget), m_pDefault(new CClickableLabel)
{
    m_pList->setObjectName("items");
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pDefault->setObjectName("defaultValue");
    auto* defaultCaption = new QLabel("Factory Default :");
    defaultCaption->hide();
    m_pDefault->hide();
    fieldLayout()->addWidget(m_pList);
    fieldLayout()->addWidget(defaultCaption);
    fieldLayout()->addWidget(m_pDefault);

    connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] { onSelectionChanged(); });
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] {
        if (!isReadOnly())
            accept();
    });
    connect(m_pDefault, &CClickableLabel::clicked, this, [this] { selectPrefix(m_defaultText); });
}

void CParameterEditListDlg::initDialog()
{
    if (!m_hasDefault)
        m_defaultText = "???";
    m_pDefault->setText(QString::fromStdString(m_defaultText));
    // Clearing, filling and selecting can each change the selection; the flag keeps
    // onSelectionChanged out until the list is complete.
    m_restoring = true;
    m_pList->clear();
    for (const auto& item : m_items)
        m_pList->addItem(QString::fromStdString(item));
    selectPrefix(m_valueText);
    m_restoring = false;
    m_pList->setFocus();
}

void CParameterEditListDlg::selectPrefix(const std::string& prefix)
{
    const QString wanted = QString::fromStdString(prefix);
    m_pList->clearSelection();
    if (wanted.isEmpty())
        return;
    for (int row = 0; row < m_pList->count(); ++row) {
        // The first match in list order wins: "On" takes "On delay" if that row stands before
        // "On".
        if (m_pList->item(row)->text().startsWith(wanted, Qt::CaseInsensitive)) {
            m_pList->setCurrentRow(row);
            return;
        }
    }
}

void CParameterEditListDlg::onSelectionChanged()
{
    if (!isReadOnly() || m_restoring)
        return;
    // selectPrefix changes the selection and so re-enters this handler; without the flag the two
    // would call each other again.
    m_restoring = true;
    selectPrefix(m_valueText);
    m_restoring = false;
}

void CParameterEditListDlg::accept()
{
    if (isReadOnly()) {
        QDialog::accept();
        return;
    }
    const auto selected = m_pList->selectedItems();
    if (selected.isEmpty())
        return;
    m_valueText = selected.front()->text().toStdString();
    QDialog::accept();
}

} // namespace gui

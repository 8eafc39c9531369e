#include "folder_name_delegate.h"

#include <QLineEdit>

namespace gui {

CFolderNameDelegate::CFolderNameDelegate(Commit commit, QObject* parent)
    : QStyledItemDelegate(parent), commit_(std::move(commit))
{
}

void CFolderNameDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const auto* line = qobject_cast<QLineEdit*>(editor);
    if (line == nullptr)
        return;
    // The index is copied: a rename may rebuild the view's items.
    const QPersistentModelIndex target(index);
    const QString text = line->text();
    if (commit_ && commit_(target, text) && target.isValid())
        model->setData(target, text, Qt::EditRole);
}

} // namespace gui

#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace gui {

/// The label editor of the tree and the folder lists. A committed text is
/// handed to the view's rename first; the item takes it only when the
/// rename accepts it. Escape commits nothing.
class CFolderNameDelegate : public QStyledItemDelegate {
public:
    /// Returns whether the item may show `text` (the rename went through or
    /// nothing changed).
    using Commit = std::function<bool(const QModelIndex& index, const QString& text)>;

    CFolderNameDelegate(Commit commit, QObject* parent);

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    Commit commit_;
};

} // namespace gui

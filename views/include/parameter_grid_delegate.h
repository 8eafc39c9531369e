#pragma once

#include <QStyledItemDelegate>

namespace gui {

class CParameterFolderWindow;

/// The in-place editors of a parameter grid: a non-editable drop-down list
/// for enumerated cells, a line edit for the others. Committing hands the
/// text to the grid's onEndEditCell instead of writing the model; Escape
/// closes the editor without it.
class CParameterGridDelegate : public QStyledItemDelegate {
public:
    CParameterGridDelegate(CParameterFolderWindow& grid, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    CParameterFolderWindow& grid_;
};

} // namespace gui

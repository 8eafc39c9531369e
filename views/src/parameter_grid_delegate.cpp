/*
 * Supplies the in-place editors of the parameter grid: a drop-down list for combo cells, Qt's
 * default editor for the rest. Qt calls createEditor, then setEditorData to load the cell's text,
 * and setModelData to commit it. The grid chooses the kind of editor and receives the result, so
 * the model is not written here. Model rows count from 0 and the grid's from 1, hence the row + 1
 * in calls to the grid; columns pass unchanged.
 */
#include "parameter_grid_delegate.h"

#include <QComboBox>
#include <QLineEdit>

#include "command_router.h"
#include "parameter_folder_window.h"

namespace gui {

CParameterGridDelegate::CParameterGridDelegate(CParameterFolderWindow& grid, QObject* parent)
    : QStyledItemDelegate(parent), grid_(grid)
{
}

QWidget* CParameterGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    const QStringList options = grid_.getComboOptions(index.row() + 1, index.column());
    if (grid_.isComboCell(index.row() + 1, index.column())) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        combo->addItems(options);
        return combo;
    }
    // Only a line edit can take the grid's typing limit; a cell without a limit keeps the editor's
    // own maximum.
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        if (const auto limit = grid_.inPlaceTypingLimit(index.row() + 1, index.column()))
            line->setMaxLength(*limit);
    }
    return editor;
}

void CParameterGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentText(index.data().toString());
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // A limit applies to typing: a held text longer than it is shown
        // whole.
        const QString text = index.data().toString();
        // Raised before the base class fills the editor, because QLineEdit cuts text to its
        // maximum length: with a limit of 8 and a held text of 12 characters, the limit becomes
        // 12.
        if (text.size() > line->maxLength())
            line->setMaxLength(static_cast<int>(text.size()));
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void CParameterGridDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    QString text;
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        text = combo->currentText();
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        text = line->text();
    try {
        grid_.onEndEditCell(index.row() + 1, index.column(), text.toStdString());
    } catch (...) {
        // The edit ends without storing and the grid is not left editing;
        // the user learns why as from a failed command.
        CCommandRouter::showFailure(std::current_exception());
    }
}

} // namespace gui

#pragma once

#include <QAbstractItemView>
#include <QTimer>

#include <memory>
#include <string>

class QEvent;

namespace gui {

class CParameter;
class CParameterFolderWindow;
class CProperty;

/// Edits the setup cells of a parameter grid: the editor dialog of the
/// value's class (the document's inline switch off) and the end of an
/// in-place edit. The row's parameter comes from the grid's row map; a row
/// whose meter is gone ("N/A") is never edited.
///
/// Both paths hand the text to one step, acceptText, before the cell shows
/// it and the grid's onCellEdited stores it into the parameter; that step is
/// the one place that decides what text may be stored.
class CGridEditorLauncher {
public:
    explicit CGridEditorLauncher(CParameterFolderWindow& grid);

    enum class DialogStart {
        /// This trigger opens no dialog; the view goes on as it would.
        NotOpened,
        /// A click on the selected cell: the dialog opens once the
        /// double-click time has passed without a double click.
        Waiting,
        /// The dialog ran (whatever its outcome).
        Opened,
    };
    /// Dialog mode (the inline switch off): what one of the view's edit
    /// triggers on the cell at `index` does. A dialog opens only for the
    /// triggers the grid takes: Enter, a typed character, a double click,
    /// a click on a cell that was already selected (not the release that
    /// ends a double click).
    DialogStart startDialog(const QModelIndex& index, QAbstractItemView::EditTrigger trigger, const QEvent* event);

    /// Opens the editor of the cell's value (setup columns "Setup 1" to
    /// "Setup 4" only); `character` is 13 for Enter, 1 for a click, else the
    /// typed character. With OK on a writable parameter the accepted text
    /// turns the cell and the one to its right red, marks the parameter out
    /// of step and is stored. Returns whether it was.
    bool editInDialog(int row, int column, int character);

    /// An in-place editor ended with `text`: a setup cell shows the accepted
    /// text, any other cell `text`; then the grid stores the cell. A changed
    /// setup value turns the cell and the one to its right red and marks the
    /// parameter out of step.
    void endInPlaceEdit(int row, int column, const std::string& text);

    /// Forgets a dialog that a click was about to open (the grid lets go of
    /// its folder).
    void cancelPendingDialog() { delayedDialog_.stop(); }

private:
    /// 13 for Enter, the typed character for a key, else 1 (a click).
    static int editCharacter(const QEvent* event);
    bool opensDialog(const QModelIndex& index, QAbstractItemView::EditTrigger trigger,
                     QAbstractItemView::EditTrigger previous, int character) const;
    /// The parameter a data row shows, or null (heading, "N/A" row).
    CParameter* parameterOfRow(int row) const;
    /// A copy of `held` that took `text` through its value class
    /// (conversion and limits); a refused text shows "Error setting value!"
    /// and leaves the copy at the held value.
    static std::unique_ptr<CProperty> acceptText(const CProperty& held, const std::string& text);
    /// The cell and the one to its right turn red and the parameter is out
    /// of step until it is written or read again.
    void showOutOfStep(CParameter& parameter, int row, int column);

    CParameterFolderWindow& grid_;
    QAbstractItemView::EditTrigger lastTrigger_ = QAbstractItemView::NoEditTriggers;
    QTimer delayedDialog_;
};

} // namespace gui

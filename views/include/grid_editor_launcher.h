#pragma once

#include <QAbstractItemView>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "typed_value_check.h"

class QEvent;

namespace gui {

class CParameter;
class CParameterFolderWindow;
class CProperty;

/// Edits the setup cells of a parameter grid: the editor dialog of the
/// value's class (the document's inline switch off) and the end of an
/// in-place edit. The row's parameter comes from the grid's row map; a row
/// whose meter is gone ("N/A") and a masked setup ("********", its value
/// not read yet) are never edited.
///
/// Both paths read the text by the one rule (readTypedValue): the number
/// dialog and the text dialog at their OK, staying open on a refusal, the
/// other dialogs and the in-place editor once they end. The grid's
/// onCellEdited stores the value the rule accepted, never a display text,
/// and the cell then shows what the project holds. A refused text is
/// said why (the editors' messages, "Error setting value!" for what the
/// value class itself refuses), stores nothing and leaves the cell showing
/// what the project holds. An edit that fails after that shows the failure
/// as a command's failure is shown, and the cell again what the project
/// holds.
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

    /// An in-place editor ended with `text`: a setup cell takes the accepted
    /// text, any other cell `text`; then the grid stores the cell. A changed
    /// setup value turns the cell and the one to its right red and marks the
    /// parameter out of step.
    void endInPlaceEdit(int row, int column, const std::string& text);

    /// Forgets a dialog that a click was about to open (the grid lets go of
    /// its folder).
    void cancelPendingDialog() { delayedDialog_.stop(); }

    /// Whether the cell is a masked setup cell, which takes no edit.
    bool isMaskedCell(int row, int column) const;

    /// How many characters an in-place editor of the cell takes: a text
    /// value's limit as its dialog has it; none for other cells.
    std::optional<int> typingLimit(int row, int column) const;

private:
    /// 13 for Enter, the typed character for a key, else 1 (a click).
    static int editCharacter(const QEvent* event);
    bool opensDialog(const QModelIndex& index, QAbstractItemView::EditTrigger trigger,
                     QAbstractItemView::EditTrigger previous, int character) const;
    /// The parameter a data row shows, or null (heading, "N/A" row).
    CParameter* parameterOfRow(int row) const;
    bool editInDialogUnguarded(int row, int column, int character);
    void endInPlaceEditUnguarded(int row, int column, const std::string& text);
    /// A failure of an edit is shown as a command's failure is; the cell
    /// shows again what the project holds.
    void reportFailedEdit(int row, int column, std::exception_ptr failure);
    /// The one check before anything is stored: the typed-value check of the
    /// parameter's setup (the editors' messages), then a copy of `held` that
    /// takes `text` through its value class (conversion and limits, "Error
    /// setting value!"). Null, with the refusal shown, for a refused text.
    static std::optional<TypedValue> acceptText(CParameter& parameter, CProperty& held, const std::string& text);
    /// The grid stores the accepted value; the cell shows what the project
    /// then holds, in the out-of-step colour, and so do the cells that
    /// follow the parameter.
    void storeEdit(CParameter& parameter, int row, int column, const TypedValue& value);
    /// The cell and the one to its right turn red and the parameter is out
    /// of step until it is written or read again.
    void showOutOfStep(CParameter& parameter, int row, int column);

    CParameterFolderWindow& grid_;
    QAbstractItemView::EditTrigger lastTrigger_ = QAbstractItemView::NoEditTriggers;
    QTimer delayedDialog_;
};

} // namespace gui

#pragma once

namespace gui {

class CParameterFolderWindow;

/// Copy and Paste of a parameter grid's rows through the program's own
/// clipboard. Copy takes each selected row's parameter from the grid's row
/// map, so rows of meters that share an ID copy their own values; a paste
/// into a custom folder goes to the copied meter's own entry (see
/// CCustomParameterFolder::pasteFromClipboard).
class CGridClipboard {
public:
    explicit CGridClipboard(CParameterFolderWindow& grid) : grid_(grid) {}

    /// Copy (32776): a parameter container of the selected rows replaces the
    /// clipboard's content.
    void copy();
    /// A selected cell lies in a row other than the heading row.
    bool canCopy() const;
    /// Paste (32936): the shown folder pastes the clipboard's parameters and
    /// refills the grid; then the grid takes the focus. A paste that stopped
    /// at a refused value also refills the grid and takes the focus, then
    /// throws the refusal (CSetupValueRefused) for the caller to show.
    void paste();
    /// The clipboard holds a parameter container with at least one entry.
    bool canPaste() const;

private:
    CParameterFolderWindow& grid_;
};

} // namespace gui

#include "grid_clipboard.h"

#include <algorithm>
#include <vector>

#include "copy_paste_clipboard.h"
#include "copy_paste_parameter_container.h"
#include "parameter_folder.h"
#include "parameter_folder_window.h"

namespace gui {

void CGridClipboard::copy()
{
    if (CParameterFolder* folder = grid_.getFolder())
        folder->copySelection(grid_, grid_.rowMap());
}

bool CGridClipboard::canCopy() const
{
    const std::vector<int> rows = grid_.getSelectedRows();
    return std::any_of(rows.begin(), rows.end(), [](int row) { return row != 0; });
}

void CGridClipboard::paste()
{
    CParameterFolder* folder = grid_.getFolder();
    if (folder == nullptr)
        return;
    try {
        folder->pasteFromClipboard(grid_);
    } catch (...) {
        // A paste that stopped refreshed the grid for what went in; the
        // grid takes the focus back before the caller shows why it stopped.
        CParameterFolderWindow::refillOtherOpenGrids(grid_);
        grid_.activate();
        throw;
    }
    // The pasted values, out of step, and the texts that follow them show in
    // every open grid.
    CParameterFolderWindow::refillOtherOpenGrids(grid_);
    grid_.activate();
}

bool CGridClipboard::canPaste() const
{
    const auto* container = dynamic_cast<CCopyPasteParameterContainer*>(copyPasteClipboard().getContainer());
    return container != nullptr && !container->getEntries().empty();
}

} // namespace gui

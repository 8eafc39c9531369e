#pragma once

#include "transfer_grid_window.h"

namespace gui {

/// The grid of a custom parameter folder (class exactly
/// CCustomParameterFolder), whose rows the user pasted from the grids of one
/// meter or several. Reads ask nothing first and request write-only
/// parameters too; writes send the selected setups as they are. Delete
/// removes the selected rows from the folder (never the devices' own
/// parameters), without a question.
class CCustomParameterFolderWindow : public CTransferGridWindow {
public:
    explicit CCustomParameterFolderWindow(QWidget* parent = nullptr) : CTransferGridWindow(parent) {}

    QWidget* createView(QWidget* parent, IFolder* folder) override;
    void onCellEdited(int row, int column, const TypedValue& value) override;

    /// A row other than the heading row alone is selected.
    bool hasRowSelection() const;
    /// Removes each selected row's parameter once, marks the project
    /// modified and refills the grid.
    void removeSelectedParameters();

protected:
    bool identifiesBeforeRead() const override { return false; }
    bool readsWriteOnly() const override { return true; }
    std::string readTitle() const override;
    bool reportsReadingDone() const override { return false; }
    MessageIcon limitsQuestionIcon() const override { return MessageIcon::Error; }
    bool filtersWrites() const override { return false; }

    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace gui

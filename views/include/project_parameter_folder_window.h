#pragma once

#include "transfer_grid_window.h"

namespace gui {

/// The grid of a device's "All Parameters" folder and of its parameter-group
/// folders (class exactly CProjectParameterFolder). Before a read or write
/// the device's identification is checked; reads leave out write-only
/// parameters and report how many; writes go through the folder's write
/// filter. Adds "&Filter Parameter ...", which only says that it is not
/// provided.
class CProjectParameterFolderWindow : public CTransferGridWindow {
public:
    static constexpr const char* kNotImplemented =
        "void CProjectParameterFolderWindow::onFilterParameter() is not implemented";

    explicit CProjectParameterFolderWindow(QWidget* parent = nullptr) : CTransferGridWindow(parent) {}

    QWidget* createView(QWidget* parent, IFolder* folder) override;
    void onCellEdited(int row, int column, const TypedValue& value) override;
    void onFilterParameter();

    bool onCommand(CommandId id) override;
    bool onUpdateCommand(CommandId id, CCommandState& state) override;

protected:
    bool identifiesBeforeRead() const override { return true; }
    bool readsWriteOnly() const override { return false; }
    std::string readTitle() const override;
    bool reportsReadingDone() const override { return true; }
    MessageIcon limitsQuestionIcon() const override { return MessageIcon::Question; }
    bool filtersWrites() const override { return true; }
};

} // namespace gui

#pragma once

#include "ifolder_visitor.h"
#include "menu_model.h"

namespace gui {

/// Builds the "&New" popup of a context menu for the folder that was clicked:
/// the folder accepts the visitor, then applyToMenu puts the popup into the
/// context menu's model. Which kinds of folder can be made below a folder
/// depends on its class; the project folder's menu also offers the device
/// aliases. The commands of the popup are the document's.
class CNewFolderVisitor : public IFolderVisitor {
public:
    void visitProjectFolder(CProjectFolder& folder) override;
    void visitProjectDriveFolder(CProjectDriveFolder& folder) override;
    void visitCustomParameterFolder(CCustomParameterFolder& folder) override;
    void visitProjectParameterFolder(CProjectParameterFolder& folder) override;
    void visitGenericFolder(CGenericFolder& folder) override;
    void visitFileFolder(CFileFolder& folder) override;
    void visitModbusDriverFolder(CModbusDriverFolder& folder) override;

    /// The popup's items, in order.
    const CMenuModel& getPopup() const { return popup_; }
    bool isNewGreyed() const { return newGreyed_; }
    bool isShowAliases() const { return showAliases_; }

    /// Replaces the item with command "New" (32823) by the popup "&New"
    /// (greyed when nothing can be made here); when the aliases are shown,
    /// puts a separator and "Show Device Aliases" (32780) right after it. A
    /// menu without a "New" item only gets the aliases item, at position 1.
    void applyToMenu(CMenuModel& contextMenu) const;

private:
    void offer(CMenuModel items, bool showAliases);
    void disableNew();

    CMenuModel popup_;
    bool newGreyed_ = false;
    bool showAliases_ = false;
};

} // namespace gui

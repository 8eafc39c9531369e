#pragma once

#include "menu_model.h"

class QMenu;
class QWidget;

namespace gui {

class CCommandRouter;
class IFolder;

/// The context menus of the tree and the folder lists, by resource number.
CMenuModel treeFileFolderMenu(); // 203
CMenuModel listContextMenu();    // 204, no entry selected
CMenuModel listEntryMenu();      // 205, an entry selected
CMenuModel treeContextMenu();    // 206
CMenuModel fileFolderMenu();     // 208, no link selected
CMenuModel fileFolderItemMenu(); // 209, a link selected
CMenuModel driverFolderMenu();   // 211

/// Puts the popup of folder kinds that may be made in `folder` in place of
/// the menu's "New" item (the new-folder visitor's choice).
void applyNewFolderPopup(CMenuModel& menu, IFolder& folder);

/// A QMenu of the model: every item carries its command id (property
/// "commandId") and is enabled when the model does not grey it and the
/// router's targets enable it now. Without a router only the model's greying
/// counts. The items run nothing by themselves: popUpContextMenu
/// (context_menu_popup.h) shows the menu and runs the command chosen. The
/// menu belongs to `parent`.
QMenu* buildContextMenu(const CMenuModel& model, CCommandRouter* router, QWidget* parent);

} // namespace gui

/*
 * Builds the context menus of the tree and the folder panes in two steps. The functions that
 * return a CMenuModel describe the entries as plain data, and buildContextMenu turns such a model
 * into a QMenu. Between the two a caller may still change the model, as applyNewFolderPopup does.
 * The finished actions carry a command number and an enabled state; nothing here connects them to
 * a handler, so whoever shows the menu has to run the chosen command.
 */
#include "folder_context_menus.h"

#include <QAction>
#include <QMenu>

#include "command_ids.h"
#include "command_router.h"
#include "ifolder.h"
#include "new_folder_visitor.h"

namespace gui {
namespace {

CMenuItem item(const char* text, CommandId id)
{
    return CMenuItem::command(text, id);
}

CMenuItem separator()
{
    return CMenuItem::makeSeparator();
}

// Calls itself for submenus, so entries may nest. The router may be null; then the greyed flag
// alone decides what is enabled.
void addItems(QMenu& menu, const CMenuModel& model, CCommandRouter* router)
{
    for (const CMenuItem& entry : model) {
        if (entry.separator) {
            menu.addSeparator();
            continue;
        }
        const QString text = QString::fromStdString(entry.text);
        // An entry marked as popup becomes a submenu even when it has no items, and is then shown
        // disabled instead of turning into a command.
        if (entry.popup || !entry.items.empty()) {
            QMenu* popup = menu.addMenu(text);
            addItems(*popup, entry.items, router);
            popup->setEnabled(!entry.greyed && !entry.items.empty());
            continue;
        }
        QAction* action = menu.addAction(text);
        // This number is the action's link back to its command.
        action->setProperty("commandId", entry.id);
        // A greyed entry is not looked up in the router, so the router cannot enable it again.
        bool enabled = !entry.greyed;
        if (router != nullptr && enabled)
            enabled = router->action(entry.id)->isEnabled();
        action->setEnabled(enabled);
    }
}

} // namespace

CMenuModel treeFileFolderMenu()
{
    return {item("New", cmd::kNew),
            separator(),
            item("Insert &Link...", cmd::kInsertLink),
            separator(),
            item("Delete", cmd::kDelete),
            item("Rename", cmd::kRename)};
}

CMenuModel listContextMenu()
{
    return {item("New", cmd::kNew), separator(), item("Cut", cmd::kCut), item("Copy", cmd::kCopy),
            item("Paste", cmd::kPaste)};
}

CMenuModel listEntryMenu()
{
    return {item("Explore", cmd::kExplore), separator(), item("Delete", cmd::kDelete), item("Rename", cmd::kRename)};
}

CMenuModel treeContextMenu()
{
    return {item("New", cmd::kNew),
            separator(),
            item("Read from Device", cmd::kReadFromDevice),
            item("Write to Device", cmd::kWriteToDevice),
            item("Read value limits", cmd::kReadValueLimits),
            separator(),
            item("Copy", cmd::kCopy),
            item("Paste", cmd::kPaste),
            separator(),
            item("Delete", cmd::kDelete),
            item("Rename", cmd::kRename),
            separator(),
            item("Properties", cmd::kProperties),
            separator(),
            item("Print selected parameters", cmd::kPrintSelected),
            item("Export parameters to file", cmd::kExportParameters)};
}

CMenuModel fileFolderMenu()
{
    CMenuItem insertFile = item("Insert &File...", cmd::kInsertFile);
    // Greyed in the model, so the entry stays disabled whatever state the router holds for the
    // command.
    insertFile.greyed = true;
    return {item("Insert &Link...", cmd::kInsertLink), insertFile};
}

CMenuModel fileFolderItemMenu()
{
    return {item("&Open", cmd::kOpenLink), item("&Print", cmd::kPrintLink), separator(),
            item("&Delete", cmd::kDeleteLink)};
}

CMenuModel driverFolderMenu()
{
    return {item("Scan Network", cmd::kScanNetwork), item("Configure Driver", cmd::kConfigureDriver)};
}

// Has to run before buildContextMenu, because it changes the model and not a finished QMenu.
void applyNewFolderPopup(CMenuModel& menu, IFolder& folder)
{
    CNewFolderVisitor visitor;
    folder.accept(visitor);
    visitor.applyToMenu(menu);
}

// The new menu is a child of parent and goes with it, unless the caller detaches or deletes it
// sooner.
QMenu* buildContextMenu(const CMenuModel& model, CCommandRouter* router, QWidget* parent)
{
    // Comes first because addItems copies the enabled state of an action once and does not follow
    // later changes.
    if (router != nullptr)
        router->updateActions();
    auto* menu = new QMenu(parent);
    addItems(*menu, model, router);
    return menu;
}

} // namespace gui

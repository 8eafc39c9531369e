/*
 * Decides what the "New" entry of a folder's context menu offers. Visiting a folder records a set
 * of items, or a greyed entry with none, and whether the device aliases command is wanted.
 * applyToMenu then writes that state into a menu, so the visit has to come first. Each visit
 * replaces the whole state, and the last one counts.
 */
#include "new_folder_visitor.h"

#include <algorithm>

#include "command_ids.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {
namespace {

CMenuItem flowMeterItem()
{
    return CMenuItem::command(loadResourceString(str::kNewFlowMeterItem), cmd::kNewFlowMeter);
}
CMenuItem deviceFolderItem()
{
    return CMenuItem::command(loadResourceString(str::kNewDeviceFolderItem), cmd::kNewDeviceFolder);
}
CMenuItem fileFolderItem()
{
    return CMenuItem::command(loadResourceString(str::kNewFileFolderItem), cmd::kNewFileFolder);
}
CMenuItem parameterFolderItem()
{
    return CMenuItem::command(loadResourceString(str::kNewParameterFolderItem), cmd::kNewParameterFolder);
}

} // namespace

// Sets all three fields, so nothing from an earlier visit remains.
void CNewFolderVisitor::offer(CMenuModel items, bool showAliases)
{
    popup_ = std::move(items);
    newGreyed_ = false;
    showAliases_ = showAliases;
}

void CNewFolderVisitor::disableNew()
{
    // Emptied as well as greyed, so applyToMenu puts in a submenu without entries.
    popup_.clear();
    newGreyed_ = true;
    showAliases_ = false;
}

void CNewFolderVisitor::visitProjectFolder(CProjectFolder&)
{
    offer({flowMeterItem(), deviceFolderItem(), fileFolderItem()}, true);
}

void CNewFolderVisitor::visitProjectDriveFolder(CProjectDriveFolder&)
{
    offer({fileFolderItem(), parameterFolderItem()}, false);
}

void CNewFolderVisitor::visitCustomParameterFolder(CCustomParameterFolder&)
{
    offer({parameterFolderItem()}, false);
}

void CNewFolderVisitor::visitProjectParameterFolder(CProjectParameterFolder&)
{
    disableNew();
}

void CNewFolderVisitor::visitGenericFolder(CGenericFolder&)
{
    offer({flowMeterItem(), deviceFolderItem(), fileFolderItem()}, false);
}

void CNewFolderVisitor::visitFileFolder(CFileFolder&)
{
    offer({fileFolderItem()}, false);
}

void CNewFolderVisitor::visitModbusDriverFolder(CModbusDriverFolder&)
{
    disableNew();
}

void CNewFolderVisitor::applyToMenu(CMenuModel& contextMenu) const
{
    const auto newItem = std::find_if(contextMenu.begin(), contextMenu.end(),
                                      [](const CMenuItem& item) { return !item.separator && item.id == cmd::kNew; });
    // A menu without a "New" entry gets no submenu, though the aliases command below is still
    // added.
    if (newItem != contextMenu.end()) {
        CMenuItem popup;
        popup.text = loadResourceString(str::kNewMenu);
        popup.popup = true;
        popup.greyed = newGreyed_;
        popup.items = popup_;
        *newItem = std::move(popup);
    }
    if (showAliases_) {
        // Right after the first entry, or at the start of an empty menu.
        const auto position = contextMenu.begin() + std::min<std::ptrdiff_t>(1, std::ssize(contextMenu));
        const auto aliases = contextMenu.insert(
            position, CMenuItem::command(loadResourceString(str::kShowDeviceAliasesItem), cmd::kShowDeviceAliases));
        // Uses the iterator insert returned, as the earlier one is no longer valid. The separator
        // lands before the command: A, B becomes A, separator, aliases, B.
        contextMenu.insert(aliases, CMenuItem::makeSeparator());
    }
}

} // namespace gui

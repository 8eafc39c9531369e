/*
 * Builds the two context menus of the parameter grid, one for the headings and one for the cells,
 * from constant tables. fill turns a table into a CMenuModel and passes it to buildContextMenu, so
 * the entries take their enabled state from the command router just as the folder menus do.
 */
#include "grid_context_menu.h"

#include <QMenu>

#include "command_ids.h"
#include "command_router.h"
#include "folder_context_menus.h"

namespace gui {

namespace {

struct MenuItem {
    CommandId id; // 0: a separator
    const char* text;
};

constexpr MenuItem kHeaderItems[] = {
    {cmd::kSortAscending, "Sort Ascending"},
    {cmd::kSortDescending, "Sort Descending"},
    {0, nullptr},
    {cmd::kReadSelectedParams, "Read Selected Params ..."},
    {cmd::kWriteSelectedParams, "Write Selected Params ..."},
    {0, nullptr},
    {cmd::kRemoveColumn, "Remove Column"},
    {cmd::kCustomizeColumns, "Customize Columns ..."},
    {0, nullptr},
    {cmd::kFilterParameter, "&Filter Parameter ..."},
};

constexpr MenuItem kCellItems[] = {
    {cmd::kReadSelectedParams, "Read Selected Params ..."},
    {cmd::kWriteSelectedParams, "Write Selected Params ..."},
    {cmd::kCopy, "Copy Params"},
    {cmd::kPaste, "Paste Params"},
};

// The length N is deduced from the table, so rows can be added there without a count to keep. The
// owner becomes the menu's parent.
template <std::size_t N>
QMenu* fill(const MenuItem (&items)[N], const char* title, CCommandRouter& router, QWidget* owner)
{
    CMenuModel model;
    // The number is tested before the text is used, because a separator has a null text.
    for (const MenuItem& item : items)
        model.push_back(item.id == 0 ? CMenuItem::makeSeparator() : CMenuItem::command(item.text, item.id));
    QMenu* menu = buildContextMenu(model, &router, owner);
    menu->setTitle(QString::fromLatin1(title));
    return menu;
}

} // namespace

// Returns null for a menu number that is neither of the two, so the caller has to test the result.
QMenu* makeGridContextMenu(int menuId, CCommandRouter& router, QWidget* owner)
{
    if (menuId == kGridHeaderMenu)
        return fill(kHeaderItems, "Right Header Context", router, owner);
    if (menuId == kGridCellMenu)
        return fill(kCellItems, "RightParamCol", router, owner);
    return nullptr;
}

} // namespace gui

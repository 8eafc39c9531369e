#include "grid_context_menu.h"

#include <QMenu>

#include "command_ids.h"
#include "command_router.h"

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

template <std::size_t N>
QMenu* fill(const MenuItem (&items)[N], const char* title, CCommandRouter& router, QWidget* owner)
{
    auto* menu = new QMenu(QString::fromLatin1(title), owner);
    for (const MenuItem& item : items) {
        if (item.id == 0)
            menu->addSeparator();
        else
            menu->addAction(router.action(item.id, QString::fromLatin1(item.text)));
    }
    router.watchMenu(menu);
    return menu;
}

} // namespace

QMenu* makeGridContextMenu(int menuId, CCommandRouter& router, QWidget* owner)
{
    if (menuId == kGridHeaderMenu)
        return fill(kHeaderItems, "Right Header Context", router, owner);
    if (menuId == kGridCellMenu)
        return fill(kCellItems, "RightParamCol", router, owner);
    return nullptr;
}

} // namespace gui

#pragma once

class QMenu;
class QPoint;

namespace gui {

class CCommandRouter;

/// Shows `menu` as a context menu at `globalPosition` and returns at once.
/// The item chosen in it runs its command (the item's "commandId" property)
/// through `router` from the event loop, once the menu has closed and the
/// handlers that opened and closed it have returned: a command may run a
/// nested event loop (a dialog, a transfer's progress window, the search for
/// a meter), and neither the menu nor the view that showed it may be below
/// such a loop on the stack, where the loop could free them. The menu frees
/// itself from the event loop once it has closed. Without a router the items
/// run nothing.
void popUpContextMenu(QMenu* menu, CCommandRouter* router, const QPoint& globalPosition);

} // namespace gui

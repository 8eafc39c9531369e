#pragma once

class QMenu;
class QWidget;

namespace gui {

class CCommandRouter;

/// The two context menus of the parameter grids.
constexpr int kGridHeaderMenu = 207; ///< "Right Header Context": on the heading row
constexpr int kGridCellMenu = 210;   ///< "RightParamCol": on any other cell

/// Builds context menu `menuId` as buildContextMenu does: each item carries
/// its command id and the state the router's targets give it now, and
/// popUpContextMenu runs the command chosen through the router, the main
/// window's command route. The menu belongs to `owner`. An unknown id gives
/// null. Nothing is shown.
QMenu* makeGridContextMenu(int menuId, CCommandRouter& router, QWidget* owner);

} // namespace gui

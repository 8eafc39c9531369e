#pragma once

class QMenu;
class QWidget;

namespace gui {

class CCommandRouter;

/// The two context menus of the parameter grids.
constexpr int kGridHeaderMenu = 207; ///< "Right Header Context": on the heading row
constexpr int kGridCellMenu = 210;   ///< "RightParamCol": on any other cell

/// Builds context menu `menuId` from the router's actions, so that its
/// commands travel the main window's command route. The menu belongs to
/// `owner` and is watched by the router (its items are brought up to date
/// before it shows). An unknown id gives null. Nothing is shown.
QMenu* makeGridContextMenu(int menuId, CCommandRouter& router, QWidget* owner);

} // namespace gui

#pragma once

#include <QIcon>

namespace gui {

/// The pictures of the main window's toolbar buttons.
enum class ToolbarIcon {
    NewProject,
    Open,
    Save,
    Copy,
    Paste,
    Print,
    LargeIcons,
    List,
    Details
};

/// Draws the 16 x 16 picture of a toolbar button.
QIcon drawToolbarIcon(ToolbarIcon icon);

} // namespace gui

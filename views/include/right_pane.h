#pragma once

namespace gui {

class IFolderView;

/// The right pane as the main window sees it: the folder window it shows.
/// The main window reaches the shown window through it (the device password
/// entry asks which folder is shown).
class IRightPane {
public:
    virtual ~IRightPane() = default;

    /// The folder window shown, or null.
    virtual IFolderView* getActiveFolderView() const = 0;

protected:
    IRightPane() = default;
    IRightPane(const IRightPane&) = default;
    IRightPane& operator=(const IRightPane&) = default;
};

} // namespace gui

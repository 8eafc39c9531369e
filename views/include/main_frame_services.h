#pragma once

#include "busy_animation.h"

namespace gui {

/// What the views ask of the main window: which pane has the focus, the busy
/// indicator (the same one the model's long operations run, busy_animation.h)
/// and the list mode the folder list windows take when they are made.
/// User-interface thread only.
class IMainFrameServices : public IBusyAnimation {
public:
    /// List modes of the right pane's folder lists.
    static constexpr int kListModeIcons = 0;
    static constexpr int kListModeDetails = 1;
    static constexpr int kListModeList = 3;

    /// Remembers the pane as the active one and gives it the focus.
    virtual void activateLeftView() = 0;
    virtual void activateRightView() = 0;
    virtual bool isLeftPaneActive() const = 0;
    /// The current list mode; details until the user picks another.
    virtual int getListMode() const = 0;

protected:
    IMainFrameServices() = default;
    IMainFrameServices(const IMainFrameServices&) = default;
    IMainFrameServices& operator=(const IMainFrameServices&) = default;
};

/// The main window's services, or null when there is no main window.
IMainFrameServices* mainFrameServices();
/// Installs the main window's services (not owned); null removes them.
void setMainFrameServices(IMainFrameServices* services);

} // namespace gui

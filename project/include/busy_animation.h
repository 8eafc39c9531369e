#pragma once

namespace gui {

/// The main window's busy indicator, which long operations of the model
/// (loading and saving a project, transfers) run while they work. The main
/// window installs its indicator with setBusyAnimation; with none installed
/// (tests, no main window) start and stop do nothing.
/// User-interface thread only.
class IBusyAnimation {
public:
    virtual ~IBusyAnimation() = default;

    virtual void startBusyAnimation() = 0;
    /// Must not throw: it runs while a failed operation unwinds.
    virtual void stopBusyAnimation() = 0;

protected:
    IBusyAnimation() = default;
    IBusyAnimation(const IBusyAnimation&) = default;
    IBusyAnimation& operator=(const IBusyAnimation&) = default;
};

/// Installs the indicator (not owned); null removes it.
void setBusyAnimation(IBusyAnimation* animation);
/// The installed indicator, or null.
IBusyAnimation* getBusyAnimation();

/// Starts the installed indicator, if any.
void startBusyAnimation();
/// Stops the installed indicator, if any.
void stopBusyAnimation();

} // namespace gui

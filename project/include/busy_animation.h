#pragma once

namespace gui {

/// The main window's busy animation as the model sees it. The main window
/// installs itself with setBusyAnimation; without one nothing is shown.
class IBusyAnimation {
public:
    virtual ~IBusyAnimation() = default;
    virtual void startBusyAnimation() = 0;
    virtual void stopBusyAnimation() = 0;

protected:
    IBusyAnimation() = default;
    IBusyAnimation(const IBusyAnimation&) = default;
    IBusyAnimation& operator=(const IBusyAnimation&) = default;
};

/// The installed animation, or null.
IBusyAnimation* getBusyAnimation();
void setBusyAnimation(IBusyAnimation* animation);

/// Runs the installed animation for its lifetime: started when made,
/// stopped when it goes, so every way out of a long operation, a thrown
/// failure included, stops it. User-interface thread only.
class CBusyAnimationScope {
public:
    CBusyAnimationScope();
    ~CBusyAnimationScope();
    CBusyAnimationScope(const CBusyAnimationScope&) = delete;
    CBusyAnimationScope& operator=(const CBusyAnimationScope&) = delete;

private:
    // The animation that was started: the one to stop, even when another was
    // installed meanwhile.
    IBusyAnimation* animation_;
};

} // namespace gui

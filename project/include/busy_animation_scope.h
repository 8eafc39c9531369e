#pragma once

namespace gui {

/// Runs the busy animation (busy_animation.h) while it lives: starts it on
/// construction and stops it when it goes, on every path out of the work,
/// exceptions included; stop() ends it earlier.
class CBusyAnimationScope {
public:
    CBusyAnimationScope();
    ~CBusyAnimationScope();
    CBusyAnimationScope(const CBusyAnimationScope&) = delete;
    CBusyAnimationScope& operator=(const CBusyAnimationScope&) = delete;

    /// Stops the animation now; the destructor then does nothing.
    void stop();

private:
    bool running_ = true;
};

} // namespace gui

#pragma once

namespace gui {

class IBusyAnimation;

/// Runs the busy animation (busy_animation.h) while it lives: starts the
/// installed one on construction and stops that same one when it goes, on
/// every path out of the work, exceptions included, even when another was
/// installed meanwhile; stop() ends it earlier.
class CBusyAnimationScope {
public:
    CBusyAnimationScope();
    ~CBusyAnimationScope();
    CBusyAnimationScope(const CBusyAnimationScope&) = delete;
    CBusyAnimationScope& operator=(const CBusyAnimationScope&) = delete;

    /// Stops the animation now; the destructor then does nothing.
    void stop();

private:
    // The animation that was started, null once stopped or when none was installed.
    IBusyAnimation* animation_;
};

} // namespace gui

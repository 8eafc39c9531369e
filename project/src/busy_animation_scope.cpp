/*
 * Runs the busy animation for the lifetime of a scope, or until an earlier stop.
 */
#include "busy_animation_scope.h"

#include "busy_animation.h"

namespace gui {

CBusyAnimationScope::CBusyAnimationScope() : animation_(getBusyAnimation())
{
    if (animation_ != nullptr)
        animation_->startBusyAnimation();
}

CBusyAnimationScope::~CBusyAnimationScope()
{
    stop();
}

void CBusyAnimationScope::stop()
{
    IBusyAnimation* const started = animation_;
    // Cleared first, so a second stop, as from the destructor, does nothing.
    animation_ = nullptr;
    if (started != nullptr)
        started->stopBusyAnimation();
}

} // namespace gui

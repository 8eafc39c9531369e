#include "busy_animation_scope.h"

#include "busy_animation.h"

namespace gui {

CBusyAnimationScope::CBusyAnimationScope()
{
    startBusyAnimation();
}

CBusyAnimationScope::~CBusyAnimationScope()
{
    stop();
}

void CBusyAnimationScope::stop()
{
    if (!running_)
        return;
    running_ = false;
    stopBusyAnimation();
}

} // namespace gui

#include "busy_animation.h"

namespace gui {
namespace {

IBusyAnimation*& installedAnimation()
{
    static IBusyAnimation* animation = nullptr;
    return animation;
}

} // namespace

IBusyAnimation* getBusyAnimation()
{
    return installedAnimation();
}

void setBusyAnimation(IBusyAnimation* animation)
{
    installedAnimation() = animation;
}

CBusyAnimationScope::CBusyAnimationScope() : animation_(getBusyAnimation())
{
    if (animation_ != nullptr)
        animation_->startBusyAnimation();
}

CBusyAnimationScope::~CBusyAnimationScope()
{
    if (animation_ != nullptr)
        animation_->stopBusyAnimation();
}

} // namespace gui

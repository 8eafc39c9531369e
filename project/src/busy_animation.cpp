/*
 * Holds one process-wide pointer to the busy animation and forwards start and stop to it; with
 * none installed both do nothing.
 */
#include "busy_animation.h"

namespace gui {
namespace {

IBusyAnimation*& installedAnimation()
{
    static IBusyAnimation* animation = nullptr;
    return animation;
}

} // namespace

void setBusyAnimation(IBusyAnimation* animation)
{
    // Only the pointer is kept, and null uninstalls the animation.
    installedAnimation() = animation;
}

IBusyAnimation* getBusyAnimation()
{
    return installedAnimation();
}

void startBusyAnimation()
{
    if (IBusyAnimation* animation = installedAnimation())
        animation->startBusyAnimation();
}

void stopBusyAnimation()
{
    if (IBusyAnimation* animation = installedAnimation())
        animation->stopBusyAnimation();
}

} // namespace gui

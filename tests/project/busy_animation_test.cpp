// The busy animation's scope: stopped on every way out.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "busy_animation.h"
#include "busy_animation_scope.h"

namespace {

struct AnimationRecorder : gui::IBusyAnimation {
    void startBusyAnimation() override { calls += "start "; }
    void stopBusyAnimation() override { calls += "stop "; }
    std::string calls;
};

TEST(BusyAnimation, TheScopeStopsWhatItStartedAlsoWhenItsWorkThrows)
{
    AnimationRecorder animation;
    gui::setBusyAnimation(&animation);
    {
        gui::CBusyAnimationScope busy;
        EXPECT_EQ(animation.calls, "start ");
    }
    EXPECT_EQ(animation.calls, "start stop ");

    animation.calls.clear();
    EXPECT_THROW(
        {
            gui::CBusyAnimationScope busy;
            throw std::runtime_error("damaged");
        },
        std::runtime_error);
    EXPECT_EQ(animation.calls, "start stop ");

    // Uninstalled while running: the started one is still stopped.
    animation.calls.clear();
    {
        gui::CBusyAnimationScope busy;
        gui::setBusyAnimation(nullptr);
    }
    EXPECT_EQ(animation.calls, "start stop ");
    EXPECT_EQ(gui::getBusyAnimation(), nullptr);
    gui::CBusyAnimationScope withoutAnimation; // shows nothing, fails nothing
}

} // namespace

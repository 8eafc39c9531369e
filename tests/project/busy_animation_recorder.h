#pragma once

#include <functional>

#include "busy_animation.h"

namespace project_test {

/// Counts starts and stops of the busy animation while it lives; installs
/// itself and removes itself when it goes. `onStop` runs at every stop, so a
/// test can see what had happened by then.
class BusyAnimationRecorder : public gui::IBusyAnimation {
public:
    BusyAnimationRecorder() { gui::setBusyAnimation(this); }
    ~BusyAnimationRecorder() override { gui::setBusyAnimation(nullptr); }
    BusyAnimationRecorder(const BusyAnimationRecorder&) = delete;
    BusyAnimationRecorder& operator=(const BusyAnimationRecorder&) = delete;

    void startBusyAnimation() override { ++starts; }
    void stopBusyAnimation() override
    {
        ++stops;
        if (onStop)
            onStop();
    }

    int starts = 0;
    int stops = 0;
    std::function<void()> onStop;
};

} // namespace project_test

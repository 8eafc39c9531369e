#pragma once

#include <chrono>
#include <functional>

#include "transfer_pump.h"

namespace gui {

/// The program's transfer pump: a nested Qt event loop on the user-interface
/// thread. The workers' deliveries reach it as the queued calls of
/// CQtUiThread, the progress window's button as ordinary input; a timer wakes
/// the transfer at least every `tick` so the bar moves, "Done" comes and a
/// "Stop" is acted on even when no response arrives. Between events the loop
/// sleeps in the event dispatcher: no busy waiting.
///
/// A message box opened from inside a response runs its own loop, in which
/// the same deliveries and the same timer go on; the transfer sees each
/// response once, whichever loop ran it. The loop ends when the window
/// closes, also when it closes inside such a box (the nested loop ends first).
/// A transfer's start and end are reported with requestCommandUpdate.
class CQtTransferPump : public ITransferPump {
public:
    static constexpr std::chrono::milliseconds kDefaultTick{100};

    explicit CQtTransferPump(std::chrono::milliseconds tick = kDefaultTick);

    void run(IProgressWindow& window, const std::function<void()>& wake) override;
    void runUntil(IProgressWindow& window, const std::function<bool()>& done) override;

    /// Whether run is under way (on this thread).
    bool isRunning() const { return depth_ > 0; }

private:
    std::chrono::milliseconds tick_;
    int depth_ = 0;
};

} // namespace gui

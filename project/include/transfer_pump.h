#pragma once

#include <functional>

namespace gui {

class IProgressWindow;

/// Runs the user-interface thread's work while a transfer waits for its
/// responses: the drivers' deliveries and the progress window's input. The
/// program's pump is a nested event loop; tests pump a hand-run
/// user-interface thread.
class ITransferPump {
public:
    virtual ~ITransferPump() = default;
    /// Returns once `window` is closed. Calls `wake` after each piece of work
    /// it ran and at least every few tenths of a second, and never spins
    /// without waiting.
    virtual void run(IProgressWindow& window, const std::function<void()>& wake) = 0;
    /// Runs the same work until `done` answers true or `window` is closed;
    /// `done` is asked after each piece of work and at least every few
    /// tenths of a second. For waiting on a worker thread whose result comes
    /// back as a call on this thread, behind a window that stays open.
    virtual void runUntil(IProgressWindow& window, const std::function<bool()>& done) = 0;

protected:
    ITransferPump() = default;
    ITransferPump(const ITransferPump&) = default;
    ITransferPump& operator=(const ITransferPump&) = default;
};

/// The installed pump (not owned), or null.
ITransferPump* getTransferPump();
void setTransferPump(ITransferPump* pump);

} // namespace gui

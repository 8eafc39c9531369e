#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include "link_lease.h"

namespace comm {

class CModbusIrdaDataLink;
class IUiThread;

/// What the access-password change sends to a meter.
struct PasswordChangeRequest {
    std::uint8_t deviceAddress = 0;
    /// "Modbus Register" (4NNNNN) of the device's password parameter and of
    /// the new-password parameter; the wire address is register - 400001.
    std::int32_t firstRegister = 0;
    std::int32_t secondRegister = 0;
    std::string oldPassword;
    std::string newPassword;
};

/// Changes a meter's access password over the infrared link on a thread of
/// its own: it takes the infrared driver's link lease (so the driver's worker
/// stays off the medium), opens a CModbusIrdaDataLink of its own (which finds
/// the first device in range, connects and wakes the meter), writes the old
/// password to the first register and the new one to the second, and closes
/// that link again.
///
/// The worker is never killed: a stop request ends the wait for the lease,
/// the device search and the wake-up read at once (the library transaction
/// is stopped); a password write under way is let finish, so the result says
/// whether the meter took the new password, and the worker looks for a stop
/// between the two writes. It always closes the connection it opened and
/// gives the lease back. Progress and the result reach the user-interface thread only through
/// the invoker's invokeAndWait; a stop request drops a report that has not
/// started. The result is also kept here, so whoever joins the worker learns
/// it even when the report was dropped.
class CPasswordChangeWorker {
public:
    /// Results, as the dialog shows them (resultText).
    static constexpr int kSucceeded = 0;
    static constexpr int kNoDeviceInRange = 1;
    static constexpr int kOldPasswordFailed = 3;
    static constexpr int kNewPasswordFailed = 4;
    static constexpr int kOpenFailed = 5;
    /// Stopped before the new password was sent: the meter kept its password.
    static constexpr int kStopped = 6;

    enum class State {
        Running,
        Succeeded,
        Failed
    };

    /// Takes the link for the exchange, waiting at most the time-out.
    using LeaseLink = std::function<CLinkLease::Hold(std::chrono::milliseconds)>;
    /// Called on the user-interface thread.
    using ProgressReport = std::function<void(int percent)>;
    using ResultReport = std::function<void(int result)>;

    /// How long the worker waits for the infrared link's lease (the driver's
    /// worker hands it over after its current attempt). A device in range is
    /// waited for as long as CModbusIrdaDataLink waits (5 s).
    static constexpr std::chrono::milliseconds kLeaseWait{5000};
    /// The worker thread's name, as the system lists it.
    static constexpr const char* kThreadName = "calvora-passwd";

    /// Starts the worker at once. uiThread and the lease's owner must outlive
    /// the worker.
    CPasswordChangeWorker(PasswordChangeRequest request, IUiThread& uiThread, LeaseLink leaseLink,
                          ProgressReport progress, ResultReport finished);
    /// Asks the worker to stop and waits until it has ended.
    ~CPasswordChangeWorker();
    CPasswordChangeWorker(const CPasswordChangeWorker&) = delete;
    CPasswordChangeWorker& operator=(const CPasswordChangeWorker&) = delete;

    void requestStop() { m_thread.request_stop(); }
    /// Waits until the worker has ended (at once when it has).
    void join();
    /// Running until the worker has its result.
    State state() const { return m_state.load(std::memory_order_acquire); }
    /// The result; meaningful once state() is no longer Running.
    int result() const;

private:
    void run(std::stop_token stop);
    int exchange(std::stop_token stop);
    int talkToMeter(CModbusIrdaDataLink& link, std::stop_token stop);
    CLinkLease::Hold takeLease(std::stop_token stop);
    void reportProgress(int percent, std::stop_token stop);

    const PasswordChangeRequest m_request;
    IUiThread& m_uiThread;
    const LeaseLink m_leaseLink;
    const ProgressReport m_progress;
    const ResultReport m_finished;
    int m_result = kSucceeded; // written by the worker before it publishes m_state
    std::atomic<State> m_state{State::Running};
    std::jthread m_thread; // last: starts once everything above is made
};

} // namespace comm

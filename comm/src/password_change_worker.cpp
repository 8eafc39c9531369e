#include "password_change_worker.h"

#include <pthread.h>

#include <algorithm>
#include <utility>

#include "fennick.h"
#include "modbus_irda_data_link.h"
#include "uithread.h"

namespace comm {
namespace {

using Clock = std::chrono::steady_clock;

// Steps are this short, so a stop request is seen soon.
constexpr std::chrono::milliseconds kLeaseSlice{100};

constexpr int kProgressConnected = 33;
constexpr int kProgressWritten = 66;
constexpr int kProgressDone = 100;

std::chrono::milliseconds timeLeft(Clock::time_point deadline)
{
    return std::max(std::chrono::milliseconds::zero(),
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

} // namespace

CPasswordChangeWorker::CPasswordChangeWorker(PasswordChangeRequest request, IUiThread& uiThread, LeaseLink leaseLink,
                                             ProgressReport progress, ResultReport finished)
    : m_request(std::move(request)), m_uiThread(uiThread), m_leaseLink(std::move(leaseLink)),
      m_progress(std::move(progress)), m_finished(std::move(finished)),
      m_thread([this](std::stop_token stop) { run(std::move(stop)); })
{
}

CPasswordChangeWorker::~CPasswordChangeWorker()
{
    requestStop();
    join();
}

void CPasswordChangeWorker::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

int CPasswordChangeWorker::result() const
{
    // The acquire load pairs with the worker's release store after it wrote
    // the result.
    return state() == State::Running ? kSucceeded : m_result;
}

void CPasswordChangeWorker::run(std::stop_token stop)
{
    pthread_setname_np(pthread_self(), kThreadName);
    reportProgress(0, stop);
    int result = kOpenFailed;
    try {
        result = exchange(stop);
    } catch (...) {
        // Only taking the lease can throw, before any connection is open: an
        // exception must not end the program from this thread.
    }
    m_result = result;
    m_state.store(result == kSucceeded ? State::Succeeded : State::Failed, std::memory_order_release);
    if (m_finished && !stop.stop_requested()) {
        try {
            m_uiThread.invokeAndWait([this, result] { m_finished(result); }, stop);
        } catch (...) {
            // The dialog learns the result from state() and result() as well.
        }
    }
}

int CPasswordChangeWorker::exchange(std::stop_token stop)
{
    CLinkLease::Hold lease = takeLease(stop);
    if (stop.stop_requested())
        return kStopped;
    if (!lease)
        return kOpenFailed;
    // A connection of its own, beside the driver's link (whose lease keeps
    // the driver's worker quiet meanwhile).
    CModbusIrdaDataLink link;
    const CLinkLease::Hold ownLease = link.lease().acquire();
    {
        // Until a password goes out, a stop ends the device search or the
        // wake-up read under way at once: the meter has not been told
        // anything yet.
        const std::stop_callback interruptOpen(stop, [&link] { link.interrupt(); });
        link.open(stop);
    }
    // Also a stop that came after the open: it may be pending in the library,
    // where it would cut the first password write short. Closing the link
    // (its destructor) drops it.
    if (stop.stop_requested())
        return kStopped;
    if (!link.isOpen())
        return link.getDeviceList().deviceCount == 0 ? kNoDeviceInRange : kOpenFailed;
    const int result = talkToMeter(link, stop);
    reportProgress(kProgressWritten, stop);
    link.close();
    reportProgress(kProgressDone, stop);
    return result;
}

int CPasswordChangeWorker::talkToMeter(CModbusIrdaDataLink& link, std::stop_token stop)
{
    reportProgress(kProgressConnected, stop);
    if (link.writeString(m_request.deviceAddress, m_request.firstRegister, m_request.oldPassword) != FENNICK_OK)
        return kOldPasswordFailed;
    // The meter still holds its old password here: stopping now loses nothing.
    if (stop.stop_requested())
        return kStopped;
    if (link.writeString(m_request.deviceAddress, m_request.secondRegister, m_request.newPassword) != FENNICK_OK)
        return kNewPasswordFailed;
    // From here on the meter holds the new password, so the result stands
    // whatever is asked of the worker now.
    return kSucceeded;
}

CLinkLease::Hold CPasswordChangeWorker::takeLease(std::stop_token stop)
{
    if (!m_leaseLink)
        return {};
    // Waited for in slices, so a stop request is seen while the link is busy.
    const Clock::time_point deadline = Clock::now() + kLeaseWait;
    for (;;) {
        CLinkLease::Hold hold = m_leaseLink(std::min(kLeaseSlice, timeLeft(deadline)));
        if (hold || stop.stop_requested() || Clock::now() >= deadline)
            return hold;
    }
}

void CPasswordChangeWorker::reportProgress(int percent, std::stop_token stop)
{
    if (!m_progress || stop.stop_requested())
        return;
    try {
        m_uiThread.invokeAndWait([this, percent] { m_progress(percent); }, stop);
    } catch (...) {
        // Progress is only shown; the exchange goes on.
    }
}

} // namespace comm

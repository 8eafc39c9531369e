#include "password_change_worker.h"

#include <pthread.h>

#include <algorithm>
#include <utility>

#include "fennick.h"
#include "uithread.h"

namespace gui {
namespace {

using Clock = std::chrono::steady_clock;

// The meter sleeps until something reaches it: a read of one register of
// slave 1, whose answer does not matter, wakes it.
constexpr std::int32_t kWakeUpSlave = 1;
constexpr std::int32_t kWakeUpAddress = 167;
// A text register 4NNNNN is wire address NNNNN - 1.
constexpr std::int32_t kTextRegisterBase = 400001;
// Steps are this short, so a stop request is seen soon.
constexpr std::chrono::milliseconds kLeaseSlice{100};
constexpr std::int32_t kDiscoverySliceMs = 250;

constexpr int kProgressConnected = 33;
constexpr int kProgressWritten = 66;
constexpr int kProgressDone = 100;

std::int32_t wireAddress(std::int32_t modbusRegister)
{
    return static_cast<std::uint16_t>(modbusRegister - kTextRegisterBase);
}

std::chrono::milliseconds timeLeft(Clock::time_point deadline)
{
    return std::max(std::chrono::milliseconds::zero(),
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

// Lists the devices in range until one is there, the time-out has passed or
// a stop is requested; true when at least one was found.
bool findDevice(ModbusIrdaDeviceList& list, std::stop_token stop)
{
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(CPasswordChangeWorker::kDiscoveryTimeoutMs);
    for (;;) {
        const auto left = static_cast<std::int32_t>(timeLeft(deadline).count());
        const std::int32_t slice = std::min(left, kDiscoverySliceMs);
        list = ModbusIrdaDeviceList{};
        const std::int32_t result = modbus_getIrdaDeviceList(&list, 1, slice);
        if (list.deviceCount != 0)
            return true;
        // A medium that cannot be read does not get better by asking again.
        if (result != FENNICK_OK && result != FENNICK_TIMEOUT)
            return false;
        if (left <= slice || stop.stop_requested())
            return false;
    }
}

} // namespace

CPasswordChangeWorker::CPasswordChangeWorker(PasswordChangeRequest request, comm::IUiThread& uiThread,
                                             LeaseLink leaseLink, ProgressReport progress, ResultReport finished)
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
    comm::CLinkLease::Hold lease = takeLease(stop);
    if (stop.stop_requested())
        return kStopped;
    if (!lease)
        return kOpenFailed;
    ModbusIrdaDeviceList devices{};
    if (!findDevice(devices, stop))
        return stop.stop_requested() ? kStopped : kNoDeviceInRange;
    if (stop.stop_requested())
        return kStopped;
    const std::int32_t connection = modbus_openIrdaConnection(&devices, 0);
    if (connection < 0)
        return kOpenFailed;
    const int result = talkToMeter(connection, stop);
    reportProgress(kProgressWritten, stop);
    modbus_closeConnection(connection);
    reportProgress(kProgressDone, stop);
    return result;
}

int CPasswordChangeWorker::talkToMeter(std::int32_t connection, std::stop_token stop)
{
    float ignored = 0;
    modbus_readFloat32(connection, kWakeUpSlave, kWakeUpAddress, &ignored);
    if (stop.stop_requested())
        return kStopped;
    reportProgress(kProgressConnected, stop);
    if (modbus_writeString(connection, m_request.deviceAddress, wireAddress(m_request.firstRegister),
                           m_request.oldPassword.c_str()) != FENNICK_OK)
        return kOldPasswordFailed;
    // The meter still holds its old password here: stopping now loses nothing.
    if (stop.stop_requested())
        return kStopped;
    if (modbus_writeString(connection, m_request.deviceAddress, wireAddress(m_request.secondRegister),
                           m_request.newPassword.c_str()) != FENNICK_OK)
        return kNewPasswordFailed;
    // From here on the meter holds the new password, so the result stands
    // whatever is asked of the worker now.
    return kSucceeded;
}

comm::CLinkLease::Hold CPasswordChangeWorker::takeLease(std::stop_token stop)
{
    if (!m_leaseLink)
        return {};
    // Waited for in slices, so a stop request is seen while the link is busy.
    const Clock::time_point deadline = Clock::now() + kLeaseWait;
    for (;;) {
        comm::CLinkLease::Hold hold = m_leaseLink(std::min(kLeaseSlice, timeLeft(deadline)));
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

} // namespace gui

#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <typeinfo>

#include "modbus_parameter_read_request_item.h"
#include "modbus_parameter_write_request_item.h"
#include "parameter_read_response.h"
#include "parameter_write_response.h"
#include "receiver_handle.h"

namespace comm {

class CModbusDataLink;
class CModbusDriver;
class IUiThread;

/// Carries out the read and write items that its driver queues, on a worker
/// thread of its own, over the one data link it owns.
///
/// The worker sleeps until an item is queued. Then it opens the link and runs
/// passes: each pass performs at most one write and then one read (up to
/// kMaxAttempts attempts each), hands the responses to the driver and waits
/// until the user-interface thread has delivered them. The batch ends when a
/// pass saw at most one item in each queue; the link is closed between batches.
///
/// Locks: the queue lock is held only for a moment (append, count and take,
/// erase). The link lock is held by the worker for one item with its retries
/// and for opening and closing, and by whoever else uses the link (device
/// identification, a reset of the link, configuration), so the link is never
/// used by two threads at once. No lock is held while the worker waits for the
/// user-interface thread.
class CModbusTransport {
public:
    static constexpr int kMaxAttempts = 5;

    /// Stops the worker (a wait for the user-interface thread is cancelled; an
    /// attempt under way is finished) and waits until it has ended.
    virtual ~CModbusTransport();

    CModbusTransport(const CModbusTransport&) = delete;
    CModbusTransport& operator=(const CModbusTransport&) = delete;

    /// 0 for Modbus RTU, 1 for Modbus over the infrared link.
    virtual int getDriverId() const = 0;

    /// Appends a copy of the item and wakes the worker, starting it when it does
    /// not run.
    void queueReadRequest(const CModbusParameterReadRequestItem& item);
    void queueWriteRequest(const CModbusParameterWriteRequestItem& item);

    /// The number of still queued items of a receiver; an item that the worker
    /// has taken out is no longer counted.
    int getPendingReadCount(ReceiverHandle handle) const;
    int getPendingWriteCount(ReceiverHandle handle) const;

    /// Removes every queued read item.
    void clearReadRequests();
    /// Remove every queued item of a receiver, keeping the order of the others.
    void cancelReadRequests(ReceiverHandle handle);
    void cancelWriteRequests(ReceiverHandle handle);

    /// Starts the worker when it does not run.
    void startThread();
    /// Stops the worker and waits until it has ended: it ends before its next
    /// item (an attempt under way is finished), and a wait for the
    /// user-interface thread is cancelled. Queued items stay queued; the next
    /// queued item starts a new worker. Not from inside a delivery of this
    /// transport's responses (a receiver or an observer): the worker waits for
    /// that delivery to end.
    void stopThread();
    bool isRunning() const;

    /// Open and close the data link under the link lock (used to reset the link
    /// from outside the worker; a batch under way reopens it on its next item).
    void openLink();
    void closeLink();
    /// Whether the data link is open (waits for the item under way).
    bool isLinkOpen() const;

    /// Reads the identification text of a device at once on the caller's thread,
    /// under the link lock (waiting for the item the worker may be performing),
    /// and puts it into the response's value text. Opens the link for the read
    /// and closes it again unless a batch of the worker had it open.
    /// Returns the library's result code (0 on success).
    int readDeviceIdentification(std::uint8_t deviceAddress, CParameterReadResponse& response);

protected:
    /// sender is the type that the responses name as their sender.
    CModbusTransport(CModbusDriver& driver, IUiThread& uiThread, std::unique_ptr<CModbusDataLink> dataLink,
                     const std::type_info& sender);

    /// The data link; its linkMutex() is the link lock.
    CModbusDataLink& dataLink() const { return *m_pDataLink; }

private:
    bool waitForWork(std::stop_token stop);
    void workerThread(std::stop_token stop);
    void runBatch(std::stop_token stop);
    bool tellUserInterface(std::stop_token stop);

    std::optional<CModbusParameterWriteRequestItem> takeFirstWrite(std::size_t& queued);
    std::optional<CModbusParameterReadRequestItem> takeFirstRead(std::size_t& queued);

    std::optional<CParameterWriteResponse> performWrite(const CModbusParameterWriteRequestItem& item,
                                                        std::stop_token stop);
    std::optional<CParameterReadResponse> performRead(const CModbusParameterReadRequestItem& item,
                                                      std::stop_token stop);
    int writeOnce(const CModbusParameterWriteRequestItem& item);
    int readOnce(const CModbusParameterReadRequestItem& item, ReadValueBuffer& buffer);

    /// Runs attempt up to kMaxAttempts times by the retry rules; the link lock is held.
    /// Returns no code when a stop request ended the attempts.
    template <class Attempt>
    std::optional<int> attemptWithRetries(Attempt&& attempt, std::stop_token stop);
    void openLinkLocked();
    void reopenLinkLocked();

    CModbusDriver& m_driver;
    IUiThread& m_uiThread;
    const std::type_info* m_pSender;

    std::mutex& linkMutex() const;

    std::unique_ptr<CModbusDataLink> m_pDataLink;
    bool m_bBatchOpen = false; // guarded by the link lock

    mutable std::mutex m_queueMutex;
    std::condition_variable_any m_wake;
    std::deque<CModbusParameterWriteRequestItem> m_writeQueue;
    std::deque<CModbusParameterReadRequestItem> m_readQueue;

    mutable std::mutex m_threadMutex;
    std::jthread m_worker; // guarded by m_threadMutex
};

} // namespace comm

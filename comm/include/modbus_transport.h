#pragma once

#include <atomic>
#include <chrono>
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

#include "link_lease.h"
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
/// The worker sleeps until an item is queued. Then it takes the link's lease,
/// opens the link and runs passes: each pass performs at most one write and
/// then one read (up to kMaxAttempts attempts each), hands the responses to
/// the driver and waits until the user-interface thread has delivered them.
/// The batch ends when a pass saw at most one item in each queue; the link is
/// closed between batches.
///
/// Locks: the queue lock is held only for a moment (append, count and take,
/// erase). The link's lease (CLinkLease) is held by the worker from opening
/// the link to closing it; the worker gives it up between two attempts when
/// someone waits for it, and while it waits for the user-interface thread.
/// Whoever else uses the link (identification, a reset of the link, the RTU
/// settings, the access-password change through leaseLink) takes the lease
/// too, so the link is never used by two threads at once, and a caller waits
/// for at most one attempt of the worker (the RTU settings do not wait: they
/// cut the attempt short, CModbusDataLink::takeOver, and the worker makes it
/// again).
class CModbusTransport {
public:
    static constexpr int kMaxAttempts = 5;

    /// Stops the worker (a wait for the user-interface thread is cancelled; an
    /// attempt under way is stopped in the library and dropped, a device
    /// search is cut short) and waits until it has ended. From inside a delivery of this transport's
    /// responses the program ends with std::logic_error (stopThread).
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
    /// Remove every queued item of a receiver, keeping the order of the others,
    /// and return how many were removed. An item of the receiver that the
    /// worker performs at that moment gets no further attempt: its response
    /// carries the outcome of the attempt under way.
    int cancelReadRequests(ReceiverHandle handle);
    int cancelWriteRequests(ReceiverHandle handle);

    /// Starts the worker when it does not run.
    void startThread();
    /// Asks the worker to stop without waiting for it: a transaction under
    /// way ends at once (modbus_stopTransaction through the data link's
    /// interrupt) and its attempt is dropped, a device search of the infrared
    /// link ends within a slice, and a wait for the user-interface thread or
    /// for the lease is cancelled. The
    /// driver manager asks all its workers at once and then waits for each.
    void requestStop();
    /// Stops the worker and waits until it has ended (see requestStop). Queued
    /// items stay queued; the next queued item starts a new worker. Refused
    /// with std::logic_error from inside a delivery of this transport's
    /// responses (the worker waits for that delivery to end) and by a thread
    /// that holds the link's lease (the worker may wait for it).
    void stopThread();
    bool isRunning() const;
    /// Starts the worker when items are queued and it does not run (after a
    /// stopThread that left items queued).
    void startThreadIfQueued();
    /// Whether the calling thread is inside a delivery of this transport's
    /// responses (a receiver or an observer called by the worker's pass).
    bool isDeliveringOnThisThread() const;

    /// Closes the data link under the lease (used to reset the link from
    /// outside the worker; a batch under way reopens it on its next attempt).
    /// Waits for at most one attempt of the worker.
    void closeLink();
    /// Whether the data link is open (waits for at most one attempt).
    bool isLinkOpen() const;
    /// Whether someone (the worker, an identification) waits for the link's
    /// lease right now.
    bool hasLinkWaiters() const { return lease().hasWaiters(); }

    /// Reads the identification text of a device at once on the caller's
    /// thread, under the lease (waiting for at most one attempt of the
    /// worker), and puts it into the response's value text. Opens the link for
    /// the read and closes it again unless a batch of the worker had it open.
    /// Returns the library's result code (0 on success). A stop request on
    /// stop ends the wait for the lease, the device search and the exchange
    /// with the meter at once (1000, the response untouched).
    int readDeviceIdentification(std::uint8_t deviceAddress, CParameterReadResponse& response,
                                 std::stop_token stop = {});

    /// Takes the link for the caller alone, waiting at most timeout (the
    /// worker hands it over after its current attempt). While the returned
    /// Hold holds it, no one else talks on the link: the worker performs no
    /// attempt and identification, the scan's reset and the settings wait.
    /// The driver's own connection keeps its state (it may be open, unused);
    /// the holder may open a library connection of its own to the same meter.
    /// An empty Hold: the link did not come free in time. See CLinkLease for
    /// the rest of the contract (no second take by the same thread, no stop of
    /// the driver while held, hold it only for an exchange with the meter).
    CLinkLease::Hold leaseLink(std::chrono::milliseconds timeout);

protected:
    /// sender is the type that the responses name as their sender.
    CModbusTransport(CModbusDriver& driver, IUiThread& uiThread, std::unique_ptr<CModbusDataLink> dataLink,
                     const std::type_info& sender);

    /// The data link; its lease() keeps it to one thread at a time.
    CModbusDataLink& dataLink() const { return *dataLink_; }

private:
    bool waitForWork(std::stop_token stop);
    void workerThread(std::stop_token stop);
    void runBatch(std::stop_token stop);
    /// Hands the pass's responses over; the lease is given up meanwhile and
    /// taken back after. False when a stop ended the wait (hold may be empty).
    bool tellUserInterface(CLinkLease::Hold& hold, std::stop_token stop);

    std::optional<CModbusParameterWriteRequestItem> takeFirstWrite(std::size_t& queued);
    std::optional<CModbusParameterReadRequestItem> takeFirstRead(std::size_t& queued);
    /// The item taken out is no longer under way (its response is made).
    void endItemUnderWay();
    /// Caller holds queueMutex_: marks the item under way cancelled when it
    /// belongs to handle.
    void cancelItemUnderWay(ReceiverHandle handle);

    std::optional<CParameterWriteResponse> performWrite(const CModbusParameterWriteRequestItem& item,
                                                        CLinkLease::Hold& hold, std::stop_token stop);
    std::optional<CParameterReadResponse> performRead(const CModbusParameterReadRequestItem& item,
                                                      CLinkLease::Hold& hold, std::stop_token stop);
    int writeOnce(const CModbusParameterWriteRequestItem& item);
    int readOnce(const CModbusParameterReadRequestItem& item, ReadValueBuffer& buffer);

    /// Runs attempt up to kMaxAttempts times by the retry rules, hold holding
    /// the lease; between two attempts the lease goes to whoever waits for it.
    /// Returns no code when a stop request ended the attempts.
    template <class Attempt>
    std::optional<int> attemptWithRetries(Attempt&& attempt, CLinkLease::Hold& hold, std::stop_token stop);
    /// One attempt; what it throws leaves previousCode.
    template <class Attempt>
    static int runAttempt(Attempt& attempt, int previousCode);
    /// After an interrupted attempt: false when a stop asked for it (the
    /// attempt is dropped); else closes the link, lets whoever took it over
    /// have the lease, and reopens the link for the attempt to be made again.
    bool handOverInterruptedLink(CLinkLease::Hold& hold, std::stop_token stop);
    void openLinkHeld(std::stop_token stop);

    CModbusDriver& driver_;
    IUiThread& uiThread_;
    const std::type_info* sender_;

    CLinkLease& lease() const;
    /// Refuses (std::logic_error) a stop that would wait for the caller itself.
    void checkMayWaitForWorker(const char* operation) const;

    std::unique_ptr<CModbusDataLink> dataLink_;
    bool batchOpen_ = false; // guarded by the lease
    /// The thread that runs a delivery of this transport's responses, while it does.
    std::atomic<std::thread::id> deliveringThread_;

    mutable std::mutex queueMutex_;
    std::condition_variable_any wake_;
    std::deque<CModbusParameterWriteRequestItem> writeQueue_;
    std::deque<CModbusParameterReadRequestItem> readQueue_;
    /// The receiver of the item the worker performs (guarded by queueMutex_)
    /// and whether that receiver cancelled its requests since: then the item
    /// gets no further attempt.
    std::optional<ReceiverHandle> itemUnderWay_;
    std::atomic<bool> itemCancelled_ = false;

    mutable std::mutex threadMutex_;
    std::jthread worker_; // guarded by threadMutex_
};

} // namespace comm

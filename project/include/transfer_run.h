#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "setup_parameter.h"

namespace gui {

/// One read or write of a request list: the list, the cursor, the batch
/// under way and the counts that tell when the transfer is over. Requests go
/// out one batch at a time (a run of requests for the same driver and
/// device address); the next batch leaves only when every request of the
/// previous one has its response, and never after stop().
///
/// Plain bookkeeping: the caller hands in how a request is queued and how a
/// line is logged, feeds every response of this run into onResponse, and
/// asks isOver. User-interface thread only.
class CTransferRun {
public:
    /// Queues one request with its driver; false when the request is skipped
    /// (nothing queued, no response expected).
    using Queue = std::function<bool(const CSetupParameter&)>;
    /// Adds one line to the progress window's list.
    using Log = std::function<void(const std::string&)>;

    static constexpr int kLowestAddress = 1;
    static constexpr int kHighestAddress = 126;

    /// `invalidAddressLine` is logged once for each batch whose address lies
    /// outside kLowestAddress..kHighestAddress; such a batch is skipped.
    CTransferRun(std::vector<CSetupParameter> requests, std::string invalidAddressLine, Queue queue, Log log);

    /// Sends the next batch unless stopped, a batch is still answering or the
    /// list is done. Batches that queue nothing are passed over.
    void sendNextBatch();
    /// One response of this run arrived; when it completes the batch, the
    /// next batch is sent.
    void onResponse(bool succeeded = true);
    /// The user pressed "Stop": no further batch is sent. `cancelled` is the
    /// number of queued requests the drivers dropped (they never answer).
    void stop(int cancelled);
    /// The port of driver `driverId` failed: no further batch of that driver
    /// is sent (its requests count as not sent). `cancelled` is the number of
    /// its queued requests the driver dropped.
    void abandonDriver(int driverId, int cancelled);
    bool isDriverAbandoned(int driverId) const { return abandonedDrivers_.count(driverId) != 0; }
    bool hasAbandonedDriver() const { return !abandonedDrivers_.empty(); }

    bool isStopped() const { return stopped_; }
    /// Every request of the list was handled, or the run was stopped, and no
    /// request sent waits for its response.
    bool isOver() const;
    /// Requests sent that still wait for their response.
    int outstanding() const { return sent_ - answered_ - cancelled_; }

    int total() const { return static_cast<int>(requests_.size()); }
    /// Requests answered or skipped: the progress bar's position.
    int handled() const { return answered_ + skipped_; }
    int sent() const { return sent_; }
    int answered() const { return answered_; }
    /// Responses that told of success.
    int succeeded() const { return succeeded_; }
    /// The first request of the batch sent last (the one answering now), or
    /// null before the first batch.
    CSetupParameter* batchRequest();
    bool atEnd() const { return cursor_ >= requests_.size(); }

private:
    bool sendBatchAtCursor();
    bool queueOne(const CSetupParameter& request);

    std::vector<CSetupParameter> requests_;
    std::string invalidAddressLine_;
    Queue queue_;
    Log log_;
    std::size_t cursor_ = 0;
    int sent_ = 0;
    int answered_ = 0;
    int skipped_ = 0;
    int cancelled_ = 0;
    int succeeded_ = 0;
    std::size_t batchStart_ = 0;
    bool batchSent_ = false;
    std::set<int> abandonedDrivers_;
    bool stopped_ = false;
};

} // namespace gui

#include "transfer_run.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace gui {

CTransferRun::CTransferRun(std::vector<CSetupParameter> requests, std::string invalidAddressLine, Queue queue, Log log)
    : requests_(std::move(requests)), invalidAddressLine_(std::move(invalidAddressLine)), queue_(std::move(queue)),
      log_(std::move(log))
{
}

void CTransferRun::sendNextBatch()
{
    while (!stopped_ && outstanding() == 0 && !atEnd()) {
        if (sendBatchAtCursor())
            return;
    }
}

bool CTransferRun::sendBatchAtCursor()
{
    const CParameter& first = requests_[cursor_].getParameter();
    const int address = first.getDeviceAddress();
    const int driver = first.getDriverId();
    const bool validAddress = address >= kLowestAddress && address <= kHighestAddress;
    const bool abandoned = isDriverAbandoned(driver);
    if (!validAddress && !abandoned)
        log_(invalidAddressLine_);
    const std::size_t start = cursor_;
    bool queuedAny = false;
    while (!atEnd()) {
        const CParameter& parameter = requests_[cursor_].getParameter();
        if (parameter.getDeviceAddress() != address || parameter.getDriverId() != driver)
            break;
        const CSetupParameter& request = requests_[cursor_++];
        if (validAddress && !abandoned && queueOne(request))
            queuedAny = true;
        else
            ++skipped_;
    }
    if (queuedAny) {
        batchStart_ = start;
        batchSent_ = true;
    }
    return queuedAny;
}

bool CTransferRun::queueOne(const CSetupParameter& request)
{
    // Counted before queueing, so that a response delivered from inside the
    // queue call finds its request sent.
    ++sent_;
    bool queued = false;
    try {
        queued = queue_(request);
    } catch (const std::exception&) {
        queued = false; // the driver refused the request: nothing was queued
    }
    if (!queued)
        --sent_;
    return queued;
}

void CTransferRun::onResponse(bool succeeded)
{
    if (outstanding() == 0)
        return; // a late response of requests already written off
    ++answered_;
    if (succeeded)
        ++succeeded_;
    sendNextBatch();
}

void CTransferRun::abandonDriver(int driverId, int cancelled)
{
    if (!abandonedDrivers_.insert(driverId).second)
        return;
    // One batch is out at a time: what the driver dropped was all of it.
    cancelled_ += std::min(cancelled, outstanding());
}

CSetupParameter* CTransferRun::batchRequest()
{
    return batchSent_ ? &requests_[batchStart_] : nullptr;
}

void CTransferRun::stop(int cancelled)
{
    if (stopped_)
        return;
    stopped_ = true;
    cancelled_ += std::min(cancelled, outstanding());
}

bool CTransferRun::isOver() const
{
    return outstanding() == 0 && (stopped_ || atEnd());
}

} // namespace gui

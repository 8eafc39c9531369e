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
    if (!validAddress)
        log_(invalidAddressLine_);
    bool queuedAny = false;
    while (!atEnd()) {
        const CParameter& parameter = requests_[cursor_].getParameter();
        if (parameter.getDeviceAddress() != address || parameter.getDriverId() != driver)
            break;
        const CSetupParameter& request = requests_[cursor_++];
        if (validAddress && queueOne(request))
            queuedAny = true;
        else
            ++skipped_;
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

void CTransferRun::onResponse()
{
    if (outstanding() == 0)
        return; // a late response of requests already written off
    ++answered_;
    sendNextBatch();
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

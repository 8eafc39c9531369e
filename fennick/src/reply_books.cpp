/*
 * Records requests as they go out and settles them when frames come in. Age is told by the order
 * number and not by the slot, since slots are reused. Entries past their window are cleared only
 * when take runs or sent reuses their slot, so the queries test isOpen themselves. There is no
 * locking here; RtuTransport makes its calls under the LineBooks mutex.
 */
#include "reply_books.h"

#include <algorithm>

#include "reply_frame.h"

namespace fennick {

void ReplyBooks::sent(Sender sender, const std::uint8_t* request, int length, Clock::time_point at,
                      std::chrono::milliseconds timeOut)
{
    Entry& entry = freeSlot(at);
    entry.order = nextOrder_++;
    entry.sender = sender;
    // The slot may still hold an older request. A report slave id request has only two bytes, so
    // the rest must read as zeros.
    entry.request.fill(0);
    std::copy_n(request, std::clamp(length, 0, kKeptBytes), entry.request.begin());
    entry.sent = at;
    // With a time-out of 500 ms the entry stays open for 4 s; with a time-out of 0 it is never
    // open.
    entry.windowEnd = at + timeOut * kWindowTimeOuts;
}

ReplyBooks::Entry& ReplyBooks::freeSlot(Clock::time_point now)
{
    for (Entry& entry : *this) {
        if (!isOpen(entry, now)) {
            return entry;
        }
    }
    // Reached only when each slot in use is open, so the range grows no further than needed.
    if (inUse_ < kCapacity) {
        return entries_[inUse_++];
    }
    Entry* oldest = begin();
    for (Entry& entry : *this) {
        if (entry.order < oldest->order) {
            oldest = &entry;
        }
    }
    return *oldest; // a full book forgets its oldest entry
}

void ReplyBooks::dropFreeSlotsAtTheEnd()
{
    // Only the tail is trimmed. A free slot in front of an open entry stays in range until
    // freeSlot reuses it.
    while (inUse_ > 0 && entries_[inUse_ - 1].order == 0) {
        --inUse_;
    }
}

ReplyBooks::Sender ReplyBooks::take(const std::uint8_t* frame, int length, Clock::time_point at)
{
    Entry* earliest = nullptr;
    for (Entry& entry : *this) {
        if (!isOpen(entry, at)) {
            entry = Entry{}; // its window is over
            continue;
        }
        // A request sent after the frame came cannot be what it answers. The frame must hold at
        // least one byte, as its unit is read before any length check.
        if (entry.sent > at || entry.request[0] != frame[0]) {
            continue;
        }
        if ((earliest == nullptr || entry.order < earliest->order) &&
            answersRequest(entry.request.data(), frame, length)) {
            earliest = &entry;
        }
    }
    if (earliest == nullptr) {
        dropFreeSlotsAtTheEnd();
        return kNobody;
    }
    // Copied out first, because the loop below clears the entry that earliest points to.
    const Sender sender = earliest->sender;
    const std::uint64_t answered = earliest->order;
    for (Entry& entry : *this) {
        // If orders 5 and 7 are for unit 1 and 6 is for unit 2, a frame answering 7 clears 5 and 7
        // and leaves 6.
        if (entry.order != 0 && entry.order <= answered && entry.request[0] == frame[0]) {
            entry = Entry{};
        }
    }
    dropFreeSlotsAtTheEnd();
    return sender;
}

bool ReplyBooks::hasLookAlike(Sender sender, const std::uint8_t* request, Clock::time_point now) const
{
    return std::any_of(begin(), end(), [&](const Entry& entry) {
        // The sender's own entries are left out, so a request sent again is no look-alike of
        // itself.
        return isOpen(entry, now) && entry.sender != sender && repliesLookAlike(entry.request.data(), request);
    });
}

bool ReplyBooks::hasOpen(std::uint8_t unit, Clock::time_point now) const
{
    return std::any_of(begin(), end(),
                       [&](const Entry& entry) { return isOpen(entry, now) && entry.request[0] == unit; });
}

std::uint8_t ReplyBooks::probeFunction(std::uint8_t unit, Clock::time_point now) const
{
    for (const std::uint8_t function : {kReadHoldingRegisters, kReadCoils, kReportSlaveId}) {
        const bool inUse = std::any_of(begin(), end(), [&](const Entry& entry) {
            // The function alone is compared, since an exception reply carries no address to tell
            // two requests apart.
            return isOpen(entry, now) && entry.request[0] == unit && entry.request[1] == function;
        });
        if (!inUse) {
            return function;
        }
    }
    return 0;
}

std::size_t ReplyBooks::openCount(Clock::time_point now) const
{
    return static_cast<std::size_t>(
        std::count_if(begin(), end(), [&](const Entry& entry) { return isOpen(entry, now); }));
}

} // namespace fennick

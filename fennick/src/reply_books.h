#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace fennick {

// The reply books of one serial line: which request a reply frame answers.
//
// For each unit the books hold every request that went out and whose reply
// has not been taken (a request sent again is one more entry), with its send
// time and its time-out. An entry stays open until a frame answers it or
// its window is over, kWindowTimeOuts time-outs after its send.
//
// The rule, the only one by which replies are paired with requests:
// - a frame answers the earliest open entry of its unit that it could answer
//   (the same function or its exception; a read's byte count; a write's
//   echoed address and quantity or value), and that entry is taken off the
//   books together with every entry of its unit sent before it, since a
//   meter answers in order;
// - so the request under way gets a frame only when no earlier entry of its
//   unit could have produced it;
// - a frame of another unit touches only that unit's entries;
// - spoilt bytes (bad CRC, cut short) are no frame and answer nothing, and
//   a frame that answers no open entry settles nothing (it may be a reply
//   later than its window, or the request's bad answer).
//
// A request whose normal reply would also answer an earlier open entry of
// another request would lose its reply to that entry whenever the earlier
// one was never answered, and the next such request would lose its reply to
// this one. The transaction therefore first asks the meter something whose
// reply no open entry could produce (see probeFunction): that reply shows
// the meter has worked off everything before it. Waiting for the earlier
// entry instead would cost up to its whole window when the meter never got
// it (a stopped request, a request lost to noise).
//
// The books do no I/O and never allocate: they keep a fixed number of
// entries, and a full book drops its oldest entry.
class ReplyBooks {
public:
    using Clock = std::chrono::steady_clock;
    // Who sent a request: a transaction number, never 0.
    using Sender = std::uint64_t;
    static constexpr Sender kNobody = 0;

    // A reply is paired with its request up to this many time-outs after the
    // send; a later one is beyond what the line can tell apart, and may be
    // paired with a later entry, which then loses its own reply to the next
    // request. A long window costs a healthy line nothing (the meter's answer
    // to the question asked before a look-alike request settles the books at
    // once) and keeps a slow meter's backlog of late replies, each a little
    // later than the one before, from spilling onto later requests.
    static constexpr int kWindowTimeOuts = 8;
    static constexpr std::size_t kCapacity = 128;
    // Bytes of a request that say which replies could answer it: the unit,
    // the function, and the address and quantity or value.
    static constexpr int kKeptBytes = 6;

    // The request (slave address and PDU, no CRC) went out at `at`.
    void sent(Sender sender, const std::uint8_t* request, int length, Clock::time_point at,
              std::chrono::milliseconds timeOut);

    // A good frame (slave address and PDU, no CRC) that came at `at`: the
    // sender of the entry it answers, kNobody when it answers none.
    Sender take(const std::uint8_t* frame, int length, Clock::time_point at);

    // True when an open entry of another sender has normal replies that
    // would also answer `request`.
    bool hasLookAlike(Sender sender, const std::uint8_t* request, Clock::time_point now) const;
    // True when the unit has open entries.
    bool hasOpen(std::uint8_t unit, Clock::time_point now) const;
    // A function for a request to `unit` whose replies, normal or exception,
    // no open entry of that unit could produce: read holding registers, read
    // coils or report slave id, the first one no open entry uses; 0 when
    // each of them is in use.
    std::uint8_t probeFunction(std::uint8_t unit, Clock::time_point now) const;
    // The number of open entries (all units).
    std::size_t openCount(Clock::time_point now) const;

private:
    struct Entry {
        std::uint64_t order = 0; // 0: free
        Sender sender = kNobody;
        std::array<std::uint8_t, kKeptBytes> request{};
        Clock::time_point sent{};
        Clock::time_point windowEnd{};
    };
    bool isOpen(const Entry& entry, Clock::time_point now) const { return entry.order != 0 && now < entry.windowEnd; }
    // A slot that holds no open entry, else the oldest entry's.
    Entry& freeSlot(Clock::time_point now);
    // The slots in use lie below inUse_: a healthy line uses the first
    // slot alone, so each look at the books is a look at one entry.
    const Entry* begin() const { return entries_.data(); }
    const Entry* end() const { return entries_.data() + inUse_; }
    Entry* begin() { return entries_.data(); }
    Entry* end() { return entries_.data() + inUse_; }
    void dropFreeSlotsAtTheEnd();

    std::array<Entry, kCapacity> entries_{};
    std::size_t inUse_ = 0;
    std::uint64_t nextOrder_ = 1;
};

} // namespace fennick

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <vector>

#include <ostream>

#include "fennick.h"
#include "process_cpu_time.h"
#include "pty_connection.h"

namespace fennick_test {
namespace {

using std::chrono::milliseconds;

template <typename Call>
milliseconds timed(Call&& call)
{
    const auto start = Clock::now();
    call();
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

// Read time of one attempt for a reply of r bytes (CRC included): a
// millisecond per byte plus the time-out shared out over the bytes.
milliseconds attemptTime(int replyBytes, int timeoutMs)
{
    return milliseconds(replyBytes + timeoutMs / replyBytes);
}

using RtuTransaction = PtyConnection;

// A read of one register: its result code, how long it took and the CPU
// time the process used meanwhile.
struct MeasuredRead {
    int rc = -2;
    milliseconds elapsed{};
    double cpuSeconds = 0;
};

MeasuredRead measuredRead(int id)
{
    MeasuredRead read;
    uint16_t value = 0;
    const double cpuBefore = processCpuSeconds();
    read.elapsed = timed([&] { read.rc = modbus_readHoldingRegisters(id, 1, 0, 1, &value); });
    read.cpuSeconds = processCpuSeconds() - cpuBefore;
    return read;
}

// Answers as the slave does, but with a spoilt CRC in the first `count` replies.
PtyResponder::Handler badCrcFirst(const std::shared_ptr<RegisterSlave>& slave, int count)
{
    auto left = std::make_shared<std::atomic<int>>(count);
    return [slave, left](const Bytes& request) {
        PtyResponder::Reply reply = (*slave)(request);
        if (!reply.bytes.empty() && left->fetch_sub(1) > 0) {
            reply.bytes.back() ^= 0x01;
        }
        return reply;
    };
}

TEST_F(RtuTransaction, RequestGoesOutWithItsCrcLowByteFirst)
{
    slave_->setRegister(0, 0x1234);
    uint16_t value = 0;
    ASSERT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 1, &value), FENNICK_OK);
    EXPECT_EQ(value, 0x1234);
    ASSERT_EQ(frames().size(), 1U);
    EXPECT_EQ(frames()[0], (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}));
}

TEST_F(RtuTransaction, ReplyWithBadCrcIsIgnoredAndTheRequestRepeatedUntilAGoodOne)
{
    responder_.setHandler(badCrcFirst(slave_, 3));
    slave_->setRegister(5, 77);
    uint16_t value = 0;
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 5, 1, &value), FENNICK_OK);
    EXPECT_EQ(value, 77);
    const auto sent = frames();
    ASSERT_EQ(sent.size(), 4U);
    for (const Bytes& frame : sent) {
        EXPECT_EQ(frame, sent[0]);
    }
}

TEST_F(RtuTransaction, ReplyThatNeverHasAGoodCrcEndsWithTimeOut)
{
    open(200, 2);
    responder_.setHandler(badCrcFirst(slave_, std::numeric_limits<int>::max()));
    uint16_t value = 0xDEAD;
    int rc = -2;
    const auto elapsed = timed([&] { rc = modbus_readHoldingRegisters(id_, 1, 0, 1, &value); });
    EXPECT_EQ(rc, FENNICK_TIMEOUT);
    EXPECT_EQ(value, 0xDEAD);
    EXPECT_GT(frames().size(), 2U);
    EXPECT_GE(elapsed, milliseconds(200));
    EXPECT_LE(elapsed, milliseconds(200) + attemptTime(7, 200) + milliseconds(100));
}

class ShortReply : public PtyConnection, public ::testing::WithParamInterface<int> {};

TEST_P(ShortReply, ReplyOfOneOrTwoBytesNeverSucceedsAndTheRequestIsRepeated)
{
    open(200, 2);
    const int length = GetParam();
    responder_.setHandler([length](const Bytes&) {
        return PtyResponder::Reply{length == 1 ? Bytes{0x01} : Bytes{0xFF, 0xFF}};
    });
    uint16_t value = 0;
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 1, &value), FENNICK_TIMEOUT);
    EXPECT_GT(frames().size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShortReply, ::testing::Values(1, 2));

class SilentPeriodNotBelowTimeOut : public PtyConnection, public ::testing::WithParamInterface<int> {};

TEST_P(SilentPeriodNotBelowTimeOut, LeavesNoMomentToSendAndEndsWithTimeOut)
{
    open(100, GetParam());
    uint16_t value = 0;
    int rc = -2;
    const auto elapsed = timed([&] { rc = modbus_readHoldingRegisters(id_, 1, 0, 1, &value); });
    EXPECT_EQ(rc, FENNICK_TIMEOUT);
    EXPECT_TRUE(frames().empty());
    // At the time-out, not at the end of a silent period far beyond it.
    EXPECT_GE(elapsed, milliseconds(100));
    EXPECT_LT(elapsed, milliseconds(1000));
}

INSTANTIATE_TEST_SUITE_P(SilentPeriods, SilentPeriodNotBelowTimeOut, ::testing::Values(100, 2000));

// The meter must see the end of the bad reply's frame before the request
// comes again: the resend waits until the line has been quiet for the
// silent period (here far longer than 3.5 characters).
TEST_F(RtuTransaction, ResendAfterABadReplyWaitsForTheLineToBeQuiet)
{
    open(3000, 300);
    responder_.setHandler(badCrcFirst(slave_, 1));
    slave_->setRegister(0, 0x0A0B);
    uint16_t value = 0;
    ASSERT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 1, &value), FENNICK_OK);
    EXPECT_EQ(value, 0x0A0B);
    const auto log = responder_.log();
    ASSERT_EQ(log.size(), 2U);
    EXPECT_GE(log[1].time - log[0].time, milliseconds(300));
    // Not a whole time-out either (generous for a loaded machine).
    EXPECT_LT(log[1].time - log[0].time, milliseconds(300 + 700));
}

// A meter that stays silent is not talked over: the request goes out once
// and the transaction listens until its time-out.
TEST_F(RtuTransaction, SilentMeterIsAskedOnceUntilTheTimeOut)
{
    open(300, 2);
    responder_.setHandler({});
    uint16_t values[2] = {};
    int rc = -2;
    const auto elapsed = timed([&] { rc = modbus_readHoldingRegisters(id_, 1, 0, 2, values); });
    EXPECT_EQ(rc, FENNICK_TIMEOUT);
    EXPECT_GE(elapsed, milliseconds(300));
    EXPECT_LE(elapsed, milliseconds(300 + 100));
    EXPECT_EQ(frames().size(), 1U);
}

// The meter answers after 60 % of the time-out, every time: each request
// goes out once and each read gets its own register.
TEST_F(RtuTransaction, SlowMeterWithinTheTimeOutIsAskedOnce)
{
    open(500, 2);
    responder_.setHandler([slave = slave_](const Bytes& request) {
        PtyResponder::Reply reply = (*slave)(request);
        reply.delay = milliseconds(300);
        return reply;
    });
    for (int address : {10, 20, 30}) {
        slave_->setRegister(address, static_cast<uint16_t>(address * 3));
    }
    for (int address : {10, 20, 30}) {
        uint16_t value = 0;
        EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, address, 1, &value), FENNICK_OK);
        EXPECT_EQ(value, address * 3);
    }
    EXPECT_EQ(frames().size(), 3U);
}

TEST_F(RtuTransaction, WaitingForATimeOutSleepsInsteadOfSpinning)
{
    open(2000, 500);
    responder_.setHandler({});
    const MeasuredRead read = measuredRead(id_);
    EXPECT_EQ(read.rc, FENNICK_TIMEOUT);
    EXPECT_GE(read.elapsed, milliseconds(2000));
    EXPECT_LT(read.cpuSeconds, 0.05 * 2.0) << "CPU seconds used while waiting";
}

TEST_F(RtuTransaction, HungUpLineEndsWithTimeOutWithoutSpinning)
{
    open(300, 2);
    responder_.hangUp();
    const MeasuredRead read = measuredRead(id_);
    EXPECT_EQ(read.rc, FENNICK_TIMEOUT);
    EXPECT_LE(read.elapsed, milliseconds(300) + attemptTime(7, 300) + milliseconds(100));
    EXPECT_LT(read.cpuSeconds, 0.1 * 0.3) << "CPU seconds used while waiting";
    EXPECT_EQ(modbus_closeConnection(id_), FENNICK_OK);
    id_ = -1;
}

// The last bytes on the line before the second of two reads, and when they
// come after the first reply.
struct LastBytesBeforeARequest {
    const char* what;
    Bytes trailer;
    milliseconds trailerDelay;
};

void PrintTo(const LastBytesBeforeARequest& row, std::ostream* out)
{
    *out << row.what;
}

class QuietBeforeARequest : public PtyConnection, public ::testing::WithParamInterface<LastBytesBeforeARequest> {};

// Whatever the line carried last, the meter's reply or bytes after it, a
// request goes out only once the line has been quiet for the silent period
// since then (and since the port was opened), and no longer than that.
TEST_P(QuietBeforeARequest, FollowsTheLastByteOnTheLineAfterTheSilentPeriod)
{
    constexpr milliseconds kSilentPeriod{300};
    auto first = std::make_shared<std::atomic<bool>>(true);
    responder_.setHandler([slave = slave_, first](const Bytes& request) {
        PtyResponder::Reply reply = (*slave)(request);
        if (first->exchange(false)) {
            reply.trailer = GetParam().trailer;
            reply.trailerDelay = GetParam().trailerDelay;
        }
        return reply;
    });
    slave_->setRegister(0, 0x1111);
    slave_->setRegister(1, 0x2222);
    const auto opening = Clock::now();
    open(3000, static_cast<int>(kSilentPeriod.count()));
    uint16_t one = 0;
    ASSERT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 1, &one), FENNICK_OK);
    EXPECT_EQ(one, 0x1111);
    uint16_t two[2] = {};
    ASSERT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 2, two), FENNICK_OK);
    EXPECT_EQ(two[0], 0x1111);
    EXPECT_EQ(two[1], 0x2222);

    const auto requests = responder_.log();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_GE(requests[0].time - opening, kSilentPeriod);
    // The far end's writes before the second request: the reply, and the trailer if any.
    std::vector<Clock::time_point> writes = responder_.writes();
    writes.erase(std::remove_if(writes.begin(), writes.end(), [&](auto time) { return time > requests[1].time; }),
                 writes.end());
    ASSERT_EQ(writes.size(), GetParam().trailer.empty() ? 1U : 2U);
    const Clock::duration quiet = requests[1].time - writes.back();
    EXPECT_GE(quiet, kSilentPeriod);
    EXPECT_LT(quiet, 2 * kSilentPeriod) << "one silent period, not more";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuietBeforeARequest,
    ::testing::Values(LastBytesBeforeARequest{"the meter's reply", {}, milliseconds(0)},
                      LastBytesBeforeARequest{"padding right behind the reply", {0x00, 0x00}, milliseconds(0)},
                      LastBytesBeforeARequest{"a stray byte while the next read waits", {0xFF}, milliseconds(150)},
                      LastBytesBeforeARequest{"a late reply while the next read waits",
                                              withCrc({0x01, 0x03, 0x02, 0xAB, 0xCD}), milliseconds(150)}),
    NameFromWhat());

// A frame that comes after a reply was taken and before the next request is
// sent (a meter answering twice, a late copy from an adapter) looks like the
// next read's reply: the next read drops it and takes only its own, whatever
// the silent period.
class FrameBeforeARequest : public PtyConnection, public ::testing::WithParamInterface<int> {};

TEST_P(FrameBeforeARequest, IsNeverTheRequestsReply)
{
    open(1000, GetParam());
    slave_->setRegister(0, 0x1111);
    slave_->setRegister(1, 0x2222);
    auto first = std::make_shared<std::atomic<bool>>(true);
    responder_.setHandler([slave = slave_, first](const Bytes& request) {
        PtyResponder::Reply reply = (*slave)(request);
        if (first->exchange(false)) {
            reply.trailer = withCrc({0x01, 0x03, 0x02, 0xBA, 0xD0});
            reply.trailerDelay = milliseconds(20);
        }
        return reply;
    });
    uint16_t one = 0;
    ASSERT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 1, &one), FENNICK_OK);
    EXPECT_EQ(one, 0x1111);
    ASSERT_TRUE(responder_.waitForWritesDone(2, milliseconds(5000))) << "the stray frame is on the line";
    uint16_t two = 0;
    ASSERT_EQ(modbus_readHoldingRegisters(id_, 1, 1, 1, &two), FENNICK_OK);
    EXPECT_EQ(two, 0x2222);
    EXPECT_EQ(frames().size(), 2U) << "asked once each";
}

INSTANTIATE_TEST_SUITE_P(SilentPeriodsMs, FrameBeforeARequest, ::testing::Values(0, 2));

// A meter that was busy answers the request that timed out and then the one
// under way, both in one piece: the late frame is dropped and the frame right
// behind it is the reply.
TEST_F(RtuTransaction, ReplyRightBehindALateOneInTheSameReadIsTaken)
{
    open(300, 2);
    slave_->setRegister(0, 0x0A0B);
    slave_->setRegister(1, 0x0C0D);
    auto first = std::make_shared<std::atomic<bool>>(true);
    responder_.setHandler([slave = slave_, first](const Bytes& request) {
        if (first->exchange(false)) {
            return PtyResponder::Reply{}; // busy: no answer within the time-out
        }
        PtyResponder::Reply reply{withCrc({0x01, 0x03, 0x02, 0x77, 0x77})}; // the late reply of the first read
        const Bytes own = (*slave)(request).bytes;
        reply.bytes.insert(reply.bytes.end(), own.begin(), own.end());
        return reply;
    });
    uint16_t one = 0;
    ASSERT_EQ(modbus_readHoldingRegisters(id_, 1, 5, 1, &one), FENNICK_TIMEOUT);
    uint16_t two[2] = {};
    ASSERT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 2, two), FENNICK_OK);
    EXPECT_EQ(two[0], 0x0A0B);
    EXPECT_EQ(two[1], 0x0C0D);
    EXPECT_EQ(frames().size(), 2U) << "asked once each";
}

// On a line that echoes, a write coil as a connection's first request takes
// the echo for its reply (they are the same bytes). The meter's own reply,
// coming after it, is late: the next read never takes it.
TEST_F(RtuTransaction, MetersWriteCoilReplyAfterTheEchoIsNotTheNextReadsReply)
{
    open(1000, 2);
    responder_.setHandler([slave = slave_](const Bytes& request) {
        const Bytes meters = (*slave)(request).bytes;
        PtyResponder::Reply reply{request}; // the line's echo
        if (request[1] == 0x05) {
            reply.trailer = meters;
            reply.trailerDelay = milliseconds(20);
        } else {
            reply.bytes.insert(reply.bytes.end(), meters.begin(), meters.end());
        }
        return reply;
    });
    ASSERT_EQ(modbus_writeCoil(id_, 1, 4, 1), FENNICK_OK);
    uint8_t coil = 0;
    EXPECT_EQ(modbus_readCoil(id_, 1, 4, &coil), FENNICK_OK);
    EXPECT_EQ(coil, 1);
    EXPECT_TRUE(slave_->coilAt(4));
}

// What a reply brings beyond or before its frame never spoils the next transaction.
struct LineNoise {
    const char* what;
    Bytes before;
    Bytes after;
};

void PrintTo(const LineNoise& row, std::ostream* out)
{
    *out << row.what;
}

class NoisyReply : public PtyConnection, public ::testing::WithParamInterface<LineNoise> {};

TEST_P(NoisyReply, NextTransactionOnTheSameConnectionSucceeds)
{
    std::atomic<bool> noisy{true};
    responder_.setHandler([slave = slave_, &noisy](const Bytes& request) {
        PtyResponder::Reply reply = (*slave)(request);
        if (noisy.exchange(false)) {
            Bytes bytes = GetParam().before;
            bytes.insert(bytes.end(), reply.bytes.begin(), reply.bytes.end());
            bytes.insert(bytes.end(), GetParam().after.begin(), GetParam().after.end());
            reply.bytes = bytes;
        }
        return reply;
    });
    slave_->setRegister(0, 0x0102);
    slave_->setRegister(1, 0x0304);
    uint16_t values[2] = {};
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 2, values), FENNICK_OK) << GetParam().what;
    EXPECT_EQ(values[0], 0x0102);
    uint16_t next[2] = {};
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 1, 1, next), FENNICK_OK) << GetParam().what;
    EXPECT_EQ(next[0], 0x0304);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoisyReply,
                         ::testing::Values(LineNoise{"extra byte", {}, {0x55}},
                                           LineNoise{"extra frame", {}, withCrc({0x01, 0x03, 0x02, 0xAA, 0xBB})},
                                           LineNoise{"garbage first", {0x00, 0xFE, 0x13}, {}}),
                         NameFromWhat());

} // namespace
} // namespace fennick_test

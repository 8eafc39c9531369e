// Patterns of a busy meter on a pseudo-terminal that have given a request
// another request's value or acknowledgement: one late reply that comes
// spoilt or split, noise while the meter works, replies several time-outs
// late, a late reply merged with the next, frames of a second unit, late
// exception replies. The far end answers in order (it reads the next request
// only once it has answered the one before), each unit from its own
// registers; every read that returns 0 must hold its own registers' values,
// every write that returns 0 must already be in the meter's registers, and
// no exception may be reported for a request the meter did not answer with
// it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fennick.h"
#include "name_from_what.h"
#include "pty_connection.h"

namespace fennick_test {
namespace {

using std::chrono::milliseconds;

constexpr int kTimeOutMs = 300;

// What the meter does with the n-th request it reads (counted from 0).
struct Treatment {
    int request = -1;
    int delayMs = 0;       // before the reply
    bool spoilt = false;   // a bad CRC
    int splitAfterMs = -1; // the reply in two halves this far apart
    Bytes noiseFirst{};    // bytes written before the reply, at delayMs
    int replyAfterNoiseMs = 0;
    int exception = 0; // an exception reply with this code instead
};

enum class Op {
    Read1,
    Read2,
    Read10,
    Write16,
    WriteCoil
};

struct Operation {
    Op op;
    int unit;
    int address;
};

struct Pattern {
    std::string what;
    std::vector<Treatment> treatments;
    std::vector<Operation> operations;
    int workMs = 0; // the meter's time for every other request
};

void PrintTo(const Pattern& pattern, std::ostream* out)
{
    *out << pattern.what;
}

std::uint16_t initialValue(int unit, int address)
{
    return static_cast<std::uint16_t>(unit * 0x1000 + address);
}

class LinePattern : public PtyConnection, public ::testing::WithParamInterface<Pattern> {
protected:
    void SetUp() override
    {
        for (int address = 0; address < 200; ++address) {
            unit1_->setRegister(address, initialValue(1, address));
            unit2_->setRegister(address, initialValue(2, address));
        }
        auto counter = std::make_shared<std::atomic<int>>(0);
        const std::vector<Treatment> treatments = GetParam().treatments;
        const milliseconds work(GetParam().workMs);
        responder_.setHandler([unit1 = unit1_, unit2 = unit2_, counter, treatments, work](const Bytes& request) {
            const int n = counter->fetch_add(1);
            PtyResponder::Reply reply = request.empty() || request[0] != 2 ? (*unit1)(request) : (*unit2)(request);
            reply.delay = work;
            for (const Treatment& t : treatments) {
                if (t.request == n) {
                    apply(t, request, reply);
                }
            }
            return reply;
        });
        open(kTimeOutMs, 2);
    }

    static void apply(const Treatment& t, const Bytes& request, PtyResponder::Reply& reply)
    {
        if (reply.bytes.empty()) {
            return;
        }
        if (t.exception != 0) {
            reply.bytes = withCrc(
                {request[0], static_cast<std::uint8_t>(request[1] | 0x80), static_cast<std::uint8_t>(t.exception)});
        }
        if (t.spoilt) {
            reply.bytes.back() ^= 0x01;
        }
        reply.delay = milliseconds(t.delayMs);
        if (t.splitAfterMs >= 0) {
            const auto half = reply.bytes.begin() + static_cast<std::ptrdiff_t>(reply.bytes.size() / 2);
            reply.trailer.assign(half, reply.bytes.end());
            reply.bytes.erase(half, reply.bytes.end());
            reply.trailerDelay = milliseconds(t.splitAfterMs);
        } else if (!t.noiseFirst.empty()) {
            reply.trailer = reply.bytes;
            reply.bytes = t.noiseFirst;
            reply.trailerDelay = milliseconds(t.replyAfterNoiseMs);
        }
    }

    RegisterSlave& slave(int unit) { return unit == 2 ? *unit2_ : *unit1_; }

    // Runs one operation and checks what it returned against the meter.
    void run(const Operation& o, int index)
    {
        const std::string where = "operation " + std::to_string(index);
        static std::uint16_t nextWritten = 0x7000;
        switch (o.op) {
        case Op::Read1:
        case Op::Read2:
        case Op::Read10: {
            const int count = o.op == Op::Read1 ? 1 : o.op == Op::Read2 ? 2 : 10;
            std::vector<std::uint16_t> values(static_cast<std::size_t>(count), 0);
            const int rc = modbus_readHoldingRegisters(id_, o.unit, o.address, count, values.data());
            if (rc == FENNICK_OK) {
                for (int i = 0; i < count; ++i) {
                    EXPECT_EQ(values[static_cast<std::size_t>(i)], slave(o.unit).registerAt(o.address + i))
                        << where << ": a read took another request's value";
                }
            } else {
                EXPECT_TRUE(rc == FENNICK_TIMEOUT || rc == FENNICK_FRAME_ERROR)
                    << where << ": result " << rc << " (the meter answered no read with an exception)";
            }
            break;
        }
        case Op::Write16: {
            const std::uint16_t values[2] = {nextWritten, static_cast<std::uint16_t>(nextWritten + 1)};
            nextWritten = static_cast<std::uint16_t>(nextWritten + 2);
            const int rc = modbus_writeHoldingRegisters(id_, o.unit, o.address, 2, values);
            if (rc == FENNICK_OK) {
                EXPECT_EQ(slave(o.unit).registerAt(o.address), values[0])
                    << where << ": a write returned 0 before the meter applied it";
            } else {
                EXPECT_TRUE(rc == FENNICK_TIMEOUT || rc == FENNICK_FRAME_ERROR) << where << ": result " << rc;
            }
            break;
        }
        case Op::WriteCoil: {
            const int rc = modbus_writeCoil(id_, o.unit, o.address, 1);
            if (rc == FENNICK_OK) {
                EXPECT_TRUE(slave(o.unit).coilAt(o.address))
                    << where << ": a coil write returned 0 before the meter applied it";
            } else {
                EXPECT_TRUE(rc == FENNICK_TIMEOUT || rc == FENNICK_FRAME_ERROR) << where << ": result " << rc;
            }
            break;
        }
        }
    }

    std::shared_ptr<RegisterSlave> unit1_ = std::make_shared<RegisterSlave>(1);
    std::shared_ptr<RegisterSlave> unit2_ = std::make_shared<RegisterSlave>(2);
};

TEST_P(LinePattern, EveryRequestGetsItsOwnAnswerOrAnErrorCode)
{
    int index = 0;
    for (const Operation& o : GetParam().operations) {
        run(o, index++);
    }
    // Once the meter has worked off its queue, the line is in step again.
    uint16_t value = 0;
    bool inStep = false;
    for (int attempt = 0; attempt < 10 && !inStep; ++attempt) {
        inStep = modbus_readHoldingRegisters(id_, 1, 150, 1, &value) == FENNICK_OK;
    }
    EXPECT_TRUE(inStep) << "the line never came back in step";
    EXPECT_EQ(value, initialValue(1, 150));
}

constexpr int kLate13 = kTimeOutMs * 13 / 10;
const Bytes kNoise{0x5A, 0xC3, 0x0F};

// Reads of every shape of both units after the episode.
std::vector<Operation> mixedReadsAfter(std::vector<Operation> first)
{
    const std::vector<Operation> after = {
        {Op::Read1, 1, 20}, {Op::Read10, 1, 30}, {Op::Read2, 2, 40}, {Op::Read2, 1, 50},  {Op::Read2, 2, 60},
        {Op::Read1, 1, 70}, {Op::Read2, 1, 80},  {Op::Read2, 2, 90}, {Op::Read2, 1, 100},
    };
    first.insert(first.end(), after.begin(), after.end());
    return first;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, LinePattern,
    ::testing::Values(
        Pattern{"late spoilt reply at 1_3 time-outs", {{0, kLate13, true}}, mixedReadsAfter({{Op::Read2, 1, 10}}), 100},
        Pattern{"late reply split above the reply gap",
                {{0, kLate13, false, 80}},
                mixedReadsAfter({{Op::Read2, 1, 10}}),
                100},
        Pattern{"three bytes of noise while the meter works on a read",
                {{0, 50, false, -1, kNoise, 150}, {1, 50, false, -1, kNoise, 150}},
                mixedReadsAfter({{Op::Read2, 1, 10}, {Op::Read2, 1, 12}})},
        Pattern{"three bytes of noise while the meter works on a register write",
                {{0, 50, false, -1, kNoise, 150}, {2, 50, false, -1, kNoise, 150}},
                {{Op::Write16, 1, 10},
                 {Op::Write16, 1, 12},
                 {Op::Write16, 1, 14},
                 {Op::Write16, 1, 16},
                 {Op::Read2, 1, 10},
                 {Op::Read2, 1, 14}}},
        Pattern{"reply 3_5 time-outs late",
                {{0, kTimeOutMs * 35 / 10}},
                mixedReadsAfter({{Op::Read2, 1, 10}, {Op::Read2, 1, 12}, {Op::Read2, 1, 14}})},
        Pattern{"late reply merged with the next one",
                {{0, kLate13}},
                {{Op::Read2, 1, 10}, {Op::Read2, 1, 12}, {Op::Read2, 1, 14}, {Op::Read2, 1, 16}},
                30},
        Pattern{"a frame of another unit while a unit has a late reply",
                {{0, kLate13}},
                {{Op::Read2, 1, 10}, {Op::Read2, 2, 10}, {Op::Read2, 1, 12}, {Op::Read2, 1, 14}, {Op::Read2, 2, 16}},
                100},
        Pattern{"late exception reply to a register write",
                {{0, kLate13, false, -1, {}, 0, 4}},
                {{Op::Write16, 1, 10}, {Op::Write16, 1, 20}, {Op::Write16, 1, 30}, {Op::WriteCoil, 1, 3}},
                100},
        Pattern{"late exception reply to a read",
                {{0, kLate13, false, -1, {}, 0, 2}},
                mixedReadsAfter({{Op::Read2, 1, 10}, {Op::Read2, 1, 12}}),
                100}),
    NameFromWhat());

} // namespace
} // namespace fennick_test

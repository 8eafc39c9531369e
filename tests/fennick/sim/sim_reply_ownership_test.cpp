// Reads of one shape (one register each) at distinct addresses with distinct
// values, on a line that a slow or unusual meter or adapter makes hard: each
// read gives its own value with 0, or a failure code, never the value of
// another request. The simulator's log shows how often each request went out.
#include <functional>
#include <algorithm>
#include <map>
#include <ostream>
#include <thread>

#include "name_from_what.h"
#include "sim_connection.h"

namespace fennick_sim_test {
namespace {

// Frames in byte order. Spelled out: GCC 12 at -O3 warns about the memcmp it
// inlines for the vectors' own operator<=> (a false -Wstringop-overread).
struct ByteOrder {
    bool operator()(const Bytes& a, const Bytes& b) const
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
    }
};

using std::chrono::milliseconds;

constexpr int kTimeOutMs = 500;
constexpr int kEvery = 1000000;
constexpr int kAddresses[] = {10, 20, 30, 40};

std::uint16_t valueAt(int address)
{
    return static_cast<std::uint16_t>(0x0101 * address);
}

Bytes readRequest(int address)
{
    return withCrc({0x01, 0x03, 0x00, static_cast<std::uint8_t>(address), 0x00, 0x01});
}

struct LineCase {
    const char* what;
    std::function<void(calvora::test::MeterSimulator&)> arrange;
    bool allSucceed;       // every read gives 0 (else: 0 with its own value, or a failure)
    int sendsOfFirst;      // how often the first request goes out
    milliseconds pause{0}; // between the first read and the next
};

void PrintTo(const LineCase& row, std::ostream* out)
{
    *out << row.what;
}

void delayEvery(calvora::test::MeterSimulator& sim, int percentOfTimeOut)
{
    sim.injectFault("delay", kEvery, kTimeOutMs * percentOfTimeOut / 100);
}

const LineCase kCases[] = {
    {"meter answers after 20 percent of the time-out", [](auto& sim) { delayEvery(sim, 20); }, true, 1},
    {"meter answers after 60 percent of the time-out", [](auto& sim) { delayEvery(sim, 60); }, true, 1},
    // Close to the deadline a loaded machine may miss it: a failure is allowed, a shift is not.
    {"meter answers after 95 percent of the time-out", [](auto& sim) { delayEvery(sim, 95); }, false, 1},
    {"one reply 30 ms after the time-out", [](auto& sim) { sim.injectFault("delay", 1, kTimeOutMs + 30); }, false, 1},
    // A reply later than the whole time-out must come before the next request is sent.
    {"one reply 200 ms after the time-out before the next request",
     [](auto& sim) { sim.injectFault("delay", 1, kTimeOutMs + 200); }, false, 1, milliseconds(400)},
    {"bad CRC then a good reply", [](auto& sim) { sim.injectFault("bad_crc", 1); }, true, 2},
    {"garbage before the reply", [](auto& sim) { sim.injectFault("garbage", 1, 3); }, true, 2},
    {"reply in 1-byte pieces 5 ms apart", [](auto& sim) { sim.injectSplitReply(kEvery, 100, 5); }, true, 1},
    {"reply in two chunks 30 ms apart", [](auto& sim) { sim.injectSplitReply(kEvery, 2, 30); }, true, 1},
    {"echo of the request then the reply", [](auto& sim) { sim.setLineEcho(true); }, true, 1},
};

class ReplyOwnership : public SimConnection, public ::testing::WithParamInterface<LineCase> {
protected:
    void SetUp() override
    {
        SimConnection::SetUp();
        open(kTimeOutMs, 2);
    }
};

TEST_P(ReplyOwnership, EveryReadGivesItsOwnValueOrAFailure)
{
    const LineCase& line = GetParam();
    for (const int address : kAddresses) {
        sim_.setHolding(1, address, {valueAt(address)});
    }
    sim_.setHolding(1, 50, {valueAt(50)});
    line.arrange(sim_);
    int successes = 0;
    for (const int address : kAddresses) {
        std::uint16_t value = 0;
        const int rc = modbus_readHoldingRegisters(id_, 1, address, 1, &value);
        if (rc == FENNICK_OK) {
            ++successes;
            EXPECT_EQ(value, valueAt(address)) << "the read of " << address << " took another request's reply";
        } else {
            EXPECT_TRUE(rc == FENNICK_TIMEOUT || rc == FENNICK_FRAME_ERROR) << rc;
        }
        if (address == kAddresses[0]) {
            std::this_thread::sleep_for(line.pause);
        }
    }
    if (line.allSucceed) {
        EXPECT_EQ(successes, 4);
    }

    // The line in step afterwards: a read of the same shape gets its own value.
    sim_.clearFaults();
    std::uint16_t last = 0;
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 50, 1, &last), FENNICK_OK);
    EXPECT_EQ(last, valueAt(50));

    // How often each request went out, from the simulator's log (the echo
    // case: the simulator hears the request once whatever it echoes).
    std::map<Bytes, int, ByteOrder> sends;
    for (const Bytes& frame : received()) {
        ++sends[frame];
    }
    EXPECT_EQ(sends[readRequest(kAddresses[0])], line.sendsOfFirst);
    for (const int address : {20, 30, 40, 50}) {
        EXPECT_EQ(sends[readRequest(address)], 1) << "request for " << address;
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, ReplyOwnership, ::testing::ValuesIn(kCases), fennick_test::NameFromWhat());

class EchoingLine : public SimConnection {};

// An adapter that echoes what it sends, and no meter: the echo is never a
// reply. A write coil reply repeats its request, so a connection knows the
// copy for an echo once the line has echoed another request (the program
// identifies a meter before it writes).
TEST_F(EchoingLine, EchoAloneIsNeverAReply)
{
    sim_.setLineEcho(true);
    sim_.removeSlave(1);
    open(300, 2);
    std::uint16_t value = 0;
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 1, &value), FENNICK_TIMEOUT);
    ModbusSlaveIdInfo info{};
    EXPECT_EQ(modbus_reportSlaveId(id_, 1, &info), FENNICK_TIMEOUT);
    EXPECT_EQ(modbus_writeUInt16(id_, 1, 0, 5), FENNICK_TIMEOUT);
    EXPECT_EQ(modbus_writeCoil(id_, 1, 4, 1), FENNICK_TIMEOUT);
    EXPECT_EQ(modbus_writeCoil(id_, 1, 4, 0), FENNICK_TIMEOUT);
}

// With a meter on the echoing line, a write coil (whose reply repeats the
// request) succeeds and the meter's coil is set.
TEST_F(EchoingLine, WriteCoilWithAMeterSucceeds)
{
    sim_.setLineEcho(true);
    EXPECT_EQ(modbus_writeCoil(id_, 1, 4, 1), FENNICK_OK);
    // The echo may come back before the meter has worked on the request.
    const auto limit = Clock::now() + std::chrono::seconds(2);
    while (sim_.coils(1, 4, 1) != std::vector<bool>{true} && Clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(sim_.coils(1, 4, 1), std::vector<bool>{true});
    std::uint8_t coil = 0;
    EXPECT_EQ(modbus_readCoil(id_, 1, 4, &coil), FENNICK_OK);
    EXPECT_EQ(coil, 1);
    EXPECT_EQ(modbus_writeCoil(id_, 1, 4, 0), FENNICK_OK);
    EXPECT_EQ(sim_.coils(1, 4, 1), std::vector<bool>{false});
}

} // namespace
} // namespace fennick_sim_test

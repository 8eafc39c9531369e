// The meter simulator's RTU front-end, driven through its C++ wrapper and
// checked with raw frames on its pseudo-terminal.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "meter_simulator.h"
#include "raw_port.h"

namespace calvora::test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// GoogleTest builds a new fixture object for each test, so registers, faults and log entries left
// by one test do not reach the next.
class SimRtuTest : public ::testing::Test {
protected:
    SimRtuTest() : port_(sim_.ptyPath()) {}

    /// Sends a request (CRC added here) and returns its reply: the first
    /// `replyBytes` bytes, however long a loaded machine makes them take (up to
    /// 2 s), then whatever else comes before the line stays quiet for 100 ms.
    Bytes transact(const Bytes& request, size_t replyBytes)
    {
        // Reading past the expected length is deliberate: surplus bytes end up in the result and
        // make the comparison fail. A caller that expects silence passes 0 and checks that the
        // result is empty.
        port_.write(withCrc(request));
        Bytes reply = port_.read(replyBytes, 2000ms);
        const Bytes more = port_.readUntilQuiet(100ms);
        reply.insert(reply.end(), more.begin(), more.end());
        return reply;
    }

    // The simulator must stay declared before the port. Members are built in this order, and port_
    // needs the path that sim_ supplies; destruction runs the other way, so the port goes first.
    MeterSimulator sim_;
    RawPort port_;
};

// Pins the helper that the other tests use to build and check frames. The CRC goes out low byte
// first, so 84 precedes 0A on the wire.
TEST_F(SimRtuTest, ReferenceCrcOfTheKnownFrameIs840A)
{
    EXPECT_EQ(withCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x01}), (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}));
}

TEST_F(SimRtuTest, ReadsHoldingRegistersSetThroughTheWrapper)
{
    sim_.setHolding(1, 0x100, {0x1234, 0xABCD});
    // The nine bytes are unit, function, byte count, four data bytes and two of CRC. Addresses and
    // values travel high byte first, so 0x100 is sent as 01 00.
    EXPECT_EQ(transact({0x01, 0x03, 0x01, 0x00, 0x00, 0x02}, 9), withCrc({0x01, 0x03, 0x04, 0x12, 0x34, 0xAB, 0xCD}));
}

TEST_F(SimRtuTest, WritesReachTheRegisterModel)
{
    EXPECT_EQ(transact({0x01, 0x10, 0x00, 0x05, 0x00, 0x02, 0x04, 0x00, 0x0C, 0x1D, 0xCD}, 8),
              withCrc({0x01, 0x10, 0x00, 0x05, 0x00, 0x02}));
    // Registers 5 and 6 were written; reading 4 to 7 also shows that the neighbours on both sides
    // kept their zeros.
    EXPECT_EQ(sim_.holding(1, 4, 4), (std::vector<uint16_t>{0, 0x000C, 0x1DCD, 0}));

    EXPECT_EQ(transact({0x01, 0x05, 0x00, 0x07, 0xFF, 0x00}, 8), withCrc({0x01, 0x05, 0x00, 0x07, 0xFF, 0x00}));
    EXPECT_EQ(sim_.coils(1, 6, 3), (std::vector<bool>{false, true, false}));
    // Coils are packed from the lowest bit up, so on, off, on becomes binary 101, or 0x05. The
    // read of a single coil must give 0x01: the bit of coil 2 may not leak into a reply that did
    // not ask for it.
    sim_.setCoils(1, 0, {true, false, true});
    EXPECT_EQ(transact({0x01, 0x01, 0x00, 0x00, 0x00, 0x01}, 6), withCrc({0x01, 0x01, 0x01, 0x01}));
    EXPECT_EQ(transact({0x01, 0x01, 0x00, 0x00, 0x00, 0x03}, 6), withCrc({0x01, 0x01, 0x01, 0x05}));
}

struct ExceptionCase {
    const char* name;
    Bytes request;
    // Expected exception code, the third byte of the reply.
    uint8_t code;
};

TEST_F(SimRtuTest, AnswersMalformedRequestsWithTheirException)
{
    // Limits the unit's holding registers to 100 to 109, so that addresses just outside can be
    // tried on both sides.
    sim_.setRange(1, "holding", 100, 10);
    // The addresses sit on the edges of the range: 0x6D is 109, so reading two registers runs into
    // 110, and 0x63 is 99. 126 registers is one more than the protocol allows in a read. In the
    // byte count case two registers would need four bytes, but the frame declares and carries two.
    const ExceptionCase cases[] = {
        {"unsupported function 06", {0x01, 0x06, 0x00, 0x00, 0x00, 0x01}, 1},
        {"read of zero registers", {0x01, 0x03, 0x00, 0x64, 0x00, 0x00}, 3},
        {"read of 126 registers", {0x01, 0x03, 0x00, 0x64, 0x00, 0x7E}, 3},
        {"read beyond the range", {0x01, 0x03, 0x00, 0x6D, 0x00, 0x02}, 2},
        {"write below the range", {0x01, 0x10, 0x00, 0x63, 0x00, 0x01, 0x02, 0x00, 0x01}, 2},
        {"write with a wrong byte count", {0x01, 0x10, 0x00, 0x64, 0x00, 0x02, 0x02, 0x00, 0x01}, 3},
        {"coil value neither on nor off", {0x01, 0x05, 0x00, 0x00, 0x12, 0x34}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An exception reply echoes the function with its top bit set, so 0x03 comes back as 0x83.
        // It is five bytes long with the CRC.
        EXPECT_EQ(transact(c.request, 5), withCrc({0x01, static_cast<uint8_t>(c.request[1] | 0x80), c.code}));
    }
    // Reading exactly the whole range must still work: ten registers give 20 data bytes plus 5
    // bytes of framing.
    EXPECT_EQ(transact({0x01, 0x03, 0x00, 0x64, 0x00, 0x0A}, 25).size(), 5u + 20u);
}

TEST_F(SimRtuTest, OnlyAddedUnitsAnswer)
{
    // Unit 2 does not exist yet, and a request to an absent unit gets silence, not an exception.
    EXPECT_TRUE(transact({0x02, 0x03, 0x00, 0x00, 0x00, 0x01}, 0).empty());
    sim_.addSlave(2);
    sim_.setHolding(2, 0, {7});
    EXPECT_EQ(transact({0x02, 0x03, 0x00, 0x00, 0x00, 0x01}, 7), withCrc({0x02, 0x03, 0x02, 0x00, 0x07}));
    // Unit 1 still reads 0 at the address where unit 2 holds 7, so the units keep separate
    // registers.
    EXPECT_EQ(transact({0x01, 0x03, 0x00, 0x00, 0x00, 0x01}, 7), withCrc({0x01, 0x03, 0x02, 0x00, 0x00}));
    // Unit 3 was not added. The simulator's refusal comes back over the control channel and the
    // wrapper turns it into an exception.
    EXPECT_THROW(sim_.setHolding(3, 0, {1}), std::runtime_error);
}

TEST_F(SimRtuTest, ReportSlaveIdCarriesTheNamedFieldsIn55Bytes)
{
    // Values are passed as text even for numbers. One field may fill several bytes, as "4,5,6"
    // does, and hexadecimal is accepted, so "0x0A" must arrive as 10.
    sim_.setSlaveId(1, {{"first_byte", "1"},
                        {"second_byte", "2"},
                        {"product_code", "3"},
                        {"three_bytes", "4,5,6"},
                        {"first_device_text", "ACME"},
                        {"second_device_text", "FLOWMETER-XY"},
                        {"device_version_major", "7"},
                        {"device_version_minor", "0x0A"},
                        {"option_module_text", "OPTION-MOD1"},
                        {"option_module_code", "11"},
                        {"option_version_major", "12"},
                        {"option_version_minor", "13"}});
    const Bytes reply = transact({0x01, 0x11}, 60);
    // Three bytes of unit, function and byte count, 55 of data, two of CRC. The ASSERT stops the
    // test here on a short reply, before the iterators below are formed from it.
    ASSERT_EQ(reply.size(), 3u + 55u + 2u);
    ASSERT_TRUE(crcMatches(reply));
    EXPECT_EQ(reply[2], 55);
    const Bytes data(reply.begin() + 3, reply.end() - 2);
    // Starting from zeros makes the test cover the gaps as well: offsets 3 to 11, which no field
    // sets, and the padding behind "ACME". The other two texts fill their places exactly, 12
    // characters from offset 27 and 11 from offset 41.
    Bytes expected(55, 0);
    expected[0] = 1;
    expected[1] = 2;
    expected[2] = 3;
    expected[12] = 4;
    expected[13] = 5;
    expected[14] = 6;
    const std::string first = "ACME", second = "FLOWMETER-XY", option = "OPTION-MOD1";
    std::copy(first.begin(), first.end(), expected.begin() + 15);
    std::copy(second.begin(), second.end(), expected.begin() + 27);
    expected[39] = 7;
    expected[40] = 10;
    std::copy(option.begin(), option.end(), expected.begin() + 41);
    expected[52] = 11;
    expected[53] = 12;
    expected[54] = 13;
    EXPECT_EQ(data, expected);
}

// Each value is just over its limit: 13 characters where 12 fit, 12 where 11 fit, and 256 for a
// single byte.
TEST_F(SimRtuTest, SlaveIdRejectsUnknownFieldsAndOverlongTexts)
{
    EXPECT_THROW(sim_.setSlaveId(1, {{"serial_number", "1"}}), std::runtime_error);
    EXPECT_THROW(sim_.setSlaveId(1, {{"first_device_text", "THIRTEEN-CHAR"}}), std::runtime_error);
    EXPECT_THROW(sim_.setSlaveId(1, {{"option_module_text", "TWELVE-CHARS"}}), std::runtime_error);
    EXPECT_THROW(sim_.setSlaveId(1, {{"product_code", "256"}}), std::runtime_error);
}

TEST_F(SimRtuTest, TextsWithJsonSpecialCharactersSurviveTheControlChannel)
{
    // The text holds a quote, a backslash, a tab and a slash. It is seven characters long, so it
    // fills data offsets 15 to 21 and offset 22 must be the zero padding.
    sim_.setSlaveId(1, {{"first_device_text", "A\"B\\C\t/"}});
    const Bytes reply = transact({0x01, 0x11}, 60);
    ASSERT_EQ(reply.size(), 60u);
    EXPECT_EQ(std::string(reply.begin() + 3 + 15, reply.begin() + 3 + 22), "A\"B\\C\t/");
    EXPECT_EQ(reply[3 + 22], 0);
}

// Raw data is not padded to the 55 bytes of the named layout: the byte count is 3 and the whole
// reply 8 bytes.
TEST_F(SimRtuTest, RawSlaveIdRepliesWithExactlyThoseBytes)
{
    sim_.setSlaveIdRaw(1, {0xDE, 0xAD, 0xBE});
    EXPECT_EQ(transact({0x01, 0x11}, 8), withCrc({0x01, 0x11, 0x03, 0xDE, 0xAD, 0xBE}));
}

// What each fault does to the reply of a read of two registers holding 1, 2.
struct FaultCase {
    const char* kind;
    // The meaning depends on the kind: bytes kept for truncate, the code for exception, the
    // answering unit for other_address, the number of leading bytes for garbage, pieces for split
    // and milliseconds for delay. Kinds listed with 0 and no such meaning ignore it here.
    int param;
    Bytes expected; // the bytes on the wire
};

TEST_F(SimRtuTest, EachFaultShowsOnTheWireThenTheNextReplyIsClean)
{
    sim_.setHolding(1, 0, {1, 2});
    const Bytes request{0x01, 0x03, 0x00, 0x00, 0x00, 0x02};
    // The undisturbed reply, from which most of the expected byte strings are derived.
    const Bytes good = withCrc({0x01, 0x03, 0x04, 0x00, 0x01, 0x00, 0x02});
    Bytes badCrc = good;
    // Flipping the last byte leaves the length and the data intact, so the CRC alone is wrong.
    badCrc.back() ^= 0xFF;
    Bytes extra = good;
    extra.push_back(0xA5);
    const Bytes garbage{0x5A, 0x7F, 0xA4};
    Bytes garbageThenGood = garbage;
    garbageThenGood.insert(garbageThenGood.end(), good.begin(), good.end());

    // The expected bytes for other_address carry a CRC computed over the changed unit, so the
    // frame is valid in itself but comes from the wrong slave. Truncate with 0 bytes looks the
    // same on the wire as silence and drop.
    const FaultCase cases[] = {
        {"bad_crc", 0, badCrc},
        {"truncate", 2, Bytes(good.begin(), good.begin() + 2)},
        {"truncate", 0, {}},
        {"extra_byte", 0, extra},
        {"silence", 0, {}},
        {"exception", 4, withCrc({0x01, 0x83, 0x04})},
        {"exception", 0, withCrc({0x01, 0x83, 0x00})},
        {"other_address", 9, withCrc({0x09, 0x03, 0x04, 0x00, 0x01, 0x00, 0x02})},
        {"garbage", 3, garbageThenGood},
        {"split", 3, good},
        {"delay", 50, good},
        {"drop", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.param));
        sim_.injectFault(c.kind, 1, c.param);
        EXPECT_EQ(transact(request, c.expected.size()), c.expected);
        // The second request proves that a fault with a count of 1 is used up, and that no
        // leftover bytes from the faulty reply run into the next one.
        EXPECT_EQ(transact(request, good.size()), good);
    }
}

TEST_F(SimRtuTest, FaultLastsForItsCountOfRequests)
{
    sim_.injectFault("exception", 2, 6);
    const Bytes request{0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(transact(request, 5), withCrc({0x01, 0x83, 0x06}));
    EXPECT_EQ(transact(request, 5), withCrc({0x01, 0x83, 0x06}));
    // The count was 2, so the third request gets the normal seven-byte reply.
    EXPECT_EQ(transact(request, 7), withCrc({0x01, 0x03, 0x02, 0x00, 0x00}));
}

TEST_F(SimRtuTest, DelayHoldsTheReplyBack)
{
    sim_.injectFault("delay", 1, 300);
    // The clock starts before the request is written. transact() is avoided here because its quiet
    // wait would be added to the measured time.
    const auto sent = RawPort::Clock::now();
    port_.write(withCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x01}));
    const Bytes reply = port_.read(7, 2000ms);
    const auto elapsed = RawPort::Clock::now() - sent;
    EXPECT_EQ(reply.size(), 7u);
    EXPECT_GE(elapsed, 300ms);
    // The upper bound is loose to allow for a loaded machine; the lower one is the real check.
    EXPECT_LT(elapsed, 1500ms);
}

TEST_F(SimRtuTest, SplitReplyComesInSeparatePieces)
{
    sim_.injectFault("split", 1, 3);
    port_.write(withCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x02}));
    const auto chunks = port_.readChunks(200ms, 2000ms);
    // The pieces leave 40 ms apart; a busy reader may still see two at once.
    ASSERT_GE(chunks.size(), 2u);
    size_t total = 0;
    for (const auto& chunk : chunks)
        total += chunk.second.size();
    EXPECT_EQ(total, 9u);
    // Three pieces span about 80 ms. If the reader sees two of them at once, about 40 ms remain
    // between first and last, so 30 ms holds in both cases.
    EXPECT_GE(chunks.back().first - chunks.front().first, 30ms);
}

// Silence and exception stop the write itself, while bad_crc spoils only the reply. After the
// first two the register is still 0; after the third it holds 0x2A, which is 42, although the
// master got an invalid answer.
TEST_F(SimRtuTest, WritesSkippedBySilenceAndExceptionLeaveRegistersAlone)
{
    const Bytes write{0x01, 0x10, 0x00, 0x00, 0x00, 0x01, 0x02, 0x00, 0x2A};
    sim_.injectFault("silence");
    EXPECT_TRUE(transact(write, 0).empty());
    sim_.injectFault("exception", 1, 4);
    EXPECT_EQ(transact(write, 5).size(), 5u);
    EXPECT_EQ(sim_.holding(1, 0, 1), std::vector<uint16_t>{0});
    sim_.injectFault("bad_crc");
    EXPECT_EQ(transact(write, 8).size(), 8u);
    EXPECT_EQ(sim_.holding(1, 0, 1), std::vector<uint16_t>{42});
}

TEST_F(SimRtuTest, LogRecordsEveryFrameWithTheTimeOfItsFirstByte)
{
    const Bytes good = withCrc({0x01, 0x03, 0x00, 0x02, 0x00, 0x01});
    Bytes corrupt = good;
    corrupt.back() ^= 0x01;

    const auto before = std::chrono::steady_clock::now();
    port_.write(good);
    EXPECT_EQ(port_.read(7, 2000ms).size(), 7u);
    // Taken after the first reply has been read and before the second frame is sent, so it
    // separates the two log times.
    const auto between = std::chrono::steady_clock::now();
    port_.write(corrupt);
    EXPECT_TRUE(port_.readUntilQuiet(100ms).empty()) << "a frame with a bad CRC is not answered";

    const auto log = sim_.requestLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].raw, good);
    EXPECT_EQ(log[0].unit, 1);
    EXPECT_EQ(log[0].function, 3);
    EXPECT_EQ(log[0].front, "rtu");
    EXPECT_TRUE(log[0].crcOk);
    EXPECT_GE(log[0].time, before);
    EXPECT_LE(log[0].time, between);
    // The corrupt frame gets no answer but must still be logged, with its bytes as received.
    EXPECT_EQ(log[1].raw, corrupt);
    EXPECT_FALSE(log[1].crcOk);
    EXPECT_GE(log[1].time, between);

    sim_.clearLog();
    EXPECT_TRUE(sim_.requestLog().empty());
}

TEST(SimRtuLogTest, LogTimeIsTheFirstByteNotTheLast)
{
    MeterSimulator sim;
    // At 50 baud a frame ends after 770 ms of silence: the pause is long
    // enough for a loaded machine to schedule the simulator, short enough to
    // keep the two parts one frame.
    RawPort port(sim.ptyPath(), B50);
    const Bytes frame = withCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x01});
    const auto before = std::chrono::steady_clock::now();
    port.write(Bytes(frame.begin(), frame.begin() + 3));
    std::this_thread::sleep_for(300ms);
    // Taken just before the rest of the frame goes out. A log time before this point can only come
    // from the first three bytes.
    const auto secondPart = std::chrono::steady_clock::now();
    port.write(Bytes(frame.begin() + 3, frame.end()));
    // The time-out is longer than elsewhere because the simulator may wait out the long silence of
    // this slow line before it answers.
    EXPECT_EQ(port.read(7, 3000ms).size(), 7u) << "a frame in two parts is still one request";
    const auto log = sim.requestLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_GE(log[0].time, before);
    EXPECT_LT(log[0].time, secondPart);
}

TEST_F(SimRtuTest, BackToBackRequestsAreAnsweredInTurn)
{
    sim_.setHolding(1, 0, {5, 6});
    Bytes both = withCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x01});
    const Bytes second = withCrc({0x01, 0x03, 0x00, 0x01, 0x00, 0x01});
    both.insert(both.end(), second.begin(), second.end());
    // Both requests go out in one write, so no pause marks where the first one ends. The replies
    // must come in the order of the requests, with nothing after them.
    port_.write(both);
    Bytes expected = withCrc({0x01, 0x03, 0x02, 0x00, 0x05});
    const Bytes expectedSecond = withCrc({0x01, 0x03, 0x02, 0x00, 0x06});
    expected.insert(expected.end(), expectedSecond.begin(), expectedSecond.end());
    EXPECT_EQ(port_.read(expected.size(), 2000ms), expected);
    EXPECT_TRUE(port_.readUntilQuiet(100ms).empty());
}

TEST_F(SimRtuTest, GarbageOnTheLineIsDroppedAndTheNextFrameServed)
{
    port_.write({0x13, 0x37, 0x00});
    // Besides checking that the garbage is not answered, the quiet time separates it from the
    // request that follows.
    EXPECT_TRUE(port_.readUntilQuiet(100ms).empty());
    EXPECT_EQ(transact({0x01, 0x03, 0x00, 0x00, 0x00, 0x01}, 7).size(), 7u);
}

TEST(SimRtuFloodTest, AMasterThatStopsReadingNeverStallsTheSimulator)
{
    MeterSimulator sim;
    RawPort port(sim.ptyPath(), B115200);
    const Bytes bigRead = withCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x7D}); // 255-byte replies
    // The 300 replies add up to as much as 76,500 bytes, and none are read during the loop. The 1
    // ms pause is longer than 3.5 characters at 115200 baud, about 0.33 ms, so the requests stay
    // separate frames.
    for (int i = 0; i < 300; ++i) {
        port.write(bigRead);
        std::this_thread::sleep_for(1ms);
    }
    // Take whatever the simulator still sends for the flood, however long a
    // busy machine makes it take, so only the answer to the last request remains.
    for (int i = 0; i < 50 && !port.readUntilQuiet(200ms).empty(); ++i) {
    }
    port.write(withCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x01}));
    EXPECT_EQ(port.read(7, 1000ms), withCrc({0x01, 0x03, 0x02, 0x00, 0x00}));
}

// The parameter is a termios speed constant such as B9600, passed straight to the port.
class SimRtuBaudTest : public ::testing::TestWithParam<speed_t> {};

TEST_P(SimRtuBaudTest, AnswersWhateverSpeedTheMasterSets)
{
    MeterSimulator sim;
    RawPort port(sim.ptyPath(), GetParam());
    port.write(withCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x01}));
    EXPECT_EQ(port.read(7, 2000ms), withCrc({0x01, 0x03, 0x02, 0x00, 0x00}));
}

TEST(SimRtuTurnaroundTest, ReplyLeavesThreeAndAHalfCharactersAtTheMastersSpeed)
{
    MeterSimulator sim;
    RawPort port(sim.ptyPath(), B1200); // 3.5 characters of 11 bits: 32 ms
    const auto sent = RawPort::Clock::now();
    port.write(withCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x01}));
    ASSERT_EQ(port.read(7, 2000ms).size(), 7u);
    // The bound lies just below the 32 ms of silence, so a reply sent without the pause fails.
    EXPECT_GE(RawPort::Clock::now() - sent, 30ms);
}

INSTANTIATE_TEST_SUITE_P(Speeds, SimRtuBaudTest, ::testing::Values(B1200, B9600, B115200));

TEST(SimWrapperTest, ExportsThePtyAsAComPortAndReportsErrors)
{
    MeterSimulator sim;
    sim.exportAsComPort(7);
    // The ASSERT must come first, since building a std::string from a null pointer is undefined.
    ASSERT_NE(std::getenv("FENNICK_COM7"), nullptr);
    EXPECT_EQ(std::string(std::getenv("FENNICK_COM7")), sim.ptyPath());
    EXPECT_THROW(sim.injectFault("flood"), std::runtime_error);
    // Two values from 65535 would run past the last address. The read below shows that the
    // rejected command did not store its first value either.
    EXPECT_THROW(sim.setHolding(1, 65535, {1, 2}), std::runtime_error);
    EXPECT_EQ(sim.holding(1, 65534, 2), (std::vector<uint16_t>{0, 0}));
    EXPECT_EQ(simulatorScript().front(), '/');
}

} // namespace
} // namespace calvora::test

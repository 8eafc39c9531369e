// Conformance against Modbus slaves nobody here wrote (pymodbus's stock RTU
// server and a libmodbus slave, each in its own process on a socat pair) and
// against mbpoll as an outside master.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "fennick.h"
#include "socat_pty_pair.h"

namespace fennick_sim_test {
namespace {

using namespace std::chrono_literals;
using calvora::test::ChildProcess;
using calvora::test::SocatPtyPair;

enum class PeerKind {
    PymodbusStockServer,
    LibmodbusSlave
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of PeerKind; without it the parameter would be printed as raw bytes.
void PrintTo(PeerKind kind, std::ostream* out)
{
    *out << (kind == PeerKind::PymodbusStockServer ? "pymodbus stock server" : "libmodbus slave");
}

// A slave program serving unit 1, whose data store the test reads and sets
// over the program's stdin ("set", "get", "setcoil", "getcoil").
class Peer {
public:
    // Starts the slave on the given port and returns only once it reports that it is serving. A
    // failed start throws out of SetUp, before any connection is opened, so id_ is still -1 and
    // TearDown has nothing to close.
    Peer(PeerKind kind, const std::string& port)
        : process_(kind == PeerKind::PymodbusStockServer
                       ? std::vector<std::string>{"/usr/bin/python3", FENNICK_PYMODBUS_STOCK_SERVER, port}
                       : std::vector<std::string>{FENNICK_LIBMODBUS_SLAVE, port, "1"})
    {
        // Waiting for this line keeps the first request from going out before the slave listens,
        // which would look like a time-out of the library.
        const std::string line = process_.readLine(15s);
        if (line != "ready") {
            throw std::runtime_error("peer did not start: " + line);
        }
    }

    void set(int address, uint16_t value) { expectOk("set " + std::to_string(address) + " " + std::to_string(value)); }
    void setCoil(int address, bool on) { expectOk("setcoil " + std::to_string(address) + (on ? " 1" : " 0")); }
    std::vector<uint16_t> get(int address, int count) { return numbers("get", address, count); }
    std::vector<uint16_t> getCoils(int address, int count) { return numbers("getcoil", address, count); }

private:
    // Every command is answered by exactly one line, and it must be read here even when nobody
    // needs it: an answer left behind would be taken for that of the next command.
    void expectOk(const std::string& command)
    {
        process_.writeLine(command);
        const std::string answer = process_.readLine(5s);
        if (answer != "ok") {
            throw std::runtime_error(command + ": " + answer);
        }
    }

    std::vector<uint16_t> numbers(const std::string& verb, int address, int count)
    {
        process_.writeLine(verb + " " + std::to_string(address) + " " + std::to_string(count));
        std::istringstream words(process_.readLine(5s));
        std::vector<uint16_t> values;
        unsigned value = 0;
        // Parsing stops at the first word that is not a decimal number, so an error text gives an
        // empty or short vector and the caller's comparison fails, rather than an exception here.
        while (words >> value) {
            values.push_back(static_cast<uint16_t>(value));
        }
        return values;
    }

    ChildProcess process_;
};

// The peer serves on the second end of the pair; the library and mbpoll take turns on the first.
// Each test has its own pair and its own peer, so no register or coil set by one test is seen by
// another.
class PeerConformance : public ::testing::TestWithParam<PeerKind> {
protected:
    void SetUp() override
    {
        // The peer has to be up and FENNICK_COM1 has to name this test's end of the pair before
        // the connection on port 1 is opened.
        peer_ = std::make_unique<Peer>(GetParam(), pair_.second());
        ::setenv("FENNICK_COM1", pair_.first().c_str(), 1);
        openFennick();
    }
    void TearDown() override { closeFennick(); }

    void openFennick()
    {
        const ModbusRtuSettings settings{1, 19200, 0, 0, 1000, 2};
        id_ = modbus_openRtuConnection(&settings);
        ASSERT_GT(id_, 0);
    }
    // Resetting id_ makes a second call harmless, so a test may close the line itself and leave
    // TearDown as it is.
    void closeFennick()
    {
        if (id_ > 0) {
            EXPECT_EQ(modbus_closeConnection(id_), FENNICK_OK);
            id_ = -1;
        }
    }

    // mbpoll, one poll on our end of the line; returns the value text of the
    // first reference, e.g. "1.5".
    std::string mbpoll(const std::string& type, int reference, const std::vector<std::string>& writeValues = {})
    {
        // -0 counts references from 0, so they equal the addresses given to the library; -B puts
        // the high word of a 32-bit value first, as the library does; -1 polls once and exits.
        std::vector<std::string> argv{
            "/usr/bin/mbpoll",         "-m", "rtu", "-a", "1", "-b", "19200", "-P", "none", "-0", "-1", "-B", "-r",
            std::to_string(reference), "-t", type,  "-o", "2"};
        argv.push_back(pair_.first());
        if (!writeValues.empty()) {
            // Ends the options, so that a negative value such as -7 is not read as one.
            argv.push_back("--");
            argv.insert(argv.end(), writeValues.begin(), writeValues.end());
        }
        ChildProcess mbpoll(argv);
        const std::string output = mbpoll.readAll(10s);
        EXPECT_EQ(mbpoll.wait(5s), 0) << output;
        std::string tag = "["; // built by appending: g++ 12 warns falsely on "[" + text
        tag += std::to_string(reference);
        tag += "]:";
        const auto at = output.find(tag);
        if (at == std::string::npos) {
            // A read without its reference returns the whole output, so the failed comparison
            // shows what mbpoll said. A write needs no such line.
            return writeValues.empty() ? "missing in: " + output : output;
        }
        std::istringstream rest(output.substr(at + tag.size()));
        std::string value;
        rest >> value;
        return value;
    }

    // Declared before peer_ and so destroyed after it: the line outlives the slave that uses it.
    SocatPtyPair pair_;
    std::unique_ptr<Peer> peer_;
    int id_ = -1;
};

struct Write {
    const char* what;
    std::function<int(int id, int address)> write;
    // What the peer must hold from the written address on; the size also sets how many registers
    // are read back.
    std::vector<uint16_t> registers;
};

TEST_P(PeerConformance, EveryTypedWriteLandsInThePeersOwnStore)
{
    // High word first throughout. The total is a whole part and billionths, 0x0000000C = 12 and
    // 0x1DCD6500 = 500000000, together 12.5. The date takes one byte per field, with the year
    // counted from 2000: 04 05, 0C 0D, 2D 1E. Text is filled up with a zero byte.
    const std::vector<Write> writes = {
        {"uint8", [](int id, int a) { return modbus_writeUInt8(id, 1, a, 0xA5); }, {0x00A5}},
        {"uint16", [](int id, int a) { return modbus_writeUInt16(id, 1, a, 0xFEDC); }, {0xFEDC}},
        {"int32", [](int id, int a) { return modbus_writeInt32(id, 1, a, -100000); }, {0xFFFE, 0x7960}},
        {"uint32", [](int id, int a) { return modbus_writeUInt32(id, 1, a, 4000000000U); }, {0xEE6B, 0x2800}},
        {"float32", [](int id, int a) { return modbus_writeFloat32(id, 1, a, -2.5F); }, {0xC020, 0x0000}},
        {"float64", [](int id, int a) { return modbus_writeFloat64(id, 1, a, 1.0); }, {0x3FF0, 0, 0, 0}},
        {"text", [](int id, int a) { return modbus_writeString(id, 1, a, "ABC"); }, {0x4142, 0x4300}},
        {"total",
         [](int id, int a) { return modbus_writeTotalType(id, 1, a, 12.5); },
         {0x0000, 0x000C, 0x1DCD, 0x6500}},
        {"date",
         [](int id, int a) { return modbus_writeDate(id, 1, a, "2004-05-12T13:45:30"); },
         {0x0405, 0x0C0D, 0x2D1E}},
        {"registers",
         [](int id, int a) {
             const uint16_t regs[3] = {1, 2, 65535};
             return modbus_writeHoldingRegisters(id, 1, a, 3, regs);
         },
         {1, 2, 65535}}};
    int address = 300;
    for (const Write& w : writes) {
        SCOPED_TRACE(w.what);
        ASSERT_EQ(w.write(id_, address), FENNICK_OK);
        EXPECT_EQ(peer_->get(address, static_cast<int>(w.registers.size())), w.registers);
        // The longest write takes four registers, so steps of ten keep the cases from overlapping.
        address += 10;
    }
    ASSERT_EQ(modbus_writeCoil(id_, 1, 12, 1), FENNICK_OK);
    // Only the low byte of 0x100 is zero, and the coil is expected to be off.
    ASSERT_EQ(modbus_writeCoil(id_, 1, 13, 0x100), FENNICK_OK);
    EXPECT_EQ(peer_->getCoils(12, 2), (std::vector<uint16_t>{1, 0}));
}

TEST_P(PeerConformance, EveryTypedReadReturnsWhatThePeerHolds)
{
    // By address: 500 the small integers, 501 the 32-bit integers, 503 the float, 505 the double,
    // 509 the total, 513 the date, 516 the text. In the negative total both parts carry the sign:
    // 0xFFFFFFF4 = -12 and 0xE2329B00 = -500000000 billionths give -12.5.
    const std::vector<uint16_t> regs = {0x12AB, 0xFFFF, 0xFFFE, 0x3FC0, 0x0000, 0x4009, 0x21FB, 0x5444, 0x2D18, 0xFFFF,
                                        0xFFF4, 0xE232, 0x9B00, 0x1F0C, 0x1F17, 0x3B3B, 0x4D65, 0x7465, 0x7200};
    for (size_t i = 0; i < regs.size(); ++i) {
        peer_->set(static_cast<int>(500 + i), regs[i]);
    }
    peer_->setCoil(40, true);
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    float f = 0;
    double d = 0;
    char date[FENNICK_DATE_TEXT_SIZE] = {};
    char text[16] = {};
    uint8_t coil = 0;
    EXPECT_EQ(modbus_readUInt8(id_, 1, 500, &u8), FENNICK_OK);
    EXPECT_EQ(u8, 0xAB);
    EXPECT_EQ(modbus_readUInt16(id_, 1, 500, &u16), FENNICK_OK);
    EXPECT_EQ(u16, 0x12AB);
    EXPECT_EQ(modbus_readInt32(id_, 1, 501, &i32), FENNICK_OK);
    EXPECT_EQ(i32, -2);
    // The same two registers as the signed read, so only the interpretation differs.
    EXPECT_EQ(modbus_readUInt32(id_, 1, 501, &u32), FENNICK_OK);
    EXPECT_EQ(u32, 0xFFFFFFFEU);
    EXPECT_EQ(modbus_readFloat32(id_, 1, 503, &f), FENNICK_OK);
    EXPECT_EQ(f, 1.5F);
    EXPECT_EQ(modbus_readFloat64(id_, 1, 505, &d), FENNICK_OK);
    EXPECT_EQ(d, 3.141592653589793);
    EXPECT_EQ(modbus_readTotalType(id_, 1, 509, &d), FENNICK_OK);
    EXPECT_DOUBLE_EQ(d, -12.5);
    EXPECT_EQ(modbus_readDate(id_, 1, 513, date), FENNICK_OK);
    EXPECT_STREQ(date, "2031-12-31T23:59:59");
    // Six bytes are the five letters and the closing zero, three registers in all.
    EXPECT_EQ(modbus_readString(id_, 1, 516, text, 6), FENNICK_OK);
    EXPECT_STREQ(text, "Meter");
    EXPECT_EQ(modbus_readCoil(id_, 1, 40, &coil), FENNICK_OK);
    EXPECT_EQ(coil, 1);
    // 125 registers is the most that Modbus allows in one read. Index 18 is register 518, the last
    // one set above.
    uint16_t many[125] = {};
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 500, 125, many), FENNICK_OK);
    EXPECT_EQ(many[18], 0x7200);
}

TEST_P(PeerConformance, MbpollReadsWhatWeWroteAndWeReadWhatMbpollWrote)
{
    ASSERT_EQ(modbus_writeFloat32(id_, 1, 200, 1.5F), FENNICK_OK);
    ASSERT_EQ(modbus_writeInt32(id_, 1, 202, -123456), FENNICK_OK);
    // mbpoll opens the same end of the pair, and two masters there would take each other's
    // replies; the library is back on the line only after the last mbpoll run.
    closeFennick();
    EXPECT_EQ(mbpoll("4:float", 200), "1.5");
    EXPECT_EQ(mbpoll("4:int", 202), "-123456");

    mbpoll("4:float", 210, {"2.75"});
    mbpoll("4:int", 212, {"-7"});
    openFennick();
    float f = 0;
    int32_t i = 0;
    EXPECT_EQ(modbus_readFloat32(id_, 1, 210, &f), FENNICK_OK);
    EXPECT_EQ(f, 2.75F);
    EXPECT_EQ(modbus_readInt32(id_, 1, 212, &i), FENNICK_OK);
    EXPECT_EQ(i, -7);
}

INSTANTIATE_TEST_SUITE_P(Peers, PeerConformance,
                         ::testing::Values(PeerKind::PymodbusStockServer, PeerKind::LibmodbusSlave),
                         [](const ::testing::TestParamInfo<PeerKind>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // text from PrintTo, with its spaces, cannot serve here.
                             return info.param == PeerKind::PymodbusStockServer ? std::string("PymodbusStockServer")
                                                                                : std::string("LibmodbusSlave");
                         });

} // namespace
} // namespace fennick_sim_test

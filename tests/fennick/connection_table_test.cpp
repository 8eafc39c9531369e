/*
 * Tests how connection ids are given out, refused and reused, and how the settings of an open
 * reach the serial line. Pseudo-terminals held by PtyResponder stand in for the ports: a test
 * exports one under a port number, opens that port through the library and compares the returned
 * id or code. The tests expect ids 1 to 10, with the lowest free one given first. Many checks
 * expect an exact id, so each test has to close what it opened or the next one starts with a
 * different table.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include <ostream>

#include "fennick.h"
#include "pty_connection.h"
#include "pty_responder.h"

namespace fennick_test {
namespace {

// Every transfer of the library on one id; all must give the same code.
std::vector<int> everyTransfer(int id)
{
    // The arguments are well formed, with real buffers behind the pointers, so that the id is the
    // one thing left to refuse. The calls in the braces run from left to right and share these
    // buffers, which is harmless while nothing is transferred.
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint16_t regs[2] = {};
    int32_t i32 = 0;
    int32_t wide[2] = {};
    uint32_t u32 = 0;
    float f = 0;
    double d = 0;
    char text[64] = {};
    ModbusSlaveIdInfo info{};
    return {modbus_readCoil(id, 1, 0, &u8),
            modbus_writeCoil(id, 1, 0, 1),
            modbus_readHoldingRegisters(id, 1, 0, 2, regs),
            modbus_writeHoldingRegisters(id, 1, 0, 2, regs),
            modbus_reportSlaveId(id, 1, &info),
            modbus_readInt32(id, 1, 0, &i32),
            modbus_readUInt32(id, 1, 0, &u32),
            modbus_writeInt32(id, 1, 0, 1),
            modbus_writeUInt32(id, 1, 0, 1),
            modbus_readUInt8(id, 1, 0, &u8),
            modbus_writeUInt8(id, 1, 0, 1),
            modbus_readUInt16(id, 1, 0, &u16),
            modbus_writeUInt16(id, 1, 0, 1),
            modbus_readFloat32(id, 1, 0, &f),
            modbus_writeFloat32(id, 1, 0, 1.0F),
            modbus_readFloat64(id, 1, 0, &d),
            modbus_writeFloat64(id, 1, 0, 1.0),
            modbus_readString(id, 1, 0, text, 10),
            modbus_writeString(id, 1, 0, "AB"),
            modbus_readTotalType(id, 1, 0, &d),
            modbus_writeTotalType(id, 1, 0, 1.5),
            modbus_readDate(id, 1, 0, text),
            modbus_writeDate(id, 1, 0, "2004-05-12T13:45:30"),
            _modbus_readCoil(id, 1, 0, &u8),
            _modbus_writeCoil(id, 1, 0, 1),
            _modbus_readInt32(id, 1, 0, &i32),
            _modbus_writeInt32(id, 1, 0, 1),
            _modbus_readUInt8(id, 1, 0, &u8),
            _modbus_writeUInt8(id, 1, 0, 1),
            _modbus_readUInt16(id, 1, 0, &u16),
            _modbus_writeUInt16(id, 1, 0, 1),
            _modbus_readFloat32(id, 1, 0, &f),
            _modbus_writeFloat32(id, 1, 0, 1.0F),
            _modbus_readString(id, 1, 0, text, 10),
            _modbus_writeString(id, 1, 0, "AB"),
            _modbus_readTotalType(id, 1, 0, &d),
            _modbus_writeTotalType(id, 1, 0, 1.5),
            _modbus_readDate(id, 1, 0, text),
            _modbus_writeDate(id, 1, 0, "2004-05-12T13:45:30"),
            _modbus_readUInt32(id, 1, 0, &d),
            _modbus_readHoldingRegisters(id, 1, 0, 2, wide)};
}

class ConnectionTableIds : public ::testing::TestWithParam<int> {};

TEST_P(ConnectionTableIds, IdThatIsNotOpenIsRefusedWithoutTouchingTheBus)
{
    // A live connection with id 1 is kept open throughout, so a transfer that wrongly fell through
    // to an existing connection would show up in the responder's log.
    PtyResponder responder;
    responder.exportAsComPort(1);
    const ModbusRtuSettings settings = rtuSettings(1);
    const int open = modbus_openRtuConnection(&settings);
    ASSERT_EQ(open, 1);

    for (int rc : everyTransfer(GetParam())) {
        EXPECT_EQ(rc, FENNICK_INVALID_CONNECTION);
    }
    // Closing reports an id that is not open with a different code than the transfers do.
    EXPECT_EQ(modbus_closeConnection(GetParam()), FENNICK_NOT_OPEN);
    // Checked while the good connection is still open, after all refused calls have been made.
    EXPECT_TRUE(responder.log().empty());
    EXPECT_EQ(modbus_closeConnection(open), FENNICK_OK);
}

// 0 and 11 lie just outside the range 1 to 10, -1 is negative, and 2 is within the range but
// unused, since the test opens only id 1.
INSTANTIATE_TEST_SUITE_P(OutOfRangeOrUnused, ConnectionTableIds, ::testing::Values(0, 11, -1, 2));

TEST(ConnectionTable, TenConnectionsThenTheEleventhOpenFailsAndLeavesTheTableAlone)
{
    std::vector<std::unique_ptr<PtyResponder>> lines;
    // Eleven ports are exported though ten can be open, so the last open fails for want of an id
    // and not for want of a port.
    for (int port = 1; port <= 11; ++port) {
        lines.push_back(std::make_unique<PtyResponder>());
        lines.back()->exportAsComPort(port);
    }
    for (int port = 1; port <= 10; ++port) {
        const ModbusRtuSettings settings = rtuSettings(port);
        // Opening in port order on an empty table gives ids equal to the port numbers, which the
        // closes below rely on.
        EXPECT_EQ(modbus_openRtuConnection(&settings), port);
    }
    const ModbusRtuSettings eleventh = rtuSettings(11);
    EXPECT_EQ(modbus_openRtuConnection(&eleventh), FENNICK_INVALID_CONNECTION);

    // Closing twice, then the lowest free id comes back.
    EXPECT_EQ(modbus_closeConnection(4), FENNICK_OK);
    EXPECT_EQ(modbus_closeConnection(4), FENNICK_NOT_OPEN);
    EXPECT_EQ(modbus_closeConnection(7), FENNICK_OK);
    // Ids 4 and 7 are free now and the lower one is given, so port 11 gets id 4. This also shows
    // that the port itself was fit to open when the full table refused it.
    EXPECT_EQ(modbus_openRtuConnection(&eleventh), 4);
    // Id 4 is open again, for port 11; 7 was closed above and not given out since, so it alone is
    // reported as not open.
    for (int id = 1; id <= 10; ++id) {
        EXPECT_EQ(modbus_closeConnection(id), id == 7 ? FENNICK_NOT_OPEN : FENNICK_OK) << id;
    }
}

// One row of the failing opens. With portExists false nothing is exported before the open, so the
// port is missing; otherwise the port is there and the settings are what must be refused.
struct OpenFailure {
    const char* what;
    ModbusRtuSettings settings;
    bool portExists;
};

// googletest finds this function by its argument's type and prints the row's text in place of the
// bytes of the struct.
void PrintTo(const OpenFailure& row, std::ostream* out)
{
    *out << row.what;
}

class ConnectionOpenFailure : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(ConnectionOpenFailure, PortThatCannotBeOpenedOrConfiguredGivesMinusOneAndUsesNoId)
{
    PtyResponder responder;
    if (GetParam().portExists) {
        responder.exportAsComPort(GetParam().settings.ComPort);
    }
    EXPECT_EQ(modbus_openRtuConnection(&GetParam().settings), FENNICK_INVALID_CONNECTION) << GetParam().what;

    // The table is untouched: the next good open gets id 1.
    responder.exportAsComPort(1);
    // Had the failed open kept its entry, this one would get id 2. The export before it is needed
    // for the row without a port, and for the others it names the same port 1 again.
    const ModbusRtuSettings good = rtuSettings(1);
    EXPECT_EQ(modbus_openRtuConnection(&good), 1);
    EXPECT_EQ(modbus_closeConnection(1), FENNICK_OK);
}

// The settings are port, baud rate, parity code and stop bit code, followed by two values that are
// the same in every row. Each row departs from a usable setting in one place, so its failure has
// one cause.
INSTANTIATE_TEST_SUITE_P(Cases, ConnectionOpenFailure,
                         ::testing::Values(OpenFailure{"no such port", {200, 19200, 0, 0, 100, 2}, false},
                                           OpenFailure{
                                               "baud rate the port cannot take", {1, 12345, 0, 0, 100, 2}, true},
                                           OpenFailure{"parity code 5", {1, 19200, 5, 0, 100, 2}, true},
                                           OpenFailure{"one and a half stop bits", {1, 19200, 0, 1, 100, 2}, true},
                                           OpenFailure{"stop bit code 3", {1, 19200, 0, 3, 100, 2}, true}),
                         NameFromWhat());

TEST(ConnectionTable, AFileThatIsNotASerialPortCannotBeConfigured)
{
    // The library takes the path of port 3 from the environment variable set below. The path can
    // be opened, but a plain file has no terminal settings, so the open has to fail at the
    // configuring step.
    const std::string path = std::string(CALVORA_BINARY_DIR) + "/fennick_not_a_port.txt";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the library opens it.
    std::ofstream(path) << "plain file\n";
    ::setenv("FENNICK_COM3", path.c_str(), 1);
    const ModbusRtuSettings settings = rtuSettings(3);
    EXPECT_EQ(modbus_openRtuConnection(&settings), FENNICK_INVALID_CONNECTION);
    std::remove(path.c_str());
}

TEST(ConnectionTable, EveryParityStopBitAndBaudRateCodeReachesTheLine)
{
    // A pseudo-terminal always reports eight data bits without PARENB, so the
    // parity shows in PARODD, CMSPAR and the input check.
    struct Parity {
        // The code passed in the settings; the three flags after it are what PARODD, CMSPAR and
        // INPCK must show for it.
        int code;
        bool odd;
        bool stick;
        bool checked;
    };
    // CMSPAR makes the parity bit constant and PARODD then chooses its value: code 3 sets both for
    // mark, code 4 sets CMSPAR alone for space.
    const Parity parities[] = {{0, false, false, false},
                               {1, true, false, true},
                               {2, false, false, true},
                               {3, true, true, true},   // mark
                               {4, false, true, true}}; // space
    const std::pair<int, speed_t> speeds[] = {
        {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};
    PtyResponder responder;
    responder.exportAsComPort(1);
    for (const Parity& parity : parities) {
        // Code 1 is left out because the failing opens above expect it to be refused. Code 2 means
        // two stop bits, seen as CSTOPB; code 0 leaves that flag clear.
        for (int stopBits : {0, 2}) {
            for (const auto& [baud, speed] : speeds) {
                SCOPED_TRACE("parity " + std::to_string(parity.code) + ", stop bits " + std::to_string(stopBits) +
                             ", " + std::to_string(baud) + " baud");
                const ModbusRtuSettings settings{1, baud, parity.code, stopBits, 100, 2};
                const int id = modbus_openRtuConnection(&settings);
                // Each round closes its connection at the end, so id 1 is free again. The
                // assertion stops the test at the first failed open, before the line of an
                // unopened port is compared.
                ASSERT_EQ(id, 1);
                // Read while the connection is open, so these are the settings the library has
                // just applied.
                const termios line = responder.lineSettings();
                EXPECT_EQ((line.c_cflag & PARODD) != 0, parity.odd);
                EXPECT_EQ((line.c_cflag & CMSPAR) != 0, parity.stick);
                EXPECT_EQ((line.c_iflag & INPCK) != 0, parity.checked);
                EXPECT_EQ((line.c_cflag & CSTOPB) != 0, stopBits == 2);
                EXPECT_EQ(cfgetospeed(&line), speed);
                EXPECT_EQ(cfgetispeed(&line), speed);
                EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
                EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0U) << "raw";
                EXPECT_EQ(line.c_iflag & (IXON | IXOFF | ICRNL), 0U) << "no flow control, no translation";
                EXPECT_EQ(modbus_closeConnection(id), FENNICK_OK);
            }
        }
    }
}

TEST(ConnectionTable, OpensAndClosesFromSeveralThreadsNeverShareAnId)
{
    std::vector<std::unique_ptr<PtyResponder>> lines;
    for (int port = 1; port <= 8; ++port) {
        lines.push_back(std::make_unique<PtyResponder>());
        lines.back()->exportAsComPort(port);
    }
    // Indexed by id directly: slots 1 to 10 count the threads that hold each id, and slot 0 stays
    // unused.
    std::array<std::atomic<int>, 11> holders{};
    std::atomic<int> clashes{0};
    std::atomic<int> opened{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The port is copied into the lambda; a reference to t would change under the thread as
        // the loop goes on.
        threads.emplace_back([&, port = t + 1] {
            const ModbusRtuSettings settings = rtuSettings(port);
            for (int round = 0; round < 40; ++round) {
                const int id = modbus_openRtuConnection(&settings);
                // Keeps a failed open from indexing outside holders. Such a round is not lost from
                // view, because opened then stays below the expected total.
                if (id < 1 || id > 10) {
                    continue;
                }
                ++opened;
                // fetch_add returns the count before the addition, so anything but 0 means another
                // thread holds this id at the same moment.
                if (holders[id].fetch_add(1) != 0) {
                    ++clashes;
                }
                // Gives the other threads a chance to open while this id is held, which makes a
                // shared id more likely to be noticed.
                std::this_thread::yield();
                // Must come before the close. Once the id is closed another thread may rightly be
                // given it, and would find the count still at 1 and report a false clash.
                holders[id].fetch_sub(1);
                EXPECT_EQ(modbus_closeConnection(id), FENNICK_OK);
            }
        });
    }
    for (auto& thread : threads) {
        // All threads must have ended before the totals are compared and before the captured
        // locals go out of scope.
        thread.join();
    }
    EXPECT_EQ(clashes.load(), 0);
    // With 8 threads and 40 rounds each, 320 opens must succeed; a single refused open makes the
    // count fall short.
    EXPECT_EQ(opened.load(), 8 * 40); // eight threads never need more than ten ids
}

} // namespace
} // namespace fennick_test

// The independent peers: the libmodbus slave and master programs and
// pymodbus's stock server, each checked with raw frames.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "child_process.h"
#include "meter_simulator.h"
#include "raw_port.h"
#include "socat_pty_pair.h"

namespace calvora::test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

/// A pseudo-terminal whose slave end a peer opens by path while the test
/// speaks raw frames on the master end.
struct PtyMaster {
    PtyMaster()
    {
        const int fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        // The order matters: the slave end can be opened by path only after both grantpt() and
        // unlockpt() have succeeded.
        if (fd < 0 || grantpt(fd) != 0 || unlockpt(fd) != 0)
            throw std::runtime_error("no pseudo-terminal");
        // ptsname() returns a static buffer that a later call may overwrite, so the path is kept
        // as a string of its own.
        slavePath = ptsname(fd);
        port = std::make_unique<RawPort>(fd);
    }
    std::string slavePath;
    std::unique_ptr<RawPort> port;
};

TEST(SimPeersTest, LibmodbusSlaveAnswersRawFramesFromItsOwnStore)
{
    PtyMaster pty;
    ChildProcess slave({CALVORA_LIBMODBUS_SLAVE, pty.slavePath, "5"});
    // Waiting for "ready" keeps the first frame from being sent before the slave has announced
    // itself.
    ASSERT_EQ(slave.readLine(5s), "ready");
    // 4660 is 0x1234, so reading register 0x000A must return the data bytes 12 34.
    slave.writeLine("set 10 4660");
    ASSERT_EQ(slave.readLine(2s), "ok");

    pty.port->write(withCrc({0x05, 0x03, 0x00, 0x0A, 0x00, 0x01}));
    EXPECT_EQ(pty.port->read(7, 2000ms), withCrc({0x05, 0x03, 0x02, 0x12, 0x34}));

    // Function 0x10 writes two registers from 0x14, which is 20. The value 0xABCD reads back as
    // 43981 through the slave's own command channel, so the check does not rest on the reply frame
    // alone.
    pty.port->write(withCrc({0x05, 0x10, 0x00, 0x14, 0x00, 0x02, 0x04, 0xAB, 0xCD, 0x00, 0x01}));
    EXPECT_EQ(pty.port->read(8, 2000ms), withCrc({0x05, 0x10, 0x00, 0x14, 0x00, 0x02}));
    slave.writeLine("get 20 2");
    EXPECT_EQ(slave.readLine(2s), "43981 1");

    pty.port->write(withCrc({0x05, 0x05, 0x00, 0x03, 0xFF, 0x00}));
    EXPECT_EQ(pty.port->read(8, 2000ms), withCrc({0x05, 0x05, 0x00, 0x03, 0xFF, 0x00}));
    // Coils 2, 3 and 4 are read so that the neighbours show that the write touched coil 3 alone.
    slave.writeLine("getcoil 2 3");
    EXPECT_EQ(slave.readLine(2s), "0 1 0");
    // 70000 lies above 65535, the highest 16-bit register address. rfind() with position 0 tests
    // whether the line starts with "error".
    slave.writeLine("get 70000 1");
    EXPECT_EQ(slave.readLine(2s).rfind("error", 0), 0u);
}

// Here the simulator is the slave and mbpoll the independent master.
TEST(SimPeersTest, MbpollReadsAndWritesTheSimulator)
{
    MeterSimulator sim;
    sim.setHolding(1, 10, {1234, 5678});
    // With -0 mbpoll counts references from 0, so 10 is the same register the wrapper set. With -1
    // it polls once and exits, which readAll() needs to see the end of the output.
    ChildProcess read({"/usr/bin/mbpoll", "-m", "rtu", "-a", "1", "-0", "-r", "10", "-c", "2", "-b", "19200", "-P",
                       "even", "-1", sim.ptyPath()});
    const std::string out = read.readAll(10s);
    EXPECT_EQ(read.wait(5s), 0) << out;
    EXPECT_NE(out.find("[10]: \t1234"), std::string::npos) << out;
    EXPECT_NE(out.find("[11]: \t5678"), std::string::npos) << out;

    // Values after the port turn the call into a write, one register per value, so 20 and 21 are
    // set.
    ChildProcess write({"/usr/bin/mbpoll", "-m", "rtu", "-a", "1", "-0", "-r", "20", "-b", "19200", "-P", "even",
                        sim.ptyPath(), "4660", "22136"});
    write.readAll(10s);
    EXPECT_EQ(write.wait(5s), 0);
    EXPECT_EQ(sim.holding(1, 20, 2), (std::vector<uint16_t>{4660, 22136}));
}

TEST(SimPeersTest, PymodbusStockServerAnswersRawFrames)
{
    SocatPtyPair pair;
    // The server opens one end of the pair and the test speaks raw frames on the other.
    ChildProcess server({"/usr/bin/python3", CALVORA_PYMODBUS_STOCK_SERVER, pair.first()});
    ASSERT_EQ(server.readLine(10s), "ready");
    server.writeLine("set 3 99");
    ASSERT_EQ(server.readLine(2s), "ok");

    RawPort port(pair.second());
    port.write(withCrc({0x01, 0x03, 0x00, 0x03, 0x00, 0x01}));
    EXPECT_EQ(port.read(7, 2000ms), withCrc({0x01, 0x03, 0x02, 0x00, 0x63}));

    port.write(withCrc({0x01, 0x10, 0x00, 0x00, 0x00, 0x01, 0x02, 0x12, 0x34}));
    EXPECT_EQ(port.read(8, 2000ms), withCrc({0x01, 0x10, 0x00, 0x00, 0x00, 0x01}));
    // The value 0x1234 written by the raw frame must come back in decimal, 4660.
    server.writeLine("get 0 1");
    EXPECT_EQ(server.readLine(2s), "4660");
}

TEST(SimPeersTest, LibmodbusMasterBenchTimesItsReadsAgainstTheSlave)
{
    SocatPtyPair pair;
    ChildProcess slave({CALVORA_LIBMODBUS_SLAVE, pair.first(), "1", "115200"});
    ASSERT_EQ(slave.readLine(5s), "ready");
    ChildProcess bench({CALVORA_LIBMODBUS_MASTER_BENCH, pair.second(), "1", "50"});
    const std::string out = bench.readAll(20s);
    EXPECT_EQ(bench.wait(5s), 0);
    // strtod() gives 0.0 for empty or non-numeric text, so the check for more than 0.0 also
    // catches a bench that printed no figure.
    const double seconds = std::strtod(out.c_str(), nullptr);
    EXPECT_GT(seconds, 0.0) << out;
    EXPECT_LT(seconds, 20.0) << out;
}

TEST(SimPeersTest, LibmodbusMasterBenchFailsWhenNobodyAnswers)
{
    SocatPtyPair pair;
    // No slave is started on the first end, so the reads go unanswered. The bench must then print
    // nothing on its standard output and exit with 1.
    ChildProcess bench({CALVORA_LIBMODBUS_MASTER_BENCH, pair.second(), "1", "5"});
    EXPECT_EQ(bench.readAll(10s), "");
    EXPECT_EQ(bench.wait(5s), 1);
}

} // namespace
} // namespace calvora::test

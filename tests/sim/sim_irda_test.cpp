// The meter simulator's infrared front-end, checked through raw Unix sockets.

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "meter_simulator.h"

namespace calvora::test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

/// A client of one device's FlowMeter socket.
class IrdaLink {
public:
    // Connects at once, so a constructed link is ready to send. The simulator has to be listening
    // on the path already, because there is no retry and a failed connect throws.
    explicit IrdaLink(const std::string& socketPath)
    {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address was zeroed above, so copying at most one byte less than the field holds
        // keeps the path zero-terminated.
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect to " + socketPath + ": " + std::strerror(errno));
    }
    ~IrdaLink() { close(fd_); }

    void send(const Bytes& bytes)
    {
        // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising
        // SIGPIPE, which would end the whole test process. ASSERT_EQ needs a function returning
        // void and leaves only this function, so the calling test goes on after a failure here.
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }

    /// Every receive until `quiet` passes without data (or the peer closed).
    std::vector<Bytes> receives(std::chrono::milliseconds quiet = 150ms)
    {
        std::vector<Bytes> out;
        // Each turn waits the full quiet time again, so the loop ends that long after the last
        // piece and not after the first.
        while (receiveOne(quiet, out)) {
        }
        return out;
    }

    /// Every receive until `total` bytes came, however long a loaded machine
    /// makes them take (up to `limit`), or the peer closed.
    std::vector<Bytes> receivesOf(size_t total, std::chrono::milliseconds limit = 2000ms)
    {
        const auto deadline = Clock::now() + limit;
        std::vector<Bytes> out;
        size_t got = 0;
        while (got < total) {
            // The time left is worked out anew for each piece, so the limit bounds the whole wait.
            // The cast drops fractions, so less than one millisecond left counts as none.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0 || !receiveOne(left, out))
                break;
            // One receive may bring more than was still wanted. The surplus is kept, so the result
            // can be longer than the total asked for.
            got += out.back().size();
        }
        return out;
    }

    /// Sends a request and returns its reply: the first `replyBytes` bytes
    /// (see receivesOf), then whatever else comes before 150 ms pass quietly.
    Bytes transact(const Bytes& request, size_t replyBytes)
    {
        send(request);
        Bytes all;
        // With a count of 0 this returns immediately and only the quiet wait below remains, which
        // is how tests check that no reply comes.
        for (const auto& piece : receivesOf(replyBytes))
            all.insert(all.end(), piece.begin(), piece.end());
        // Bytes beyond the expected reply are collected too. A CRC after a 7-byte reply, for
        // example, would make 9 bytes and fail the caller's comparison.
        for (const auto& piece : receives())
            all.insert(all.end(), piece.begin(), piece.end());
        return all;
    }

    // Becomes true only when a receive runs into the end of the connection, so read from the link
    // before asking.
    bool closed() const { return closed_; }

private:
    /// One receive within `wait`; false when nothing came or the peer closed.
    bool receiveOne(std::chrono::milliseconds wait, std::vector<Bytes>& out)
    {
        pollfd pfd{fd_, POLLIN, 0};
        // A time-out gives 0 and an error gives -1. Both end the wait without marking the link
        // closed, which keeps a silent peer apart from one that hung up.
        if (poll(&pfd, 1, static_cast<int>(wait.count())) <= 0)
            return false;
        uint8_t buffer[512];
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        // Each receive stays a separate element, so a test can see in how many pieces a reply
        // arrived.
        out.emplace_back(buffer, buffer + n);
        return true;
    }

    int fd_ = -1;
    bool closed_ = false;
};

// Each test gets its own temporary directory and a simulator with one infrared device, unit 1, so
// faults, registers and logs do not carry over from one test to the next.
class SimIrdaTest : public ::testing::Test {
protected:
    // Static because it runs in the constructor's initializer list, before the members exist.
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer.
    static std::string makeDir()
    {
        std::string pattern = "/tmp/calvora-irda-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        return pattern;
    }

    SimIrdaTest() : dir_(makeDir()), sim_(std::make_unique<MeterSimulator>(MeterSimulator::Options{false, dir_}))
    {
        sim_->addIrdaDevice(1, 0x0A0B0C0D, "Meter One");
    }
    ~SimIrdaTest() override
    {
        // The simulator goes first because rmdir removes only an empty directory, and the device's
        // entries live in it until then.
        sim_.reset();
        rmdir(dir_.c_str());
    }

    std::string socketOf(const std::string& id) const { return dir_ + "/" + id + "/FlowMeter"; }

    // Declared before the simulator because members are built in this order and the simulator's
    // options take the finished path.
    std::string dir_;
    std::unique_ptr<MeterSimulator> sim_;
};

TEST_F(SimIrdaTest, DeviceAppearsWithItsNameAndSocketAndGoesAtExit)
{
    EXPECT_EQ(sim_->ptyPath(), "");
    EXPECT_EQ(sim_->irdaDir(), dir_);
    sim_->exportIrdaDir();
    ASSERT_NE(std::getenv("FENNICK_IRDA_DIR"), nullptr);
    EXPECT_EQ(std::string(std::getenv("FENNICK_IRDA_DIR")), dir_);
    std::ifstream nameFile(dir_ + "/0A0B0C0D/name");
    std::stringstream name;
    name << nameFile.rdbuf();
    EXPECT_EQ(name.str(), "Meter One");
    struct stat st {};
    ASSERT_EQ(stat(socketOf("0A0B0C0D").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));

    sim_.reset();
    // stat fails once the directory is gone. The fixture's destructor resets the pointer a second
    // time, which does nothing on an empty one.
    EXPECT_NE(stat((dir_ + "/0A0B0C0D").c_str(), &st), 0) << "the device leaves the medium with the simulator";
}

TEST_F(SimIrdaTest, AnswersWithoutCrcAndLogsTheRequest)
{
    sim_->setHolding(1, 2, {0x3FF0, 0x0000});
    IrdaLink link(socketOf("0A0B0C0D"));
    const auto before = Clock::now();
    // Registers go out high byte first, so 0x3FF0 becomes 3F F0. The 7 bytes are address,
    // function, byte count 4 and four data bytes.
    EXPECT_EQ(link.transact({0x01, 0x03, 0x00, 0x02, 0x00, 0x02}, 7),
              (Bytes{0x01, 0x03, 0x04, 0x3F, 0xF0, 0x00, 0x00}));
    EXPECT_EQ(link.transact({0x01, 0x10, 0x00, 0x07, 0x00, 0x01, 0x02, 0x12, 0x34}, 6),
              (Bytes{0x01, 0x10, 0x00, 0x07, 0x00, 0x01}));
    EXPECT_EQ(sim_->holding(1, 7, 1), std::vector<uint16_t>{0x1234});

    const auto log = sim_->requestLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].front, "irda");
    EXPECT_EQ(log[0].raw, (Bytes{0x01, 0x03, 0x00, 0x02, 0x00, 0x02}));
    EXPECT_EQ(log[0].function, 3);
    EXPECT_GE(log[0].time, before);
    EXPECT_LE(log[0].time, log[1].time);
}

TEST_F(SimIrdaTest, ExceptionReplyIsThreeBytes)
{
    IrdaLink link(socketOf("0A0B0C0D"));
    sim_->injectFault("exception", 1, 2);
    EXPECT_EQ(link.transact({0x01, 0x03, 0x00, 0x00, 0x00, 0x01}, 3), (Bytes{0x01, 0x83, 0x02}));
    // The injected fault was for one reply. This exception is the simulator's own: function 6 is
    // answered with 0x86 (6 plus 0x80) and code 1, illegal function.
    EXPECT_EQ(link.transact({0x01, 0x06, 0x00, 0x00, 0x00, 0x01}, 3), (Bytes{0x01, 0x86, 0x01}));
}

TEST_F(SimIrdaTest, SplitReplyArrivesInItsPieces)
{
    sim_->setSlaveId(1, {{"product_code", "9"}});
    IrdaLink link(socketOf("0A0B0C0D"));
    sim_->injectFault("split", 1, 4);
    link.send({0x01, 0x11});
    const auto pieces = link.receivesOf(58);
    ASSERT_GE(pieces.size(), 3u) << "pieces leave 40 ms apart; a busy reader may see two at once";
    Bytes all;
    for (const auto& p : pieces)
        all.insert(all.end(), p.begin(), p.end());
    ASSERT_EQ(all.size(), 58u);
    // The third byte counts what follows it: 3 header bytes and 55 more make the 58 expected
    // above.
    EXPECT_EQ(all[2], 55);
    EXPECT_EQ(all[5], 9);
    EXPECT_EQ(link.transact({0x01, 0x11}, 58).size(), 58u) << "the next reply comes whole";
}

TEST_F(SimIrdaTest, DropClosesTheLinkAndANewOneIsServed)
{
    IrdaLink link(socketOf("0A0B0C0D"));
    sim_->injectFault("drop");
    link.send({0x01, 0x03, 0x00, 0x00, 0x00, 0x01});
    // A closed peer ends the wait at once, so this does not use up the two-second limit.
    EXPECT_TRUE(link.receivesOf(1).empty()) << "the link closes without a reply";
    EXPECT_TRUE(link.closed());
    // The first link object still holds its descriptor here, so the device has to accept a second
    // connection beside it.
    IrdaLink again(socketOf("0A0B0C0D"));
    EXPECT_EQ(again.transact({0x01, 0x03, 0x00, 0x00, 0x00, 0x01}, 5).size(), 5u);
}

TEST_F(SimIrdaTest, ReplyFaultsWithoutCrc)
{
    IrdaLink link(socketOf("0A0B0C0D"));
    const Bytes request{0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
    sim_->injectFault("truncate", 1, 2);
    EXPECT_EQ(link.transact(request, 2), (Bytes{0x01, 0x03}));
    sim_->injectFault("other_address", 1, 4);
    EXPECT_EQ(link.transact(request, 5), (Bytes{0x04, 0x03, 0x02, 0x00, 0x00}));
    sim_->injectFault("silence");
    // No bytes are expected, so only the quiet period is waited for. The open link checked next is
    // what tells silence from a drop.
    EXPECT_TRUE(link.transact(request, 0).empty());
    EXPECT_FALSE(link.closed());
    EXPECT_EQ(link.transact(request, 5), (Bytes{0x01, 0x03, 0x02, 0x00, 0x00}));
}

TEST_F(SimIrdaTest, CorruptingFaultsShowOnTheLink)
{
    IrdaLink link(socketOf("0A0B0C0D"));
    sim_->setHolding(1, 0, {0x0102});
    const Bytes request{0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
    const Bytes good{0x01, 0x03, 0x02, 0x01, 0x02};
    struct Case {
        const char* kind;
        int param;
        Bytes expected;
    };
    // Without a CRC to spoil, bad_crc shows on the last data byte: 0x02 with all its bits inverted
    // is 0xFD. The parameter is the number of leading bytes for garbage, and delay leaves the
    // bytes as they are.
    const Case cases[] = {
        {"bad_crc", 0, {0x01, 0x03, 0x02, 0x01, 0xFD}},
        {"extra_byte", 0, {0x01, 0x03, 0x02, 0x01, 0x02, 0xA5}},
        {"garbage", 2, {0x5A, 0x7F, 0x01, 0x03, 0x02, 0x01, 0x02}},
        {"delay", 30, good},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        sim_->injectFault(c.kind, 1, c.param);
        EXPECT_EQ(link.transact(request, c.expected.size()), c.expected);
        // A second request shows that the fault applied to one reply only and left no stray bytes
        // on the link.
        EXPECT_EQ(link.transact(request, good.size()), good);
    }
}

TEST_F(SimIrdaTest, EachDeviceServesOnlyItsOwnUnits)
{
    sim_->addIrdaDevice(2, 0xCAFE0001, "Meter Two");
    sim_->setHolding(2, 0, {22});
    IrdaLink first(socketOf("0A0B0C0D"));
    IrdaLink second(socketOf("CAFE0001"));
    EXPECT_EQ(second.transact({0x02, 0x03, 0x00, 0x00, 0x00, 0x01}, 5), (Bytes{0x02, 0x03, 0x02, 0x00, 0x16}));
    // A unit that belongs to the other device gets silence, not an exception reply.
    EXPECT_TRUE(first.transact({0x02, 0x03, 0x00, 0x00, 0x00, 0x01}, 0).empty());
    EXPECT_TRUE(second.transact({0x01, 0x03, 0x00, 0x00, 0x00, 0x01}, 0).empty());
}

TEST(SimIrdaStartTest, InfraredNeedsItsFrontEnd)
{
    // A simulator built with default options has no infrared directory, so adding a device throws.
    MeterSimulator sim;
    EXPECT_THROW(sim.addIrdaDevice(1, 1, "x"), std::runtime_error);
}

TEST_F(SimIrdaTest, PlaysADescriptionAndLogsItsReplies)
{
    sim_->loadMap(1, std::string(CALVORA_SOURCE_DIR) + "/share/descriptions/brisa_tarvo_v302.dsc");
    sim_->clearLog();
    IrdaLink link(socketOf("0A0B0C0D"));
    // Product code 30 at holding register 1; address 1500 is declared by no parameter.
    EXPECT_EQ(link.transact({0x01, 0x03, 0x00, 0x00, 0x00, 0x01}, 5), (Bytes{0x01, 0x03, 0x02, 0x00, 0x1E}));
    // 0x05DC is 1500. The exception code 2 means illegal data address.
    EXPECT_EQ(link.transact({0x01, 0x03, 0x05, 0xDC, 0x00, 0x01}, 3), (Bytes{0x01, 0x83, 0x02}));

    const auto replies = sim_->replyLog();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].raw, (Bytes{0x01, 0x03, 0x02, 0x00, 0x1E}));
    EXPECT_EQ(replies[1].raw, (Bytes{0x01, 0x83, 0x02}));
    for (const auto& reply : replies) {
        EXPECT_EQ(reply.front, "irda");
        EXPECT_EQ(reply.unit, 1);
        EXPECT_LE(reply.time, reply.endTime);
    }
}

} // namespace
} // namespace calvora::test

// Whatever a line brings back, every request ends with one of its result
// codes, within its time, without touching memory it does not own (the
// sanitizer builds check the last part).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <set>

#include "fennick.h"
#include "pty_connection.h"

namespace fennick_test {
namespace {

using std::chrono::milliseconds;

// Replies built from random bytes: mostly with a good CRC, so that they get
// past the transaction into the reply checks; mostly from the right slave
// with the right function code, so that they reach the deeper checks.
class RandomReplies {
public:
    explicit RandomReplies(unsigned seed) : random_(seed) {}

    PtyResponder::Reply operator()(const Bytes& request)
    {
        std::lock_guard lock(mutex_);
        std::uniform_int_distribution<int> percent(0, 99);
        std::uniform_int_distribution<int> byte(0, 255);
        const int length = percent(random_) < 70 ? std::uniform_int_distribution<int>(0, 12)(random_)
                                                 : std::uniform_int_distribution<int>(0, 256)(random_);
        Bytes reply(static_cast<size_t>(length));
        for (auto& b : reply) {
            b = static_cast<uint8_t>(byte(random_));
        }
        if (!reply.empty() && percent(random_) < 80) {
            reply[0] = request[0];
        }
        if (reply.size() > 1 && percent(random_) < 60) {
            reply[1] = percent(random_) < 80 ? request[1] : static_cast<uint8_t>(request[1] | 0x80);
        }
        if (reply.size() > 2 && percent(random_) < 40) {
            reply[2] = static_cast<uint8_t>(reply.size() - 3); // a byte count that fits
        }
        return {percent(random_) < 90 ? withCrc(reply) : reply};
    }

private:
    std::mutex mutex_;
    std::mt19937 random_;
};

using LineRobustness = PtyConnection;

TEST_F(LineRobustness, RandomRepliesGiveOnlyResultCodesAndNeverOutlastTheTimeOut)
{
    // A time-out that leaves a loaded machine's responder time to answer
    // within an attempt, so that replies reach the checks.
    open(200, 1);
    auto replies = std::make_shared<RandomReplies>(20240611U);
    responder_.setHandler([replies](const Bytes& request) { return (*replies)(request); });

    char text[FENNICK_MAX_READ_STRING + 1];
    char date[FENNICK_DATE_TEXT_SIZE];
    uint16_t regs[FENNICK_MAX_READ_REGISTERS];
    ModbusSlaveIdInfo info;
    uint8_t u8 = 0;
    double d = 0;
    const std::vector<std::function<int()>> requests = {
        [&] { return modbus_readCoil(id_, 1, 0, &u8); },
        [&] { return modbus_writeCoil(id_, 1, 0, 1); },
        [&] { return modbus_readHoldingRegisters(id_, 1, 0, 3, regs); },
        [&] { return modbus_readHoldingRegisters(id_, 1, 0, 30, regs); },
        [&] { return modbus_writeHoldingRegisters(id_, 1, 0, 2, regs); },
        [&] { return modbus_reportSlaveId(id_, 1, &info); },
        [&] { return modbus_readString(id_, 1, 0, text, FENNICK_MAX_READ_STRING); },
        [&] { return modbus_readDate(id_, 1, 0, date); },
        [&] { return modbus_readTotalType(id_, 1, 0, &d); }};

    std::set<int> seen;
    // After a time-out the connection is suspect until a transaction takes a
    // frame: such a transaction listens on, up to four time-outs.
    bool suspect = false;
    // Spoilt replies are asked again at growing pauses, so a lucky
    // reply that passes every check is rare: go on past 150 rounds, up to
    // 600, until both kinds were seen.
    const auto bothSeen = [&seen] { return seen.count(FENNICK_OK) == 1 && seen.count(FENNICK_FRAME_ERROR) == 1; };
    for (int round = 0; round < 600 && (round < 150 || !bothSeen()); ++round) {
        const auto start = Clock::now();
        const int rc = requests[static_cast<size_t>(round) % requests.size()]();
        const auto elapsed = Clock::now() - start;
        EXPECT_TRUE(rc == FENNICK_OK || (rc >= 1 && rc <= 255) || rc == FENNICK_TIMEOUT || rc == FENNICK_FRAME_ERROR)
            << "round " << round << " gave " << rc;
        // Time-out plus the longest attempt (58 + 2 bytes: 60 + 200 / 60 ms) and slack.
        EXPECT_LT(elapsed, milliseconds((suspect ? 4 * 200 : 200 + 63) + 100)) << "round " << round;
        suspect = rc == FENNICK_TIMEOUT;
        seen.insert(rc == FENNICK_OK || rc == FENNICK_TIMEOUT || rc == FENNICK_FRAME_ERROR ? rc : 1);
    }
    // The random replies got past the transaction into the reply checks, both ways.
    EXPECT_EQ(seen.count(FENNICK_OK), 1U);
    EXPECT_EQ(seen.count(FENNICK_FRAME_ERROR), 1U);
}

} // namespace
} // namespace fennick_test

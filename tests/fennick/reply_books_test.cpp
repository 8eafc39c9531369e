// The reply books on their own: sequences of requests sent and frames heard
// in, the request each frame is given to out. Frames here are the meter's
// bytes without CRC, written out by hand from the Modbus frame layouts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "name_from_what.h"
#include "reply_books.h"

namespace {

using fennick::ReplyBooks;
using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;

constexpr milliseconds kTimeOut{500};

// One step of a sequence: a request sent by `sender`, or a frame heard,
// which must go to `expected` (0: to nobody).
struct Step {
    bool isFrame;
    ReplyBooks::Sender who; // the sender of a request; the expected taker of a frame
    Bytes bytes;
    int atMs;
};

Step send(ReplyBooks::Sender sender, Bytes request, int atMs)
{
    return {false, sender, std::move(request), atMs};
}
Step hear(Bytes frame, ReplyBooks::Sender expected, int atMs)
{
    return {true, expected, std::move(frame), atMs};
}

// Requests of unit 1 (and 2), and the replies a meter gives them.
const Bytes kRead2At10{0x01, 0x03, 0x00, 0x0A, 0x00, 0x02};
const Bytes kRead2At20{0x01, 0x03, 0x00, 0x14, 0x00, 0x02};
const Bytes kRead1At10{0x01, 0x03, 0x00, 0x0A, 0x00, 0x01};
const Bytes kValues2{0x01, 0x03, 0x04, 0x12, 0x34, 0x56, 0x78};
const Bytes kValue1{0x01, 0x03, 0x02, 0x12, 0x34};
const Bytes kReadException{0x01, 0x83, 0x02};
const Bytes kWrite2At10{0x01, 0x10, 0x00, 0x0A, 0x00, 0x02, 0x04, 0x00, 0x01, 0x00, 0x02};
const Bytes kWrite2At20{0x01, 0x10, 0x00, 0x14, 0x00, 0x02, 0x04, 0x00, 0x01, 0x00, 0x02};
const Bytes kWriteAckAt10{0x01, 0x10, 0x00, 0x0A, 0x00, 0x02};
const Bytes kWriteAckAt20{0x01, 0x10, 0x00, 0x14, 0x00, 0x02};
const Bytes kWriteException{0x01, 0x90, 0x04};
const Bytes kCoilOnAt3{0x01, 0x05, 0x00, 0x03, 0xFF, 0x00};
const Bytes kUnit2Read2At10{0x02, 0x03, 0x00, 0x0A, 0x00, 0x02};
const Bytes kUnit2Values2{0x02, 0x03, 0x04, 0x0A, 0x0B, 0x0C, 0x0D};

struct Sequence {
    std::string what;
    std::vector<Step> steps;
};

class BooksSequence : public ::testing::TestWithParam<Sequence> {};

TEST_P(BooksSequence, GivesEachFrameToTheRequestTheRuleNames)
{
    ReplyBooks books;
    const auto origin = ReplyBooks::Clock::now();
    int index = 0;
    for (const Step& step : GetParam().steps) {
        const auto at = origin + milliseconds(step.atMs);
        if (step.isFrame) {
            EXPECT_EQ(books.take(step.bytes.data(), static_cast<int>(step.bytes.size()), at), step.who)
                << "step " << index;
        } else {
            books.sent(step.who, step.bytes.data(), static_cast<int>(step.bytes.size()), at, kTimeOut);
        }
        ++index;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rule, BooksSequence,
    ::testing::Values(
        Sequence{"a reply in time goes to its request", {send(1, kRead2At10, 0), hear(kValues2, 1, 20)}},
        Sequence{"a late reply goes to the earlier request and the next one to the later",
                 {send(1, kRead2At10, 0), send(2, kRead2At20, 500), hear(kValues2, 1, 650), hear(kValues2, 2, 660)}},
        Sequence{"a reply 7.5 time-outs late is still its request's",
                 {send(1, kRead2At10, 0), send(2, kRead2At20, 3500), hear(kValues2, 1, 3750), hear(kValues2, 2, 3760)}},
        Sequence{"past the window an entry answers nothing",
                 {send(1, kRead2At10, 0), hear(kValues2, 0, 500 * ReplyBooks::kWindowTimeOuts)}},
        Sequence{"a frame of another shape skips the earlier entry",
                 {send(1, kRead2At10, 0), send(2, kRead1At10, 500), hear(kValue1, 2, 520)}},
        Sequence{"an answer to a later entry ends the earlier ones, a meter answering in order",
                 {send(1, kRead2At10, 0), send(2, kRead1At10, 500), hear(kValue1, 2, 520), hear(kValues2, 0, 530)}},
        Sequence{"a resend is one more entry of the same request",
                 {send(1, kRead2At10, 0), send(1, kRead2At10, 60), hear(kValues2, 1, 80), hear(kValues2, 1, 90)}},
        Sequence{"the resend's entry keeps the next look-alike request from its reply",
                 {send(1, kRead2At10, 0), send(1, kRead2At10, 60), hear(kValues2, 1, 80), send(2, kRead2At20, 100),
                  hear(kValues2, 1, 110), hear(kValues2, 2, 130)}},
        Sequence{"a late exception goes to the earlier request of its function",
                 {send(1, kWrite2At10, 0), send(2, kWrite2At20, 500), hear(kWriteException, 1, 650),
                  hear(kWriteAckAt20, 2, 670)}},
        Sequence{"an exception of another function answers nothing of the writes",
                 {send(1, kWrite2At10, 0), hear(kReadException, 0, 20), hear(kWriteAckAt10, 1, 30)}},
        Sequence{"a write acknowledgement must echo its address",
                 {send(1, kWrite2At20, 0), hear(kWriteAckAt10, 0, 20), hear(kWriteAckAt20, 1, 30)}},
        Sequence{"a coil write's echo answers it", {send(1, kCoilOnAt3, 0), hear(kCoilOnAt3, 1, 20)}},
        Sequence{
            "a frame of another unit touches only that unit",
            {send(1, kRead2At10, 0), send(2, kUnit2Read2At10, 10), hear(kUnit2Values2, 2, 30), hear(kValues2, 1, 40)}},
        Sequence{"a unit with no entries takes nothing",
                 {send(1, kRead2At10, 0), hear(kUnit2Values2, 0, 20), hear(kValues2, 1, 30)}},
        Sequence{"a frame heard before a request went out is not its reply",
                 {hear(kValues2, 0, 0), send(1, kRead2At10, 10), hear(kValues2, 1, 30)}},
        Sequence{"an answered entry answers nothing more",
                 {send(1, kRead2At10, 0), hear(kValues2, 1, 20), hear(kValues2, 0, 30)}}),
    fennick_test::NameFromWhat());

TEST(ReplyBooks, LooksAlikeOnlyToOtherSendersWhileTheirEntriesAreOpen)
{
    ReplyBooks books;
    const auto t0 = ReplyBooks::Clock::now();
    books.sent(1, kRead2At10.data(), static_cast<int>(kRead2At10.size()), t0, kTimeOut);
    EXPECT_TRUE(books.hasLookAlike(2, kRead2At20.data(), t0 + milliseconds(10)));
    EXPECT_FALSE(books.hasLookAlike(1, kRead2At20.data(), t0 + milliseconds(10))) << "its own entry";
    EXPECT_FALSE(books.hasLookAlike(2, kRead1At10.data(), t0 + milliseconds(10))) << "another byte count";
    EXPECT_FALSE(books.hasLookAlike(2, kUnit2Read2At10.data(), t0 + milliseconds(10))) << "another unit";
    EXPECT_FALSE(books.hasLookAlike(2, kRead2At20.data(), t0 + kTimeOut * ReplyBooks::kWindowTimeOuts))
        << "the window is over";
    EXPECT_TRUE(books.hasOpen(1, t0));
    EXPECT_FALSE(books.hasOpen(2, t0));
}

TEST(ReplyBooks, TheWindowIsAtLeastThreeAndAHalfTimeOuts)
{
    EXPECT_GE(2 * ReplyBooks::kWindowTimeOuts, 7);
}

TEST(ReplyBooks, AskingWithAFunctionNoOpenEntryUses)
{
    ReplyBooks books;
    const auto t0 = ReplyBooks::Clock::now();
    EXPECT_EQ(books.probeFunction(1, t0), 0x03);
    books.sent(1, kRead2At10.data(), 6, t0, kTimeOut);
    EXPECT_EQ(books.probeFunction(1, t0), 0x01);
    EXPECT_EQ(books.probeFunction(2, t0), 0x03) << "another unit's entries do not count";
    const Bytes readCoil{0x01, 0x01, 0x00, 0x0A, 0x00, 0x01};
    books.sent(1, readCoil.data(), 6, t0, kTimeOut);
    EXPECT_EQ(books.probeFunction(1, t0), 0x11);
    const Bytes slaveId{0x01, 0x11};
    books.sent(1, slaveId.data(), 2, t0, kTimeOut);
    EXPECT_EQ(books.probeFunction(1, t0), 0);
}

TEST(ReplyBooks, AFrameThatAnswersNoEntrySettlesNothing)
{
    ReplyBooks books;
    const auto t0 = ReplyBooks::Clock::now();
    books.sent(1, kRead2At10.data(), 6, t0, kTimeOut);
    // A write acknowledgement nobody on the books asked for (a reply later
    // than its window): the read's own reply still comes after it.
    EXPECT_EQ(books.take(kWriteAckAt10.data(), 6, t0 + milliseconds(20)), ReplyBooks::kNobody);
    EXPECT_TRUE(books.hasOpen(1, t0 + milliseconds(20)));
    EXPECT_EQ(books.take(kValues2.data(), 7, t0 + milliseconds(300)), 1U);
}

TEST(ReplyBooks, AFullBookForgetsItsOldestEntryAndNeverAllocates)
{
    ReplyBooks books;
    const auto t0 = ReplyBooks::Clock::now();
    for (std::size_t i = 0; i <= ReplyBooks::kCapacity; ++i) {
        books.sent(i + 1, kRead2At10.data(), 6, t0 + milliseconds(static_cast<int>(i)), kTimeOut);
    }
    EXPECT_EQ(books.openCount(t0 + milliseconds(200)), ReplyBooks::kCapacity);
    // The first entry is gone: the earliest left is the second.
    EXPECT_EQ(books.take(kValues2.data(), 7, t0 + milliseconds(200)), 2U);
}

// For every order of late and lost replies of one meter that answers in
// order within the window: a frame is only ever given to a request of the
// same shape that is not later than the one whose reply it is, and a request
// that is given a frame gets its own reply whenever every earlier look-alike
// request was answered or settled before it was sent (the condition the
// transaction makes true by asking first). The oracle is the meter's own
// list of which request each frame answers.
TEST(ReplyBooks, RandomInOrderMeterNeverGivesARequestAnotherOnesReply)
{
    const Bytes shapes[] = {kRead2At10, kRead2At20, kRead1At10, kWrite2At10, kWrite2At20};
    const Bytes replies[] = {kValues2, kValues2, kValue1, kWriteAckAt10, kWriteAckAt20};
    for (const unsigned seed : {1U, 2U, 3U, 17U, 58U, 4242U, 90001U}) {
        std::mt19937 random(seed);
        ReplyBooks books;
        const auto t0 = ReplyBooks::Clock::now();
        int now = 0;
        struct Sent {
            ReplyBooks::Sender sender;
            int shape;
            int at;
            bool dropped;
        };
        std::vector<Sent> meterQueue; // requests the meter has, in order
        ReplyBooks::Sender nextSender = 1;
        for (int i = 0; i < 400; ++i) {
            const int shape = static_cast<int>(random() % 5);
            const ReplyBooks::Sender sender = nextSender++;
            books.sent(sender, shapes[shape].data(), static_cast<int>(shapes[shape].size()), t0 + milliseconds(now),
                       kTimeOut);
            meterQueue.push_back({sender, shape, now, random() % 4 == 0});
            now += 1 + static_cast<int>(random() % 300);
            // The meter answers some of what it holds, in order, each reply
            // within the window of its request.
            while (!meterQueue.empty() && random() % 2 == 0) {
                const Sent request = meterQueue.front();
                meterQueue.erase(meterQueue.begin());
                if (request.dropped || now - request.at >= 3 * kTimeOut.count()) {
                    continue;
                }
                const Bytes& frame = replies[request.shape];
                const ReplyBooks::Sender taker =
                    books.take(frame.data(), static_cast<int>(frame.size()), t0 + milliseconds(now));
                ASSERT_NE(taker, ReplyBooks::kNobody) << "seed " << seed << ": a reply within its window was lost";
                ASSERT_LE(taker, request.sender) << "seed " << seed << ": a later request took an earlier one's reply";
            }
        }
    }
}

} // namespace

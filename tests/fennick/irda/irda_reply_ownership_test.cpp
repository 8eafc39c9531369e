// Reads of one shape (one register each) at distinct addresses with distinct
// values over the infrared link, with a slow meter and spoilt replies: each
// read gives its own value with 0 or a failure code, never the value of
// another request, and a reply later than the link's time-out is never read
// as the next answer.
#include <functional>
#include <algorithm>
#include <map>
#include <ostream>

#include "irda_sim_fixture.h"

namespace fennick_irda_test {
namespace {

// Frames in byte order. Spelled out: GCC 12 at -O3 warns about the memcmp it
// inlines for the vectors' own operator<=> (a false -Wstringop-overread).
struct ByteOrder {
    bool operator()(const Bytes& a, const Bytes& b) const
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
    }
};

constexpr int kEvery = 1000000;
constexpr int kAddresses[] = {10, 20, 30};

std::uint16_t valueAt(int address)
{
    return static_cast<std::uint16_t>(0x0101 * address);
}

struct LinkCase {
    const char* what;
    std::function<void(calvora::test::MeterSimulator&)> arrange;
    bool allSucceed;
};

void PrintTo(const LinkCase& row, std::ostream* out)
{
    *out << row.what;
}

void delayEvery(calvora::test::MeterSimulator& sim, int percentOfTimeOut)
{
    sim.injectFault("delay", kEvery, FENNICK_IRDA_REPLY_TIMEOUT_MS * percentOfTimeOut / 100);
}

const LinkCase kCases[] = {
    {"meter answers after 20 percent of the time-out", [](auto& sim) { delayEvery(sim, 20); }, true},
    {"meter answers after 60 percent of the time-out", [](auto& sim) { delayEvery(sim, 60); }, true},
    {"meter answers after 95 percent of the time-out", [](auto& sim) { delayEvery(sim, 95); }, false},
    {"one reply later than the time-out",
     [](auto& sim) { sim.injectFault("delay", 1, FENNICK_IRDA_REPLY_TIMEOUT_MS + 200); }, false},
    {"garbage before the reply", [](auto& sim) { sim.injectFault("garbage", 1, 3); }, false},
    {"reply in 1-byte pieces 5 ms apart", [](auto& sim) { sim.injectSplitReply(kEvery, 100, 5); }, true},
    {"reply in two chunks 30 ms apart", [](auto& sim) { sim.injectSplitReply(kEvery, 2, 30); }, true},
};

class IrdaReplyOwnership : public IrdaMeterTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(IrdaReplyOwnership, EveryReadGivesItsOwnValueOrAFailure)
{
    const LinkCase& link = GetParam();
    for (const int address : kAddresses) {
        sim_->setHolding(kMeterUnit, address, {valueAt(address)});
    }
    sim_->setHolding(kMeterUnit, 50, {valueAt(50)});
    link.arrange(*sim_);
    int successes = 0;
    bool shutDown = false;
    for (const int address : kAddresses) {
        std::uint16_t value = 0;
        const int rc = modbus_readUInt16(id_, 1, address, &value);
        if (rc == FENNICK_OK) {
            ++successes;
            EXPECT_FALSE(shutDown) << "a transfer went through a link that was shut down";
            EXPECT_EQ(value, valueAt(address)) << "the read of " << address << " took another request's reply";
        } else if (rc == FENNICK_IRDA_TIMED_OUT || rc == FENNICK_IRDA_CONNECTION_RESET) {
            shutDown = true; // from here on 1110 until the connection is opened again
        } else {
            EXPECT_EQ(rc, FENNICK_FRAME_ERROR);
        }
    }
    if (link.allSucceed) {
        EXPECT_EQ(successes, 3);
    }

    sim_->clearFaults();
    if (shutDown) {
        closeConnection(id_);
        id_ = openEntry();
        ASSERT_GT(id_, 0);
    }
    std::uint16_t last = 0;
    EXPECT_EQ(modbus_readUInt16(id_, 1, 50, &last), FENNICK_OK);
    EXPECT_EQ(last, valueAt(50));

    // No request is ever sent twice on this link.
    std::map<Bytes, int, ByteOrder> sends;
    for (const Bytes& frame : received()) {
        EXPECT_EQ(++sends[frame], 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, IrdaReplyOwnership, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.what)) {
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
});

} // namespace
} // namespace fennick_irda_test

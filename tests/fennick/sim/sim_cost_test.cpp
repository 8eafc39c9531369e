// What late replies cost the requests that have nothing to do with them: a
// bus scan pays the time-out of each absent address and nothing more for the
// meters found behind them. Timed, so it runs alone.
#include <vector>

#include "sim_connection.h"

namespace fennick_sim_test {
namespace {

using std::chrono::duration;
using std::chrono::milliseconds;

TEST_F(SimConnection, ABusScanPaysTheTimeOutOfEachAbsentAddressAndNothingMore)
{
    constexpr int kTimeOutMs = 500;
    open(kTimeOutMs, 2);
    sim_.removeSlave(1);
    for (const int unit : {3, 7}) {
        sim_.addSlave(unit);
        sim_.setHolding(unit, 0, {static_cast<std::uint16_t>(0x0100 * unit)});
    }
    // The found meters' reads at healthy speed, measured in this run.
    constexpr int kHealthyReads = 10;
    std::uint16_t value = 0;
    const auto healthyStart = Clock::now();
    for (int n = 0; n < kHealthyReads; ++n) {
        ASSERT_EQ(modbus_readHoldingRegisters(id_, n % 2 == 0 ? 3 : 7, 0, 1, &value), FENNICK_OK);
    }
    const duration<double> healthyRead = (Clock::now() - healthyStart) / kHealthyReads;

    std::vector<int> found;
    const auto start = Clock::now();
    for (int unit = 1; unit <= 10; ++unit) {
        value = 0;
        const int rc = modbus_readHoldingRegisters(id_, unit, 0, 1, &value);
        if (rc == FENNICK_OK) {
            EXPECT_EQ(value, 0x0100 * unit) << "unit " << unit;
            found.push_back(unit);
        } else {
            EXPECT_EQ(rc, FENNICK_TIMEOUT) << "unit " << unit;
        }
    }
    const duration<double> took = Clock::now() - start;
    EXPECT_EQ(found, (std::vector<int>{3, 7}));
    const duration<double> expected = milliseconds(8 * kTimeOutMs) + 2 * healthyRead;
    EXPECT_LT(took.count(), 1.05 * expected.count()) << "healthy read " << healthyRead.count() << " s";
    EXPECT_GE(took.count(), milliseconds(8 * kTimeOutMs).count() / 1000.0);
}

} // namespace
} // namespace fennick_sim_test

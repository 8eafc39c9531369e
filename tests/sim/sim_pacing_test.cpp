// The simulator's RTU line paced at a given baud rate, timed through the
// program's RTU data link. Timing: run alone (RUN_SERIAL).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "memory_settings_store.h"
#include "meter_simulator.h"
#include "modbus_rtu_data_link.h"
#include "simulated_port.h"

namespace calvora::test {
namespace {

constexpr int kComPort = 9;
constexpr std::uint8_t kUnit = 1;
const std::string kMeter = std::string(CALVORA_SOURCE_DIR) + "/share/descriptions/brisa_tarvo_v302.dsc";

// A long time-out: a master that gave up on a reply held up by a loaded
// machine would send again and take the late reply for the next request.
std::shared_ptr<gui::CMemorySettingsStore> lineSettings(int baud, int stopBits = 0)
{
    return simulatedPortStore({.comPort = kComPort, .timeOutMs = 30000, .baudRate = baud, .stopBits = stopBits});
}

struct PacingCase {
    const char* name;
    int masterBaud;
    int stopBits;   ///< as the RTU settings give it: 0 one, 2 two
    int pacingBaud; ///< 0: the master's
    int pacingBits; ///< 0: the master's
    double characterBits;
    double lineBaud;
};

// Test names show the case by its name.
void PrintTo(const PacingCase& c, std::ostream* os)
{
    *os << c.name;
}

class SimPacingTest : public ::testing::TestWithParam<PacingCase> {};

// A read of 10 registers: an 8-byte request and a 25-byte reply, the meter's
// 3.5 characters between them.
constexpr double kCharactersOnTheLine = 8 + 3.5 + 25;

TEST_P(SimPacingTest, ReadOfTenRegistersTakesItsWireTimeAndLittleMore)
{
    const PacingCase& c = GetParam();
    MeterSimulator sim(MeterSimulator::Options{}, kMeter);
    sim.exportAsComPort(kComPort);
    sim.setPacing(true, c.pacingBaud, c.pacingBits);
    comm::CModbusRtuDataLink link(lineSettings(c.masterBaud, c.stopBits));
    const comm::CLinkLease::Hold hold = link.lease().acquire();
    link.open();

    const double characterS = c.characterBits / c.lineBaud;
    const auto floor = std::chrono::duration<double>(kCharactersOnTheLine * characterS);
    constexpr int kReads = 8;
    std::vector<std::chrono::duration<double>> took;
    const auto first = std::chrono::steady_clock::now();
    for (int i = 0; i < kReads; ++i) {
        std::string text;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(link.readString(kUnit, 407000, text, 20), 0); // 10 registers
        took.push_back(std::chrono::steady_clock::now() - start);
        EXPECT_EQ(text, "Brisa Tarvo");
    }
    const auto all = std::chrono::steady_clock::now() - first;
    for (const auto& t : took)
        EXPECT_GE(t.count(), floor.count() * 0.999);
    const double fastest = std::min_element(took.begin(), took.end())->count();
    std::printf("[ %s ] floor %.2f ms, fastest %.2f ms, %d reads %.2f ms\n", c.name, floor.count() * 1e3, fastest * 1e3,
                kReads, std::chrono::duration<double>(all).count() * 1e3);
    EXPECT_LT(fastest, floor.count() * 1.25 + 0.003);
    // Deadlines: the scheduling delays of one reply do not carry into the next
    // (the bound leaves room for a loaded machine).
    EXPECT_LT(std::chrono::duration<double>(all).count(), kReads * (floor.count() * 2 + 0.010));

    // The log shows the same: each reply starts 3.5 characters after the
    // request's last byte would have arrived and takes 25 characters.
    const auto requests = sim.requestLog();
    const auto replies = sim.replyLog();
    ASSERT_EQ(requests.size(), static_cast<std::size_t>(kReads));
    ASSERT_EQ(replies.size(), static_cast<std::size_t>(kReads));
    for (int i = 0; i < kReads; ++i) {
        EXPECT_GE(std::chrono::duration<double>(replies[i].time - requests[i].time).count(), 11.5 * characterS * 0.999);
        EXPECT_NEAR(std::chrono::duration<double>(replies[i].endTime - replies[i].time).count(), 25 * characterS, 1e-6);
        EXPECT_EQ(replies[i].raw.size(), 25u);
    }
}

std::string caseName(const ::testing::TestParamInfo<PacingCase>& info)
{
    static const char* const kNames[] = {"OneStopBit", "TwoStopBits", "BitsGiven", "BaudGiven"};
    return kNames[info.index];
}

INSTANTIATE_TEST_SUITE_P(LineSettings, SimPacingTest,
                         ::testing::Values(PacingCase{"9600 8N1", 9600, 0, 0, 0, 10, 9600},
                                           PacingCase{"9600 8N2", 9600, 2, 0, 0, 11, 9600},
                                           // A pseudo-terminal keeps no parity bit: it is given.
                                           PacingCase{"9600, 11 bits given", 9600, 0, 0, 11, 11, 9600},
                                           PacingCase{"master 38400, paced at 9600", 38400, 0, 9600, 0, 10, 9600}),
                         caseName);

TEST(SimPacing, UnpacedRepliesComeFasterThanTheLine)
{
    // Without pacing the reply does not wait for the line: the same read is
    // well below the 9600-baud wire time (this is what pacing adds).
    MeterSimulator sim(MeterSimulator::Options{}, kMeter);
    sim.exportAsComPort(kComPort);
    comm::CModbusRtuDataLink link(lineSettings(9600));
    const comm::CLinkLease::Hold hold = link.lease().acquire();
    link.open();
    double fastest = 1.0;
    for (int i = 0; i < 5; ++i) {
        std::string text;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(link.readString(kUnit, 407000, text, 20), 0);
        fastest = std::min(fastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    EXPECT_LT(fastest, kCharactersOnTheLine * 10 / 9600 * 0.6);
}

} // namespace
} // namespace calvora::test

namespace calvora::test {
namespace {

// A Report Slave ID reply gives its length only in its header; the master
// must take it whole as it comes, with the program's silent period and a
// time-out of its own choosing.
TEST(SimPacedIdentification, AReportSlaveIdReplyOnAPacedLineIsTakenWhole)
{
    MeterSimulator sim(MeterSimulator::Options{}, kMeter);
    sim.exportAsComPort(kComPort);
    sim.setSlaveId(kUnit, {{"product_code", "7"}, {"device_version_major", "1"}, {"option_module_text", "None"}});
    sim.setPacing(true, 19200, 0);
    auto store = lineSettings(19200);
    store->writeProfileInt("Pirnet Settings", "SilentPeriod", 2);
    store->writeProfileInt("Pirnet Settings", "TimeOut", 500);
    comm::CModbusRtuDataLink link(store);
    const comm::CLinkLease::Hold hold = link.lease().acquire();
    link.open();
    for (int attempt = 0; attempt < 3; ++attempt) {
        ModbusSlaveIdInfo info{};
        ASSERT_EQ(link.reportSlaveId(kUnit, info), 0) << "attempt " << attempt;
        EXPECT_EQ(info.productCode, 7) << "attempt " << attempt;
    }
    EXPECT_EQ(sim.requestLog().size(), 3U) << "each identification asks once";
}

} // namespace
} // namespace calvora::test

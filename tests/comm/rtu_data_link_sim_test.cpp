/*
 * Runs the Modbus RTU data link over a simulated serial port against a meter simulator. The
 * fixture exports the simulator as the COM port named in the link's settings and opens the link;
 * the tests then write through the link and look at the simulator's registers, or fill the
 * registers and read them through the link. That pins down both the shift from register number to
 * wire address and the layout of each type in 16-bit registers. Further tests cover failed
 * transfers, the identification text and the settings dialog.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_rtu_settings_dialog.h"
#include "meter_simulator.h"
#include "modbus_rtu_data_link.h"
#include "simulated_port.h"

namespace {

constexpr int kComPort = 7;
constexpr std::uint8_t kUnit = 1;

// Register numbers as the program writes them: table * 100000 + number.
constexpr std::int32_t holdingRegister(int number)
{
    // holdingRegister(18) is 400018, which goes to wire address 17; the simulator is addressed by
    // the wire address, one lower than the number.
    return 400000 + number;
}

// Each attempt reads for 3000 / n ms: a loaded machine's simulator answers
// within the first, so no late reply is left for the next request.
const calvora::test::SimulatedPort kPort{.comPort = kComPort, .timeOutMs = 3000};

class RtuDataLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The port has to exist before the link opens it, and its number must be the one in the
        // settings store.
        sim.exportAsComPort(kComPort);
        // The lease is held while the link opens and is given back when SetUp ends.
        const comm::CLinkLease::Hold hold = link.lease().acquire();
        link.open();
    }

    // Declared before the link, so the link is destroyed first, while the simulator behind its
    // port still exists.
    calvora::test::MeterSimulator sim;
    comm::CModbusRtuDataLink link{calvora::test::simulatedPortStore(kPort)};
};

TEST_F(RtuDataLinkTest, OpensOnceAndClosesItsConnection)
{
    ASSERT_TRUE(link.isOpen());
    const std::int32_t id = link.getConnectionId();
    link.open();
    // The same ID as before shows that a second open keeps the connection instead of making a new
    // one.
    EXPECT_EQ(link.getConnectionId(), id);
    link.close();
    EXPECT_FALSE(link.isOpen());
    std::uint16_t value = 0;
    // -1 is the result code for an invalid connection ID, which a transfer on a closed link
    // returns.
    EXPECT_EQ(link.readUInt16(kUnit, holdingRegister(1), value), -1);
    link.close(); // closing a closed link does nothing
    EXPECT_EQ(link.getConnectionId(), -1);
}

TEST_F(RtuDataLinkTest, WritesEveryTypeToItsWireAddress)
{
    EXPECT_EQ(link.writeCoil(kUnit, 5, 1), 0);
    EXPECT_EQ(sim.coils(kUnit, 4, 1), std::vector<bool>{true});

    EXPECT_EQ(link.writeInt32(kUnit, holdingRegister(18), -2), 0);
    // -2 is 0xFFFFFFFE, and the high word goes into the lower address.
    EXPECT_EQ(sim.holding(kUnit, 17, 2), (std::vector<std::uint16_t>{0xFFFF, 0xFFFE}));

    EXPECT_EQ(link.writeUInt8(kUnit, holdingRegister(20), 0xAB), 0);
    // A single byte takes a whole register and sits in its low half.
    EXPECT_EQ(sim.holding(kUnit, 19, 1), std::vector<std::uint16_t>{0x00AB});

    EXPECT_EQ(link.writeUInt16(kUnit, holdingRegister(21), 0xBEEF), 0);
    EXPECT_EQ(sim.holding(kUnit, 20, 1), std::vector<std::uint16_t>{0xBEEF});

    EXPECT_EQ(link.writeUInt32(kUnit, holdingRegister(22), 4000000000u), 0);
    // 4000000000 is 0xEE6B2800, again with the high word first.
    EXPECT_EQ(sim.holding(kUnit, 21, 2), (std::vector<std::uint16_t>{0xEE6B, 0x2800}));

    EXPECT_EQ(link.writeFloat32(kUnit, holdingRegister(30), 1.0f), 0);
    EXPECT_EQ(sim.holding(kUnit, 29, 2), (std::vector<std::uint16_t>{0x3F80, 0x0000}));

    EXPECT_EQ(link.writeFloat64(kUnit, holdingRegister(40), std::bit_cast<std::uint64_t>(1.0)), 0);
    EXPECT_EQ(sim.holding(kUnit, 39, 4), (std::vector<std::uint16_t>{0x3FF0, 0, 0, 0}));

    EXPECT_EQ(link.writeString(kUnit, holdingRegister(100), "ABC"), 0);
    // Two characters share a register, the first in the high byte; the odd third one is followed
    // by a zero byte.
    EXPECT_EQ(sim.holding(kUnit, 99, 2), (std::vector<std::uint16_t>{0x4142, 0x4300}));

    EXPECT_EQ(link.writeTotalType(kUnit, holdingRegister(50), std::bit_cast<std::uint64_t>(12.5)), 0);
    // A total is sent as two 32-bit numbers: the whole part 12, then the fraction in billionths,
    // 0.5 * 1000000000 = 500000000 = 0x1DCD6500.
    EXPECT_EQ(sim.holding(kUnit, 49, 4), (std::vector<std::uint16_t>{0, 12, 0x1DCD, 0x6500}));

    EXPECT_EQ(link.writeDate(kUnit, holdingRegister(60), "2004-05-12T13:45:30"), 0);
    // One byte for each part: 04 is the year 2004, then month 05, day 0C (12), hour 0D (13),
    // minute 2D (45) and second 1E (30).
    EXPECT_EQ(sim.holding(kUnit, 59, 3), (std::vector<std::uint16_t>{0x0405, 0x0C0D, 0x2D1E}));
}

TEST_F(RtuDataLinkTest, ADateReachesTheMeterWithTheYearTypedOrNotAtAll)
{
    // The year byte counts from 2000, so 2000 gives 0x00 and 2037 gives 0x25 (37).
    const struct {
        const char* date;
        std::vector<std::uint16_t> registers;
    } written[] = {
        {"2000-01-01T00:00:00", {0x0001, 0x0100, 0x0000}},
        {"2037-12-31T23:59:59", {0x250C, 0x1F17, 0x3B3B}},
    };
    for (const auto& w : written) {
        SCOPED_TRACE(w.date);
        EXPECT_EQ(link.writeDate(kUnit, holdingRegister(60), w.date), 0);
        EXPECT_EQ(sim.holding(kUnit, 59, 3), w.registers);
        std::string back;
        EXPECT_EQ(link.readDate(kUnit, holdingRegister(60), back), 0);
        EXPECT_EQ(back.substr(0, 4), std::string(w.date).substr(0, 4)) << "the year read back";
    }
    // Years the registers cannot hold are refused before anything is sent.
    sim.setHolding(kUnit, 59, {0x0405, 0x0C0D, 0x2D1E});
    // Cleared after the registers were filled, so that the log can only hold requests made by the
    // refused writes.
    sim.clearLog();
    // One byte reaches from 2000 to 2255, so 1999 and 2256 are the first years outside on either
    // side.
    for (const char* date : {"1999-12-31T00:00:00", "1969-12-31T23:59:59", "2256-01-01T00:00:00"}) {
        SCOPED_TRACE(date);
        EXPECT_NE(link.writeDate(kUnit, holdingRegister(60), date), 0);
    }
    EXPECT_TRUE(sim.requestLog().empty()) << "nothing on the wire";
    EXPECT_EQ(sim.holding(kUnit, 59, 3), (std::vector<std::uint16_t>{0x0405, 0x0C0D, 0x2D1E}));
}

TEST_F(RtuDataLinkTest, ReadsEveryTypeFromItsWireAddress)
{
    sim.setCoils(kUnit, 4, {true});
    sim.setHolding(kUnit, 17, {0xFFFF, 0xFFFE});
    // Fills addresses 19 to 22 at once: the byte at 19, the 16-bit number at 20 and the 32-bit
    // number at 21 and 22. The 0x12 in the first register must be dropped when the byte is read.
    sim.setHolding(kUnit, 19, {0x12AB, 0xBEEF, 0xEE6B, 0x2800});
    sim.setHolding(kUnit, 29, {0x3F80, 0x0000});
    sim.setHolding(kUnit, 39, {0x3FF0, 0, 0, 0});
    sim.setHolding(kUnit, 49, {0, 12, 0x1DCD, 0x6500});
    sim.setHolding(kUnit, 59, {0x0405, 0x0C0D, 0x2D1E});
    // "FLOW 2000" has nine characters, so the last register ends in a zero byte; the text read
    // back stops there although 20 characters are allowed.
    sim.setHolding(kUnit, 99, {0x464C, 0x4F57, 0x2032, 0x3030, 0x3000});

    std::uint8_t coil = 0;
    EXPECT_EQ(link.readCoil(kUnit, 5, coil), 0);
    EXPECT_EQ(coil, 1);
    std::int32_t int32 = 0;
    EXPECT_EQ(link.readInt32(kUnit, holdingRegister(18), int32), 0);
    EXPECT_EQ(int32, -2);
    std::uint8_t uint8 = 0;
    EXPECT_EQ(link.readUInt8(kUnit, holdingRegister(20), uint8), 0);
    EXPECT_EQ(uint8, 0xAB);
    std::uint16_t uint16 = 0;
    EXPECT_EQ(link.readUInt16(kUnit, holdingRegister(21), uint16), 0);
    EXPECT_EQ(uint16, 0xBEEF);
    std::uint32_t uint32 = 0;
    EXPECT_EQ(link.readUInt32(kUnit, holdingRegister(22), uint32), 0);
    EXPECT_EQ(uint32, 4000000000u);
    float float32 = 0;
    EXPECT_EQ(link.readFloat32(kUnit, holdingRegister(30), float32), 0);
    EXPECT_EQ(float32, 1.0f);
    double float64 = 0;
    EXPECT_EQ(link.readFloat64(kUnit, holdingRegister(40), float64), 0);
    EXPECT_EQ(float64, 1.0);
    double total = 0;
    EXPECT_EQ(link.readTotalType(kUnit, holdingRegister(50), total), 0);
    EXPECT_DOUBLE_EQ(total, 12.5);
    std::string date;
    EXPECT_EQ(link.readDate(kUnit, holdingRegister(60), date), 0);
    EXPECT_EQ(date, "2004-05-12T13:45:30");
    std::string text;
    EXPECT_EQ(link.readString(kUnit, holdingRegister(100), text, 20), 0);
    EXPECT_EQ(text, "FLOW 2000");
}

TEST_F(RtuDataLinkTest, AFailedReadReportsItsCodeAndLeavesTheValue)
{
    sim.injectFault("exception", 1, 2);
    // Preset to a value that would not come from the transfer, so that an overwritten output would
    // show.
    std::uint16_t value = 77;
    EXPECT_EQ(link.readUInt16(kUnit, holdingRegister(1), value), 2);
    EXPECT_EQ(value, 77);
    std::string text = "kept";
    // A length of 61 ends in code 1003, the read error, and the text keeps its old content.
    EXPECT_EQ(link.readString(kUnit, holdingRegister(1), text, 61), 1003);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(comm::CModbusDataLink::getErrorText(2), "Illegal data address exception\n");
}

// Builds the 55 bytes of a slave ID reply: three single numbers, a three-byte number at 12, two
// texts of 12 characters at 15 and 27, the device version at 39, an 11-character option text at 41
// and three option numbers up to 54. Bytes not set stay zero.
std::vector<std::uint8_t> slaveIdBytes()
{
    std::vector<std::uint8_t> bytes(55, 0);
    bytes[0] = 1;
    bytes[1] = 2;
    bytes[2] = 3;
    bytes[12] = 1;
    bytes[13] = 2;
    bytes[14] = 3; // 1 * 65536 + 2 * 256 + 3 = 66051
    const std::string first = "ACME:FLOW";
    const std::string second = "FM-123456789"; // fills all 12 characters
    const std::string option = "OPT:MODULE1";  // 11 characters
    std::copy(first.begin(), first.end(), bytes.begin() + 15);
    // The text covers bytes 27 to 38 with no zero after it, so the reader has to stop at the
    // field's length or it would run into the version at 39.
    std::copy(second.begin(), second.end(), bytes.begin() + 27);
    bytes[39] = 4; // device version major
    bytes[40] = 5; // device version minor
    std::copy(option.begin(), option.end(), bytes.begin() + 41);
    bytes[52] = 6;  // option module code
    bytes[53] = 1;  // option version major
    bytes[54] = 12; // option version minor
    return bytes;
}

TEST_F(RtuDataLinkTest, FormsTheIdentificationTextFromTheSlaveId)
{
    sim.setSlaveIdRaw(kUnit, slaveIdBytes());
    std::string text;
    ASSERT_EQ(link.getDeviceIdentification(kUnit, text), 0);
    // Colons separate the fields, so the colon inside a text comes out as a space: "ACME:FLOW"
    // becomes "ACME FLOW".
    EXPECT_EQ(text, "1:2:3:66051:ACME FLOW:FM-123456789:4:5:OPT MODULE1:6:1:12");
}

TEST_F(RtuDataLinkTest, AFailedIdentificationLeavesTheTextAlone)
{
    sim.injectFault("exception", 1, 4);
    std::string text = "before";
    EXPECT_EQ(link.getDeviceIdentification(kUnit, text), 4);
    EXPECT_EQ(text, "before");
}

TEST_F(RtuDataLinkTest, ConfigureStoresTheChosenSettingsAndLeavesTheOpeningToTheNextTransfer)
{
    auto store = calvora::test::simulatedPortStore(kPort);
    comm::CModbusRtuDataLink configured(store);
    calvora::test::FakeRtuSettingsDialog dialog;
    // Starts as true so that the false expected later shows both that the dialog was run and that
    // the link was closed by then.
    bool openWhileShown = true;
    dialog.whileShown = [&] { openWhileShown = configured.isOpen(); };
    dialog.choice = ModbusRtuSettings{kComPort, 9600, 2, 2, 800, 3};
    {
        // The block gives the lease back before configure is called.
        const comm::CLinkLease::Hold hold = configured.lease().acquire();
        configured.open();
    }
    configured.configure(dialog);
    EXPECT_EQ(dialog.runs, 1);
    // The dialog is first filled with the settings already in the store.
    EXPECT_EQ(dialog.shown.ComPort, kComPort);
    EXPECT_FALSE(openWhileShown);
    EXPECT_FALSE(configured.isOpen());
    // The default of -1 is none of the chosen values, so an entry that was not written would fail
    // the comparison.
    EXPECT_EQ(store->getProfileInt("Pirnet Settings", "ComPort", -1), kComPort);
    EXPECT_EQ(store->getProfileInt("Pirnet Settings", "BaudRate", -1), 9600);
    EXPECT_EQ(store->getProfileInt("Pirnet Settings", "Parity", -1), 2);
    EXPECT_EQ(store->getProfileInt("Pirnet Settings", "StopBits", -1), 2);
    EXPECT_EQ(store->getProfileInt("Pirnet Settings", "TimeOut", -1), 800);
    EXPECT_EQ(store->getProfileInt("Pirnet Settings", "SilentPeriod", -1), 3);
}

} // namespace

// The library against the meter simulator: frames as the simulator received
// them, registers as its store holds them.
#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "name_from_what.h"
#include "sim_connection.h"
#include "slave_id_sample.h"

namespace fennick_sim_test {
namespace {

using std::chrono::milliseconds;
using SimWire = SimConnection;

// The frame is compared with its check bytes written out, 84 0A, instead of through withCrc, so an
// error in that helper cannot hide one in the library. Modbus RTU sends the low byte of the CRC
// first, which makes the CRC value 0x0A84.
TEST_F(SimWire, ReadRequestCarriesTheCrc840A)
{
    sim_.setHolding(1, 0, {0xCAFE});
    uint16_t value = 0;
    ASSERT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 1, &value), FENNICK_OK);
    EXPECT_EQ(value, 0xCAFE);
    const auto log = sim_.requestLog();
    // One entry also shows that the read went out once, without a retry. ASSERT, because log[0] is
    // used next.
    ASSERT_EQ(log.size(), 1U);
    EXPECT_EQ(log[0].raw, (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}));
    EXPECT_TRUE(log[0].crcOk);
}

// What the line carried before the port was opened is unknown: the first
// request waits the silent period after the open.
TEST_F(SimWire, FirstRequestWaitsTheSilentPeriodAfterTheOpen)
{
    // A wide silent period, so that a loaded machine's delays stay well below it.
    const auto opening = Clock::now();
    // The time-out of 3000 ms is far above the 400 ms of silence, so the wait cannot end the read
    // early. The clock is taken before the open, and the upper bound of 800 ms is two silent
    // periods.
    open(3000, 400);
    uint16_t value = 0;
    ASSERT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 1, &value), FENNICK_OK);
    const auto log = sim_.requestLog();
    ASSERT_EQ(log.size(), 1U);
    EXPECT_GE(log[0].time - opening, milliseconds(400));
    EXPECT_LT(log[0].time - opening, milliseconds(800)) << "one silent period, not two";
}

// Units 2 and 17 hold different values at the same address, so an answer from the wrong unit shows
// up as a wrong number. Unit 1 needs no addSlave, because the fixture's simulator already has it.
TEST_F(SimWire, SeveralSlavesAnswerForThemselvesAndAMissingOneTimesOut)
{
    sim_.addSlave(2);
    sim_.addSlave(17);
    sim_.setHolding(2, 100, {222});
    sim_.setHolding(17, 100, {1717});
    uint16_t value = 0;
    EXPECT_EQ(modbus_readUInt16(id_, 2, 100, &value), FENNICK_OK);
    EXPECT_EQ(value, 222);
    EXPECT_EQ(modbus_readUInt16(id_, 17, 100, &value), FENNICK_OK);
    EXPECT_EQ(value, 1717);
    open(300, 2); // no need to wait long for a unit that is not there
    EXPECT_EQ(modbus_readUInt16(id_, 9, 100, &value), FENNICK_TIMEOUT);
    // After the time-out for unit 9 the line must still work. Register 100 of unit 1 was not set
    // and reads 0, while the last successful read left 1717 in value, so a leftover would be seen.
    EXPECT_EQ(modbus_readUInt16(id_, 1, 100, &value), FENNICK_OK);
    EXPECT_EQ(value, 0);
}

// A typed write: what the frame carries and what the meter then holds.
struct TypedWrite {
    const char* what;
    // Gives back the library's return code. The address comes from the test, so a row holds only
    // the value to write.
    std::function<int(int id, int address)> write;
    // The expected registers in address order. Their number also gives the register count and the
    // byte count of the expected frame.
    std::vector<uint16_t> registers;
};

void PrintTo(const TypedWrite& row, std::ostream* out)
{
    *out << row.what;
}

class SimTypedWrite : public SimConnection, public ::testing::WithParamInterface<TypedWrite> {};

// Checks each write twice: in the simulator's store, and as the exact frame on the line. A wrong
// layout that both ends agreed on would pass the first check but not the second.
TEST_P(SimTypedWrite, LandsInTheMetersRegistersByteForByte)
{
    // The two address bytes, 0x01 and 0x40, differ and are not zero, so a swapped order is noticed
    // in the frame.
    const int address = 0x0140;
    ASSERT_EQ(GetParam().write(id_, address), FENNICK_OK);
    const auto& regs = GetParam().registers;
    EXPECT_EQ(sim_.holding(1, address, static_cast<int>(regs.size())), regs);
    // Unit, function 0x10, address, register count with a high byte of 0, then the byte count. A
    // total has 4 registers, so its counts are 4 and 8.
    Bytes frame{0x01, 0x10, 0x01, 0x40, 0x00, static_cast<uint8_t>(regs.size()), static_cast<uint8_t>(2 * regs.size())};
    for (uint16_t reg : regs) {
        frame.push_back(static_cast<uint8_t>(reg >> 8));
        frame.push_back(static_cast<uint8_t>(reg & 0xFF));
    }
    const auto frames = received();
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_EQ(frames[0], withCrc(frame));
}

// Values of several registers go most significant register first: -100000 is 0xFFFE7960 and is
// sent as FFFE, 7960. A total is a whole part and a count of billionths, so 12.5 gives 12
// (0x0000000C) and 500000000 (0x1DCD6500). A text takes length / 2 + 1 registers: "AB" gets a
// whole register of NULs, "ABC" one NUL, and the empty text a single zero register. A date is six
// bytes from the year less 2000 to the second.
INSTANTIATE_TEST_SUITE_P(
    Layouts, SimTypedWrite,
    ::testing::Values(
        TypedWrite{"uint8", [](int id, int a) { return modbus_writeUInt8(id, 1, a, 0xA5); }, {0x00A5}},
        TypedWrite{"uint16", [](int id, int a) { return modbus_writeUInt16(id, 1, a, 0xFEDC); }, {0xFEDC}},
        TypedWrite{"int32", [](int id, int a) { return modbus_writeInt32(id, 1, a, -100000); }, {0xFFFE, 0x7960}},
        TypedWrite{"uint32", [](int id, int a) { return modbus_writeUInt32(id, 1, a, 4000000000U); }, {0xEE6B, 0x2800}},
        TypedWrite{"float32", [](int id, int a) { return modbus_writeFloat32(id, 1, a, 1.5F); }, {0x3FC0, 0x0000}},
        TypedWrite{"float64",
                   [](int id, int a) { return modbus_writeFloat64(id, 1, a, 1.0); },
                   {0x3FF0, 0x0000, 0x0000, 0x0000}},
        TypedWrite{"text AB", [](int id, int a) { return modbus_writeString(id, 1, a, "AB"); }, {0x4142, 0x0000}},
        TypedWrite{"text ABC", [](int id, int a) { return modbus_writeString(id, 1, a, "ABC"); }, {0x4142, 0x4300}},
        TypedWrite{"empty text", [](int id, int a) { return modbus_writeString(id, 1, a, ""); }, {0x0000}},
        TypedWrite{"total",
                   [](int id, int a) { return modbus_writeTotalType(id, 1, a, 12.5); },
                   {0x0000, 0x000C, 0x1DCD, 0x6500}},
        TypedWrite{"date",
                   [](int id, int a) { return modbus_writeDate(id, 1, a, "2004-05-12T13:45:30"); },
                   {0x0405, 0x0C0D, 0x2D1E}}),
    fennick_test::NameFromWhat());

TEST_F(SimWire, TypedReadsTakeWhatTheMeterHolds)
{
    // Four values lie back to back: float64 in registers 10 to 13, total in 14 to 17, date in 18
    // to 20, text in 21 and 22. Changing the width of one moves the addresses of those behind it.
    sim_.setHolding(1, 10, {0x3FF0, 0, 0, 0, 0x0000, 0x000C, 0x1DCD, 0x6500, 0x0405, 0x0C0D, 0x2D1E, 0x4142, 0x4344});
    double d = 0;
    EXPECT_EQ(modbus_readFloat64(id_, 1, 10, &d), FENNICK_OK);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(modbus_readTotalType(id_, 1, 14, &d), FENNICK_OK);
    EXPECT_DOUBLE_EQ(d, 12.5);
    char date[FENNICK_DATE_TEXT_SIZE] = {};
    EXPECT_EQ(modbus_readDate(id_, 1, 18, date), FENNICK_OK);
    EXPECT_STREQ(date, "2004-05-12T13:45:30");
    char text[8] = {};
    // Length 3 asks for 3 / 2 = 1 register, so "CD" in register 22 is not fetched and the text
    // ends after "AB". The frame below confirms the count of 1 at address 0x15, which is 21.
    EXPECT_EQ(modbus_readString(id_, 1, 21, text, 3), FENNICK_OK);
    EXPECT_STREQ(text, "AB");
    EXPECT_EQ(received().back(), withCrc({0x01, 0x03, 0x00, 0x15, 0x00, 0x01}));
    // Only the first date register changes: 0x040D is year 4, month 13. The read still succeeds,
    // but gives the fixed fallback text instead of a date.
    sim_.setHolding(1, 18, {0x040D});
    EXPECT_EQ(modbus_readDate(id_, 1, 18, date), FENNICK_OK);
    EXPECT_STREQ(date, "2000-01-01T23:59:59");
}

TEST_F(SimWire, CoilsGoBothWays)
{
    sim_.setCoils(1, 7, {true});
    uint8_t coil = 0;
    EXPECT_EQ(modbus_readCoil(id_, 1, 7, &coil), FENNICK_OK);
    EXPECT_EQ(coil, 1);
    // The low byte of 0x100 is 0, and the coil is expected to be off: bits above the low byte do
    // not switch it on.
    EXPECT_EQ(modbus_writeCoil(id_, 1, 8, 0x100), FENNICK_OK);
    EXPECT_EQ(sim_.coils(1, 8, 1), std::vector<bool>{false});
    EXPECT_EQ(modbus_writeCoil(id_, 1, 8, 1), FENNICK_OK);
    EXPECT_EQ(sim_.coils(1, 8, 1), std::vector<bool>{true});
    EXPECT_EQ(received().back(), withCrc({0x01, 0x05, 0x00, 0x08, 0xFF, 0x00}));
}

TEST_F(SimWire, ReportSlaveIdFillsTheRecordFromNamedFields)
{
    sim_.setSlaveId(1, fennick_test::sampleSlaveIdFields());
    ModbusSlaveIdInfo info{};
    ASSERT_EQ(modbus_reportSlaveId(id_, 1, &info), FENNICK_OK);
    // This request has no data: only unit, function 0x11 and the CRC.
    EXPECT_EQ(received().back(), withCrc({0x01, 0x11}));
    fennick_test::expectSampleSlaveId(info);
}

TEST_F(SimWire, ShortReportSlaveIdIsAFrameErrorAndKeepsNothingOfTheLastReply)
{
    sim_.setSlaveId(1, {{"product_code", "0x4D"}, {"option_module_code", "9"}, {"first_device_text", "METER"}});
    ModbusSlaveIdInfo info{};
    ASSERT_EQ(modbus_reportSlaveId(id_, 1, &info), FENNICK_OK);
    // 30 data bytes are fewer than the 55 that the record needs. Their value 0x41 differs from
    // what is expected below, so a partly copied reply would show.
    sim_.setSlaveIdRaw(1, Bytes(30, 0x41));
    ModbusSlaveIdInfo again{};
    EXPECT_EQ(modbus_reportSlaveId(id_, 1, &again), FENNICK_FRAME_ERROR);
    // The record started as zeros, so 0xFF shows that the failed call writes defaults into it.
    // Neither 0x4D from the earlier reply nor 0x41 from this one may appear.
    EXPECT_EQ(again.productCode, 0xFF);
    EXPECT_EQ(again.optionModuleCode, 0);
    EXPECT_EQ(again.firstDeviceText[0], '\0');
}

// Meters that say more about themselves than the 55 bytes the record
// takes: the whole reply is read and checked, the record filled from its
// first 55 bytes.
TEST_F(SimWire, LongReportSlaveIdRepliesFillTheRecord)
{
    // 56 is the smallest length above the 55 bytes of the record; 250 leaves a long rest to be
    // read and dropped.
    for (const std::size_t length : {std::size_t{56}, std::size_t{250}}) {
        // 0xEE is not among the expected values, so a field taken from a wrong offset or from the
        // surplus bytes fails.
        Bytes data(length, 0xEE);
        const std::string firstText = "FIRSTMAKERAB"; // 12 characters, no terminator
        const std::string secondText = "SECOND";
        const std::string optionText = "OPTIONMODUL"; // 11 characters
        data[0] = 0x01;
        data[1] = 0x02;
        data[2] = 0x4D;
        data[12] = 7;
        data[13] = 8;
        data[14] = 9;
        std::copy(firstText.begin(), firstText.end(), data.begin() + 15);
        // Bytes 27 to 38 are the second text. They are cleared first because "SECOND" fills only 6
        // of the 12, and without the NULs the string comparison below would run on into 0xEE
        // bytes.
        std::fill(data.begin() + 27, data.begin() + 39, 0);
        std::copy(secondText.begin(), secondText.end(), data.begin() + 27);
        data[39] = 3;
        data[40] = 14;
        std::copy(optionText.begin(), optionText.end(), data.begin() + 41);
        data[52] = 0x21;
        data[53] = 5;
        data[54] = 6;
        sim_.setSlaveIdRaw(1, data);
        ModbusSlaveIdInfo info{};
        ASSERT_EQ(modbus_reportSlaveId(id_, 1, &info), FENNICK_OK) << length << " data bytes";
        EXPECT_EQ(info.firstByte, 0x01);
        EXPECT_EQ(info.secondByte, 0x02);
        EXPECT_EQ(info.productCode, 0x4D);
        EXPECT_EQ(info.threeBytes[0], 7);
        EXPECT_EQ(info.threeBytes[2], 9);
        // This text fills its field and has no NUL, so it is compared by length and must not be
        // read as a C string.
        EXPECT_EQ(std::string(info.firstDeviceText, 12), firstText);
        EXPECT_STREQ(info.secondDeviceText, "SECOND");
        EXPECT_EQ(info.deviceVersionMajor, 3);
        EXPECT_EQ(info.deviceVersionMinor, 14);
        EXPECT_EQ(std::string(info.optionModuleText, 11), optionText);
        EXPECT_EQ(info.optionModuleCode, 0x21);
        EXPECT_EQ(info.optionVersionMajor, 5);
        EXPECT_EQ(info.optionVersionMinor, 6);
        // The next request gets its own reply, not the rest of this one.
        sim_.setHolding(1, 3, {0x1234});
        std::uint16_t value = 0;
        EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 3, 1, &value), FENNICK_OK);
        EXPECT_EQ(value, 0x1234);
    }
}

} // namespace
} // namespace fennick_sim_test

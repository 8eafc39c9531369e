// Every request and typed value over the infrared link, against the simulator.
#include <cmath>
#include <cstring>
#include <functional>

#include "irda_sim_fixture.h"
#include "name_from_what.h"
#include "slave_id_sample.h"

namespace fennick_irda_test {
namespace {

// A typed value written to the meter, the registers it lands in, and the
// same value read back.
struct TypedValue {
    // The label PrintTo shows for the case; gtest needs the names made for one suite to differ, so
    // keep labels distinct.
    const char* what;
    // Returns the library's result code, which the test compares with FENNICK_OK before it looks
    // at the registers.
    std::function<int(int id, int address)> write;
    // In address order, high word first. The size also sets the register count and byte count of
    // the expected frame, so a wrong length here fails the frame check too.
    std::vector<std::uint16_t> registers;
    // Returns nothing because it makes its own expectations, and it may read the same registers
    // through more than one function.
    std::function<void(int id, int address)> expectReadBack;
};

// gtest finds this by argument-dependent lookup and prints the label for a failed case instead of
// the raw bytes of the struct.
void PrintTo(const TypedValue& value, std::ostream* os)
{
    *os << value.what;
}

// gtest builds a new fixture for each case, so each one starts with its own simulator, connection
// and request log.
class IrdaTypedValue : public IrdaMeterTest, public ::testing::WithParamInterface<TypedValue> {};

// The order matters: write, compare the meter's registers, compare the one logged frame, and read
// back last, because the reads add requests to the log.
TEST_P(IrdaTypedValue, WrittenWithoutCrcLandsInTheRegistersAndReadsBack)
{
    // Both bytes are non-zero and differ, so a swapped address would show. The frame below spells
    // the same address as 0x01, 0x40; change them together.
    const int address = 0x0140;
    const TypedValue& value = GetParam();
    ASSERT_EQ(value.write(id_, address), FENNICK_OK);
    EXPECT_EQ(sim_->holding(kMeterUnit, address, static_cast<int>(value.registers.size())), value.registers);
    // Unit, function 0x10, address, register count, byte count, then the data. For int32 -100000
    // the whole frame is 01 10 01 40 00 02 04 FF FE 79 60. The count's high byte is fixed at 0,
    // which holds for up to 255 registers.
    Bytes frame{0x01,
                0x10,
                0x01,
                0x40,
                0x00,
                static_cast<std::uint8_t>(value.registers.size()),
                static_cast<std::uint8_t>(2 * value.registers.size())};
    for (std::uint16_t reg : value.registers) {
        frame.push_back(static_cast<std::uint8_t>(reg >> 8));
        frame.push_back(static_cast<std::uint8_t>(reg & 0xFF));
    }
    // Taken before the read-back, so the log must hold the write alone; a value split over two
    // requests would fail the size check.
    const auto frames = received();
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_EQ(frames[0], frame) << "the frame goes out as it is, without a CRC";
    value.expectReadBack(id_, address);
}

// Numbers wider than a register go high word first: 4000000000 is 0xEE6B2800, sent as 0xEE6B,
// 0x2800, and -2.75F has the bit pattern 0xC0300000, sent as 0xC030, 0x0000.
INSTANTIATE_TEST_SUITE_P(
    EveryType, IrdaTypedValue,
    ::testing::Values(
        TypedValue{"uint8",
                   [](int id, int a) { return modbus_writeUInt8(id, 1, a, 0xA5); },
                   {0x00A5},
                   [](int id, int a) {
                       // A byte takes a whole register, in the low half with the high half zero:
                       // 0xA5 becomes 0x00A5.
                       std::uint8_t v = 0;
                       EXPECT_EQ(modbus_readUInt8(id, 1, a, &v), FENNICK_OK);
                       EXPECT_EQ(v, 0xA5);
                   }},
        TypedValue{"uint16",
                   [](int id, int a) { return modbus_writeUInt16(id, 1, a, 0xFEDC); },
                   {0xFEDC},
                   [](int id, int a) {
                       std::uint16_t v = 0;
                       EXPECT_EQ(modbus_readUInt16(id, 1, a, &v), FENNICK_OK);
                       EXPECT_EQ(v, 0xFEDC);
                   }},
        TypedValue{"int32",
                   [](int id, int a) { return modbus_writeInt32(id, 1, a, -100000); },
                   {0xFFFE, 0x7960},
                   [](int id, int a) {
                       std::int32_t v = 0;
                       EXPECT_EQ(modbus_readInt32(id, 1, a, &v), FENNICK_OK);
                       EXPECT_EQ(v, -100000);
                       // The same two registers read as unsigned give the bare bit pattern of
                       // -100000, 0xFFFE7960.
                       std::uint32_t u = 0;
                       EXPECT_EQ(modbus_readUInt32(id, 1, a, &u), FENNICK_OK);
                       EXPECT_EQ(u, 0xFFFE7960U);
                   }},
        TypedValue{"uint32",
                   [](int id, int a) { return modbus_writeUInt32(id, 1, a, 4000000000U); },
                   {0xEE6B, 0x2800},
                   [](int id, int a) {
                       std::uint32_t v = 0;
                       EXPECT_EQ(modbus_readUInt32(id, 1, a, &v), FENNICK_OK);
                       EXPECT_EQ(v, 4000000000U);
                       // This variant delivers the value as a double. 4000000000 is above the
                       // int32 range, so a signed conversion on the way would come out negative.
                       double d = 0;
                       EXPECT_EQ(_modbus_readUInt32(id, 1, a, &d), FENNICK_OK);
                       EXPECT_EQ(d, 4000000000.0);
                   }},
        TypedValue{"float32",
                   [](int id, int a) { return modbus_writeFloat32(id, 1, a, -2.75F); },
                   {0xC030, 0x0000},
                   [](int id, int a) {
                       float v = 0;
                       EXPECT_EQ(modbus_readFloat32(id, 1, a, &v), FENNICK_OK);
                       EXPECT_EQ(v, -2.75F);
                   }},
        TypedValue{"float64",
                   [](int id, int a) { return modbus_writeFloat64(id, 1, a, M_PI); },
                   {0x4009, 0x21FB, 0x5444, 0x2D18},
                   [](int id, int a) {
                       double v = 0;
                       EXPECT_EQ(modbus_readFloat64(id, 1, a, &v), FENNICK_OK);
                       EXPECT_EQ(v, M_PI);
                   }},
        TypedValue{"text",
                   [](int id, int a) { return modbus_writeString(id, 1, a, "ABC"); },
                   {0x4142, 0x4300},
                   [](int id, int a) {
                       // Four characters from two registers plus a terminator. The odd third
                       // letter is padded with a zero byte, 0x4300.
                       char text[5] = {};
                       EXPECT_EQ(modbus_readString(id, 1, a, text, 4), FENNICK_OK);
                       EXPECT_STREQ(text, "ABC");
                   }},
        TypedValue{"total",
                   [](int id, int a) { return modbus_writeTotalType(id, 1, a, -3.25); },
                   {0xFFFF, 0xFFFD, 0xF119, 0x4D80},
                   [](int id, int a) {
                       // The total travels as two signed 32-bit numbers, whole part and
                       // billionths: -3 is 0xFFFFFFFD and -250000000 is 0xF1194D80.
                       double v = 0;
                       EXPECT_EQ(modbus_readTotalType(id, 1, a, &v), FENNICK_OK);
                       EXPECT_DOUBLE_EQ(v, -3.25);
                   }},
        TypedValue{"date",
                   [](int id, int a) { return modbus_writeDate(id, 1, a, "2004-05-12T13:45:30"); },
                   {0x0405, 0x0C0D, 0x2D1E},
                   [](int id, int a) {
                       // Filled with 'x' so that no zero byte is there beforehand; the comparison
                       // passes only if the read writes the terminator itself. The registers hold
                       // one byte per field, the year counted from 2000: 04 05, 0C 0D, 2D 1E.
                       char date[FENNICK_DATE_TEXT_SIZE + 4];
                       std::memset(date, 'x', sizeof date);
                       EXPECT_EQ(modbus_readDate(id, 1, a, date), FENNICK_OK);
                       EXPECT_STREQ(date, "2004-05-12T13:45:30");
                   }},
        TypedValue{
            "registers",
            [](int id, int a) {
                const std::uint16_t regs[3] = {1, 0x8000, 0xFFFF};
                return modbus_writeHoldingRegisters(id, 1, a, 3, regs);
            },
            {0x0001, 0x8000, 0xFFFF},
            [](int id, int a) {
                std::uint16_t regs[3] = {};
                EXPECT_EQ(modbus_readHoldingRegisters(id, 1, a, 3, regs), FENNICK_OK);
                EXPECT_EQ(std::vector<std::uint16_t>(regs, regs + 3), (std::vector<std::uint16_t>{1, 0x8000, 0xFFFF}));
                std::int32_t wide[3] = {};
                EXPECT_EQ(_modbus_readHoldingRegisters(id, 1, a, 3, wide), FENNICK_OK);
                // Widening keeps the register unsigned: 0x8000 arrives as 32768, not -32768.
                EXPECT_EQ(wide[1], 0x8000);
            }}),
    fennick_test::NameFromWhat());

using IrdaRequests = IrdaMeterTest;

TEST_F(IrdaRequests, ReadsTakeWhatTheMeterHolds)
{
    // Registers 10 to 14 hold "Flowmeter" and a zero byte; the date read further down starts at
    // register 15, with year byte 0x0C and month byte 0x0D.
    sim_->setHolding(kMeterUnit, 10, {0x466C, 0x6F77, 0x6D65, 0x7465, 0x7200, 0x0C0D, 0x0D1E, 0x2D1E});
    char text[8] = {};
    EXPECT_EQ(modbus_readString(id_, 1, 10, text, 7), FENNICK_OK);
    EXPECT_STREQ(text, "Flowme") << "length 7 reads three registers";
    EXPECT_EQ(received().back(), (Bytes{0x01, 0x03, 0x00, 0x0A, 0x00, 0x03}));
    char long_text[21] = {};
    EXPECT_EQ(modbus_readString(id_, 1, 10, long_text, 20), FENNICK_OK);
    // The text ends at the zero byte in register 14, so the date bytes behind it do not appear.
    EXPECT_STREQ(long_text, "Flowmeter");
    char date[FENNICK_DATE_TEXT_SIZE] = {};
    EXPECT_EQ(modbus_readDate(id_, 1, 15, date), FENNICK_OK);
    EXPECT_STREQ(date, "2000-01-01T23:59:59") << "month 13 is the fallback date";
}

TEST_F(IrdaRequests, CoilsGoBothWays)
{
    // Starts on, so that the write below has to change it.
    sim_->setCoils(kMeterUnit, 7, {true});
    std::uint8_t coil = 0;
    EXPECT_EQ(modbus_readCoil(id_, 1, 7, &coil), FENNICK_OK);
    EXPECT_EQ(coil, 1);
    // The low byte of 0x100 is zero, so this switches the coil off and the frame carries 00 00.
    EXPECT_EQ(modbus_writeCoil(id_, 1, 7, 0x100), FENNICK_OK);
    EXPECT_EQ(sim_->coils(kMeterUnit, 7, 1), std::vector<bool>{false});
    EXPECT_EQ(received().back(), (Bytes{0x01, 0x05, 0x00, 0x07, 0x00, 0x00}));
    EXPECT_EQ(_modbus_writeCoil(id_, 1, 7, 1), FENNICK_OK);
    EXPECT_EQ(_modbus_readCoil(id_, 1, 7, &coil), FENNICK_OK);
    EXPECT_EQ(coil, 1);
}

TEST_F(IrdaRequests, ReportSlaveIdFillsTheRecord)
{
    sim_->setSlaveId(kMeterUnit, fennick_test::sampleSlaveIdFields());
    ModbusSlaveIdInfo info{};
    ASSERT_EQ(modbus_reportSlaveId(id_, 1, &info), FENNICK_OK);
    EXPECT_EQ(received().back(), (Bytes{0x01, 0x11}));
    fennick_test::expectSampleSlaveId(info);
}

// A reply that declares fewer bytes than the request needs is complete with
// them: rejected at once, and the link stays in step.
TEST_F(IrdaRequests, ShortRepliesAreFrameErrorsAtOnce)
{
    sim_->setSlaveIdRaw(kMeterUnit, Bytes(30, 0x41));
    ModbusSlaveIdInfo info{};
    const auto start = Clock::now();
    EXPECT_EQ(modbus_reportSlaveId(id_, 1, &info), FENNICK_FRAME_ERROR);
    EXPECT_LT(secondsSince(start), 2.0) << "no wait for the time-out";
    // The record started zeroed, so 0xFF was put there by the failed call.
    EXPECT_EQ(info.productCode, 0xFF);

    // A following read with its own value shows that nothing of the rejected reply was left on the
    // link.
    sim_->setHolding(kMeterUnit, 0, {0x1234});
    std::uint16_t value = 0;
    EXPECT_EQ(modbus_readUInt16(id_, 1, 0, &value), FENNICK_OK);
    EXPECT_EQ(value, 0x1234);
}

TEST_F(IrdaRequests, TwoDevicesEachReachTheirOwnMeter)
{
    sim_->addIrdaDevice(2, 0x01020304, "Meter Two");
    // Both meters use register 5 with different values, so a request that reached the wrong device
    // would show.
    sim_->setHolding(kMeterUnit, 5, {111});
    sim_->setHolding(2, 5, {222});
    // Waits for two devices, since the list must contain the new one before index 0 can mean it.
    const int second = openEntry(0, 2); // 01020304 sorts first
    ASSERT_GT(second, 0);
    ASSERT_NE(second, id_);
    std::uint16_t value = 0;
    EXPECT_EQ(modbus_readUInt16(second, 2, 5, &value), FENNICK_OK);
    EXPECT_EQ(value, 222);
    EXPECT_EQ(modbus_readUInt16(id_, 1, 5, &value), FENNICK_OK);
    EXPECT_EQ(value, 111);
}

TEST_F(IrdaRequests, AClosedIdIsNoLongerOpen)
{
    // The helper also drops the id from open_, so the fixture's destructor does not close it
    // again.
    closeConnection(id_);
    std::uint16_t value = 7;
    EXPECT_EQ(modbus_readUInt16(id_, 1, 0, &value), FENNICK_INVALID_CONNECTION);
    // A read refused for its id leaves the caller's variable as it was.
    EXPECT_EQ(value, 7);
    EXPECT_EQ(modbus_closeConnection(id_), FENNICK_NOT_OPEN);
}

} // namespace
} // namespace fennick_irda_test

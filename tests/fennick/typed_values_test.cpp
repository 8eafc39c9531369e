/*
 * Checks how the typed calls turn values into register bytes and back, which arguments they
 * refuse, and what a failed read does to the caller's memory. Most tests use a connection from the
 * fixture: the library sends a request as id_, slave_ answers from its registers, and frames()
 * gives the requests that went out. Tables of rows drive the layout, refusal, date and text tests.
 * A test that needs an exception reply replaces the responder's handler before its first read. The
 * register conversions at the end work on plain arrays, without a connection.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "fennick.h"
#include "pty_connection.h"

namespace fennick_test {
namespace {

using TypedValues = PtyConnection;

// The register bytes of a write-multiple-registers request at address 0x20.
Bytes writeRequest(const Bytes& registerBytes)
{
    // The input must have an even number of bytes, since a register has two. Eight bytes give a
    // count of 4 and a byte count of 8; three bytes would give 1 and 2 and a frame that
    // contradicts itself.
    const auto count = static_cast<uint8_t>(registerBytes.size() / 2);
    Bytes frame{0x01, 0x10, 0x00, 0x20, 0x00, count, static_cast<uint8_t>(2 * count)};
    frame.insert(frame.end(), registerBytes.begin(), registerBytes.end());
    return withCrc(frame);
}

struct WriteCase {
    const char* what;
    // Each row must write to unit 1 at address 0x20, because writeRequest puts both into the
    // expected frame.
    std::function<int(int id)> write;
    // The data bytes only, as they go over the line; writeRequest adds the header and the CRC.
    Bytes registerBytes;
};

void PrintTo(const WriteCase& row, std::ostream* out)
{
    *out << row.what;
}

class TypedWrite : public PtyConnection, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(TypedWrite, SendsTheRegisterBytesOfItsLayout)
{
    ASSERT_EQ(GetParam().write(id_), FENNICK_OK) << GetParam().what;
    // A single frame means that the write was neither split nor repeated. ASSERT, because
    // frames()[0] is read next.
    ASSERT_EQ(frames().size(), 1U);
    EXPECT_EQ(frames()[0], writeRequest(GetParam().registerBytes)) << GetParam().what;
}

// In a negative total both parts carry the sign: -12.5 is -12 (0xFFFFFFF4) and -500000000
// (0xE2329B00). The two year rows are the ends of what one byte can hold as year less 2000: 2000
// gives 0x00 and 2255 gives 0xFF. The calls with a leading underscore must send the same layouts
// as the others, so "Q" is again followed by a NUL.
INSTANTIATE_TEST_SUITE_P(
    Layouts, TypedWrite,
    ::testing::Values(
        WriteCase{"text AB", [](int id) { return modbus_writeString(id, 1, 0x20, "AB"); }, {0x41, 0x42, 0x00, 0x00}},
        WriteCase{"text ABC", [](int id) { return modbus_writeString(id, 1, 0x20, "ABC"); }, {0x41, 0x42, 0x43, 0x00}},
        WriteCase{"empty text", [](int id) { return modbus_writeString(id, 1, 0x20, ""); }, {0x00, 0x00}},
        WriteCase{"float64 1.0",
                  [](int id) { return modbus_writeFloat64(id, 1, 0x20, 1.0); },
                  {0x3F, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        WriteCase{"total 12.5",
                  [](int id) { return modbus_writeTotalType(id, 1, 0x20, 12.5); },
                  {0x00, 0x00, 0x00, 0x0C, 0x1D, 0xCD, 0x65, 0x00}},
        WriteCase{"total -12.5",
                  [](int id) { return modbus_writeTotalType(id, 1, 0x20, -12.5); },
                  {0xFF, 0xFF, 0xFF, 0xF4, 0xE2, 0x32, 0x9B, 0x00}},
        WriteCase{"date",
                  [](int id) { return modbus_writeDate(id, 1, 0x20, "2004-05-12T13:45:30"); },
                  {0x04, 0x05, 0x0C, 0x0D, 0x2D, 0x1E}},
        WriteCase{"date year 2000",
                  [](int id) { return modbus_writeDate(id, 1, 0x20, "2000-01-01T00:00:00"); },
                  {0x00, 0x01, 0x01, 0x00, 0x00, 0x00}},
        WriteCase{"date year 2255",
                  [](int id) { return modbus_writeDate(id, 1, 0x20, "2255-12-31T23:59:59"); },
                  {0xFF, 0x0C, 0x1F, 0x17, 0x3B, 0x3B}},
        WriteCase{"int32 -2", [](int id) { return modbus_writeInt32(id, 1, 0x20, -2); }, {0xFF, 0xFF, 0xFF, 0xFE}},
        WriteCase{
            "uint32", [](int id) { return modbus_writeUInt32(id, 1, 0x20, 0x12345678U); }, {0x12, 0x34, 0x56, 0x78}},
        WriteCase{"uint8", [](int id) { return modbus_writeUInt8(id, 1, 0x20, 0xAB); }, {0x00, 0xAB}},
        WriteCase{"uint16", [](int id) { return modbus_writeUInt16(id, 1, 0x20, 0xBEEF); }, {0xBE, 0xEF}},
        WriteCase{
            "float32 1.5", [](int id) { return modbus_writeFloat32(id, 1, 0x20, 1.5F); }, {0x3F, 0xC0, 0x00, 0x00}},
        WriteCase{"second family int32",
                  [](int id) { return _modbus_writeInt32(id, 1, 0x20, 0x01020304); },
                  {0x01, 0x02, 0x03, 0x04}},
        WriteCase{"second family text", [](int id) { return _modbus_writeString(id, 1, 0x20, "Q"); }, {0x51, 0x00}}),
    NameFromWhat());

struct RefusedWrite {
    const char* what;
    std::function<int(int id)> write;
};

void PrintTo(const RefusedWrite& row, std::ostream* out)
{
    *out << row.what;
}

class RefusedTypedWrite : public PtyConnection, public ::testing::WithParamInterface<RefusedWrite> {};

// A row passes only if the argument is refused before anything is sent. The second call repeats
// the bad argument with an id that must not be open, so the answer shows which of the two tests
// comes first.
TEST_P(RefusedTypedWrite, IsAWriteErrorWithoutATransfer)
{
    EXPECT_EQ(GetParam().write(id_), FENNICK_WRITE_ERROR) << GetParam().what;
    EXPECT_TRUE(frames().empty());
    // Refusals come after the id test.
    EXPECT_EQ(GetParam().write(id_ + 1), FENNICK_INVALID_CONNECTION);
}

// One character more than the longest text that is accepted, 38. It stands outside the tests
// because the lambda that uses it captures nothing.
const std::string k39Characters(39, 'x');

// The refused dates lie just outside what the bytes can carry: 1999 would be year -1 and 2256 year
// 256. The date with minute -1 has the correct length of 19 characters, so a length test alone
// does not catch it. The whole part of a total must fit a signed 32-bit integer, which ends at
// 2147483647, so 3e9 is too large; NaN and infinity have no whole part at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedTypedWrite,
    ::testing::Values(
        RefusedWrite{"text of 39", [](int id) { return modbus_writeString(id, 1, 0, k39Characters.c_str()); }},
        RefusedWrite{"date of 20", [](int id) { return modbus_writeDate(id, 1, 0, "2004-05-12T13:45:300"); }},
        RefusedWrite{"date without seconds", [](int id) { return modbus_writeDate(id, 1, 0, "2004-05-12T13:45"); }},
        RefusedWrite{"date without time", [](int id) { return modbus_writeDate(id, 1, 0, "2004-05-12"); }},
        RefusedWrite{"empty date", [](int id) { return modbus_writeDate(id, 1, 0, ""); }},
        RefusedWrite{"date of 1999", [](int id) { return modbus_writeDate(id, 1, 0, "1999-12-31T23:59:59"); }},
        RefusedWrite{"date of 2256", [](int id) { return modbus_writeDate(id, 1, 0, "2256-01-01T00:00:00"); }},
        RefusedWrite{"date of 1969", [](int id) { return modbus_writeDate(id, 1, 0, "1969-12-31T23:59:59"); }},
        RefusedWrite{"date of hour 256", [](int id) { return modbus_writeDate(id, 1, 0, "2004-05-12T256:4:3"); }},
        RefusedWrite{"date of minute -1", [](int id) { return modbus_writeDate(id, 1, 0, "2004-05-12T13:-1:30"); }},
        RefusedWrite{"total 3e9", [](int id) { return modbus_writeTotalType(id, 1, 0, 3e9); }},
        RefusedWrite{"total -3e9", [](int id) { return modbus_writeTotalType(id, 1, 0, -3e9); }},
        RefusedWrite{"total NaN",
                     [](int id) { return modbus_writeTotalType(id, 1, 0, std::numeric_limits<double>::quiet_NaN()); }},
        RefusedWrite{"total infinity",
                     [](int id) { return modbus_writeTotalType(id, 1, 0, std::numeric_limits<double>::infinity()); }}),
    NameFromWhat());

TEST_F(TypedValues, LongestTextAndLargestTotalsStillGoOut)
{
    const std::string text(38, 'y');
    EXPECT_EQ(modbus_writeString(id_, 1, 0, text.c_str()), FENNICK_OK);
    // Byte 5 is the low byte of the register count: 38 / 2 + 1 = 20.
    EXPECT_EQ(frames().back()[5], 20) << "38 characters and a register of NULs";
    // The whole parts are the largest and the smallest signed 32-bit integer. The fraction travels
    // in registers of its own, so it does not push either total out of range.
    EXPECT_EQ(modbus_writeTotalType(id_, 1, 0, 2147483647.5), FENNICK_OK);
    EXPECT_EQ(modbus_writeTotalType(id_, 1, 0, -2147483648.25), FENNICK_OK);
}

TEST_F(TypedValues, ReadsTakeTheirLayouts)
{
    const auto regs = [this](int address, uint16_t value) { slave_->setRegister(address, value); };
    // Only the first of the four registers is set; the value is exactly 1.0 only if the other
    // three read as 0.
    regs(0, 0x3FF0); // float64 1.0
    double d = 0;
    EXPECT_EQ(modbus_readFloat64(id_, 1, 0, &d), FENNICK_OK);
    EXPECT_EQ(d, 1.0);

    regs(10, 0x0000), regs(11, 0x000C), regs(12, 0x1DCD), regs(13, 0x6500); // total 12.5
    EXPECT_EQ(modbus_readTotalType(id_, 1, 10, &d), FENNICK_OK);
    EXPECT_DOUBLE_EQ(d, 12.5);

    // The same two registers are read as signed and as unsigned: 0xFFFFFFFE is -2 or 4294967294.
    regs(20, 0xFFFF), regs(21, 0xFFFE);
    int32_t i32 = 0;
    uint32_t u32 = 0;
    EXPECT_EQ(modbus_readInt32(id_, 1, 20, &i32), FENNICK_OK);
    EXPECT_EQ(modbus_readUInt32(id_, 1, 20, &u32), FENNICK_OK);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(u32, 0xFFFFFFFEU);
    // This variant gives the unsigned value in a double, which holds every 32-bit integer exactly,
    // so comparing with equality is sound.
    EXPECT_EQ(_modbus_readUInt32(id_, 1, 20, &d), FENNICK_OK);
    EXPECT_EQ(d, 4294967294.0);

    regs(30, 0x3FC0), regs(31, 0x0000);
    float f = 0;
    EXPECT_EQ(modbus_readFloat32(id_, 1, 30, &f), FENNICK_OK);
    EXPECT_EQ(f, 1.5F);

    // A one-byte read takes the low byte of the register, 0xAB; the 0x12 above it is dropped and
    // is not an error.
    regs(40, 0x12AB);
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    EXPECT_EQ(modbus_readUInt8(id_, 1, 40, &u8), FENNICK_OK);
    EXPECT_EQ(u8, 0xAB);
    EXPECT_EQ(modbus_readUInt16(id_, 1, 40, &u16), FENNICK_OK);
    EXPECT_EQ(u16, 0x12AB);

    // With its top bit set, 0xFFFE would become -2 if the register were widened as a signed
    // number; the expected result is 65534.
    regs(50, 0xFFFE), regs(51, 0x0001);
    int32_t wide[2] = {};
    EXPECT_EQ(_modbus_readHoldingRegisters(id_, 1, 50, 2, wide), FENNICK_OK);
    EXPECT_EQ(wide[0], 0xFFFE) << "zero-extended";
    EXPECT_EQ(wide[1], 1);
}

struct DateCase {
    // Two bytes in each register, high byte first: year less 2000 and month, day and hour, minute
    // and second.
    std::array<uint16_t, 3> regs;
    const char* text;
    const char* what;
};

void PrintTo(const DateCase& row, std::ostream* out)
{
    *out << row.what;
}

class DateRead : public PtyConnection, public ::testing::WithParamInterface<DateCase> {};

TEST_P(DateRead, FormatsTheRegistersOrTheFallback)
{
    for (int i = 0; i < 3; ++i) {
        slave_->setRegister(100 + i, GetParam().regs[static_cast<size_t>(i)]);
    }
    // Four bytes longer than the text needs and filled with '#', so a write past the end of the
    // text lands in the array and can be seen.
    char text[FENNICK_DATE_TEXT_SIZE + 4];
    std::memset(text, '#', sizeof text);
    // An impossible date is still a successful read; the caller can tell it only by the fallback
    // text.
    ASSERT_EQ(modbus_readDate(id_, 1, 100, text), FENNICK_OK);
    EXPECT_STREQ(text, GetParam().text);
    EXPECT_EQ(text[FENNICK_DATE_TEXT_SIZE], '#') << "writes exactly 20 bytes";
    EXPECT_EQ(frames().back(), withCrc({0x01, 0x03, 0x00, 0x64, 0x00, 0x03}));
}

// Each fallback row takes the valid row and puts one byte just above its limit, for example 0x0C18
// for day 12, hour 24. There is no lower limit for month and day, so zeros are printed as they
// are. Year byte 99 (0x63) passes and 100 (0x64) does not, although the write side sends year
// bytes up to 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateRead,
    ::testing::Values(DateCase{{0x0405, 0x0C0D, 0x2D1E}, "2004-05-12T13:45:30", "valid"},
                      DateCase{{0x040D, 0x0C0D, 0x2D1E}, "2000-01-01T23:59:59", "month 13"},
                      DateCase{{0x6405, 0x0C0D, 0x2D1E}, "2000-01-01T23:59:59", "year 100"},
                      DateCase{{0x0405, 0x200D, 0x2D1E}, "2000-01-01T23:59:59", "day 32"},
                      DateCase{{0x0405, 0x0C18, 0x2D1E}, "2000-01-01T23:59:59", "hour 24"},
                      DateCase{{0x0405, 0x0C0D, 0x3C1E}, "2000-01-01T23:59:59", "minute 60"},
                      DateCase{{0x0405, 0x0C0D, 0x2D3C}, "2000-01-01T23:59:59", "second 60"},
                      DateCase{{0x6300, 0x0000, 0x0000}, "2099-00-00T00:00:00", "month and day 0 pass"}),
    NameFromWhat());

struct StringCase {
    int length;
    // Half the length, rounded down, so an odd length loses its last character: length 7 reads 3
    // registers and gives 6 characters.
    int registersRead;
    const char* text;
};

void PrintTo(const StringCase& row, std::ostream* out)
{
    *out << "length " << row.length;
}

class StringRead : public PtyConnection, public ::testing::WithParamInterface<StringCase> {};

TEST_P(StringRead, ReadsHalfTheLengthInRegisters)
{
    // 62 characters, two for each of the 31 registers. That is one register more than the longest
    // read takes, so a read that goes too far picks up "yz".
    const char* meter = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz";
    for (int k = 0; k < 31; ++k) {
        // The first character of a pair goes into the high byte: "AB" becomes 0x4142.
        slave_->setRegister(k, static_cast<uint16_t>(meter[2 * k] << 8 | meter[2 * k + 1]));
    }
    char text[64];
    std::memset(text, '#', sizeof text);
    ASSERT_EQ(modbus_readString(id_, 1, 0, text, GetParam().length), FENNICK_OK);
    EXPECT_EQ(frames().back()[5], GetParam().registersRead);
    EXPECT_STREQ(text, GetParam().text);
    // The call may write length + 1 bytes, indexes 0 to length, with the last for the NUL. The
    // next byte must keep its '#'; for length 60 that is index 61 of 64.
    EXPECT_EQ(text[GetParam().length + 1], '#');
}

// 60 is the longest length accepted. The rows have no name of their own, so the test names come
// from the lengths, which must stay distinct.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringRead,
    ::testing::Values(StringCase{20, 10, "ABCDEFGHIJKLMNOPQRST"}, StringCase{7, 3, "ABCDEF"},
                      StringCase{60, 30, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwx"},
                      StringCase{2, 1, "AB"}),
    [](const ::testing::TestParamInfo<StringCase>& info) { return "length" + std::to_string(info.param.length); });

TEST_F(TypedValues, StringReadStopsAtTheFirstNul)
{
    slave_->setRegister(0, 0x4142);
    // The bytes on the line are 41 42 00 44: a 'D' follows the NUL and must not reach the caller.
    slave_->setRegister(1, 0x0044);
    char text[8];
    std::memset(text, '#', sizeof text);
    ASSERT_EQ(modbus_readString(id_, 1, 0, text, 4), FENNICK_OK);
    // All 5 bytes, length + 1, are compared. Those behind the text must be NUL, not the 'D' and
    // not the '#' put there before.
    EXPECT_EQ(std::string(text, 5), std::string("AB\0\0\0", 5));
}

TEST_F(TypedValues, StringLengthOutsideItsRangeIsAReadErrorWithoutATransfer)
{
    char text[80] = {};
    // 61 is one above the longest length accepted. The array would be large enough for it, so the
    // refusal comes from the limit of the call.
    EXPECT_EQ(modbus_readString(id_, 1, 0, text, 61), FENNICK_READ_ERROR);
    EXPECT_EQ(modbus_readString(id_, 1, 0, text, -1), FENNICK_READ_ERROR);
    EXPECT_TRUE(frames().empty());
}

TEST_F(TypedValues, WrittenValuesReadBackUnchanged)
{
    // All writes come before the first read, and the values lie next to each other: registers 0 to
    // 1, 2 to 5, 6 to 9, 10 to 12, and the text from 13. A write that took too many registers
    // would spoil its neighbour.
    ASSERT_EQ(modbus_writeFloat32(id_, 1, 0, -3.25F), FENNICK_OK);
    ASSERT_EQ(modbus_writeFloat64(id_, 1, 2, 6.02214076e23), FENNICK_OK);
    ASSERT_EQ(modbus_writeTotalType(id_, 1, 6, -1234.000000125), FENNICK_OK);
    ASSERT_EQ(modbus_writeDate(id_, 1, 10, "2031-02-28T00:00:09"), FENNICK_OK);
    ASSERT_EQ(modbus_writeString(id_, 1, 13, "Flow meter 7"), FENNICK_OK);
    float f = 0;
    double d = 0;
    double total = 0;
    char date[FENNICK_DATE_TEXT_SIZE] = {};
    char text[21] = {};
    EXPECT_EQ(modbus_readFloat32(id_, 1, 0, &f), FENNICK_OK);
    EXPECT_EQ(f, -3.25F);
    EXPECT_EQ(modbus_readFloat64(id_, 1, 2, &d), FENNICK_OK);
    EXPECT_EQ(d, 6.02214076e23);
    EXPECT_EQ(modbus_readTotalType(id_, 1, 6, &total), FENNICK_OK);
    // The fraction is sent as a whole number of billionths, here -125, so the tolerance is one
    // such step.
    EXPECT_NEAR(total, -1234.000000125, 1e-9);
    EXPECT_EQ(modbus_readDate(id_, 1, 10, date), FENNICK_OK);
    EXPECT_STREQ(date, "2031-02-28T00:00:09");
    // Length 20 reads 10 registers, more than the 7 that were written; the result ends at the NUL
    // written behind the 12 characters.
    EXPECT_EQ(modbus_readString(id_, 1, 13, text, 20), FENNICK_OK);
    EXPECT_STREQ(text, "Flow meter 7");
}

TEST_F(TypedValues, FailedReadLeavesTheOutValueAlone)
{
    // The fixed reply fits because all four reads use function 3: 0x83 is 3 with the exception bit
    // 0x80, and 0x02 is the exception code, which the calls give back as their result.
    responder_.setHandler([](const Bytes&) { return PtyResponder::Reply{withCrc({0x01, 0x83, 0x02})}; });
    double d = 4.5;
    float f = 2.5F;
    int32_t i = 9;
    char date[FENNICK_DATE_TEXT_SIZE] = "unchanged";
    EXPECT_EQ(modbus_readFloat64(id_, 1, 0, &d), 2);
    EXPECT_EQ(modbus_readFloat32(id_, 1, 0, &f), 2);
    EXPECT_EQ(modbus_readInt32(id_, 1, 0, &i), 2);
    EXPECT_EQ(modbus_readDate(id_, 1, 0, date), 2);
    EXPECT_EQ(d, 4.5);
    EXPECT_EQ(f, 2.5F);
    EXPECT_EQ(i, 9);
    EXPECT_STREQ(date, "unchanged");
}

// Every function that fills memory of the caller's, asked while the meter
// answers each request with an exception: the memory is left byte for byte.
TEST_F(TypedValues, EveryReadLeavesTheCallersMemoryAloneOnAnExceptionReply)
{
    // The functions in the table differ, so the reply is built from the request: function 0x01 is
    // answered with 0x81, and 0x11 with 0x91.
    responder_.setHandler([](const Bytes& request) {
        return PtyResponder::Reply{withCrc({request[0], static_cast<uint8_t>(request[1] | 0x80), 0x02})};
    });
    struct Read {
        const char* what;
        // The untyped pointer lets one table hold calls with different out types; each row casts
        // it back to the type that its function takes.
        std::function<int32_t(int32_t id, void* out)> call;
    };
    // _modbus_readHoldingRegisters must not be added here, because it writes zeros when it fails;
    // it has its own test below.
    const Read reads[] = {
        {"readCoil", [](int32_t id, void* out) { return modbus_readCoil(id, 1, 0, static_cast<uint8_t*>(out)); }},
        {"readUInt8", [](int32_t id, void* out) { return modbus_readUInt8(id, 1, 0, static_cast<uint8_t*>(out)); }},
        {"readUInt16", [](int32_t id, void* out) { return modbus_readUInt16(id, 1, 0, static_cast<uint16_t*>(out)); }},
        {"readUInt32", [](int32_t id, void* out) { return modbus_readUInt32(id, 1, 0, static_cast<uint32_t*>(out)); }},
        {"readTotalType",
         [](int32_t id, void* out) { return modbus_readTotalType(id, 1, 0, static_cast<double*>(out)); }},
        {"readString", [](int32_t id, void* out) { return modbus_readString(id, 1, 0, static_cast<char*>(out), 20); }},
        {"readHoldingRegisters",
         [](int32_t id, void* out) { return modbus_readHoldingRegisters(id, 1, 0, 3, static_cast<uint16_t*>(out)); }},
        {"reportSlaveId",
         [](int32_t id, void* out) { return modbus_reportSlaveId(id, 1, static_cast<ModbusSlaveIdInfo*>(out)); }},
        {"_readCoil", [](int32_t id, void* out) { return _modbus_readCoil(id, 1, 0, static_cast<uint8_t*>(out)); }},
        {"_readInt32", [](int32_t id, void* out) { return _modbus_readInt32(id, 1, 0, static_cast<int32_t*>(out)); }},
        {"_readUInt8", [](int32_t id, void* out) { return _modbus_readUInt8(id, 1, 0, static_cast<uint8_t*>(out)); }},
        {"_readUInt16",
         [](int32_t id, void* out) { return _modbus_readUInt16(id, 1, 0, static_cast<uint16_t*>(out)); }},
        {"_readUInt32", [](int32_t id, void* out) { return _modbus_readUInt32(id, 1, 0, static_cast<double*>(out)); }},
        {"_readFloat32", [](int32_t id, void* out) { return _modbus_readFloat32(id, 1, 0, static_cast<float*>(out)); }},
        {"_readTotalType",
         [](int32_t id, void* out) { return _modbus_readTotalType(id, 1, 0, static_cast<double*>(out)); }},
        {"_readString",
         [](int32_t id, void* out) { return _modbus_readString(id, 1, 0, static_cast<char*>(out), 20); }},
        {"_readDate", [](int32_t id, void* out) { return _modbus_readDate(id, 1, 0, static_cast<char*>(out)); }},
    };
    // Not zero, so a call that clears its output on failure is caught as well.
    constexpr unsigned char kFill = 0x5A;
    for (const Read& read : reads) {
        // The same bytes serve as double, integer, text and record, hence the alignment of 8. The
        // size must cover the largest output in the table, or a stray write could land outside the
        // array.
        alignas(8) std::array<unsigned char, 64> memory{};
        memory.fill(kFill);
        EXPECT_EQ(read.call(id_, memory.data()), FENNICK_EXCEPTION_ILLEGAL_DATA_ADDRESS) << read.what;
        // ASSERT ends the whole test at the first changed byte, so the reads further down the
        // table are then not tried.
        for (std::size_t i = 0; i < memory.size(); ++i)
            ASSERT_EQ(memory[i], kFill) << read.what << " wrote byte " << i;
    }
}

// The one read that fills the caller's array also when it fails: each of
// the count elements then holds 0, and nothing behind them is written.
TEST_F(TypedValues, WideRegisterReadGivesZerosForAFailedReadAndLeavesTheRestAlone)
{
    responder_.setHandler([](const Bytes&) { return PtyResponder::Reply{withCrc({0x01, 0x83, 0x02})}; });
    constexpr int32_t kUntouched = 0x5A5A5A5A;
    int32_t wide[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
    // The count is 3 and the array has 4 elements, so the last one shows whether the zeros stop
    // where they should.
    EXPECT_EQ(_modbus_readHoldingRegisters(id_, 1, 0, 3, wide), FENNICK_EXCEPTION_ILLEGAL_DATA_ADDRESS);
    EXPECT_EQ(wide[0], 0);
    EXPECT_EQ(wide[1], 0);
    EXPECT_EQ(wide[2], 0);
    EXPECT_EQ(wide[3], kUntouched);
    // Refused before any transfer: nothing is written.
    wide[0] = kUntouched;
    // The array has only 4 elements, so this call depends on the count being refused before
    // anything is stored.
    EXPECT_EQ(_modbus_readHoldingRegisters(id_, 1, 0, FENNICK_MAX_READ_REGISTERS + 1, wide), FENNICK_READ_ERROR);
    EXPECT_EQ(wide[0], kUntouched);
}

TEST(RegisterConversions, BuildValuesFromTheLowHalfOfEachElementWithoutATransfer)
{
    // The upper halves, 0x7FFF and 0xABCD, must be ignored; the lower halves 0x1234 and 0x5678
    // join to 0x12345678. The cast is needed because 0xABCD5678 does not fit a signed 32-bit
    // integer and braces forbid narrowing.
    const int32_t pair[2] = {0x7FFF1234, static_cast<int32_t>(0xABCD5678)};
    double d = 0;
    EXPECT_EQ(_modbus_regsToUInt32(pair, &d), FENNICK_OK);
    EXPECT_EQ(d, static_cast<double>(0x12345678U));
    // The first two elements give -12 and the last two -500000000 billionths, together -12.5.
    const int32_t total[4] = {0xFFFF, 0xFFF4, 0xE232, 0x9B00};
    EXPECT_EQ(_modbus_regsToTotalType(total, &d), FENNICK_OK);
    EXPECT_DOUBLE_EQ(d, -12.5);
}

} // namespace
} // namespace fennick_test

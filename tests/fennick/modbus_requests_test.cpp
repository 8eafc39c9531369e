/*
 * Exercises coil, holding register and Report Slave ID requests against a scripted far end,
 * checking the result code, the bytes sent and the caller's output. A test either lets slave_
 * answer like a meter or calls responder_.setHandler with a canned frame from answer(). Where a
 * test uses both, the steps that need slave_ come before the first setHandler. Outputs are often
 * preset to values the reply does not carry, so that a stray write shows.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>

#include "fennick.h"
#include "pty_connection.h"

namespace fennick_test {
namespace {

using std::chrono::milliseconds;
using ModbusRequests = PtyConnection;

// A handler that answers every request with the same frame (CRC added).
// The far end answers every request with frame, except a read of one coil
// or register of another function than the one under test (that of frame
// unless given), which it answers as a meter would: the library asks such a
// thing before a request whose reply would look like that of a request
// still unanswered.
PtyResponder::Handler answer(const Bytes& frame, int functionUnderTest = -1)
{
    // The mask makes an exception frame count as its function: 0x83 gives 0x03. A frame of fewer
    // than two bytes gives -1, which equals no request byte, so one-item reads then get the
    // meter-like answer.
    const int underTest = functionUnderTest >= 0 ? functionUnderTest : (frame.size() > 1 ? (frame[1] & 0x7F) : -1);
    return [frame, underTest](const Bytes& request) {
        const bool oneItemRead =
            request.size() == 8 && (request[1] == 0x01 || request[1] == 0x03) && request[4] == 0 && request[5] == 1;
        if (oneItemRead && request[1] != underTest) {
            return PtyResponder::Reply{request[1] == 0x01 ? withCrc({request[0], 0x01, 0x01, 0x00})
                                                          : withCrc({request[0], 0x03, 0x02, 0x00, 0x00})};
        }
        return PtyResponder::Reply{withCrc(frame)};
    };
}

TEST_F(ModbusRequests, ReplyFromAnotherSlaveIsAFrameErrorAndNothingIsCopied)
{
    responder_.setHandler(answer({0x02, 0x03, 0x02, 0x12, 0x34}));
    uint16_t value = 0xBEEF;
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 1, &value), FENNICK_FRAME_ERROR);
    EXPECT_EQ(value, 0xBEEF);
    uint8_t coil = 7;
    responder_.setHandler(answer({0x02, 0x01, 0x01, 0x01}));
    EXPECT_EQ(modbus_readCoil(id_, 1, 0, &coil), FENNICK_FRAME_ERROR);
    EXPECT_EQ(coil, 7);
}

TEST_F(ModbusRequests, ExceptionReplyGivesItsCodeAndCodeZeroIsAFrameError)
{
    uint16_t value = 0;
    // The result is the code byte itself, so 0x0B comes back as 11.
    for (uint8_t code : {1, 2, 3, 4, 5, 6, 0x0B}) {
        responder_.setHandler(answer({0x01, 0x83, code}));
        EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 1, &value), code);
    }
    responder_.setHandler(answer({0x01, 0x83, 0x00}));
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 1, &value), FENNICK_FRAME_ERROR);
    // An exception reply without its code byte.
    responder_.setHandler(answer({0x01, 0x83}));
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 1, &value), FENNICK_FRAME_ERROR);
}

TEST_F(ModbusRequests, ExceptionReplyIsTakenWithoutWaitingForTheFullLength)
{
    // A full read of ten registers would last 23 + 30000 / 23 ms.
    open(30000, 0);
    // With its CRC this reply has 5 bytes, while ten registers would take 25 (3 + 20 + 2). Waiting
    // for the missing 20 would run into the 30 second time-out and break the 500 ms bound below.
    responder_.setHandler(answer({0x01, 0x83, 0x02}));
    uint16_t values[10] = {};
    const auto start = Clock::now();
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 10, values), FENNICK_EXCEPTION_ILLEGAL_DATA_ADDRESS);
    EXPECT_LT(Clock::now() - start, milliseconds(500));
}

TEST_F(ModbusRequests, ReadCoilTakesBitZeroAndLeavesTheValueAloneOnAWrongReply)
{
    slave_->setCoil(9, true);
    uint8_t coil = 0;
    EXPECT_EQ(modbus_readCoil(id_, 1, 9, &coil), FENNICK_OK);
    EXPECT_EQ(coil, 1);
    EXPECT_EQ(frames().back(), withCrc({0x01, 0x01, 0x00, 0x09, 0x00, 0x01}));

    // 0xFE has every bit set except bit zero, so a test for a non-zero byte would give 1 here; the
    // expected 0 needs the mask.
    responder_.setHandler(answer({0x01, 0x01, 0x01, 0xFE}));
    EXPECT_EQ(modbus_readCoil(id_, 1, 9, &coil), FENNICK_OK);
    EXPECT_EQ(coil, 0);
    coil = 7;
    responder_.setHandler(answer({0x01, 0x01, 0x02, 0x03, 0x00}));
    EXPECT_EQ(modbus_readCoil(id_, 1, 9, &coil), FENNICK_FRAME_ERROR);
    EXPECT_EQ(coil, 7);
    // The second argument is needed because the frame carries function 2. Without it, answer()
    // would take the coil read for a side question and reply with a healthy coil that is off, and
    // the call would succeed.
    responder_.setHandler(answer({0x01, 0x02, 0x01, 0x01}, 0x01));
    EXPECT_EQ(modbus_readCoil(id_, 1, 9, &coil), FENNICK_FRAME_ERROR);
    EXPECT_EQ(coil, 7);
}

TEST_F(ModbusRequests, WriteCoilSendsOnOrOffByTheLowByteOnly)
{
    struct Case {
        int value;
        uint8_t sent;
    };
    // The low byte decides: 0x100 has low byte 0 and switches off, -1 has 0xFF and switches on.
    // The cases alternate between on and off, so a coil left over from the previous case cannot
    // satisfy the check of coilAt.
    for (const Case c : {Case{1, 0xFF}, Case{0x100, 0x00}, Case{0x1FF, 0xFF}, Case{0, 0x00}, Case{-1, 0xFF}}) {
        responder_.clearLog();
        EXPECT_EQ(modbus_writeCoil(id_, 1, 0x0102, c.value), FENNICK_OK);
        EXPECT_EQ(frames().at(0), withCrc({0x01, 0x05, 0x01, 0x02, c.sent, 0x00})) << c.value;
        EXPECT_EQ(slave_->coilAt(0x0102), c.sent == 0xFF);
    }
}

TEST_F(ModbusRequests, WriteCoilEchoThatDiffersInAnyByteIsAFrameError)
{
    const Bytes echo{0x01, 0x05, 0x00, 0x03, 0xFF, 0x00};
    // Starts at 1 because a foreign slave byte has its own test. Flipping 0x10 turns function 0x05
    // into 0x15, which keeps bit 0x80 clear and so does not look like an exception.
    for (size_t i = 1; i < echo.size(); ++i) {
        Bytes wrong = echo;
        wrong[i] ^= 0x10;
        responder_.setHandler(answer(wrong));
        EXPECT_EQ(modbus_writeCoil(id_, 1, 3, 1), FENNICK_FRAME_ERROR) << "byte " << i;
    }
    responder_.setHandler(answer(echo));
    EXPECT_EQ(modbus_writeCoil(id_, 1, 3, 1), FENNICK_OK);
}

// A reply that does not answer the read leaves the caller's registers as
// they were, whatever part of it looks like registers.
TEST_F(ModbusRequests, ReadHoldingRegistersLeavesTheArrayUntouchedOnAnyError)
{
    struct Case {
        const char* what;
        Bytes reply; // without CRC
        int result;
    };
    const Case cases[] = {
        {"byte count 6 for two registers", {0x01, 0x03, 0x06, 0x00, 0x11, 0x00, 0x22, 0x00, 0x33}, FENNICK_FRAME_ERROR},
        {"one register where two were asked", {0x01, 0x03, 0x02, 0x00, 0x44}, FENNICK_FRAME_ERROR},
        {"another function", {0x01, 0x04, 0x04, 0x00, 0x11, 0x00, 0x22}, FENNICK_FRAME_ERROR},
        {"another slave", {0x02, 0x03, 0x04, 0x00, 0x11, 0x00, 0x22}, FENNICK_FRAME_ERROR},
        {"exception 2", {0x01, 0x83, 0x02}, FENNICK_EXCEPTION_ILLEGAL_DATA_ADDRESS},
    };
    for (const Case& c : cases) {
        // Naming function 3 treats the rows alike. Otherwise the row with function 4 would have a
        // one-register read answered with a healthy zero instead of the row's reply.
        responder_.setHandler(answer(c.reply, 0x03));
        uint16_t values[2] = {0xAAAA, 0xBBBB};
        EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 2, values), c.result) << c.what;
        EXPECT_EQ(values[0], 0xAAAA) << c.what;
        EXPECT_EQ(values[1], 0xBBBB) << c.what;
    }
    uint16_t values[2] = {0xAAAA, 0xBBBB};
    responder_.setHandler([](const Bytes&) { return PtyResponder::Reply{}; });
    open(200, 0);
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 2, values), FENNICK_TIMEOUT);
    EXPECT_EQ(values[0], 0xAAAA);
    EXPECT_EQ(values[1], 0xBBBB);
    // The meter answers again: a read of other registers is healthy again.
    responder_.setHandler(answer({0x01, 0x03, 0x04, 0x00, 0x11, 0x00, 0x22}));
    // Like the read that timed out, this asks function 3 for two registers, so the library may
    // first ask for a single coil; answer() serves that, and the canned frame goes to the read
    // itself.
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 4, 2, values), FENNICK_OK);
    EXPECT_EQ(values[1], 0x22);
}

TEST_F(ModbusRequests, ReplyShorterThanItsByteCountIsAFrameError)
{
    // A frame with a good CRC that stops after one of its two registers.
    responder_.setHandler(answer({0x01, 0x03, 0x04, 0x00, 0x11}));
    uint16_t values[2] = {};
    // Seven bytes arrive where a byte count of 4 calls for nine (3 + 4 + 2). Without a length
    // check the two CRC bytes would pass for the second register.
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 2, values), FENNICK_FRAME_ERROR);
}

TEST_F(ModbusRequests, WriteRegistersChecksTheFunctionAndTheEchoedQuantity)
{
    const uint16_t values[3] = {1, 2, 3};
    EXPECT_EQ(modbus_writeHoldingRegisters(id_, 1, 0x10, 3, values), FENNICK_OK);
    EXPECT_EQ(frames().back(), withCrc({0x01, 0x10, 0x00, 0x10, 0x00, 0x03, 0x06, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03}));
    // Right function and address, but quantity 2 instead of 3; the next reply has the right
    // quantity but function 6. Each differs from the true answer in one place, so each check is
    // tested alone.
    responder_.setHandler(answer({0x01, 0x10, 0x00, 0x10, 0x00, 0x02}));
    EXPECT_EQ(modbus_writeHoldingRegisters(id_, 1, 0x10, 3, values), FENNICK_FRAME_ERROR);
    responder_.setHandler(answer({0x01, 0x06, 0x00, 0x10, 0x00, 0x03}));
    EXPECT_EQ(modbus_writeHoldingRegisters(id_, 1, 0x10, 3, values), FENNICK_FRAME_ERROR);
}

TEST_F(ModbusRequests, SlaveAndAddressSendTheirLowBytes)
{
    uint16_t value = 0;
    // The reply comes from slave 5, the low byte of 0x105, so it is accepted only if the reply
    // check cuts the number down in the same way as the request.
    responder_.setHandler(answer({0x05, 0x03, 0x02, 0x00, 0x00}));
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 0x105, 0x12345, 1, &value), FENNICK_OK);
    EXPECT_EQ(frames().back(), withCrc({0x05, 0x03, 0x23, 0x45, 0x00, 0x01}));
}

TEST_F(ModbusRequests, RegisterCountsBeyondOneFrameAreRefusedWithoutATransfer)
{
    uint16_t values[126] = {};
    // 126 registers would need a reply of 257 bytes (3 + 252 + 2) and 124 written ones a request
    // of 257 (7 + 248 + 2), one more than the 256 of an RTU frame.
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 126, values), FENNICK_READ_ERROR);
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 0, -1, values), FENNICK_READ_ERROR);
    EXPECT_EQ(modbus_writeHoldingRegisters(id_, 1, 0, 124, values), FENNICK_WRITE_ERROR);
    EXPECT_EQ(modbus_writeHoldingRegisters(id_, 1, 0, -1, values), FENNICK_WRITE_ERROR);
    int32_t wide[126] = {};
    EXPECT_EQ(_modbus_readHoldingRegisters(id_, 1, 0, 126, wide), FENNICK_READ_ERROR);
    EXPECT_TRUE(frames().empty());

    // The largest ones fill the frames and work.
    for (int i = 0; i < 125; ++i) {
        slave_->setRegister(i, static_cast<uint16_t>(i * 3));
    }
    EXPECT_EQ(modbus_readHoldingRegisters(id_, 1, 0, 125, values), FENNICK_OK);
    EXPECT_EQ(values[124], 372);
    EXPECT_EQ(modbus_writeHoldingRegisters(id_, 1, 200, 123, values), FENNICK_OK);
    EXPECT_EQ(slave_->registerAt(322), 366);
}

// Data bytes of a Report Slave ID reply: D<k> = k + 0x20 except the texts.
Bytes slaveIdData()
{
    // 55 is the shortest length that still holds D54, the highest byte a field is checked against
    // below.
    Bytes data(55);
    for (size_t k = 0; k < data.size(); ++k) {
        data[k] = static_cast<uint8_t>(k + 0x20);
    }
    const char* first = "FLOW-1234567";  // 12 characters: fills D15..D26
    const char* second = "SN42";         // ends early at a NUL
    const char* option = "MODULE-ABCDE"; // 12 characters, of which 11 are copied
    std::memcpy(&data[15], first, 12);
    // Clears D27..D38, because the pattern would otherwise continue after SN42 where NULs are
    // expected; D39 and D40 keep theirs for the device version.
    std::memset(&data[27], 0, 12);
    std::memcpy(&data[27], second, 4);
    // Eleven bytes end at D51; a twelfth would overwrite D52, the option module code.
    std::memcpy(&data[41], option, 11);
    return data;
}

TEST_F(ModbusRequests, ReportSlaveIdFillsEveryFieldFromItsDataByte)
{
    slave_->setSlaveIdData(slaveIdData());
    ModbusSlaveIdInfo info;
    // 0xEE occurs nowhere in the reply data, so a field that was not written can be told from one
    // filled from the reply.
    std::memset(&info, 0xEE, sizeof info);
    ASSERT_EQ(modbus_reportSlaveId(id_, 1, &info), FENNICK_OK);
    EXPECT_EQ(frames().back(), withCrc({0x01, 0x11}));
    EXPECT_EQ(info.firstByte, 0x20);
    EXPECT_EQ(info.secondByte, 0x21);
    EXPECT_EQ(info.productCode, 0x22);
    EXPECT_EQ(info.deviceVersionMinor, 40 + 0x20);
    EXPECT_EQ(info.deviceVersionMajor, 39 + 0x20);
    EXPECT_EQ(info.optionModuleCode, 52 + 0x20);
    EXPECT_EQ(info.optionVersionMinor, 54 + 0x20);
    EXPECT_EQ(info.optionVersionMajor, 53 + 0x20);
    EXPECT_EQ(std::string(info.optionModuleText, 11), "MODULE-ABCD");
    EXPECT_EQ(static_cast<uint8_t>(info.optionModuleText[11]), 0xEE) << "the twelfth character is never written";
    EXPECT_EQ(info.threeBytes[0], 12 + 0x20);
    EXPECT_EQ(info.threeBytes[1], 13 + 0x20);
    EXPECT_EQ(info.threeBytes[2], 14 + 0x20);
    EXPECT_EQ(std::string(info.firstDeviceText, 12), "FLOW-1234567");
    EXPECT_EQ(std::string(info.secondDeviceText, 12), std::string("SN42\0\0\0\0\0\0\0\0", 12));
}

// A byte count that no Modbus frame can hold: the meter answered, so the
// result is a frame error at once, not a time-out.
TEST_F(ModbusRequests, ReportSlaveIdWithAByteCountBeyondAnyFrameIsAFrameError)
{
    // 252 is the first count that is too large: 3 + 252 + 2 makes 257 bytes.
    for (const uint8_t byteCount : {uint8_t{252}, uint8_t{255}}) {
        Bytes reply{0x01, 0x11, byteCount};
        reply.resize(3 + byteCount, 0x41);
        responder_.setHandler(answer(reply));
        ModbusSlaveIdInfo info{};
        const auto start = Clock::now();
        EXPECT_EQ(modbus_reportSlaveId(id_, 1, &info), FENNICK_FRAME_ERROR) << int(byteCount);
        EXPECT_LT(Clock::now() - start, milliseconds(1500)) << "waited for the time-out";
        EXPECT_EQ(info.productCode, 0xFF);
    }
}

TEST_F(ModbusRequests, ReportSlaveIdWithWrongFunctionMarksTheRecord)
{
    responder_.setHandler(answer({0x01, 0x12, 0x00}));
    ModbusSlaveIdInfo info{};
    info.firstDeviceText[0] = 'X';
    info.secondDeviceText[0] = 'Y';
    info.deviceVersionMajor = 9;
    EXPECT_EQ(modbus_reportSlaveId(id_, 1, &info), FENNICK_FRAME_ERROR);
    // A reply of another function marks the first three bytes with 0xFF and clears versions and
    // texts, so the presets X, Y and 9 must be gone.
    EXPECT_EQ(info.firstByte, 0xFF);
    EXPECT_EQ(info.secondByte, 0xFF);
    EXPECT_EQ(info.productCode, 0xFF);
    EXPECT_EQ(info.deviceVersionMajor, 0);
    EXPECT_EQ(info.firstDeviceText[0], '\0');
    EXPECT_EQ(info.secondDeviceText[0], '\0');
}

TEST_F(ModbusRequests, ShortReportSlaveIdAfterAFullOneIsAFrameErrorAndFillsNothingOld)
{
    slave_->setSlaveIdData(slaveIdData());
    ModbusSlaveIdInfo info{};
    ASSERT_EQ(modbus_reportSlaveId(id_, 1, &info), FENNICK_OK);

    Bytes shortData = slaveIdData();
    shortData.resize(40);
    slave_->setSlaveIdData(shortData);
    ModbusSlaveIdInfo again{};
    EXPECT_EQ(modbus_reportSlaveId(id_, 1, &again), FENNICK_FRAME_ERROR);
    EXPECT_EQ(again.productCode, 0xFF);
    EXPECT_EQ(again.optionModuleCode, 0);
    EXPECT_EQ(again.optionVersionMajor, 0);
    EXPECT_EQ(again.optionModuleText[0], '\0');
    // D12 is present in the short reply, yet it is not copied: the record is not filled in part.
    EXPECT_EQ(again.threeBytes[0], 0);
}

TEST_F(ModbusRequests, ExceptionToReportSlaveIdLeavesTheRecordAlone)
{
    // 0x91 is 0x11 with the exception bit. The preset 42 stays, unlike after a reply of another
    // function, which overwrites productCode with 0xFF.
    responder_.setHandler(answer({0x01, 0x91, 0x01}));
    ModbusSlaveIdInfo info{};
    info.productCode = 42;
    EXPECT_EQ(modbus_reportSlaveId(id_, 1, &info), FENNICK_EXCEPTION_ILLEGAL_FUNCTION);
    EXPECT_EQ(info.productCode, 42);
}

} // namespace
} // namespace fennick_test

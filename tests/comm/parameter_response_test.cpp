/*
 * Checks how a read or write request item and the outcome of the transfer become the response that
 * goes back to a receiver. The helpers build items and raw value buffers with fixed contents, and
 * the tests compare what the responses report with those contents. A read response forms its value
 * text from the buffer by the item's data type, while a write response forms it from the item's
 * own value. Copying and assigning are tested apart, because they treat the sender differently,
 * and not in the same way for reads and writes.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <typeinfo>

#include "modbus_parameter_read_request_item.h"
#include "modbus_parameter_write_request_item.h"
#include "parameter_read_response.h"
#include "parameter_write_response.h"

namespace {

// Stand-ins for the transport classes that send responses.
struct RtuSender {};
struct IrdaSender {};

// The arguments are alias, device address, text flag, parameter number, register, setup, receiver
// handle, sub-index and data type. The handle comes before the sub-index here, the reverse of the
// write item, and nearly all of them are plain integers, so the compiler would not notice a swap.
comm::CModbusParameterReadRequestItem readItem(std::int32_t dataType, std::int32_t textFlag = 0)
{
    return {"\\root\\Project\\Meter", 7, textFlag, 123, 400018, 1, 42, 2, dataType};
}

// Here the register follows the device address, and the sub-index 3 comes before the receiver
// handle 17. The data type is fixed at 4; only value and text vary.
comm::CModbusParameterWriteRequestItem writeItem(std::int64_t value, std::string text = "x")
{
    return {"\\root\\Project\\Meter", 9, 6802, 98, 2, 3, 17, 4, value, std::move(text)};
}

ReadValueBuffer bufferWithValue(std::uint64_t value)
{
    ReadValueBuffer buffer;
    buffer.value = value;
    return buffer;
}

// strncpy fills the rest of the kTextLength characters with NULs, but writes no terminator if the
// text is that long or longer, so the texts passed in have to be shorter.
ReadValueBuffer bufferWithTexts(const char* text, const char* dateText)
{
    ReadValueBuffer buffer;
    std::strncpy(buffer.text, text, ReadValueBuffer::kTextLength);
    std::strncpy(buffer.dateText, dateText, ReadValueBuffer::kTextLength);
    return buffer;
}

TEST(ReadRequestItem, KeepsItsFieldsThroughCopies)
{
    const comm::CModbusParameterReadRequestItem item = readItem(12, 0);
    comm::CModbusParameterReadRequestItem copy = item;
    // The target starts out empty and zeroed, so the alias and the nonzero numbers checked below
    // can only have come from the assignment.
    comm::CModbusParameterReadRequestItem assigned("", 0, 0, 0, 0, 0, 0, 0, 0);
    assigned = item;
    for (const auto* i : {&copy, &assigned}) {
        EXPECT_EQ(i->getAlias(), "\\root\\Project\\Meter");
        EXPECT_EQ(i->getDeviceAddress(), 7);
        EXPECT_EQ(i->getTextFlag(), 0);
        EXPECT_EQ(i->getParameterNumber(), 123);
        EXPECT_EQ(i->getRegister(), 400018);
        EXPECT_EQ(i->getSetup(), 1);
        EXPECT_EQ(i->getReceiverHandle(), 42);
        EXPECT_EQ(i->getSubIndex(), 2);
        EXPECT_EQ(i->getDataType(), 12);
    }
}

TEST(WriteRequestItem, KeepsItsFieldsThroughCopies)
{
    const comm::CModbusParameterWriteRequestItem item = writeItem(-5, "abc");
    // It starts with value 0 and text "x", so -5 and "abc" prove that the assignment replaced
    // both.
    comm::CModbusParameterWriteRequestItem assigned = writeItem(0);
    assigned = item;
    EXPECT_EQ(assigned.getAlias(), "\\root\\Project\\Meter");
    EXPECT_EQ(assigned.getDeviceAddress(), 9);
    EXPECT_EQ(assigned.getRegister(), 6802);
    EXPECT_EQ(assigned.getParameterNumber(), 98);
    EXPECT_EQ(assigned.getSetup(), 2);
    EXPECT_EQ(assigned.getSubIndex(), 3);
    EXPECT_EQ(assigned.getReceiverHandle(), 17);
    EXPECT_EQ(assigned.getDataType(), 4);
    EXPECT_EQ(assigned.getValue(), -5);
    EXPECT_EQ(assigned.getValueText(), "abc");
}

struct ValueTextCase {
    std::int32_t dataType;
    ReadValueBuffer buffer;
    std::string valueText; // empty: no value text and no success
};

// Numbers are reported as the unsigned decimal form of their raw bits, floating point included:
// 1.0f is 0x3F800000 and gives "1065353216", not "1". Type 11 takes the buffer's text, types 14
// and 18 its date text.
TEST(ReadResponse, FormsTheValueTextByDataType)
{
    const ReadValueBuffer texts = bufferWithTexts("FLOW 2000", "2004-05-12T13:45:30");
    const ValueTextCase cases[] = {
        {12, bufferWithValue(std::bit_cast<std::uint32_t>(1.0f)), "1065353216"},
        {4, bufferWithValue(static_cast<std::uint32_t>(-1)), "4294967295"},
        {13, bufferWithValue(std::bit_cast<std::uint64_t>(1.0)), "4607182418800017408"},
        {16, bufferWithValue(std::bit_cast<std::uint64_t>(-2.5)), "13836183955189006336"},
        {3, bufferWithValue(65535), "65535"},
        {5, bufferWithValue(200), "200"},
        {6, bufferWithValue(0), "0"},
        {7, bufferWithValue(4000000000u), "4000000000"},
        {15, bufferWithValue(1), "1"},
        {11, texts, "FLOW 2000"},
        {14, texts, "2004-05-12T13:45:30"},
        {18, texts, "2004-05-12T13:45:30"},
        {8, texts, ""},
        {9, texts, ""},
        {10, texts, ""},
        {17, texts, ""},
        {0, texts, ""},
        {2, texts, ""},
        {19, texts, ""},
        {-1, texts, ""},
    };
    for (const auto& c : cases) {
        // The read is passed in as successful in each case, yet a data type that yields no value
        // text must turn succeeded() to false.
        const comm::CParameterReadResponse response(readItem(c.dataType), c.buffer, typeid(RtuSender), true,
                                                    "No error\n");
        EXPECT_EQ(response.getValueText(), c.valueText) << "data type " << c.dataType;
        EXPECT_EQ(response.succeeded(), !c.valueText.empty()) << "data type " << c.dataType;
    }
}

TEST(ReadResponse, ATextFillingTheWholeBufferIsCutAtTwentyCharacters)
{
    ReadValueBuffer buffer;
    // With no NUL in the array, the response must stop at 20 characters by itself and not search
    // for a terminator.
    std::memset(buffer.text, 'A', sizeof buffer.text); // no terminator at all
    const comm::CParameterReadResponse response(readItem(11, 1), buffer, typeid(RtuSender), true, "No error\n");
    EXPECT_EQ(response.getValueText(), std::string(20, 'A'));
    EXPECT_TRUE(response.isText());
}

TEST(ReadResponse, AFailedReadHasNoValueTextAndKeepsItsErrorText)
{
    // Type 12 with 99 in the buffer would give "99" after a good read; the failure flag alone must
    // keep the text empty.
    const comm::CParameterReadResponse response(readItem(12), bufferWithValue(99), typeid(RtuSender), false,
                                                "Time out\n");
    EXPECT_FALSE(response.succeeded());
    EXPECT_EQ(response.getValueText(), "");
    EXPECT_EQ(response.getErrorText(), "Time out\n");
}

TEST(ReadResponse, TakesTheAddressingFieldsFromTheItem)
{
    comm::CParameterReadResponse response(readItem(11, 1), bufferWithTexts("x", ""), typeid(IrdaSender), true,
                                          "No error\n");
    // Senders are compared as type_info objects, not as pointers, since the language does not
    // promise one type_info address per type.
    EXPECT_EQ(*response.getSender(), typeid(IrdaSender));
    EXPECT_EQ(response.getAlias(), "\\root\\Project\\Meter");
    EXPECT_EQ(response.getDeviceAddress(), 7);
    EXPECT_TRUE(response.isText());
    EXPECT_EQ(response.getParameterNumber(), 123);
    EXPECT_EQ(response.getSetup(), 1);
    EXPECT_EQ(response.getSubIndex(), 2);
    EXPECT_EQ(response.getReceiverHandle(), 42);
    response.setReceiverHandle(5);
    EXPECT_EQ(response.getReceiverHandle(), 5);
    // The value text can be replaced after construction, and the new text need not match the data
    // type or the buffer.
    response.setValueText("1:2:3");
    EXPECT_EQ(response.getValueText(), "1:2:3");
}

TEST(ReadResponse, ACopyKeepsEveryFieldButNamesTheResponseClassAsSender)
{
    const comm::CParameterReadResponse original(readItem(12), bufferWithValue(1065353216), typeid(RtuSender), true,
                                                "No error\n");
    // The copy no longer tells which transport the response came from: its sender becomes the
    // response class itself. Code that tells transports apart by sender has to look at the
    // original.
    const comm::CParameterReadResponse copy(original);
    EXPECT_EQ(*copy.getSender(), typeid(comm::CParameterReadResponse));
    EXPECT_EQ(copy.getAlias(), original.getAlias());
    EXPECT_EQ(copy.getValueText(), "1065353216");
    EXPECT_EQ(copy.getDeviceAddress(), 7);
    EXPECT_EQ(copy.isText(), false);
    EXPECT_EQ(copy.getParameterNumber(), 123);
    EXPECT_EQ(copy.getSetup(), 1);
    EXPECT_EQ(copy.getSubIndex(), 2);
    EXPECT_EQ(copy.getReceiverHandle(), 42);
    EXPECT_TRUE(copy.succeeded());
    EXPECT_EQ(copy.getErrorText(), "No error\n");
}

TEST(ReadResponse, AssignmentTakesEveryFieldButTheSender)
{
    const comm::CParameterReadResponse source(readItem(11, 1), bufferWithTexts("abc", ""), typeid(RtuSender), true,
                                              "No error\n");
    // The target differs from the source in each field checked below, so a field the assignment
    // skipped would show. Only the sender is meant to stay, so the result holds the source's data
    // under the target's IrdaSender.
    comm::CParameterReadResponse target(comm::CModbusParameterReadRequestItem("other", 1, 0, 5, 400001, 0, 3, 0, 6),
                                        bufferWithValue(1), typeid(IrdaSender), false, "Time out\n");
    target = source;
    EXPECT_EQ(*target.getSender(), typeid(IrdaSender));
    EXPECT_EQ(target.getAlias(), "\\root\\Project\\Meter");
    EXPECT_EQ(target.getValueText(), "abc");
    EXPECT_TRUE(target.isText());
    EXPECT_EQ(target.getParameterNumber(), 123);
    EXPECT_EQ(target.getReceiverHandle(), 42);
    EXPECT_TRUE(target.succeeded());
    EXPECT_EQ(target.getErrorText(), "No error\n");
}

// The number comes from the item's value, not from its text "x" or its data type 4: -1 has all 64
// bits set and reads as 18446744073709551615. The bits of 1.0f pass through std::uint32_t, so the
// upper half is zero.
TEST(WriteResponse, TheValueTextIsTheItemsSixtyFourBitsUnsigned)
{
    const struct {
        std::int64_t value;
        const char* text;
    } cases[] = {
        {1, "1"},
        {std::bit_cast<std::uint32_t>(1.0f), "1065353216"},
        {-1, "18446744073709551615"},
        {0, "0"},
    };
    for (const auto& c : cases) {
        const comm::CParameterWriteResponse response(writeItem(c.value), typeid(RtuSender), true, "No error\n");
        EXPECT_EQ(response.getValueText(), c.text);
    }
}

TEST(WriteResponse, TakesTheAddressingFieldsFromTheItem)
{
    comm::CParameterWriteResponse response(writeItem(7), typeid(IrdaSender), false, "Illegal data address exception\n");
    // The result code is not a constructor argument; it is set separately and stands beside the
    // success flag and error text.
    response.setResultCode(2);
    EXPECT_EQ(*response.getSender(), typeid(IrdaSender));
    EXPECT_EQ(response.getAlias(), "\\root\\Project\\Meter");
    EXPECT_EQ(response.getDeviceAddress(), 9);
    EXPECT_EQ(response.getParameterNumber(), 98);
    EXPECT_EQ(response.getSetup(), 2);
    EXPECT_EQ(response.getSubIndex(), 3);
    EXPECT_EQ(response.getReceiverHandle(), 17);
    EXPECT_FALSE(response.succeeded());
    EXPECT_EQ(response.getErrorText(), "Illegal data address exception\n");
    EXPECT_EQ(response.getResultCode(), 2);
}

TEST(WriteResponse, ACopyKeepsEveryFieldAndAssignmentKeepsSenderAndResultCode)
{
    comm::CParameterWriteResponse source(writeItem(1), typeid(RtuSender), false, "Time out\n");
    source.setResultCode(1000);
    // Unlike a read response, a copied write response keeps its original sender, and the result
    // code too.
    const comm::CParameterWriteResponse copy(source);
    EXPECT_EQ(*copy.getSender(), typeid(RtuSender));
    EXPECT_EQ(copy.getResultCode(), 1000);
    EXPECT_EQ(copy.getErrorText(), "Time out\n");
    EXPECT_EQ(copy.getValueText(), "1");

    comm::CParameterWriteResponse target(comm::CModbusParameterWriteRequestItem("other", 1, 1, 5, 0, 0, 3, 6, 99, ""),
                                         typeid(IrdaSender), true, "No error\n");
    target.setResultCode(0);
    // Assignment leaves the target's sender and result code alone, so the target ends up failed
    // with "Time out" but still with code 0, not 1000. A caller that needs the code as well has to
    // carry it over with setResultCode.
    target = source;
    EXPECT_EQ(*target.getSender(), typeid(IrdaSender));
    EXPECT_EQ(target.getResultCode(), 0);
    EXPECT_EQ(target.getAlias(), "\\root\\Project\\Meter");
    EXPECT_EQ(target.getValueText(), "1");
    EXPECT_EQ(target.getParameterNumber(), 98);
    EXPECT_EQ(target.getReceiverHandle(), 17);
    EXPECT_FALSE(target.succeeded());
    EXPECT_EQ(target.getErrorText(), "Time out\n");
}

} // namespace

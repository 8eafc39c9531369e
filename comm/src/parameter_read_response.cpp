/*
 * Turns the outcome of one read into a response: the request's identifying fields are copied over,
 * and the buffer's value becomes text according to the item's data type. The response counts as
 * successful only when the transfer succeeded and a text could be made from it.
 */
#include "parameter_read_response.h"

#include <cstring>
#include <optional>
#include <utility>

namespace comm {

namespace {

std::string boundedText(const char (&text)[ReadValueBuffer::kTextLength + 1])
{
    // strnlen stops at the 20 characters a text may have, so a buffer without a NUL is not read
    // past its end.
    return std::string(text, strnlen(text, ReadValueBuffer::kTextLength));
}

// The value text of a successful read, or nothing for the data types that
// make no transfer (8, 9, 10, 17 and every unknown code).
std::optional<std::string> valueTextOf(std::int32_t dataType, const ReadValueBuffer& buffer)
{
    switch (dataType) {
    case 11:
        return boundedText(buffer.text);
    case 14:
    case 18:
        return boundedText(buffer.dateText);
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 12:
    case 13:
    case 15:
    case 16:
        // The raw 64 bits are printed as an unsigned number: a signed 16-bit -1 gives
        // 18446744073709551615, and a 32-bit float 1.0 gives 1065353216, its bit pattern. Whoever
        // uses the text must turn the bits back.
        return std::to_string(buffer.value);
    default:
        return std::nullopt;
    }
}

} // namespace

CParameterReadResponse::CParameterReadResponse(const CModbusParameterReadRequestItem& item,
                                               const ReadValueBuffer& buffer, const std::type_info& sender,
                                               bool success, std::string errorText)
    : sender_(&sender), alias_(item.getAlias()), deviceAddress_(item.getDeviceAddress()), textFlag_(item.getTextFlag()),
      parameterNumber_(item.getParameterNumber()), setup_(item.getSetup()), subIndex_(item.getSubIndex()),
      receiverHandle_(item.getReceiverHandle()), success_(false), errorText_(std::move(errorText))
{
    if (!success)
        return;
    try {
        if (auto text = valueTextOf(item.getDataType(), buffer)) {
            valueText_ = std::move(*text);
            // Set last, so an exception while the text is made leaves the failure from the
            // initialiser list in place.
            success_ = true;
        }
    } catch (...) {
        // A response must come back whatever happens here: it reports a failure.
        valueText_.clear();
    }
}

// A copy names this class as its sender instead of taking over the other's, while assignment
// leaves the target's sender_ as it was.
CParameterReadResponse::CParameterReadResponse(const CParameterReadResponse& other)
    : IParameterResponse(other), sender_(&typeid(CParameterReadResponse)), alias_(other.alias_),
      valueText_(other.valueText_), deviceAddress_(other.deviceAddress_), textFlag_(other.textFlag_),
      parameterNumber_(other.parameterNumber_), setup_(other.setup_), subIndex_(other.subIndex_),
      receiverHandle_(other.receiverHandle_), success_(other.success_), errorText_(other.errorText_)
{
}

CParameterReadResponse& CParameterReadResponse::operator=(const CParameterReadResponse& other)
{
    if (this == &other)
        return *this;
    alias_ = other.alias_;
    valueText_ = other.valueText_;
    deviceAddress_ = other.deviceAddress_;
    textFlag_ = other.textFlag_;
    parameterNumber_ = other.parameterNumber_;
    setup_ = other.setup_;
    subIndex_ = other.subIndex_;
    receiverHandle_ = other.receiverHandle_;
    success_ = other.success_;
    errorText_ = other.errorText_;
    return *this;
}

} // namespace comm

/*
 * Builds the answer to one parameter write from the request item and its outcome. The item's
 * fields are copied, so the response does not need the item afterwards.
 */
#include "parameter_write_response.h"

#include <utility>

namespace comm {

// The value's text is an unsigned whole number, so a fraction is dropped: 12.7 would give "12".
// Keeping the address of sender is sound because type_info objects live until the program ends.
CParameterWriteResponse::CParameterWriteResponse(const CModbusParameterWriteRequestItem& item,
                                                 const std::type_info& sender, bool success, std::string errorText)
    : alias_(item.getAlias()), sender_(&sender), deviceAddress_(item.getDeviceAddress()),
      parameterNumber_(item.getParameterNumber()),
      valueText_(std::to_string(static_cast<std::uint64_t>(item.getValue()))), setup_(item.getSetup()),
      subIndex_(item.getSubIndex()), receiverHandle_(item.getReceiverHandle()), success_(success),
      errorText_(std::move(errorText)), resultCode_(success ? 0 : -1)
{
}

CParameterWriteResponse& CParameterWriteResponse::operator=(const CParameterWriteResponse& other)
{
    if (this == &other)
        return *this;
    alias_ = other.alias_;
    deviceAddress_ = other.deviceAddress_;
    parameterNumber_ = other.parameterNumber_;
    valueText_ = other.valueText_;
    setup_ = other.setup_;
    subIndex_ = other.subIndex_;
    receiverHandle_ = other.receiverHandle_;
    success_ = other.success_;
    errorText_ = other.errorText_;
    return *this;
}

} // namespace comm

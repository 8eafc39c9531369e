/*
 * Holds one queued write, with its value both as a 64-bit integer and as text.
 */
#include "modbus_parameter_write_request_item.h"

#include <utility>

namespace comm {

// Register before parameter number and sub-index before handle: both pairs are reversed from the
// read item. The register has 16 bits, so 65537 would arrive as 1. makeWriteItem passes an empty
// valueText for a settling date it refuses.
CModbusParameterWriteRequestItem::CModbusParameterWriteRequestItem(std::string alias, std::uint8_t deviceAddress,
                                                                   std::uint16_t registerNumber,
                                                                   std::int32_t parameterNumber, std::uint8_t setup,
                                                                   std::uint16_t subIndex,
                                                                   ReceiverHandle receiverHandle, std::int32_t dataType,
                                                                   std::int64_t value, std::string valueText)
    : alias_(std::move(alias)), deviceAddress_(deviceAddress), register_(registerNumber),
      parameterNumber_(parameterNumber), setup_(setup), subIndex_(subIndex), receiverHandle_(receiverHandle),
      dataType_(dataType), value_(value), valueText_(std::move(valueText))
{
}

} // namespace comm

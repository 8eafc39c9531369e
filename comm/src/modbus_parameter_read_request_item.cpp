/*
 * Holds what one queued read needs, with the handle that leads its response back to the receiver.
 */
#include "modbus_parameter_read_request_item.h"

#include <utility>

namespace comm {

// Six arguments are plain 32-bit integers, so swapped ones still compile. The parameter number
// comes before the register, unlike in the write item.
CModbusParameterReadRequestItem::CModbusParameterReadRequestItem(std::string alias, std::uint8_t deviceAddress,
                                                                 std::int32_t textFlag, std::int32_t parameterNumber,
                                                                 std::int32_t registerNumber, std::int32_t setup,
                                                                 ReceiverHandle receiverHandle, std::int32_t subIndex,
                                                                 std::int32_t dataType)
    : alias_(std::move(alias)), deviceAddress_(deviceAddress), textFlag_(textFlag), parameterNumber_(parameterNumber),
      register_(registerNumber), setup_(setup), receiverHandle_(receiverHandle), subIndex_(subIndex),
      dataType_(dataType)
{
}

} // namespace comm

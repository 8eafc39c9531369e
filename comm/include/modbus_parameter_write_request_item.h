#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "receiver_handle.h"

namespace comm {

/// One queued write of one setup of one parameter: the value both as the
/// value's 64-bit conversion (integers as their value, a float32 as its bit
/// pattern in the low half, a float64 or total as the bits of its double)
/// and as text (for texts and dates; a settling date as the ISO date of its
/// day, "2000-06-15T00:00:00", converted when the item is built). A plain
/// value.
/// The result code of a write answered without a word on the line, because
/// its item carried a refusal (getRefusal); the response's error text is
/// the refusal.
inline constexpr std::int32_t kWriteRefusedBeforeSending = -2;

class CModbusParameterWriteRequestItem {
public:
    /// The fields in their order:
    /// alias            the parameter's "DRIVE ALIAS";
    /// deviceAddress    the Modbus slave address;
    /// registerNumber   "Modbus Register" cut to its low 16 bits;
    /// parameterNumber  "ID" as a number;
    /// setup            0 for the factory setup, 1 to 4 for "Setup 1" to "Setup 4";
    /// subIndex         the number after the point in "ID";
    /// receiverHandle   where the response goes;
    /// dataType         the parameter's data-type code;
    /// value            the setup's value as a 64-bit number;
    /// valueText        the setup's value as text.
    CModbusParameterWriteRequestItem(std::string alias, std::uint8_t deviceAddress, std::uint16_t registerNumber,
                                     std::int32_t parameterNumber, std::uint8_t setup, std::uint16_t subIndex,
                                     ReceiverHandle receiverHandle, std::int32_t dataType, std::int64_t value,
                                     std::string valueText);

    const std::string& getAlias() const { return alias_; }
    std::uint8_t getDeviceAddress() const { return deviceAddress_; }
    std::uint16_t getRegister() const { return register_; }
    std::int32_t getParameterNumber() const { return parameterNumber_; }
    std::uint8_t getSetup() const { return setup_; }
    std::uint16_t getSubIndex() const { return subIndex_; }
    ReceiverHandle getReceiverHandle() const { return receiverHandle_; }
    std::int32_t getDataType() const { return dataType_; }
    std::int64_t getValue() const { return value_; }
    const std::string& getValueText() const { return valueText_; }

    /// Why the value must not be sent (a value that cannot say what it
    /// holds); empty for a value to send. A refused item is answered as a
    /// failed write with this text, without a word on the line.
    const std::string& getRefusal() const { return refusal_; }
    void setRefusal(std::string refusal) { refusal_ = std::move(refusal); }

private:
    std::string alias_;
    std::uint8_t deviceAddress_;
    std::uint16_t register_;
    std::int32_t parameterNumber_;
    std::uint8_t setup_;
    std::uint16_t subIndex_;
    ReceiverHandle receiverHandle_;
    std::int32_t dataType_;
    std::int64_t value_;
    std::string valueText_;
    std::string refusal_;
};

} // namespace comm

#pragma once

#include <cstdint>
#include <string>

#include "receiver_handle.h"

namespace comm {

/// One queued read of one setup of one parameter: what the worker needs to
/// read the value and to address the response. A plain value; queues keep
/// copies.
class CModbusParameterReadRequestItem {
public:
    /// The fields in their order:
    /// alias            the parameter's "DRIVE ALIAS" (its device folder's path);
    /// deviceAddress    the Modbus slave address;
    /// textFlag         1 when the value travels as text (data types 9, 11, 14, 18), else 0;
    /// parameterNumber  "ID" as a number (the part before a point); scan reads use it as a tag;
    /// registerNumber   "Modbus Register": table * 100000 + number;
    /// setup            0 for the factory setup, 1 to 4 for "Setup 1" to "Setup 4";
    /// receiverHandle   where the response goes;
    /// subIndex         the number after the point in "ID", 0 when there is none;
    /// dataType         the parameter's data-type code.
    CModbusParameterReadRequestItem(std::string alias, std::uint8_t deviceAddress, std::int32_t textFlag,
                                    std::int32_t parameterNumber, std::int32_t registerNumber, std::int32_t setup,
                                    ReceiverHandle receiverHandle, std::int32_t subIndex, std::int32_t dataType);
    CModbusParameterReadRequestItem(const CModbusParameterReadRequestItem&) = default;
    CModbusParameterReadRequestItem& operator=(const CModbusParameterReadRequestItem&) = default;
    virtual ~CModbusParameterReadRequestItem() = default;

    const std::string& getAlias() const { return alias_; }
    std::uint8_t getDeviceAddress() const { return deviceAddress_; }
    std::int32_t getTextFlag() const { return textFlag_; }
    std::int32_t getParameterNumber() const { return parameterNumber_; }
    std::int32_t getRegister() const { return register_; }
    std::int32_t getSetup() const { return setup_; }
    ReceiverHandle getReceiverHandle() const { return receiverHandle_; }
    std::int32_t getSubIndex() const { return subIndex_; }
    std::int32_t getDataType() const { return dataType_; }

private:
    std::string alias_;
    std::uint8_t deviceAddress_;
    std::int32_t textFlag_;
    std::int32_t parameterNumber_;
    std::int32_t register_;
    std::int32_t setup_;
    ReceiverHandle receiverHandle_;
    std::int32_t subIndex_;
    std::int32_t dataType_;
};

} // namespace comm

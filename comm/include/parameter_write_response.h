#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>

#include "modbus_parameter_write_request_item.h"
#include "parameter_response.h"

namespace comm {

/// The outcome of one write. The value text is the item's 64-bit value as an
/// unsigned decimal number (a float32 1.0 gives its bits, "1065353216").
class CParameterWriteResponse : public IParameterResponse {
public:
    /// sender is the class of the transport that performed the write; errorText
    /// the text of the final result code with its newline. The result code
    /// starts as 0 for a success and -1 otherwise until setResultCode.
    CParameterWriteResponse(const CModbusParameterWriteRequestItem& item, const std::type_info& sender, bool success,
                            std::string errorText);
    /// Copies every field.
    CParameterWriteResponse(const CParameterWriteResponse& other) = default;
    /// Takes every field but the sender and the result code.
    CParameterWriteResponse& operator=(const CParameterWriteResponse& other);
    ~CParameterWriteResponse() override = default;

    const std::type_info* getSender() const override { return sender_; }
    std::uint8_t getDeviceAddress() const override { return deviceAddress_; }
    std::int32_t getParameterNumber() const override { return parameterNumber_; }
    std::int32_t getSetup() const override { return setup_; }
    std::int32_t getSubIndex() const override { return subIndex_; }
    std::string getValueText() const override { return valueText_; }
    bool succeeded() const override { return success_; }
    ReceiverHandle getReceiverHandle() const override { return receiverHandle_; }
    void setReceiverHandle(ReceiverHandle handle) override { receiverHandle_ = handle; }

    const std::string& getAlias() const { return alias_; }
    /// The text of the final result code, ending with a newline.
    const std::string& getErrorText() const { return errorText_; }
    /// The final result code of the write (0 on success).
    std::int32_t getResultCode() const { return resultCode_; }
    void setResultCode(std::int32_t resultCode) { resultCode_ = resultCode; }
    /// Why the value was not sent (the error text without its newline) for a
    /// write refused before sending; empty for any other response.
    std::string getRefusal() const
    {
        if (resultCode_ != kWriteRefusedBeforeSending || errorText_.empty())
            return {};
        return errorText_.back() == '\n' ? errorText_.substr(0, errorText_.size() - 1) : errorText_;
    }

private:
    std::string alias_;
    const std::type_info* sender_;
    std::uint8_t deviceAddress_;
    std::int32_t parameterNumber_;
    std::string valueText_;
    std::int32_t setup_;
    std::int32_t subIndex_;
    ReceiverHandle receiverHandle_;
    bool success_;
    std::string errorText_;
    std::int32_t resultCode_;
};

} // namespace comm

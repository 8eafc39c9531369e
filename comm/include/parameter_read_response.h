#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>

#include "modbus_parameter_read_request_item.h"
#include "parameter_response.h"
#include "read_value_buffer.h"

namespace comm {

/// The outcome of one read. On success the value text is formed from the
/// read buffer by the item's data type: the text for strings (11), the date
/// text for dates and settling dates (14, 18), and the raw 64-bit value as an
/// unsigned decimal number for the numeric types 3 to 7, 12, 13, 15 and 16
/// (a float32 gives its 32 bits, so 1.0 gives "1065353216"; a 32-bit -1 gives
/// "4294967295"). Any other data type gives no text and no success.
class CParameterReadResponse : public IParameterResponse {
public:
    /// sender is the class of the transport that performed the read; errorText
    /// the text of the final result code with its newline.
    CParameterReadResponse(const CModbusParameterReadRequestItem& item, const ReadValueBuffer& buffer,
                           const std::type_info& sender, bool success, std::string errorText);
    /// Copies every field; the copy names CParameterReadResponse as its sender.
    CParameterReadResponse(const CParameterReadResponse& other);
    /// Takes every field but the sender.
    CParameterReadResponse& operator=(const CParameterReadResponse& other);
    ~CParameterReadResponse() override = default;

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
    /// True when the value travels as text (strings, dates) rather than as a number.
    bool isText() const { return textFlag_ != 0; }
    /// The text of the final result code, ending with a newline ("No error" on success).
    const std::string& getErrorText() const { return errorText_; }
    /// Replaces the value text (the identification read puts its text here).
    void setValueText(const std::string& text) { valueText_ = text; }

private:
    const std::type_info* sender_;
    std::string alias_;
    std::string valueText_;
    std::uint8_t deviceAddress_;
    std::int32_t textFlag_;
    std::int32_t parameterNumber_;
    std::int32_t setup_;
    std::int32_t subIndex_;
    ReceiverHandle receiverHandle_;
    bool success_;
    std::string errorText_;
};

} // namespace comm

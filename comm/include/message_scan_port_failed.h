#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>
#include <utility>

#include "imessage.h"

namespace comm {

/// A network scan ended because the driver's port failed (its device file is
/// gone or cannot be written): sent once, instead of a not-found message for
/// the address that failed and every address after it.
class CMessageScanPortFailed : public gui::IMessage {
public:
    CMessageScanPortFailed(const std::type_info& sender, std::int32_t deviceAddress, std::string reason)
        : sender_(&sender), deviceAddress_(deviceAddress), reason_(std::move(reason))
    {
    }

    /// The class of the driver that scanned.
    const std::type_info* getSender() const override { return sender_; }
    /// The address whose read found the port failed.
    std::int32_t getDeviceAddress() const { return deviceAddress_; }
    /// The port and why it failed: "Port COM1 (/dev/ttyUSB0): the device
    /// file /dev/ttyUSB0 does not exist".
    const std::string& getReason() const { return reason_; }

private:
    const std::type_info* sender_;
    std::int32_t deviceAddress_;
    std::string reason_;
};

} // namespace comm

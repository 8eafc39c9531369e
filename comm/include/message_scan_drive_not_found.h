#pragma once

#include <cstdint>
#include <typeinfo>

#include "imessage.h"

namespace comm {

/// A network scan had no valid answer from an address: sent by the scanning
/// driver to the receiver that started the scan.
class CMessageScanDriveNotFound : public gui::IMessage {
public:
    CMessageScanDriveNotFound(const std::type_info& sender, std::int32_t deviceAddress)
        : sender_(&sender), deviceAddress_(deviceAddress)
    {
    }

    /// The class of the driver that scanned.
    const std::type_info* getSender() const override { return sender_; }
    std::int32_t getDeviceAddress() const { return deviceAddress_; }

private:
    const std::type_info* sender_;
    std::int32_t deviceAddress_;
};

} // namespace comm

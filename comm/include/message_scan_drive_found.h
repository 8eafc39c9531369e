#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>

#include "imessage.h"

namespace comm {

/// A network scan found a device: sent by the scanning driver to the receiver
/// that started the scan, once per answering address. The six texts describe
/// the device; the driver fills text 1 with the device's type text and text 2
/// with its second identifying text.
class CMessageScanDriveFound : public gui::IMessage {
public:
    /// The texts come in the order 1, 2, 3, 5, 4, 6. A text 4 that reads
    /// "MEMORY OPTION" in any letter case is kept as "None".
    CMessageScanDriveFound(const std::type_info& sender, std::int32_t deviceAddress, std::string text1,
                           std::string text2, std::string text3, std::string text5, std::string text4,
                           std::string text6);

    /// The class of the driver that scanned.
    const std::type_info* getSender() const override { return sender_; }
    std::int32_t getDeviceAddress() const { return deviceAddress_; }
    const std::string& getText1() const { return text1_; }
    const std::string& getText2() const { return text2_; }
    const std::string& getText3() const { return text3_; }
    const std::string& getText4() const { return text4_; }
    const std::string& getText5() const { return text5_; }
    const std::string& getText6() const { return text6_; }

private:
    const std::type_info* sender_;
    std::int32_t deviceAddress_;
    std::string text1_;
    std::string text2_;
    std::string text3_;
    std::string text4_;
    std::string text5_;
    std::string text6_;
};

} // namespace comm

#pragma once

#include <cstdint>
#include <string>

/// What a meter says about itself in its Report Slave ID reply, split into the
/// fields of its identification text (see CFlowMeterIdentification). Filled by
/// the identification read, taken over by the meter's description object after
/// a successful check, and shown by the new-flow-meter dialog.
struct DeviceIdentification {
    std::uint8_t firstByte = 0;           ///< text field 1
    std::uint8_t secondByte = 0;          ///< text field 2
    std::uint8_t productCode = 0;         ///< text field 3, compared with the device code
    std::string firstText;                ///< not part of the text; stays empty
    std::string fourthField;              ///< text field 4 (reply bytes D12..D14 as one number)
    std::string manufacturerText;         ///< text field 5, the first device text
    std::string deviceText;               ///< text field 6, the second device text
    std::uint8_t deviceVersionMajor = 0;  ///< text field 7
    std::uint8_t deviceVersionMinor = 0;  ///< text field 8
    std::string optionModuleText;         ///< text field 9
    std::uint8_t optionModuleCode = 0;    ///< text field 10
    std::uint8_t optionVersionMajor = 0;  ///< text field 11
    std::uint8_t optionVersionMinor = 0;  ///< text field 12

    bool operator==(const DeviceIdentification&) const = default;
};

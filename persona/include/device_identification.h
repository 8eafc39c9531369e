#pragma once

#include <cstdint>
#include <string>

/// What a meter says about itself in its Report Slave ID: the twelve fields
/// of its identification text, parsed. Numbers are kept as bytes; texts as
/// they came (UTF-8).
struct DeviceIdentification {
    std::uint8_t firstByte = 0;          ///< field 1
    std::uint8_t secondByte = 0;         ///< field 2
    std::uint8_t productCode = 0;        ///< field 3
    std::string firstText;               ///< not part of the identification text; empty
    std::string fourthField;             ///< field 4
    std::string manufacturerText;        ///< field 5: the manufacturer's name
    std::string deviceText;              ///< field 6: the meter's name
    std::uint8_t deviceVersionMajor = 0; ///< field 7
    std::uint8_t deviceVersionMinor = 0; ///< field 8
    std::string optionModuleText;        ///< field 9
    std::uint8_t optionModuleCode = 0;   ///< field 10
    std::uint8_t optionVersionMajor = 0; ///< field 11
    std::uint8_t optionVersionMinor = 0; ///< field 12

    bool operator==(const DeviceIdentification&) const = default;
};

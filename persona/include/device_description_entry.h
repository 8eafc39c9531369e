#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace persona {

/// One description file of the description directory, as the scan for the
/// new-meter dialog sees it: the "[fileinfo]" keys it lists files by and,
/// for a meter, the option-module files that fit it.
struct CDeviceDescriptionEntry {
    /// The file's name without the directory.
    std::string fileName;
    /// "manufacturername", "Not defined" when missing.
    std::string manufacturerName;
    /// "devicename": the product name shown to the user, "Not defined" when
    /// missing.
    std::string deviceName;
    /// Low 8 bits of "codenumber"; a missing key gives 255.
    std::uint8_t codeNumber = 255;
    /// "version" with a one-digit minor widened ("2.5" becomes "2.05").
    std::string version;
    /// Meters only: the file names listed in "[optionmodules]", in file order.
    std::vector<std::string> optionModuleFiles;
    /// Meters only: "optionallwayspresent" holds a number, so the meter never
    /// comes without an option module.
    bool optionAlwaysPresent = false;

    bool operator==(const CDeviceDescriptionEntry&) const = default;
};

} // namespace persona

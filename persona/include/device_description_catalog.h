#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "device_description_entry.h"

namespace persona {

/// The meter and option-module descriptions installed in the description
/// directory, found by reading the "[fileinfo]" section of every file in it.
///
/// Files are taken in the order of their names, case ignored, so "first" and
/// "last" among entries mean the same on every machine. Files of another
/// device class, unreadable files and subdirectories are skipped.
class CDeviceDescriptionCatalog {
public:
    /// Nothing scanned: no directory, no entries.
    CDeviceDescriptionCatalog() = default;

    /// Forgets every entry and scans `directory` (see normalizeDirectory); a
    /// directory that is empty or cannot be listed gives no entries.
    void scan(const std::string& directory);

    /// The scanned directory, ending with "/", or empty.
    const std::string& getDirectory() const { return directory_; }
    /// Files of device class "flowmeter", in name order.
    const std::vector<CDeviceDescriptionEntry>& getFlowMeters() const { return flowMeters_; }
    /// Files of device class "optionmodule", in name order.
    const std::vector<CDeviceDescriptionEntry>& getOptionModules() const { return optionModules_; }

    /// The directory as a prefix for file names: "/" appended when missing;
    /// an empty text stays empty, so it never stands for the current
    /// directory.
    static std::string normalizeDirectory(std::string directory);

    /// A version text shorter than four characters gets a "0" at index 2, so
    /// "2.5" becomes "2.05"; a text shorter than two characters gets it at
    /// its end.
    static std::string widenVersionText(std::string version);

    /// Major (the number before the point) and minor (the number after it)
    /// of a version text, each read as atoi does and kept as its low 8 bits;
    /// a text without a point has minor 0.
    static std::pair<std::uint8_t, std::uint8_t> splitVersionText(const std::string& version);

private:
    void readFile(const std::string& fileName);

    std::string directory_;
    std::vector<CDeviceDescriptionEntry> flowMeters_;
    std::vector<CDeviceDescriptionEntry> optionModules_;
};

} // namespace persona

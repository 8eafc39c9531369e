#pragma once

#include <string>
#include <vector>

#include "parameter_block.h"

namespace persona {

/// What one device description file (a meter's or an option module's) says,
/// as read by readDescriptionFile. Texts are UTF-8 and trimmed; nothing is
/// interpreted beyond splitting lists. Reading a second file into the same
/// record appends to it.
struct CDeviceDescription {
    std::string version;     ///< [fileinfo] "version", e.g. "2.05"
    std::string deviceClass; ///< [fileinfo] "deviceclass": "flowmeter" or "optionmodule"
    std::string deviceName;  ///< [fileinfo] "devicename"
    std::string code;        ///< [fileinfo] "halverncode": the meter type's code text
    /// [fileinfo] "locales", one entry per locale name in file order; every
    /// name and text list of the file follows this order.
    std::vector<std::string> locales;
    /// [optionmodules] values of keys beginning with "mod": file names of
    /// option-module descriptions that fit this meter.
    std::vector<std::string> optionModuleFiles;
    std::string passwordParameter; ///< [specials] "passwordparameter": a parameter ID
    std::string unitParameter;     ///< [specials] "unitparameter": a parameter ID
    std::string codeParameter;     ///< [specials] "halverncode": a parameter ID
    /// One "0" per [groupnames] line (kept for the record's layout; unused).
    std::vector<std::string> groupIds;
    /// One entry per [groupnames] line: the group's names in locale order.
    /// An entry may be empty (a line with no names). A group's number is the
    /// position of its entry, counting from 0.
    std::vector<std::vector<std::string>> groupNames;
    std::vector<CParameterBlock> blocks; ///< parameter blocks in file order
    /// One message per line that was not accepted, e.g.
    /// "Unsupported key in a [specials] block: colour=red".
    std::vector<std::string> errors;

    bool operator==(const CDeviceDescription&) const = default;
};

} // namespace persona

#pragma once

#include <string>

namespace gui {

class IParameter;

/// What a parameter grid shows in place of a setup value that must be read
/// from the meter before it can be shown or written.
inline constexpr const char* kMaskedSetupText = "********";

/// Whether the grid column `caption` of `entry` is a masked setup cell: the
/// caption is "Setup " and a number, and that setup's first dependency flag
/// (read required) is set. A masked cell shows kMaskedSetupText and takes no
/// edit in either editing mode: the mask is no value, and the value behind
/// it is not known. A parameter without dependency flags for the setup is
/// not masked.
bool isMaskedSetup(IParameter& entry, const std::string& caption);

} // namespace gui

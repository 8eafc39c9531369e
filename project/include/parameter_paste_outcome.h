#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "setup_value_refused.h"

namespace gui {

/// One setup value a paste into a parameter folder set: the folder entry
/// (its index in the folder's parameter list), the setup number and whether
/// the text changed.
struct PastedEntryValue {
    std::size_t entry = 0;
    int setup = 0;
    bool changed = false;
};

/// What a paste of the program's clipboard into a parameter folder did, also
/// when it stopped at a refused value: the grid refreshes what was pasted and
/// shows the refusal.
struct ParameterPasteOutcome {
    /// The clipboard held parameter values and the folder takes them.
    bool pasted = false;
    /// Entries (proxies) the paste appended to the folder.
    std::size_t addedEntries = 0;
    /// The values set, in order, up to the refusal.
    std::vector<PastedEntryValue> values;
    /// The refused value where the paste stopped; none when it ran through.
    std::optional<SetupValueRefusal> refusal;
    /// The text of another error that stopped the paste (a parameter that
    /// cannot be found); empty when none did.
    std::string error;
    /// When values came from a meter of another type than the one they went
    /// to: the two types (CDriveFolder::getDeviceType); else both empty.
    std::string fromDeviceType;
    std::string intoDeviceType;

    /// Whether the project changed: an entry added or a value text changed.
    bool changedProject() const;
};

} // namespace gui

#pragma once

#include <locale>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "iparameter.h"
#include "setup_value_refused.h"

namespace gui {

/// The setup map of a paste from the program's clipboard: each of the
/// setups 1 to 4 onto itself.
std::map<int, int> identitySetupMap();

/// One setup value that a paste set: the target's setup number and whether
/// its value changed.
struct PastedSetupValue {
    int setup = 0;
    bool changed = false;
};

/// What a paste into one parameter did: the values it set, in order, and,
/// when it stopped at a refused value, that refusal.
struct SetupPasteOutcome {
    std::vector<PastedSetupValue> values;
    std::optional<SetupValueRefusal> refusal;
};

/// Copies setup values from `source` into `target`: for every setup k of
/// `setups` that `setupMap` maps to v, the value the source's "Setup k"
/// holds, named exactly (heldValueText, never the rounded text a cell shows),
/// goes into the target's "Setup v". A target without per-setup values
/// (hasSetups false) takes it into each of "Setup 1" to "Setup 4" that it
/// has, or, when one of them refuses it, into none (storeSharedSetupValue).
/// Each is checked as a typed text (readTypedValue) and the value it
/// names is stored; a text the check or the value
/// refuses ends the paste there, the refused setup keeping what it held and
/// the values set before it staying, and the outcome names the refusal. A
/// value that changed leaves the target out of step with its meter, as an
/// edit does. A source without "Setup k", or a per-setup target without
/// "Setup v", throws the parameter's lookup error.
SetupPasteOutcome tryPasteSetupValues(const std::map<int, int>& setupMap, const std::set<int>& setups,
                                      IParameter& source, IParameter& target, const std::locale& loc);

/// tryPasteSetupValues, throwing CSetupValueRefused (a std::range_error)
/// when it stopped at a refused value.
void pasteSetupValues(const std::map<int, int>& setupMap, const std::set<int>& setups, IParameter& source,
                      IParameter& target, const std::locale& loc);

} // namespace gui

#pragma once

#include <locale>
#include <map>
#include <set>

#include "iparameter.h"

namespace gui {

/// The setup map of a paste from the program's clipboard: each of the
/// setups 1 to 4 onto itself.
std::map<int, int> identitySetupMap();

/// Copies setup values from `source` into `target` as texts: for every setup
/// k of `setups` that `setupMap` maps to v, the text of the source's
/// "Setup k" goes into the target's "Setup v". A target without per-setup
/// values (hasSetups false) takes the text into each of "Setup 1" to
/// "Setup 4" that it has. A value its limits refuse throws the value's
/// std::range_error and ends the paste there; values set before stay. A
/// source without "Setup k", or a per-setup target without "Setup v",
/// throws the parameter's lookup error. A refused value is put back to
/// what it was before the error is passed on.
void pasteSetupValues(const std::map<int, int>& setupMap, const std::set<int>& setups, IParameter& source,
                      IParameter& target, const std::locale& loc);

} // namespace gui

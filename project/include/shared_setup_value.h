#pragma once

#include <optional>
#include <string>
#include <vector>

#include "property.h"
#include "typed_value_check.h"

namespace gui {

class IParameter;

/// Why a setup refused a value meant for every setup.
struct SharedSetupRefusal {
    /// 1 to 4.
    int setup = 0;
    /// The typed-value rule's message (or the value's own refusal).
    std::string reason;
};

/// One setup that took a value meant for every setup.
struct SharedSetupStored {
    int setup = 0;
    bool changed = false;
};

/// What storeSharedSetupValue did: every setup took the value, or none did.
struct SharedSetupStore {
    /// The first setup that refused the text; nothing was stored then.
    std::optional<SharedSetupRefusal> refusal;
    /// The setups that took the value, ascending.
    std::vector<SharedSetupStored> stored;

    bool changed() const;
};

/// A value for a parameter that keeps one value for all its setups
/// (hasSetups false; an older project may still give its setups limits of
/// their own): `text` is checked by the typed-value rule (storeTypedValue)
/// against each of "Setup 1" to "Setup 4" the parameter has, before any of
/// them is stored. One refusal refuses the whole value: no setup changes.
/// Otherwise each setup takes the value it accepted. A store that fails
/// after every check passed puts back what every setup held and passes the
/// failure on.
SharedSetupStore storeSharedSetupValue(IParameter& parameter, const std::string& text);

/// Whether "Setup 1" already holds what `text` names (a text, list item or
/// date in any letter case): an edit of a parameter without per-setup values
/// then changes nothing. False when the rule refuses the text.
bool setupOneHolds(IParameter& parameter, const std::string& text);

/// The text that names `value` exactly for a setup shaped as `setup` (the
/// setup whose check accepted it): a text as it is, a number with every
/// digit the setup's value keeps of it (heldValueText).
std::string typedValueText(const TypedValue& value, const CProperty& setup);

/// The message of a refusal, for a box: "<Setup n> refuses this value, so
/// no setup takes it:" and the reason on the lines below.
std::string sharedSetupRefusalText(const SharedSetupRefusal& refusal);

} // namespace gui

/*
 * Puts one text into all the setups a parameter has, or into none, and offers the comparison and
 * wording that go with it. Storing runs in two passes: the first collects an accepted value from
 * each setup and leaves at the first refusal, the second stores the collected values.
 */
#include "shared_setup_value.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>

#include "application_locale.h"
#include "iparameter.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {

namespace {

constexpr int kSetupCount = 4;

std::string setupName(int setup)
{
    return "Setup " + std::to_string(setup);
}

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

/// A setup that accepted the text, with the value it accepted.
struct CheckedSetup {
    int setup;
    CProperty* property;
    TypedValue value;
};

} // namespace

bool SharedSetupStore::changed() const
{
    return std::any_of(stored.begin(), stored.end(), [](const SharedSetupStored& setup) { return setup.changed; });
}

SharedSetupStore storeSharedSetupValue(IParameter& parameter, const std::string& text)
{
    const std::locale loc = applicationLocale();
    SharedSetupStore result;
    std::vector<CheckedSetup> checked;
    for (int setup = 1; setup <= kSetupCount; ++setup) {
        // A parameter may have fewer than four setups; the ones it lacks are skipped, not refused.
        if (!parameter.hasProperty(setupName(setup)))
            continue;
        CProperty& property = parameter.getProperty(setupName(setup), loc);
        TypedValueStore reading;
        try {
            reading = storeTypedValue(parameter, property, text);
        } catch (const std::runtime_error& error) {
            // A limit that cannot be read (a link whose parameter is gone):
            // no value can be checked against it.
            result.refusal = SharedSetupRefusal{setup, error.what()};
            return result;
        }
        if (!reading.verdict.accepted) {
            // If Setup 3 refuses after 1 and 2 accepted, the result holds this refusal and no
            // stored entries.
            result.refusal = SharedSetupRefusal{setup, reading.verdict.message};
            return result;
        }
        checked.push_back({setup, &property, std::move(reading.value)});
    }
    // Copies taken before the second pass let a failure halfway through put every setup back
    // before the exception goes on to the caller.
    std::vector<CProperty> before;
    before.reserve(checked.size());
    for (const CheckedSetup& setup : checked)
        before.push_back(*setup.property);
    try {
        for (const CheckedSetup& setup : checked)
            result.stored.push_back({setup.setup, storeTypedValueInto(setup.value, *setup.property)});
    } catch (...) {
        for (std::size_t i = 0; i < checked.size(); ++i)
            *checked[i].property = before[i];
        throw;
    }
    return result;
}

bool setupOneHolds(IParameter& parameter, const std::string& text)
{
    CProperty& first = parameter.getProperty(setupName(1), applicationLocale());
    const TypedValueStore reading = storeTypedValue(parameter, first, text);
    if (!reading.verdict.accepted || !reading.accepted)
        return false;
    // Text is compared without regard to case, so "on" equals "ON"; other values are compared as
    // values, not by their spelling.
    if (reading.value.isText())
        return equalsIgnoringCase(reading.value.textValue(), first.getString());
    return holdsSameValue(*reading.accepted, first);
}

std::string typedValueText(const TypedValue& value, const CProperty& setup)
{
    if (value.isText())
        return value.textValue();
    // The value goes into a copy, so its text is formed as this setup would hold it while the
    // setup itself stays unchanged.
    CProperty probe(setup);
    storeTypedValueInto(value, probe);
    return heldValueText(probe);
}

std::string sharedSetupRefusalText(const SharedSetupRefusal& refusal)
{
    std::string text = loadResourceString(str::kSetupRefusesSharedValue);
    const std::size_t at = text.find("%s");
    // A pattern without "%s" is kept as it is; the reason still follows on its own line.
    if (at != std::string::npos)
        text.replace(at, 2, setupName(refusal.setup));
    return text + "\n" + refusal.reason;
}

} // namespace gui

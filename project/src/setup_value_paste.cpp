#include "setup_value_paste.h"

#include <stdexcept>
#include <string>

#include "property.h"
#include "shared_setup_value.h"
#include "string_ids.h"
#include "string_table.h"
#include "typed_value_check.h"

namespace gui {
namespace {

constexpr int kSetupCount = 4;

std::string setupName(int setup)
{
    return "Setup " + std::to_string(setup);
}

std::string textOr(IParameter& parameter, const char* name, const std::locale& loc)
{
    try {
        return parameter.getProperty(name, loc).getString();
    } catch (const std::exception&) {
        return {};
    }
}

/// Pastes one text into one setup property of the target, or records why not.
class SetupWriter {
public:
    SetupWriter(IParameter& target, const std::locale& loc, SetupPasteOutcome& outcome)
        : target_(target), loc_(loc), outcome_(outcome)
    {
    }

    /// False when the text was refused (the outcome then holds the refusal).
    bool write(int setup, const std::string& text)
    {
        CProperty& property = target_.getProperty(setupName(setup), loc_);
        if (!property.hasValue()) {
            property.setString(text); // reports the missing value
            return true;
        }
        TypedValueReading reading;
        try {
            reading = readTypedValue(target_, property, text);
        } catch (const std::exception& error) {
            // A limit that cannot be read (a link to a parameter that is
            // gone): no value can be checked against it.
            return refuse(setup, text, error.what());
        }
        if (!reading.verdict.accepted)
            return refuse(setup, text, reading.verdict.message);
        bool changed = false;
        try {
            changed = storeTypedValueInto(reading.value, property);
        } catch (const std::range_error&) {
            return refuse(setup, text, loadResourceString(str::kErrorSettingValue));
        }
        noteStored(setup, changed);
        return true;
    }

    /// A parameter without per-setup values takes the text into every setup
    /// it has, or into none.
    bool writeEverySetup(const std::string& text)
    {
        const SharedSetupStore store = storeSharedSetupValue(target_, text);
        if (store.refusal)
            return refuse(store.refusal->setup, text, store.refusal->reason);
        for (const SharedSetupStored& stored : store.stored)
            noteStored(stored.setup, stored.changed);
        return true;
    }

private:
    // A pasted value is an edit: the meter holds another value until it is
    // written (or read again).
    void noteStored(int setup, bool changed)
    {
        outcome_.values.push_back({setup, changed});
        if (changed)
            target_.setSynchronized(false);
    }

    bool refuse(int setup, const std::string& text, std::string reason)
    {
        outcome_.refusal = SetupValueRefusal{textOr(target_, "ID", loc_), textOr(target_, "Name", loc_), setup, text,
                                             std::move(reason)};
        return false;
    }

    IParameter& target_;
    const std::locale& loc_;
    SetupPasteOutcome& outcome_;
};

} // namespace

std::map<int, int> identitySetupMap()
{
    std::map<int, int> map;
    for (int setup = 1; setup <= kSetupCount; ++setup)
        map.emplace(setup, setup);
    return map;
}

SetupPasteOutcome tryPasteSetupValues(const std::map<int, int>& setupMap, const std::set<int>& setups,
                                      IParameter& source, IParameter& target, const std::locale& loc)
{
    SetupPasteOutcome outcome;
    SetupWriter writer(target, loc, outcome);
    for (const int setup : setups) {
        const auto mapped = setupMap.find(setup);
        if (mapped == setupMap.end())
            continue;
        // The value itself, never the cell's rounded text of it.
        const std::string text = heldValueText(source.getProperty(setupName(setup), loc));
        const bool written = target.hasSetups() ? writer.write(mapped->second, text) : writer.writeEverySetup(text);
        if (!written)
            break;
    }
    return outcome;
}

void pasteSetupValues(const std::map<int, int>& setupMap, const std::set<int>& setups, IParameter& source,
                      IParameter& target, const std::locale& loc)
{
    SetupPasteOutcome outcome = tryPasteSetupValues(setupMap, setups, source, target, loc);
    if (outcome.refusal)
        throw CSetupValueRefused(std::move(*outcome.refusal));
}

} // namespace gui

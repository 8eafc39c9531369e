#include "setup_value_paste.h"

#include <stdexcept>
#include <string>

#include "property.h"

namespace gui {
namespace {

constexpr int kSetupCount = 4;

std::string setupName(int setup)
{
    return "Setup " + std::to_string(setup);
}

// Sets the property's text. The value classes keep a refused number before
// they throw, so the old value is put back first: a refused value must never
// stay shown as good.
void setTextOrKeep(CProperty& property, const std::string& text)
{
    if (!property.hasValue()) {
        property.setString(text); // reports the missing value
        return;
    }
    const CProperty before = property;
    try {
        property.setString(text);
    } catch (const std::range_error&) {
        property = before;
        throw;
    }
}

// Every setup property the target has: a parameter without per-setup values
// need not carry all four.
void setEverySetup(IParameter& target, const std::string& text, const std::locale& loc)
{
    for (int setup = 1; setup <= kSetupCount; ++setup) {
        const std::string name = setupName(setup);
        if (target.hasProperty(name))
            setTextOrKeep(target.getProperty(name, loc), text);
    }
}

} // namespace

std::map<int, int> identitySetupMap()
{
    std::map<int, int> map;
    for (int setup = 1; setup <= kSetupCount; ++setup)
        map.emplace(setup, setup);
    return map;
}

void pasteSetupValues(const std::map<int, int>& setupMap, const std::set<int>& setups, IParameter& source,
                      IParameter& target, const std::locale& loc)
{
    for (const int setup : setups) {
        const auto mapped = setupMap.find(setup);
        if (mapped == setupMap.end())
            continue;
        const std::string text = source.getProperty(setupName(setup), loc).getString();
        if (target.hasSetups())
            setTextOrKeep(target.getProperty(setupName(mapped->second), loc), text);
        else
            setEverySetup(target, text, loc);
    }
}

} // namespace gui

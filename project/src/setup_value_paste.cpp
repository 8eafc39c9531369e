#include "setup_value_paste.h"

#include <string>

#include "property.h"

namespace gui {
namespace {

constexpr int kSetupCount = 4;

std::string setupName(int setup)
{
    return "Setup " + std::to_string(setup);
}

// Every setup property the target has: a parameter without per-setup values
// need not carry all four.
void setEverySetup(IParameter& target, const std::string& text, const std::locale& loc)
{
    const std::map<std::string, CProperty> properties = target.getProperties();
    for (int setup = 1; setup <= kSetupCount; ++setup) {
        const std::string name = setupName(setup);
        if (properties.count(name) != 0)
            target.getProperty(name, loc).setString(text);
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
            target.getProperty(setupName(mapped->second), loc).setString(text);
        else
            setEverySetup(target, text, loc);
    }
}

} // namespace gui

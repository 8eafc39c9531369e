#include "string_table.h"

#include <cstddef>
#include <string_view>
#include <unordered_map>

namespace {

struct StringEntry {
    unsigned int id;
    std::string_view text;
};

// The program's own texts by string id. Keep each subsystem's ids together
// under its heading, in ascending order within the group; an id that appears
// twice stops the build.
constexpr StringEntry kStrings[] = {
    // Parameter model: locale and property names.
    {33167, "english"},
    {33168, "Name"},
    {33169, "ID"},
    {33170, "Setup"},
    {33171, "Factory Setup"},
    {33172, "Unit"},
    {33188, "Min"},
    {33189, "Max"},
    {33190, "Description"},

    // Communication: network scan.
    {33051, "None"},
    {33187, "Brisa Tarvo"},

    // Report printing.
    {33138, "Could not acquire device context"},
    {33165, "Page"},

    // Application shell: About box and application title.
    {33058, "Calvora version"},
    {57344, "Calvora"},
};

constexpr bool idsAreUnique()
{
    for (std::size_t i = 0; i < std::size(kStrings); ++i)
        for (std::size_t j = i + 1; j < std::size(kStrings); ++j)
            if (kStrings[i].id == kStrings[j].id)
                return false;
    return true;
}
static_assert(idsAreUnique(), "a string id appears twice in the string table");

const std::unordered_map<unsigned int, std::string_view>& table()
{
    static const std::unordered_map<unsigned int, std::string_view> map = [] {
        std::unordered_map<unsigned int, std::string_view> m;
        for (const auto& entry : kStrings)
            m.emplace(entry.id, entry.text);
        return m;
    }();
    return map;
}

} // namespace

std::string loadResourceString(unsigned int id)
{
    const auto& map = table();
    const auto it = map.find(id);
    return it == map.end() ? std::string() : std::string(it->second);
}

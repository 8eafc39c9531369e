#pragma once

// A project file of one meter whose one parameter holds many text
// properties, listed in ascending or descending name order. Files the
// program writes list a parameter's properties by name; a file edited by
// hand, damaged or made to hurt may list them in any order, and must open
// as fast and into the same tree.

#include <cstdio>
#include <string>

namespace calvora_bench {

// "Property 000042"; the names sort as their numbers do.
inline std::string propertyName(int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "Property %06d", index);
    return name;
}

// The text the property of `index` holds.
inline std::string propertyText(int index)
{
    return "Text " + std::to_string(index);
}

// The whole file: the version, the project folder, and in it one meter
// ("Meter 1", address 5, no description) with one parameter of `count`
// properties, each a text set by the user, and no folders below the meter.
inline std::string propertyOrderProject(int count, bool descending)
{
    std::string file = "1\tCProjectFolder\tProject\t1\t1\t";
    // The meter: name, address, expanded; driver, flow meter; the eight
    // texts and nine numbers of its description's descriptor; password,
    // code and unit IDs, code value, code present, limits read.
    file += "CProjectDriveFolder\tMeter 1\t5\t0\t0\t1\t";
    file += "order_meter.dsc\t\tOrder meter\tNone\t\t\tOstra\t\t1\t0\t1\t0\t0\t0\t0\t0\t0\t";
    file += "\t\t\t\t0\t0\t";
    // One parameter: access, group, setups, data type, address, driver,
    // four selection flags, no dependencies, then its properties.
    file += "1\t0\t0\t1\t11\t5\t0\t0\t0\t0\t0\t0\t" + std::to_string(count) + "\t";
    for (int k = 0; k < count; ++k) {
        const int index = descending ? count - 1 - k : k;
        const std::string text = propertyText(index);
        file += "1\t1\t" + propertyName(index) + "\tCPropertyStringValue\t1\tEnglish\t" + text + "\t" + text + "\t";
    }
    // The meter's two reserved texts and its address again; no child folders.
    file += "\t\t5\t0\t";
    return file;
}

} // namespace calvora_bench

/*
 * Holds the program's own texts in a constant array and hands them out by numeric id. Repeated ids
 * are caught while compiling; the first lookup builds a hash map over the array, and later lookups
 * reuse it. loadResourceString copies one text out, and formatResourceString takes such a copy and
 * fills its %s places from left to right, so the table itself is never altered. Some texts also
 * hold %d places, which pass through here unfilled.
 */
#include "string_table.h"

#include <cstddef>
#include <string_view>
#include <unordered_map>

namespace {

// Both members are usable in constant expressions, which lets kStrings be constexpr and
// idsAreUnique read it during compilation. The rows are initialised by position, so the order of
// the members must match the rows: id first, then text.
struct StringEntry {
    // Looked up by value, so ids may have gaps and the groups may come in any order.
    unsigned int id;
    // Views a string literal, which lives as long as the program. Text built at run time would not
    // do here, because table() copies the view and not the characters. The order of the %s places
    // is part of a row's meaning: texts are inserted by position, so a reworded row must keep its
    // places in the same order.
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

    // Parameter grid: edits and device responses.
    {116, "Maybe Password must be re-enter or is wrong, or the parameter is protected and a hardware lock tool must be "
          "installed to access the data."},
    {117, "min"},
    {33072, "Error setting value!"},
    {33094, " Error reading Parameter Number %d Setup %d from Drive %d"},
    {33199, "Error writing parameter number %d for device %d"},
    {39591, "Not shown: scale 0"},
    {39592, "This value cannot be set: its scale factor (%s) is 0."},
    {39593, "The parameter cannot hold %s exactly. Nearest values: %s."},
    {39594, "Error reading parameter number %s: its scale factor (%s) is 0, so the value read was not stored."},
    {39595, "Error reading parameter number %s: the value %s read is not on its steps of %s (nearest: %s), so it was "
            "not stored."},
    {39596, "Parameter number %s was not written: its scale factor (%s) is 0."},
    {39597, "Enter a day and a month such as \"15. June\" (\"Marts\" for March, February with 29 days), or a date "
            "from 2000-01-01T00:00:00 to 2037-12-31T23:59:59."},
    {39620, "Enter only numeric values."},
    {39621, "Enter number between Max and Min limit."},
    {39622, "Use \".\" as the decimal point."},
    {39623, "Enter no control characters (such as a tab or a line end)."},
    {39624, "Enter a date from 2000-01-01T00:00:00 to 2037-12-31T23:59:59."},
    {39625, "Enter at most %s characters."},
    {39626, "%s to %s"},
    {39627, "Parameter number %s was not written: its settling date names no day of the year."},

    // Parameter grids: reading and writing selected cells.
    {32958, "Reading from device . . ."},
    {33179, "Writing to Device. . ."},
    {33180, "Reading from device..."},
    {33181, "Reading done"},
    {33182, "Writing done"},
    {33202, "Connection to the device faled"},
    {34591, "The selected rows belong to the meters %s, which share address %d on %s: a request cannot tell them "
            "apart. Read one of them at a time."},
    {34592, "The selected rows belong to the meters %s, which share address %d on %s: a request cannot tell them "
            "apart. Write one of them at a time."},
    {34593, "the infrared link"},
    {34594, "the Modbus RTU line"},
    {34595, "%s refuses this value, so no setup takes it:"},

    // Read from Device and Write to Device: progress titles, failure lines and
    // the settings section and entry of the failure count.
    {32959, "Writing to device . . ."},
    {33086, "Error reading parameter number %d from device %d"},
    {33088, "No Of Failures"},
    {33089, "Options"},
    {33156, "Error writing parameter number %d for device %d"},

    // Read from Device and Write to Device: the program's own closing lines.
    {34600, "%d parameters were read, %d were not read."},
    {34601, "%d parameters were written, %d were not written."},
    {34602, "The configuration code was sent."},
    {34603, "The configuration code was not sent."},
    {34604, "Write Changed Parameters: %d changed parameters were written, %d were not written."},
    {34605, "The password and the configuration code were not sent: a password-protected meter takes changes only "
            "from Write All Parameters (Tools > Options > Write to Drive(s)...)."},
    {34606, "The password was not sent: a password-protected meter takes changes only from Write All Parameters "
            "(Tools > Options > Write to Drive(s)...)."},
    {34607, "The configuration code was not sent: Write All Parameters (Tools > Options > Write to Drive(s)...) "
            "sends it."},
    {34608, "%d parameters were not written because their factory setup was never read. To read it, choose Read "
            "Factory Setup in Tools > Options > Read From Drives..., select their cells in a parameter window and use "
            "Tools > Read Selected Params... (Read from Device does not read the factory setup)."},
    {34609, "No value differs from its factory setup."},
    {34610, "No parameter was written."},
    {34611, "Meter \"%s\" at address %d:"},

    // Read and write option dialogs: the read mode's texts.
    {33090, "Read From Drives ..."},
    {33091, "Read Option"},
    {33092, "Read Factory Setup"},
    {33093, "Read All Parameters"},

    // Project tree: folder names.
    {33054, "All Parameters"},

    // Document, context menus and copy and paste of folders.
    {32956, "Copy"},
    {33053, "Network"},
    {33102, "Could not write to the drive. Invalid drive address."},
    {33105, "Operation canceled by the user."},
    {33114, "An error occured while loading the project file.  The version of the file may be incompatiable, or the "
            "file may be corrupt."},
    {33123, "Project"},
    {33125, "Select a Tessel project file to Import"},
    {33126, "Tessel Project Files"},
    {33127, "Error in importing the project file"},
    {33150, "File Folder"},
    {33153, "Parameter Folder"},
    {33154, "&New"},
    {33155, "Show Device Aliases"},
    {33166, "Could not read from the drive. Invalid drive address."},
    {33174, "Flow Meter"},
    {33073, "A folder with that name already exists, please select another name"},
    {33175, "New Flow Meter"},
    {33176, "Name cannot be empty."},
    {33200, "Flow Meter Properties"},
    {33184, "Device Folder"},

    // Communication: network scan.
    {33051, "None"},
    {33187, "Brisa Tarvo"},
    {33052, "Scanning for Devicies . . ."},
    {33183, "Warning! Device at address %d is not present"},
    {34612, "%s. The scan stopped at address %d."},

    // Export of parameters and the device aliases dialog ("N/A" is with the reports).
    {33097, "No."},
    {33099, "Driver Name"},
    {33100, "Address"},
    {33185, "Device Name"},
    {33186, "Device Path"},
    {33204, "No folder selected!"},

    // The program's own texts: projects and their folders.
    {34650, "It is not a file: a named pipe or a device cannot be opened as a project."},
    {34651, "Parameters cannot be pasted into \"%s\": it is not below a meter. Paste them into a parameter folder "
            "of your own below a meter (New > Parameter Folder)."},
    {34652, "The values were copied from a meter of type \"%s\" into one of type \"%s\", by parameter number: check "
            "them, the same number may mean another parameter there."},
    {34653, "Delete the file folder \"%s\" with its %s? The linked files themselves stay."},
    {34654, "Delete the parameter folder \"%s\" with all it holds? The meter's parameters themselves stay."},
    {34655, "The file could not be printed. The printing command \"%s\" reported: %s"},

    // Report printing.
    {33062, "N/A"},
    {33079, "Communication Option:"},
    {33085, "Parameter Group:"},
    {33115, "Manufacturer name: "},
    {33138, "Could not acquire device context"},
    {33139, "Wenlo Project (BR Tarvo edition) -- "},
    {33140, "Printer wouldn't initalize"},
    {33141, "Could not start page"},
    {33142, "No folder selected!"},
    {33159, "Optional module version: "},
    {33165, "Page"},
    {33191, "Device name: "},
    {33192, "Device version: "},
    {33193, "Device Address: None"},
    {33194, "Device Address: %d"},

    // Tree view, folder lists and device page.
    {33055, "Software Version"},
    {33056, "Optional module name: "},
    {33063, "You cannot rename this folder type."},
    {33064, "You must enter a valid name."},
    {33065, "Cannot rename %s. The folder with the same name already exists."},
    {33066, "Insert a Link to the project"},
    {33067, "Too many files selected for linking.  Please try again, selecting  fewer files."},
    {33068, "A link to %s already exists."},
    {33069, "%s is a shortcut and cannot be linked."},
    {33070, "%s could not be linked."},
    {33131, "The operating system is out of memory or resources."},
    {33132, "The specified file could not be located"},
    {33133, "Access to the specified file was denied"},
    {33134, "Sharing violation while opening the specified file"},
    {33135, "File could not be launched, verify that a program is associated with files of this type"},
    {33160, "File Name"},
    {33161, "Type"},
    {33162, "Size"},
    {33163, "Location"},
    {33164, "All Files"},
    {33197, "Address"},
    {33198, "Device Type"},

    // Application shell: About box and application title.
    {33058, "Calvora version"},
    {57344, "Calvora"},
};

// Compares each pair of rows once, since j starts just after i. The work grows with the square of
// the table: 200 rows mean up to 19,900 comparisons, all spent in the build because only the
// static_assert calls it. Only ids must differ; texts may repeat, as "Address" does under 33100
// and 33197.
constexpr bool idsAreUnique()
{
    for (std::size_t i = 0; i < std::size(kStrings); ++i)
        for (std::size_t j = i + 1; j < std::size(kStrings); ++j)
            if (kStrings[i].id == kStrings[j].id)
                return false;
    return true;
}
// Without this check a repeated id would go unnoticed: emplace in table() keeps the first row of
// an id and drops later ones, so the second text could never be shown.
static_assert(idsAreUnique(), "a string id appears twice in the string table");

// The map is const once built, so threads can read it at the same time without a lock.
const std::unordered_map<unsigned int, std::string_view>& table()
{
    // Built on the first call, and the language makes other threads that arrive meanwhile wait
    // until it is complete. As kStrings is a compile-time constant, even a lookup made during the
    // start-up of another source finds it ready.
    static const std::unordered_map<unsigned int, std::string_view> map = [] {
        std::unordered_map<unsigned int, std::string_view> m;
        // Copies the id and the view only; the characters stay in the literals.
        for (const auto& entry : kStrings)
            m.emplace(entry.id, entry.text);
        return m;
    }();
    return map;
}

} // namespace

// Returns a copy the caller may change freely, as formatResourceString does. No row has an empty
// text, so an empty result means that the id is not in the table.
std::string loadResourceString(unsigned int id)
{
    const auto& map = table();
    const auto it = map.find(id);
    return it == map.end() ? std::string() : std::string(it->second);
}

// Only "%s" is a place; no other printf rule applies, and numbers must come in already formatted
// as text. For 39626, "%s to %s", with "5" and "10": the first place is at 0, giving "5 to %s" and
// from = 1; the next is found at 5, giving "5 to 10". With too few texts the remaining places stay
// visible as "%s", and surplus texts are ignored. An unknown id gives an empty result whatever is
// passed.
std::string formatResourceString(unsigned int id, const std::vector<std::string>& texts)
{
    std::string text = loadResourceString(id);
    std::size_t from = 0;
    for (const std::string& inserted : texts) {
        const std::size_t at = text.find("%s", from);
        // With no place left, none of the remaining texts can be inserted either. The search may
        // start right at the end of the text, which simply finds nothing.
        if (at == std::string::npos)
            break;
        // The 2 is the length of "%s".
        text.replace(at, 2, inserted);
        // Continues behind the inserted text, so a "%s" within it is not taken for a place. If
        // 34655 is given the command "lpr %s", the report still lands after "reported:" and not
        // inside the command.
        from = at + inserted.size();
    }
    return text;
}

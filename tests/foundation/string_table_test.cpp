/*
 * Pins the program's string table against a quoted copy and checks how placeholders in those texts
 * are filled. The first test looks up each quoted id and compares the whole text, so a change of
 * wording must be made in the table and in the list together. The other tests cover ids that have
 * no text and the filling of "%s" from a list of texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "string_table.h"

namespace {

// The program's texts with their string ids, exactly as the program shows
// them: misspellings, doubled blanks and trailing blanks included.
const std::vector<std::pair<unsigned int, std::string>> kQuotedTexts = {
    {116, "Maybe Password must be re-enter or is wrong, or the parameter is protected and a hardware lock tool must be "
          "installed to access the data."},
    {117, "min"},
    {32956, "Copy"},
    {32958, "Reading from device . . ."},
    {32959, "Writing to device . . ."},
    {33051, "None"},
    {33052, "Scanning for Devicies . . ."},
    {33053, "Network"},
    {33054, "All Parameters"},
    {33055, "Software Version"},
    {33056, "Optional module name: "},
    {33058, "Calvora version"},
    {33062, "N/A"},
    {33063, "You cannot rename this folder type."},
    {33064, "You must enter a valid name."},
    {33065, "Cannot rename %s. The folder with the same name already exists."},
    {33066, "Insert a Link to the project"},
    {33067, "Too many files selected for linking.  Please try again, selecting  fewer files."},
    {33068, "A link to %s already exists."},
    {33069, "%s is a shortcut and cannot be linked."},
    {33070, "%s could not be linked."},
    {33072, "Error setting value!"},
    {33073, "A folder with that name already exists, please select another name"},
    {33079, "Communication Option:"},
    {33085, "Parameter Group:"},
    {33086, "Error reading parameter number %d from device %d"},
    {33088, "No Of Failures"},
    {33089, "Options"},
    {33090, "Read From Drives ..."},
    {33091, "Read Option"},
    {33092, "Read Factory Setup"},
    {33093, "Read All Parameters"},
    {33094, " Error reading Parameter Number %d Setup %d from Drive %d"},
    {33097, "No."},
    {33099, "Driver Name"},
    {33100, "Address"},
    {33102, "Could not write to the drive. Invalid drive address."},
    {33105, "Operation canceled by the user."},
    {33114, "An error occured while loading the project file.  The version of the file may be incompatiable, or the "
            "file may be corrupt."},
    {33115, "Manufacturer name: "},
    {33123, "Project"},
    {33125, "Select a Tessel project file to Import"},
    {33126, "Tessel Project Files"},
    {33127, "Error in importing the project file"},
    {33131, "The operating system is out of memory or resources."},
    {33132, "The specified file could not be located"},
    {33133, "Access to the specified file was denied"},
    {33134, "Sharing violation while opening the specified file"},
    {33135, "File could not be launched, verify that a program is associated with files of this type"},
    {33138, "Could not acquire device context"},
    {33139, "Wenlo Project (BR Tarvo edition) -- "},
    {33140, "Printer wouldn't initalize"},
    {33141, "Could not start page"},
    {33142, "No folder selected!"},
    {33150, "File Folder"},
    {33153, "Parameter Folder"},
    {33154, "&New"},
    {33155, "Show Device Aliases"},
    {33156, "Error writing parameter number %d for device %d"},
    {33159, "Optional module version: "},
    {33160, "File Name"},
    {33161, "Type"},
    {33162, "Size"},
    {33163, "Location"},
    {33164, "All Files"},
    {33165, "Page"},
    {33166, "Could not read from the drive. Invalid drive address."},
    {33167, "english"},
    {33168, "Name"},
    {33169, "ID"},
    {33170, "Setup"},
    {33171, "Factory Setup"},
    {33172, "Unit"},
    {33174, "Flow Meter"},
    {33175, "New Flow Meter"},
    {33176, "Name cannot be empty."},
    {33179, "Writing to Device. . ."},
    {33180, "Reading from device..."},
    {33181, "Reading done"},
    {33182, "Writing done"},
    {33183, "Warning! Device at address %d is not present"},
    {33184, "Device Folder"},
    {33185, "Device Name"},
    {33186, "Device Path"},
    {33187, "Brisa Tarvo"},
    {33188, "Min"},
    {33189, "Max"},
    {33190, "Description"},
    {33191, "Device name: "},
    {33192, "Device version: "},
    {33193, "Device Address: None"},
    {33194, "Device Address: %d"},
    {33197, "Address"},
    {33198, "Device Type"},
    {33199, "Error writing parameter number %d for device %d"},
    {33200, "Flow Meter Properties"},
    {33202, "Connection to the device faled"},
    {33204, "No folder selected!"},
    {57344, "Calvora"},
};

// The check runs from the list to the table, so a new table entry is covered once it is quoted
// above. Lookup leaves placeholders as they are: 33065 must come back with its "%s" still in
// place.
TEST(StringTable, HoldsEveryQuotedTextExactly)
{
    // Some ids carry the same text, such as 33100 and 33197 with "Address". Each is looked up on
    // its own, and the id in the message tells which one failed.
    for (const auto& [id, text] : kQuotedTexts)
        EXPECT_EQ(loadResourceString(id), text) << "string " << id;
}

TEST(StringTable, UnknownIdGivesEmptyText)
{
    // The lowest and the highest unsigned value are tried. A missing id gives an empty string
    // rather than an exception, so a caller that needs a text has to test for empty itself.
    EXPECT_EQ(loadResourceString(0), "");
    EXPECT_EQ(loadResourceString(4294967295U), "");
}

} // namespace

// Each "%s" takes the next text in turn; a text that holds "%s" itself is not
// filled again, "%s" left over stay, and texts beyond the last "%s" are unused.
TEST(StringTable, FormatFillsEachPlaceholderOnceInTurn)
{
    // The texts are a list because their number may differ from the number of placeholders, in
    // either direction.
    struct Case {
        unsigned int id;
        std::vector<std::string> texts;
        std::string expected;
    };
    // The expected results repeat the wording of 33065 and 33069, so rewording either text means
    // changing these rows as well as the list above. With 33065, which has one "%s", the list
    // {"A", "B"} uses "A" and drops "B", while an empty list leaves the "%s" visible. Id 0 has no
    // text and therefore no placeholder, so "lost" appears nowhere.
    const Case cases[] = {
        {33065, {"Site"}, "Cannot rename Site. The folder with the same name already exists."},
        {33065, {"%s"}, "Cannot rename %s. The folder with the same name already exists."},
        {33065, {}, "Cannot rename %s. The folder with the same name already exists."},
        {33065, {"A", "B"}, "Cannot rename A. The folder with the same name already exists."},
        {33069, {"x.lnk"}, "x.lnk is a shortcut and cannot be linked."},
        {0, {"lost"}, ""},
    };
    for (const Case& c : cases) {
        // Four rows use the same id, so the trace narrows a failure to the id, and the expected
        // text then tells the row.
        SCOPED_TRACE(c.id);
        EXPECT_EQ(formatResourceString(c.id, c.texts), c.expected);
    }
}

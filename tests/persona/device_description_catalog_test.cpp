// The scan of the description directory that the new-meter dialog lists.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "description_directory.h"
#include "device_description_catalog.h"

namespace persona {
namespace {

using testing::DescriptionDirectory;

// Keeps the order of the entries, so comparing the result checks the sorting as well as the
// selection.
std::vector<std::string> fileNames(const std::vector<CDeviceDescriptionEntry>& entries)
{
    std::vector<std::string> names;
    for (const CDeviceDescriptionEntry& entry : entries)
        names.push_back(entry.fileName);
    return names;
}

// Scans the sample directory once and checks both lists against it, so the class of each file, its
// name ending and the sort order are all covered together.
TEST(DeviceDescriptionCatalog, ListsMetersAndOptionModulesInCaseIgnoredNameOrder)
{
    DescriptionDirectory directory;
    testing::writeSampleDescriptions(directory);
    CDeviceDescriptionCatalog catalog;
    catalog.scan(directory.path() + "/");

    // Byte order would put Gamma before beta; other classes, the unreadable
    // text file and the subdirectory's meter are left out.
    EXPECT_EQ(fileNames(catalog.getFlowMeters()),
              (std::vector<std::string>{"Alpha.dsc", "beta.dsc", "delta.dsc", "Gamma.dsc"}));
    EXPECT_EQ(fileNames(catalog.getOptionModules()),
              (std::vector<std::string>{"opt_bus_a.dsc", "opt_bus_b.dsc", "opt_bus_v200.dsc", "opt_wave.dsc"}));
}

TEST(DeviceDescriptionCatalog, EntriesHoldTheFileInfoKeys)
{
    DescriptionDirectory directory;
    testing::writeSampleDescriptions(directory);
    CDeviceDescriptionCatalog catalog;
    catalog.scan(directory.path());
    // Stops the test if the count is wrong, because the checks below index the list directly up to
    // position 3.
    ASSERT_EQ(catalog.getFlowMeters().size(), 4U);

    // Filled by position, so the values have to follow the order in which the entry declares its
    // fields.
    const CDeviceDescriptionEntry expectedBeta{
        "beta.dsc",  "Quillon Beta Works",
        "TALLOW 40", 12,
        "2.01",      {"opt_bus_b.dsc", "opt_bus_a.dsc", "opt_wave.dsc", "opt_gone.dsc"},
        false};
    // The positions follow the sorted names: 0 is Alpha, 1 beta, 2 delta and 3 Gamma.
    EXPECT_EQ(catalog.getFlowMeters()[1], expectedBeta);
    EXPECT_TRUE(catalog.getFlowMeters()[0].optionAlwaysPresent);
    EXPECT_EQ(catalog.getFlowMeters()[3].version, "2.05"); // written "2.5"
    EXPECT_TRUE(catalog.getFlowMeters()[2].optionModuleFiles.empty());
    EXPECT_EQ(catalog.getOptionModules()[0].codeNumber, 6);
    EXPECT_EQ(catalog.getOptionModules()[0].version, "1.10");
}

// One file has empty texts for its keys, the other an extra key added after its file information,
// which is still read as part of that section.
TEST(DeviceDescriptionCatalog, MissingKeysGiveTheirDefaults)
{
    DescriptionDirectory directory;
    directory.write("bare.dsc", DescriptionDirectory::fileInfo("flowmeter", "", "", "", ""));
    directory.write("always.dsc", DescriptionDirectory::fileInfo("flowmeter", "Tallow 40", "300", "1.00") +
                                      "optionallwayspresent = 0\r\n");
    CDeviceDescriptionCatalog catalog;
    catalog.scan(directory.path());
    ASSERT_EQ(catalog.getFlowMeters().size(), 2U);

    // "always.dsc" sorts before "bare.dsc", although it was written second.
    const CDeviceDescriptionEntry& always = catalog.getFlowMeters()[0];
    // 300 does not fit in 8 bits: 300 - 256 leaves 44.
    EXPECT_EQ(always.codeNumber, 300 % 256); // low 8 bits
    EXPECT_TRUE(always.optionAlwaysPresent); // any number, 0 included

    const CDeviceDescriptionEntry& bare = catalog.getFlowMeters()[1];
    EXPECT_EQ(bare.codeNumber, 255);
    EXPECT_EQ(bare.deviceName, "Not defined");
    EXPECT_EQ(bare.manufacturerName, "Not defined");
    EXPECT_EQ(bare.version, "Not defined");
    EXPECT_FALSE(bare.optionAlwaysPresent);
}

// An empty text stays empty, since a separator added to it would name the root directory.
TEST(DeviceDescriptionCatalog, AddsTheMissingSeparatorToTheDirectory)
{
    EXPECT_EQ(CDeviceDescriptionCatalog::normalizeDirectory("/opt/meters"), "/opt/meters/");
    EXPECT_EQ(CDeviceDescriptionCatalog::normalizeDirectory("/opt/meters/"), "/opt/meters/");
    EXPECT_EQ(CDeviceDescriptionCatalog::normalizeDirectory(""), "");

    DescriptionDirectory directory;
    testing::writeSampleDescriptions(directory);
    CDeviceDescriptionCatalog catalog;
    catalog.scan(directory.path());
    EXPECT_EQ(catalog.getDirectory(), directory.path() + "/");
    EXPECT_EQ(catalog.getFlowMeters().size(), 4U);
}

TEST(DeviceDescriptionCatalog, AnEmptyDirectorySettingListsNothingEvenInADescriptionDirectory)
{
    DescriptionDirectory directory;
    testing::writeSampleDescriptions(directory);
    // The working directory belongs to the whole process, so it is saved here and put back right
    // after the scan, before other tests or the removal of the directory can depend on it.
    const std::filesystem::path before = std::filesystem::current_path();
    // Moves into a directory full of descriptions. If the empty setting were taken as the current
    // directory, the lists would not be empty.
    std::filesystem::current_path(directory.path());
    CDeviceDescriptionCatalog catalog;
    catalog.scan("");
    std::filesystem::current_path(before);

    EXPECT_EQ(catalog.getDirectory(), "");
    EXPECT_TRUE(catalog.getFlowMeters().empty());
    EXPECT_TRUE(catalog.getOptionModules().empty());
}

// The scan must also not throw here, as gtest counts an uncaught exception as a failure.
TEST(DeviceDescriptionCatalog, AMissingDirectoryListsNothing)
{
    CDeviceDescriptionCatalog catalog;
    catalog.scan("/nonexistent/calvora/descriptions");
    EXPECT_TRUE(catalog.getFlowMeters().empty());
    EXPECT_TRUE(catalog.getOptionModules().empty());
}

TEST(DeviceDescriptionCatalog, ARescanReplacesBothLists)
{
    DescriptionDirectory directory;
    testing::writeSampleDescriptions(directory);
    DescriptionDirectory other;
    other.write("one.dsc", DescriptionDirectory::fileInfo("flowmeter", "Brenn Gauge", "40", "1.00"));

    CDeviceDescriptionCatalog catalog;
    catalog.scan(directory.path());
    // Scanning the same directory again would give 8 modules instead of 4 if the lists were only
    // added to.
    catalog.scan(directory.path());
    EXPECT_EQ(catalog.getOptionModules().size(), 4U); // not listed twice
    catalog.scan(other.path());
    EXPECT_EQ(fileNames(catalog.getFlowMeters()), std::vector<std::string>{"one.dsc"});
    // The second directory has no option module, so this list must be emptied although nothing
    // replaces its entries.
    EXPECT_TRUE(catalog.getOptionModules().empty());
}

TEST(DeviceDescriptionCatalog, WidensOneDigitMinorVersions)
{
    // In these rows a text shorter than four characters gains a 0 at its third place, or at its
    // end if it is shorter still. "2.5" becomes "2.05", while "10.5" already has four characters
    // and stays.
    const std::pair<const char*, const char*> cases[] = {
        {"2.5", "2.05"}, {"2.05", "2.05"}, {"10.5", "10.5"}, {"Not defined", "Not defined"},
        {"2.", "2.0"},   {"2", "20"},      {"", "0"}, // short texts never overrun
    };
    for (const auto& [written, listed] : cases)
        EXPECT_EQ(CDeviceDescriptionCatalog::widenVersionText(written), listed) << written;
}

// Each part is read as a number and kept in 8 bits. "2.05" gives a minor part of 5, a text without
// a point gets 0 as its minor part, and a text that is no number gives 0 for both.
TEST(DeviceDescriptionCatalog, SplitsVersionTextsAtThePoint)
{
    using Split = std::pair<std::uint8_t, std::uint8_t>;
    EXPECT_EQ(CDeviceDescriptionCatalog::splitVersionText("2.05"), Split(2, 5));
    EXPECT_EQ(CDeviceDescriptionCatalog::splitVersionText("12.10"), Split(12, 10));
    EXPECT_EQ(CDeviceDescriptionCatalog::splitVersionText("3"), Split(3, 0));
    EXPECT_EQ(CDeviceDescriptionCatalog::splitVersionText("None"), Split(0, 0));
    EXPECT_EQ(CDeviceDescriptionCatalog::splitVersionText("Not defined"), Split(0, 0));
    // 258 - 256 leaves 2 as the major part.
    EXPECT_EQ(CDeviceDescriptionCatalog::splitVersionText("258.1"), Split(2, 1)); // low 8 bits
}

} // namespace
} // namespace persona

// The INI reader the description directory scan uses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile_reader.h"

namespace persona {
namespace {

// Checks the reader functions for INI text against two sets of input: one file of special cases,
// and the device descriptions that the directory scan reads. A lookup names a section, a key and a
// path; the longer string form adds a default and a length limit, while the short form answers
// "empty" when nothing is found. The tests share only the two path constants, and no call depends
// on an earlier one, so they can run in any order.
const std::string kCases = std::string(CALVORA_TEST_DATA_DIR) + "/profiles/profile_cases.ini";
const std::string kDescriptions = std::string(CALVORA_TEST_DATA_DIR) + "/descriptions/";

TEST(ProfileReader, ReadsStringsByTheirRules)
{
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"fileinfo", "devicename", "Korrin MF-32"}, // names without case, value trimmed, first key wins
        {"FILEINFO", "DEVICENAME", "Korrin MF-32"},
        {"fileinfo", "quoted", "  spaced text  "}, // a pair of quotes is dropped
        {"fileinfo", "single", "one"},
        {"fileinfo", "halfquoted", "\"open"},
        {"fileinfo", "bang", "2.05 ! not a comment here"}, // only ';' lines are comments
        {"fileinfo", "codenumber", "42"},
        {"fileinfo", "emptyvalue", ""},
        {"fileinfo", "version", "empty"}, // only the first [fileinfo] counts
        {"fileinfo", "top", "empty"},     // lines before any section belong to none
        {"fileinfo", "a line without equals", "empty"},
        {"optionmodules", "mod1", "first.dsc"}, // section name trimmed inside the brackets
        {"optionmodules", "mod3", "empty"},
        {"nosuchsection", "devicename", "empty"},
    };
    for (const Case& c : cases) {
        // A failed row prints its section and key and the loop goes on, so one run shows every
        // rule that broke.
        EXPECT_EQ(readProfileString(c.section, c.key, kCases), c.expected) << c.section << "/" << c.key;
    }
}

TEST(ProfileReader, MissingFileGivesTheDefault)
{
    EXPECT_EQ(readProfileString("fileinfo", "devicename", kDescriptions + "no_such.dsc"), "empty");
    EXPECT_EQ(readProfileString("fileinfo", "devicename", "Not defined", kDescriptions + "no_such.dsc", 49),
              "Not defined");
    EXPECT_EQ(readProfileInt("fileinfo", "codenumber", -1, kDescriptions + "no_such.dsc"), -1);
    EXPECT_TRUE(readProfileSection("optionmodules", kDescriptions + "no_such.dsc").empty());
    EXPECT_EQ(readProfileString("fileinfo", "devicename", kDescriptions), "empty"); // a directory
}

TEST(ProfileReader, LongValuesAreCutAtACharacterBoundary)
{
    const std::string value = readProfileString("fileinfo", "long", kCases);
    // The short form has a built-in limit too: 253 bytes fit, but the two-byte character would
    // need 255, so it is dropped whole instead of being split.
    EXPECT_EQ(value, std::string(253, 'x')); // the two-byte character at 253..254 does not fit
    EXPECT_EQ(readProfileString("fileinfo", "long", "", kCases, 10), std::string(10, 'x'));
    // With room for 1000 bytes the whole value comes back: 253 + 2 + 4 = 259 bytes in UTF-8.
    EXPECT_EQ(readProfileString("fileinfo", "long", "", kCases, 1000), std::string(253, 'x') + "é" + "tail");
    // The limit counts content only, with no place kept for a terminator: 6 gives the six letters
    // of "Korrin".
    EXPECT_EQ(readProfileString("fileinfo", "devicename", "Not defined", kCases, 6), "Korrin");
}

TEST(ProfileReader, ReadsIntegers)
{
    EXPECT_EQ(readProfileInt("fileinfo", "codenumber", -1, kCases), 42);
    EXPECT_EQ(readProfileInt("fileinfo", "negative", -1, kCases), -7);
    // Text that is no number reads as 0, not as the default. The default is for a key that is
    // missing or has an empty value, as the next two checks show.
    EXPECT_EQ(readProfileInt("fileinfo", "notanumber", -1, kCases), 0);
    EXPECT_EQ(readProfileInt("fileinfo", "emptyvalue", -1, kCases), -1);
    EXPECT_EQ(readProfileInt("fileinfo", "missing", -1, kCases), -1);
}

TEST(ProfileReader, ReadsASectionsLines)
{
    // The section name matches without case, but the lines come back as key=value text with the
    // key's own spelling.
    EXPECT_EQ(readProfileSection("OptionModules", kCases),
              (std::vector<std::string>{"mod1=first.dsc", "mod2=second.dsc"}));
    EXPECT_EQ(readProfileSection("fileinfo", kCases).size(), 12u);
    EXPECT_EQ(readProfileSection("fileinfo", kCases)[0], "DeviceName=Korrin MF-32");
    // A line without an equals sign is part of the section's lines, although a lookup of it as a
    // key finds nothing.
    EXPECT_EQ(readProfileSection("fileinfo", kCases)[10], "a line without equals");
    EXPECT_EQ(readProfileSection("fileinfo", kCases)[11].substr(0, 6), "long=x");
}

TEST(ProfileReader, ReadsWhatTheDirectoryScanNeedsFromDescriptions)
{
    const std::string meter = kDescriptions + "korrin_mf32_v205.dsc";
    EXPECT_EQ(readProfileString("fileinfo", "deviceclass", "Not defined", meter, 49), "flowmeter");
    EXPECT_EQ(readProfileString("fileinfo", "devicename", "Not defined", meter, 49), "Korrin MF-32");
    EXPECT_EQ(readProfileString("fileinfo", "version", "Not defined", meter, 9), "2.05");
    EXPECT_EQ(readProfileString("fileinfo", "manufacturername", "Not defined", meter, 49), "Ostra Metering");
    EXPECT_EQ(readProfileInt("fileinfo", "codenumber", -1, meter), 7);
    // The result equals the default passed in, which lets a caller tell an absent number from a
    // real one as long as -1 is no valid value.
    EXPECT_EQ(readProfileInt("fileinfo", "optionallwayspresent", -1, meter), -1);
    EXPECT_EQ(readProfileSection("optionmodules", meter),
              (std::vector<std::string>{"mod1=korrin_bus_v110.dsc", "mod2=korrin_bus_v102.dsc"}));
    EXPECT_EQ(readProfileString("fileinfo", "devicename", kDescriptions + "korrin_bus_v110.dsc"), "Korrin Bus Module");
    EXPECT_EQ(readProfileString("fileinfo", "version", kDescriptions + "korrin_mf10_v103.dsc"), "1.03"); // CR LF
    EXPECT_EQ(readProfileString("fileinfo", "devicename", kDescriptions + "malformed/windows1252.dsc"),
              "Durchflußmesser");
}

} // namespace
} // namespace persona

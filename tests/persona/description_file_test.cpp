// Reading whole description files: the sample meter and option module, line
// endings, encodings, malformed files and the section carried between files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "description_printer.h"
#include "description_reader.h"

namespace persona {
namespace {

// Ends in a slash because the tests append file names directly. The directory itself is set by the
// build.
const std::string kDescriptions = std::string(CALVORA_TEST_DATA_DIR) + "/descriptions/";

// The reader remembers the open section between files, outside any record. Each test therefore
// starts with none open; otherwise its result could depend on the test that ran before it.
class DescriptionFile : public ::testing::Test {
protected:
    void SetUp() override { setDescriptionSection(DescriptionSection::None); }

    // Starts with an empty record but leaves the remembered section as it is, which the tests on
    // carrying a section over rely on. A wrong result is reported with the file name and the
    // record is still returned, so the caller's checks go on.
    static CDeviceDescription read(const std::string& name, bool expectedResult = true)
    {
        CDeviceDescription description;
        EXPECT_EQ(readDescriptionFile(description, kDescriptions + name), expectedResult) << name;
        return description;
    }

    // Gives the first block with this id, as a reference into the description, which must outlive
    // it. A missing block throws, which ends the test as a failure instead of letting it use a
    // block that is not there.
    static const CParameterBlock& block(const CDeviceDescription& description, const std::string& id)
    {
        for (const CParameterBlock& b : description.blocks) {
            if (b.id == id)
                return b;
        }
        throw std::runtime_error("no block " + id);
    }
};

TEST_F(DescriptionFile, MeterDescriptionIsReadCompletely)
{
    const CDeviceDescription meter = read("korrin_mf32_v205.dsc");

    EXPECT_EQ(meter.version, "2.05");
    EXPECT_EQ(meter.deviceClass, "flowmeter");
    EXPECT_EQ(meter.deviceName, "Korrin MF-32");
    EXPECT_EQ(meter.code, "KMF32");
    EXPECT_EQ(meter.locales, (std::vector<std::string>{"English", "German"}));
    EXPECT_EQ(meter.optionModuleFiles, (std::vector<std::string>{"korrin_bus_v110.dsc", "korrin_bus_v102.dsc"}));
    EXPECT_EQ(meter.passwordParameter, "90");
    EXPECT_EQ(meter.unitParameter, "12");
    EXPECT_EQ(meter.codeParameter, "2");
    // The round brackets matter: this is five strings "0", one for each group, and not a list made
    // of the two arguments.
    EXPECT_EQ(meter.groupIds, std::vector<std::string>(5, "0"));
    ASSERT_EQ(meter.groupNames.size(), 5u);
    // The outer index is the group and the inner one follows the order of locales, so English
    // comes before German.
    EXPECT_EQ(meter.groupNames[2], (std::vector<std::string>{"Totalisers", "Zählwerke"}));
    // The keys only the directory scan reads are reported, nothing else.
    EXPECT_EQ(meter.errors, (std::vector<std::string>{
                                "Unsupported key in a [fileinfo] block: codenumber=7",
                                "Unsupported key in a [fileinfo] block: manufacturername=Ostra Metering",
                            }));

    std::vector<std::string> ids;
    for (const CParameterBlock& b : meter.blocks)
        ids.push_back(b.id);
    // Blocks stay in the order of the file and are not sorted by number: 10020 and 20020 come
    // ahead of 1.
    EXPECT_EQ(ids,
              (std::vector<std::string>{"10020", "20020", "1",  "2",  "3",  "12", "20", "21", "22", "23", "24", "30",
                                        "31",    "32",    "33", "40", "41", "42", "43", "44", "50", "51", "90", "91"}));

    // References such as "#10020" are kept as written and not replaced by the value of that block.
    // Fields not named here have their defaults, so the comparison also proves that the reader set
    // nothing else, for example no format or enum items.
    EXPECT_EQ(block(meter, "20"),
              (CParameterBlock{
                  .id = "20",
                  .modbusRegister = "4:0102",
                  .numberOfRegs = "2",
                  .access = "rw",
                  .datatype = "float32",
                  .group = "1",
                  .defaultValue = "10",
                  .min = "#10020",
                  .max = "#20020",
                  .unit = "#12",
                  .names = {"Full scale", "Messbereich"},
                  .texts = {"Flow at 20 mA and at full frequency", "Durchfluss bei 20 mA und voller Frequenz"},
              }));
    EXPECT_EQ(
        block(meter, "12").enumItems,
        (std::vector<CEnumItem>{{"l/s", 0}, {"l/min", 1}, {"l/h", 2}, {"m3/h", 3}, {"gal/min", 4}, {"gal/h", 5}}));
    EXPECT_EQ(block(meter, "23").enumItems,
              (std::vector<CEnumItem>{
                  {"Forward", 0}, {"Reverse", 1}, {"Both directions", 2}, {"Forward and reverse separately", 3}}));
    // Item numbers come from the file and may have gaps: Alarm is the fourth item but has the
    // number 16.
    EXPECT_EQ(block(meter, "43").enumItems,
              (std::vector<CEnumItem>{{"Off", 0}, {"Pulse", 1}, {"Frequency", 2}, {"Alarm", 16}}));
    EXPECT_EQ(block(meter, "51").enumItems, (std::vector<CEnumItem>{{"Normal", 1}, {"Simulation", 5}, {"Service", 6}}));
    // Limits are held as text. That lets the record keep the largest double digit for digit, and
    // tell an empty limit from a "-".
    EXPECT_EQ(block(meter, "12").min, "0");
    EXPECT_EQ(block(meter, "12").max, "65535");
    EXPECT_EQ(block(meter, "30").max, "1.7976931348623157e+308");
    EXPECT_EQ(block(meter, "50").max, "");
    EXPECT_EQ(block(meter, "33").min, "-");
    EXPECT_EQ(block(meter, "42").format, "binary");
    EXPECT_EQ(block(meter, "90").hide, "true");
    EXPECT_EQ(block(meter, "91").access, "n");
}

// Reading a second file into a filled record is how a module is added to its meter. Single values
// such as the device class are overwritten, while lists grow at the end. The locales are appended
// even when already present, which gives English and German twice.
TEST_F(DescriptionFile, OptionModuleAppendsToTheMeterRecord)
{
    CDeviceDescription description = read("korrin_mf32_v205.dsc");
    // Taken before the second read, so that the module's blocks can be found by their distance
    // from it: meterBlocks + 2 is the third one added.
    const std::size_t meterBlocks = description.blocks.size();
    ASSERT_TRUE(readDescriptionFile(description, kDescriptions + "korrin_bus_v110.dsc"));

    EXPECT_EQ(description.deviceClass, "optionmodule"); // the later file's fileinfo replaces
    EXPECT_EQ(description.locales, (std::vector<std::string>{"English", "German", "English", "German"}));
    ASSERT_EQ(description.groupNames.size(), 6u);
    EXPECT_EQ(description.groupNames[5], (std::vector<std::string>{"Bus interface", "Busschnittstelle"}));
    ASSERT_EQ(description.blocks.size(), meterBlocks + 4);
    EXPECT_EQ(description.blocks[meterBlocks + 2].enumItems,
              (std::vector<CEnumItem>{{"None", 0}, {"Even", 1}, {"Odd", 2}}));
    EXPECT_EQ(description.blocks.back().id, "40001");
    // The largest unsigned 32-bit number, kept as text and so not subject to overflow.
    EXPECT_EQ(description.blocks.back().max, "4294967295");
}

TEST_F(DescriptionFile, MalformedLinesAreRecordedAndTheRestIsRead)
{
    // True in spite of the errors listed below, since the result reflects only the last line.
    // Callers who want to know about bad lines must look at errors.
    const CDeviceDescription description = read("malformed/malformed_lines.dsc", /*expectedResult=*/true);
    // Errors are listed in the order of the file. Section names must match exactly: "[fileinfo] "
    // with a blank after it and "[FileInfo]" in other letter case are both unsupported.
    EXPECT_EQ(description.errors, (std::vector<std::string>{
                                      "Unsupported block: [fileinfo] ",
                                      "Unsupported block: [FileInfo]",
                                      "Unsupported key in a [fileinfo] block: colour=blue",
                                      "Unsupported key in a [fileinfo] block: codenumber=3",
                                      "Unsupported key in a [optionmodules] block: option2=other_module.dsc",
                                      "Unsupported key in a [specials] block: beeper=on",
                                      "Unsupported key in a parameter block: colour=red",
                                      "Unsupported key in a parameter block: some words without a key",
                                      "Unsupported block: [settings]",
                                      "Unsupported key in a parameter block: speed=fast",
                                  }));
    EXPECT_EQ(description.version, ""); // read while no section was open
    EXPECT_EQ(description.deviceName, "Faulty Meter");
    EXPECT_EQ(description.optionModuleFiles, std::vector<std::string>{"extra_module.dsc"});
    EXPECT_EQ(description.passwordParameter, "1");
    // A group line without "=" is kept whole as a single name, and the third group has no names
    // but still takes its place in the list.
    EXPECT_EQ(description.groupNames, (std::vector<std::vector<std::string>>{
                                          {"General", "Allgemein"}, {"a group line without an equals sign"}, {}}));
    ASSERT_EQ(description.blocks.size(), 2u);
    EXPECT_EQ(description.blocks[0].max, "65535");
    EXPECT_EQ(description.blocks[1].max, "-"); // came before its datatype
    EXPECT_EQ(description.blocks[1].min, "0");
}

TEST_F(DescriptionFile, ResultIsThatOfTheLastLine)
{
    setDescriptionSection(DescriptionSection::None);
    CDeviceDescription description;
    EXPECT_FALSE(applyDescriptionText(description, "[#1]\nname=a\nbogus=1\n"));
    // There is no header in this text, so it continues in the block opened by the call before. The
    // bad key comes first this time and the good one last, which turns the result to true.
    EXPECT_TRUE(applyDescriptionText(description, "bogus=1\nname=b\n"));
    // The empty lines at the end do not count as the last line; the unknown header still decides
    // the result.
    EXPECT_FALSE(applyDescriptionText(description, "[unknown]\n\n\n"));
}

TEST_F(DescriptionFile, LineEndingsDoNotMatter)
{
    const CDeviceDescription crlf = read("korrin_mf10_v103.dsc");
    // Each of the three files has to start from the same state, or the section left open by the
    // one before could change how its first lines are read.
    setDescriptionSection(DescriptionSection::None);
    const CDeviceDescription lf = read("line_endings/korrin_mf10_lf.dsc");
    setDescriptionSection(DescriptionSection::None);
    const CDeviceDescription cr = read("line_endings/korrin_mf10_cr.dsc");

    EXPECT_EQ(crlf, lf);
    EXPECT_EQ(cr, lf);
    // Without these checks the comparisons above would also pass for three empty records.
    ASSERT_EQ(lf.blocks.size(), 1u);
    EXPECT_EQ(lf.blocks[0].enumItems, (std::vector<CEnumItem>{{"m3/h", 0}, {"l/s", 1}}));
    EXPECT_TRUE(lf.errors.empty());
}

TEST_F(DescriptionFile, Windows1252TextBecomesUtf8)
{
    const CDeviceDescription description = read("malformed/windows1252.dsc");
    EXPECT_EQ(description.deviceName, "Durchflußmesser");
    ASSERT_EQ(description.blocks.size(), 1u);
    EXPECT_EQ(description.blocks[0].unit, "°C");
    // The euro sign and the curly quotes have codes in Windows-1252 that are control characters in
    // Latin-1, so this line fails if the text is converted as Latin-1.
    EXPECT_EQ(description.blocks[0].texts, (std::vector<std::string>{"Gebühr in €", "“geschätzt”"}));
}

TEST_F(DescriptionFile, ByteOrderMarkIsSkippedAndTextEndsAtAZeroByte)
{
    CDeviceDescription description;
    using namespace std::string_literals;
    // The s suffix keeps the whole literal, including what follows the zero byte. As a plain C
    // string it would already end there, and the test could not show that the reader is the one
    // that stops.
    EXPECT_TRUE(applyDescriptionText(description, "\xEF\xBB\xBF[fileinfo]\nversion=1.00\n\0devicename=X\n"s));
    EXPECT_EQ(description, (CDeviceDescription{.version = "1.00"}));
}

TEST_F(DescriptionFile, EmptyAndCommentOnlyFilesAddNothing)
{
    EXPECT_EQ(read("malformed/empty.dsc"), CDeviceDescription{});
    EXPECT_EQ(read("malformed/comments_only.dsc"), CDeviceDescription{});
    // A file without a section header opens no section, so the state set by SetUp remains.
    EXPECT_EQ(currentDescriptionSection(), DescriptionSection::None);
}

TEST_F(DescriptionFile, UnreadablePathsGiveFalseAndLeaveTheRecord)
{
    // The record is filled beforehand so that a reader that cleared it or added an error before
    // failing would be caught.
    CDeviceDescription description{.version = "kept", .errors = {"old"}};
    const CDeviceDescription before = description;
    EXPECT_FALSE(readDescriptionFile(description, kDescriptions + "no_such_file.dsc"));
    EXPECT_FALSE(readDescriptionFile(description, kDescriptions + "malformed")); // a directory
    EXPECT_FALSE(readDescriptionFile(description, ""));
    EXPECT_EQ(description, before);
}

TEST_F(DescriptionFile, FileOfFourGibibytesIsRefusedWithoutReadingIt)
{
    const std::filesystem::path path = std::filesystem::path(CALVORA_BINARY_DIR) / "persona_huge_description.dsc";
    {
        // Creates an empty file, and the inner scope closes it before its size is changed.
        std::ofstream create(path, std::ios::binary);
    }
    std::error_code error;
    // The shift gives 4294967296, one more than a 32-bit length can hold. The operand has to be a
    // wide type, because shifting a 32-bit int by 32 is undefined.
    std::filesystem::resize_file(path, std::uintmax_t{1} << 32, error); // sparse on any usual file system
    if (error) {
        std::filesystem::remove(path, error);
        GTEST_SKIP() << "cannot make a sparse 4 GiB file here";
    }
    CDeviceDescription description;
    EXPECT_FALSE(readDescriptionFile(description, path.string()));
    EXPECT_EQ(description, CDeviceDescription{});
    // The file lies in the build directory, so it would stay there after the run if it were not
    // removed.
    std::filesystem::remove(path, error);
}

TEST_F(DescriptionFile, SectionCarriesOverIntoTheNextFile)
{
    CDeviceDescription first = read("malformed/ends_in_specials.dsc");
    EXPECT_EQ(currentDescriptionSection(), DescriptionSection::Specials);

    // The section is deliberately not reset before this read. The file begins with keys and no
    // header, and they are taken as [specials] keys because the first file ended in that section.
    // The record is new, so only the section is carried over.
    const CDeviceDescription second = read("malformed/continues_specials.dsc");
    EXPECT_EQ(second.passwordParameter, "90");
    EXPECT_EQ(second.unitParameter, "12");
    EXPECT_EQ(second.deviceName, "Second Part");
    EXPECT_TRUE(second.errors.empty());
}

TEST_F(DescriptionFile, LeadingKeysOfTheFirstFileReadAreIgnored)
{
    const CDeviceDescription description = read("malformed/continues_specials.dsc");
    // The same file as in the test above, but with no section open: its leading keys are dropped
    // without an error, and only what follows its first header is read.
    EXPECT_EQ(description, (CDeviceDescription{.deviceName = "Second Part"}));
}

TEST_F(DescriptionFile, BlockKeysBeforeTheFirstBlockAreRecordedNotApplied)
{
    // Only the section left behind is wanted, so the record is thrown away. The next read starts
    // inside a parameter block while its own new record has no block to take the keys, so they are
    // recorded as errors.
    read("korrin_mf32_v205.dsc"); // ends inside a parameter block
    const CDeviceDescription description = read("malformed/starts_with_block_keys.dsc");
    EXPECT_EQ(description, (CDeviceDescription{
                               .blocks = {CParameterBlock{.id = "7", .access = "r"}},
                               .errors = {"Key before any parameter block: register=4:0001",
                                          "Key before any parameter block: datatype=uint16"},
                           }));
}

TEST_F(DescriptionFile, BlockKeysAtTheStartOfAFileGoToTheRecordsLastBlock)
{
    // A second file read into the same record continues the block it ended in.
    CDeviceDescription description = read("korrin_bus_v102.dsc");
    // Here the record is kept from the first read, unlike in the test above. Its last block, at
    // that moment blocks[0], takes the register and datatype, and the file's own block is then
    // added as the second.
    ASSERT_TRUE(readDescriptionFile(description, kDescriptions + "malformed/starts_with_block_keys.dsc"));
    ASSERT_EQ(description.blocks.size(), 2u);
    EXPECT_EQ(description.blocks[0].modbusRegister, "4:0001");
    EXPECT_EQ(description.blocks[0].datatype, "uint16");
    EXPECT_EQ(description.errors.size(), 2u); // only codenumber and manufacturername
}

} // namespace
} // namespace persona

// The line parser: headers, keys, lists, enumerations, comments and the
// section that carries over from one file to the next.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "description_printer.h"
#include "description_reader.h"

namespace persona {
namespace {

using Section = DescriptionSection;

// One row of the parser table. In the rows below, each false in results goes with one entry in
// expected.errors, in the same order. True says only that the line is not an error: comments,
// blank lines and key lines before any header also return true and store nothing.
struct ParserCase {
    // Becomes the last part of the gtest test name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    Section start;                  // the section left by an earlier file
    std::vector<std::string> lines; // fed one by one to parseDescriptionLine
    std::vector<bool> results;      // what each line returns
    CDeviceDescription expected;
    Section end;
};

// Builds the expected record for rows that end with exactly one block and no errors. The fields
// not named in the initializer keep their defaults.
CDeviceDescription withBlock(CParameterBlock block)
{
    return CDeviceDescription{.blocks = {std::move(block)}};
}

// Rows that start in a section show that it outlives a file. Started in Specials,
// "unitparameter=7" is stored without any header. Started in ParameterBlock with an empty
// description, "register=4:0001" is an error, because the section is known but there is no block
// yet to hold the key. An unsupported header adds an error and leaves the section as it was: after
// "[fileinfo] ! firmware 2" the comment is cut but the blank before it stays, "[fileinfo] " does
// not match, and the next key still goes to Specials.
std::vector<ParserCase> parserCases()
{
    // Some rows depend on order. A "-" for min or max is replaced when its own line is read, so
    // "max=-" before "datatype=uint16" stays "-", and after it becomes 65535. In "enum=5;x,y, -3
    // ;minus,z" y follows x with 6 and z follows -3 with -2, while the next enum line counts from
    // 0 again. 99999999999 stops at 2147483647, and the item after it wraps to the lowest value,
    // written as -2147483647 - 1 because 2147483648 does not fit in an int.
    return {
        {"HeaderWithTrailingCommentIsUnsupportedAndKeepsTheSection",
         Section::Specials,
         {"[fileinfo] ! firmware 2", "passwordparameter=90"},
         {false, true},
         CDeviceDescription{.passwordParameter = "90", .errors = {"Unsupported block: [fileinfo] "}},
         Section::Specials},
        {"HeadersAreCaseSensitive",
         Section::None,
         {"[FileInfo]", "version=1.00"},
         {false, true},
         CDeviceDescription{.errors = {"Unsupported block: [FileInfo]"}},
         Section::None},
        {"UnknownHeaderIsRecordedWithTheLine",
         Section::ParameterBlock,
         {"[#1]", "  [settings]  ! old section", "access=r"},
         {true, false, true},
         CDeviceDescription{.blocks = {CParameterBlock{.id = "1", .access = "r"}},
                            .errors = {"Unsupported block: [settings]  "}},
         Section::ParameterBlock},
        {"BlanksAroundKeyAndValueAndTrailingCommentAreDropped",
         Section::FileInfo,
         {" \t version   =   2.05   ! firmware", "devicename = Korrin MF-32"},
         {true, true},
         CDeviceDescription{.version = "2.05", .deviceName = "Korrin MF-32"},
         Section::FileInfo},
        {"ValueEndsAtTheFirstExclamationMark",
         Section::FileInfo,
         {"devicename=Hello!World"},
         {true},
         CDeviceDescription{.deviceName = "Hello"},
         Section::FileInfo},
        {"CommentAndBlankLinesChangeNothing",
         Section::Specials,
         {"! [fileinfo]", "   ! indented comment", "", " \t\v\f ", "!"},
         {true, true, true, true, true},
         CDeviceDescription{},
         Section::Specials},
        {"BlockHeaderKeepsTextAfterTheBracketInTheId",
         Section::None,
         {"[#0100] x"},
         {true},
         withBlock(CParameterBlock{.id = "0100 x"}),
         Section::ParameterBlock},
        {"BlockHeaderLosesEveryBracketAndHash",
         Section::None,
         {"[#12]#[3]", "[#20] ! limit"},
         {true, true},
         CDeviceDescription{.blocks = {CParameterBlock{.id = "123"}, CParameterBlock{.id = "20 "}}},
         Section::ParameterBlock},
        {"NamesWithTrailingCommaGiveNoEmptyItem",
         Section::ParameterBlock,
         {"[#1]", "name=Flow, Durchfluss,"},
         {true, true},
         withBlock(CParameterBlock{.id = "1", .names = {"Flow", "Durchfluss"}}),
         Section::ParameterBlock},
        {"NamesWithLeadingOrDoubleCommaGiveEmptyItems",
         Section::None,
         {"[#1]", "name=,Durchfluss", "text=a,,b"},
         {true, true, true},
         withBlock(CParameterBlock{.id = "1", .names = {"", "Durchfluss"}, .texts = {"a", "", "b"}}),
         Section::ParameterBlock},
        {"RepeatedKeysReplaceSingleFieldsAndExtendLists",
         Section::None,
         {"[fileinfo]", "locales=English", "locales=German", "version=1.00", "version=1.01", "[#1]", "access=r",
          "access=rw", "name=Flow", "name=Durchfluss", "enum=0;Off", "enum=1;On"},
         std::vector<bool>(12, true),
         CDeviceDescription{
             .version = "1.01",
             .locales = {"English", "German"},
             .blocks = {CParameterBlock{
                 .id = "1", .access = "rw", .names = {"Flow", "Durchfluss"}, .enumItems = {{"Off", 0}, {"On", 1}}}}},
         Section::ParameterBlock},
        {"EnumWithValues",
         Section::None,
         {"[#1]", "enum=0;Off,1;On"},
         {true, true},
         withBlock(CParameterBlock{.id = "1", .enumItems = {{"Off", 0}, {"On", 1}}}),
         Section::ParameterBlock},
        {"EnumHexOnlyWithoutBlankBeforeThePrefix",
         Section::None,
         {"[#1]", "enum=0x10;A, 0x11;B,0XfF;C"},
         {true, true},
         withBlock(CParameterBlock{.id = "1", .enumItems = {{"A", 16}, {"B", 0}, {"C", 255}}}),
         Section::ParameterBlock},
        {"EnumWithoutValuesCountsFromZero",
         Section::None,
         {"[#1]", "enum=A,B"},
         {true, true},
         withBlock(CParameterBlock{.id = "1", .enumItems = {{"A", 0}, {"B", 1}}}),
         Section::ParameterBlock},
        {"EnumRunningValueContinuesAfterAGivenValue",
         Section::None,
         {"[#1]", "enum=5;x,y, -3 ;minus,z", "enum=again"},
         {true, true, true},
         withBlock(
             CParameterBlock{.id = "1", .enumItems = {{"x", 5}, {"y", 6}, {"minus", -3}, {"z", -2}, {"again", 0}}}),
         Section::ParameterBlock},
        {"EnumExtremeValuesSaturateAndWrap",
         Section::None,
         {"[#1]", "enum=99999999999;big,next,0x123456789;hex,-99999999999;small"},
         {true, true},
         withBlock(CParameterBlock{
             .id = "1",
             .enumItems = {{"big", 2147483647}, {"next", -2147483647 - 1}, {"hex", -1}, {"small", -2147483647 - 1}}}),
         Section::ParameterBlock},
        {"DashMaxBeforeDatatypeStays",
         Section::None,
         {"[#1]", "max=-", "datatype=uint16", "min=-"},
         {true, true, true, true},
         withBlock(CParameterBlock{.id = "1", .datatype = "uint16", .min = "0", .max = "-"}),
         Section::ParameterBlock},
        {"DashMaxAfterDatatypeIsReplaced",
         Section::None,
         {"[#1]", "datatype=uint16", "max=-"},
         {true, true, true},
         withBlock(CParameterBlock{.id = "1", .datatype = "uint16", .max = "65535"}),
         Section::ParameterBlock},
        {"OnlyABareDashIsReplaced",
         Section::None,
         {"[#1]", "datatype=sint16", "min=-5", "max=#20", "unit=-"},
         {true, true, true, true, true},
         withBlock(CParameterBlock{.id = "1", .datatype = "sint16", .min = "-5", .max = "#20", .unit = "-"}),
         Section::ParameterBlock},
        {"GroupLosesEveryLowerCaseG",
         Section::None,
         {"[#1]", "group=g12", "[#2]", "group=gg1g", "[#3]", "group=G4"},
         std::vector<bool>(6, true),
         CDeviceDescription{.blocks = {CParameterBlock{.id = "1", .group = "12"},
                                       CParameterBlock{.id = "2", .group = "1"},
                                       CParameterBlock{.id = "3", .group = "G4"}}},
         Section::ParameterBlock},
        {"AllBlockKeys",
         Section::None,
         {"[#7]", "register=4:0100", "numberofregs=2", "access=rw", "datatype=float32", "format=binary", "group=g1",
          "hide=true", "scalefactor=0.1", "offset=-4", "default=2.5", "min=#10007", "max=#20007", "unit=#12",
          "name=Flow,Durchfluss", "text=Present flow,Aktueller Durchfluss", "enum=Off"},
         std::vector<bool>(17, true),
         withBlock(CParameterBlock{.id = "7",
                                   .modbusRegister = "4:0100",
                                   .numberOfRegs = "2",
                                   .access = "rw",
                                   .datatype = "float32",
                                   .format = "binary",
                                   .group = "1",
                                   .hide = "true",
                                   .scaleFactor = "0.1",
                                   .offset = "-4",
                                   .defaultValue = "2.5",
                                   .min = "#10007",
                                   .max = "#20007",
                                   .unit = "#12",
                                   .names = {"Flow", "Durchfluss"},
                                   .texts = {"Present flow", "Aktueller Durchfluss"},
                                   .enumItems = {{"Off", 0}}}),
         Section::ParameterBlock},
        {"BlockKeysAreCaseSensitiveAndLinesWithoutEqualsHaveAnEmptyKey",
         Section::None,
         {"[#1]", "Access=r", "just words", "=value"},
         {true, false, false, false},
         CDeviceDescription{.blocks = {CParameterBlock{.id = "1"}},
                            .errors = {"Unsupported key in a parameter block: Access=r",
                                       "Unsupported key in a parameter block: just words",
                                       "Unsupported key in a parameter block: =value"}},
         Section::ParameterBlock},
        {"BlockKeyBeforeAnyBlockIsAnError",
         Section::ParameterBlock,
         {"register=4:0001", "[#3]", "access=r"},
         {false, true, true},
         CDeviceDescription{.blocks = {CParameterBlock{.id = "3", .access = "r"}},
                            .errors = {"Key before any parameter block: register=4:0001"}},
         Section::ParameterBlock},
        {"FileInfoKeys",
         Section::None,
         {"[fileinfo]", "version=2.05", "deviceclass=flowmeter", "devicename=Korrin MF-32", "halverncode=KMF32",
          "locales=English, German,", "codenumber=7", "manufacturername=Ostra Metering", "optionallwayspresent=1",
          "Version=3"},
         {true, true, true, true, true, true, false, false, false, false},
         CDeviceDescription{.version = "2.05",
                            .deviceClass = "flowmeter",
                            .deviceName = "Korrin MF-32",
                            .code = "KMF32",
                            .locales = {"English", "German"},
                            .errors = {"Unsupported key in a [fileinfo] block: codenumber=7",
                                       "Unsupported key in a [fileinfo] block: manufacturername=Ostra Metering",
                                       "Unsupported key in a [fileinfo] block: optionallwayspresent=1",
                                       "Unsupported key in a [fileinfo] block: Version=3"}},
         Section::FileInfo},
        {"OptionModuleKeysMustStartWithMod",
         Section::None,
         {"[optionmodules]", "mod1=bus_v110.dsc", "module = bus_v102.dsc ! older", "Mod3=x.dsc", "option=y.dsc"},
         {true, true, true, false, false},
         CDeviceDescription{.optionModuleFiles = {"bus_v110.dsc", "bus_v102.dsc"},
                            .errors = {"Unsupported key in a [optionmodules] block: Mod3=x.dsc",
                                       "Unsupported key in a [optionmodules] block: option=y.dsc"}},
         Section::OptionModules},
        {"SpecialsKeys",
         Section::None,
         {"[specials]", "passwordparameter=90", "unitparameter=12", "halverncode=2", "beeper=on"},
         {true, true, true, true, false},
         CDeviceDescription{.passwordParameter = "90",
                            .unitParameter = "12",
                            .codeParameter = "2",
                            .errors = {"Unsupported key in a [specials] block: beeper=on"}},
         Section::Specials},
        {"EveryGroupLineIsAGroupWhateverItsKey",
         Section::None,
         {"[groupnames]", "g0=Flow,Durchfluss", "anything = Totals ,", "Service", "g3="},
         std::vector<bool>(5, true),
         CDeviceDescription{.groupIds = {"0", "0", "0", "0"},
                            .groupNames = {{"Flow", "Durchfluss"}, {"Totals"}, {"Service"}, {}}},
         Section::GroupNames},
        {"KeyLinesBeforeAnyHeaderAreIgnored",
         Section::None,
         {"version=1.00", "passwordparameter=1", "no equals"},
         {true, true, true},
         CDeviceDescription{},
         Section::None},
        {"LinesBeforeTheFirstHeaderContinueTheEarlierSection",
         Section::Specials,
         {"unitparameter=7", "[fileinfo]", "unitparameter=8"},
         {true, true, false},
         CDeviceDescription{.unitParameter = "7", .errors = {"Unsupported key in a [fileinfo] block: unitparameter=8"}},
         Section::FileInfo},
    };
}

// gtest finds this overload through the namespace of ParserCase and uses it to show the parameter
// of a failed row. Without it gtest would fall back to a dump of the object's bytes.
void PrintTo(const ParserCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture holds nothing itself. The state that matters is the parser's current section, which
// is kept outside the description and so has to be set by each test.
class ParserTable : public ::testing::TestWithParam<ParserCase> {};

// Feeds the lines of one row in order into one description, checks each return value on the way,
// and compares the collected record and the final section at the end. A wrong return value does
// not stop the loop, so one run shows every line that differs.
TEST_P(ParserTable, AppliesLinesAsDescribed)
{
    const ParserCase& c = GetParam();
    // Must come before the first line is parsed. The section carries over between calls, so
    // without this a row would start in whatever section the test before it left behind.
    setDescriptionSection(c.start);
    CDeviceDescription description;
    // An ASSERT and not an EXPECT, because the loop indexes results with the positions of lines
    // and would read past its end if a row had fewer results than lines.
    ASSERT_EQ(c.lines.size(), c.results.size()) << "broken case";
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        // The parser trims and cuts the string it is given, so it gets a copy. The row stays
        // intact, and the failure message can show the line as it was written.
        std::string line = c.lines[i];
        EXPECT_EQ(parseDescriptionLine(description, line), c.results[i]) << "line " << i << ": " << c.lines[i];
    }
    // Covers the error texts as well as the stored values. An error holds the line as it stands
    // after the left trim and the comment cut, which is why "  [settings]  ! old section" is
    // expected as "[settings]  " with its two trailing blanks.
    EXPECT_EQ(description, c.expected);
    // The section after the last line is what the next file would start with, so it is part of the
    // result. A run of plain keys leaves it alone; only a supported header moves it.
    EXPECT_EQ(currentDescriptionSection(), c.end);
}

// Makes one test per row. The generator takes the row's name instead of gtest's default running
// number, so a row can be picked with a test filter and keeps its name when rows are added before
// it.
INSTANTIATE_TEST_SUITE_P(Lines, ParserTable, ::testing::ValuesIn(parserCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Pins the side effect on the argument: the caller's string is changed even when the line stores
// nothing.
TEST(ParseDescriptionLine, LeavesTheLineTrimmedOnTheLeftAndCutAtTheComment)
{
    // With no section the key is ignored and the call still returns true, so the test sees only
    // what happens to the string.
    setDescriptionSection(DescriptionSection::None);
    CDeviceDescription description;
    std::string line = " \t unit = m3/h ! per hour ";
    EXPECT_TRUE(parseDescriptionLine(description, line));
    // The leading blanks and the tab are gone and the text ends before the "!". The blank in front
    // of the mark is still there, because only the value taken from the line is trimmed on both
    // sides, not the line itself.
    EXPECT_EQ(line, "unit = m3/h ");
}

// The texts expected for one datatype when both limits are given as a dash.
struct LimitCase {
    const char* datatype;
    const char* min;
    const char* max;
};

// Calls the two limit functions directly, without the parser, to cover each datatype name and also
// names that have no limits.
TEST(DefaultLimits, ReplaceADashByTheTypeLimit)
{
    // A "-" in a row means that the dash is passed through unchanged, as for "bit", "string" and
    // an empty name. The match is case-sensitive, so "Uint16" gets no limits although "uint16"
    // does. For "date" only the lower limit is a number; the dash of the upper one becomes an
    // empty text.
    const LimitCase cases[] = {
        {"coil", "0", "1"},
        {"uint8", "0", "255"},
        {"uint16", "0", "65535"},
        {"uint32", "0", "4294967295"},
        {"sint16", "-32768", "32767"},
        {"sint32", "-2147483648", "2147483647"},
        {"float32", "-3.4028234663852886e+38", "3.4028234663852886e+38"},
        {"float64", "-1.7976931348623157e+308", "1.7976931348623157e+308"},
        {"totaltype", "-1.7976931348623157e+308", "1.7976931348623157e+308"},
        {"date", "0", ""},
        {"bit", "-", "-"},
        {"string", "-", "-"},
        {"SettlingDate", "-", "-"},
        {"", "-", "-"},
        {"Uint16", "-", "-"},
    };
    // The datatype is added to the message because many rows share the same texts, and the values
    // alone would not tell which row failed.
    for (const LimitCase& c : cases) {
        EXPECT_EQ(defaultMinForDatatype("-", c.datatype), c.min) << c.datatype;
        EXPECT_EQ(defaultMaxForDatatype("-", c.datatype), c.max) << c.datatype;
    }
}

TEST(DefaultLimits, FloatTextsReadBackAsFiniteNumbers)
{
    // The persona build reads these texts as numbers; they must not overflow.
    EXPECT_LE(std::stod(defaultMaxForDatatype("-", "float32")), 3.4028234663852886e38);
    // std::stod throws when a text is out of the range of a double. 1.7976931348623157e+308 still
    // reads as the largest double, but a text rounded up to 1.798e+308 would throw, so the digits
    // of these limits must not be shortened.
    EXPECT_TRUE(std::isfinite(std::stod(defaultMaxForDatatype("-", "float64"))));
    EXPECT_TRUE(std::isfinite(std::stod(defaultMinForDatatype("-", "totaltype"))));
}

// The mark is a text and may be longer than one character, as "//" shows. Nothing is trimmed here,
// and the blanks on both sides of the kept part are left to the caller.
TEST(StripComment, CutsAtTheFirstMarkWithoutTrimming)
{
    EXPECT_EQ(stripComment("  a = b ! c ! d", "!"), "  a = b ");
    EXPECT_EQ(stripComment("no mark ", "!"), "no mark ");
    EXPECT_EQ(stripComment("!all", "!"), "");
    EXPECT_EQ(stripComment("a//b", "//"), "a");
    // An empty mark means that there are no comments. It needs its own rule, since a plain search
    // for an empty text matches at position 0 and would cut everything.
    EXPECT_EQ(stripComment("text", ""), "text");
}

// Each call returns the first item and removes it from the list together with its separator. Only
// the returned item is trimmed.
TEST(SplitToken, TakesTrimmedItemsAndLeavesTheRestUntrimmed)
{
    std::string list = " a , b ,";
    EXPECT_EQ(splitToken(list, ","), "a");
    EXPECT_EQ(list, " b ,");
    EXPECT_EQ(splitToken(list, ","), "b");
    // The comma after "b" goes with the item, so the list is now empty and not a list with one
    // more empty item. A loop that runs until the list is empty therefore gets two items from " a
    // , b ,".
    EXPECT_EQ(list, "");

    // Without a separator the whole text is the item and the list ends up empty, so repeated calls
    // come to an end.
    list = "  whole  ";
    EXPECT_EQ(splitToken(list, ","), "whole");
    EXPECT_TRUE(list.empty());

    // A leading comma gives an empty item while "x" is still waiting. An empty return value thus
    // does not mean the end; only an empty list does.
    list = ",x";
    EXPECT_EQ(splitToken(list, ","), "");
    EXPECT_EQ(list, "x");
}

// The number is passed by reference and works both ways. It goes in as the running value and comes
// out replaced if the item has its own number before the mark, or unchanged if it has none.
TEST(SplitNumberedToken, ReadsTheValueBeforeTheMark)
{
    // before is the number passed in, value the number expected afterwards, and rest what must
    // remain of the list.
    struct Case {
        const char* list;
        std::int32_t before;
        const char* text;
        std::int32_t value;
        const char* rest;
    };
    // "plain , y" has no mark and keeps the 4 passed in. As soon as there is a mark the passed
    // value is dropped, even if no number can be read: "abc;text" and ";empty number" turn 5 into
    // 0. Only the first mark splits, so "1;a;b" gives 1 and the text "a;b".
    const Case cases[] = {
        {"3;Three,x", 0, "Three", 3, "x"},
        {" 0x1A ;Hex blank", 9, "Hex blank", 0, ""}, // blank before 0x: decimal, and "0x" reads 0
        {"0x1a;hex", 0, "hex", 26, ""},
        {"0x;none", 7, "none", 0, ""},
        {"plain , y", 4, "plain", 4, " y"},
        {"  +12 ;  signed  ", 0, "signed", 12, ""},
        {"abc;text", 5, "text", 0, ""},
        {";empty number", 5, "empty number", 0, ""},
        {"1;a;b", 0, "a;b", 1, ""},
    };
    for (const Case& c : cases) {
        // The list and the number are both changed by the call, so each row works on its own
        // copies.
        std::string list = c.list;
        std::int32_t value = c.before;
        // This check has to stay first, because its call produces the value and the rest that the
        // next two lines compare.
        EXPECT_EQ(splitNumberedToken(list, ",", ";", value), c.text) << c.list;
        EXPECT_EQ(value, c.value) << c.list;
        EXPECT_EQ(list, c.rest) << c.list;
    }
}

// Sorts blocks by the number read from the id, with the blocks 10001 and 20001 ahead of all
// others. "0100 x" reads as 100, so it lands after 30007, whose place right after the two 5s shows
// that it does not sort as thirty thousand.
TEST(ParameterBlockOrder, LimitBlocksComeFirstAndEqualKeysKeepFileOrder)
{
    std::vector<CParameterBlock> blocks;
    // The ids are deliberately out of order, and 5 stands before 30005 so that the kept order of
    // equal keys can be seen.
    for (const char* id : {"5", "20001", "10001", "30007", "40001", "30005", "0100 x", "abc"}) {
        blocks.push_back(CParameterBlock{.id = id});
    }
    // A stable sort is needed because neither of 5 and 30005 is less than the other; std::sort
    // would be free to swap them.
    std::stable_sort(blocks.begin(), blocks.end());
    // Comparing the ids alone keeps a failure message down to one short list.
    std::vector<std::string> ids;
    for (const CParameterBlock& block : blocks)
        ids.push_back(block.id);
    // "abc" reads 0; 30005 and 5 share the key 5 and keep their order.
    EXPECT_EQ(ids, (std::vector<std::string>{"10001", "20001", "abc", "5", "30005", "30007", "0100 x", "40001"}));
}

} // namespace
} // namespace persona

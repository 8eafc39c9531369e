/*
 * Tests how a meter's identification text is split at ':' into twelve fields and how these are
 * compared with a device description. The parsing rows build their expected struct through
 * identification(). The comparison works on the fields of the text parsed last, so each test
 * parses before it checks; a mismatch gives -1 and one message, which the callback collects in
 * shown_. The last two tests go through a persona object, which takes over the meter's data only
 * after a match.
 */
#include "flow_meter_identification.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow_meter_persona.h"
#include "flow_meter_persona_descriptor.h"

namespace {

struct ParseCase {
    const char* name;
    std::string text;
    DeviceIdentification expected;
};

// Takes the twelve fields in the order they have in the text, so a table row reads like its input.
// firstText has no parameter here; the parsing test checks it on its own.
DeviceIdentification identification(std::uint8_t first, std::uint8_t second, std::uint8_t product, std::string fourth,
                                    std::string manufacturer, std::string device, std::uint8_t versionMajor,
                                    std::uint8_t versionMinor, std::string optionText, std::uint8_t optionCode,
                                    std::uint8_t optionMajor, std::uint8_t optionMinor)
{
    DeviceIdentification id;
    id.firstByte = first;
    id.secondByte = second;
    id.productCode = product;
    id.fourthField = std::move(fourth);
    id.manufacturerText = std::move(manufacturer);
    id.deviceText = std::move(device);
    id.deviceVersionMajor = versionMajor;
    id.deviceVersionMinor = versionMinor;
    id.optionModuleText = std::move(optionText);
    id.optionModuleCode = optionCode;
    id.optionVersionMajor = optionMajor;
    id.optionVersionMinor = optionMinor;
    return id;
}

// googletest finds this overload through the argument's type and prints the case name where it
// would otherwise dump the bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParseIdentification : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseIdentification, SplitsTheTextIntoItsFields)
{
    CFlowMeterIdentification identifier;
    identifier.parseIdentification(GetParam().text);
    EXPECT_EQ(identifier.getIdentification(), GetParam().expected);
    // Must be empty for every row, whatever the text holds.
    EXPECT_EQ(identifier.getIdentification().firstText, "");
}

// In the atoi row, 300 keeps 300 - 256 = 44, -1 becomes 255, 256 becomes 0, and "0x5" gives 0
// because reading stops at the x. 99999999999 gives 255, the low byte of the full number and of
// the largest 32-bit int alike. The lambda at the end turns the row names into test names, so they
// must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseIdentification,
    testing::Values(
        ParseCase{"AllTwelveFields", "1:2:3:7:ACME:FM:4:5:OPT:6:1:12",
                  identification(1, 2, 3, "7", "ACME", "FM", 4, 5, "OPT", 6, 1, 12)},
        // Present but empty: texts 4, 5 and 6 become "None", text 9 stays
        // empty, numbers are 0.
        ParseCase{"EmptyFields", ":::::::::::", identification(0, 0, 0, "None", "None", "None", 0, 0, "", 0, 0, 0)},
        // A short text: what is missing is 0 or empty, not "None".
        ParseCase{"ThreeFields", "9:8:7", identification(9, 8, 7, "", "", "", 0, 0, "", 0, 0, 0)},
        ParseCase{"FiveFields", "9:8:7::Maker", identification(9, 8, 7, "None", "Maker", "", 0, 0, "", 0, 0, 0)},
        ParseCase{"EmptyText", "", identification(0, 0, 0, "", "", "", 0, 0, "", 0, 0, 0)},
        // Numbers as atoi reads them, kept as their low 8 bits; no overflow
        // for a number too long for an int.
        ParseCase{"NumbersAsAtoiReadsThem", "300:-1: 12abc:x:A:B:99999999999:7:OPT:256:+4:0x5",
                  identification(44, 255, 12, "x", "A", "B", 255, 7, "OPT", 0, 4, 0)},
        // The twelfth field is everything after the eleventh ':'.
        ParseCase{"TwelfthFieldTakesTheRest", "1:2:3:4:5:6:7:8:9:10:11:12:13",
                  identification(1, 2, 3, "4", "5", "6", 7, 8, "9", 10, 11, 12)},
        // Texts keep their blanks; the fourth field is taken as text.
        ParseCase{"TextsKeptAsTheyAre", "0:0:1:66051: Maker :Meter 12   :3:0: Opt:2:1:0",
                  identification(0, 0, 1, "66051", " Maker ", "Meter 12   ", 3, 0, " Opt", 2, 1, 0)}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// The second text has two fields only, so a value left over in any of the other ten would show up
// in the comparison.
TEST(ParseIdentificationAgain, ForgetsTheFieldsOfTheEarlierText)
{
    CFlowMeterIdentification identifier;
    identifier.parseIdentification("1:2:3:7:ACME:FM:4:5:OPT:6:1:12");
    identifier.parseIdentification("5:6");
    EXPECT_EQ(identifier.getIdentification(), identification(5, 6, 0, "", "", "", 0, 0, "", 0, 0, 0));
}

// ---------------------------------------------------------------- check

persona::CFlowMeterPersonaDescriptor description(std::uint8_t deviceCode, std::uint8_t versionMajor,
                                                 std::uint8_t versionMinor, std::string optionName = "None",
                                                 std::uint8_t optionCode = 0, std::uint8_t optionMajor = 0,
                                                 std::uint8_t optionMinor = 0)
{
    // The option arguments left at their defaults, the name "None" and three zeros, describe a
    // meter without an option module.
    return persona::CFlowMeterPersonaDescriptor("meter.dd", "", "Meter", std::move(optionName), deviceCode, optionCode,
                                                "Maker", "", versionMajor, versionMinor, optionMajor, optionMinor, 0,
                                                0);
}

// Collects the messages instead of displaying them, so a test can check the return code and also
// how often the user would have been told.
class CheckDescriptor : public testing::Test {
protected:
    // Parses first, because checkDescriptor looks at the fields kept from the last text. Gives 0
    // for a match and -1 for a refusal.
    int check(const std::string& text, const persona::CFlowMeterPersonaDescriptor& wanted)
    {
        identifier_.parseIdentification(text);
        return identifier_.checkDescriptor(wanted);
    }

    // Declared before identifier_, so it is built earlier and destroyed later than the object
    // whose callback writes to it.
    std::vector<std::string> shown_;
    CFlowMeterIdentification identifier_{[this](const std::string& text) { shown_.push_back(text); }};
};

TEST_F(CheckDescriptor, MatchingMeterPassesWithoutMessage)
{
    EXPECT_EQ(check("1:2:8:0:Maker:Meter:3:2:Bus:5:2:1", description(8, 3, 2, "Bus", 5, 2, 1)), 0);
    EXPECT_TRUE(shown_.empty());
}

// The minors differ, 10 against 2 and 9 against 0, but both majors agree, and the meter passes
// without a message.
TEST_F(CheckDescriptor, OnlyTheMajorVersionsCount)
{
    EXPECT_EQ(check("1:2:8:0:Maker:Meter:3:10:Bus:5:2:9", description(8, 3, 2, "Bus", 5, 2, 0)), 0);
    EXPECT_TRUE(shown_.empty());
}

// Code 77 and version 9.9 are far from the zeros of the description, so passing shows that the
// option fields are not compared at all here.
TEST_F(CheckDescriptor, DescriptionWithoutOptionModuleAcceptsAnyOptionModule)
{
    EXPECT_EQ(check("1:2:8:0:Maker:Meter:3:2:Other:77:9:9", description(8, 3, 2)), 0);
    EXPECT_TRUE(shown_.empty());
}

// The message is compared as a whole string, so blanks and line breaks in it count too.
struct MismatchCase {
    const char* name;
    std::string meterText;
    persona::CFlowMeterPersonaDescriptor wanted;
    std::string message;
};

void PrintTo(const MismatchCase& c, std::ostream* os)
{
    *os << c.name;
}

// The base fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class CheckMismatch : public CheckDescriptor, public testing::WithParamInterface<MismatchCase> {};

TEST_P(CheckMismatch, ShowsItsMessageAndRefuses)
{
    EXPECT_EQ(check(GetParam().meterText, GetParam().wanted), -1);
    // ASSERT rather than EXPECT, as the next line reads the first element.
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], GetParam().message);
}

// The rows also fix the number format: the meter's minor is printed as it is, as in 2.10 and 1.7,
// while the minor of the description is padded to two digits, so 2 gives 3.02 and 1 gives 2.01.
INSTANTIATE_TEST_SUITE_P(
    FourMessages, CheckMismatch,
    testing::Values(
        MismatchCase{"DeviceCode", "1:2:7:0:Maker:Meter:3:2:Bus:5:2:1", description(8, 3, 2, "Bus", 5, 2, 1),
                     "Access denied !\nThe flow meters device code is not the same as Calvora "
                     "device code.\nThe flow meters device code is:   7 \nThe Calvora device code "
                     "is:  8"},
        // The device code is checked first, even when everything else differs too.
        MismatchCase{"DeviceCodeFirst", "1:2:7:0:Maker:Meter:9:9:Bus:1:9:9", description(8, 3, 2, "Bus", 5, 2, 1),
                     "Access denied !\nThe flow meters device code is not the same as Calvora "
                     "device code.\nThe flow meters device code is:   7 \nThe Calvora device code "
                     "is:  8"},
        MismatchCase{"DeviceVersion", "1:2:8:0:Maker:Meter:2:10:Bus:5:2:1", description(8, 3, 2, "Bus", 5, 2, 1),
                     "Access denied !\nThe flow meters device version does not support the "
                     "Calvora device version.\nThe flow meters device version is:   2.10 \nThe "
                     "Calvora device version is:   3.02"},
        MismatchCase{"OptionCode", "1:2:8:0:Maker:Meter:3:2:Bus:4:2:1", description(8, 3, 2, "Bus", 5, 2, 1),
                     "Access denied !\nThe flow meters optional communication code is not the "
                     "same as Calvora optional communication code.\nThe flow meters optional "
                     "communication code is:   4 \nThe Calvora optional communication is:   5"},
        MismatchCase{"OptionVersion", "1:2:8:0:Maker:Meter:3:2:Bus:5:1:7", description(8, 3, 2, "Bus", 5, 2, 1),
                     "Access denied !\nThe flow meters optional communication version does not "
                     "support the Calvora communication version.\nThe flow meters optional "
                     "communication version is:   1.7 \nThe Calvora optional communication "
                     "version is:   2.01"}),
    [](const testing::TestParamInfo<MismatchCase>& info) { return std::string(info.param.name); });

// The meter's minors, 10 and 9, differ from the 2 and 1 of the description. After the match the
// persona shows the meter's values, so the version text is 3.10 and no longer 3.02.
TEST_F(CheckDescriptor, MatchingMeterIsTakenOverByItsDescriptionObject)
{
    persona::CFlowMeterPersona meter(description(8, 3, 2, "Bus", 5, 2, 1));
    identifier_.parseIdentification("1:2:8:0:Acme Flow:FM 100:3:10:Bus:5:2:9");
    EXPECT_EQ(identifier_.checkDevice(meter), 0);
    EXPECT_TRUE(shown_.empty());
    EXPECT_TRUE(meter.isIdentified());
    const auto taken = meter.getDescriptor();
    EXPECT_EQ(taken.getManufacturerName(), "Acme Flow");
    EXPECT_EQ(taken.getIdentifiedDeviceName(), "FM 100");
    EXPECT_EQ(taken.getDeviceVersionText(), "3.10");
    EXPECT_EQ(taken.getOptionModuleVersionMinor(), 9);
}

// All but the option major, 3 against 2, would pass. Fields copied before the whole comparison is
// done would therefore be caught by the descriptor saved beforehand.
TEST_F(CheckDescriptor, RefusedMeterLeavesItsDescriptionObjectAlone)
{
    persona::CFlowMeterPersona meter(description(8, 3, 2, "Bus", 5, 2, 1));
    const auto before = meter.getDescriptor();
    identifier_.parseIdentification("1:2:8:0:Acme Flow:FM 100:3:10:Bus:5:3:9");
    EXPECT_EQ(identifier_.checkDevice(meter), -1);
    EXPECT_EQ(shown_.size(), 1u);
    EXPECT_FALSE(meter.isIdentified());
    EXPECT_EQ(meter.getDescriptor(), before);
}

} // namespace

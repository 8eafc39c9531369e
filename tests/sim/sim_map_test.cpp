// The simulator playing a meter from its description (--map), read through
// the program's RTU data link and identified by the program's identification
// check.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "application_locale.h"
#include "description_reader.h"
#include "flow_meter_identification.h"
#include "flow_meter_persona.h"
#include "flow_meter_persona_descriptor.h"
#include "meter_simulator.h"
#include "modbus_rtu_data_link.h"
#include "profile_reader.h"
#include "reference_crc.h"
#include "simulated_port.h"

namespace calvora::test {
namespace {

using namespace std::chrono_literals;
using Parameters = std::vector<std::unique_ptr<gui::CParameter>>;

// The simulator's export and the link's settings must name the same port number, or the link would
// not reach the simulator.
constexpr int kComPort = 9;
// The description passed to the simulator's constructor is played by this unit. Other units get
// theirs through loadMap.
constexpr std::uint8_t kUnit = 1;
// The paths below are built from this string. Objects in one source file are initialized in the
// order they are defined, so it has to stay above them.
const std::string kSamples = std::string(CALVORA_SOURCE_DIR) + "/share/descriptions/";
const std::string kTestData = std::string(CALVORA_TEST_DATA_DIR) + "/descriptions/";
const std::string kMeter = kSamples + "brisa_tarvo_v302.dsc";
const std::string kModule = kSamples + "tarvo_bus_v104.dsc";

// Splits at the first point and reads both halves as numbers, so "1.07" gives 1 and 7. The text
// must contain a point, and stoi throws when a half does not start with a number.
std::pair<std::uint8_t, std::uint8_t> fileVersion(const std::string& file)
{
    const std::string text = persona::readProfileString("fileinfo", "version", file);
    const auto point = text.find('.');
    return {static_cast<std::uint8_t>(std::stoi(text.substr(0, point))),
            static_cast<std::uint8_t>(std::stoi(text.substr(point + 1)))};
}

// The description of a meter and its module as the new flow meter dialog
// makes it from the files' "[fileinfo]".
persona::CFlowMeterPersonaDescriptor describe(const std::string& meter, const std::string& module)
{
    const auto [major, minor] = fileVersion(meter);
    const auto [moduleMajor, moduleMinor] = fileVersion(module);
    // A missing code number reads as 0. The cast keeps 8 bits, so codes have to lie between 0 and
    // 255.
    return persona::CFlowMeterPersonaDescriptor(
        meter, module, persona::readProfileString("fileinfo", "devicename", meter),
        persona::readProfileString("fileinfo", "devicename", module),
        static_cast<std::uint8_t>(persona::readProfileInt("fileinfo", "codenumber", 0, meter)),
        static_cast<std::uint8_t>(persona::readProfileInt("fileinfo", "codenumber", 0, module)),
        persona::readProfileString("fileinfo", "manufacturername", meter), "", major, minor, moduleMajor, moduleMinor,
        0, 0);
}

std::string text(gui::CParameter& parameter, const std::string& name)
{
    return parameter.getProperty(name, gui::applicationLocale()).getString();
}

// Finds the parameter by its ID and gives its register in the numbering the data link takes, where
// holding register address 0 is 400001. An unknown ID throws, so a mistyped one cannot lead to a
// read of some other register.
std::int32_t modbusRegister(Parameters& parameters, const std::string& id)
{
    for (auto& parameter : parameters)
        if (text(*parameter, "ID") == id)
            return std::stoi(text(*parameter, "Modbus Register"));
    throw std::runtime_error("no parameter " + id);
}

// The "default" the description gives a parameter, read by the program's reader.
std::string descriptionDefault(const std::string& file, const std::string& id)
{
    // The section is set by a free function and not on the description object, so it is set before
    // the read and does not depend on what ran earlier.
    persona::setDescriptionSection(persona::DescriptionSection::None);
    persona::CDeviceDescription description;
    if (!persona::readDescriptionFile(description, file))
        throw std::runtime_error("cannot read " + file);
    // The first block with the ID decides. A missing block throws instead of giving an empty text
    // that a comparison might accept.
    for (const persona::CParameterBlock& block : description.blocks)
        if (block.id == id)
            return block.defaultValue;
    throw std::runtime_error("no block " + id + " in " + file);
}

// Every test starts with a new simulator, link and persona, so values one test writes are not seen
// by the next.
class SimMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The port has to be exported before the link is opened further down, since the link finds
        // the simulator through it.
        sim_.exportAsComPort(kComPort);
        persona::setDescriptionSection(persona::DescriptionSection::None);
        meter_ = persona::CFlowMeterPersona(describe(kMeter, kModule), [](const std::string&) {});
        parameters_ = meter_.getParameters();
        // The lease is held to the end of SetUp and then released, so each test takes its own
        // before it uses the link.
        const comm::CLinkLease::Hold hold = link_.lease().acquire();
        link_.open();
    }

    std::int32_t reg(const std::string& id) { return modbusRegister(parameters_, id); }

    // Declared before the link and therefore destroyed after it: the link is gone before the
    // simulator at the other end of its line.
    MeterSimulator sim_{MeterSimulator::Options{}, kMeter};
    comm::CModbusRtuDataLink link_{
        simulatedPortStore({.comPort = kComPort, .timeOutMs = 3000, .baudRate = 19200, .parity = 0})};
    persona::CFlowMeterPersona meter_;
    Parameters parameters_;
};

TEST_F(SimMapTest, ServesEveryDataTypeWithTheDescriptionsDefault)
{
    // Expected numbers come from the description itself, so a changed default in the file needs no
    // change here. Only numeric defaults can go through stod; texts and dates are compared as
    // strings below.
    auto numberOf = [&](const std::string& id) { return std::stod(descriptionDefault(kMeter, id)); };
    const comm::CLinkLease::Hold hold = link_.lease().acquire();

    std::uint16_t u16 = 0;
    // The variable is used for several reads. Asserting on the return code, 0 for success, keeps a
    // failed read from being judged by the value of the one before.
    ASSERT_EQ(link_.readUInt16(kUnit, reg("1"), u16), 0);
    EXPECT_EQ(u16, numberOf("1"));
    ASSERT_EQ(link_.readUInt16(kUnit, reg("30"), u16), 0); // sint16
    // Signed values travel as plain 16-bit words, so -10 arrives as 65526 and needs the cast back
    // before it is compared.
    EXPECT_EQ(static_cast<std::int16_t>(u16), numberOf("30"));
    ASSERT_EQ(link_.readUInt16(kUnit, reg("10"), u16), 0); // enumeration
    EXPECT_EQ(u16, numberOf("10"));
    std::uint8_t u8 = 0;
    ASSERT_EQ(link_.readUInt8(kUnit, reg("13"), u8), 0);
    EXPECT_EQ(u8, numberOf("13"));
    std::int32_t s32 = 0;
    ASSERT_EQ(link_.readInt32(kUnit, reg("16"), s32), 0);
    EXPECT_EQ(s32, numberOf("16"));
    std::uint32_t u32 = 0;
    ASSERT_EQ(link_.readUInt32(kUnit, reg("31"), u32), 0);
    EXPECT_EQ(u32, numberOf("31"));
    float f32 = 0;
    ASSERT_EQ(link_.readFloat32(kUnit, reg("12"), f32), 0);
    // The default is narrowed to float first. A decimal such as 0.1 differs between float and
    // double, and an exact comparison would fail.
    EXPECT_EQ(f32, static_cast<float>(numberOf("12")));
    double f64 = 0;
    ASSERT_EQ(link_.readFloat64(kUnit, reg("15"), f64), 0);
    EXPECT_EQ(f64, numberOf("15"));
    ASSERT_EQ(link_.readTotalType(kUnit, reg("20"), f64), 0);
    EXPECT_NEAR(f64, numberOf("20"), 1e-6);
    std::uint8_t bit = 0;
    ASSERT_EQ(link_.readCoil(kUnit, reg("34"), bit), 0);
    EXPECT_EQ(bit, numberOf("34"));
    ASSERT_EQ(link_.readCoil(kUnit, reg("42"), bit), 0);
    EXPECT_EQ(bit, numberOf("42"));
    for (const char* id : {"2", "3", "4"}) {
        SCOPED_TRACE(id);
        std::string value;
        ASSERT_EQ(link_.readString(kUnit, reg(id), value, 20), 0);
        EXPECT_EQ(value, descriptionDefault(kMeter, id));
        // Without this check, two empty texts would compare equal and prove nothing.
        EXPECT_FALSE(value.empty());
    }
    for (const char* id : {"5", "23", "50"}) { // dates and the settling date
        SCOPED_TRACE(id);
        std::string value;
        ASSERT_EQ(link_.readDate(kUnit, reg(id), value), 0);
        EXPECT_EQ(value, descriptionDefault(kMeter, id));
    }
}

TEST_F(SimMapTest, ValuesWithoutADefaultLieInsideTheirLimits)
{
    const comm::CLinkLease::Hold hold = link_.lease().acquire();
    float lowest = 0;
    float highest = 0;
    float fullScale = 0;
    ASSERT_EQ(link_.readFloat32(kUnit, reg("10001"), lowest), 0);
    ASSERT_EQ(link_.readFloat32(kUnit, reg("20001"), highest), 0);
    ASSERT_EQ(link_.readFloat32(kUnit, reg("11"), fullScale), 0);
    // Reported limits without a default: their own minimum (0.1 and 50).
    EXPECT_FLOAT_EQ(lowest, 0.1F);
    EXPECT_FLOAT_EQ(highest, 50.0F);
    // Full scale is checked against the limits as they were read from the meter, so the three
    // registers have to agree with each other: 0.1, then full scale, then 50.
    EXPECT_LE(lowest, fullScale);
    EXPECT_LE(fullScale, highest);
    // An enumeration without a default takes its first item; the option
    // module's parameters are there too.
    std::uint16_t u16 = 0xFFFF;
    // The variable starts at 0xFFFF, so the 0 expected next must have come from the reply.
    ASSERT_EQ(link_.readUInt16(kUnit, reg("14"), u16), 0);
    EXPECT_EQ(u16, 0);
    std::uint8_t busAddress = 0;
    ASSERT_EQ(link_.readUInt8(kUnit, reg("30001"), busAddress), 0);
    EXPECT_EQ(busAddress, 1);
}

TEST_F(SimMapTest, OnlyDeclaredRegistersExistAndWritesStay)
{
    const comm::CLinkLease::Hold hold = link_.lease().acquire();
    std::uint16_t u16 = 0;
    // 400001 + 1500 is the holding register at address 1500. The result 2 is the Modbus exception
    // for an illegal data address, passed on by the link, and a write gets the same answer as a
    // read.
    EXPECT_EQ(link_.readUInt16(kUnit, 400001 + 1500, u16), 2); // declared by no parameter
    EXPECT_EQ(link_.writeUInt16(kUnit, 400001 + 1500, 1), 2);
    std::uint8_t bit = 0;
    EXPECT_EQ(link_.readCoil(kUnit, 5, bit), 2);

    // 42.5 lies inside the limits of 0.1 and 50 and has an exact float form, so it can be compared
    // for equality after the round trip.
    ASSERT_EQ(link_.writeFloat32(kUnit, reg("11"), 42.5F), 0);
    float fullScale = 0;
    ASSERT_EQ(link_.readFloat32(kUnit, reg("11"), fullScale), 0);
    EXPECT_EQ(fullScale, 42.5F);
    // A text password of its maximum length fits the registers declared.
    ASSERT_EQ(link_.writeString(kUnit, reg("90"), "12345678"), 0);
    ASSERT_EQ(link_.writeString(kUnit, reg("97"), meter_.getCodeValue()), 0);
    // The simulator's own view counts from 0, so address 599 is register 400600. Two characters
    // fill a register, high byte first, and the fifth leaves a zero byte in the third register.
    EXPECT_EQ(sim_.holding(kUnit, 599, 3), (std::vector<std::uint16_t>{0x4254, 0x3330, 0x3200})); // "BT302"
}

TEST_F(SimMapTest, ReportSlaveIdPassesTheIdentificationOfTheSameDescription)
{
    std::string identification;
    {
        // The lease covers only the request. Parsing and checking work on the text received and
        // need no line.
        const comm::CLinkLease::Hold hold = link_.lease().acquire();
        ASSERT_EQ(link_.getDeviceIdentification(kUnit, identification), 0);
    }
    std::vector<std::string> shown;
    // The identifier reports problems through this callback. Collecting the messages lets the test
    // check that a matching meter produces none.
    CFlowMeterIdentification identifier([&](const std::string& message) { shown.push_back(message); });
    identifier.parseIdentification(identification);
    const DeviceIdentification& parsed = identifier.getIdentification();
    EXPECT_EQ(parsed.productCode, 30);
    EXPECT_EQ(parsed.manufacturerText, "Ostra Flow");
    EXPECT_EQ(parsed.deviceText, "Brisa Tarvo");
    EXPECT_EQ(parsed.deviceVersionMajor, 3);
    EXPECT_EQ(parsed.deviceVersionMinor, 2);
    EXPECT_EQ(parsed.optionModuleText, "Tarvo Bus");
    EXPECT_EQ(parsed.optionModuleCode, 42);
    EXPECT_EQ(parsed.optionVersionMajor, 1);
    EXPECT_EQ(parsed.optionVersionMinor, 4);

    // The reply must be parsed first, as the check compares the persona with the parsed result. A
    // match returns 0 and also marks the persona identified, which is tested last.
    EXPECT_EQ(identifier.checkDevice(meter_), 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(meter_.isIdentified());
}

// Each description a unit plays identifies as that description, and a meter
// that plays another description is refused.
TEST_F(SimMapTest, LoadMapPlaysAnotherDescriptionOnAnotherUnit)
{
    const std::string testMeter = kTestData + "korrin_mf32_v206.dsc";
    const std::string testModule = kTestData + "korrin_bus_v110.dsc";
    // Unit 1 keeps the description from the fixture, so both units answer on the same line with
    // different identities.
    sim_.loadMap(2, testMeter, testModule);
    persona::setDescriptionSection(persona::DescriptionSection::None);
    persona::CFlowMeterPersona testPersona(describe(testMeter, testModule), [](const std::string&) {});

    std::vector<std::string> shown;
    CFlowMeterIdentification identifier([&](const std::string& message) { shown.push_back(message); });
    for (const std::uint8_t unit : {std::uint8_t{1}, std::uint8_t{2}}) {
        std::string identification;
        {
            const comm::CLinkLease::Hold hold = link_.lease().acquire();
            ASSERT_EQ(link_.getDeviceIdentification(unit, identification), 0);
        }
        identifier.parseIdentification(identification);
        // Each unit is checked against both personas, its own first. The unit is printed as an int
        // because a stream would show a uint8_t as a character.
        EXPECT_EQ(identifier.checkDevice(unit == 1 ? meter_ : testPersona), 0) << int(unit);
        EXPECT_EQ(identifier.checkDevice(unit == 1 ? testPersona : meter_), -1) << int(unit);
    }
    // Two units with one refused check each make two messages, so the accepted checks added none.
    EXPECT_EQ(shown.size(), 2u);

    const comm::CLinkLease::Hold hold = link_.lease().acquire();
    std::string tag;
    ASSERT_EQ(link_.readString(2, 400010, tag, 20), 0);
    EXPECT_EQ(tag, ""); // no default: an empty text
    // A file that cannot be read throws at loading, so the unit is not left to fail later on the
    // line.
    EXPECT_THROW(sim_.loadMap(3, kTestData + "no_such_file.dsc"), std::runtime_error);
}

// The rules that choose a register's value, one small description of cases.
TEST_F(SimMapTest, ValuesAreChosenInsideTheirLimits)
{
    const std::string file = ::testing::TempDir() + "sim_map_rules.dsc";
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before loadMap reads it.
    std::ofstream(file, std::ios::binary) << "[fileinfo]\nversion=1.07\ndeviceclass=flowmeter\n"
                                             "devicename=Rule Meter\ncodenumber=99\nlocales=English\n"
                                             // limits the meter reports: the minimum above 0; a default clamped
                                             "[#10005]\nregister=4:0010\naccess=r\ndatatype=uint16\nmin=20\nmax=-\n"
                                             "[#20005]\nregister=4:0011\naccess=r\ndatatype=uint16\nmin=-\nmax=40\n"
                                             "default=45\n"
                                             // "#ID" limits take those values
                                             "[#1]\nregister=4:0001\naccess=rw\ndatatype=uint16\nmin=#10005\n"
                                             "max=#20005\ndefault=100\n"
                                             "[#2]\nregister=4:0002\naccess=rw\ndatatype=uint16\nmin=#10005\n"
                                             "max=#20005\ndefault=5\n"
                                             // 0 is no item: the first item
                                             "[#3]\nregister=4:0003\naccess=rw\ndatatype=uint16\nmin=-\nmax=-\n"
                                             "enum=5;Five,7;Seven\n"
                                             "[#4]\nregister=4:0004\naccess=rw\ndatatype=sint16\nmin=-50\nmax=-10\n"
                                             // texts cut to their maximum and to their registers
                                             "[#5]\nregister=4:0060\nnumberofregs=10\naccess=r\ndatatype=string\n"
                                             "min=0\nmax=4\ndefault=ABCDEFGH\n"
                                             "[#6]\nregister=4:0020\nnumberofregs=2\naccess=r\ndatatype=string\n"
                                             "min=0\nmax=20\ndefault=ABCDEFGH\n"
                                             "[#7]\nregister=4:0040\naccess=rw\ndatatype=uint16\nmin=-\nmax=-\n"
                                             "default=32\nenum=0x10;A,0x20;B\n"
                                             "[#8]\nregister=0:0007\naccess=rw\ndatatype=coil\ndefault=1\n"
                                             // not made by the program: no register
                                             "[#9]\nregister=4:0050\naccess=x\ndatatype=uint16\n";
    sim_.loadMap(3, file, "none");

    // The number of words also sets how many registers are read back, so a text case can include
    // the zero that follows the text.
    struct Expected {
        const char* what;
        int address;
        std::vector<std::uint16_t> words;
    };
    // Addresses count from 0, so register 4:0010 is address 9. Linked limits use the values chosen
    // for the blocks they name: #10005 gives 20 and #20005 gives 40, so a default of 100 becomes
    // 40 and one of 5 becomes 20. For -50 to -10, 0 lies outside and the nearest limit, -10, is
    // taken. Two registers have room for four bytes, but the text keeps three characters and a
    // closing zero.
    const Expected table[] = {
        {"reported minimum", 9, {20}},
        {"reported maximum clamps its default", 10, {40}},
        {"default above a linked maximum", 0, {40}},
        {"default below a linked minimum", 1, {20}},
        {"enumeration without 0", 2, {5}},
        {"range below 0", 3, {static_cast<std::uint16_t>(-10)}},
        {"text cut to its maximum", 59, {0x4142, 0x4344, 0}},
        {"text cut to its registers", 19, {0x4142, 0x4300}},
        {"hexadecimal enumeration", 39, {32}},
    };
    for (const Expected& expected : table) {
        SCOPED_TRACE(expected.what);
        EXPECT_EQ(sim_.holding(3, expected.address, static_cast<int>(expected.words.size())), expected.words);
    }
    // Coils count from 0 as well, so register 0:0007 is coil 6.
    EXPECT_EQ(sim_.coils(3, 6, 1), std::vector<bool>{true});

    const comm::CLinkLease::Hold hold = link_.lease().acquire();
    std::uint16_t u16 = 0;
    EXPECT_EQ(link_.readUInt16(3, 400050, u16), 2); // the skipped block declares nothing
    std::string identification;
    ASSERT_EQ(link_.getDeviceIdentification(3, identification), 0);
    // Code number 99 and version 1.07, as 1 and 7, come from the file. With "none" for the module,
    // the end of the text is an empty name and zeros.
    EXPECT_EQ(identification, "1:0:99:0::Rule Meter:1:7::0:0:0");

    // Opening the file again replaces its content. The default is no date, and loading has to fail
    // instead of serving a made-up value.
    std::ofstream(file, std::ios::binary) << "[fileinfo]\nversion=1.0\n[#1]\nregister=4:0001\naccess=r\n"
                                             "datatype=date\ndefault=tomorrow\n";
    EXPECT_THROW(sim_.loadMap(3, file, "none"), std::runtime_error);
}

TEST_F(SimMapTest, TheLogHoldsEveryReply)
{
    // Clearing first makes the counts below cover this test's two reads and nothing from the
    // set-up.
    sim_.clearLog();
    std::uint16_t u16 = 0;
    {
        const comm::CLinkLease::Hold hold = link_.lease().acquire();
        ASSERT_EQ(link_.readUInt16(kUnit, reg("1"), u16), 0);
        ASSERT_EQ(link_.readUInt16(kUnit, 400001 + 1500, u16), 2);
    }
    const auto requests = sim_.requestLog();
    const auto replies = sim_.replyLog();
    ASSERT_EQ(requests.size(), 2u);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].raw, withCrc({0x01, 0x03, 0x02, 0x00, 0x1E})); // product code 30
    // An exception reply carries the request's function with the top bit set: 0x03 becomes 0x83.
    // Its 5 bytes are address, function, code and a two-byte CRC.
    EXPECT_EQ(replies[1].function, 0x83);
    EXPECT_EQ(replies[1].raw.size(), 5u);
    // Requests and replies are paired by position, since the master waits for each answer before
    // it asks again.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(replies[i].front, "rtu");
        EXPECT_GT(replies[i].time, requests[i].time);
        EXPECT_GE(replies[i].endTime, replies[i].time);
    }
}

} // namespace
} // namespace calvora::test

// Identification of a simulated meter through the RTU driver, checked against
// the sample device descriptions.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver_manager.h"
#include "flow_meter_identification.h"
#include "flow_meter_persona.h"
#include "flow_meter_persona_descriptor.h"
#include "profile_reader.h"
#include "../transport/transport_fixture.h"

namespace calvora::test {
namespace {

// The two paths below are built from this one, and objects at namespace scope are initialised from
// top to bottom within a file, so it has to stay above them.
const std::string kDescriptions = std::string(CALVORA_TEST_DATA_DIR) + "/descriptions/";
const std::string kMeterFile = kDescriptions + "korrin_mf32_v205.dsc";
const std::string kModuleFile = kDescriptions + "korrin_bus_v110.dsc";

/// Major and minor of a "[fileinfo]" version such as "2.05".
std::pair<std::uint8_t, std::uint8_t> fileVersion(const std::string& file)
{
    // Splits at the first point and reads each half as a decimal number: "2.05" gives 2 and 5,
    // "1.10" gives 1 and 10. A half without digits makes std::stoi throw, which fails the test
    // that asked.
    const std::string text = persona::readProfileString("fileinfo", "version", file);
    const auto point = text.find('.');
    return {static_cast<std::uint8_t>(std::stoi(text.substr(0, point))),
            static_cast<std::uint8_t>(std::stoi(text.substr(point + 1)))};
}

/// The description of the sample meter with its bus module, as the new
/// flow meter dialog makes it from the two files.
persona::CFlowMeterPersonaDescriptor sampleDescription()
{
    const auto [major, minor] = fileVersion(kMeterFile);
    const auto [moduleMajor, moduleMinor] = fileVersion(kModuleFile);
    // Device values come from the meter's file and option values from the module's file. Many
    // neighbouring arguments have the same type, so two of them exchanged would still compile.
    return persona::CFlowMeterPersonaDescriptor(
        kMeterFile, kModuleFile, persona::readProfileString("fileinfo", "devicename", kMeterFile),
        persona::readProfileString("fileinfo", "devicename", kModuleFile),
        static_cast<std::uint8_t>(persona::readProfileInt("fileinfo", "codenumber", 0, kMeterFile)),
        static_cast<std::uint8_t>(persona::readProfileInt("fileinfo", "codenumber", 0, kModuleFile)),
        persona::readProfileString("fileinfo", "manufacturername", kMeterFile), "", major, minor, moduleMajor,
        moduleMinor, 0, 0);
}

/// The Report Slave ID of a meter that fits the sample description.
std::map<std::string, std::string> fittingSlaveId()
{
    // Codes 7 and 41 and majors 2 and 1 equal those of the description, while the minors 7 and 12
    // differ from its 5 and 10, which the check allows. The values are texts, and a number may be
    // in hex: 0xFF is read back as 255.
    return {{"first_byte", "17"},
            {"second_byte", "0xFF"},
            {"product_code", "7"},
            {"three_bytes", "1,2,3"},
            {"first_device_text", "Ostra"},
            {"second_device_text", "Korrin MF-32"}, // fills its 12 characters
            {"device_version_major", "2"},
            {"device_version_minor", "7"},
            {"option_module_text", "Korrin Bus"},
            {"option_module_code", "41"},
            {"option_version_major", "1"},
            {"option_version_minor", "12"}};
}

// Lets identifier_ read from the simulated meter, which answers at kUnit with the fitting data
// until a test changes it.
class IdentificationSim : public TransportFixture {
protected:
    void SetUp() override
    {
        TransportFixture::SetUp();
        sim_->setSlaveId(kUnit, fittingSlaveId());
    }

    // Starts from the fitting data each time and replaces the whole answer, so changes from two
    // calls do not add up: only the last field named differs.
    void meterSays(const std::string& field, const std::string& value)
    {
        auto fields = fittingSlaveId();
        fields[field] = value;
        sim_->setSlaveId(kUnit, fields);
    }

    static constexpr int kUnit = 1;
    std::vector<std::string> shown_;
    // Captures this and writes to shown_, which is declared earlier and so outlives the
    // identifier.
    CFlowMeterIdentification identifier_{[this](const std::string& text) { shown_.push_back(text); }};
};

// Fixes the values from the two files that the other tests count on. If a sample file changes,
// this test names the value, where the others would only report a refusal or a different message.
TEST_F(IdentificationSim, SampleDescriptionIsTheOneExpected)
{
    const auto description = sampleDescription();
    EXPECT_EQ(description.getDeviceCode(), 7);
    EXPECT_EQ(description.getDeviceVersionText(), "2.05");
    EXPECT_EQ(description.getOptionModuleName(), "Korrin Bus Module");
    EXPECT_EQ(description.getOptionModuleCode(), 41);
    EXPECT_EQ(description.getOptionModuleVersionText(), "1.10");
}

// Follows one read from the wire to the persona: first the parsed fields, then the check, then the
// versions taken over from the meter, 2.05 becoming 2.07 and 1.10 becoming 1.12.
TEST_F(IdentificationSim, FittingMeterIsIdentified)
{
    ASSERT_EQ(identifier_.readIdentification(driver(), kUnit), 0);

    DeviceIdentification expected;
    expected.firstByte = 17;
    expected.secondByte = 255;
    expected.productCode = 7;
    expected.fourthField = "66051"; // 1 * 65536 + 2 * 256 + 3
    expected.manufacturerText = "Ostra";
    expected.deviceText = "Korrin MF-32";
    expected.deviceVersionMajor = 2;
    expected.deviceVersionMinor = 7;
    expected.optionModuleText = "Korrin Bus";
    expected.optionModuleCode = 41;
    expected.optionVersionMajor = 1;
    expected.optionVersionMinor = 12;
    EXPECT_EQ(identifier_.getIdentification(), expected);

    persona::CFlowMeterPersona meter(sampleDescription());
    EXPECT_EQ(identifier_.checkDevice(meter), 0);
    EXPECT_TRUE(shown_.empty());
    EXPECT_TRUE(meter.isIdentified());
    EXPECT_EQ(meter.getDescriptor().getIdentifiedDeviceName(), "Korrin MF-32");
    EXPECT_EQ(meter.getDescriptor().getDeviceVersionText(), "2.07");
    EXPECT_EQ(meter.getDescriptor().getOptionModuleVersionText(), "1.12");

    // One Report Slave ID on the wire, to the meter's address.
    const auto log = sim_->requestLog();
    // The log is fetched after checkDevice, so a single entry also shows that the check sends
    // nothing itself.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].unit, kUnit);
    EXPECT_EQ(log[0].function, 17);
}

// The field is a key of the fittingSlaveId() map; a misspelt one would be added as a new entry
// instead of replacing a value.
struct MismatchCase {
    const char* name;
    std::string field;
    std::string value;
    std::string message;
};

// Makes googletest print the case name in place of the struct's bytes.
void PrintTo(const MismatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class IdentificationMismatchSim : public IdentificationSim, public testing::WithParamInterface<MismatchCase> {};

TEST_P(IdentificationMismatchSim, IsShownAndRefused)
{
    meterSays(GetParam().field, GetParam().value);
    // Reading succeeds even for a meter that does not fit; the refusal comes from checkDevice
    // alone.
    ASSERT_EQ(identifier_.readIdentification(driver(), kUnit), 0);
    persona::CFlowMeterPersona meter(sampleDescription());
    EXPECT_EQ(identifier_.checkDevice(meter), -1);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], GetParam().message);
    EXPECT_FALSE(meter.isIdentified());
    // The persona was made from the same description, so equality shows that the refused meter
    // left nothing in it.
    EXPECT_EQ(meter.getDescriptor(), sampleDescription());
}

INSTANTIATE_TEST_SUITE_P(
    FourMessages, IdentificationMismatchSim,
    testing::Values(MismatchCase{"DeviceCode", "product_code", "8",
                                 "Access denied !\nThe flow meters device code is not the same as Calvora "
                                 "device code.\nThe flow meters device code is:   8 \nThe Calvora device code "
                                 "is:  7"},
                    MismatchCase{"DeviceVersion", "device_version_major", "3",
                                 "Access denied !\nThe flow meters device version does not support the "
                                 "Calvora device version.\nThe flow meters device version is:   3.7 \nThe "
                                 "Calvora device version is:   2.05"},
                    MismatchCase{"OptionCode", "option_module_code", "40",
                                 "Access denied !\nThe flow meters optional communication code is not the "
                                 "same as Calvora optional communication code.\nThe flow meters optional "
                                 "communication code is:   40 \nThe Calvora optional communication is:   41"},
                    MismatchCase{"OptionVersion", "option_version_major", "2",
                                 "Access denied !\nThe flow meters optional communication version does not "
                                 "support the Calvora communication version.\nThe flow meters optional "
                                 "communication version is:   2.12 \nThe Calvora optional communication "
                                 "version is:   1.10"}),
    [](const testing::TestParamInfo<MismatchCase>& info) { return std::string(info.param.name); });

// The product code is set to 9 between the reads, so an answer that got through after all would
// differ from the saved identification, which holds 7.
TEST_F(IdentificationSim, FailedTransferReturnsItsCodeAndKeepsTheEarlierIdentification)
{
    ASSERT_EQ(identifier_.readIdentification(driver(), kUnit), 0);
    const DeviceIdentification before = identifier_.getIdentification();
    meterSays("product_code", "9");
    sim_->injectFault("silence", 10000);                              // the library sends the request again and again
    EXPECT_EQ(identifier_.readIdentification(driver(), kUnit), 1000); // time-out
    EXPECT_EQ(identifier_.getIdentification(), before);
    // Without this, the next time-out could come from the fault and would say nothing about the
    // absent address.
    sim_->clearFaults();
    // An absent address times out too.
    EXPECT_EQ(identifier_.readIdentification(driver(), 5), 1000);
    EXPECT_EQ(identifier_.getIdentification(), before);
}

TEST_F(IdentificationSim, ReadsThroughTheProgramsDriverById)
{
    // The manager is used through static calls, so what is set here would outlast this test; the
    // last two lines take it back, the driver first and then its UI thread.
    comm::CDriverManager::setUiThread(ui_);
    EXPECT_EQ(identifier_.readIdentification(0, kUnit), 0);
    EXPECT_EQ(identifier_.getIdentification().productCode, 7);
    // This id ends in an exception, not in a return code as a failed transfer does.
    EXPECT_THROW(identifier_.readIdentification(2, kUnit), std::logic_error);
    comm::CDriverManager::release();
    comm::CDriverManager::setUiThread(nullptr);
}

} // namespace
} // namespace calvora::test

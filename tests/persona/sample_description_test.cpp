// The sample descriptions installed with the program (as the build copies
// them beside it) and the test meter with a text password: each builds into
// the groups and parameters the commands need.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "application_locale.h"
#include "description_reader.h"
#include "flow_meter_persona.h"
#include "locale_factory.h"
#include "property_enumerated_string_value.h"
#include "property_float_value.h"
#include "property_parameter_value.h"
#include "property_string_value.h"

namespace persona {
namespace {

using Parameters = std::vector<std::unique_ptr<gui::CParameter>>;

const std::string kInstalled = std::string(CALVORA_BINARY_DIR) + "/share/calvora/descriptions/";
const std::string kTestData = std::string(CALVORA_TEST_DATA_DIR) + "/descriptions/";

// text(), setupValue() and the tests all look properties up through this function, so they use the
// same locale for every name.
gui::CProperty& property(gui::CParameter& parameter, const std::string& name)
{
    return parameter.getProperty(name, gui::applicationLocale());
}

std::string text(gui::CParameter& parameter, const std::string& name)
{
    return property(parameter, name).getString();
}

// Searches in order and compares the "ID" property as text, so ids are strings such as "11" here.
// The reference points into the vector's unique_ptr and is valid only as long as the vector keeps
// that parameter.
gui::CParameter& find(Parameters& parameters, const std::string& id)
{
    for (auto& parameter : parameters)
        if (text(*parameter, "ID") == id)
            return *parameter;
    // Throwing ends the calling test with the id in its message; a null result would have to be
    // checked at each call.
    throw std::runtime_error("no parameter " + id);
}

template <typename Value>
Value& setupValue(gui::CParameter& parameter)
{
    // The cast yields null when the setup value is of another class than the test asks for. The
    // exception then names the parameter, which a failed cast alone would not.
    auto* value = dynamic_cast<Value*>(property(parameter, "Setup 1").getValue());
    if (value == nullptr)
        throw std::runtime_error("Setup 1 of " + text(parameter, "ID") + " has another class");
    return *value;
}

CDeviceDescription read(const std::string& path)
{
    // The current section is state outside the description object. Resetting it keeps a section
    // left over from an earlier read from applying to the first lines of this file.
    setDescriptionSection(DescriptionSection::None);
    CDeviceDescription description;
    // A fatal assertion cannot be used in a function that returns a value, so a failed read is
    // recorded with its path and the description is returned as far as it was filled.
    EXPECT_TRUE(readDescriptionFile(description, path)) << path;
    return description;
}

class InstalledSample : public ::testing::Test {
protected:
    // Builds a fresh meter for each test, so a test may change its parameters without affecting
    // the next. The section is reset first for the same reason as in read().
    void SetUp() override
    {
        setDescriptionSection(DescriptionSection::None);
        // The numbers have to agree with the files: 30 and 42 are their codenumber entries, and 3,
        // 2 is the meter's version 3.02.
        CFlowMeterPersonaDescriptor descriptor(kInstalled + "brisa_tarvo_v302.dsc", kInstalled + "tarvo_bus_v104.dsc",
                                               "Brisa Tarvo", "Tarvo Bus", 30, 42, "Ostra Flow", "", 3, 2, 1, 4, 0, 0);
        // Build messages are collected instead of shown, so a test can require that there were
        // none. The callback holds a pointer to the fixture and may be called only while the
        // fixture lives.
        meter_ = CFlowMeterPersona(descriptor, [this](const std::string& message) { messages_.push_back(message); });
        parameters_ = meter_.getParameters();
    }

    // Declared before parameters_, so it is destroyed after the parameters that were made from it.
    CFlowMeterPersona meter_;
    Parameters parameters_;
    std::vector<std::string> messages_;
};

TEST_F(InstalledSample, TheBuildInstallsBothFilesBesideTheProgram)
{
    for (const char* name : {"brisa_tarvo_v302.dsc", "tarvo_bus_v104.dsc"}) {
        SCOPED_TRACE(name);
        // Fatal, because file_size throws for a file that does not exist.
        ASSERT_TRUE(std::filesystem::is_regular_file(kInstalled + name));
        // Compares the installed copy with the source file by size only, which catches an outdated
        // copy when its length differs.
        EXPECT_EQ(std::filesystem::file_size(kInstalled + name),
                  std::filesystem::file_size(std::string(CALVORA_SOURCE_DIR) + "/share/descriptions/" + name));
    }
}

TEST_F(InstalledSample, FilesHoldOnlyKeysTheReaderKnowsAndTheKeysOfTheDirectoryScan)
{
    const CDeviceDescription meter = read(kInstalled + "brisa_tarvo_v302.dsc");
    EXPECT_EQ(meter.deviceClass, "flowmeter");
    EXPECT_EQ(meter.version, "3.02");
    EXPECT_EQ(meter.optionModuleFiles, (std::vector<std::string>{"tarvo_bus_v104.dsc"}));
    // The list is compared whole and in order. The description reader reports these two keys,
    // which the directory scan reads by other means; a misspelt key anywhere in the file would add
    // a third entry and fail here.
    EXPECT_EQ(meter.errors, (std::vector<std::string>{
                                "Unsupported key in a [fileinfo] block: codenumber=30",
                                "Unsupported key in a [fileinfo] block: manufacturername=Ostra Flow",
                            }));
    const CDeviceDescription module = read(kInstalled + "tarvo_bus_v104.dsc");
    EXPECT_EQ(module.deviceClass, "optionmodule");
    EXPECT_EQ(module.errors, (std::vector<std::string>{
                                 "Unsupported key in a [fileinfo] block: codenumber=42",
                                 "Unsupported key in a [fileinfo] block: manufacturername=Ostra Flow",
                             }));
    // Every block of both files becomes a parameter.
    EXPECT_EQ(parameters_.size(), meter.blocks.size() + module.blocks.size());
}

TEST_F(InstalledSample, BuildsSevenGroupsInEnglishAndGerman)
{
    EXPECT_TRUE(meter_.isBuilt());
    EXPECT_TRUE(messages_.empty());
    // Groups of the meter file and the module file form one list, with the module's "Bus
    // interface" as the last of the seven.
    const std::vector<CParameterGroup> groups = meter_.getGroups();
    const std::vector<std::pair<std::string, std::string>> names = {{"Identification", "Kennung"},
                                                                    {"Flow", "Durchfluss"},
                                                                    {"Totalisers", "Zählwerke"},
                                                                    {"Outputs", "Ausgänge"},
                                                                    {"Display", "Anzeige"},
                                                                    {"Service", "Service"},
                                                                    {"Bus interface", "Busschnittstelle"}};
    ASSERT_EQ(groups.size(), names.size());
    // Collects the group numbers that parameters really use, so that a group which would appear
    // empty is found below.
    std::set<int> used;
    for (auto& parameter : parameters_)
        used.insert(parameter->getGroup());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(i);
        // The position in the list must equal the group number, 0 to 6, because parameters refer
        // to their group by that number.
        EXPECT_EQ(groups[i].getNumber(), static_cast<int>(i));
        EXPECT_EQ(groups[i].getName(gui::makeLocale("English")), names[i].first);
        EXPECT_EQ(groups[i].getName(gui::makeLocale("German")), names[i].second);
        EXPECT_TRUE(used.count(static_cast<int>(i))) << "a group without parameters";
    }
    EXPECT_EQ(text(find(parameters_, "11"), "Name"), "Full scale");
}

TEST_F(InstalledSample, SpecialsNameATextPasswordParameter98AndACodeParameter)
{
    EXPECT_TRUE(meter_.hasPasswordParameter());
    EXPECT_EQ(meter_.getPasswordParameterId(), "90");
    EXPECT_TRUE(meter_.hasCode());
    EXPECT_EQ(meter_.getCodeParameterId(), "97");
    EXPECT_EQ(meter_.getCodeValue(), "BT302");
    EXPECT_EQ(meter_.getUnitParameterId(), "10");
    EXPECT_TRUE(meter_.hasDeviceDependentLimits());

    struct Expected {
        const char* id;
        int access;
    };
    for (const Expected expected : {Expected{"90", 2}, Expected{"98", 2}, Expected{"97", 2}}) {
        SCOPED_TRACE(expected.id);
        gui::CParameter& parameter = find(parameters_, expected.id);
        EXPECT_EQ(parameter.getDataType(), gui::CParameter::kString);
        EXPECT_EQ(parameter.getAccess(), expected.access);
        // The limit is checked twice: as the text of the "Max" property and, on the next line, as
        // the length that the setup value itself enforces or reports. The two could differ if only
        // one were filled from the block.
        EXPECT_EQ(text(parameter, "Max"), "8");
        EXPECT_EQ(setupValue<gui::CPropertyStringValue>(parameter).getMaxLength(), 8);
        EXPECT_EQ(static_cast<int>(*property(parameter, "Hide").getValue()), 1);
    }
    // The code value fits its parameter.
    EXPECT_LE(static_cast<int>(meter_.getCodeValue().size()),
              setupValue<gui::CPropertyStringValue>(find(parameters_, "97")).getMaxLength());
}

TEST_F(InstalledSample, EveryDataTypeAndAccessIsThere)
{
    std::set<int> dataTypes;
    std::set<int> accesses;
    int hidden = 0;
    for (auto& parameter : parameters_) {
        dataTypes.insert(parameter->getDataType());
        accesses.insert(parameter->getAccess());
        // The property value converts to an integer, and anything but zero counts as hidden.
        hidden += static_cast<int>(*property(*parameter, "Hide").getValue()) != 0 ? 1 : 0;
    }
    // sint16, sint32, uint8, uint16, uint32, string, float32, float64, date,
    // coil, totaltype, settling date.
    EXPECT_EQ(dataTypes, (std::set<int>{3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16, 18}));
    EXPECT_EQ(accesses, (std::set<int>{0, 1, 2, 3}));
    // Parameters 90, 97 and 98 are hidden according to the test above, so this needs at least one
    // more hidden parameter.
    EXPECT_GE(hidden, 4);
}

TEST_F(InstalledSample, FullScaleIsLimitedByTheLimitsTheMeterReports)
{
    auto& fullScale = setupValue<gui::CPropertyFloatValue>(find(parameters_, "11"));
    // The cast gives null both for a limit that is absent and for one that is a plain number, so
    // the assertion below also proves that the limits are links to parameters.
    auto minimum = std::dynamic_pointer_cast<gui::CPropertyParameterValue>(fullScale.links().minimum);
    auto maximum = std::dynamic_pointer_cast<gui::CPropertyParameterValue>(fullScale.links().maximum);
    // Has to be fatal: the lines after it dereference both pointers.
    ASSERT_TRUE(minimum && maximum);
    EXPECT_EQ(minimum->getParameterId(), "10001");
    EXPECT_EQ(maximum->getParameterId(), "20001");
    // Knowing the id is not enough; a bound link has also found its parameter, here after all
    // blocks were built.
    EXPECT_TRUE(minimum->isBound());
    EXPECT_TRUE(maximum->isBound());
    EXPECT_EQ(text(find(parameters_, "11"), "Setup 1"), "10");
}

TEST_F(InstalledSample, EnumerationsKeepTheirValues)
{
    struct Expected {
        const char* id;
        std::vector<int> keys;
        int key;
        const char* shown;
    };
    // The keys are the device's own values and may have gaps, as in 0, 1, 2, 16. For parameter 51
    // the key 1 belongs to the first item, so mixing up key and position would show "Normal"
    // wrongly.
    const Expected table[] = {
        {"10", {0, 1, 2, 3, 4, 5}, 3, "m3/h"},
        {"32", {0, 1, 2, 16}, 1, "Pulse"},
        {"51", {1, 5, 6}, 1, "Normal"},
        {"30002", {0, 1, 2, 3, 4, 5}, 4, "19200"},
    };
    for (const Expected& expected : table) {
        SCOPED_TRACE(expected.id);
        auto& value = setupValue<gui::CPropertyEnumeratedStringValue>(find(parameters_, expected.id));
        std::vector<int> keys;
        for (const auto& [key, item] : value.getItems())
            keys.push_back(key);
        EXPECT_EQ(keys, expected.keys);
        // The stored key and the shown text are checked separately: for 30002 the key is 4 and the
        // text is "19200".
        EXPECT_EQ(value.getKey(), expected.key);
        EXPECT_EQ(text(find(parameters_, expected.id), "Setup 1"), expected.shown);
    }
}

// The test meter that gained a text password, parameter 98 and a code
// parameter keeps everything else of its previous version.
TEST(TestMeterWithTextPassword, AddsPassword98AndCodeToThePreviousVersion)
{
    const CDeviceDescription previous = read(kTestData + "korrin_mf32_v205.dsc");
    const CDeviceDescription meter = read(kTestData + "korrin_mf32_v206.dsc");
    EXPECT_EQ(meter.version, "2.06");
    EXPECT_EQ(meter.passwordParameter, "90");
    EXPECT_EQ(meter.codeParameter, "97");
    EXPECT_EQ(meter.code, "KMF32");
    // Three ids are checked below but only two blocks are added, so one of the three takes the
    // place of a block that the previous version already had, provided no other block was dropped.
    ASSERT_EQ(meter.blocks.size(), previous.blocks.size() + 2);

    // The two reads above went through the same section state, so it is cleared again before the
    // persona reads its files.
    setDescriptionSection(DescriptionSection::None);
    std::vector<std::string> messages;
    // 2, 6 and 1, 10 correspond to v206 and v110 in the file names.
    CFlowMeterPersonaDescriptor descriptor(kTestData + "korrin_mf32_v206.dsc", kTestData + "korrin_bus_v110.dsc",
                                           "Korrin MF-32", "Korrin Bus Module", 7, 41, "Ostra Metering", "", 2, 6, 1,
                                           10, 0, 0);
    CFlowMeterPersona persona(descriptor, [&](const std::string& message) { messages.push_back(message); });
    Parameters parameters = persona.getParameters();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(persona.getCodeParameterId(), "97");
    for (const char* id : {"90", "98", "97"}) {
        SCOPED_TRACE(id);
        gui::CParameter& parameter = find(parameters, id);
        EXPECT_EQ(parameter.getDataType(), gui::CParameter::kString);
        EXPECT_EQ(parameter.getAccess(), 2);
        EXPECT_EQ(text(parameter, "Max"), "8");
        EXPECT_EQ(setupValue<gui::CPropertyStringValue>(parameter).getMaxLength(), 8);
    }
}

} // namespace
} // namespace persona

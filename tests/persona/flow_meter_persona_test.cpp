// Building a meter's parameters and groups from its description files: the
// sample meter with its option module, and small descriptions written by
// each test for one rule at a time.

#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "application_locale.h"
#include "description_reader.h"
#include "flow_meter_persona.h"
#include "locale_factory.h"
#include "property_date_value.h"
#include "property_double_value.h"
#include "property_dword_value.h"
#include "property_enumerated_string_value.h"
#include "property_float_value.h"
#include "property_int_value.h"
#include "property_parameter_value.h"
#include "property_settling_date_value.h"
#include "property_string_value.h"
#include "property_total_type_value.h"
#include "record_io.h"
#include "value_links.h"

namespace persona {
namespace {

namespace fs = std::filesystem;
using Parameters = std::vector<std::unique_ptr<gui::CParameter>>;

const std::string kDescriptions = std::string(CALVORA_TEST_DATA_DIR) + "/descriptions/";

// The class name a value writes first in its record.
std::string className(gui::IPropertyValue* value)
{
    if (value == nullptr)
        return "none";
    std::ostringstream os;
    value->store(os, gui::applicationLocale());
    std::istringstream is(os.str());
    return gui::readField(is, "test");
}

// The reference leads into the parameter, so a test that sets through it changes the parameter and
// whatever is linked to it. Texts come in the application's locale, English in these tests.
gui::CProperty& property(gui::CParameter& parameter, const std::string& name)
{
    return parameter.getProperty(name, gui::applicationLocale());
}

std::string text(gui::CParameter& parameter, const std::string& name)
{
    return property(parameter, name).getString();
}

std::vector<std::string> ids(Parameters& parameters)
{
    std::vector<std::string> result;
    for (auto& parameter : parameters)
        result.push_back(text(*parameter, "ID"));
    return result;
}

// Searches by the stored text, so "07" in a file is found as "7", and returns the first match when
// an ID was given twice. A missing ID throws with its name instead of returning null, which ends
// the test with a readable message. The reference is good as long as the vector keeps the
// parameter.
gui::CParameter& find(Parameters& parameters, const std::string& id)
{
    for (auto& parameter : parameters)
        if (text(*parameter, "ID") == id)
            return *parameter;
    throw std::runtime_error("no parameter " + id);
}

// The property gives its value through the interface; the cast both reaches raw values, limits and
// links and checks the class. A wrong class or a missing value throws, since dynamic_cast of null
// is null as well.
template <typename Value>
Value& setupValue(gui::CParameter& parameter)
{
    auto* value = dynamic_cast<Value*>(property(parameter, "Setup 1").getValue());
    if (value == nullptr)
        throw std::runtime_error("Setup 1 has another class");
    return *value;
}

// The parameter a link stands for, by the ID the link keeps; "absent" for
// no link, "constant" for a link that is a value of its own.
std::string linkTarget(const gui::CValueLinks::Link& link)
{
    if (!link)
        return "absent";
    // A link is either a reference to another parameter or a plain value that stands for a
    // constant; the cast tells them apart. A reference can exist without leading anywhere, hence
    // the separate word "unbound".
    auto parameterLink = std::dynamic_pointer_cast<gui::CPropertyParameterValue>(link);
    if (!parameterLink)
        return "constant";
    return parameterLink->isBound() ? "#" + parameterLink->getParameterId() : "unbound";
}

// Gives each test a directory of its own, writes descriptions into it and builds personas from
// them. Messages of all personas of a test collect in one list, so a test that wants them per
// build clears it.
class FlowMeterPersonaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The section the reader is in is shared by the whole process and survives a build. Reset
        // here, so that no test starts in the section another one ended in.
        setDescriptionSection(DescriptionSection::None);
        // Named after the test, so tests run side by side do not overwrite each other's files.
        directory_ = fs::path(::testing::TempDir()) /
                     ("persona_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(directory_);
        fs::create_directories(directory_);
    }
    void TearDown() override { fs::remove_all(directory_); }

    std::string write(const std::string& name, const std::string& content)
    {
        const fs::path path = directory_ / name;
        // Binary, so that bytes and line ends arrive as the test wrote them. The temporary stream
        // closes at the end of the statement, so the file is complete when its path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    // A persona of the device text (and option-module text), with every
    // message it shows recorded in messages_.
    CFlowMeterPersona persona(const std::string& device, const std::string& option = {})
    {
        // The file names are the same on each call: a second persona in one test overwrites the
        // descriptions of the first, which must have been built by then. Without option text no
        // option file is written and the module is called "None".
        const std::string deviceFile = write("device.dsc", device);
        const std::string optionFile = option.empty() ? std::string() : write("option.dsc", option);
        CFlowMeterPersonaDescriptor descriptor(deviceFile, optionFile, "Test meter", option.empty() ? "None" : "Bus", 7,
                                               41, "Ostra", "", 2, 5, 1, 10, 0, 0);
        // The callback holds this, so a persona must not outlive the fixture.
        return CFlowMeterPersona(descriptor, [this](const std::string& message) { messages_.push_back(message); });
    }

    // The persona is gone when this returns; the parameters belong to the caller and go on working
    // without it, links among them included. Tests that ask for groups or specials keep a persona
    // of their own.
    Parameters build(const std::string& blocks, const std::string& header = kOneLocale)
    {
        CFlowMeterPersona meter = persona(header + blocks);
        return meter.getParameters();
    }

    static constexpr const char* kOneLocale = "[fileinfo]\nlocales=English\n";

    fs::path directory_;
    std::vector<std::string> messages_;
};

// The sample meter and its newer option module.
class SampleMeterTest : public FlowMeterPersonaTest {
protected:
    // The base goes first, because it resets the reader's section before getParameters reads the
    // files. The build runs anew for each test, so a test may change or destroy the parameters.
    void SetUp() override
    {
        FlowMeterPersonaTest::SetUp();
        CFlowMeterPersonaDescriptor descriptor(kDescriptions + "korrin_mf32_v205.dsc",
                                               kDescriptions + "korrin_bus_v110.dsc", "Korrin MF-32",
                                               "Korrin Bus Module", 7, 41, "Ostra Metering", "", 2, 5, 1, 10, 3, 4);
        meter_ = CFlowMeterPersona(descriptor, [this](const std::string& message) { messages_.push_back(message); });
        parameters_ = meter_.getParameters();
    }

    CFlowMeterPersona meter_;
    Parameters parameters_;
};

TEST_F(SampleMeterTest, ParametersComeInBuildOrder)
{
    EXPECT_TRUE(meter_.isBuilt());
    EXPECT_TRUE(messages_.empty());
    // Limits the meter reports first, then the low IDs with the option
    // module's 30000s merged in (the meter's block first), 40000s last.
    EXPECT_EQ(ids(parameters_),
              (std::vector<std::string>{"10020", "20020", "1",  "30001", "2",  "30002", "3",  "30003", "12", "20",
                                        "21",    "22",    "23", "24",    "30", "31",    "32", "33",    "40", "41",
                                        "42",    "43",    "44", "50",    "51", "90",    "91", "40001"}));
}

TEST_F(SampleMeterTest, GroupsAndSpecialsComeFromTheFiles)
{
    const std::vector<CParameterGroup> groups = meter_.getGroups();
    ASSERT_EQ(groups.size(), 6u);
    EXPECT_EQ(groups[5].getNumber(), 5);
    EXPECT_EQ(groups[5].getName(gui::makeLocale("English")), "Bus interface");
    EXPECT_EQ(groups[2].getName(gui::makeLocale("German")), "Zählwerke");

    EXPECT_TRUE(meter_.hasPasswordParameter());
    EXPECT_EQ(meter_.getPasswordParameterId(), "90");
    // Having a password parameter says nothing about a password having been typed; a build leaves
    // it empty.
    EXPECT_FALSE(meter_.isPasswordEntered());
    EXPECT_TRUE(meter_.hasCode());
    EXPECT_EQ(meter_.getCodeParameterId(), "2");
    EXPECT_EQ(meter_.getCodeValue(), "KMF32");
    EXPECT_EQ(meter_.getUnitParameterId(), "12");
    // Set by 10020 and 20020, whose IDs lie in the range 10000 to 29999.
    EXPECT_TRUE(meter_.hasDeviceDependentLimits());
    EXPECT_EQ(meter_.getDeviceVersionText(), "2.05");
    EXPECT_EQ(meter_.getOptionModuleVersionText(), "1.10");
}

TEST_F(SampleMeterTest, EveryDataTypeGetsItsValueClassAccessAndCode)
{
    struct Expected {
        const char* id;
        const char* setupClass;
        const char* factoryClass;
        int access;
        int dataType;
    };
    // The class does not follow from the data type alone: IDs 1, 12 and 91 all have type 6, but 12
    // is an enumeration and gets the class that holds items. The two rows of type 15 differ in
    // access only.
    const Expected table[] = {
        {"40", "CPropertyIntValue", "CPropertyIntValue", 1, 3},
        {"41", "CPropertyIntValue", "CPropertyIntValue", 1, 4},
        {"30001", "CPropertyIntValue", "CPropertyIntValue", 1, 5},
        {"1", "CPropertyIntValue", "CPropertyIntValue", 0, 6},
        {"42", "CPropertyDWordValue", "CPropertyDWordValue", 1, 7},
        {"2", "CPropertyStringValue", "CPropertyStringValue", 0, 11},
        {"21", "CPropertyFloatValue", "CPropertyFloatValue", 1, 12},
        {"24", "CPropertyDoubleValue", "CPropertyDoubleValue", 0, 13},
        {"50", "CPropertyDateValue", "CPropertyDateValue", 0, 14},
        {"32", "CPropertyBitValue", "CPropertyBitValue", 2, 15},
        {"44", "CPropertyBitValue", "CPropertyBitValue", 0, 15},
        {"30", "CPropertyTotalTypeValue", "CPropertyTotalTypeValue", 0, 16},
        {"33", "CPropertySettlingDateValue", "CPropertySettlingDateValue", 1, 18},
        {"12", "CPropertyEnumeratedStringValue", "CPropertyEnumeratedStringValue", 1, 6},
        {"91", "CPropertyIntValue", "CPropertyIntValue", 3, 6},
    };
    for (const Expected& expected : table) {
        SCOPED_TRACE(expected.id);
        gui::CParameter& parameter = find(parameters_, expected.id);
        EXPECT_EQ(className(property(parameter, "Setup 1").getValue()), expected.setupClass);
        EXPECT_EQ(className(property(parameter, "Factory Setup").getValue()), expected.factoryClass);
        EXPECT_EQ(parameter.getAccess(), expected.access);
        EXPECT_EQ(property(parameter, "Setup 1").getAccess(), expected.access);
        EXPECT_EQ(parameter.getDataType(), expected.dataType);
        // The data type's code is the one character of "Data Type", control
        // characters (VT, FF, CR) included.
        EXPECT_EQ(text(parameter, "Data Type"), std::string(1, static_cast<char>(expected.dataType)));
        // Only the setup value takes the parameter's access; a value counts
        // as set for the setup, the description and the unit.
        for (auto& [name, p] : parameter.getProperties()) {
            SCOPED_TRACE(name);
            EXPECT_EQ(p.getAccess(), name == "Setup 1" ? expected.access : 0);
            EXPECT_EQ(p.isValueSet(), name == "Setup 1" || name == "Description" || name == "Unit");
        }
        EXPECT_EQ(parameter.getProperties().size(), 13u);
        EXPECT_TRUE(parameter.hasSetups());
        EXPECT_EQ(parameter.getDependencies(), (std::map<int, gui::CParameterDependencies>{{1, {}}}));
    }
}

TEST_F(SampleMeterTest, AParameterHasExactlyTheseProperties)
{
    struct Expected {
        const char* name;
        const char* valueClass;
        int access;
        bool valueSet;
    };
    const Expected table[] = {
        {"Data Format", "CPropertyStringValue", 0, false},  {"Data Type", "CPropertyStringValue", 0, false},
        {"Description", "CPropertyStringValue", 0, true},   {"Factory Default Read", "CPropertyIntValue", 0, false},
        {"Factory Setup", "CPropertyFloatValue", 0, false}, {"Hide", "CPropertyIntValue", 0, false},
        {"ID", "CPropertyStringValue", 0, false},           {"Max", "CPropertyStringValue", 0, false},
        {"Min", "CPropertyStringValue", 0, false},          {"Modbus Register", "CPropertyIntValue", 0, false},
        {"Name", "CPropertyStringValue", 0, false},         {"Setup 1", "CPropertyFloatValue", 1, true},
        {"Unit", "CPropertyParameterValue", 0, true},
    };
    gui::CParameter& fullScale = find(parameters_, "20");
    std::map<std::string, gui::CProperty> properties = fullScale.getProperties();
    // Equal sizes, together with finding each name below, rule out both a missing and an
    // additional property.
    ASSERT_EQ(properties.size(), std::size(table));
    for (const Expected& expected : table) {
        SCOPED_TRACE(expected.name);
        ASSERT_EQ(properties.count(expected.name), 1u);
        gui::CProperty& p = properties.at(expected.name);
        EXPECT_EQ(className(p.getValue()), expected.valueClass);
        EXPECT_EQ(p.getAccess(), expected.access);
        EXPECT_EQ(p.isValueSet(), expected.valueSet);
    }

    EXPECT_EQ(fullScale.getGroup(), 1);
    EXPECT_EQ(text(fullScale, "Name"), "Full scale");
    EXPECT_EQ(text(fullScale, "Description"), "Flow at 20 mA and at full frequency");
    EXPECT_EQ(fullScale.getProperty("Name", gui::makeLocale("German")).getString(), "Messbereich");
    // Min and Max hold the reference as text with its "#"; the limit it leads to is reached
    // through the links of the setup value.
    EXPECT_EQ(text(fullScale, "Min"), "#10020");
    EXPECT_EQ(text(fullScale, "Max"), "#20020");
    EXPECT_EQ(property(fullScale, "Modbus Register").getInt(), 400102);
    EXPECT_EQ(property(fullScale, "Hide").getInt(), 0);
    EXPECT_EQ(property(fullScale, "Factory Default Read").getInt(), 0);
    EXPECT_EQ(text(fullScale, "Data Format"), "default");
    EXPECT_EQ(property(fullScale, "Setup 1").getFloat(), 10.0F);
    EXPECT_EQ(property(fullScale, "Factory Setup").getFloat(), 10.0F);
    // The unit is whatever the unit parameter's setup shows: key 3 is m3/h.
    EXPECT_EQ(text(fullScale, "Unit"), "m3/h");

    // The limits follow the sensor limits the meter reports.
    auto& value = setupValue<gui::CPropertyFloatValue>(fullScale);
    EXPECT_EQ(linkTarget(value.links().minimum), "#10020");
    EXPECT_EQ(linkTarget(value.links().maximum), "#20020");
    EXPECT_EQ(linkTarget(value.links().scale), "constant");
    property(find(parameters_, "20020"), "Setup 1").setFloat(250.0F);
    // Setting 20020 moves the maximum at once, with no new build, because the value asks its link.
    // 10020 still has its start value, the lowest float, so the minimum does not restrict anything
    // yet.
    EXPECT_EQ(value.getMaximum(), 250.0F);
    EXPECT_EQ(value.getMinimum(), -FLT_MAX);
    // The factory value is a copy that shares the same link objects.
    const gui::CValueLinks* factoryLinks = gui::findValueLinks(property(fullScale, "Factory Setup").getValue());
    ASSERT_NE(factoryLinks, nullptr);
    // Links are shared pointers, so equality means the same object and not merely the same number.
    EXPECT_EQ(factoryLinks->minimum, value.links().minimum);
    EXPECT_EQ(factoryLinks->maximum, value.links().maximum);
    EXPECT_EQ(factoryLinks->scale, value.links().scale);
    EXPECT_EQ(factoryLinks->offset, value.links().offset);

    gui::CParameter& pulses = find(parameters_, "42");
    EXPECT_EQ(text(pulses, "Data Format"), "binary");
    EXPECT_EQ(setupValue<gui::CPropertyDWordValue>(pulses).getRawValue(), 1000u);
    EXPECT_EQ(setupValue<gui::CPropertyDWordValue>(pulses).getMaximum(), 4294967295u);
    EXPECT_EQ(property(find(parameters_, "90"), "Hide").getInt(), 1);
    // -1 stands for no group; findGroup finds nothing for it.
    EXPECT_EQ(find(parameters_, "91").getGroup(), -1);
    EXPECT_EQ(text(find(parameters_, "33"), "Setup 1"), "1. January");
    EXPECT_EQ(text(find(parameters_, "50"), "Setup 1"), "2000-01-01T23:59:59");
}

TEST_F(SampleMeterTest, AnIntegerParameterShowsItsRawValueTimesAnIntegerScale)
{
    gui::CParameter& trim = find(parameters_, "40");
    auto& value = setupValue<gui::CPropertyIntValue>(trim);
    EXPECT_EQ(linkTarget(value.links().scale), "constant");
    EXPECT_EQ(static_cast<int>(*value.links().scale), 10);
    EXPECT_EQ(static_cast<int>(*value.links().offset), 0);
    property(trim, "Setup 1").setInt(250);
    // The value shown is raw × scale + offset, so setting 250 stores (250 - 0) / 10 = 25.
    EXPECT_EQ(value.getRawValue(), 25);
    EXPECT_EQ(text(trim, "Setup 1"), "250");
    EXPECT_EQ(text(trim, "Unit"), "\u00b5A");
}

TEST_F(SampleMeterTest, EnumerationsKeepTheirItemsAndDefaultKey)
{
    auto& unit = setupValue<gui::CPropertyEnumeratedStringValue>(find(parameters_, "12"));
    EXPECT_EQ(unit.getKey(), 3);
    EXPECT_EQ(unit.getItems().size(), 6u);
    EXPECT_EQ(static_cast<std::string>(unit), "m3/h");

    auto& mode = setupValue<gui::CPropertyEnumeratedStringValue>(find(parameters_, "43"));
    std::vector<int> keys;
    for (const auto& [key, item] : mode.getItems())
        keys.push_back(key);
    // Keys are not positions: the fourth item has key 16, and a lookup by 3 would find nothing.
    EXPECT_EQ(keys, (std::vector<int>{0, 1, 2, 16}));
    EXPECT_EQ(mode.getItems().at(16).getTexts(), (std::vector<CLocaleString>{CLocaleString("Eng", "Alarm")}));
}

TEST_F(SampleMeterTest, ParameterRecordsReadBackUnchanged)
{
    // Stores, loads into an empty parameter and stores again. Whatever load drops or alters makes
    // the second record differ, so no field needs a check of its own, provided the record contains
    // it.
    for (auto& parameter : parameters_) {
        std::ostringstream stored;
        parameter->store(stored, gui::applicationLocale());
        gui::CParameter loaded;
        std::istringstream in(stored.str());
        loaded.load(in, gui::applicationLocale());
        std::ostringstream again;
        loaded.store(again, gui::applicationLocale());
        EXPECT_EQ(again.str(), stored.str());
        // Nothing trims the control character of the data type.
        EXPECT_EQ(text(loaded, "Data Type"), text(*parameter, "Data Type"));
    }
}

TEST_F(SampleMeterTest, EveryBuildStartsAfresh)
{
    Parameters again = meter_.getParameters();
    EXPECT_EQ(ids(again), ids(parameters_));
    // Still six: a build replaces the groups of the one before instead of adding to them.
    EXPECT_EQ(meter_.getGroups().size(), 6u);
    // The second build links to its own parameters, not the first build's.
    parameters_.clear();
    auto& value = setupValue<gui::CPropertyFloatValue>(find(again, "20"));
    EXPECT_EQ(linkTarget(value.links().maximum), "#20020");
    // Resolving the unit follows a link; it would throw if that led to one of the destroyed
    // parameters.
    EXPECT_EQ(text(find(again, "24"), "Unit"), "m3/h");
}

TEST_F(SampleMeterTest, AParameterOutlivesItsLinkTargets)
{
    // The caller owns the parameters; a link whose parameter is gone is
    // reported, never followed.
    std::unique_ptr<gui::CParameter> fullScale;
    // text runs on each element before that element is moved from, and no slot is visited twice,
    // so the empty slot left behind is never dereferenced.
    for (auto& parameter : parameters_)
        if (text(*parameter, "ID") == "20")
            fullScale = std::move(parameter);
    parameters_.clear();
    // Full scale takes its unit from parameter 12, which was destroyed with the vector; its setup
    // value is held by the parameter itself and is still readable.
    EXPECT_THROW(static_cast<void>(text(*fullScale, "Unit")), std::runtime_error);
    EXPECT_EQ(property(*fullScale, "Setup 1").getFloat(), 10.0F);
}

TEST_F(SampleMeterTest, PasswordAndIdentificationLiveInThePersona)
{
    meter_.setEnteredPassword("1234");
    DeviceIdentification identification;
    identification.manufacturerText = "Ostra";
    identification.deviceText = "MF-32 plus";
    identification.deviceVersionMajor = 2;
    identification.deviceVersionMinor = 7;
    identification.optionVersionMajor = 1;
    identification.optionVersionMinor = 12;
    // Writes the reported texts and versions into the persona's descriptor, so the version texts
    // below come from the identification and not from the first descriptor: 2.05 becomes 2.07.
    // Whether the meter counts as identified is a separate flag.
    meter_.setIdentification(identification);
    meter_.setIdentified(true);

    const CFlowMeterPersona copy = meter_;
    EXPECT_TRUE(copy.isIdentified());
    EXPECT_EQ(copy.getManufacturerName(), "Ostra");
    EXPECT_EQ(copy.getDescriptor().getIdentifiedDeviceName(), "MF-32 plus");
    EXPECT_EQ(copy.getDeviceVersionText(), "2.07");
    EXPECT_EQ(copy.getOptionModuleVersionText(), "1.12");
    EXPECT_EQ(copy.getEnteredPassword(), "1234");

    // A new build forgets the typed password.
    meter_.getParameters();
    EXPECT_FALSE(meter_.isPasswordEntered());
    EXPECT_EQ(meter_.getEnteredPassword(), "");
}

TEST_F(FlowMeterPersonaTest, ReferencesReachParametersWhereverTheyStand)
{
    // Blocks 5, 6 and 7 refer to parameters below them as well as above, and across the ID ranges,
    // so links cannot depend on a parameter having been listed first.
    Parameters parameters = build("[#5]\nregister=4:5\naccess=rw\ndatatype=float32\nmin=#10001\nmax=#30007\n"
                                  "[#20001]\nregister=4:6\naccess=r\ndatatype=float32\n"
                                  "[#10001]\nregister=4:7\naccess=r\ndatatype=float32\n"
                                  "[#30007]\nregister=4:8\naccess=rw\ndatatype=float32\ndefault=2\n"
                                  "[#6]\nregister=4:9\naccess=rw\ndatatype=uint16\nmin=#30007\nmax=100\n"
                                  "[#7]\nregister=4:10\naccess=rw\ndatatype=uint16\nmin=#10001\nmax=#20001\n");
    // 30007 sorts with 7 and stays before it, as in the file; the parameters
    // come in that order whatever order their links needed them in.
    EXPECT_EQ(ids(parameters), (std::vector<std::string>{"10001", "20001", "5", "6", "30007", "7"}));
    EXPECT_TRUE(messages_.empty());
    auto& five = setupValue<gui::CPropertyFloatValue>(find(parameters, "5"));
    EXPECT_EQ(linkTarget(five.links().minimum), "#10001");
    EXPECT_EQ(linkTarget(five.links().maximum), "#30007");
    EXPECT_EQ(five.getMaximum(), 2.0F);
    auto& six = setupValue<gui::CPropertyIntValue>(find(parameters, "6"));
    EXPECT_EQ(linkTarget(six.links().minimum), "#30007");
    // The integer parameter 6 takes its limit from the float32 parameter 30007, whose default is
    // 2: 2.0 arrives as 2.
    EXPECT_EQ(six.getStoredMinimum(), 2);
    EXPECT_EQ(six.getStoredMaximum(), 100);
    auto& seven = setupValue<gui::CPropertyIntValue>(find(parameters, "7"));
    EXPECT_EQ(linkTarget(seven.links().minimum), "#10001");
    EXPECT_EQ(linkTarget(seven.links().maximum), "#20001");
}

TEST_F(FlowMeterPersonaTest, LinksToLaterIdsScaleAsLinksToEarlierIds)
{
    // The same meter twice: its linked parameters before the sint16 that
    // links to them, and after it.
    const std::string linked = "[#{S}]\nregister=10\naccess=rw\ndatatype=float32\ndefault=10\n"
                               "[#{O}]\nregister=12\naccess=rw\ndatatype=uint32\ndefault=3\n"
                               "[#{M}]\nregister=14\naccess=rw\ndatatype=sint16\nmin=0\nmax=1000\ndefault=500\n"
                               "[#{U}]\nregister=15\naccess=rw\ndatatype=uint16\nmin=-\nmax=-\nenum=m3/h,l/s\n";
    const std::string linking = "[#50]\nregister=1\naccess=rw\ndatatype=sint16\nscalefactor=#{S}\noffset=#{O}\n"
                                "min=-100\nmax=#{M}\nunit=#{U}\n";
    // Takes the template by value, so the same text serves several cases. Each placeholder is
    // three characters long, hence the 3 in replace; the IDs put in hold no braces, so the search
    // comes to an end.
    const auto with = [](std::string text, const char* s, const char* o, const char* m, const char* u) {
        for (const auto& [key, id] : {std::pair{"{S}", s}, {"{O}", o}, {"{M}", m}, {"{U}", u}})
            for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key))
                text.replace(at, 3, id);
        return text;
    };
    struct Case {
        const char* what;
        std::string description;
    };
    // Build order follows the IDs and listing order follows the file, so the cases vary both: 1 to
    // 4 come before 50, 61 to 64 after it. In the last case scale and maximum have earlier IDs,
    // offset and unit later ones.
    const Case cases[] = {
        {"earlier IDs", with(linked + linking, "1", "2", "3", "4")},
        {"later IDs", with(linking + linked, "61", "62", "63", "64")},
        {"later IDs, listed first", with(linked + linking, "61", "62", "63", "64")},
        {"mixed", with(linking + linked, "1", "62", "3", "64")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages_.clear();
        Parameters parameters = build(c.description);
        EXPECT_TRUE(messages_.empty());
        ASSERT_EQ(parameters.size(), 5u);
        gui::CParameter& fifty = find(parameters, "50");
        gui::CProperty& setup = property(fifty, "Setup 1");
        EXPECT_EQ(setup.getString(), "3"); // raw 0 × 10 + 3
        setup.setInt(43);
        // (43 - 3) / 10 = 4, which needs both the scale and the offset link.
        EXPECT_EQ(setupValue<gui::CPropertyIntValue>(fifty).getRawValue(), 4);
        EXPECT_EQ(setup.getString(), "43");
        // The maximum is the present value 500 of the linked parameter, not that parameter's own
        // limit of 1000.
        EXPECT_EQ(setupValue<gui::CPropertyIntValue>(fifty).getStoredMaximum(), 500);
        EXPECT_EQ(text(fifty, "Unit"), "m3/h");
    }
}

TEST_F(FlowMeterPersonaTest, LinksToMissingOrCircularIdsKeepTheirOutcome)
{
    // Block 2 lacks an integer limit and fails with a message. Block 9 has an access the reader
    // does not know and is skipped without one, so the link of 6 has as little to lead to as one
    // to a missing ID. Blocks 3 and 4 point at each other and 5 at itself.
    Parameters parameters =
        build("[#1]\nregister=1\naccess=rw\ndatatype=sint16\nscalefactor=#99\noffset=#98\nunit=#97\n"
              "[#2]\nregister=2\naccess=rw\ndatatype=sint16\nmin=#96\nmax=10\n"
              "[#3]\nregister=3\naccess=rw\ndatatype=float32\noffset=#4\n"
              "[#4]\nregister=4\naccess=rw\ndatatype=float32\noffset=#3\ndefault=1\n"
              "[#5]\nregister=5\naccess=rw\ndatatype=float32\noffset=#5\n"
              "[#9]\nregister=9\naccess=q\ndatatype=float32\n"
              "[#6]\nregister=6\naccess=rw\ndatatype=float32\noffset=#9\n");
    // A missing ID: no scale or offset, "No unit"; an integer limit fails.
    EXPECT_EQ(ids(parameters), (std::vector<std::string>{"1", "3", "4", "5", "6"}));
    EXPECT_EQ(messages_, (std::vector<std::string>{"Could not create parameter: 2"}));
    auto& one = setupValue<gui::CPropertyIntValue>(find(parameters, "1"));
    EXPECT_EQ(linkTarget(one.links().scale), "absent");
    EXPECT_EQ(linkTarget(one.links().offset), "absent");
    EXPECT_EQ(text(find(parameters, "1"), "Unit"), "No unit");
    // A circle: the first made goes without its link, the second has it.
    EXPECT_EQ(linkTarget(setupValue<gui::CPropertyFloatValue>(find(parameters, "3")).links().offset), "absent");
    // Parameter 3 exists before the link of 4 is set, so this direction can be bound.
    EXPECT_EQ(linkTarget(setupValue<gui::CPropertyFloatValue>(find(parameters, "4")).links().offset), "#3");
    // A link to itself, or to a block that makes no parameter, stays unbound.
    EXPECT_EQ(linkTarget(setupValue<gui::CPropertyFloatValue>(find(parameters, "5")).links().offset), "absent");
    EXPECT_EQ(linkTarget(setupValue<gui::CPropertyFloatValue>(find(parameters, "6")).links().offset), "absent");
}

TEST_F(FlowMeterPersonaTest, AFailedBlockIsNamedByItsDecimalId)
{
    // The leading zeros and the word after the digits do not belong to the ID: "0012 spare" is 12.
    // Its minimum refers to a missing block, so it fails, and the build goes on to 13.
    Parameters parameters = build("[#0012 spare]\nregister=1\naccess=rw\ndatatype=uint16\nmin=#99\nmax=5\n"
                                  "[#13]\nregister=2\naccess=rw\ndatatype=uint16\n");
    EXPECT_EQ(ids(parameters), (std::vector<std::string>{"13"}));
    EXPECT_EQ(messages_, (std::vector<std::string>{"Could not create parameter: 12"}));
}

TEST_F(FlowMeterPersonaTest, DefaultsFollowMinimumIdRangeAndFile)
{
    Parameters parameters = build("[#1]\nregister=1\naccess=rw\ndatatype=sint16\nmin=4\nmax=10\n"
                                  "[#2]\nregister=2\naccess=rw\ndatatype=sint16\nmin=-3\nmax=10\n"
                                  "[#3]\nregister=3\naccess=rw\ndatatype=sint16\nmin=-3\nmax=10\ndefault=-2\n"
                                  "[#20005]\nregister=4\naccess=r\ndatatype=uint16\nmin=-\nmax=-\n"
                                  "[#20006]\nregister=5\naccess=r\ndatatype=uint16\nmin=-\nmax=-\ndefault=7\n"
                                  "[#10005]\nregister=6\naccess=r\ndatatype=sint16\nmin=-\nmax=-\n"
                                  "[#20007]\nregister=7\naccess=r\ndatatype=uint32\nmin=-\nmax=-\n"
                                  "[#20008]\nregister=8\naccess=r\ndatatype=sint32\nmin=-\nmax=-\n"
                                  "[#20009]\nregister=9\naccess=r\ndatatype=totaltype\nmin=-\nmax=-\n"
                                  "[#4]\nregister=10\naccess=rw\ndatatype=float64\nmin=0.5\nmax=9\n");
    EXPECT_TRUE(messages_.empty());
    // Without a default line a setup starts at 0 if the limits allow it: 4 to 10 do not, so it
    // starts at the minimum, 4.
    EXPECT_EQ(setupValue<gui::CPropertyIntValue>(find(parameters, "1")).getRawValue(), 4);
    // -3 to 10 contains 0, so the start is 0 and not the minimum.
    EXPECT_EQ(setupValue<gui::CPropertyIntValue>(find(parameters, "2")).getRawValue(), 0);
    EXPECT_EQ(setupValue<gui::CPropertyIntValue>(find(parameters, "3")).getRawValue(), -2);
    // IDs in the 20000s start at the largest value of their data type, those in the 10000s at the
    // smallest, unless the file gives a default.
    EXPECT_EQ(setupValue<gui::CPropertyIntValue>(find(parameters, "20005")).getRawValue(), 65535);
    EXPECT_EQ(setupValue<gui::CPropertyIntValue>(find(parameters, "20006")).getRawValue(), 7);
    EXPECT_EQ(setupValue<gui::CPropertyIntValue>(find(parameters, "10005")).getRawValue(), -32768);
    // The largest uint32 arrives whole, not through a signed integer.
    EXPECT_EQ(setupValue<gui::CPropertyDWordValue>(find(parameters, "20007")).getRawValue(), 4294967295u);
    EXPECT_EQ(text(find(parameters, "20007"), "Setup 1"), "4294967295");
    EXPECT_EQ(setupValue<gui::CPropertyIntValue>(find(parameters, "20008")).getRawValue(), 2147483647);
    EXPECT_EQ(setupValue<gui::CPropertyTotalTypeValue>(find(parameters, "20009")).getRawValue(), DBL_MAX);
    EXPECT_EQ(setupValue<gui::CPropertyDoubleValue>(find(parameters, "4")).getRawValue(), 0.5);
}

TEST_F(FlowMeterPersonaTest, DeviceDependentLimitsAreFlaggedOnlyWhenPresent)
{
    // The digits at the start of "19999x" make the ID 19999, the last of the 10000s, and that
    // alone raises the flag.
    CFlowMeterPersona plain = persona(std::string(kOneLocale) + "[#19999x]\nregister=1\naccess=r\ndatatype=uint8\n");
    plain.getParameters();
    EXPECT_TRUE(plain.hasDeviceDependentLimits());

    // 9999 and 30000 lie just outside the range 10000 to 29999. The text opens with a header, so
    // the section in which the build before ended does not reach into it.
    CFlowMeterPersona other = persona(std::string(kOneLocale) + "[#9999]\nregister=1\naccess=r\ndatatype=uint8\n"
                                                                "[#30000]\nregister=2\naccess=r\ndatatype=uint8\n");
    EXPECT_EQ(other.getParameters().size(), 2u);
    EXPECT_FALSE(other.hasDeviceDependentLimits());
}

// A meter read back from a project file holds the parameters a build made,
// not the build's flag: finding the limits among them must agree with the
// build, at both ends of the range and just outside.
TEST_F(FlowMeterPersonaTest, LimitsFoundAmongParametersMadeBeforeAgreeWithTheBuild)
{
    struct Case {
        const char* id;
        bool limit;
    };
    // Both ends count: 10000 and 29999 are limits, 9999 and 30000 are not. The sign counts too, so
    // -10000 is none.
    const Case cases[] = {{"9999", false}, {"10000", true},  {"19999", true}, {"20000", true},
                          {"29999", true}, {"30000", false}, {"0", false},    {"-10000", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CFlowMeterPersona built = persona(std::string(kOneLocale) + "[#1]\nregister=1\naccess=r\ndatatype=uint8\n[#" +
                                          c.id + "]\nregister=2\naccess=r\ndatatype=uint8\n");
        const auto parameters = built.getParameters();
        ASSERT_EQ(parameters.size(), 2u);
        EXPECT_EQ(built.hasDeviceDependentLimits(), c.limit);

        // Never built: it has the descriptor alone, so its flag can come from nothing but the
        // parameters passed in.
        CFlowMeterPersona loaded(built.getDescriptor());
        loaded.findDeviceDependentLimits(parameters);
        EXPECT_EQ(loaded.hasDeviceDependentLimits(), c.limit);
        // The flag is set afresh on each call, so an empty list takes it back.
        loaded.findDeviceDependentLimits({});
        EXPECT_FALSE(loaded.hasDeviceDependentLimits()) << "no parameters, no limits";
    }
}

TEST_F(FlowMeterPersonaTest, RegistersOutsideTheTablesAreSkippedSilently)
{
    struct Case {
        const char* text;
        int expected; // -1: the block is skipped
    };
    // A register is either a plain number or table:number, which becomes table × 100000 + number:
    // 4:65536 gives 465536. Table 4 and number 65536 are still accepted, 5:0 and 4:65537 are not.
    // Numbers of twenty nines do not fit into 64 bits, and their rows must be skipped like the
    // others instead of throwing.
    const Case table[] = {
        {"4:1", 400001},
        {"300", 300},
        {"4:65536", 465536},
        {"0:0", 0},
        {"4:65537", -1},
        {"5:0", -1},
        {"-1", -1},
        {"99999:1", -1},
        {"99999999999999999999:1", -1},
        {"-99999999999999999999:5", -1},
        {"4:99999999999999999999", -1},
    };
    std::string blocks;
    for (std::size_t i = 0; i < std::size(table); ++i)
        blocks += "[#" + std::to_string(i + 1) + "]\nregister=" + table[i].text + "\naccess=r\ndatatype=uint8\n";
    Parameters parameters = build(blocks);
    EXPECT_TRUE(messages_.empty());
    std::size_t made = 0;
    for (std::size_t i = 0; i < std::size(table); ++i) {
        SCOPED_TRACE(table[i].text);
        if (table[i].expected < 0)
            continue;
        ++made;
        EXPECT_EQ(property(find(parameters, std::to_string(i + 1)), "Modbus Register").getInt(), table[i].expected);
    }
    // find covers the rows that must be made; the count covers the seven that must not, since one
    // of them built by mistake would make the total exceed 4.
    EXPECT_EQ(parameters.size(), made);
}

TEST_F(FlowMeterPersonaTest, UnknownAccessOrDataTypeSkipsTheBlockSilently)
{
    // One fault per block: 1 has an unknown access, 2 and 4 unknown data types, and 3 an
    // upper-case access, which is not accepted as rw. Block 5 is right in both and shows that the
    // build goes on.
    Parameters parameters = build("[#1]\nregister=1\naccess=x\ndatatype=uint8\n"
                                  "[#2]\nregister=2\naccess=r\ndatatype=int\n"
                                  "[#3]\nregister=3\naccess=RW\ndatatype=uint8\n"
                                  "[#4]\nregister=4\naccess=r\ndatatype=settlingdate\n"
                                  "[#5]\nregister=5\naccess=n\ndatatype=bit\n");
    EXPECT_EQ(ids(parameters), (std::vector<std::string>{"5"}));
    // A skipped block is no failed block: a message is shown for a parameter that could not be
    // made, not for one the reader passes over.
    EXPECT_TRUE(messages_.empty());
}

TEST_F(FlowMeterPersonaTest, UnitIsTextLinkOrNoUnit)
{
    Parameters parameters = build("[#50]\nregister=1\naccess=rw\ndatatype=uint16\nmin=-\nmax=-\nenum=m3/h,l/s\n"
                                  "[#51]\nregister=2\naccess=r\ndatatype=float32\nunit=#50\n"
                                  "[#52]\nregister=3\naccess=r\ndatatype=float32\nunit=#49\n"
                                  "[#53]\nregister=4\naccess=r\ndatatype=float32\nunit=mA\n"
                                  "[#54]\nregister=5\naccess=r\ndatatype=float32\n");
    gui::CParameter& linked = find(parameters, "51");
    auto* link = dynamic_cast<gui::CPropertyParameterValue*>(property(linked, "Unit").getValue());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getParameterId(), "50");
    // The text shown is that of the setup of 50: an enumeration whose chosen item is the unit.
    EXPECT_EQ(link->getPropertyName(), "Setup 1");
    EXPECT_EQ(text(linked, "Unit"), "m3/h");
    // For an enumeration setInt chooses by key. Keys start at 0 here, so 1 is the second item, and
    // 51 shows it without a new build.
    property(find(parameters, "50"), "Setup 1").setInt(1);
    EXPECT_EQ(text(linked, "Unit"), "l/s");
    // Three different outcomes without a link: a reference to a missing ID gives "No unit", a
    // plain text stays as it is, and no unit line gives an empty text.
    EXPECT_EQ(text(find(parameters, "52"), "Unit"), "No unit");
    EXPECT_EQ(text(find(parameters, "53"), "Unit"), "mA");
    EXPECT_EQ(text(find(parameters, "54"), "Unit"), "");
}

TEST_F(FlowMeterPersonaTest, NamesAndTextsArePaddedToOneForEachLocale)
{
    CFlowMeterPersona meter =
        persona("[fileinfo]\nlocales=German,English,French\n[groupnames]\ng0=Fluss\n"
                "[#1]\nregister=1\naccess=r\ndatatype=uint8\nname=Durchfluss\ntext=Aktuell,Present,Actuel,Extra\n");
    Parameters parameters = meter.getParameters();
    ASSERT_EQ(parameters.size(), 1u);
    auto* name = dynamic_cast<gui::CPropertyStringValue*>(property(*parameters[0], "Name").getValue());
    ASSERT_NE(name, nullptr);
    // The locales stand in the order of the file. One name was given for three locales, so the
    // first, German, has it and the other two are filled up.
    EXPECT_EQ(name->getTexts(),
              (std::vector<CLocaleString>{CLocaleString("German", "Durchfluss"), CLocaleString("English", "No text"),
                                          CLocaleString("French", "No text")}));
    EXPECT_EQ(name->getMaxLength(), 16);
    // The application's locale finds the English entry, the second: for the name that is the
    // filler, for the description "Present". The fourth description, "Extra", has no locale to
    // belong to.
    EXPECT_EQ(text(*parameters[0], "Name"), "No text");
    EXPECT_EQ(text(*parameters[0], "Description"), "Present");

    const std::vector<CParameterGroup> groups = meter.getGroups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].getNames(),
              (std::map<std::string, std::string>{{"English", "No text"}, {"French", "No text"}, {"German", "Fluss"}}));
}

TEST_F(FlowMeterPersonaTest, GroupsAreFoundByNumberNotPosition)
{
    // The g1 line has no name: it makes no group, but it uses up the number 1. The count goes on
    // into the option file, where the next group is number 3.
    CFlowMeterPersona meter = persona("[fileinfo]\nlocales=English\n[groupnames]\ng0=Main\ng1=\ng2=Outputs\n"
                                      "[#1]\nregister=1\naccess=r\ndatatype=uint8\ngroup=g2\n",
                                      "[fileinfo]\nlocales=English\n[groupnames]\ng3=Bus\n");
    Parameters parameters = meter.getParameters();
    const std::vector<CParameterGroup> groups = meter.getGroups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].getNumber(), 0);
    EXPECT_EQ(groups[1].getNumber(), 2);
    EXPECT_EQ(groups[2].getNumber(), 3);

    // A parameter keeps the group's number, 2, which is position 1 in the vector. Using the number
    // as an index would reach "Bus".
    const int group = parameters.at(0)->getGroup();
    EXPECT_EQ(group, 2);
    ASSERT_NE(meter.findGroup(group), nullptr);
    EXPECT_EQ(meter.findGroup(group)->getName(gui::applicationLocale()), "Outputs");
    EXPECT_EQ(meter.findGroupPosition(group), 1u);
    // Number 1 was used up by the empty line, so neither lookup finds a group, although position 1
    // is taken.
    EXPECT_EQ(meter.findGroup(1), nullptr);
    EXPECT_EQ(meter.findGroupPosition(1), std::nullopt);
    EXPECT_EQ(meter.findGroup(3)->getName(gui::applicationLocale()), "Bus");
    EXPECT_EQ(meter.findGroup(-1), nullptr);
}

TEST_F(FlowMeterPersonaTest, AGroupLocaleThatIsNoLocaleEndsTheBuild)
{
    // The second group name needs a second locale, and "#?" is none. The error does not end as a
    // message, as that of a parameter block does; it leaves getParameters.
    CFlowMeterPersona meter = persona("[fileinfo]\nlocales=English,#?\n[groupnames]\ng0=Main,Haupt\n");
    try {
        meter.getParameters();
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "bad locale name");
    }
}

TEST_F(FlowMeterPersonaTest, ABadLocaleNameLeavesThePersonaUnbuilt)
{
    const std::string good = "[fileinfo]\nlocales=English,German\n[groupnames]\ng0=Main,Haupt\n"
                             "[#1]\nregister=1\naccess=r\ndatatype=uint8\ngroup=g0\n";
    CFlowMeterPersona meter = persona(good);
    ASSERT_EQ(meter.getParameters().size(), 1u);
    ASSERT_TRUE(meter.isBuilt());
    ASSERT_EQ(meter.getGroups().size(), 1u);

    // The same description with a locale name that is none: nothing of the
    // earlier build is left to show.
    write("device.dsc", "[fileinfo]\nlocales=English,Eng;lish\n[groupnames]\ng0=Main,Haupt\n"
                        "[#1]\nregister=1\naccess=r\ndatatype=uint8\ngroup=g0\n");
    // write has replaced the file to which the descriptor of meter points, so the next build of
    // the same persona reads the new text. The section is reset so that this build starts like the
    // first.
    setDescriptionSection(DescriptionSection::None);
    EXPECT_THROW(meter.getParameters(), std::runtime_error);
    EXPECT_FALSE(meter.isBuilt());
    EXPECT_TRUE(meter.getGroups().empty());
    EXPECT_EQ(meter.findGroup(0), nullptr);

    // Without group lines too: the English names would show, but the
    // parameters' records could not be read back from a project file.
    CFlowMeterPersona noGroups = persona("[fileinfo]\nlocales=English,Eng;lish\n"
                                         "[#1]\nregister=1\naccess=r\ndatatype=uint8\nname=Flow,Fluss\n");
    try {
        const Parameters none = noGroups.getParameters();
        ADD_FAILURE() << "built " << none.size() << " parameters";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "bad locale name");
    }
    EXPECT_FALSE(noGroups.isBuilt());
    EXPECT_TRUE(messages_.empty());
}

TEST_F(FlowMeterPersonaTest, LocaleNamesWithLettersBeyondAsciiBuild)
{
    // The literals are split after \xA7 and \xA9 because a hex escape takes in as many hex digits
    // as follow, and the a of "ais" and the b of "bit" are such digits.
    CFlowMeterPersona meter = persona("[fileinfo]\nlocales=Fran\xC3\xA7"
                                      "ais,English\n[groupnames]\ng0=Principal,Main\n"
                                      "[#1]\nregister=1\naccess=rw\ndatatype=uint8\ngroup=g0\n"
                                      "name=D\xC3\xA9"
                                      "bit,Flow\n");
    Parameters parameters = meter.getParameters();
    ASSERT_TRUE(meter.isBuilt());
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(text(*parameters[0], "Name"), "Flow");
    // A locale made from "French" finds the text stored under "Français". One made from "FRANÇAIS"
    // finds the group name below, although the capital Ç is a different UTF-8 sequence: C3 87
    // instead of C3 A7.
    EXPECT_EQ(parameters[0]->getProperty("Name", gui::makeLocale("French")).getString(), "D\xC3\xA9"
                                                                                         "bit");
    ASSERT_NE(meter.findGroup(0), nullptr);
    EXPECT_EQ(meter.findGroup(0)->getName(gui::applicationLocale()), "Main");
    EXPECT_EQ(meter.findGroup(0)->getName(gui::makeLocale("FRAN\xC3\x87"
                                                          "AIS")),
              "Principal");
}

TEST_F(FlowMeterPersonaTest, AnOptionFileStartsInTheSectionTheDeviceFileEndedIn)
{
    // The option file's first line comes before any header: it belongs to
    // the section in which the device file ended.
    const std::string option = "g1=Bus\n[groupnames]\ng2=Service\n"
                               "[#30001]\nregister=4:30001\naccess=rw\ndatatype=uint8\ngroup=g2\n";
    const std::string block = "[#1]\nregister=1\naccess=r\ndatatype=uint8\ngroup=g0\n";

    // Ending in "[groupnames]": the line is a group, and "Service" is number 2.
    CFlowMeterPersona endsInGroups = persona(std::string(kOneLocale) + block + "[groupnames]\ng0=Main\n", option);
    Parameters parameters = endsInGroups.getParameters();
    ASSERT_EQ(parameters.size(), 2u);
    const std::vector<CParameterGroup> groups = endsInGroups.getGroups();
    ASSERT_EQ(groups.size(), 3u);
    // The line before the option file's first header was taken as a group line, so it got the next
    // number, 1, and moved "Service" to 2, the number the parameter asks for.
    EXPECT_EQ(groups[1].getNumber(), 1);
    EXPECT_EQ(groups[1].getName(gui::applicationLocale()), "Bus");
    const gui::CParameter& service = find(parameters, "30001");
    ASSERT_NE(endsInGroups.findGroup(service.getGroup()), nullptr);
    EXPECT_EQ(endsInGroups.findGroup(service.getGroup())->getName(gui::applicationLocale()), "Service");

    // Ending in a parameter block: the line is no group, "Service" is number
    // 1, and the option's parameter names a group that does not exist.
    setDescriptionSection(DescriptionSection::None);
    // The same parts in the other order. This overwrites both description files of endsInGroups,
    // which is built already and not built again.
    CFlowMeterPersona endsInBlock = persona(std::string(kOneLocale) + "[groupnames]\ng0=Main\n" + block, option);
    Parameters others = endsInBlock.getParameters();
    ASSERT_EQ(others.size(), 2u);
    const std::vector<CParameterGroup> otherGroups = endsInBlock.getGroups();
    ASSERT_EQ(otherGroups.size(), 2u);
    // Group numbers count the group lines read, not the figure in the label: "g2=Service" is the
    // second line and gets 1. The parameter's group=g2 is taken from its label and stays 2, so the
    // two no longer meet.
    EXPECT_EQ(otherGroups[1].getNumber(), 1);
    EXPECT_EQ(otherGroups[1].getName(gui::applicationLocale()), "Service");
    EXPECT_EQ(find(others, "30001").getGroup(), 2);
    EXPECT_EQ(endsInBlock.findGroup(2), nullptr);
}

TEST_F(FlowMeterPersonaTest, AnIdGivenTwiceMakesTwoParametersAndLinksFindTheFirst)
{
    // 7 and 07 are the same number, so both blocks get the ID 7 and keep the order of the file.
    Parameters parameters = build("[#7]\nregister=1\naccess=rw\ndatatype=uint8\ndefault=1\n"
                                  "[#07]\nregister=2\naccess=rw\ndatatype=uint8\ndefault=2\n"
                                  "[#8]\nregister=3\naccess=rw\ndatatype=float32\nmin=#7\nmax=10\n");
    EXPECT_EQ(ids(parameters), (std::vector<std::string>{"7", "7", "8"}));
    // 1 is the default of the first 7; the second would give 2.
    EXPECT_EQ(setupValue<gui::CPropertyFloatValue>(find(parameters, "8")).getMinimum(), 1.0F);
}

TEST_F(FlowMeterPersonaTest, StringParametersTakeTheirLengthsFromTheLimits)
{
    // For a string the limits count characters, not a value range: 0 to 20 is the allowed length.
    Parameters parameters = build("[#0100 tag]\nregister=1\naccess=rw\ndatatype=string\nmin=0\nmax=20\n"
                                  "[#101]\nregister=2\naccess=rw\ndatatype=string\nmin=-\nmax=-\n");
    gui::CParameter& tag = find(parameters, "100");
    auto& value = setupValue<gui::CPropertyStringValue>(tag);
    EXPECT_EQ(static_cast<std::string>(value), "");
    EXPECT_EQ(value.getMinLength(), 0);
    EXPECT_EQ(value.getMaxLength(), 20);
    EXPECT_EQ(text(tag, "Factory Setup"), "Undefined");
    // "-" is the type's limit: twelve characters.
    EXPECT_EQ(setupValue<gui::CPropertyStringValue>(find(parameters, "101")).getMaxLength(), 12);
}

TEST_F(FlowMeterPersonaTest, EnumerationItemsOnlyWhenZeroLiesWithinTheLimits)
{
    struct Case {
        const char* limits;
        std::size_t items;
    };
    // The items are kept if 0 lies between the limits: -0.5 to 0.9 contains it, 1 to 5 and -5 to
    // -1 do not. No limit lines, or "-" for both, also let 0 in.
    const Case table[] = {
        {"min=0\nmax=5\n", 3}, {"min=1\nmax=5\n", 0}, {"min=-5\nmax=-1\n", 0}, {"min=-0.5\nmax=0.9\n", 3}, {"", 3},
        {"min=-\nmax=-\n", 3},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.limits);
        messages_.clear();
        Parameters parameters =
            build(std::string("[#1]\nregister=1\naccess=rw\ndatatype=uint16\n") + c.limits + "enum=5;A,B,C\n");
        ASSERT_EQ(parameters.size(), 1u);
        // The cast in setupValue also shows that a parameter left without items is still an
        // enumeration and not a plain integer.
        auto& value = setupValue<gui::CPropertyEnumeratedStringValue>(*parameters[0]);
        EXPECT_EQ(value.getItems().size(), c.items);
        EXPECT_TRUE(messages_.empty());
    }
}

TEST_F(FlowMeterPersonaTest, MissingFilesGiveAnEmptyBuild)
{
    CFlowMeterPersonaDescriptor descriptor((directory_ / "absent.dsc").string(), "", "X", "None", 1, 0, "", "", 1, 0, 0,
                                           0, 0, 0);
    CFlowMeterPersona meter(descriptor, [this](const std::string& message) { messages_.push_back(message); });
    EXPECT_FALSE(meter.isBuilt());
    EXPECT_TRUE(meter.getParameters().empty());
    // Built means that getParameters ran to its end, not that a file was found: a missing file
    // gives no parameters, no exception and no message.
    EXPECT_TRUE(meter.isBuilt());
    EXPECT_TRUE(meter.getGroups().empty());
    EXPECT_FALSE(meter.hasPasswordParameter());
    EXPECT_TRUE(messages_.empty());
}

TEST_F(FlowMeterPersonaTest, SpecialsComeFromTheDeviceFileOnly)
{
    // The option file names a password parameter and gives halverncode in both of its sections.
    // None of it may reach the persona, which keeps the unit parameter of the device file.
    CFlowMeterPersona meter =
        persona("[fileinfo]\nlocales=English\n[specials]\nunitparameter=4\n",
                "[fileinfo]\nlocales=German\nhalverncode=BUS\n[specials]\npasswordparameter=9\nhalverncode=8\n");
    meter.getParameters();
    EXPECT_EQ(meter.getUnitParameterId(), "4");
    EXPECT_FALSE(meter.hasPasswordParameter());
    EXPECT_FALSE(meter.hasCode());
    EXPECT_EQ(meter.getCodeParameterId(), "");
    EXPECT_EQ(meter.getCodeValue(), "");
}

} // namespace
} // namespace persona

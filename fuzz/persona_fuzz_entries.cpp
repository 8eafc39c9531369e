#include "persona_fuzz_entries.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "application_locale.h"
#include "flow_meter_persona.h"
#include "flow_meter_persona_descriptor.h"
#include "number_text.h"
#include "parameter.h"
#include "parameter_group.h"

#include "description_reader.h"
#include "external_text.h"
#include "memory_file.h"

namespace persona::fuzz {

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

constexpr DescriptionSection kSections[] = {
    DescriptionSection::None,     DescriptionSection::FileInfo,   DescriptionSection::OptionModules,
    DescriptionSection::Specials, DescriptionSection::GroupNames, DescriptionSection::ParameterBlock,
};

template <typename Record>
std::string stored(Record& record)
{
    std::ostringstream os;
    record.store(os, gui::applicationLocale());
    return os.str();
}

// Loads `bytes` into a fresh record; false when the load refuses them.
template <typename Record>
bool loadFrom(Record& record, const std::string& bytes)
{
    std::istringstream is(bytes);
    try {
        record.load(is, gui::applicationLocale());
    } catch (const std::runtime_error&) {
        return false;
    }
    return true;
}

template <typename Record>
void checkRoundTrip(const std::string& bytes, std::size_t (*expectedTabs)(const Record&))
{
    Record record;
    const Record untouched = record;
    if (!loadFrom(record, bytes)) {
        require(record == untouched); // a refused load changes nothing
        return;
    }
    const std::string first = stored(record);
    require(static_cast<std::size_t>(std::count(first.begin(), first.end(), '\t')) == expectedTabs(record));
    Record again;
    require(loadFrom(again, first));
    require(again == record);
    require(stored(again) == first);
}

std::size_t descriptorTabs(const CFlowMeterPersonaDescriptor&)
{
    return 17;
}
std::size_t groupTabs(const CParameterGroup& group)
{
    return 2 + 2 * group.getNames().size();
}

// The two description files of buildPersona, in memory.
calvora_fuzz::MemoryFile& deviceFile()
{
    static calvora_fuzz::MemoryFile file("calvora-fuzz-device");
    return file;
}

calvora_fuzz::MemoryFile& optionFile()
{
    static calvora_fuzz::MemoryFile file("calvora-fuzz-option");
    return file;
}

// The properties a built parameter has, and no others.
constexpr std::array<const char*, 13> kBuiltProperties = {
    "Name",
    "Description",
    "ID",
    "Max",
    "Min",
    "Unit",
    "Data Type",
    "Hide",
    "Data Format",
    "Setup 1",
    "Factory Setup",
    "Modbus Register",
    "Factory Default Read",
};

bool isDataTypeCode(int code)
{
    for (std::string_view keyword : {"sint16", "sint32", "uint8", "uint16", "uint32", "string", "float32", "float64",
                                     "date", "coil", "totaltype", "SettlingDate"})
        if (CFlowMeterPersona::parseDataType(keyword) == code)
            return true;
    return false;
}

std::string recordOf(gui::IMemento& object)
{
    std::ostringstream os;
    object.store(os, std::locale::classic());
    return os.str();
}

// Every text a property shows may be asked for; a value may refuse (a key
// without item, a link whose parameter is gone) only with the model's errors.
void showEveryProperty(gui::CParameter& parameter)
{
    for (const char* name : kBuiltProperties) {
        gui::CProperty* property = parameter.findProperty(name);
        require(property != nullptr && property->getValue() != nullptr);
        try {
            (void)property->getString();
            (void)property->getInt64();
        } catch (const std::range_error&) {
        } catch (const std::runtime_error&) {
        }
    }
}

// What one parameter of a build must look like.
void checkParameter(gui::CParameter& parameter)
{
    require(parameter.propertyCount() == kBuiltProperties.size());
    showEveryProperty(parameter); // each of the built properties is there
    require(isDataTypeCode(parameter.getDataType()));
    require(parameter.getAccess() >= 0 && parameter.getAccess() <= 3);
    require(parameter.findProperty("Setup 1")->getAccess() == parameter.getAccess());
    const std::string id = parameter.findProperty("ID")->getString();
    require(gui::formatSigned(gui::textToInt(id)) == id);
    const std::int64_t modbusRegister = parameter.findProperty("Modbus Register")->getInt64();
    require(modbusRegister >= 0 && modbusRegister <= 465536);

    // The record reads back into a parameter that writes the same bytes.
    const std::string record = recordOf(parameter);
    gui::CParameter loaded;
    std::istringstream is(record);
    loaded.load(is, std::locale::classic());
    require(recordOf(loaded) == record);
}

void buildOnce(CFlowMeterPersona& meter, DescriptionSection start)
{
    setDescriptionSection(start);
    bool threw = false;
    std::vector<std::unique_ptr<gui::CParameter>> parameters;
    try {
        parameters = meter.getParameters();
    } catch (const std::runtime_error& error) {
        // The one failure that leaves the build: a group locale that is none.
        require(std::string_view(error.what()) == "bad locale name");
        require(!meter.isBuilt());
        require(meter.getGroups().empty());
        threw = true;
    }
    if (!threw)
        require(meter.isBuilt());
    for (auto& parameter : parameters)
        checkParameter(*parameter);
    const std::vector<CParameterGroup>& groups = meter.getGroups();
    for (std::size_t i = 1; i < groups.size(); ++i)
        require(groups[i - 1].getNumber() < groups[i].getNumber());
    if (!groups.empty())
        require(groups.front().getNumber() >= 0);
}

} // namespace

int buildPersona(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const DescriptionSection start = kSections[data[0] % std::size(kSections)];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = text.find('\0');
    const std::string devicePath = deviceFile().hold(text.substr(0, split));
    const std::string optionPath =
        split == std::string_view::npos ? std::string() : optionFile().hold(text.substr(split + 1));

    const CFlowMeterPersonaDescriptor descriptor(devicePath, optionPath, "Fuzzed meter",
                                                 optionPath.empty() ? "None" : "Fuzzed module", 1, 2, "", "", 1, 0, 1,
                                                 0, 0, 0);
    CFlowMeterPersona meter(
        descriptor, [](const std::string& message) { require(message.rfind("Could not create parameter: ", 0) == 0); });

    // One build: every parameter it makes is checked and its record read
    // back in memory. (That a second build gives the same is a test of the
    // ordinary suite, on the sample descriptions.)
    buildOnce(meter, start);
    setDescriptionSection(DescriptionSection::None);
    return 0;
}

int loadRecords(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        checkRoundTrip<CFlowMeterPersonaDescriptor>(bytes, &descriptorTabs);
    } else {
        checkRoundTrip<CParameterGroup>(bytes, &groupTabs);
    }
    return 0;
}

int describeText(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    setDescriptionSection(kSections[data[0] % std::size(kSections)]);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    CDeviceDescription description;
    applyDescriptionText(description, text);

    require(description.groupIds.size() == description.groupNames.size());
    auto valid = [](const std::string& s) { return isValidUtf8(s); };
    for (const CParameterBlock& block : description.blocks) {
        require(valid(block.id) && valid(block.min) && valid(block.max));
        for (const CEnumItem& item : block.enumItems)
            require(valid(item.text));
    }
    for (const std::string& error : description.errors)
        require(valid(error));

    // Reading the same text into a second record from the same start gives
    // the same record: the reader keeps no other hidden state.
    setDescriptionSection(kSections[data[0] % std::size(kSections)]);
    CDeviceDescription again;
    applyDescriptionText(again, text);
    require(again == description);
    return 0;
}

} // namespace persona::fuzz

/*
 * Turns a descriptor that names two description files into the parameters and groups of one flow
 * meter. getParameters clears the result of an earlier build and calls build, which reads both
 * files, merges the second record into the first, checks the locales, makes the groups, sorts the
 * blocks and has CParameterBlockBuilder make the parameters. Password, code and unit settings are
 * taken last, so a build that stops earlier leaves them as they were. The builder also calls the
 * static keyword and limit functions here, so both sides agree on type codes and limit IDs.
 */
#include "flow_meter_persona.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <exception>
#include <locale>
#include <stdexcept>
#include <utility>

#include "application_locale.h"
#include "description_reader.h"
#include "locale_factory.h"
#include "number_text.h"
#include "parameter_block_builder.h"
#include "sharing_scope.h"

namespace persona {

namespace {

constexpr const char* kNoText = "No text";
// The IDs of the value limits a meter reports.
constexpr int kFirstDeviceDependentLimitId = 10000;
constexpr int kLastDeviceDependentLimitId = 29999;

struct DataTypeEntry {
    std::string_view keyword;
    int code;
};

// The size must equal the number of rows: a larger one would add an entry with an empty keyword
// and code 0, which an empty datatype would then match. "coil" and "bit" share a code, so a code
// cannot be turned back into one keyword.
constexpr std::array<DataTypeEntry, 13> kDataTypes = {{
    {"sint16", gui::CParameter::kSint16},
    {"sint32", gui::CParameter::kSint32},
    {"uint8", gui::CParameter::kUint8},
    {"uint16", gui::CParameter::kUint16},
    {"uint32", gui::CParameter::kUint32},
    {"string", gui::CParameter::kString},
    {"float32", gui::CParameter::kFloat32},
    {"float64", gui::CParameter::kFloat64},
    {"date", gui::CParameter::kDate},
    {"coil", gui::CParameter::kCoil},
    {"bit", gui::CParameter::kCoil},
    {"totaltype", gui::CParameter::kTotalType},
    {"SettlingDate", gui::CParameter::kSettlingDate},
}};

// The locale of a locale name in a description; the build reports a name
// that makes no locale as the standard library would.
std::locale descriptionLocale(const std::string& name)
{
    try {
        return gui::makeLocale(name);
    } catch (const std::exception&) {
        throw std::runtime_error("bad locale name");
    }
}

} // namespace

CFlowMeterPersona::CFlowMeterPersona(CFlowMeterPersonaDescriptor descriptor, UserMessageCallback onMessage)
    : descriptor_(std::move(descriptor)), onMessage_(std::move(onMessage))
{
}

// The match is exact, case included. For an unknown keyword the builder makes no parameter, and
// makeParameters passes over the block without a message.
std::optional<int> CFlowMeterPersona::parseDataType(std::string_view keyword)
{
    for (const DataTypeEntry& entry : kDataTypes)
        if (entry.keyword == keyword)
            return entry.code;
    return std::nullopt;
}

std::optional<int> CFlowMeterPersona::parseAccess(std::string_view keyword)
{
    if (keyword == "r")
        return gui::CParameter::kReadOnly;
    if (keyword == "rw")
        return gui::CParameter::kReadWrite;
    if (keyword == "w")
        return gui::CParameter::kWriteOnly;
    if (keyword == "n")
        return gui::CParameter::kNoAccess;
    return std::nullopt;
}

// Used where a description gives "-" as the minimum, and as the default of reported lower limits.
// Unsigned types, coils, strings and dates fall to 0. The float cases negate the largest number,
// because FLT_MIN and DBL_MIN are the smallest positive ones.
double CFlowMeterPersona::typeMinimum(int dataType)
{
    switch (dataType) {
    case gui::CParameter::kSint16:
        return -32768.0;
    case gui::CParameter::kSint32:
        return -2147483648.0;
    case gui::CParameter::kFloat32:
        return -static_cast<double>(FLT_MAX);
    case gui::CParameter::kFloat64:
    case gui::CParameter::kTotalType:
        return -DBL_MAX;
    default:
        return 0.0;
    }
}

// For strings the result is a length, not a value: limits "-" and "-" give a text of 0 to 12
// characters.
double CFlowMeterPersona::typeMaximum(int dataType)
{
    switch (dataType) {
    case gui::CParameter::kSint16:
        return 32767.0;
    case gui::CParameter::kSint32:
        return 2147483647.0;
    case gui::CParameter::kUint8:
        return 255.0;
    case gui::CParameter::kUint16:
        return 65535.0;
    case gui::CParameter::kUint32:
        return 4294967295.0;
    case gui::CParameter::kString:
        return 12.0;
    case gui::CParameter::kFloat32:
        return static_cast<double>(FLT_MAX);
    case gui::CParameter::kFloat64:
    case gui::CParameter::kTotalType:
        return DBL_MAX;
    case gui::CParameter::kCoil:
        return 1.0;
    default:
        return 0.0;
    }
}

// Locales and special parameters stay those of `first`. A group's number is its position in
// groupNames, so the second record's groups count on from the first's: after 5 names in `first`,
// name 0 of `second` becomes group 5.
void CFlowMeterPersona::mergeDescription(CDeviceDescription& first, const CDeviceDescription& second)
{
    first.groupIds.insert(first.groupIds.end(), second.groupIds.begin(), second.groupIds.end());
    first.groupNames.insert(first.groupNames.end(), second.groupNames.begin(), second.groupNames.end());
    first.blocks.insert(first.blocks.end(), second.blocks.begin(), second.blocks.end());
}

// The sort is stable so that blocks with equal keys keep their order, the device's before the
// option module's. The builder relies on this: the first parameter made under an ID is the one
// that links find.
void CFlowMeterPersona::sortBlocks(std::vector<CParameterBlock>& blocks)
{
    std::stable_sort(blocks.begin(), blocks.end());
}

// Names belong to locales by position. A missing name becomes "No text", and names beyond the last
// locale are dropped.
std::vector<CParameterGroup> CFlowMeterPersona::makeGroups(const CDeviceDescription& description)
{
    const std::size_t localeCount = description.locales.size();
    std::vector<CParameterGroup> groups;
    for (std::size_t i = 0; i < description.groupNames.size(); ++i) {
        const std::vector<std::string>& names = description.groupNames[i];
        if (names.empty())
            continue; // no group, but the number is taken
        CParameterGroup group(static_cast<std::int32_t>(i));
        for (std::size_t j = 0; j < localeCount; ++j)
            group.addName(descriptionLocale(description.locales[j]),
                          j < names.size() ? names[j] : std::string(kNoText));
        groups.push_back(std::move(group));
    }
    return groups;
}

// The pointer leads into groups_, so it must not be kept across a getParameters call, which clears
// that vector.
const CParameterGroup* CFlowMeterPersona::findGroup(int number) const
{
    const std::optional<std::size_t> position = findGroupPosition(number);
    return position ? &groups_[*position] : nullptr;
}

// Number and position can differ, because makeGroups skips empty groups: when only groups 0 and 2
// have names, group 2 is at position 1.
std::optional<std::size_t> CFlowMeterPersona::findGroupPosition(int number) const
{
    for (std::size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].getNumber() == number)
            return i;
    return std::nullopt;
}

std::vector<std::unique_ptr<gui::CParameter>> CFlowMeterPersona::getParameters()
{
    std::vector<std::unique_ptr<gui::CParameter>> parameters;
    // A build that fails (a file that throws, a group locale that is no
    // locale) leaves no groups of an earlier build behind.
    built_ = false;
    groups_.clear();
    // A description repeats texts (units, limits, formats): equal texts are
    // kept once.
    const gui::CSharingScope sharedTexts;
    built_ = build(parameters);
    return parameters;
}

// Returns false when reading a file throws. A bad locale name leaves as an exception instead, at a
// point where getParameters has already reset built_ and groups_.
bool CFlowMeterPersona::build(std::vector<std::unique_ptr<gui::CParameter>>& parameters)
{
    CDeviceDescription device;
    CDeviceDescription optionModule;
    // One try covers both files: when the option module's file throws, the device's record is
    // given up too.
    try {
        // A file that cannot be read leaves its record empty.
        readDescriptionFile(device, descriptor_.getDeviceFile());
        readDescriptionFile(optionModule, descriptor_.getOptionModuleFile());
    } catch (...) {
        return false;
    }
    // Merging comes before the groups and the sorting, since group numbers and block order depend
    // on the joined record.
    mergeDescription(device, optionModule);
    // Every name and text of a parameter is kept under these names, and a
    // stored text whose locale name makes no locale cannot be read back: a
    // project holding such a meter could not be opened again.
    for (const std::string& name : device.locales)
        (void)descriptionLocale(name);
    groups_ = makeGroups(device);
    // Sorting must be finished before makeParameters, which matches results to blocks by position.
    sortBlocks(device.blocks);
    makeParameters(device, parameters);
    takeSpecials(device);
    return true;
}

// Each block has one of three outcomes: a failure is reported to the user, a block that yields no
// parameter is passed over silently, and a parameter is moved to the list. The move leaves the
// parameter at its address, which matters because links were made from plain pointers to it.
void CFlowMeterPersona::makeParameters(const CDeviceDescription& description,
                                       std::vector<std::unique_ptr<gui::CParameter>>& parameters)
{
    CParameterBlockBuilder builder(description.locales, gui::applicationLocale());
    std::vector<CParameterBlockBuilder::Built> built = builder.makeParameters(description.blocks);
    for (std::size_t i = 0; i < built.size(); ++i) {
        if (built[i].failed) {
            // Named as the parameter would have shown its ID: "0100 x" as 100.
            showUserMessage(onMessage_, "Could not create parameter: " + description.blocks[i].decimalId());
        } else if (built[i].parameter) {
            parameters.push_back(std::move(built[i].parameter));
        }
    }
    hasDeviceDependentLimits_ = builder.sawDeviceDependentLimits();
}

// Sets the same flag that makeParameters takes from the builder, but works it out from the "ID"
// property of finished parameters.
void CFlowMeterPersona::findDeviceDependentLimits(const std::vector<std::unique_ptr<gui::CParameter>>& parameters)
{
    hasDeviceDependentLimits_ = std::any_of(parameters.begin(), parameters.end(), [](const auto& parameter) {
        try {
            return isDeviceDependentLimitId(
                gui::textToInt(parameter->getProperty("ID", std::locale::classic()).getString()));
        } catch (const std::runtime_error&) {
            return false; // a parameter without an ID is no limit
        }
    });
}

// Both ends belong to the range: 10000 and 29999 are limits, 9999 and 30000 are not.
bool CFlowMeterPersona::isDeviceDependentLimitId(int id)
{
    return id >= kFirstDeviceDependentLimitId && id <= kLastDeviceDependentLimitId;
}

// The values come from the device's record alone, as mergeDescription does not copy them. A
// rebuild also forgets a password entered before.
void CFlowMeterPersona::takeSpecials(const CDeviceDescription& description)
{
    setPasswordParameterId(description.passwordParameter);
    clearEnteredPassword();
    hasCode_ = !description.code.empty();
    codeParameterId_ = description.codeParameter;
    codeValue_ = description.code;
    unitParameterId_ = description.unitParameter;
}

// An empty ID means that the meter has no password parameter.
void CFlowMeterPersona::setPasswordParameterId(std::string id)
{
    passwordParameterId_ = std::move(id);
    hasPasswordParameter_ = !passwordParameterId_.empty();
}

// The separate flag lets an empty password count as entered.
void CFlowMeterPersona::setEnteredPassword(std::string password)
{
    enteredPassword_ = std::move(password);
    passwordEntered_ = true;
}

void CFlowMeterPersona::clearEnteredPassword()
{
    enteredPassword_.clear();
    passwordEntered_ = false;
}

// The file paths, codes and getDeviceName text of the descriptor stay, so a later build still
// reads the same files.
void CFlowMeterPersona::setIdentification(DeviceIdentification identification)
{
    descriptor_.setManufacturerName(std::move(identification.manufacturerText));
    descriptor_.setDeviceVersionMajor(identification.deviceVersionMajor);
    descriptor_.setDeviceVersionMinor(identification.deviceVersionMinor);
    descriptor_.setOptionModuleVersionMajor(identification.optionVersionMajor);
    descriptor_.setOptionModuleVersionMinor(identification.optionVersionMinor);
    descriptor_.setIdentifiedDeviceName(std::move(identification.deviceText));
}

} // namespace persona

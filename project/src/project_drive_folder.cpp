/*
 * Implements the project's meter folder, which owns a list of parameters, finds them by ID, prints
 * the meter's report block, passes transfers on to the device transfer, and saves and loads its
 * record. lookup_ maps ID texts to plain pointers into the parameter list, and lookupCount_ holds
 * the list size at the last rebuild, so a different size marks the lookup as out of date. Code
 * that destroys parameters must also empty or rebuild the lookup. load reads the record into local
 * variables, puts them in place, rebuilds the lookup and then binds the values that refer to other
 * parameters.
 */
#include "project_drive_folder.h"

#include <optional>
#include <stdexcept>
#include <typeinfo>

#include "application_locale.h"
#include "device_transfer.h"
#include "easy_report.h"
#include "folder_record.h"
#include "ifolder_visitor.h"
#include "message_service.h"
#include "parameter_folder.h"
#include "persona_manager_access.h"
#include "project_parameter_folder.h"
#include "property_parameter_value.h"
#include "property_string_value.h"
#include "record_io.h"
#include "string_ids.h"
#include "string_table.h"
#include "value_links.h"

namespace gui {
namespace {

constexpr const char* kAliasProperty = "DRIVE ALIAS";
constexpr const char* kIdProperty = "ID";
constexpr int kNameLength = 16;
constexpr const char* kMeterLine = "Meter: ";
// The smallest parameter record: its twelve numbers, each "0" TAB.
constexpr std::size_t kMinParameterBytes = 24;

// The property's value when it refers to a parameter (a link the folder
// binds), else null. Other values are left as they are, shared or not.
IPropertyValue* linkingValueOf(CParameter& parameter, const std::string& name)
{
    CProperty* property = parameter.findProperty(name);
    if (property == nullptr || property->peekValue() == nullptr || !refersToAParameter(*property->peekValue()))
        return nullptr;
    property->setLocale(applicationLocale());
    return property->getValue();
}

// The property's text, or none when the parameter lacks the property.
std::optional<std::string> textOf(CParameter& parameter, const std::string& name)
{
    CProperty* property = parameter.findProperty(name);
    if (property == nullptr)
        return std::nullopt;
    property->setLocale(applicationLocale());
    try {
        // A std::runtime_error while reading the text counts as no text, so a search passes over
        // that parameter instead of ending.
        return property->getString();
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

// The operation name goes only into the error text, as in "CProjectDriveFolder::readParameters --
// no document is open".
IDeviceTransfer& deviceTransfer(const char* operation)
{
    IDeviceTransfer* transfer = getDeviceTransfer();
    if (transfer == nullptr)
        throw std::logic_error(std::string("CProjectDriveFolder::") + operation + " -- no document is open");
    return *transfer;
}

} // namespace

CProjectDriveFolder::CProjectDriveFolder(int driverId) : CDriveFolder(driverId)
{
    setCommandHandler(std::make_unique<CNullCommandHandler>());
}

CProjectDriveFolder::~CProjectDriveFolder()
{
    // The children's proxies and the ID lookup point at the parameters.
    destroyChildren(this);
    lookup_.clear();
}

void CProjectDriveFolder::setName(const std::string& name)
{
    // The name is set first because the path read below has to reflect the new one.
    IFolder::setName(name);
    updateParameterAliases();
    const std::string path = getPath(this);
    // Only direct children are visited, and those that are not parameter folders are passed over.
    for (IFolder* child : getChildren())
        if (auto* folder = dynamic_cast<CParameterFolder*>(child))
            folder->renameAlias(path);
}

void CProjectDriveFolder::shallowCopy(const IFolder&)
{
    showMessage("void CProjectDriveFolder::shallowCopy(IFolder &src) is not implemented");
}

void CProjectDriveFolder::accept(IFolderVisitor& visitor)
{
    visitor.visitProjectDriveFolder(*this);
}

namespace {

// "Device Address: <address>", or "Device Address: None" for address 0.
std::string addressLine(int address)
{
    if (address == 0)
        return loadResourceString(str::kNoDeviceAddress);
    std::string line = loadResourceString(str::kDeviceAddressLine);
    // The number goes in by a plain text search, so a resource text without "%d" is printed as it
    // stands.
    const std::size_t field = line.find("%d");
    if (field != std::string::npos)
        line.replace(field, 2, std::to_string(address));
    return line;
}

} // namespace

void CProjectDriveFolder::printReport(CEasyReport& report, bool firstDevice)
{
    // The first meter goes on from the current position; later ones start with a page eject.
    if (!firstDevice)
        report.ejectPage(false);
    const persona::CFlowMeterPersona& persona = getPersona();
    const std::string lines[] = {
        // Several meters may share a device and an address (every infrared
        // meter answers at 1): the block names its folder.
        kMeterLine + getName(),
        loadResourceString(str::kManufacturerName) + " " + persona.getManufacturerName(),
        loadResourceString(str::kDeviceName) + " " + persona.getDeviceName(),
        loadResourceString(str::kDeviceVersion) + " " + persona.getDeviceVersionText(),
        loadResourceString(str::kCommunicationOption) + " " + persona.getOptionModuleName(),
        loadResourceString(str::kOptionalModuleVersion) + " " + persona.getOptionModuleVersionText(),
        addressLine(getDeviceAddress()),
    };
    for (const std::string& line : lines) {
        report.setColumns({});
        report.writeColumn(0, line);
    }
    report.atNewRow();
    report.atNewRow();
}

// Appends a parameter that has a name and the path of this folder as its alias, and returns its
// index in the list. No "ID" is set here, so findParameterID cannot find the parameter until the
// caller has added one.
std::size_t CProjectDriveFolder::createParameter(const std::string& name, int group, bool hasSetups, int nameAccess,
                                                 int access)
{
    auto parameter = std::make_unique<CParameter>(group, hasSetups, access);
    parameter->addProperty(
        CProperty("Name", std::make_unique<CPropertyStringValue>(name, 0, kNameLength), nameAccess, false));
    parameter->addProperty(
        CProperty(kAliasProperty, std::make_unique<CPropertyStringValue>(getPath(this), 0, kNameLength), 0, false));
    // The longer list no longer matches lookupCount_, which makes the next ID search rebuild the
    // lookup.
    parameters().push_back(std::move(parameter));
    return getParameters().size() - 1;
}

// Gives the index of the first match in list order, or -1. A parameter without a readable "Name"
// never matches.
int CProjectDriveFolder::findParameterByName(const std::string& name) const
{
    const ParameterList& list = getParameters();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (textOf(*list[i], "Name") == name)
            return static_cast<int>(i);
    return -1;
}

// Tries the lookup first and then the list itself, and throws std::range_error when both fail, so
// the result is never null.
IParameter* CProjectDriveFolder::findParameterID(std::string id)
{
    // Parameters are only ever appended between loads, so a changed count
    // means new ones; the hit is checked against the parameter's own text.
    if (lookupCount_ != getParameters().size())
        rebuildLookup();
    if (const auto found = lookup_.find(id); found != lookup_.end() && textOf(*found->second, kIdProperty) == id)
        return found->second;
    // Catches an ID that was set or edited after the last rebuild while the count stayed the same.
    // With 10 parameters in the lookup, giving the tenth its ID later leaves the count at 10: no
    // rebuild happens, the lookup misses, and this scan finds it.
    for (const auto& parameter : getParameters())
        if (textOf(*parameter, kIdProperty) == id)
            return parameter.get();
    throw std::range_error("CProjectDriveFolder::findParameterID -- Parameter ID not found");
}

void CProjectDriveFolder::rebuildLookup()
{
    lookup_.clear();
    for (const auto& parameter : getParameters())
        if (const std::optional<std::string> id = textOf(*parameter, kIdProperty))
            lookup_.emplace(*id, parameter.get());
    lookupCount_ = getParameters().size();
}

// The lookup is emptied before the list, so it never holds pointers to destroyed parameters.
void CProjectDriveFolder::clearParameters()
{
    lookup_.clear();
    // No list can have this size, so the next search rebuilds the lookup even if the new list is
    // as long as the old one.
    lookupCount_ = static_cast<std::size_t>(-1);
    parameters().clear();
}

// Direction 0 collects for reading, and any other value for writing. Requests are joined in child
// order without a check for duplicates, so a parameter listed in two folders is requested twice.
std::vector<CSetupParameter> CProjectDriveFolder::getParameters(int direction) const
{
    std::vector<CSetupParameter> requests;
    for (const IFolder* child : getChildren()) {
        // An exact type test: folders of a class derived from CProjectParameterFolder are left
        // out, which a dynamic_cast would let in.
        if (typeid(*child) != typeid(CProjectParameterFolder))
            continue;
        auto list = static_cast<const CProjectParameterFolder*>(child)->collectParameters(direction != 0);
        for (CSetupParameter& request : list)
            requests.push_back(std::move(request));
    }
    return requests;
}

void CProjectDriveFolder::readParameters(comm::ReceiverHandle handle, std::vector<CSetupParameter> requests) const
{
    deviceTransfer("readParameters").readFromDevice(getDeviceAddress(), handle, std::move(requests));
}

void CProjectDriveFolder::writeParameters(comm::ReceiverHandle handle, std::vector<CSetupParameter> requests) const
{
    deviceTransfer("writeParameters").writeToDevice(getDeviceAddress(), handle, std::move(requests));
}

void CProjectDriveFolder::writeFactorySetup(comm::ReceiverHandle) const
{
    showMessage("CProjectDriveFolder::writeFactorySetup(comm::ReceiverHandle messageReceiver) is not implemented");
}

// Binds the values that name another parameter by its ID to that parameter. The "Unit" value can
// be such a reference itself, while the two setup values carry theirs as links for minimum,
// maximum, scale and offset. The parameters and their IDs must be in place before this runs.
void CProjectDriveFolder::resolveParameterReferences()
{
    for (const auto& parameter : getParameters()) {
        resolveParameterReference(linkingValueOf(*parameter, "Unit"));
        for (const char* name : {"Setup 1", "Factory Setup"}) {
            CValueLinks* links = findValueLinks(linkingValueOf(*parameter, name));
            if (links == nullptr)
                continue;
            // A link that is not set gives null here, which resolveParameterReference ignores.
            for (const CValueLinks::Link* link : {&links->minimum, &links->maximum, &links->scale, &links->offset})
                resolveParameterReference(link->get());
        }
    }
}

// Null and values of other types are passed over. The bound pointer refers to a parameter owned by
// this folder's list.
void CProjectDriveFolder::resolveParameterReference(IPropertyValue* value)
{
    auto* reference = dynamic_cast<CPropertyParameterValue*>(value);
    if (reference == nullptr)
        return;
    if (lookupCount_ != getParameters().size())
        rebuildLookup();
    const auto found = lookup_.find(reference->getParameterId());
    // An unknown ID is reported and the reference stays as it was; the remaining references are
    // still worked through.
    if (found == lookup_.end()) {
        showMessage("The parameter refered by " + reference->getParameterId() + " cannot be found");
        return;
    }
    reference->setParameter(found->second);
}

// Writes the fields in the order in which load reads them, so a change here needs the same change
// there. The address is written twice, near the start and at the end.
void CProjectDriveFolder::store(std::ostream& os, std::locale loc)
{
    const persona::CFlowMeterPersona& meter = getPersona();
    std::string name = getName();
    // Tabs end the fields, so a tab inside the name would shift every field after it.
    replaceTabs(name);
    writeField(os, kClassName);
    writeField(os, name);
    writeIntField(os, getDeviceAddress());
    writeBoolField(os, isExpanded());
    writeIntField(os, getDriverId());
    writeBoolField(os, isFlowMeter());
    meter.getDescriptor().store(os, loc);
    for (std::string text : {meter.getPasswordParameterId(), meter.getCodeParameterId(), meter.getUnitParameterId(),
                             meter.getCodeValue()}) {
        replaceTabs(text);
        writeField(os, text);
    }
    writeBoolField(os, meter.hasCode());
    writeBoolField(os, meter.getLimitsRead());
    writeUIntField(os, getParameters().size());
    for (const auto& parameter : getParameters())
        parameter->store(os, loc);
    for (std::string text : {getReservedText1(), getReservedText2()}) {
        replaceTabs(text);
        writeField(os, text);
    }
    writeIntField(os, getDeviceAddress());
}

// All reading is done into local variables first. If a read throws, the folder keeps its former
// name, meter and parameters.
void CProjectDriveFolder::load(std::istream& is, std::locale loc)
{
    const FolderRecordHead head = [&] {
        FolderRecordHead read;
        // The class name is read just to move past it; its text is not compared here.
        readField(is, kClassName);
        read.name = readField(is, kClassName);
        static_cast<void>(readIntField(is, kClassName)); // the address again at the end wins
        read.expanded = readIntField(is, kClassName) != 0;
        return read;
    }();
    const int driverId = readIntField(is, kClassName);
    const bool flowMeter = readIntField(is, kClassName) != 0;
    persona::CFlowMeterPersonaDescriptor descriptor;
    descriptor.load(is, loc);
    std::string passwordId = readField(is, kClassName);
    std::string codeId = readField(is, kClassName);
    std::string unitId = readField(is, kClassName);
    std::string codeValue = readField(is, kClassName);
    const bool hasCode = readIntField(is, kClassName) != 0;
    const bool limitsRead = readIntField(is, kClassName) != 0;
    ParameterList loaded;
    const std::uint32_t count = readCountField(is, kClassName, kMinParameterBytes);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto parameter = std::make_unique<CParameter>();
        parameter->load(is, loc);
        loaded.push_back(std::move(parameter));
    }
    std::string reserved1 = readField(is, kClassName);
    std::string reserved2 = readField(is, kClassName);
    const int address = readIntField(is, kClassName);

    // The description object comes from the program's description manager;
    // without it the descriptor is still kept, so the file saves unchanged.
    persona::CFlowMeterPersona meter(descriptor);
    bool fromManager = false;
    if (const persona::CFlowMeterPersonaManager* manager = findPersonaManager()) {
        try {
            // A manager that throws for this descriptor is treated like having no manager: the
            // meter is built from the descriptor alone.
            meter = manager->createPersona(descriptor);
            fromManager = true;
        } catch (const std::exception&) {
            meter = persona::CFlowMeterPersona(descriptor);
        }
    }
    // These calls have to follow createPersona, because its result replaces the whole object and
    // would wipe out the stored texts and flags.
    meter.setPasswordParameterId(std::move(passwordId));
    meter.setCodeParameterId(std::move(codeId));
    meter.setUnitParameterId(std::move(unitId));
    meter.setCodeValue(std::move(codeValue));
    meter.setHasCode(hasCode);
    meter.setLimitsRead(limitsRead);
    meter.clearEnteredPassword();
    // The file keeps no flag for them: the parameters themselves tell.
    meter.findDeviceDependentLimits(loaded);

    // Calls the base version on purpose: this class's own setName would also refresh aliases, on
    // parameters that are about to be replaced.
    IFolder::setName(head.name);
    setExpanded(head.expanded);
    setDriverId(driverId);
    setDeviceAddress(address);
    replacePersona(std::move(meter));
    // A meter made by the manager counts as a flow meter even if the file says 0; otherwise the
    // file's flag is kept.
    setFlowMeter(fromManager || flowMeter);
    setReservedTexts(std::move(reserved1), std::move(reserved2));
    // Moved only now because findDeviceDependentLimits still needed the list. The old parameters
    // are destroyed here, leaving stale pointers in lookup_ until the next line. That rebuild
    // cannot depend on the count: 40 old and 40 new parameters would look unchanged.
    parameters() = std::move(loaded);
    rebuildLookup();
    resolveParameterReferences();
}

} // namespace gui

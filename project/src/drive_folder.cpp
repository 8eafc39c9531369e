#include "drive_folder.h"

#include <charconv>
#include <map>
#include <stdexcept>
#include <typeinfo>

#include "application_locale.h"
#include "driver_manager.h"
#include "folder_name.h"
#include "folder_tree.h"
#include "message_create_folder.h"
#include "parameter_proxy.h"
#include "project_parameter_folder.h"
#include "property_string_value.h"
#include "string_ids.h"
#include "string_table.h"
#include "sharing_scope.h"

namespace gui {
namespace {

constexpr const char* kAliasProperty = "DRIVE ALIAS";
// A description object always describes one setup.
constexpr int kSetupCount = 1;

// The "ID" text read as a decimal number; 0 when it is none.
long idNumber(CParameter& parameter)
{
    const std::string text = parameter.getProperty("ID", applicationLocale()).getString();
    long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    static_cast<void>(end);
    return error == std::errc() ? number : 0;
}

// The group folder for a parameter: the group numbered g, or for g < 0 the
// group numbered by the whole hundreds of its "ID"; null when there is none.
CParameterFolder* groupFolderOf(CParameter& parameter, const std::map<int, CParameterFolder*>& folders)
{
    long number = parameter.getGroup();
    if (number < 0) {
        const long id = idNumber(parameter);
        number = id < 0 ? 0 : id / 100;
    }
    const auto found = folders.find(static_cast<int>(number));
    return found == folders.end() ? nullptr : found->second;
}

// The child the tree's create message just made below `parent`: the last.
CParameterFolder& lastChildFolder(const IFolder& parent)
{
    auto* folder = dynamic_cast<CParameterFolder*>(parent.getChildren().back());
    if (folder == nullptr)
        throw std::logic_error("CDriveFolder::createParameterFolders -- not a parameter folder class");
    return *folder;
}

} // namespace

CDriveFolder::~CDriveFolder()
{
    destroyChildren(this);
}

void CDriveFolder::createColumns(CParameterFolder& folder) const
{
    CColumnManager& columns = folder.getColumnManager();
    columns.createColumn(loadResourceString(str::kIdColumn), "ID", true);
    columns.createColumn(loadResourceString(str::kNameColumn), "Name", true);
    for (int setup = 1; setup <= kSetupCount; ++setup)
        columns.createColumn(loadResourceString(str::kSetupColumn) + " " + std::to_string(setup),
                             "Setup " + std::to_string(setup), true);
    if (!flowMeter_)
        columns.createColumn(loadResourceString(str::kFactorySetupColumn), "Factory Setup",
                             typeid(folder) == typeid(CProjectParameterFolder));
    columns.createColumn(loadResourceString(str::kUnitColumn), "Unit", true);
}

void CDriveFolder::addParameter(std::unique_ptr<CParameter> parameter)
{
    if (parameter == nullptr)
        throw std::invalid_argument("CDriveFolder::addParameter -- no parameter");
    parameter->addProperty(
        CProperty(kAliasProperty, std::make_unique<CPropertyStringValue>(getPath(this), 0, 16), 0, false));
    parameters_.push_back(std::move(parameter));
}

namespace {

// Folders are found by path, and paths ignore letter case: a group whose name
// an earlier group folder already bears, letter case aside, gets a number
// ("Main (2)") so that its folder has a path of its own.
std::string distinctChildName(const IFolder& parent, const std::string& name)
{
    if (IFolder::isNameUnique(&parent, name))
        return name;
    for (int number = 2;; ++number) {
        std::string numbered = name + " (" + std::to_string(number) + ")";
        if (IFolder::isNameUnique(&parent, numbered))
            return numbered;
    }
}

} // namespace

void CDriveFolder::createParameterFolders(std::type_index folderClass, CFolderTree& tree)
{
    // Every parameter gets the same alias, and the description repeats texts:
    // equal texts are kept once.
    const CSharingScope sharedTexts;
    std::vector<std::unique_ptr<CParameter>> built = persona_.getParameters();
    const std::string path = getPath(this);
    // Aimed at this folder and its own "All Parameters": a sibling meter may
    // bear the same name.
    tree.notify(
        aimedAt(this, CMessageCreateFolder(typeid(CDriveFolder), folderClass, path,
                                           loadResourceString(str::kAllParameters), persona::CParameterGroup(-1))));
    CParameterFolder& all = lastChildFolder(*this);
    all.setFilterActive(true);
    createColumns(all);

    const std::string allPath = getPath(&all);
    std::map<int, CParameterFolder*> groupFolders;
    for (const persona::CParameterGroup& group : persona_.getGroups()) {
        const std::string name = distinctChildName(all, blankFolderNameCharacters(group.getName(applicationLocale())));
        tree.notify(aimedAt(&all, CMessageCreateFolder(typeid(CDriveFolder), folderClass, allPath, name, group)));
        CParameterFolder& folder = lastChildFolder(all);
        createColumns(folder);
        groupFolders.emplace(group.getNumber(), &folder);
    }

    for (auto& parameter : built) {
        CParameter& added = *parameter;
        addParameter(std::move(parameter));
        all.addParameter(std::make_unique<CParameterProxy>(added));
        if (CParameterFolder* folder = groupFolderOf(added, groupFolders))
            folder->addParameter(std::make_unique<CParameterProxy>(added));
    }
    bindParameters(parameters_);
}

std::string CDriveFolder::getDeviceType() const
{
    const persona::CFlowMeterPersonaDescriptor descriptor = persona_.getDescriptor();
    return descriptor.getDeviceName() + " " + descriptor.getDeviceVersionText();
}

void CDriveFolder::setPersona(const persona::CFlowMeterPersona& persona)
{
    persona_ = persona;
    flowMeter_ = true;
}

void CDriveFolder::bindParameters(const ParameterList& parameters) const
{
    for (const auto& parameter : parameters) {
        parameter->setDriverId(driverId_);
        parameter->setDeviceAddress(deviceAddress_);
    }
}

comm::IFieldbusDriver* CDriveFolder::getDriver() const
{
    if (parameters_.empty())
        return nullptr;
    try {
        return &comm::CDriverManager::instance().getDriver(parameters_.front()->getDriverId());
    } catch (const std::exception&) {
        return nullptr;
    }
}

void CDriveFolder::updateParameterAliases()
{
    const std::string path = getPath(this);
    for (auto& parameter : parameters_)
        parameter->getProperty(kAliasProperty, applicationLocale()).setString(path);
}

} // namespace gui

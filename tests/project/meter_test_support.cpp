/*
 * Builds the project that meter tests run on: a folder tree and a description manager, both
 * reachable through the gui globals while the fixture lives. A meter starts as a descriptor, gets
 * its persona from the manager, enters the tree by a message and then receives its parameter
 * folders. The other helpers turn parameters and mementos into plain strings for comparison. The
 * fixture and the locale scope both change global state when constructed and put it back or clear
 * it when destroyed.
 */
#include "meter_test_support.h"

#include <sstream>

#include "application_locale.h"
#include "message_add_folder.h"
#include "persona_manager_access.h"
#include "proxy_folder_tree.h"

namespace project_test {

std::string descriptionDirectory()
{
    return std::string(CALVORA_TEST_DATA_DIR) + "/descriptions/";
}

persona::CFlowMeterPersonaDescriptor sampleDescriptor(const std::string& file)
{
    return persona::CFlowMeterPersonaDescriptor(descriptionDirectory() + file, "", "Sample meter", "None", 7, 0,
                                                "Ostra Metering", "", 1, 0, 0, 0, 0, 0);
}

persona::CFlowMeterPersonaDescriptor installedSampleDescriptor()
{
    // The test data lie in tests/data of the source tree; the samples in share/.
    const std::string samples = std::string(CALVORA_TEST_DATA_DIR) + "/../../share/descriptions/";
    return persona::CFlowMeterPersonaDescriptor(samples + "brisa_tarvo_v302.dsc", samples + "tarvo_bus_v104.dsc",
                                                "Brisa Tarvo", "Tarvo Bus", 30, 42, "Ostra Flow", "", 3, 2, 1, 4, 0, 0);
}

MeterProject::MeterProject()
{
    gui::setProxyFolderTree(&project.tree);
    // The lambda holds this and returns a reference to the member, so the fixture must stay at one
    // address while installed.
    gui::setPersonaManagerAccessor([this]() -> const persona::CFlowMeterPersonaManager& { return manager; });
}

MeterProject::~MeterProject()
{
    // The destructor body runs before the members are destroyed, so neither global outlives what
    // it refers to. It clears them instead of restoring earlier values, so two fixtures must not
    // overlap.
    gui::setPersonaManagerAccessor({});
    gui::setProxyFolderTree(nullptr);
}

gui::CProjectDriveFolder& MeterProject::addMeter(const std::string& parentPath, const std::string& name,
                                                 const std::string& file, int address, int driverId)
{
    return addMeter(parentPath, name, sampleDescriptor(file), address, driverId);
}

gui::CProjectDriveFolder& MeterProject::addMeter(const std::string& parentPath, const std::string& name,
                                                 const persona::CFlowMeterPersonaDescriptor& descriptor, int address,
                                                 int driverId)
{
    auto meter = std::make_unique<gui::CProjectDriveFolder>(driverId);
    meter->setPersona(manager.createPersona(descriptor));
    meter->setDeviceAddress(address);
    // Taken before release(), which leaves the unique_ptr null.
    gui::CProjectDriveFolder& added = *meter;
    project.tree.notify(gui::CMessageAddFolder(typeid(MeterProject), meter.get(), parentPath, name));
    meter.release(); // the parent owns it now
    added.createParameterFolders(typeid(gui::CProjectParameterFolder), project.tree);
    return added;
}

gui::CProjectParameterFolder& MeterProject::parameterFolder(const std::string& path) const
{
    // The path must exist, since folder() dereferences the search result. A folder of another
    // class makes the reference cast throw std::bad_cast.
    return dynamic_cast<gui::CProjectParameterFolder&>(folder(path));
}

std::string idOf(gui::IParameter& parameter)
{
    return parameter.getProperty("ID", gui::applicationLocale()).getString();
}

std::vector<std::string> idsOf(const std::vector<gui::CSetupParameter>& requests)
{
    std::vector<std::string> ids;
    // A request hands out a const parameter but idOf() takes a mutable one, hence the cast.
    for (const gui::CSetupParameter& request : requests)
        ids.push_back(idOf(const_cast<gui::CParameter&>(request.getParameter())));
    return ids;
}

std::vector<std::string> idsOf(const gui::CParameterFolder& folder)
{
    std::vector<std::string> ids;
    for (const auto& parameter : folder.getParameterList())
        ids.push_back(idOf(*parameter));
    return ids;
}

std::string storedRecord(gui::IMemento& memento)
{
    std::ostringstream os;
    memento.store(os, std::locale::classic());
    return os.str();
}

// The old locale is saved in the initializer, before the body replaces it, so nested scopes unwind
// correctly.
ApplicationLocaleScope::ApplicationLocaleScope(const std::locale& loc) : before_(gui::applicationLocale())
{
    gui::setApplicationLocale(loc);
}

ApplicationLocaleScope::~ApplicationLocaleScope()
{
    gui::setApplicationLocale(before_);
}

} // namespace project_test

#pragma once

#include <locale>
#include <memory>
#include <string>
#include <vector>

#include "flow_meter_persona_manager.h"
#include "folder_test_support.h"
#include "project_drive_folder.h"
#include "project_parameter_folder.h"

namespace project_test {

/// The sample descriptions' directory, with a trailing slash.
std::string descriptionDirectory();

/// A descriptor naming a description file of the sample directory.
persona::CFlowMeterPersonaDescriptor sampleDescriptor(const std::string& file);

/// The sample meter installed with the program (share/descriptions), with
/// its bus module.
persona::CFlowMeterPersonaDescriptor installedSampleDescriptor();

/// A project ("\root\Project") installed as the proxies' folder tree, with a
/// description manager installed for device folders that load. Meters are
/// added as the new-flow-meter command adds them.
struct MeterProject {
    MeterProject();
    ~MeterProject();
    MeterProject(const MeterProject&) = delete;
    MeterProject& operator=(const MeterProject&) = delete;

    /// A device folder named `name` below `parentPath`, its description from
    /// `file`, at `address` of the driver `driverId` (1: infrared), with its
    /// parameter folders made.
    gui::CProjectDriveFolder& addMeter(const std::string& parentPath, const std::string& name, const std::string& file,
                                       int address = 5, int driverId = 0);
    /// The same for a meter of any descriptor.
    gui::CProjectDriveFolder& addMeter(const std::string& parentPath, const std::string& name,
                                       const persona::CFlowMeterPersonaDescriptor& descriptor, int address = 5,
                                       int driverId = 0);
    gui::IFolder& folder(const std::string& path) const { return *project.tree.findFolder(path); }
    gui::CProjectParameterFolder& parameterFolder(const std::string& path) const;

    ProjectTree project;
    persona::CFlowMeterPersonaManager manager;
};

/// The "ID" texts of the parameters of `requests`, in order.
std::vector<std::string> idsOf(const std::vector<gui::CSetupParameter>& requests);
/// The "ID" texts of the folder's parameters, in order.
std::vector<std::string> idsOf(const gui::CParameterFolder& folder);
/// The "ID" text of one parameter.
std::string idOf(gui::IParameter& parameter);

/// The record `memento` stores with the classic locale.
std::string storedRecord(gui::IMemento& memento);

/// Swaps the application locale for the object's lifetime.
class ApplicationLocaleScope {
public:
    explicit ApplicationLocaleScope(const std::locale& loc);
    ~ApplicationLocaleScope();
    ApplicationLocaleScope(const ApplicationLocaleScope&) = delete;
    ApplicationLocaleScope& operator=(const ApplicationLocaleScope&) = delete;

private:
    std::locale before_;
};

} // namespace project_test

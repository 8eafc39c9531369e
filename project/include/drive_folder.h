#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "flow_meter_persona.h"
#include "ifolder.h"
#include "parameter.h"

namespace comm {
class IFieldbusDriver;
}

namespace gui {

class CFolderTree;
class CParameterFolder;

/// A folder that stands for one meter on a bus: it owns the meter's
/// parameters (in the description's order) and its description object, and
/// knows the driver (0 Modbus RTU, 1 Modbus over IrDA) and the bus address.
/// Every parameter carries the property "DRIVE ALIAS", the folder's path, by
/// which proxies elsewhere find it.
class CDriveFolder : public IFolder {
public:
    using ParameterList = std::vector<std::unique_ptr<CParameter>>;

    /// How many levels of folders createParameterFolders makes, the meter's
    /// own included: the meter, "All Parameters" and the group folders.
    static constexpr int kFolderLevels = 3;

    /// Destroys the children first: their proxies may still point at the
    /// parameters.
    ~CDriveFolder() override;

    /// Makes a parameter (name property and "DRIVE ALIAS" given), appends it
    /// and returns its index.
    virtual std::size_t createParameter(const std::string& name, int group, bool hasSetups, int nameAccess,
                                        int access) = 0;
    /// The index of the first parameter whose "Name" text equals `name`, or -1.
    virtual int findParameterByName(const std::string& name) const = 0;

    /// Appends the default columns to `folder`'s column model: "ID", "Name",
    /// "Setup 1" and "Unit" for a meter with a description; without one
    /// "Factory Setup" (shown only in a project parameter folder) stands
    /// before "Unit".
    virtual void createColumns(CParameterFolder& folder) const;

    const ParameterList& getParameters() const { return parameters_; }

    /// Gives the parameter a "DRIVE ALIAS" of the folder's path, unless it
    /// has one, and appends it; the folder owns it from then on.
    virtual void addParameter(std::unique_ptr<CParameter> parameter);

    /// Builds the description's parameters and makes the parameter folders
    /// through `tree`'s create messages: "All Parameters" below this folder
    /// (row filter on) and below it one folder per group, in group order,
    /// each with the default columns. Every parameter joins this folder and
    /// gets a proxy in "All Parameters" and one in the folder of its group:
    /// the group numbered g, or for g < 0 the group numbered by the whole
    /// hundreds of its "ID"; a number without a group shows the parameter in
    /// "All Parameters" only. Group names are cleaned by the folder-name rule.
    /// Finally every parameter gets the driver id and address. A group
    /// without a name for the application locale throws out of here.
    virtual void createParameterFolders(std::type_index folderClass, CFolderTree& tree);

    persona::CFlowMeterPersona& getPersona() { return persona_; }
    const persona::CFlowMeterPersona& getPersona() const { return persona_; }
    /// Takes a copy of `persona` and marks the folder a flow meter.
    void setPersona(const persona::CFlowMeterPersona& persona);
    bool isFlowMeter() const { return flowMeter_; }
    /// What kind of meter this is, as the user knows it: the description's
    /// device name and version ("Sample meter 1.00"). The same parameter
    /// number may mean another thing in a meter of another type.
    std::string getDeviceType() const;

    int getDriverId() const { return driverId_; }
    void setDriverId(int driverId) { driverId_ = driverId; }
    int getDeviceAddress() const { return deviceAddress_; }
    void setDeviceAddress(int address) { deviceAddress_ = address; }

    /// Gives each parameter of `parameters` the folder's driver id and
    /// address.
    void bindParameters(const ParameterList& parameters) const;
    /// The driver of the first parameter's driver id; null without
    /// parameters or when there is no such driver.
    comm::IFieldbusDriver* getDriver() const;

    /// Sets every parameter's "DRIVE ALIAS" to the folder's current path; a
    /// parameter without one throws the parameter's lookup error.
    void updateParameterAliases();

protected:
    CDriveFolder() = default;
    explicit CDriveFolder(int driverId) : driverId_(driverId) {}

    ParameterList& parameters() { return parameters_; }
    void setFlowMeter(bool flowMeter) { flowMeter_ = flowMeter; }
    /// Replaces the description object without touching the flow-meter flag.
    void replacePersona(persona::CFlowMeterPersona persona) { persona_ = std::move(persona); }
    const std::string& getReservedText1() const { return reserved1_; }
    const std::string& getReservedText2() const { return reserved2_; }
    void setReservedTexts(std::string first, std::string second)
    {
        reserved1_ = std::move(first);
        reserved2_ = std::move(second);
    }

private:
    int driverId_ = 0;
    bool flowMeter_ = false;
    persona::CFlowMeterPersona persona_;
    ParameterList parameters_;
    std::string reserved1_;
    std::string reserved2_;
    int deviceAddress_ = 0;
};

} // namespace gui

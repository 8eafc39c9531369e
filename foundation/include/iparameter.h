#pragma once

#include <locale>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "imemento.h"
#include "parameter_dependencies.h"
#include "property.h"

namespace gui {

class CParameter;

/// One device parameter as folders, grids, visitors and drivers see it: the
/// real parameter (CParameter) and the proxy standing for one both implement
/// it. Lookups that fail throw std::runtime_error.
class IParameter : public IMemento {
public:
    IParameter() = default;
    IParameter(const IParameter&) = default;
    IParameter& operator=(const IParameter&) = default;
    ~IParameter() override = default;

    void store(std::ostream& os, std::locale loc) override = 0;
    void load(std::istream& is, std::locale loc) override = 0;

    /// True when the values are known to match the device.
    virtual bool isSynchronized() const;
    virtual void setSynchronized(bool value);

    /// Inserts a copy under its name; an existing name keeps its property.
    /// A reference to a property of this parameter is good until the next
    /// addProperty, load or assign.
    virtual void addProperty(const CProperty& property) = 0;
    virtual CProperty& setProperty(const std::string& name, std::locale loc) = 0;
    virtual CProperty& setProperty(const CProperty& property, std::locale loc) = 0;
    virtual CProperty& getProperty(const std::string& name, std::locale loc) = 0;
    virtual CProperty& getProperty(const CProperty& property, std::locale loc) = 0;
    /// The property of that name, or null when there is none. Nothing is
    /// copied and the property's locale is left as it is: this is the lookup
    /// for code that only asks whether a property exists or reads it once.
    virtual CProperty* findProperty(std::string_view name) = 0;
    virtual const CProperty* findProperty(std::string_view name) const = 0;
    bool hasProperty(std::string_view name) const { return findProperty(name) != nullptr; }

    virtual int getDataType() const = 0;
    virtual void setDataType(int dataType) = 0;
    virtual int getDriverId() const = 0;
    virtual void setDriverId(int driverId) = 0;
    virtual int getAccess() const = 0;
    virtual int getGroup() const = 0;
    virtual bool hasSetups() const = 0;

    /// A full copy as a real parameter (a proxy clones its target).
    virtual std::unique_ptr<CParameter> clone() const = 0;
    /// The real parameter (a proxy gives its target).
    virtual CParameter& getParameter() = 0;
    virtual const CParameter& getParameter() const = 0;

    /// Takes properties, selection flags and fields from `source`; the in-step
    /// flag is not taken.
    virtual IParameter& assign(const IParameter& source) = 0;
    /// A copy of every property, by name. Copies each value: to look one up,
    /// use findProperty.
    virtual std::map<std::string, CProperty> getProperties() const = 0;

    virtual void setSetupSelected(int index, bool selected) = 0;
    virtual bool isSetupSelected(int index) const = 0;

    virtual int getDeviceAddress() const = 0;
    virtual void setDeviceAddress(int address) = 0;

    /// Inserts a copy under `index`; an existing index keeps its entry.
    virtual void addDependencies(int index, const CParameterDependencies& deps) = 0;
    /// A copy of the dependency map.
    virtual std::map<int, CParameterDependencies> getDependencies() const = 0;
    /// The entry of `index`, or null when there is none; nothing is copied.
    virtual const CParameterDependencies* findDependencies(int index) const = 0;
    /// The entry of the setup named "Setup 1" to "Setup 4".
    virtual CParameterDependencies& getParameterDependencies(const std::string& setupName) = 0;
    virtual CParameterDependencies& getParameterDependencies(int index) = 0;

protected:
    bool synchronized_ = false;
};

} // namespace gui

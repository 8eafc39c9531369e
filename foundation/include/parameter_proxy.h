#pragma once

#include <memory>
#include <string>

#include "iparameter.h"

namespace gui {

/// Stands for a parameter of a project device folder and forwards every
/// operation to it. The parameter is named by two texts that survive saving
/// and loading: the device folder's path ("DRIVE ALIAS", "\root\Project\Meter
/// 1") and the parameter's "ID". It is found through the open project's
/// folder tree (getProxyFolderTree) when first needed, and found again when
/// the parameter object it had found is gone (its device folder was
/// reloaded or deleted), so a proxy never reaches a destroyed parameter.
///
/// Resolution failures reach the caller of the operation that resolved:
/// the folder tree's std::logic_error for a path that names no folder,
/// std::runtime_error "CParameterProxy::resolveAlias() -- Drive Alias can't
/// be resolved" for a folder that is not a project device folder (or when no
/// project is open), and the device folder's std::range_error for an ID it
/// does not hold. A failed resolution leaves the proxy without a target; the
/// next operation tries again.
///
/// Record: alias TAB, ID TAB.
class CParameterProxy : public IParameter {
public:
    /// No target, empty ID and alias.
    CParameterProxy();
    /// Stands for the parameter that `source`'s "ID" and "DRIVE ALIAS" name.
    explicit CParameterProxy(const IParameter& source);
    CParameterProxy(const CParameterProxy&) = default;
    CParameterProxy& operator=(const CParameterProxy&) = default;
    /// The target belongs to its device folder and is not released.
    ~CParameterProxy() override = default;

    /// Finds the target through the folder tree.
    void resolveAlias();
    /// Forgets the target, takes both texts and resolves at once.
    void setTarget(const std::string& alias, const std::string& id);
    /// Forgets the target, takes the alias and resolves at once.
    void setAlias(const std::string& alias);
    /// Forgets the target and takes the alias; the parameter is found on
    /// first use. For renames, which must reach proxies of meters that cannot
    /// be found now.
    void renameAlias(const std::string& alias);

    const std::string& getAlias() const { return *alias_; }
    const std::string& getId() const { return id_; }

    /// Resolves when needed, takes the target's current "ID" and "DRIVE
    /// ALIAS" texts (so a renamed device folder is saved under its new path)
    /// and writes alias TAB ID TAB. A proxy that cannot be resolved writes
    /// its alias and ID unchanged: a missing meter never fails a save.
    void store(std::ostream& os, std::locale loc) override;
    /// Reads alias and ID and forgets the target; the parameter is found on
    /// first use, so a record may name a meter that is loaded later. A
    /// truncated record throws std::runtime_error and changes nothing.
    void load(std::istream& is, std::locale loc) override;

    bool isSynchronized() const override;
    void setSynchronized(bool value) override;

    void addProperty(const CProperty& property) override;
    /// The target's own property.
    CProperty& setProperty(const std::string& name, std::locale loc) override;
    CProperty& setProperty(const CProperty& property, std::locale loc) override;
    CProperty& getProperty(const std::string& name, std::locale loc) override;
    CProperty& getProperty(const CProperty& property, std::locale loc) override;
    CProperty* findProperty(std::string_view name) override;
    const CProperty* findProperty(std::string_view name) const override;

    int getDataType() const override;
    void setDataType(int dataType) override;
    int getDriverId() const override;
    void setDriverId(int driverId) override;
    int getAccess() const override;
    int getGroup() const override;
    bool hasSetups() const override;

    /// A real parameter: a copy of the target.
    std::unique_ptr<CParameter> clone() const override;
    /// The target.
    CParameter& getParameter() override;
    const CParameter& getParameter() const override;

    /// Forgets the target, takes the ID from `source`'s "ID" property and the
    /// alias from its "DRIVE ALIAS" property (texts with the application
    /// locale) and resolves at once.
    IParameter& assign(const IParameter& source) override;
    std::map<std::string, CProperty> getProperties() const override;

    /// Selection is kept by the grids' real parameters, not by proxies:
    /// setSetupSelected does nothing and isSetupSelected is always false.
    void setSetupSelected(int index, bool selected) override;
    bool isSetupSelected(int index) const override;

    int getDeviceAddress() const override;
    void setDeviceAddress(int address) override;

    void addDependencies(int index, const CParameterDependencies& deps) override;
    std::map<int, CParameterDependencies> getDependencies() const override;
    const CParameterDependencies* findDependencies(int index) const override;
    CParameterDependencies& getParameterDependencies(const std::string& setupName) override;
    CParameterDependencies& getParameterDependencies(int index) override;

private:
    /// The live target, resolved first when there is none or it is gone.
    CParameter& target() const;
    /// Forgets the old target first: on failure there is none.
    void resolve() const;
    void forgetTarget();

    // Resolution happens lazily, also inside const operations.
    mutable CParameter* target_ = nullptr;
    mutable std::weak_ptr<void> targetToken_;
    std::string id_;
    // A folder's proxies all name the same device folder: one shared text.
    std::shared_ptr<const std::string> alias_;
};

} // namespace gui

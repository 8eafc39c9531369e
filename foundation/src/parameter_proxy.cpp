/*
 * Stands in for a parameter of a device, known by a drive alias and an ID, and passes calls of the
 * parameter interface on to it. Forwarding calls go through target(), which returns the cached
 * pointer while the parameter's lifetime token is alive and otherwise has resolve() search the
 * proxy folder tree again. setTarget() and setAlias() search at once and can throw, while load()
 * and renameAlias() just drop the cached target, so the search waits for the next use. The texts
 * alias_ and id_ outlive the target, and store() can write them without it.
 */
#include "parameter_proxy.h"

#include <stdexcept>

#include "application_locale.h"
#include "parameter.h"
#include "proxy_folder_tree.h"
#include "record_io.h"
#include "sharing_scope.h"

namespace gui {
namespace {

constexpr const char* kClass = "CParameterProxy";
constexpr const char* kIdProperty = "ID";
constexpr const char* kAliasProperty = "DRIVE ALIAS";

// Being noreturn, it lets resolve() use each pointer right after its null test without an else
// branch.
[[noreturn]] void aliasNotResolved()
{
    throw std::runtime_error("CParameterProxy::resolveAlias() -- Drive Alias can't be resolved");
}

// The text of the source's property as seen with `loc`; the source is not
// touched (its properties keep their locale and their shared values).
std::string propertyText(const IParameter& source, std::string_view name, const std::locale& loc)
{
    const CProperty* found = source.findProperty(name);
    if (found == nullptr)
        throw std::runtime_error("CParameter::getProperty could not find property");
    return found->getStringIn(loc);
}

// One shared empty string gives alias_ something to point to from construction on, so *alias_ can
// be read before an alias has been set.
const std::shared_ptr<const std::string>& noAlias()
{
    static const auto none = std::make_shared<const std::string>();
    return none;
}

} // namespace

CParameterProxy::CParameterProxy() : alias_(noAlias()) {}

// Throws when the source lacks one of the two properties or when no parameter matches them; no
// proxy is built then.
CParameterProxy::CParameterProxy(const IParameter& source) : alias_(noAlias())
{
    assign(source);
}

// Goes from the tree to the alias's device folder and on to the parameter with the ID; the first
// step that finds nothing throws. The cache is cleared beforehand, so a failed search leaves no
// old target behind and the next use searches again.
void CParameterProxy::resolve() const
{
    target_ = nullptr;
    targetToken_.reset();
    IProxyFolderTree* tree = getProxyFolderTree();
    if (tree == nullptr)
        aliasNotResolved();
    IProxyDeviceFolder* device = tree->findDeviceFolder(*alias_);
    if (device == nullptr)
        aliasNotResolved();
    IParameter* found = device->findParameterID(id_);
    if (found == nullptr)
        aliasNotResolved();
    // The folder hands out an interface. The cache needs the CParameter behind it, because that is
    // the object whose lifetime the token follows.
    CParameter& parameter = found->getParameter();
    target_ = &parameter;
    targetToken_ = parameter.lifetimeToken();
}

// Either returns a found parameter or throws what resolve() throws. The reference is good for as
// long as the parameter lives, so callers should hold on to the proxy and not to the reference.
CParameter& CParameterProxy::target() const
{
    // An expired token means the parameter object was destroyed: its device
    // folder was reloaded or deleted. Find it again instead of using it.
    if (target_ == nullptr || targetToken_.expired())
        resolve();
    return *target_;
}

// Searches even while the cached target is alive, which target() would not do.
void CParameterProxy::resolveAlias()
{
    resolve();
}

// The texts must be set before resolve(), which reads them. If the search throws they stay set,
// and a later use tries again with them.
void CParameterProxy::setTarget(const std::string& alias, const std::string& id)
{
    alias_ = shareString(alias);
    id_ = id;
    resolve();
}

void CParameterProxy::setAlias(const std::string& alias)
{
    alias_ = shareString(alias);
    resolve();
}

// Unlike setAlias() this makes no search, so it does not fail when the tree does not know the new
// name yet.
void CParameterProxy::renameAlias(const std::string& alias)
{
    forgetTarget();
    alias_ = shareString(alias);
}

void CParameterProxy::forgetTarget()
{
    target_ = nullptr;
    targetToken_.reset();
}

IParameter& CParameterProxy::assign(const IParameter& source)
{
    // Both texts are read into copies before the proxy changes, so a missing property leaves it as
    // it was, and the source may even be this proxy.
    std::string id = propertyText(source, kIdProperty, applicationLocale());
    std::string alias = propertyText(source, kAliasProperty, applicationLocale());
    setTarget(alias, id);
    return *this;
}

void CParameterProxy::store(std::ostream& os, std::locale loc)
{
    // A meter that cannot be found (deleted, or not loaded yet) must not
    // stop a save nor lose the proxy: its texts are written as they are.
    CParameter* parameter = nullptr;
    try {
        parameter = &target();
    } catch (const std::exception&) {
        parameter = nullptr;
    }
    if (parameter != nullptr) {
        // Read without changing the parameter: a save changes nothing it writes.
        std::string id = propertyText(*parameter, kIdProperty, loc);
        std::string alias = propertyText(*parameter, kAliasProperty, loc);
        // The members change after both reads have succeeded, so the ID and the alias kept here
        // come from the same parameter.
        id_ = std::move(id);
        if (alias != *alias_)
            alias_ = shareString(std::move(alias));
    }
    // Tabs are replaced in copies, which leaves the members with their real texts. The alias goes
    // first, as load() expects.
    std::string alias = *alias_;
    std::string id = id_;
    replaceTabs(alias);
    replaceTabs(id);
    writeField(os, alias);
    writeField(os, id);
}

// Makes no search, so the device named by the alias may be loaded after the proxy. The members
// change once both fields have been read.
void CParameterProxy::load(std::istream& is, std::locale)
{
    std::string alias = readField(is, kClass);
    std::string id = readField(is, kClass);
    forgetTarget();
    alias_ = shareString(std::move(alias));
    id_ = std::move(id);
}

bool CParameterProxy::isSynchronized() const
{
    return target().isSynchronized();
}

void CParameterProxy::setSynchronized(bool value)
{
    target().setSynchronized(value);
}

void CParameterProxy::addProperty(const CProperty& property)
{
    target().addProperty(property);
}

CProperty& CParameterProxy::setProperty(const std::string& name, std::locale loc)
{
    return target().setProperty(name, loc);
}

CProperty& CParameterProxy::setProperty(const CProperty& property, std::locale loc)
{
    return target().setProperty(property, loc);
}

CProperty& CParameterProxy::getProperty(const std::string& name, std::locale loc)
{
    return target().getProperty(name, loc);
}

CProperty& CParameterProxy::getProperty(const CProperty& property, std::locale loc)
{
    return target().getProperty(property, loc);
}

// Null means that the target has no such property; a target that cannot be found throws instead.
CProperty* CParameterProxy::findProperty(std::string_view name)
{
    return target().findProperty(name);
}

const CProperty* CParameterProxy::findProperty(std::string_view name) const
{
    return target().findProperty(name);
}

int CParameterProxy::getDataType() const
{
    return target().getDataType();
}

void CParameterProxy::setDataType(int dataType)
{
    target().setDataType(dataType);
}

int CParameterProxy::getDriverId() const
{
    return target().getDriverId();
}

void CParameterProxy::setDriverId(int driverId)
{
    target().setDriverId(driverId);
}

int CParameterProxy::getAccess() const
{
    return target().getAccess();
}

int CParameterProxy::getGroup() const
{
    return target().getGroup();
}

bool CParameterProxy::hasSetups() const
{
    return target().hasSetups();
}

// The copy is of the target: the caller gets a CParameter of its own and not a second proxy.
std::unique_ptr<CParameter> CParameterProxy::clone() const
{
    return target().clone();
}

CParameter& CParameterProxy::getParameter()
{
    return target();
}

const CParameter& CParameterProxy::getParameter() const
{
    return target();
}

std::map<std::string, CProperty> CParameterProxy::getProperties() const
{
    return target().getProperties();
}

// Setup selection is not passed on to the target: setting it does nothing, and the query below
// answers false for every index.
void CParameterProxy::setSetupSelected(int, bool) {}

bool CParameterProxy::isSetupSelected(int) const
{
    return false;
}

int CParameterProxy::getDeviceAddress() const
{
    return target().getDeviceAddress();
}

void CParameterProxy::setDeviceAddress(int address)
{
    target().setDeviceAddress(address);
}

void CParameterProxy::addDependencies(int index, const CParameterDependencies& deps)
{
    target().addDependencies(index, deps);
}

std::map<int, CParameterDependencies> CParameterProxy::getDependencies() const
{
    return target().getDependencies();
}

// The pointer comes from the target, so it must not be kept beyond the target's life. The
// references returned by the two methods below follow the same rule.
const CParameterDependencies* CParameterProxy::findDependencies(int index) const
{
    return target().findDependencies(index);
}

CParameterDependencies& CParameterProxy::getParameterDependencies(const std::string& setupName)
{
    return target().getParameterDependencies(setupName);
}

CParameterDependencies& CParameterProxy::getParameterDependencies(int index)
{
    return target().getParameterDependencies(index);
}

} // namespace gui

/*
 * Holds a parameter's plain fields, its setup selection flags, its dependencies by index and its
 * properties in a vector sorted by name. Lookups are binary searches, so whatever fills the vector
 * has to keep that order with each name once. Loading and assigning gather the new properties and
 * dependencies in locals, detach the old properties' references and then replace the members.
 * Copies made by construction, assignment or clone() keep the token of their own object, not that
 * of the source.
 */
#include "parameter.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "number_text.h"
#include "record_io.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {
namespace {

constexpr const char* kClass = "CParameter";

// Properties the description gives a parameter, and a few more; only a
// reservation, so a longer record loads as well.
constexpr std::uint32_t kTypicalPropertyCount = 16;

// Smallest records: a dependency entry "0\t0\t0\t", a property "1\t0\t\tx\t".
constexpr std::size_t kMinDependencyBytes = 6;
constexpr std::size_t kMinPropertyBytes = 6;

[[noreturn]] void missingProperty(const char* operation)
{
    throw std::runtime_error(std::string("CParameter::") + operation + " could not find property");
}

} // namespace

// The character's value carries nothing; what counts is that each call allocates a new object, so
// two tokens never compare equal while both live.
std::shared_ptr<void> CParameter::newToken()
{
    return std::make_shared<char>('\0');
}

CParameter::CParameter() : token_(newToken()) {}

CParameter::CParameter(int group, bool hasSetups, int access)
    : hasSetups_(hasSetups), group_(group), access_(access), token_(newToken())
{
}

// The token comes from the initializer because assign() doesn't touch it; the other values are
// fetched through the source's interface.
CParameter::CParameter(const IParameter& source) : token_(newToken())
{
    assign(source);
}

CParameter::CParameter(const CParameter& other)
    : IParameter(other), driverId_(other.driverId_), dataType_(other.dataType_), hasSetups_(other.hasSetups_),
      group_(other.group_), selected_(other.selected_), deviceAddress_(other.deviceAddress_),
      properties_(other.properties_), access_(other.access_), dependencies_(other.dependencies_), token_(newToken())
{
}

// The token is left alone: this stays the same object with new contents.
CParameter& CParameter::operator=(const CParameter& other)
{
    // Without this check a self-assignment would detach the references and swap the properties for
    // copies.
    if (this == &other)
        return *this;
    auto properties = other.properties_; // may throw; nothing changed yet
    auto dependencies = other.dependencies_;
    detachAll();
    synchronized_ = other.synchronized_;
    driverId_ = other.driverId_;
    dataType_ = other.dataType_;
    hasSetups_ = other.hasSetups_;
    group_ = other.group_;
    selected_ = other.selected_;
    deviceAddress_ = other.deviceAddress_;
    properties_ = std::move(properties);
    access_ = other.access_;
    dependencies_ = std::move(dependencies);
    return *this;
}

CParameter::~CParameter()
{
    detachAll();
}

// Has to run while the old properties are still in the vector, so callers invoke it just before
// replacing the list or destroying the object.
void CParameter::detachAll()
{
    for (auto& property : properties_)
        property.detachReferences();
}

// Gives the first property whose name is not less than the one sought, which may be a different
// name or the end. Correct only while properties_ is sorted by name.
std::vector<CProperty>::const_iterator CParameter::lowerBound(std::string_view name) const
{
    return std::lower_bound(properties_.begin(), properties_.end(), name,
                            [](const CProperty& property, std::string_view key) { return property.getName() < key; });
}

// Inserts at the sorted position, so the list needs no sorting afterwards. If the name is already
// held, the existing property wins and the new one is dropped.
void CParameter::insertProperty(std::vector<CProperty>& list, CProperty property)
{
    const auto at =
        std::lower_bound(list.begin(), list.end(), property.getName(),
                         [](const CProperty& held, const std::string& key) { return held.getName() < key; });
    if (at != list.end() && at->getName() == property.getName())
        return;
    list.insert(at, std::move(property));
}

void CParameter::keepFirstOfEachNameSorted(std::vector<CProperty>& list)
{
    // One sort for the whole list, whatever order a record gives (a file
    // edited by hand may give any): the stable sort keeps equal names in the
    // order read, so unique keeps the first of them, as insertProperty does.
    const auto byName = [](const CProperty& a, const CProperty& b) { return a.getName() < b.getName(); };
    // A saved list comes in name order, each name once: nothing to do.
    const auto notBefore = [&byName](const CProperty& a, const CProperty& b) { return !byName(a, b); };
    // Looks for a neighbouring pair that is not strictly ascending, which catches duplicates as
    // well as disorder: A, B, C returns here, while A, B, B goes on and ends as A, B.
    if (std::adjacent_find(list.begin(), list.end(), notBefore) == list.end())
        return;
    std::stable_sort(list.begin(), list.end(), byName);
    const auto sameName = [](const CProperty& a, const CProperty& b) { return a.getName() == b.getName(); };
    list.erase(std::unique(list.begin(), list.end(), sameName), list.end());
}

// The order of fields is the record format and has to match load() step by step.
void CParameter::store(std::ostream& os, std::locale loc)
{
    writeIntField(os, access_);
    writeIntField(os, group_);
    writeBoolField(os, hasSetups_);
    writeIntField(os, dataType_);
    writeIntField(os, deviceAddress_);
    writeIntField(os, driverId_);
    // No count is written for the flags, so changing kSelectionFlags changes the record layout.
    for (bool selected : selected_)
        writeBoolField(os, selected);
    // Indexes are not written: entries 2 and 5 come back as 1 and 2 when loaded into a parameter
    // without dependencies.
    writeUIntField(os, dependencies_.size());
    for (auto& [index, deps] : dependencies_)
        deps.store(os, loc);
    writeUIntField(os, properties_.size());
    for (auto& property : properties_)
        property.store(os, loc);
}

void CParameter::load(std::istream& is, std::locale loc)
{
    // Everything is read into locals first, so a failed load leaves the
    // parameter as it was.
    const int access = readIntField(is, kClass);
    const int group = readIntField(is, kClass);
    const bool hasSetups = readBoolField(is, kClass);
    const int dataType = readIntField(is, kClass);
    const int deviceAddress = readIntField(is, kClass);
    const int driverId = readIntField(is, kClass);
    std::array<bool, kSelectionFlags> selected{};
    for (bool& flag : selected)
        flag = readBoolField(is, kClass);

    // Loaded entries go under 1, 2, 3... whatever index they had when stored;
    // entries already present keep their place.
    auto dependencies = dependencies_;
    const std::uint32_t dependencyCount = readCountField(is, kClass, kMinDependencyBytes);
    for (std::uint32_t i = 0; i < dependencyCount; ++i) {
        CParameterDependencies deps;
        deps.load(is, loc);
        // Keeps i + 1 within int: the last index accepted is 2147483646, stored under 2147483647.
        // An entry beyond that is still read, so the stream stays in step with the properties that
        // follow.
        if (i < static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
            dependencies.emplace(static_cast<int>(i + 1), deps);
    }

    std::vector<CProperty> properties;
    const std::uint32_t propertyCount = readCountField(is, kClass, kMinPropertyBytes);
    properties.reserve(std::min<std::uint32_t>(propertyCount, kTypicalPropertyCount));
    for (std::uint32_t i = 0; i < propertyCount; ++i) {
        CProperty property;
        property.load(is, loc);
        if (!property.hasValue())
            throwLoadError(kClass, "property \"" + property.getName() + "\" holds a value of an unknown class");
        properties.push_back(std::move(property));
    }
    keepFirstOfEachNameSorted(properties);
    properties.shrink_to_fit();

    // Nothing was changed up to here; a read error above leaves by exception with the old
    // properties still attached.
    detachAll();
    access_ = access;
    group_ = group;
    hasSetups_ = hasSetups;
    dataType_ = dataType;
    deviceAddress_ = deviceAddress;
    driverId_ = driverId;
    selected_ = selected;
    dependencies_ = std::move(dependencies);
    properties_ = std::move(properties);
}

bool CParameter::isSynchronized() const
{
    return synchronized_;
}

void CParameter::setSynchronized(bool value)
{
    synchronized_ = value;
}

void CParameter::addProperty(const CProperty& property)
{
    if (findProperty(property.getName()) == nullptr)
        insertProperty(properties_, property);
}

void CParameter::addProperty(CProperty&& property)
{
    // Returning here leaves the caller's property unmoved.
    if (findProperty(property.getName()) != nullptr)
        return;
    // What a copy would do to its value: it hears the property's locale.
    (void)property.getValue();
    insertProperty(properties_, std::move(property));
}

// The pointer leads into the vector, so adding a property, loading or assigning can invalidate it.
CProperty* CParameter::findProperty(std::string_view name)
{
    return const_cast<CProperty*>(std::as_const(*this).findProperty(name));
}

const CProperty* CParameter::findProperty(std::string_view name) const
{
    const auto found = lowerBound(name);
    // The name is compared again because the search stops at the next larger one: with A and C
    // held, looking for B lands on C and gives null.
    return found != properties_.end() && found->getName() == name ? &*found : nullptr;
}

// Sets only the locale; the value is changed through the returned reference. An unknown name
// throws instead of adding a property.
CProperty& CParameter::setProperty(const std::string& name, std::locale loc)
{
    CProperty* found = findProperty(name);
    if (found == nullptr)
        missingProperty("setProperty");
    found->setLocale(loc);
    return *found;
}

// Overwrites the held property of the same name, so the sorted order is kept. The locale argument
// is ignored.
CProperty& CParameter::setProperty(const CProperty& property, std::locale)
{
    CProperty* found = findProperty(property.getName());
    if (found == nullptr)
        missingProperty("setProperty");
    found->assign(property);
    return *found;
}

// Not a pure read: the property found keeps the given locale after the call.
CProperty& CParameter::getProperty(const std::string& name, std::locale loc)
{
    CProperty* found = findProperty(name);
    if (found == nullptr)
        missingProperty("getProperty");
    found->setLocale(loc);
    return *found;
}

CProperty& CParameter::getProperty(const CProperty& property, std::locale loc)
{
    return getProperty(property.getName(), loc);
}

std::unique_ptr<CParameter> CParameter::clone() const
{
    return std::make_unique<CParameter>(*this);
}

// Works with another implementation of IParameter too, through its getters. Unlike operator=, it
// leaves synchronized_ as it is.
IParameter& CParameter::assign(const IParameter& source)
{
    if (&source == this)
        return *this;
    // Copies are taken before anything changes, so a failure leaves this
    // parameter as it was. The source's own list comes in name order.
    std::vector<CProperty> sourceProperties = source.getParameter().properties_;
    auto dependencies = source.getDependencies();
    std::array<bool, kSelectionFlags> selected{};
    for (int i = 0; i < kSelectionFlags; ++i)
        selected[static_cast<std::size_t>(i)] = source.isSetupSelected(i);

    detachAll();
    properties_ = std::move(sourceProperties);
    selected_ = selected;
    hasSetups_ = source.hasSetups();
    access_ = source.getAccess();
    group_ = source.getGroup();
    deviceAddress_ = source.getDeviceAddress();
    driverId_ = source.getDriverId();
    dataType_ = source.getDataType();
    dependencies_ = std::move(dependencies);
    return *this;
}

// The map holds copies, so changing them doesn't affect this parameter.
std::map<std::string, CProperty> CParameter::getProperties() const
{
    std::map<std::string, CProperty> copy;
    for (const CProperty& property : properties_)
        copy.emplace(property.getName(), property);
    return copy;
}

// Valid indexes run from 0 to kSelectionFlags - 1; the operation name only goes into the error
// text.
void CParameter::checkSelectionIndex(int index, const char* operation)
{
    if (index < 0 || index >= kSelectionFlags)
        throw std::out_of_range(std::string("CParameter::") + operation + " -- setup index out of range");
}

void CParameter::setSetupSelected(int index, bool selected)
{
    checkSelectionIndex(index, "setSetupSelected");
    selected_[static_cast<std::size_t>(index)] = selected;
}

bool CParameter::isSetupSelected(int index) const
{
    checkSelectionIndex(index, "isSetupSelected");
    return selected_[static_cast<std::size_t>(index)];
}

void CParameter::clearSetupSelection()
{
    selected_.fill(false);
}

// An index already present keeps its old entry, and the new one is silently ignored.
void CParameter::addDependencies(int index, const CParameterDependencies& deps)
{
    dependencies_.emplace(index, deps);
}

std::map<int, CParameterDependencies> CParameter::getDependencies() const
{
    return dependencies_;
}

// Gives null for an unknown index, where getParameterDependencies throws.
const CParameterDependencies* CParameter::findDependencies(int index) const
{
    const auto found = dependencies_.find(index);
    return found != dependencies_.end() ? &found->second : nullptr;
}

CParameterDependencies& CParameter::getParameterDependencies(const std::string& setupName)
{
    const std::string setup = loadResourceString(str::kSetupColumn);
    // Matches the resource text followed by a blank and 1 to 4: if that text were "Setup", "Setup
    // 3" would give 3. Another name leaves -1, and the lookup below throws unless an entry was
    // added under -1.
    int index = -1;
    for (int n = 1; n <= 4 && index < 0; ++n)
        if (setupName == setup + " " + formatSigned(n))
            index = n;
    return getParameterDependencies(index);
}

CParameterDependencies& CParameter::getParameterDependencies(int index)
{
    const auto found = dependencies_.find(index);
    if (found == dependencies_.end())
        throw std::runtime_error("CParameter::getParameterDependencies could not find dependency");
    return found->second;
}

} // namespace gui

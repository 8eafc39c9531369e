/*
 * Keeps four dependent choices for a new meter: product type, product version, option and option
 * version. Selecting one refills the lists below it and chooses their first entries, down to the
 * option version. The lists come from a catalog held by pointer, which must outlive this object.
 * Selecting a text that is not in its list returns false and changes nothing.
 */
#include "new_flow_meter_choices.h"

#include <algorithm>

#include "number_text.h"
#include "profile_reader.h"

namespace persona {

namespace {

// Where a list's text would be found in its combo: equal but for case.
std::vector<std::string>::const_iterator findText(const std::vector<std::string>& list, const std::string& text)
{
    // The iterator leads to the list's own entry, so the select methods store the catalog's
    // spelling and not the caller's.
    return std::find_if(list.begin(), list.end(),
                        [&](const std::string& entry) { return gui::equalsIgnoreCase(entry, text); });
}

bool contains(const std::vector<std::string>& list, const std::string& text)
{
    return findText(list, text) != list.end();
}

// The order of a combo that sorts its entries as text, case ignored.
void sortAsText(std::vector<std::string>& list)
{
    // Versions are ordered as text, not as numbers: "10.01" comes before "2.01".
    std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
        return gui::toLowerAscii(a) < gui::toLowerAscii(b);
    });
}

std::string firstOrEmpty(const std::vector<std::string>& list)
{
    return list.empty() ? std::string() : list.front();
}

// The versions of the entries named `deviceName`, sorted as text.
std::vector<std::string> versionsOf(const std::vector<CDeviceDescriptionEntry>& entries, const std::string& deviceName)
{
    // Duplicates stay: two entries with the same name and version give the version twice.
    std::vector<std::string> versions;
    for (const CDeviceDescriptionEntry& entry : entries) {
        if (gui::equalsIgnoreCase(entry.deviceName, deviceName))
            versions.push_back(entry.version);
    }
    sortAsText(versions);
    return versions;
}

} // namespace

// Product types keep the catalog's order and are not sorted. Of names that differ only in case,
// the first is kept.
CNewFlowMeterChoices::CNewFlowMeterChoices(const CDeviceDescriptionCatalog& catalog) : catalog_(&catalog)
{
    for (const CDeviceDescriptionEntry& meter : catalog.getFlowMeters()) {
        if (!contains(productTypes_, meter.deviceName))
            productTypes_.push_back(meter.deviceName);
    }
    productType_ = firstOrEmpty(productTypes_);
    fillProductVersions();
}

bool CNewFlowMeterChoices::selectProductType(const std::string& text)
{
    const auto found = findText(productTypes_, text);
    if (found == productTypes_.end())
        return false;
    // The entry is copied before the refill, which replaces the lists below but not the one
    // `found` points into.
    productType_ = *found;
    fillProductVersions();
    return true;
}

bool CNewFlowMeterChoices::selectProductVersion(const std::string& text)
{
    const auto found = findText(productVersions_, text);
    if (found == productVersions_.end())
        return false;
    productVersion_ = *found;
    fillOptions();
    return true;
}

bool CNewFlowMeterChoices::selectOption(const std::string& text)
{
    const auto found = findText(options_, text);
    if (found == options_.end())
        return false;
    option_ = *found;
    fillOptionVersions();
    return true;
}

bool CNewFlowMeterChoices::selectOptionVersion(const std::string& text)
{
    const auto found = findText(optionVersions_, text);
    if (found == optionVersions_.end())
        return false;
    optionVersion_ = *found;
    return true;
}

std::vector<std::string> CNewFlowMeterChoices::driverNames()
{
    return {"Modbus/IrDA"};
}

std::vector<std::string> CNewFlowMeterChoices::busAddresses()
{
    std::vector<std::string> addresses;
    // Modbus gives single devices the addresses 1 to 247; 0 is its broadcast address.
    for (int address = 1; address <= 247; ++address)
        addresses.push_back(gui::formatSigned(address));
    return addresses;
}

// Without a catalog the version list is empty, and the empty choice passes down through
// fillOptions.
void CNewFlowMeterChoices::fillProductVersions()
{
    productVersions_ = catalog_ ? versionsOf(catalog_->getFlowMeters(), productType_) : std::vector<std::string>();
    productVersion_ = firstOrEmpty(productVersions_);
    fillOptions();
}

// "None" goes in first, which makes it the preselected option unless the meter always has an
// option module. Other names are read from the module files themselves on each call. Without a
// matching meter the list stays empty.
void CNewFlowMeterChoices::fillOptions()
{
    options_.clear();
    if (const CDeviceDescriptionEntry* meter = findChosenMeter()) {
        if (!meter->optionAlwaysPresent)
            options_.emplace_back(kNone);
        for (const std::string& file : meter->optionModuleFiles) {
            // A missing file or key reads as "empty" and offers nothing.
            const std::string name = readProfileString("fileinfo", "devicename", catalog_->getDirectory() + file);
            if (name != "empty" && !contains(options_, name))
                options_.push_back(name);
        }
    }
    option_ = firstOrEmpty(options_);
    fillOptionVersions();
}

// The option "None" has the single version "None", so the last list still offers an entry.
void CNewFlowMeterChoices::fillOptionVersions()
{
    if (option_ == kNone) {
        optionVersions_ = {kNone};
    } else {
        optionVersions_ = catalog_ && !option_.empty() ? versionsOf(catalog_->getOptionModules(), option_)
                                                       : std::vector<std::string>();
    }
    optionVersion_ = firstOrEmpty(optionVersions_);
}

// The name is compared without case, the version exactly, and the first match in catalog order
// wins. The pointer leads into the catalog.
const CDeviceDescriptionEntry* CNewFlowMeterChoices::findChosenMeter() const
{
    if (!catalog_)
        return nullptr;
    for (const CDeviceDescriptionEntry& meter : catalog_->getFlowMeters()) {
        if (gui::equalsIgnoreCase(meter.deviceName, productType_) && meter.version == productVersion_)
            return &meter;
    }
    return nullptr;
}

} // namespace persona

#include "custom_parameter_folder.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "application_locale.h"
#include "copy_paste_clipboard.h"
#include "copy_paste_parameter_container.h"
#include "easy_report.h"
#include "grid_row_map.h"
#include "ifolder_visitor.h"
#include "parameter_folder_report.h"
#include "parameter_proxy.h"
#include "project_drive_folder.h"
#include "setup_value_paste.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {

void CCustomParameterFolder::setParent(IFolder* parent)
{
    IFolder::setParent(parent);
    if (parent == nullptr)
        return;
    // Without a device above there are no default columns to take; the
    // folder's own stay.
    const CProjectDriveFolder* device = getProjectDrive();
    if (device == nullptr)
        return;
    getColumnManager().clear();
    device->createColumns(*this);
}

namespace {

/// The folder's entries by the device parameter they stand for, the first
/// entry of a parameter winning; entries that cannot be reached are left out.
using EntryIndex = std::unordered_map<const CParameter*, std::size_t>;

EntryIndex indexEntries(const CParameterFolder& folder)
{
    EntryIndex index;
    const auto& entries = folder.getParameterList();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (const CParameter* parameter = reachableParameter(*entries[i]))
            index.emplace(parameter, i);
    }
    return index;
}

/// The meter's own parameter with `id`, or null when it has none.
const CParameter* meterParameter(CProjectDriveFolder* meter, const std::string& id)
{
    if (meter == nullptr)
        return nullptr;
    try {
        IParameter* found = meter->findParameterID(id);
        return found == nullptr ? nullptr : &found->getParameter();
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Names the copied parameter and the meter that lacks it (a meter without
// the option module the parameter belongs to).
std::string notOnMeterText(const CParameter& copied, const std::string& id, const CProjectDriveFolder& meter)
{
    std::string name;
    if (const CProperty* found = copied.findProperty("Name"))
        name = " \"" + found->getString() + "\"";
    return "Paste stopped at parameter " + id + name + ": the meter \"" + meter.getName() + "\" has no such parameter.";
}

} // namespace

void CCustomParameterFolder::noteForeignDeviceType(const CCopyPasteParameterEntry& entry,
                                                   const CProjectDriveFolder* device, ParameterPasteOutcome& outcome)
{
    const std::string& from = entry.getSourceDeviceType();
    if (device == nullptr || from.empty() || !outcome.fromDeviceType.empty())
        return;
    if (std::string into = device->getDeviceType(); into != from) {
        outcome.fromDeviceType = from;
        outcome.intoDeviceType = std::move(into);
    }
}

ParameterPasteOutcome CCustomParameterFolder::pasteClipboardValues()
{
    ParameterPasteOutcome outcome;
    auto* container = dynamic_cast<CCopyPasteParameterContainer*>(copyPasteClipboard().getContainer());
    if (container == nullptr)
        return outcome;
    outcome.pasted = true;
    try {
        pasteEntries(*container, outcome);
    } catch (const std::exception& error) {
        // What went in before stays, and the caller shows it.
        outcome.error = error.what();
    }
    return outcome;
}

void CCustomParameterFolder::pasteEntries(CCopyPasteParameterContainer& container, ParameterPasteOutcome& outcome)
{
    const std::map<int, int> setupMap = identitySetupMap();
    CProjectDriveFolder* device = getProjectDrive();
    const std::string alias = IFolder::getPath(device);
    EntryIndex entries = indexEntries(*this);
    for (CCopyPasteParameterEntry& entry : container.getEntries()) {
        noteForeignDeviceType(entry, device, outcome);
        // The values go to the copied meter's own entry when the folder holds
        // it; else to the entry of that parameter of the meter above, made
        // when missing (values copied from one meter to another). Meters are
        // told apart by what they are, never by their address: two meters on
        // one bench may share it.
        auto target = entry.getSource() == nullptr ? entries.end() : entries.find(entry.getSource());
        if (target == entries.end()) {
            const std::string id = entry.getParameter().getProperty("ID", applicationLocale()).getString();
            if (device == nullptr) {
                // No meter above: nothing tells whose parameter a new entry
                // would stand for.
                outcome.error = formatResourceString(str::kPasteNeedsAMeter, {getName()});
                return;
            }
            const CParameter* own = meterParameter(device, id);
            if (own == nullptr) {
                // As at a refused value: what went in stays, the rest waits.
                outcome.error = notOnMeterText(entry.getParameter(), id, *device);
                return;
            }
            target = own == nullptr ? entries.end() : entries.find(own);
            if (target == entries.end()) {
                auto proxy = std::make_unique<CParameterProxy>();
                proxy->setTarget(alias, id);
                const CParameter* added = &proxy->getParameter();
                addParameter(std::move(proxy));
                ++outcome.addedEntries;
                target = entries.insert_or_assign(added, getParameterList().size() - 1).first;
            }
        }
        const std::size_t entryIndex = target->second;
        SetupPasteOutcome pasted = tryPasteSetupValues(setupMap, entry.getSetups(), entry.getParameter(),
                                                       getParameter(entryIndex), applicationLocale());
        for (const PastedSetupValue& value : pasted.values)
            outcome.values.push_back({entryIndex, value.setup, value.changed});
        if (pasted.refusal) {
            outcome.refusal = std::move(pasted.refusal);
            return;
        }
    }
}

void CCustomParameterFolder::store(std::ostream& os, std::locale loc)
{
    storeRecord(os, loc, false);
}

void CCustomParameterFolder::load(std::istream& is, std::locale loc)
{
    loadRecord(is, loc, false, kClassName);
}

void CCustomParameterFolder::accept(IFolderVisitor& visitor)
{
    visitor.visitCustomParameterFolder(*this);
}

bool CCustomParameterFolder::holdsRowsOfOtherMeters()
{
    const CProjectDriveFolder* above = getProjectDrive();
    for (const auto& entry : getParameterList()) {
        const CParameter* parameter = reachableParameter(*entry);
        if (parameter != nullptr && meterOf(*parameter) != above)
            return true;
    }
    return false;
}

void CCustomParameterFolder::printReport(CEasyReport& report, bool firstDevice)
{
    // A folder of no meter's starts a page of its own rather than ending the
    // page of the meter printed before it.
    if (!firstDevice && getProjectDrive() == nullptr)
        report.ejectPage(false);
    const bool severalMeters = holdsRowsOfOtherMeters();
    printParameterFolder(report, *this,
                         {severalMeters ? parameterReportColumnsWithMeter() : parameterReportColumns(), false});
}

} // namespace gui

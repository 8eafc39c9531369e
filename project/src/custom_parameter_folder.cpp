#include "custom_parameter_folder.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "application_locale.h"
#include "copy_paste_clipboard.h"
#include "copy_paste_parameter_container.h"
#include "grid_row_map.h"
#include "ifolder_visitor.h"
#include "parameter_folder_report.h"
#include "parameter_proxy.h"
#include "project_drive_folder.h"
#include "setup_value_paste.h"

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

/// The folder's entries by the key of their device parameter, the first of
/// a key winning; entries that cannot be reached are left out.
using EntryIndex = std::unordered_map<ParameterKey, std::size_t, ParameterKeyHash>;

EntryIndex indexEntries(const CParameterFolder& folder)
{
    EntryIndex index;
    const auto& entries = folder.getParameterList();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        CParameter* parameter = reachableParameter(*entries[i]);
        if (parameter == nullptr)
            continue;
        try {
            index.emplace(parameterKeyOf(*parameter), i);
        } catch (const std::exception&) {
            // No "ID": no paste can name it.
        }
    }
    return index;
}

bool meterHas(CProjectDriveFolder& meter, const std::string& id)
{
    try {
        return meter.findParameterID(id) != nullptr;
    } catch (const std::range_error&) {
        return false;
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
        // The values go to the copied meter's own entry when the folder holds
        // it; else to the entry of that parameter of the meter above, made
        // when missing (values copied from one meter to another).
        ParameterKey key = parameterKeyOf(entry.getParameter());
        auto target = entries.find(key);
        if (target == entries.end() && device != nullptr) {
            key.driverId = device->getDriverId();
            key.deviceAddress = device->getDeviceAddress();
            target = entries.find(key);
        }
        if (target == entries.end()) {
            const std::string id = entry.getParameter().getProperty("ID", applicationLocale()).getString();
            if (device != nullptr && !meterHas(*device, id)) {
                // As at a refused value: what went in stays, the rest waits.
                outcome.error = notOnMeterText(entry.getParameter(), id, *device);
                return;
            }
            auto proxy = std::make_unique<CParameterProxy>();
            proxy->setTarget(alias, id);
            addParameter(std::move(proxy));
            ++outcome.addedEntries;
            target = entries.insert_or_assign(key, getParameterList().size() - 1).first;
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

void CCustomParameterFolder::printReport(CEasyReport& report, bool)
{
    printParameterFolder(report, *this, {parameterReportColumns(), false});
}

} // namespace gui

#include "custom_parameter_folder.h"

#include "application_locale.h"
#include "copy_paste_clipboard.h"
#include "copy_paste_parameter_container.h"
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
    const std::string alias = IFolder::getPath(getProjectDrive());
    for (CCopyPasteParameterEntry& entry : container.getEntries()) {
        const std::string id = entry.getParameter().getProperty("ID", applicationLocale()).getString();
        int index = hasParameterID(id);
        if (index < 0) {
            auto proxy = std::make_unique<CParameterProxy>();
            proxy->setTarget(alias, id);
            addParameter(std::move(proxy));
            ++outcome.addedEntries;
            index = hasParameterID(id);
        }
        const auto entryIndex = static_cast<std::size_t>(index);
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
    std::vector<ReportColumn> columns = parameterReportColumns();
    columns.pop_back(); // no unit
    printParameterFolder(report, *this, {std::move(columns), false});
}

} // namespace gui

/*
 * Prints one parameter folder as a block of a report: a caption line, then the rows under the
 * caller's column layout, then two closing calls to atNewRow. printParameterFolder drives the
 * work, decides for an entry whether it is printed, and hands it to one of two row writers. Cell
 * texts are fetched through findProperty, which turns a missing property into null, so the row
 * code needs no exception handling of its own. The two column functions at the end supply layouts
 * whose order has to match the cells built in writeRow.
 */
#include "parameter_folder_report.h"

#include <stdexcept>
#include <string>

#include "application_locale.h"
#include "easy_report.h"
#include "grid_row_map.h"
#include "iparameter.h"
#include "parameter.h"
#include "parameter_folder.h"
#include "parameter_proxy.h"
#include "project_drive_folder.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {
namespace {

constexpr float kCaptionWidth = 0.6f;

// The device parameter's property, or null when it has none (or none with a
// value).
CProperty* findProperty(CParameter& parameter, const std::string& name)
{
    // Just std::runtime_error is turned into null here; another kind of exception goes on to the
    // caller.
    try {
        CProperty& property = parameter.getProperty(name, applicationLocale());
        return property.hasValue() ? &property : nullptr;
    } catch (const std::runtime_error&) {
        return nullptr;
    }
}

// The missing text stands in both for an absent property and for one without a value. A property
// that holds an empty string prints as empty.
std::string textOf(CParameter& parameter, const std::string& name, const std::string& missing)
{
    CProperty* property = findProperty(parameter, name);
    return property != nullptr ? property->getString() : missing;
}

bool isHidden(CParameter& parameter)
{
    CProperty* hide = findProperty(parameter, "Hide");
    return hide != nullptr && hide->getInt() != 0;
}

// A parameter without "Setup 1" counts as unchanged, so a changed-only report leaves it out.
bool isChanged(CParameter& parameter)
{
    CProperty* setup = findProperty(parameter, "Setup 1");
    return setup != nullptr && !setup->getValue()->isDefault();
}

void writeCaption(CEasyReport& report, const CParameterFolder& folder)
{
    const ReportColumn caption{loadResourceString(str::kGroupCaptionString) + " " + folder.getName(), kCaptionWidth,
                               ReportAlignment::Left};
    // This leaves the report with a single column, so the caller has to set the row columns after
    // the caption.
    report.setColumns({&caption, 1});
    report.writeColumn(0, "");
    report.atNewRow();
}

std::string meterNameOf(const CParameter& parameter)
{
    const CProjectDriveFolder* meter = meterOf(parameter);
    return meter == nullptr ? loadResourceString(str::kNotAvailable) : meter->getName();
}

void writeRow(CEasyReport& report, CParameter& parameter, std::size_t columnCount)
{
    // The order here is the column order of both layouts below. The meter name is looked up only
    // when the layout has a fifth column.
    const std::string cells[] = {
        textOf(parameter, "ID", ""),
        textOf(parameter, "Name", ""),
        textOf(parameter, "Setup 1", loadResourceString(str::kNotAvailable)),
        textOf(parameter, "Unit", ""),
        columnCount > 4 ? meterNameOf(parameter) : std::string(),
    };
    // Both bounds are needed: a layout of four columns must not print the meter cell, and one
    // wider than this array must not read past its end.
    for (std::size_t column = 0; column < columnCount && column < std::size(cells); ++column)
        report.writeColumn(static_cast<int>(column), cells[column]);
    report.atNewRow();
}

// A row whose meter is no longer in the project, printed as its grid shows
// it: the ID it was saved with and "N/A" in every other column.
void writeUnreachableRow(CEasyReport& report, const IParameter& entry, std::size_t columnCount)
{
    // An entry that is not a proxy has no saved ID to show, so its first column reads "N/A" as
    // well.
    const auto* proxy = dynamic_cast<const CParameterProxy*>(&entry);
    for (std::size_t column = 0; column < columnCount; ++column)
        report.writeColumn(static_cast<int>(column),
                           column == 0 && proxy != nullptr ? proxy->getId() : loadResourceString(str::kNotAvailable));
    report.atNewRow();
}

} // namespace

// The widths add up to 0.99: 0.09 for the ID and three times 0.3.
std::vector<ReportColumn> parameterReportColumns()
{
    return {
        {loadResourceString(str::kIdColumn), 0.09f, ReportAlignment::Left},
        {loadResourceString(str::kNameColumn), 0.3f, ReportAlignment::Left},
        {loadResourceString(str::kSetupColumn) + " 1", 0.3f, ReportAlignment::Left},
        {loadResourceString(str::kUnitColumn), 0.3f, ReportAlignment::Left},
    };
}

// The meter column takes its room from the name, setup and unit columns, so the sum stays 0.99:
// 0.09 + 0.27 + 0.22 + 0.14 + 0.27.
std::vector<ReportColumn> parameterReportColumnsWithMeter()
{
    return {
        {loadResourceString(str::kIdColumn), 0.09f, ReportAlignment::Left},
        {loadResourceString(str::kNameColumn), 0.27f, ReportAlignment::Left},
        {loadResourceString(str::kSetupColumn) + " 1", 0.22f, ReportAlignment::Left},
        {loadResourceString(str::kUnitColumn), 0.14f, ReportAlignment::Left},
        {loadResourceString(str::kDeviceNameHeader), 0.27f, ReportAlignment::Left},
    };
}

void printParameterFolder(CEasyReport& report, CParameterFolder& folder, const ParameterFolderReportLayout& layout)
{
    writeCaption(report, folder);
    report.setColumns(layout.columns);
    bool printedRow = false;
    for (const auto& entry : folder.getParameterList()) {
        CParameter* reachable = reachableParameter(*entry);
        // Handled before the two filters, as there is no parameter to ask for "Setup 1" or "Hide".
        // Such rows therefore appear even in a changed-only report.
        if (reachable == nullptr) {
            writeUnreachableRow(report, *entry, layout.columns.size());
            printedRow = true;
            continue;
        }
        CParameter& parameter = *reachable;
        if (report.isChangedOnly() && !isChanged(parameter))
            continue;
        if (layout.skipHidden && isHidden(parameter))
            continue;
        writeRow(report, parameter, layout.columns.size());
        printedRow = true;
    }
    // Also reached when the folder has entries but the filters dropped them all.
    if (!printedRow) {
        report.writeColumn(0, loadResourceString(str::kNoneString));
        report.atNewRow();
    }
    report.atNewRow();
    report.atNewRow();
}

} // namespace gui

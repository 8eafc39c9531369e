#pragma once

#include <vector>

#include "report_column.h"

namespace gui {

class CEasyReport;
class CParameterFolder;

/// How a parameter folder prints its table.
struct ParameterFolderReportLayout {
    /// The table's columns; a row fills as many cells as there are columns,
    /// in the order ID, Name, Setup 1, Unit.
    std::vector<ReportColumn> columns;
    /// Leave out parameters whose "Hide" is not 0.
    bool skipHidden = false;
};

/// The columns ID, Name, "Setup 1" and Unit of a parameter folder's report.
std::vector<ReportColumn> parameterReportColumns();
/// The same, narrower, and a fifth column "Device Name" with the name of
/// each row's meter: for a folder whose rows belong to several meters.
std::vector<ReportColumn> parameterReportColumnsWithMeter();

/// Prints `folder` into `report`: a heading "Parameter Group: <name>", then a
/// row per parameter in the folder's order ("None" when no row printed), then
/// two empty rows. A fifth column, when the layout has one, names the meter
/// of the row. With the report's changed-only option, a parameter prints
/// only when its "Setup 1" differs from the default; a parameter without
/// "Setup 1" counts as unchanged and otherwise prints "N/A" there. An entry
/// whose meter is no longer in the project prints as its grid row shows it,
/// whatever the options: the ID it was saved with, then "N/A" in every other
/// column.
void printParameterFolder(CEasyReport& report, CParameterFolder& folder, const ParameterFolderReportLayout& layout);

} // namespace gui

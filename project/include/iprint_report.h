#pragma once

namespace gui {

class CEasyReport;

/// A folder that prints itself into a report.
class IPrintReport {
public:
    virtual ~IPrintReport() = default;

    /// Adds the folder's part of the report. `firstDevice` is true until the
    /// first device of a project print has printed; a device printed later
    /// starts on a new page.
    virtual void printReport(CEasyReport& report, bool firstDevice) = 0;
};

} // namespace gui

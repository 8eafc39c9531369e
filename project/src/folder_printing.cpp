/*
 * Prints a folder if it implements IPrintReport, then walks its subfolders depth first, each
 * parent before its children. One firstDevice flag is passed by reference through the whole walk,
 * so what one branch prints affects the next.
 */
#include "folder_printing.h"

#include "easy_report.h"
#include "ifolder.h"
#include "iprint_report.h"
#include "parameter_folder.h"
#include "project_drive_folder.h"
#include "project_parameter_folder.h"

namespace gui {
namespace {

void printItself(IFolder& folder, CEasyReport& report, bool& firstDevice)
{
    auto* printable = dynamic_cast<IPrintReport*>(&folder);
    if (printable == nullptr)
        return;
    printable->printReport(report, firstDevice);
    // Only a drive folder uses up the flag; other printable folders ahead of it leave it set here.
    if (firstDevice && dynamic_cast<CProjectDriveFolder*>(&folder) != nullptr)
        firstDevice = false;
}

/// Switches a parameter folder's row filter off for its lifetime.
class FilterOffScope {
public:
    // For any other kind of folder the cast gives null and the scope does nothing.
    explicit FilterOffScope(IFolder& folder) : folder_(dynamic_cast<CProjectParameterFolder*>(&folder))
    {
        if (folder_ != nullptr) {
            wasActive_ = folder_->isFilterActive();
            folder_->setFilterActive(false);
        }
    }
    ~FilterOffScope()
    {
        // Restoring in the destructor also covers a printReport that throws.
        if (folder_ != nullptr)
            folder_->setFilterActive(wasActive_);
    }
    FilterOffScope(const FilterOffScope&) = delete;
    FilterOffScope& operator=(const FilterOffScope&) = delete;

private:
    CParameterFolder* folder_;
    bool wasActive_ = false;
};

} // namespace

void printFolders(IFolder& folder, CEasyReport& report, bool& firstDevice)
{
    printItself(folder, report, firstDevice);
    for (IFolder* child : folder.getChildren())
        printFolders(*child, report, firstDevice);
}

void printSelectedFolder(IFolder& folder, CEasyReport& report)
{
    bool firstDevice = true;
    {
        // The block ends before the subfolders print, so only the selected folder is printed
        // unfiltered.
        FilterOffScope filterOff(folder);
        printItself(folder, report, firstDevice);
    }
    if (report.isAllSubfolders())
        for (IFolder* child : folder.getChildren())
            printFolders(*child, report, firstDevice);
}

} // namespace gui

/*
 * Chooses which entries of a parameter folder take part in a device transfer and passes the
 * requests to the meter folder above it. The collecting methods first drop entries whose meter is
 * gone, then test ID, access and "Hide", and build a request for setup 1 from a clone of the
 * entry. Sending searches the parent chain for the meter folder and throws when there is none. The
 * class also reloads its name in the current language and prints itself through the shared report
 * code.
 */
#include "project_parameter_folder.h"

#include <charconv>
#include <stdexcept>
#include <typeinfo>

#include "application_locale.h"
#include "folder_name.h"
#include "grid_row_map.h"
#include "ifolder_visitor.h"
#include "parameter_folder_report.h"
#include "project_drive_folder.h"

namespace gui {
namespace {

// Parameters with an ID from this number up are handled as value limits.
constexpr int kFirstLimitId = 10000;
constexpr int kRequestSetup = 1;

// The "ID" text read as a decimal number; 0 when it is none.
long idNumber(IParameter& parameter)
{
    const std::string text = parameter.getProperty("ID", applicationLocale()).getString();
    long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    static_cast<void>(end);
    // from_chars reads the leading digits and ignores what follows, so "10001x" gives 10001. Text
    // that starts otherwise, or a number too large for a long, gives 0 and so counts as below the
    // limit range.
    return error == std::errc() ? number : 0;
}

bool isHidden(IParameter& parameter)
{
    return parameter.getProperty("Hide", applicationLocale()).getInt() != 0;
}

// Only the opposite extreme is refused: read-only for writing, write-only for reading. Other
// access values pass both ways.
bool allowsDirection(int access, bool forWrite)
{
    return forWrite ? access != CParameter::kReadOnly : access != CParameter::kWriteOnly;
}

bool isRequested(IParameter& parameter, bool forWrite)
{
    return allowsDirection(parameter.getAccess(), forWrite) && !isHidden(parameter);
}

// An entry whose meter is no longer in the project has nothing to transfer.
bool isReachable(IParameter& parameter)
{
    return reachableParameter(parameter) != nullptr;
}

CProjectParameterFolder::RequestList::value_type requestOf(const IParameter& parameter)
{
    return CSetupParameter(*parameter.clone(), kRequestSetup);
}

} // namespace

// Walks up from the parent and returns the nearest folder that is exactly a CProjectDriveFolder,
// or null when this folder is not below one.
CProjectDriveFolder* CProjectParameterFolder::getProjectDrive() const
{
    for (IFolder* folder = getParent(); folder != nullptr; folder = folder->getParent())
        if (typeid(*folder) == typeid(CProjectDriveFolder))
            return static_cast<CProjectDriveFolder*>(folder);
    return nullptr;
}

CProjectParameterFolder::RequestList CProjectParameterFolder::collectParameters(bool forWrite) const
{
    RequestList requests;
    // isReachable has to come first, so that the access and "Hide" tests are not made on an entry
    // whose meter is gone.
    for (const auto& parameter : getParameterList())
        if (isReachable(*parameter) && isRequested(*parameter, forWrite))
            requests.push_back(requestOf(*parameter));
    return requests;
}

CProjectParameterFolder::RequestList CProjectParameterFolder::collectAllParameters(bool forWrite) const
{
    RequestList requests;
    // Value limits are taken whatever their access or "Hide" says. A hidden entry with ID 10005 is
    // requested, a hidden one with ID 205 is not.
    for (const auto& parameter : getParameterList())
        if (isReachable(*parameter) && (idNumber(*parameter) >= kFirstLimitId || isRequested(*parameter, forWrite)))
            requests.push_back(requestOf(*parameter));
    return requests;
}

// Relies on the limits standing at the front of the list, and gives an empty list when the first
// reachable entry is not a limit.
CProjectParameterFolder::RequestList CProjectParameterFolder::getValueLimitRequests() const
{
    RequestList requests;
    for (const auto& parameter : getParameterList()) {
        if (!isReachable(*parameter))
            continue;
        // Ends the search instead of skipping: IDs 10000, 10001, 5, 10002 give requests for the
        // first two. An unreachable entry above is skipped without ending the run.
        if (idNumber(*parameter) < kFirstLimitId)
            break;
        requests.push_back(requestOf(*parameter));
    }
    return requests;
}

// Applies the direction test, and the "Hide" test if asked, to requests that already exist. Those
// kept are built anew for setup 1, whatever setup they came with.
CProjectParameterFolder::RequestList CProjectParameterFolder::filterRequests(RequestList requests, bool forWrite,
                                                                             bool dropHidden)
{
    RequestList kept;
    for (CSetupParameter& request : requests) {
        CParameter& parameter = request.getParameter();
        if (!allowsDirection(parameter.getAccess(), forWrite))
            continue;
        if (dropHidden && isHidden(parameter))
            continue;
        kept.emplace_back(parameter, kRequestSetup);
    }
    return kept;
}

void CProjectParameterFolder::readParameters(comm::ReceiverHandle handle, RequestList requests) const
{
    // Looked up at each call and tested before anything is sent, so a folder outside a meter
    // throws without starting a transfer.
    const CProjectDriveFolder* device = getProjectDrive();
    if (device == nullptr)
        throw std::runtime_error("CProjectParameterFolder::readParameters -- No Project Drive could be found");
    device->readParameters(handle, std::move(requests));
}

void CProjectParameterFolder::writeParameters(comm::ReceiverHandle handle, RequestList requests) const
{
    const CProjectDriveFolder* device = getProjectDrive();
    if (device == nullptr)
        throw std::runtime_error("CProjectParameterFolder::writeParameters -- No Project Drive could be found");
    device->writeParameters(handle, std::move(requests));
}

void CProjectParameterFolder::readAllParameters(comm::ReceiverHandle handle) const
{
    readParameters(handle, collectParameters(false));
}

void CProjectParameterFolder::writeAllParameters(comm::ReceiverHandle handle) const
{
    writeParameters(handle, collectParameters(true));
}

void CProjectParameterFolder::writeFactorySetup(comm::ReceiverHandle handle) const
{
    const CProjectDriveFolder* device = getProjectDrive();
    if (device == nullptr)
        throw std::runtime_error("CProjectParameterFolder::writeFactorySetup -- No Project Drive could be found");
    device->writeFactorySetup(handle);
}

void CProjectParameterFolder::store(std::ostream& os, std::locale loc)
{
    storeRecord(os, loc, true);
}

void CProjectParameterFolder::load(std::istream& is, std::locale loc)
{
    loadRecord(is, loc, true, kClassName);
    // Group number -1 is not looked up, so the stored name stays.
    if (getParameterGroup().getNumber() == -1)
        return;
    // A group without a name in this language keeps the stored name rather
    // than failing the whole project.
    try {
        const std::string name = blankFolderNameCharacters(getParameterGroup().getName(applicationLocale()));
        // An empty group name also leaves the stored name in place.
        if (!name.empty())
            IFolder::setName(name);
    } catch (const std::runtime_error&) {
    }
}

void CProjectParameterFolder::accept(IFolderVisitor& visitor)
{
    visitor.visitProjectParameterFolder(*this);
}

void CProjectParameterFolder::printReport(CEasyReport& report, bool)
{
    // A folder with an active filter prints nothing at all, not even its caption.
    if (isFilterActive())
        return;
    // Uses the four-column layout without the meter name, and true leaves out hidden parameters.
    printParameterFolder(report, *this, {parameterReportColumns(), true});
}

} // namespace gui

#pragma once

#include <vector>

#include "iprint_report.h"
#include "parameter_folder.h"
#include "receiver_handle.h"
#include "setup_parameter.h"

namespace gui {

class CProjectDriveFolder;

/// The parameter folders a device folder makes below itself: "All
/// Parameters" and one per parameter group of the meter's description. They
/// build the request lists that the transfers send to the meter. Every list
/// holds copies of the parameters for "Setup 1".
///
/// Record: "CProjectParameterFolder", name, expanded flag, filter mode,
/// filter active, the count n of shown flags and n flags (groups 0 .. n-1),
/// the column record, the proxy count and each proxy's record, the group's
/// record; every field followed by a TAB. After loading, a folder that stands
/// for a group takes the group's name in the application locale.
class CProjectParameterFolder : public CParameterFolder, public IPrintReport {
public:
    static constexpr const char* kClassName = "CProjectParameterFolder";
    using RequestList = std::vector<CSetupParameter>;

    CProjectParameterFolder() = default;

    std::string_view getClassName() const override { return kClassName; }

    /// The nearest ancestor of exactly class CProjectDriveFolder, or null.
    CProjectDriveFolder* getProjectDrive() const;

    /// The proxies whose access allows the direction (not write-only for
    /// reading, not read-only for writing) and whose "Hide" is 0.
    RequestList collectParameters(bool forWrite) const;
    /// The same list (the visitors' name for it).
    RequestList getParameters(bool forWrite) const { return collectParameters(forWrite); }
    /// Every proxy whose "ID" is 10000 or more (the limit parameters),
    /// whatever access and "Hide"; the others as collectParameters.
    RequestList collectAllParameters(bool forWrite) const;
    /// The limit parameters at the head of the list: from the first proxy on,
    /// up to the first whose "ID" is below 10000.
    RequestList getValueLimitRequests() const;
    /// The records of `requests` whose access allows the direction and, with
    /// `dropHidden`, whose "Hide" is 0, each as a new record for "Setup 1".
    static RequestList filterRequests(RequestList requests, bool forWrite, bool dropHidden);

    /// Hand the list to the device folder above, which queues it with the
    /// meter's driver and address. Without one they throw std::runtime_error
    /// "CProjectParameterFolder::readParameters -- No Project Drive could be
    /// found" (writeParameters likewise).
    void readParameters(comm::ReceiverHandle handle, RequestList requests) const;
    void writeParameters(comm::ReceiverHandle handle, RequestList requests) const;
    void readAllParameters(comm::ReceiverHandle handle) const;
    void writeAllParameters(comm::ReceiverHandle handle) const;
    /// Forwards to the device folder above; without one std::runtime_error.
    void writeFactorySetup(comm::ReceiverHandle handle) const;

    void store(std::ostream& os, std::locale loc) override;
    void load(std::istream& is, std::locale loc) override;
    /// visitProjectParameterFolder.
    void accept(IFolderVisitor& visitor) override;
    /// Nothing while the row filter is on ("All Parameters" of a device, so
    /// a project print shows each parameter once, in its group's folder);
    /// otherwise the table of ID, Name, "Setup 1" and Unit without the hidden
    /// parameters (see printParameterFolder).
    void printReport(CEasyReport& report, bool firstDevice) override;
};

} // namespace gui

#pragma once

#include <cstddef>
#include <map>
#include <unordered_map>
#include <string>
#include <vector>

#include "drive_folder.h"
#include "iprint_report.h"
#include "property.h"
#include "proxy_device_folder.h"
#include "receiver_handle.h"
#include "setup_parameter.h"

namespace gui {

/// The device folder of the project tree: a CDriveFolder that is saved in
/// the project file and answers parameter proxies.
///
/// Record, each field followed by a TAB (nested records bring their own):
/// "CProjectDriveFolder", name, address, expanded flag, driver id, flow-meter
/// flag, the descriptor's record, password parameter ID, code parameter ID,
/// unit parameter ID, code value, code-present flag, limits-read flag, the
/// parameter count and each parameter's record, two reserved texts, the
/// address again (the one that is kept). An entered password is never
/// stored.
class CProjectDriveFolder : public CDriveFolder, public IProxyDeviceFolder, public IPrintReport {
public:
    static constexpr const char* kClassName = "CProjectDriveFolder";

    /// Driver id and address 0, no command target (loading, pasting).
    CProjectDriveFolder() = default;
    /// A new meter: with a command target.
    explicit CProjectDriveFolder(int driverId);
    ~CProjectDriveFolder() override;

    FolderIconIds getIconIds() const override { return {371, 370}; }
    std::string_view getClassName() const override { return kClassName; }

    /// Renames the folder, gives every parameter the new path as "DRIVE
    /// ALIAS" and every parameter folder below the new alias.
    void setName(const std::string& name) override;

    /// Not provided: shows "void CProjectDriveFolder::shallowCopy(IFolder
    /// &src) is not implemented" and copies nothing.
    void shallowCopy(const IFolder& source) override;
    /// visitProjectDriveFolder.
    void accept(IFolderVisitor& visitor) override;

    std::size_t createParameter(const std::string& name, int group, bool hasSetups, int nameAccess,
                                int access) override;
    int findParameterByName(const std::string& name) const override;
    /// The first parameter whose "ID" text (application locale) equals `id`;
    /// none throws std::range_error "CProjectDriveFolder::findParameterID --
    /// Parameter ID not found".
    IParameter* findParameterID(std::string id) override;
    /// Deletes every parameter.
    void clearParameters();

    using CDriveFolder::getParameters;
    /// The request lists (collectParameters) of the children that are
    /// exactly project parameter folders, in child order; 0 reading, 1
    /// writing.
    std::vector<CSetupParameter> getParameters(int direction) const;
    /// Hand the list with the folder's address to the open document
    /// (IDeviceTransfer); without one std::logic_error.
    void readParameters(comm::ReceiverHandle handle, std::vector<CSetupParameter> requests) const;
    void writeParameters(comm::ReceiverHandle handle, std::vector<CSetupParameter> requests) const;
    /// Not provided: shows "CProjectDriveFolder::writeFactorySetup(
    /// comm::ReceiverHandle messageReceiver) is not implemented".
    void writeFactorySetup(comm::ReceiverHandle handle) const;

    /// Binds every parameter link ("Unit", and the limit, scale and offset
    /// links of "Setup 1" and "Factory Setup") to the parameter its "#ID"
    /// names, through the ID map of the last load.
    void resolveParameterReferences();
    /// Binds one link; an ID the map lacks shows "The parameter refered by
    /// <ID> cannot be found" and leaves the link unbound.
    void resolveParameterReference(IPropertyValue* value);

    /// The meter's identification: manufacturer, device name and version,
    /// option module and its version, and the address, a line each, then two
    /// empty rows. Every device but the first of a print (`firstDevice`
    /// false) starts on a new page.
    void printReport(CEasyReport& report, bool firstDevice) override;
    void store(std::ostream& os, std::locale loc) override;
    /// Reads the record into locals and commits it only when complete; a
    /// damaged record throws std::runtime_error "CProjectDriveFolder::load --
    /// <reason>" and leaves the folder as it was. The description object
    /// comes from the installed description manager; without one, or when it
    /// fails, the folder keeps a description object of the stored descriptor
    /// that was not made by the manager, and the stored flow-meter flag.
    void load(std::istream& is, std::locale loc) override;

private:
    /// Indexes the parameters by "ID" text (first one wins) for
    /// findParameterID, which every proxy resolves through, and for the
    /// references bound after a load.
    void rebuildLookup();

    std::unordered_map<std::string, CParameter*> lookup_;
    /// The parameter count the lookup was built for; npos: not built.
    std::size_t lookupCount_ = static_cast<std::size_t>(-1);
};

} // namespace gui

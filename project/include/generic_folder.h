#pragma once

#include <vector>

#include "ifolder.h"
#include "receiver_handle.h"
#include "setup_parameter.h"

namespace gui {

/// A folder that only holds other folders; also the class of the invisible
/// root folder. It has no commands of its own (CNullCommandHandler).
///
/// Record: "CGenericFolder", name, expanded flag, each followed by a TAB.
class CGenericFolder : public IFolder {
public:
    static constexpr const char* kClassName = "CGenericFolder";

    CGenericFolder();

    FolderIconIds getIconIds() const override { return {398, 397}; }
    std::string_view getClassName() const override { return kClassName; }

    void store(std::ostream& os, std::locale loc) override;
    /// Reads the record into the folder; a truncated or malformed one throws
    /// std::runtime_error "CGenericFolder::load -- <reason>" and changes
    /// nothing. The children are left alone.
    void load(std::istream& is, std::locale loc) override;

    /// Accepts exactly a CGenericFolder, else std::logic_error
    /// "CGenericFolder::shallowCopy -- Invalid folder type argument".
    void shallowCopy(const IFolder& source) override;
    /// visitGenericFolder.
    void accept(IFolderVisitor& visitor) override;

    /// The request lists of every device folder below (collectDriveRequests,
    /// drive_walks.h); 0 reading, 1 writing.
    std::vector<CSetupParameter> collectDriveRequests(int direction) const;
    /// writeFactorySetup of every device folder below (drive_walks.h).
    void writeFactorySetup(comm::ReceiverHandle handle) const;
};

} // namespace gui

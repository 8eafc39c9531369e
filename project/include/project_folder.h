#pragma once

#include <vector>

#include "ifolder.h"
#include "receiver_handle.h"
#include "setup_parameter.h"

namespace gui {

/// The one folder "Project" directly below the root; named "Project" from
/// construction. It has no commands of its own (CNullCommandHandler).
///
/// Record: "CProjectFolder", name, expanded flag, each followed by a TAB.
class CProjectFolder : public IFolder {
public:
    static constexpr const char* kClassName = "CProjectFolder";

    CProjectFolder();

    FolderIconIds getIconIds() const override { return {381, 380}; }
    std::string_view getClassName() const override { return kClassName; }

    void store(std::ostream& os, std::locale loc) override;
    /// Reads the record into the folder; a truncated or malformed one throws
    /// std::runtime_error "CProjectFolder::load -- <reason>" and changes
    /// nothing. The children are left alone.
    void load(std::istream& is, std::locale loc) override;

    /// Accepts exactly a CProjectFolder, else std::logic_error
    /// "CProjectFolder::shallowCopy -- Invalid folder type argument".
    void shallowCopy(const IFolder& source) override;
    /// visitProjectFolder.
    void accept(IFolderVisitor& visitor) override;

    /// The request lists of every device folder below (collectDriveRequests,
    /// drive_walks.h); 0 reading, 1 writing.
    std::vector<CSetupParameter> collectParameters(int direction) const;
};

} // namespace gui

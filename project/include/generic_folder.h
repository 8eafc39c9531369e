#pragma once

#include "ifolder.h"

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
};

} // namespace gui

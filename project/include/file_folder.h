#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "file_folder_bad_file_type.h"
#include "file_folder_shortcut_exception.h"
#include "file_link_properties.h"
#include "ifolder.h"

namespace gui {

/// A folder that keeps links to files belonging to the project (manuals,
/// certificates, exported lists): full paths of existing files, never of
/// directories or shortcuts, in insertion order, no two equal (exact,
/// case-sensitive comparison). It has no commands of its own
/// (CNullCommandHandler). The folder tree's add-link and delete-link
/// messages call addLink and deleteLink.
///
/// Record: "CFileFolder", name, expanded flag, number of links, each link's
/// path, each followed by a TAB.
class CFileFolder : public IFolder {
public:
    static constexpr const char* kClassName = "CFileFolder";

    CFileFolder();

    FolderIconIds getIconIds() const override { return {374, 373}; }
    std::string_view getClassName() const override { return kClassName; }

    void store(std::ostream& os, std::locale loc) override;
    /// Reads the record; names and paths of any length up to the record cap,
    /// taken without addLink's checks. On success the children are destroyed
    /// and name, flag and links replaced; a truncated or malformed record
    /// throws std::runtime_error "CFileFolder::load -- <reason>" and changes
    /// nothing.
    void load(std::istream& is, std::locale loc) override;

    /// Accepts exactly a CFileFolder, else std::logic_error
    /// "CFileFolder::shallowCopy -- Invalid folder type argument"; copies the
    /// links too.
    void shallowCopy(const IFolder& source) override;
    /// visitFileFolder.
    void accept(IFolderVisitor& visitor) override;

    /// Appends a link and returns its index. Refusals, tested in this order,
    /// leave the links unchanged:
    /// - a path with a TAB (it could not be stored): std::logic_error
    ///   "CFileFolder::addLink -- a path with a tab cannot be stored";
    /// - a link equal to the path: std::runtime_error
    ///   "CFileFolder::addLink -- attempt to add duplicate link";
    /// - extension ".lnk" in any case: CFileFolderShortcutException
    ///   "CFileFolder::addLink -- attempt to add a shortcut";
    /// - a path the file system cannot find: std::logic_error
    ///   "CFileFolder::addLink -- GetFileAttributes returned at error code";
    /// - a directory: CFileFolderBadFileType
    ///   "CFileFolder::addLink -- cannot link to directories".
    int addLink(const std::string& path);

    /// Removes the link at `index`; the ones after it move up. An index at or
    /// past the end throws std::out_of_range "invalid vector<T> subscript".
    void deleteLink(std::size_t index);
    /// The path at `index`; throws as deleteLink does.
    std::string getLink(std::size_t index) const;
    int getLinkCount() const;
    /// The index of the link equal to `path` (exact, case-sensitive); none
    /// throws std::logic_error "CFileFolder::getIndex() -- file path not
    /// found".
    int getIndex(const std::string& path) const;

    /// The display name, path and size of the file at `index`. An index out
    /// of range throws as getLink does; a file whose size cannot be read
    /// (gone, or a directory now) throws std::logic_error
    /// "CFileFolder::getLinkProperties SHGetFileInfo returned an error".
    CFileLinkProperties getLinkProperties(std::size_t index) const;

private:
    std::vector<std::string> links_;
};

} // namespace gui

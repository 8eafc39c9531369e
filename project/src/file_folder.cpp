/*
 * Keeps a list of file paths as a folder that can be stored, loaded and copied with the folder
 * tree. addLink takes a path only if it is new, has no tab, is no shortcut and names something
 * that exists and is not a directory; after that, links are addressed by their position. The disk
 * is looked at when a link is added and when its properties are asked for, not on loading or
 * copying.
 */
#include "file_folder.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <typeinfo>

#include "folder_record.h"
#include "ifolder_visitor.h"
#include "number_text.h"
#include "record_io.h"

namespace gui {
namespace {

constexpr const char* kSubscriptError = "invalid vector<T> subscript";

bool isShortcut(const std::string& path)
{
    // Letter case is ignored, so "Pump.LNK" counts as a shortcut too.
    return equalsIgnoreCase(std::filesystem::path(path).extension().string(), ".lnk");
}

} // namespace

CFileFolder::CFileFolder()
{
    setCommandHandler(std::make_unique<CNullCommandHandler>());
}

void CFileFolder::store(std::ostream& os, std::locale)
{
    // Head, link count, then the links: load reads the fields in this same order.
    storeFolderRecordHead(os, *this);
    writeUIntField(os, links_.size());
    for (const std::string& link : links_)
        writeField(os, link);
}

void CFileFolder::load(std::istream& is, std::locale)
{
    const FolderRecordHead head = loadFolderRecordHead(is, kClassName);
    // Each path takes at least its TAB: a count the rest cannot hold is a
    // damaged record, refused before anything is allocated for it.
    const std::uint32_t count = readCountField(is, kClassName, 1);
    std::vector<std::string> links;
    links.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        links.push_back(readField(is, kClassName));

    // The whole record has been read into locals by now, so a damaged one throws before this
    // folder loses its children or links.
    destroyChildren(this);
    setName(head.name);
    setExpanded(head.expanded);
    links_ = std::move(links);
}

void CFileFolder::shallowCopy(const IFolder& source)
{
    if (typeid(source) != typeid(CFileFolder))
        throw std::logic_error("CFileFolder::shallowCopy -- Invalid folder type argument");
    // Copied before anything is changed: if this allocation throws, the folder is still as it was.
    std::vector<std::string> links = static_cast<const CFileFolder&>(source).links_;
    copyFolderData(source);
    links_ = std::move(links);
}

void CFileFolder::accept(IFolderVisitor& visitor)
{
    visitor.visitFileFolder(*this);
}

int CFileFolder::addLink(const std::string& path)
{
    // A tab ends a field in the stored record, so such a path would be read back as two.
    if (path.find('\t') != std::string::npos)
        throw std::logic_error("CFileFolder::addLink -- a path with a tab cannot be stored");
    // Compares the exact text, so two spellings of one file count as different links.
    if (std::find(links_.begin(), links_.end(), path) != links_.end())
        throw std::runtime_error("CFileFolder::addLink -- attempt to add duplicate link");
    if (isShortcut(path))
        throw CFileFolderShortcutException("CFileFolder::addLink -- attempt to add a shortcut");
    std::error_code error;
    // status follows symbolic links, so a link to a directory is refused as a directory.
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status))
        throw std::logic_error("CFileFolder::addLink -- GetFileAttributes returned at error code");
    if (std::filesystem::is_directory(status))
        throw CFileFolderBadFileType("CFileFolder::addLink -- cannot link to directories");
    links_.push_back(path);
    return static_cast<int>(links_.size() - 1);
}

void CFileFolder::deleteLink(std::size_t index)
{
    if (index >= links_.size())
        throw std::out_of_range(kSubscriptError);
    // Later links move down by one, so positions obtained earlier from addLink or getIndex no
    // longer hold for them.
    links_.erase(links_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::string CFileFolder::getLink(std::size_t index) const
{
    if (index >= links_.size())
        throw std::out_of_range(kSubscriptError);
    return links_[index];
}

int CFileFolder::getLinkCount() const
{
    return static_cast<int>(links_.size());
}

int CFileFolder::getIndex(const std::string& path) const
{
    const auto found = std::find(links_.begin(), links_.end(), path);
    if (found == links_.end())
        throw std::logic_error("CFileFolder::getIndex() -- file path not found");
    return static_cast<int>(found - links_.begin());
}

CFileLinkProperties CFileFolder::getLinkProperties(std::size_t index) const
{
    CFileLinkProperties properties;
    properties.path = getLink(index);
    std::error_code error;
    // Read from the disk on each call, so a file removed since it was linked leads to the
    // exception below.
    properties.size = std::filesystem::file_size(properties.path, error);
    if (error)
        throw std::logic_error("CFileFolder::getLinkProperties SHGetFileInfo returned an error");
    properties.displayName = std::filesystem::path(properties.path).filename().string();
    return properties;
}

} // namespace gui

#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "folder_tree_subject.h"
#include "ifolder.h"
#include "imessage.h"
#include "proxy_folder_tree.h"

namespace gui {

class CMessageAddFolder;
class CMessageCreateFolder;
class CMessageDeleteFolder;
class CMessageExpandFolder;
class CMessageFileFolderAddLink;
class CMessageFileFolderDeleteLink;
class CMessageImport;
class CMessageRenameFolder;
class CMessageSelectionChangeFolder;

/// The project's folders: one invisible root folder (a CGenericFolder, named
/// by the document) with every other folder below it, and the current
/// (selected) folder.
///
/// Every change of the tree's structure travels as a folder message passed to
/// notify(), which applies it, passes it on to the observers and then, when
/// the project changed, marks the document modified (markDocumentModified).
/// Folders are addressed by path (findFolder). The tree owns the root and through it every folder; the
/// current folder is never left pointing into a destroyed subtree.
///
/// As the open project's tree it also resolves parameter proxies
/// (IProxyFolderTree); the document installs it with setProxyFolderTree, and
/// a tree destroyed while installed uninstalls itself.
///
/// User-interface thread only.
class CFolderTree : public CFolderTreeSubject, public IProxyFolderTree {
public:
    /// The class name of the project device folder, the only folder class
    /// findDeviceFolder gives out.
    static constexpr std::string_view kDeviceFolderClassName = "CProjectDriveFolder";

    /// An empty observer set, no current folder, and a root made by the
    /// factory with an empty name.
    CFolderTree();
    CFolderTree(const CFolderTree&) = delete;
    CFolderTree& operator=(const CFolderTree&) = delete;
    /// Uninstalls the tree as proxy resolver when it is installed, then
    /// destroys the root and with it every folder.
    ~CFolderTree() override;

    /// Applies one folder message, then broadcasts it (see below). The
    /// message's exact class decides; a class not listed is neither applied
    /// nor broadcast. Any exception propagates to the caller, thrown before
    /// any change and before any broadcast, except where a folder operation
    /// fails halfway (noted below). Observers' exceptions never reach it.
    ///
    /// - CMessageRenameFolder: the folder at the path gets the new name;
    ///   marks modified (also when the name is unchanged).
    /// - CMessageDeleteFolder: destroys the folder at the path with its
    ///   subtree; a current folder inside it becomes the deleted folder's
    ///   parent; marks modified. The root cannot be deleted
    ///   (std::logic_error).
    /// - CMessageSelectionView, CMessageUpdateFolder: broadcast only.
    /// - CMessageSelectionChangeFolder: makes the folder at the path current.
    /// - CMessageExpandFolder: sets the expanded flag; not marked modified.
    /// - CMessageCreateFolder: IFolder::createUniqueChild under the folder at
    ///   the parent path, hands the new folder the message's group
    ///   (IFolder::setParameterGroup); broadcasts, in place of the received
    ///   message, a create message with the tree as sender, the new folder's
    ///   exact class, the same parent path, the name given and an empty group
    ///   (number -1); marks modified.
    /// - CMessageAddFolder: names the carried folder, attaches it under the
    ///   folder at the parent path (the parent owns it from then on); marks
    ///   modified. A null folder throws std::invalid_argument; a folder that
    ///   is already in a tree (the root, or a child of its parent)
    ///   std::runtime_error "IFolder::addChild >> attempt to add duplicate
    ///   child".
    /// - CMessageFileFolderAddLink, CMessageFileFolderDeleteLink: addLink, or
    ///   deleteLink of getIndex, on the file folder at the path (another
    ///   class of folder throws std::bad_cast; the link operation's refusals
    ///   propagate); marks modified.
    /// - CMessageImport: importFile, then broadcast.
    ///
    /// Rename and add refuse a name that checkFolderName refuses (empty
    /// included), create a non-empty one, with std::invalid_argument. A path
    /// that names no folder throws as findFolder does.
    void notify(const IMessage& message) override;

    IFolder* getRoot() const { return root_.get(); }
    /// Null until a folder is selected.
    IFolder* getCurrentFolder() const { return current_; }
    /// Stores the current folder, which must be a folder of this tree or
    /// null.
    void setCurrentFolder(IFolder* folder) { current_ = folder; }

    /// The folder at `path` below `start` (callers pass the root). Names
    /// compare without regard to the case of ASCII letters. When the path
    /// without its first character equals the start's name, that is the
    /// start; otherwise the path's first component is skipped unread (so
    /// "\root\Project" and "\x\Project" find the same folder) and each
    /// further component is looked up among the children of the previous
    /// folder, first match first. A single component that is not the start's
    /// name ("\Project") is looked up among the start's children. A path
    /// that names no folder (a trailing "\" included) throws
    /// std::logic_error "CFolderTree::findFolder -- Cannot find folder path
    /// specified."; never null.
    IFolder* findFolder(const std::string& path, const IFolder* start) const;
    /// findFolder(path, getRoot()).
    IFolder* findFolder(const std::string& path) const { return findFolder(path, root_.get()); }

    /// Importing is not provided: shows the box "void
    /// CFolderTree::importFile(CString fileName)" (OK) through the message
    /// service and does nothing else.
    void importFile(const std::string& fileName);

    /// Destroys a folder of the tree with its subtree; a current folder
    /// inside it becomes the folder's parent. The root, or a folder without a
    /// parent, throws std::logic_error and changes nothing. Notifies nobody:
    /// for replacing subtrees while loading; views delete through
    /// CMessageDeleteFolder.
    void destroyFolder(IFolder* folder);

    /// The folder at `path` (findFolder from the root, whose lookup error
    /// propagates) when its class is exactly the project device folder
    /// (getClassName() is kDeviceFolderClassName) and it is an
    /// IProxyDeviceFolder; null for every other folder.
    IProxyDeviceFolder* findDeviceFolder(const std::string& path) override;

private:
    void applyRename(const CMessageRenameFolder& message);
    void applyDelete(const CMessageDeleteFolder& message);
    void applySelectionChange(const CMessageSelectionChangeFolder& message);
    void applyExpand(const CMessageExpandFolder& message);
    void applyCreate(const CMessageCreateFolder& message);
    void applyAdd(const CMessageAddFolder& message);
    void applyAddLink(const CMessageFileFolderAddLink& message);
    void applyDeleteLink(const CMessageFileFolderDeleteLink& message);
    void applyImport(const CMessageImport& message);

    std::unique_ptr<IFolder> root_;
    IFolder* current_ = nullptr;
};

} // namespace gui

#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <string_view>

#include "folder_tree_subject.h"
#include "ifolder.h"
#include "imessage.h"
#include "proxy_folder_tree.h"

namespace gui {

class CFolderMessage;

class CMessageAddFolder;
class CMessageCreateFolder;
class CMessageDeleteFolder;
class CMessageExpandFolder;
class CMessageFileFolderAddLink;
class CMessageFileFolderDeleteLink;
class CMessageImport;
class CMessageLoadProject;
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
    /// The number at the head of every project file.
    static constexpr int kProjectFileVersion = 1;
    /// How many levels of folders a project file may hold, its top folder
    /// (the project folder) being level 1. Deeper trees are neither written
    /// nor read, so a crafted file cannot exhaust the stack.
    static constexpr int kMaxFolderNesting = 128;

    /// Whether a subtree `height` levels high (1: one folder) may hang below
    /// `parent` so that the project can still be saved: its deepest folder
    /// lies no more than kMaxFolderNesting levels below the root.
    static bool hasRoomBelow(const IFolder& parent, int height);
    /// What the user is told when a folder is refused for its depth.
    static std::string nestingRefusal();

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
    /// - CMessageRenameFolder: the folder at the path gets the new name; the
    ///   aliases of the meters below it follow (renameAliasesBelow); marks
    ///   modified (also when the name is unchanged).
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
    ///   folder at the parent path (the parent owns it from then on); the
    ///   meters in it take their new paths as aliases (renameAliasesBelow);
    ///   marks modified. A null folder throws std::invalid_argument; a folder that
    ///   is already in a tree (the root, or a child of its parent)
    ///   std::runtime_error "IFolder::addChild >> attempt to add duplicate
    ///   child".
    /// - CMessageFileFolderAddLink, CMessageFileFolderDeleteLink: addLink, or
    ///   deleteLink of getIndex, on the file folder at the path (another
    ///   class of folder throws std::bad_cast; the link operation's refusals
    ///   propagate); marks modified.
    /// - CMessageImport: importFile, then broadcast.
    /// - CMessageLoadProject: with the busy animation running, reads the
    ///   project file at the path (loadProject); the animation stops on
    ///   every way out. A file that cannot be opened or read, or whose first
    ///   number is not 1, throws std::runtime_error "CFolderTree::notify() --
    ///   incompatiable document version" before anything else is read; a
    ///   damaged file throws as loadFolder does. Either way the project, the
    ///   current folder and the observers are untouched. On success the new
    ///   project folder is current; the message is broadcast, then a
    ///   CMessageSelectionChangeFolder from the tree with the new project
    ///   folder's path (to the observers only). Not marked modified.
    ///
    /// Rename and add refuse a name that checkFolderName refuses (empty
    /// included), create a non-empty one, with std::invalid_argument. Create
    /// and add refuse a folder that would lie deeper than the project file
    /// takes (hasRoomBelow) with std::length_error, whose text is
    /// nestingRefusal(). A path that names no folder throws as findFolder
    /// does.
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

    /// The folder a message's `path` stands for: the message's target when
    /// it is a folder of this tree at that path (so a sibling of the same
    /// name is never taken for it), else findFolder(path).
    IFolder* findFolder(const std::string& path, const CFolderMessage& message) const;
    /// True when `folder` is one of the tree's folders; the pointer is
    /// compared, never followed, so it may name a folder that is gone.
    bool contains(const IFolder* folder) const;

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

    /// Writes `folder`'s subtree in pre-order: each folder's record
    /// (IMemento::store, classic locale), the number of its children and a
    /// TAB, then each child's subtree. A null folder throws std::logic_error
    /// "CFolderTree::saveToStructuredStorage() NULL pointer argument", a
    /// subtree deeper than kMaxFolderNesting levels std::logic_error; both
    /// before anything is written.
    static void saveToStructuredStorage(std::ostream& os, IFolder* folder);

    /// Reads one subtree as saveToStructuredStorage writes it: for each
    /// folder the class name (the factory makes the folder,
    /// CFactory::createFolderByName), its record (IMemento::load, classic
    /// locale), the child count and the children. The subtree is built
    /// apart from any tree and handed to the caller only when complete;
    /// while a folder's record is read, its parent is set but the subtree's
    /// top has none, so a record reader must not depend on its path. A
    /// damaged file throws and leaves nothing behind: std::out_of_range
    /// "CFactory::createFolder -- invalid folder type specified" for a
    /// record of no known class; std::runtime_error "<Class>::load --
    /// <reason>" for a truncated or malformed record, a child count the
    /// rest of the stream cannot hold or nesting deeper than
    /// kMaxFolderNesting levels.
    static std::unique_ptr<IFolder> loadFolder(std::istream& is);
    /// Reads a subtree (as above) and, once complete, appends it to
    /// `parent`, which owns it from then on. On failure `parent` is
    /// unchanged.
    static IFolder* loadFolder(std::istream& is, IFolder& parent);

    /// Reads a subtree and puts it in the place of `folder`: `folder` and its
    /// subtree are destroyed (destroyFolder; a current folder inside goes to
    /// the parent) and the new folder is appended to the parent's children;
    /// when `folder` is the root, the new folder becomes the root (and a
    /// current folder is cleared). Reading comes first: when it fails, as
    /// loadFolder says, nothing has changed. A null folder, or one that is
    /// neither the root nor has a parent, throws std::logic_error before
    /// anything is read. Notifies nobody. Returns the new folder.
    IFolder* replaceFolder(std::istream& is, IFolder* folder);

    /// Writes the project file: the version number and a TAB, then the
    /// subtree of the root's first child (the project folder). A root
    /// without children throws std::logic_error "CMainFrame::saveProject()
    /// -- could not save project file because the custom view folder was
    /// not found" before anything is written; a stream that failed while
    /// writing std::runtime_error.
    void saveProject(std::ostream& os);
    /// Throws what saveProject throws before it writes anything, when it would.
    void checkProjectSavable() const;

    /// Reads a project file in place of the root's first child (appended
    /// when the root has none) and makes the new project folder current;
    /// returns it. The version is read first: unreadable, or not
    /// kProjectFileVersion, throws std::runtime_error "CFolderTree::notify()
    /// -- incompatiable document version"; the rest fails as loadFolder
    /// does. On any failure the project and the current folder stay as they
    /// were. Notifies nobody: the program loads through CMessageLoadProject.
    IFolder* loadProject(std::istream& is);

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
    void applyLoadProject(const CMessageLoadProject& message);

    std::unique_ptr<IFolder> root_;
    IFolder* current_ = nullptr;
    // Folders found by path from the root, kept while no folder changes
    // (IFolder::structureChanges): the first save after an open finds the
    // meter of every parameter entry by its path, and a walk compares the
    // names of a level's children one by one.
    mutable std::unordered_map<std::string, IFolder*> foundByPath_;
    mutable std::uint64_t foundAtChanges_ = 0;
};

} // namespace gui

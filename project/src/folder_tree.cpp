#include "folder_tree.h"

#include <algorithm>
#include <cstdint>
#include <locale>
#include <stdexcept>
#include <typeinfo>

#include "alias_rename.h"
#include "busy_animation_scope.h"
#include "document_modified.h"
#include "factory.h"
#include "file_folder.h"
#include "folder_name.h"
#include "generic_folder.h"
#include "message_add_folder.h"
#include "message_create_folder.h"
#include "message_delete_folder.h"
#include "message_expand_folder.h"
#include "message_file_folder_add_link.h"
#include "message_file_folder_delete_link.h"
#include "message_import.h"
#include "message_load_project.h"
#include "message_rename_folder.h"
#include "message_selection_change_folder.h"
#include "message_selection_view.h"
#include "message_update_folder.h"
#include "message_service.h"
#include "number_text.h"
#include "record_file_buffer.h"
#include "record_io.h"
#include "sharing_scope.h"

namespace gui {
namespace {

// The owner named in the project file reader's own load errors.
constexpr std::string_view kReader = "CFolderTree";

// A lower bound of the bytes a child subtree takes in the file: some class
// name and its TAB, then at least a child count and its TAB. Child counts
// the rest of the file cannot hold are refused before they are looped over.
constexpr std::size_t kMinChildBytes = 4;

[[noreturn]] void folderNotFound()
{
    throw std::logic_error("CFolderTree::findFolder -- Cannot find folder path specified.");
}

// The message when it is of exactly that class (a derived class is another
// message), else null.
template <class Message>
const Message* exactly(const IMessage& message)
{
    return typeid(message) == typeid(Message) ? static_cast<const Message*>(&message) : nullptr;
}

IFolder* childNamed(const IFolder& folder, std::string_view name)
{
    for (IFolder* child : folder.getChildren())
        if (equalsIgnoreCase(child->getName(), name))
            return child;
    folderNotFound();
}

// The folder at `path`, walked down from `start` level by level; the first
// component names `start` and is skipped unread.
IFolder* folderAtPath(std::string_view path, const IFolder& start)
{
    std::string_view rest = path;
    if (!rest.empty())
        rest.remove_prefix(1);
    if (equalsIgnoreCase(rest, start.getName()))
        return const_cast<IFolder*>(&start);
    if (const auto separator = rest.find('\\'); separator != std::string_view::npos)
        rest.remove_prefix(separator + 1);
    const IFolder* level = &start;
    for (;;) {
        const auto separator = rest.find('\\');
        IFolder* child = childNamed(*level, rest.substr(0, separator));
        if (separator == std::string_view::npos)
            return child;
        rest.remove_prefix(separator + 1);
        level = child;
    }
}

// True when `wanted` is `top` or below it; `wanted` is compared, never followed.
bool holds(const IFolder& top, const IFolder* wanted)
{
    if (&top == wanted)
        return true;
    return std::any_of(top.childrenBegin(), top.childrenEnd(),
                       [wanted](const IFolder* child) { return holds(*child, wanted); });
}

// Paths kept by the path index at most; a tree has far fewer folders.
constexpr std::size_t kMaxFoundPaths = 4096;

CFileFolder& fileFolderAt(const CFolderTree& tree, const std::string& path, const CFolderMessage& message)
{
    return dynamic_cast<CFileFolder&>(*tree.findFolder(path, message));
}

// The class name at the head of a record, up to its TAB, which is left in
// the stream: every record reader starts by skipping up to it.
std::string readClassName(std::istream& is)
{
    std::string name;
    std::streambuf* buffer = is.good() ? is.rdbuf() : nullptr;
    if (buffer == nullptr)
        throwLoadError(kReader, "truncated record");
    for (int c = buffer->sgetc(); c != '\t'; c = buffer->snextc()) {
        if (c == std::char_traits<char>::eof()) {
            is.setstate(std::ios::eofbit | std::ios::failbit);
            throwLoadError(kReader, "truncated record");
        }
        if (name.size() >= kMaxRecordFieldLength) {
            is.setstate(std::ios::failbit);
            throwLoadError(kReader, "class name longer than 1 MiB");
        }
        name.push_back(static_cast<char>(c));
    }
    return name;
}

// Reads the subtree below `folder`, whose class name was taken: its record,
// its child count and its children, each attached to `folder` before its own
// record is read. `level` is the folder's depth, the subtree's top being 1.
void readSubtree(std::istream& is, IFolder& folder, int level)
{
    if (level > CFolderTree::kMaxFolderNesting)
        throwLoadError(kReader,
                       "folders nested deeper than " + std::to_string(CFolderTree::kMaxFolderNesting) + " levels");
    folder.load(is, std::locale::classic());
    const std::uint32_t count = readCountField(is, kReader, kMinChildBytes);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<IFolder> made = CFactory::getInstance().createFolderByName(readClassName(is));
        IFolder& child = *made;
        folder.addChild(made.release());
        readSubtree(is, child, level + 1);
    }
}

// True when the subtree of `folder`, at depth `level`, reaches below
// kMaxFolderNesting; looks no deeper than that.
bool nestsTooDeeply(const IFolder& folder, int level)
{
    if (level > CFolderTree::kMaxFolderNesting)
        return true;
    return std::any_of(folder.childrenBegin(), folder.childrenEnd(),
                       [level](const IFolder* child) { return nestsTooDeeply(*child, level + 1); });
}

// The folder's depth: the root (or the top of a detached subtree) is 0.
int levelOf(const IFolder& folder)
{
    int level = 0;
    for (const IFolder* parent = folder.getParent(); parent != nullptr; parent = parent->getParent())
        ++level;
    return level;
}

// A file the reader would refuse must not be written in the first place.
void checkSavable(const IFolder* folder)
{
    if (folder == nullptr)
        throw std::logic_error("CFolderTree::saveToStructuredStorage() NULL pointer argument");
    if (nestsTooDeeply(*folder, 1))
        throw std::logic_error("CFolderTree::saveToStructuredStorage() -- folders nested deeper than " +
                               std::to_string(CFolderTree::kMaxFolderNesting) + " levels cannot be saved");
}

void writeSubtree(std::ostream& os, IFolder& folder)
{
    folder.store(os, std::locale::classic());
    writeUIntField(os, folder.getChildren().size());
    for (IFolder* child : folder.getChildren())
        writeSubtree(os, *child);
}

// The number at the head of a project file; 0 when it cannot be read.
int readProjectFileVersion(std::istream& is)
{
    try {
        return readIntField(is, kReader);
    } catch (const std::runtime_error&) {
        return 0;
    }
}

} // namespace

CFolderTree::CFolderTree() : root_(CFactory::getInstance().createFolder<CGenericFolder>()) {}

CFolderTree::~CFolderTree()
{
    if (getProxyFolderTree() == this)
        setProxyFolderTree(nullptr);
    current_ = nullptr;
    root_.reset();
}

void CFolderTree::notify(const IMessage& message)
{
    if (const auto* rename = exactly<CMessageRenameFolder>(message))
        applyRename(*rename);
    else if (const auto* deletion = exactly<CMessageDeleteFolder>(message))
        applyDelete(*deletion);
    else if (exactly<CMessageSelectionView>(message) != nullptr)
        broadcast(message);
    else if (const auto* selection = exactly<CMessageSelectionChangeFolder>(message))
        applySelectionChange(*selection);
    else if (const auto* expand = exactly<CMessageExpandFolder>(message))
        applyExpand(*expand);
    else if (const auto* create = exactly<CMessageCreateFolder>(message))
        applyCreate(*create);
    else if (const auto* add = exactly<CMessageAddFolder>(message))
        applyAdd(*add);
    else if (const auto* addLink = exactly<CMessageFileFolderAddLink>(message))
        applyAddLink(*addLink);
    else if (const auto* deleteLink = exactly<CMessageFileFolderDeleteLink>(message))
        applyDeleteLink(*deleteLink);
    else if (exactly<CMessageUpdateFolder>(message) != nullptr)
        broadcast(message);
    else if (const auto* import = exactly<CMessageImport>(message))
        applyImport(*import);
    else if (const auto* load = exactly<CMessageLoadProject>(message))
        applyLoadProject(*load);
}

void CFolderTree::applyRename(const CMessageRenameFolder& message)
{
    const std::string name = message.getNewName();
    checkFolderName(name, false);
    IFolder* folder = findFolder(message.getPath(), message);
    const std::string oldPath = IFolder::getPath(folder);
    folder->setName(name);
    // Meters below the folder now have another path: their parameters and
    // every proxy naming them must follow, or they are lost on the next load.
    renameAliasesBelow(*folder, oldPath, *root_);
    broadcast(message);
    markDocumentModified();
}

void CFolderTree::applyDelete(const CMessageDeleteFolder& message)
{
    destroyFolder(findFolder(message.getPath(), message));
    broadcast(message);
    markDocumentModified();
}

void CFolderTree::applySelectionChange(const CMessageSelectionChangeFolder& message)
{
    current_ = findFolder(message.getPath(), message);
    broadcast(message);
}

void CFolderTree::applyExpand(const CMessageExpandFolder& message)
{
    findFolder(message.getPath(), message)->setExpanded(message.getExpanded());
    broadcast(message);
}

void CFolderTree::applyCreate(const CMessageCreateFolder& message)
{
    const std::string parentPath = message.getParentPath();
    IFolder* parent = findFolder(parentPath, message);
    if (!hasRoomBelow(*parent, 1))
        throw std::length_error(nestingRefusal());
    IFolder* created = IFolder::createUniqueChild(parent, message.getFolderClass(), message.getName());
    created->setParameterGroup(message.getParameterGroup());
    // The observers learn the class and the name actually given, not the
    // request, and no group.
    const CMessageCreateFolder made =
        aimedAt(parent, CMessageCreateFolder(typeid(CFolderTree), typeid(*created), parentPath, created->getName(),
                                             persona::CParameterGroup(-1)));
    broadcast(made);
    markDocumentModified();
}

void CFolderTree::applyAdd(const CMessageAddFolder& message)
{
    IFolder* folder = message.getFolder();
    const std::string name = message.getName();
    checkFolderName(name, false);
    if (folder == nullptr)
        throw std::invalid_argument("CFolderTree::notify -- no folder to add");
    IFolder* parent = findFolder(message.getParentPath(), message);
    // A folder that already hangs in a tree has an owner: attaching it again
    // would give it two.
    const IFolder* oldParent = folder->getParent();
    const bool attached = folder == root_.get() ||
                          (oldParent != nullptr && std::find(oldParent->childrenBegin(), oldParent->childrenEnd(),
                                                             folder) != oldParent->childrenEnd());
    if (attached)
        throw std::runtime_error("IFolder::addChild >> attempt to add duplicate child");
    if (nestsTooDeeply(*folder, levelOf(*parent) + 1))
        throw std::length_error(nestingRefusal());
    folder->setName(name);
    const std::string detachedPath = IFolder::getPath(folder);
    folder->setParent(parent);
    parent->addChild(folder);
    // A meter named while still detached took its detached path as alias.
    renameAliasesBelow(*folder, detachedPath, *root_);
    broadcast(message);
    markDocumentModified();
}

void CFolderTree::applyAddLink(const CMessageFileFolderAddLink& message)
{
    fileFolderAt(*this, message.getPath(), message).addLink(message.getFilePath());
    broadcast(message);
    markDocumentModified();
}

void CFolderTree::applyDeleteLink(const CMessageFileFolderDeleteLink& message)
{
    CFileFolder& folder = fileFolderAt(*this, message.getPath(), message);
    folder.deleteLink(static_cast<std::size_t>(folder.getIndex(message.getFilePath())));
    broadcast(message);
    markDocumentModified();
}

void CFolderTree::applyImport(const CMessageImport& message)
{
    importFile(message.getFilePath());
    broadcast(message);
}

void CFolderTree::applyLoadProject(const CMessageLoadProject& message)
{
    CBusyAnimationScope busy;
    // Read a block at a time, so the file's text is never held whole beside
    // the tree it becomes; the readers' seeks stay within the buffer.
    CRecordFileBuffer file(message.getFilePath());
    std::istream is(&file);
    IFolder* project = loadProject(is);
    busy.stop();
    broadcast(message);
    // Observers only: the tree made the new project folder current already.
    broadcast(aimedAt(project, CMessageSelectionChangeFolder(typeid(CFolderTree), IFolder::getPath(project))));
}

bool CFolderTree::hasRoomBelow(const IFolder& parent, int height)
{
    return levelOf(parent) + height <= kMaxFolderNesting;
}

std::string CFolderTree::nestingRefusal()
{
    return "Folders nested deeper than " + std::to_string(kMaxFolderNesting) +
           " levels cannot be saved: no folder was added here.";
}

void CFolderTree::saveToStructuredStorage(std::ostream& os, IFolder* folder)
{
    checkSavable(folder);
    writeSubtree(os, *folder);
}

std::unique_ptr<IFolder> CFolderTree::loadFolder(std::istream& is)
{
    // The meters of a project repeat their texts (names, descriptions,
    // units, aliases): equal texts are kept once.
    const CSharingScope sharedTexts;
    std::unique_ptr<IFolder> top = CFactory::getInstance().createFolderByName(readClassName(is));
    readSubtree(is, *top, 1);
    return top;
}

IFolder* CFolderTree::loadFolder(std::istream& is, IFolder& parent)
{
    std::unique_ptr<IFolder> loaded = loadFolder(is);
    parent.addChild(loaded.get());
    return loaded.release();
}

IFolder* CFolderTree::replaceFolder(std::istream& is, IFolder* folder)
{
    if (folder == nullptr || (folder != root_.get() && folder->getParent() == nullptr))
        throw std::logic_error("CFolderTree::replaceFolder -- the folder is not in the tree");
    std::unique_ptr<IFolder> loaded = loadFolder(is);
    if (folder == root_.get()) {
        current_ = nullptr;
        root_ = std::move(loaded);
        return root_.get();
    }
    IFolder* parent = folder->getParent();
    // Attached before the old folder goes, so nothing after the read can
    // leave the parent without one of them.
    parent->addChild(loaded.get());
    IFolder* replacement = loaded.release();
    destroyFolder(folder);
    return replacement;
}

void CFolderTree::checkProjectSavable() const
{
    if (root_->getChildren().empty())
        throw std::logic_error("CMainFrame::saveProject() -- could not save project file because the custom view "
                               "folder was not found");
    checkSavable(root_->getChildren().front());
}

void CFolderTree::saveProject(std::ostream& os)
{
    checkProjectSavable();
    IFolder* project = root_->getChildren().front();
    writeIntField(os, kProjectFileVersion);
    writeSubtree(os, *project);
    os.flush();
    if (!os)
        throw std::runtime_error("CFolderTree::saveProject -- the project file could not be written");
}

IFolder* CFolderTree::loadProject(std::istream& is)
{
    if (readProjectFileVersion(is) != kProjectFileVersion)
        throw std::runtime_error("CFolderTree::notify() -- incompatiable document version");
    IFolder* project =
        root_->getChildren().empty() ? loadFolder(is, *root_) : replaceFolder(is, root_->getChildren().front());
    current_ = project;
    return project;
}

IFolder* CFolderTree::findFolder(const std::string& path, const IFolder* start) const
{
    if (start == nullptr)
        throw std::invalid_argument("CFolderTree::findFolder -- no start folder");
    if (start != root_.get())
        return folderAtPath(path, *start);
    if (foundAtChanges_ != IFolder::structureChanges()) {
        foundByPath_.clear();
        foundAtChanges_ = IFolder::structureChanges();
    }
    if (const auto found = foundByPath_.find(path); found != foundByPath_.end())
        return found->second;
    IFolder* folder = folderAtPath(path, *start);
    if (foundByPath_.size() >= kMaxFoundPaths)
        foundByPath_.clear();
    foundByPath_.emplace(path, folder);
    return folder;
}

IFolder* CFolderTree::findFolder(const std::string& path, const CFolderMessage& message) const
{
    IFolder* target = message.getTarget();
    if (target != nullptr && contains(target) && equalsIgnoreCase(IFolder::getPath(target), path))
        return target;
    return findFolder(path);
}

bool CFolderTree::contains(const IFolder* folder) const
{
    return folder != nullptr && holds(*root_, folder);
}

void CFolderTree::importFile(const std::string&)
{
    showMessage("void CFolderTree::importFile(CString fileName)");
}

void CFolderTree::destroyFolder(IFolder* folder)
{
    if (folder == nullptr || folder == root_.get() || folder->getParent() == nullptr)
        throw std::logic_error("CFolderTree::destroyFolder -- the root folder cannot be deleted");
    IFolder* parent = folder->getParent();
    const bool currentInside = IFolder::isInSubtree(current_, folder);
    IFolder::destroyChild(parent, folder);
    if (currentInside)
        current_ = parent;
}

IProxyDeviceFolder* CFolderTree::findDeviceFolder(const std::string& path)
{
    IFolder* folder = findFolder(path);
    if (folder->getClassName() != kDeviceFolderClassName)
        return nullptr;
    return dynamic_cast<IProxyDeviceFolder*>(folder);
}

} // namespace gui

#include "folder_tree.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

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
#include "message_rename_folder.h"
#include "message_selection_change_folder.h"
#include "message_selection_view.h"
#include "message_update_folder.h"
#include "message_service.h"
#include "number_text.h"

namespace gui {
namespace {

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

CFileFolder& fileFolderAt(const CFolderTree& tree, const std::string& path)
{
    return dynamic_cast<CFileFolder&>(*tree.findFolder(path));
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
}

void CFolderTree::applyRename(const CMessageRenameFolder& message)
{
    const std::string name = message.getNewName();
    checkFolderName(name, false);
    findFolder(message.getPath())->setName(name);
    broadcast(message);
    markDocumentModified();
}

void CFolderTree::applyDelete(const CMessageDeleteFolder& message)
{
    destroyFolder(findFolder(message.getPath()));
    broadcast(message);
    markDocumentModified();
}

void CFolderTree::applySelectionChange(const CMessageSelectionChangeFolder& message)
{
    current_ = findFolder(message.getPath());
    broadcast(message);
}

void CFolderTree::applyExpand(const CMessageExpandFolder& message)
{
    findFolder(message.getPath())->setExpanded(message.getExpanded());
    broadcast(message);
}

void CFolderTree::applyCreate(const CMessageCreateFolder& message)
{
    const std::string parentPath = message.getParentPath();
    IFolder* parent = findFolder(parentPath);
    IFolder* created = IFolder::createUniqueChild(parent, message.getFolderClass(), message.getName());
    created->setParameterGroup(message.getParameterGroup());
    // The observers learn the class and the name actually given, not the
    // request, and no group.
    const CMessageCreateFolder made(typeid(CFolderTree), typeid(*created), parentPath, created->getName(),
                                    persona::CParameterGroup(-1));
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
    IFolder* parent = findFolder(message.getParentPath());
    // A folder that already hangs in a tree has an owner: attaching it again
    // would give it two.
    const IFolder* oldParent = folder->getParent();
    const bool attached = folder == root_.get() ||
                          (oldParent != nullptr && std::find(oldParent->childrenBegin(), oldParent->childrenEnd(),
                                                             folder) != oldParent->childrenEnd());
    if (attached)
        throw std::runtime_error("IFolder::addChild >> attempt to add duplicate child");
    folder->setName(name);
    folder->setParent(parent);
    parent->addChild(folder);
    broadcast(message);
    markDocumentModified();
}

void CFolderTree::applyAddLink(const CMessageFileFolderAddLink& message)
{
    fileFolderAt(*this, message.getPath()).addLink(message.getFilePath());
    broadcast(message);
    markDocumentModified();
}

void CFolderTree::applyDeleteLink(const CMessageFileFolderDeleteLink& message)
{
    CFileFolder& folder = fileFolderAt(*this, message.getPath());
    folder.deleteLink(static_cast<std::size_t>(folder.getIndex(message.getFilePath())));
    broadcast(message);
    markDocumentModified();
}

void CFolderTree::applyImport(const CMessageImport& message)
{
    importFile(message.getFilePath());
    broadcast(message);
}

IFolder* CFolderTree::findFolder(const std::string& path, const IFolder* start) const
{
    if (start == nullptr)
        throw std::invalid_argument("CFolderTree::findFolder -- no start folder");
    std::string_view rest = path;
    if (!rest.empty())
        rest.remove_prefix(1);
    if (equalsIgnoreCase(rest, start->getName()))
        return const_cast<IFolder*>(start);
    // The first component names the start folder; it is skipped unread.
    if (const auto separator = rest.find('\\'); separator != std::string_view::npos)
        rest.remove_prefix(separator + 1);
    const IFolder* level = start;
    for (;;) {
        const auto separator = rest.find('\\');
        IFolder* child = childNamed(*level, rest.substr(0, separator));
        if (separator == std::string_view::npos)
            return child;
        rest.remove_prefix(separator + 1);
        level = child;
    }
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

/*
 * Keeps folders in a tree: each folder holds raw pointers to the children it owns and a pointer
 * back to its parent. createChild and createUniqueChild get a new folder from the factory, name it
 * and put it into the list. destroyChild and destroyChildren take folders out and delete them,
 * which carries on down the tree through the destructor. Two counters are shared by all folders,
 * one for default names and one that callers can compare to notice a change in the tree.
 */
#include "ifolder.h"

#include <algorithm>
#include <stdexcept>

#include "factory.h"
#include "folder_name.h"
#include "number_text.h"

namespace gui {
namespace {

// Program-wide, as default names are: "folder 1", "folder 2", ... until any
// folder is destroyed. Folders live on the user-interface thread only.
int g_defaultNameCounter = 0;
// Moves with every change of a name, a parent or a child list.
std::uint64_t g_structureChanges = 0;

bool contains(const IFolder::ChildList& children, const IFolder* folder)
{
    return std::find(children.begin(), children.end(), folder) != children.end();
}

} // namespace

IFolder::~IFolder()
{
    // Each child is taken out of the list and deleted, and its own destructor repeats these steps
    // one level down.
    destroyChildren(this);
    commandHandler_.reset();
    // Default names start again at 1, so a new one can equal the name of a folder that still
    // exists.
    g_defaultNameCounter = 0;
    ++g_structureChanges;
}

IFolder* IFolder::getParent() const
{
    return parent_;
}

IFolder* IFolder::createChild(std::type_index folderClass, const std::string& name)
{
    checkFolderName(name, true);
    std::unique_ptr<IFolder> child = CFactory::getInstance().createFolder(folderClass);
    // The default name is not compared with the siblings here; createUniqueChild does that.
    child->setName(name.empty() ? getDefaultName() : name);
    child->setParent(this);
    children_.push_back(child.get());
    ++g_structureChanges;
    // From here on the child list owns the folder; until now an exception would have deleted it
    // through the unique_ptr.
    return child.release();
}

IFolder::ChildIterator IFolder::childrenBegin() const
{
    return children_.begin();
}

IFolder::ChildIterator IFolder::childrenEnd() const
{
    return children_.end();
}

bool IFolder::isExpanded() const
{
    return expanded_;
}

void IFolder::setExpanded(bool expanded)
{
    expanded_ = expanded;
}

std::string IFolder::getName() const
{
    return name_;
}

void IFolder::setName(const std::string& name)
{
    name_ = name;
    ++g_structureChanges;
}

void IFolder::setParent(IFolder* parent)
{
    parent_ = parent;
    ++g_structureChanges;
}

// The child is now deleted along with this folder. It is not taken out of an earlier parent's
// list.
void IFolder::addChild(IFolder* child)
{
    if (child == nullptr)
        throw std::invalid_argument("IFolder::addChild >> null child");
    if (contains(children_, child))
        throw std::runtime_error("IFolder::addChild >> attempt to add duplicate child");
    children_.push_back(child);
    ++g_structureChanges;
    child->setParent(this);
}

// Only unlinks: the child is not deleted and keeps its parent pointer, so the caller must destroy
// it or give it a new parent.
void IFolder::removeChild(IFolder* child)
{
    const auto found = std::find(children_.begin(), children_.end(), child);
    if (found == children_.end())
        throw std::runtime_error("CProjectDriveFolder::removeChild >> child not found");
    children_.erase(found);
    ++g_structureChanges;
}

std::uint64_t IFolder::structureChanges()
{
    return g_structureChanges;
}

std::string IFolder::getDefaultName()
{
    ++g_defaultNameCounter;
    return "folder " + std::to_string(g_defaultNameCounter);
}

void IFolder::accept(IFolderVisitor&) {}

ICommandTarget* IFolder::getCommandHandler() const
{
    return commandHandler_.get();
}

void IFolder::setParameterGroup(const persona::CParameterGroup&) {}

void IFolder::destroyChild(IFolder* parent, IFolder* child)
{
    if (parent == nullptr)
        throw std::invalid_argument("IFolder::destroyChild >> null parent");
    if (!contains(parent->children_, child))
        throw std::runtime_error("IFolder::destroyChild >> child not found");
    // Unlinked first, so the list holds no pointer to a folder that is being destroyed.
    parent->removeChild(child);
    delete child;
}

void IFolder::destroyChildren(IFolder* folder)
{
    // Every pass erases from the list, which would invalidate a running iterator, so the front is
    // read anew.
    while (!folder->children_.empty())
        destroyChild(folder, folder->children_.front());
}

// Only default names are made unique; a name passed in is used without comparing it with the
// siblings.
IFolder* IFolder::createUniqueChild(IFolder* parent, std::type_index folderClass, const std::string& name)
{
    if (parent == nullptr)
        throw std::invalid_argument("IFolder::createUniqueChild >> null parent");
    checkFolderName(name, true);
    std::unique_ptr<IFolder> child = CFactory::getInstance().createFolder(folderClass);
    std::string childName = name;
    if (childName.empty()) {
        // With "folder 1" and "folder 2" present and the counter back at 0, three passes end in
        // "folder 3".
        do
            childName = parent->getDefaultName();
        while (!isNameUnique(parent, childName));
    }
    child->setName(childName);
    child->setParent(parent);
    parent->addChild(child.get());
    return child.release();
}

// Names are gathered from the folder upwards and joined in reverse: B below the root A gives
// "\A\B". A null folder gives an empty path.
std::string IFolder::getPath(const IFolder* folder)
{
    std::vector<std::string> names;
    for (const IFolder* level = folder; level != nullptr; level = level->getParent())
        names.push_back(level->getName());
    std::string path;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        path += '\\';
        path += *name;
    }
    return path;
}

bool IFolder::isNameUnique(const IFolder* parent, std::string_view name)
{
    return std::none_of(parent->children_.begin(), parent->children_.end(),
                        [name](const IFolder* child) { return equalsIgnoreCase(child->getName(), name); });
}

std::size_t IFolder::getChildCount(const IFolder* folder)
{
    return folder->children_.size();
}

// A folder counts as part of its own subtree; a null folder is in none.
bool IFolder::isInSubtree(const IFolder* folder, const IFolder* top)
{
    for (const IFolder* level = folder; level != nullptr; level = level->getParent())
        if (level == top)
            return true;
    return false;
}

void IFolder::setCommandHandler(std::unique_ptr<ICommandTarget> handler)
{
    commandHandler_ = std::move(handler);
}

// Takes over name and expanded state only. The source's children are not copied, and this folder
// ends up with no children and no parent.
void IFolder::copyFolderData(const IFolder& source)
{
    destroyChildren(this);
    IFolder::setName(source.getName());
    expanded_ = source.isExpanded();
    setParent(nullptr);
}

} // namespace gui

#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "command_target.h"
#include "imemento.h"

namespace persona {
class CParameterGroup;
}

namespace gui {

class IFolderVisitor;

/// The two icon resource ids of a folder class, (first, second), as the
/// folder image list numbers them.
using FolderIconIds = std::pair<int, int>;

/// A folder of the project tree: a name, an expanded flag, ordered children,
/// a parent and a command target.
///
/// Ownership: a folder owns its children and its command target; the parent
/// pointer is not owned. The folder tree owns the root. A folder hands a
/// child over only through removeChild (the caller then owns it) and takes
/// one over through addChild (it owns it from then on).
///
/// Folders are made by CFactory::createFolder from the exact class, so every
/// concrete class has a default constructor and names itself with
/// getClassName(), the name written at the head of its record and by which
/// the factory knows it (never a compiler-made type name).
///
/// Names are stored as given: setName checks nothing. Names the user enters
/// are checked (checkFolderName, folder_name.h) by the folder tree's messages
/// and by createChild and createUniqueChild.
///
/// Default names: one program-wide counter, starting at 0, shared by all
/// folders. getDefaultName counts it up and gives "folder <n>"; destroying
/// any folder sets it back to 0, so the next default name is "folder 1".
///
/// User-interface thread only.
class IFolder : public IMemento {
public:
    using ChildList = std::vector<IFolder*>;
    using ChildIterator = ChildList::const_iterator;

    IFolder(const IFolder&) = delete;
    IFolder& operator=(const IFolder&) = delete;
    /// Destroys the children still attached (first child first), then the
    /// command target, and sets the default-name counter back to 0. A class
    /// whose own members are used by its children while they go (a device
    /// folder's parameters) calls destroyChildren(this) first in its own
    /// destructor.
    ~IFolder() override;

    /// The icon ids of the class (folder image list).
    virtual FolderIconIds getIconIds() const = 0;
    /// The class name of the record and the factory ("CGenericFolder").
    virtual std::string_view getClassName() const = 0;

    /// Null for the root and for a folder not yet attached.
    virtual IFolder* getParent() const;

    /// Makes a folder of exactly `folderClass` (CFactory::createFolder), names
    /// it `name` or, when that is empty, this folder's getDefaultName(), and
    /// appends it to the children; no check for a clash with a sibling.
    /// Returns the new child, which this folder owns. A non-empty name that
    /// checkFolderName refuses throws std::invalid_argument, a class the
    /// factory does not know std::out_of_range, both before any change.
    virtual IFolder* createChild(std::type_index folderClass, const std::string& name);

    virtual ChildIterator childrenBegin() const;
    virtual ChildIterator childrenEnd() const;
    /// The children in display and file order.
    const ChildList& getChildren() const { return children_; }

    /// Whether the tree shows the folder opened (kept in the project file).
    virtual bool isExpanded() const;
    virtual void setExpanded(bool expanded);

    /// The name setName stored last. Names change only through setName:
    /// CFolderTree's path index finds folders by the names they had when
    /// structureChanges() last moved, and setName moves it. An override of
    /// getName gives that same name; one of setName calls IFolder::setName.
    virtual std::string getName() const;
    /// Replaces the name; checks nothing (see the class comment).
    virtual void setName(const std::string& name);

    /// Stores the parent pointer only; the parent's list is not touched.
    virtual void setParent(IFolder* parent);

    /// Appends `child` and makes this folder its parent; this folder owns it
    /// from then on. A child that is already among the children throws
    /// std::runtime_error "IFolder::addChild >> attempt to add duplicate
    /// child", a null one std::invalid_argument; both change nothing and
    /// leave the child with the caller.
    virtual void addChild(IFolder* child);

    /// Takes `child` out of the children without destroying it; the caller
    /// owns it from then on (its parent pointer is left as it was). The
    /// others keep their order. A folder that is not a child throws
    /// std::runtime_error "CProjectDriveFolder::removeChild >> child not
    /// found" and changes nothing.
    virtual void removeChild(IFolder* child);

    /// Counts the program-wide counter up and returns "folder <n>".
    virtual std::string getDefaultName();

    /// Makes this folder a copy of `source`'s own data (not its children, not
    /// its parent): its children are destroyed, its parent becomes null.
    /// Each class accepts exactly its own class and throws std::logic_error
    /// "<Class>::shallowCopy -- Invalid folder type argument" otherwise,
    /// before any change. Meant for folders outside the tree (a copy in the
    /// making): destroying the children of a folder of the tree would leave
    /// the tree's current folder behind.
    virtual void shallowCopy(const IFolder& source) = 0;

    /// Calls the visit of `visitor` named after the folder's class; the base
    /// does nothing.
    virtual void accept(IFolderVisitor& visitor);

    /// The object that receives the commands of the folder's context menu;
    /// may be null (command routing then skips the folder).
    virtual ICommandTarget* getCommandHandler() const;

    /// The folder tree hands a new folder the parameter group that its create
    /// message carries; parameter folders keep it, the base ignores it.
    virtual void setParameterGroup(const persona::CParameterGroup& group);

    /// Takes `child` out of `parent` and destroys it with its subtree. A
    /// child that is not in the parent's list throws std::runtime_error
    /// "IFolder::destroyChild >> child not found", a null parent
    /// std::invalid_argument; both change nothing.
    static void destroyChild(IFolder* parent, IFolder* child);
    /// Destroys every child of `folder`, first child first.
    static void destroyChildren(IFolder* folder);

    /// Makes a folder of exactly `folderClass` and appends it to `parent`
    /// (addChild). A non-empty `name` is used unchanged, even when a sibling
    /// has it; an empty one takes default names until one is unique among
    /// the parent's children (isNameUnique). Returns the new child, which the
    /// parent owns. Throws as createChild does, before any change; a null
    /// parent throws std::invalid_argument.
    static IFolder* createUniqueChild(IFolder* parent, std::type_index folderClass, const std::string& name);

    /// A count that moves whenever any folder's name, parent or children
    /// change, or a folder is destroyed: what was found by name before is
    /// still there while it stands still (CFolderTree's path index).
    static std::uint64_t structureChanges();

    /// "\" and the name of each folder from the topmost ancestor down to
    /// `folder`: "\root\Project\Meter 1"; "\x" for a parentless folder named
    /// x; empty for null.
    static std::string getPath(const IFolder* folder);

    /// True when no child of `parent` has `name`, compared without regard to
    /// the case of ASCII letters.
    static bool isNameUnique(const IFolder* parent, std::string_view name);

    static std::size_t getChildCount(const IFolder* folder);

    /// True when `folder` is `top` or lies below it.
    static bool isInSubtree(const IFolder* folder, const IFolder* top);

protected:
    IFolder() = default;

    /// Gives the folder its command target (each concrete class does so in
    /// its constructor); the folder owns it.
    void setCommandHandler(std::unique_ptr<ICommandTarget> handler);

    /// The common part of shallowCopy: destroys the children, copies name and
    /// expanded flag, clears the parent.
    void copyFolderData(const IFolder& source);

private:
    std::string name_;
    bool expanded_ = false;
    ChildList children_;
    IFolder* parent_ = nullptr;
    std::unique_ptr<ICommandTarget> commandHandler_;
};

} // namespace gui

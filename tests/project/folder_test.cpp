/*
 * Tests the folder tree itself: default names, creating children through the factory, paths,
 * adding and removing, shallow copies, visitors and commands. A parent owns its children, so the
 * tests use plain pointers to them and take ownership back only after removeChild. Default names
 * come from one counter shared by the whole program, which falls back to 0 whenever a folder is
 * destroyed; a test that expects a certain default name therefore resets it first. Refused
 * operations are followed by a look at the child list or the description to show that nothing
 * changed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "factory.h"
#include "file_folder.h"
#include "folder_test_support.h"
#include "generic_folder.h"
#include "ifolder.h"
#include "project_folder.h"

namespace gui {
namespace {

using project_test::VisitRecorder;

// Destroying any folder sets the program-wide default-name counter to 0.
void resetDefaultNames()
{
    // The temporary is destroyed at the end of this statement, and that is what resets the
    // counter. The result of getName is not needed.
    CGenericFolder().getName();
}

std::vector<std::string> childNames(const IFolder& folder)
{
    std::vector<std::string> names;
    for (const IFolder* child : folder.getChildren())
        names.push_back(child->getName());
    return names;
}

TEST(FolderTest, DefaultNamesCountUpAndStartAgainAfterAnyFolderIsDestroyed)
{
    resetDefaultNames();
    CGenericFolder folder;
    EXPECT_EQ(folder.getDefaultName(), "folder 1");
    // Asking is enough to use up a number: the second call on the same folder gives the next name
    // although no folder took the first.
    EXPECT_EQ(folder.getDefaultName(), "folder 2");
    {
        // A folder of another class, unconnected to the first, still resets the counter when it
        // goes out of scope. A default name alone is therefore no promise of uniqueness.
        CFileFolder unrelated;
    }
    EXPECT_EQ(folder.getDefaultName(), "folder 1");
}

TEST(FolderTest, CreateChildTakesTheDefaultNameAndNeverChecksForClashes)
{
    CGenericFolder parent;
    parent.createChild(typeid(CGenericFolder), "folder 1");
    resetDefaultNames();
    // An empty name asks for the default. The counter stands at 0, so this becomes "folder 1" next
    // to a sibling that already has that name.
    IFolder* unnamed = parent.createChild(typeid(CFileFolder), "");
    IFolder* twin = parent.createChild(typeid(CGenericFolder), "folder 1");

    EXPECT_EQ(unnamed->getName(), "folder 1");
    EXPECT_EQ(typeid(*unnamed), typeid(CFileFolder));
    EXPECT_EQ(unnamed->getParent(), &parent);
    EXPECT_EQ(twin->getName(), "folder 1");
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"folder 1", "folder 1", "folder 1"}));
}

TEST(FolderTest, CreateUniqueChildSkipsTakenDefaultNamesWithoutRegardToCase)
{
    CGenericFolder parent;
    parent.createChild(typeid(CGenericFolder), "folder 1");
    parent.createChild(typeid(CGenericFolder), "FOLDER 2");
    resetDefaultNames();

    // Starting from 0, "folder 1" is taken, "folder 2" clashes with "FOLDER 2" when case is
    // ignored, and "folder 3" is free.
    IFolder* made = IFolder::createUniqueChild(&parent, typeid(CGenericFolder), "");

    EXPECT_EQ(made->getName(), "folder 3");
    EXPECT_EQ(made->getParent(), &parent);
    EXPECT_EQ(parent.getChildren().back(), made);
}

TEST(FolderTest, CreateUniqueChildUsesAGivenNameUnchangedEvenWhenASiblingHasIt)
{
    CGenericFolder parent;
    parent.createChild(typeid(CProjectFolder), "Project");

    // The search for a free name applies to default names. A name that is passed in is used as it
    // stands, so a caller who wants it unique has to ask isNameUnique first.
    IFolder* second = IFolder::createUniqueChild(&parent, typeid(CProjectFolder), "Project");

    EXPECT_EQ(second->getName(), "Project");
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"Project", "Project"}));
    // The comparison ignores case but covers the whole name, so "Projects" does not clash with
    // "Project".
    EXPECT_FALSE(IFolder::isNameUnique(&parent, "PROJECT"));
    EXPECT_TRUE(IFolder::isNameUnique(&parent, "Projects"));
}

TEST(FolderTest, CreatingAChildWithANameThatCorruptsFileOrPathChangesNothing)
{
    CGenericFolder parent;
    // A TAB would end a record field early and a backslash would look like another level in a
    // path. The last name ends in the DEL control character, 0x7f.
    for (const std::string name : {"a\tb", "a\\b", "line\nbreak", "del\x7f"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(parent.createChild(typeid(CGenericFolder), name), std::invalid_argument);
        EXPECT_THROW(IFolder::createUniqueChild(&parent, typeid(CGenericFolder), name), std::invalid_argument);
    }
    // Two calls for each of four names were refused, and none of those eight left a child behind.
    EXPECT_EQ(IFolder::getChildCount(&parent), 0u);
    EXPECT_THROW(IFolder::createUniqueChild(nullptr, typeid(CGenericFolder), "x"), std::invalid_argument);
}

TEST(FolderTest, CreatingAClassTheFactoryDoesNotKnowChangesNothing)
{
    CGenericFolder parent;
    try {
        // This is a folder class, but one the factory has no entry for; typeid(int) below is not a
        // folder at all. Both end in std::out_of_range before a child is added.
        IFolder::createUniqueChild(&parent, typeid(project_test::StandInDeviceFolder), "x");
        FAIL() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "CFactory::createFolder -- invalid folder type specified");
    }
    EXPECT_THROW(parent.createChild(typeid(int), "x"), std::out_of_range);
    EXPECT_EQ(IFolder::getChildCount(&parent), 0u);
}

TEST(FolderTest, PathsRunFromTheTopmostFolderDown)
{
    CGenericFolder root;
    root.setName("root");
    IFolder* project = root.createChild(typeid(CProjectFolder), "Project");
    IFolder* meter = project->createChild(typeid(CGenericFolder), "Meter 1");
    // Without a parent, a folder is the top of its own path, so the result is its name behind one
    // backslash. A null folder gives an empty path.
    CGenericFolder orphan;
    orphan.setName("x");

    EXPECT_EQ(IFolder::getPath(&root), "\\root");
    EXPECT_EQ(IFolder::getPath(meter), "\\root\\Project\\Meter 1");
    EXPECT_EQ(IFolder::getPath(&orphan), "\\x");
    EXPECT_EQ(IFolder::getPath(nullptr), "");
}

TEST(FolderTest, AddingTheSameFolderTwiceThrowsAndKeepsOneEntry)
{
    CGenericFolder parent;
    auto child = std::make_unique<CGenericFolder>();
    // The unique_ptr gives up the child only after addChild has succeeded; releasing it first
    // would leak the child if the call threw.
    parent.addChild(child.get());
    IFolder* added = child.release();

    try {
        // The parent deletes its children, so a second entry for the same folder would mean
        // deleting it twice.
        parent.addChild(added);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "IFolder::addChild >> attempt to add duplicate child");
    }
    EXPECT_EQ(IFolder::getChildCount(&parent), 1u);
    EXPECT_EQ(added->getParent(), &parent);
    EXPECT_THROW(parent.addChild(nullptr), std::invalid_argument);
}

TEST(FolderTest, RemovingOrDestroyingAStrangerThrowsAndLeavesTheListAlone)
{
    CGenericFolder parent;
    IFolder* first = parent.createChild(typeid(CGenericFolder), "a");
    parent.createChild(typeid(CGenericFolder), "b");
    // Lives on the stack, so destroyChild has to find it among the children before deleting
    // anything; deleting this object would be undefined behaviour.
    CGenericFolder stranger;

    try {
        parent.removeChild(&stranger);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "CProjectDriveFolder::removeChild >> child not found");
    }
    try {
        IFolder::destroyChild(&parent, &stranger);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "IFolder::destroyChild >> child not found");
    }
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"a", "b"}));

    // A removed child is the caller's: the list keeps the others in order.
    parent.removeChild(first);
    // After removeChild the parent will no longer delete the folder, so the test takes it over to
    // have it freed at the end.
    std::unique_ptr<IFolder> owned(first);
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"b"}));
}

TEST(FolderTest, DestroyChildrenEmptiesTheWholeSubtree)
{
    CGenericFolder parent;
    IFolder* a = parent.createChild(typeid(CGenericFolder), "a");
    a->createChild(typeid(CFileFolder), "a1");
    parent.createChild(typeid(CGenericFolder), "b");

    // Deletes a, the a1 below it, and b, but leaves parent itself alone, which is a local object.
    // The pointer a dangles from here on.
    IFolder::destroyChildren(&parent);

    EXPECT_EQ(IFolder::getChildCount(&parent), 0u);
}

TEST(FolderTest, ShallowCopyTakesOwnDataOfExactlyTheSameClassOnly)
{
    CGenericFolder source;
    source.setName("Meters");
    source.setExpanded(true);
    source.createChild(typeid(CGenericFolder), "kept in the source");

    CGenericFolder parent;
    IFolder* copy = parent.createChild(typeid(CGenericFolder), "old");
    // The target starts with its own name, child and parent, so the checks below can tell what the
    // copy replaces from what it leaves alone.
    copy->createChild(typeid(CGenericFolder), "dropped");
    copy->shallowCopy(source);
    EXPECT_EQ(copy->getName(), "Meters");
    EXPECT_TRUE(copy->isExpanded());
    EXPECT_EQ(IFolder::getChildCount(copy), 0u);
    // The copy clears the parent pointer as well as the children, so a folder that was in a tree
    // no longer knows its place there afterwards.
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(IFolder::getChildCount(&source), 1u);

    CProjectFolder project;
    CFileFolder files;
    files.setName("files");
    struct Case {
        IFolder* target;
        const IFolder* source;
        const char* error;
    };
    // All three classes share the IFolder base, so the compiler accepts these pairs and the class
    // has to be checked at run time. The message names the class of the target, not of the source.
    const Case cases[] = {
        {&source, &project, "CGenericFolder::shallowCopy -- Invalid folder type argument"},
        {&project, &source, "CProjectFolder::shallowCopy -- Invalid folder type argument"},
        {&files, &source, "CFileFolder::shallowCopy -- Invalid folder type argument"},
    };
    for (const Case& c : cases) {
        const std::string before = project_test::describe(*c.target);
        try {
            c.target->shallowCopy(*c.source);
            ADD_FAILURE() << "no exception: " << c.error;
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
        // The class check must come before any data is taken over, or a refused copy would leave
        // the target half changed.
        EXPECT_EQ(project_test::describe(*c.target), before);
    }
}

TEST(FolderTest, EachClassNamesItselfAndCallsItsOwnVisit)
{
    struct Case {
        // A std::type_info cannot be copied into a struct, whereas a std::type_index can, and it
        // compares equal for the same class.
        std::type_index type;
        const char* className;
        FolderIconIds icons;
        const char* visit;
        const char* initialName;
    };
    const Case cases[] = {
        {typeid(CGenericFolder), "CGenericFolder", {398, 397}, "GenericFolder", ""},
        {typeid(CProjectFolder), "CProjectFolder", {381, 380}, "ProjectFolder", "Project"},
        {typeid(CFileFolder), "CFileFolder", {374, 373}, "FileFolder", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        std::unique_ptr<IFolder> folder = CFactory::getInstance().createFolder(c.type);
        const IFolder& made = *folder;
        EXPECT_EQ(std::type_index(typeid(made)), c.type);
        EXPECT_EQ(folder->getClassName(), c.className);
        EXPECT_EQ(CFactory::getInstance().getClassName(c.type), c.className);
        EXPECT_EQ(folder->getIconIds(), c.icons);
        // Of the three, only the project folder starts with a name; the other two are empty until
        // someone names them.
        EXPECT_EQ(folder->getName(), c.initialName);
        EXPECT_FALSE(folder->isExpanded());
        EXPECT_EQ(folder->getParent(), nullptr);

        VisitRecorder visitor;
        // accept is called through the base class, so the name recorded shows that the folder
        // picked the visit function for its own class.
        folder->accept(visitor);
        EXPECT_EQ(visitor.visited, c.visit);

        // No class of these has commands of its own: every id goes on.
        ICommandTarget* handler = folder->getCommandHandler();
        // ASSERT stops the test here, because the handler is dereferenced just below.
        ASSERT_NE(handler, nullptr);
        CCommandState state;
        EXPECT_FALSE(handler->onCommand(32850));
        EXPECT_FALSE(handler->onUpdateCommand(32850, state));
    }
}

} // namespace
} // namespace gui

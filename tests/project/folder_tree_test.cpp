/*
 * Drives a folder tree through its messages and checks three effects together: the changed
 * folders, what the observers receive, and whether the document is marked modified. Two tables
 * hold the accepted and the refused messages; their rows build the message and judge the result
 * through functions, and the test loops run each row on a fresh project so that no row sees
 * another's changes. The remaining tests cover path lookup, name rules, the current folder after
 * deletions, observer handling and default names. The default-name counter and the installed
 * message service are shared by the whole process, so tests that touch them have to put them into
 * a known state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "application_locale.h"
#include "factory.h"
#include "file_folder.h"
#include "folder_name.h"
#include "folder_test_support.h"
#include "folder_tree.h"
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
#include "message_service.h"
#include "message_update_folder.h"
#include "number_text.h"
#include "project_folder.h"
#include "scripted_message_service.h"

namespace gui {
namespace {

using project_test::describe;
using project_test::ProjectTree;
using project_test::RecordingObserver;
using project_test::TemporaryDirectory;

// Compared as exact text by the lookup test and by the refusal rows whose path leads nowhere.
constexpr const char* kNotFound = "CFolderTree::findFolder -- Cannot find folder path specified.";

// The sender the tests put into their messages.
struct TestView {};

// A message class the tree does not know.
class CMessageOther : public CFolderMessage {
public:
    CMessageOther() : CFolderMessage(typeid(TestView)) {}
};

// A class derived from a known message is another class: not applied.
class CMessageRenameLater : public CMessageRenameFolder {
public:
    using CMessageRenameFolder::CMessageRenameFolder;
};

// Destroying any folder sets the default-name counter back to 0.
void resetDefaultNames()
{
    // The temporary dies at the end of this statement, and that destruction does the reset; the
    // returned name is not used.
    CGenericFolder().getName();
}

// A project with folders to act on:
// \root\Project\A\A1\A11, \root\Project\Files (one link), \root\Project\B.
struct Project : ProjectTree {
    Project()
    {
        // Parents come before children, because a create message looks its parent path up and is
        // refused if the path does not exist yet.
        a = &create(typeid(CGenericFolder), "\\root\\Project", "A");
        a1 = &create(typeid(CGenericFolder), "\\root\\Project\\A", "A1");
        a11 = &create(typeid(CGenericFolder), "\\root\\Project\\A\\A1", "A11");
        files = dynamic_cast<CFileFolder*>(&create(typeid(CFileFolder), "\\root\\Project", "Files"));
        b = &create(typeid(CGenericFolder), "\\root\\Project", "B");
        linked = dir.file("linked.txt", 4);
        extra = dir.file("extra.txt", 2);
        // The link is added directly on the folder, without a message, so the observer's record
        // stays empty and the modified count stays 0. The file has to exist on disk by now, since
        // linking a missing file is refused.
        files->addLink(linked);
        // Has to come after the last create(), so that the next folder made with an empty name is
        // called "folder 1", as the message table expects.
        resetDefaultNames();
    }

    TemporaryDirectory dir;
    // The folder pointers below are not owned here; the tree owns what they point to. Once a test
    // deletes a subtree, the pointers into it must no longer be dereferenced.
    IFolder* a = nullptr;
    IFolder* a1 = nullptr;
    IFolder* a11 = nullptr;
    CFileFolder* files = nullptr;
    IFolder* b = nullptr;
    std::string linked;
    std::string extra;
    // A folder built outside the tree, for the add message.
    std::unique_ptr<IFolder> loose = std::make_unique<CGenericFolder>();
};

// The default group, number -1 without names, is also what the tree's own create broadcast
// carries, whatever group was sent.
CMessageCreateFolder createMessage(std::type_index type, const std::string& parent, const std::string& name,
                                   persona::CParameterGroup group = persona::CParameterGroup(-1))
{
    return CMessageCreateFolder(typeid(TestView), type, parent, name, std::move(group));
}

TEST(FolderTreeTest, ANewTreeHasAnUnnamedGenericRootAndNoCurrentFolder)
{
    CFolderTree tree;
    ASSERT_NE(tree.getRoot(), nullptr);
    // typeid applied to a reference yields the dynamic class, so a root of a class derived from
    // CGenericFolder would fail the check below.
    const IFolder& root = *tree.getRoot();
    EXPECT_EQ(typeid(root), typeid(CGenericFolder));
    EXPECT_EQ(tree.getRoot()->getName(), "");
    EXPECT_EQ(tree.getCurrentFolder(), nullptr);
    EXPECT_EQ(tree.getObserverCount(), 0u);
}

// The first component stands for the start folder and its text is ignored, so "\x\Project" and
// even "\Project" reach the project folder. Each further component goes down exactly one level:
// "\root\Project\A\A11" fails because A11 hangs below A1. A trailing backslash is not dropped but
// makes the lookup fail.
TEST(FolderTreeTest, FindFolderSkipsTheFirstComponentAndComparesWithoutCase)
{
    Project p;
    struct Case {
        const char* path;
        IFolder* expected; // null: the lookup fails
    };
    const Case cases[] = {
        {"\\root", p.tree.getRoot()},
        {"\\ROOT", p.tree.getRoot()},
        {"\\ROOT\\PROJECT", &p.project()},
        {"\\x\\Project", &p.project()},
        {"\\Project", &p.project()},
        {"\\root\\project\\a\\A1\\a11", p.a11},
        {"\\root\\Project\\", nullptr},
        {"\\root\\Project\\A\\", nullptr},
        {"", nullptr},
        {"\\", nullptr},
        {"\\root\\Nope", nullptr},
        {"\\root\\Project\\A\\A11", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.expected != nullptr) {
            EXPECT_EQ(p.tree.findFolder(c.path), c.expected);
            continue;
        }
        // A failed lookup reports itself by exception and not by a null result. ADD_FAILURE,
        // unlike FAIL, does not leave the function, so the remaining cases still run.
        try {
            p.tree.findFolder(c.path);
            ADD_FAILURE() << "found a folder";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), kNotFound);
        }
    }
    // From another start folder the first component is skipped as well.
    EXPECT_EQ(p.tree.findFolder("\\A\\A1", p.a), p.a1);
    // "anything" takes the place of A, the start folder; then A1 and A11 are looked up below it.
    EXPECT_EQ(p.tree.findFolder("\\anything\\A1\\A11", p.a), p.a11);
}

TEST(FolderTreeTest, FindFolderTakesTheFirstOfSiblingsWithTheSameName)
{
    Project p;
    // The new folder "a" is appended behind "A", and since case is ignored both match the path
    // below; the position among the siblings decides.
    p.tree.notify(createMessage(typeid(CFileFolder), "\\root\\Project", "a"));
    EXPECT_EQ(p.tree.findFolder("\\root\\Project\\A"), p.a);
}

// One row per message: what it changes, what the observers receive and
// whether the document becomes modified.
struct MessageRow {
    const char* label;
    // Builds the message from the project it will be sent to, because the table is set up before
    // that project exists and some messages need its folder or file paths.
    std::function<std::unique_ptr<IMessage>(Project&)> make;
    // Gets the description of the whole tree taken before the message was sent, for rows that
    // expect no visible change.
    std::function<void(Project&, const std::string& before)> check;
    bool modified;
    // Same means that observers get the very object that was sent, Echo that they get a new create
    // message made by the tree, and Nothing that they are not called.
    enum {
        Same,
        Echo,
        Nothing
    } broadcast;
};

std::vector<MessageRow> messageRows()
{
    return {
        {"rename",
         [](Project&) { return std::make_unique<CMessageRenameFolder>(typeid(TestView), "\\root\\Project\\A", "C"); },
         [](Project& p, const std::string&) {
             EXPECT_EQ(p.a->getName(), "C");
             // The children stay reachable below the new name, so a lookup must not go by the old
             // path.
             EXPECT_EQ(p.tree.findFolder("\\root\\Project\\C\\A1"), p.a1);
         },
         true, MessageRow::Same},
        {"rename to the same name",
         [](Project&) {
             // A rename that changes nothing still counts as a change: it is broadcast and marks
             // the document modified.
             return std::make_unique<CMessageRenameFolder>(typeid(TestView), "\\root\\Project", "Project");
         },
         [](Project& p, const std::string& before) { EXPECT_EQ(describe(*p.tree.getRoot()), before); }, true,
         MessageRow::Same},
        {"delete",
         [](Project&) { return std::make_unique<CMessageDeleteFolder>(typeid(TestView), "\\root\\Project\\A"); },
         [](Project& p, const std::string&) {
             // A is gone together with A1 and A11, while its siblings keep their order.
             EXPECT_EQ(describe(p.project()),
                       "CProjectFolder:Project-[CFileFolder:Files-(" + p.linked + ";)[],CGenericFolder:B-[],]");
         },
         true, MessageRow::Same},
        {"selection view", [](Project&) { return std::make_unique<CMessageSelectionView>(typeid(TestView), 1); },
         [](Project& p, const std::string& before) {
             EXPECT_EQ(describe(*p.tree.getRoot()), before);
             EXPECT_EQ(p.tree.getCurrentFolder(), nullptr);
         },
         false, MessageRow::Same},
        {"selection change",
         [](Project&) {
             return std::make_unique<CMessageSelectionChangeFolder>(typeid(TestView), "\\root\\Project\\A");
         },
         [](Project& p, const std::string&) { EXPECT_EQ(p.tree.getCurrentFolder(), p.a); }, false, MessageRow::Same},
        {"expand",
         [](Project&) { return std::make_unique<CMessageExpandFolder>(typeid(TestView), "\\root\\Project\\B", true); },
         [](Project& p, const std::string&) { EXPECT_TRUE(p.b->isExpanded()); }, false, MessageRow::Same},
        {"create with a default name",
         [](Project&) {
             return std::make_unique<CMessageCreateFolder>(
                 createMessage(typeid(CGenericFolder), "\\root\\Project", ""));
         },
         [](Project& p, const std::string&) {
             // A new folder goes to the end of its parent's children, so the last child is the one
             // just made.
             const IFolder* made = p.project().getChildren().back();
             EXPECT_EQ(made->getName(), "folder 1");
             EXPECT_EQ(typeid(*made), typeid(CGenericFolder));
         },
         true, MessageRow::Echo},
        {"create with a name and a group",
         [](Project&) {
             // The group is filled on purpose: the Echo branch of the test expects number -1 and
             // no names, which shows that the sent group does not reach the observers.
             persona::CParameterGroup group(5);
             group.addName(applicationLocale(), "Totals");
             return std::make_unique<CMessageCreateFolder>(
                 createMessage(typeid(CFileFolder), "\\root\\Project\\A", "Docs", group));
         },
         [](Project& p, const std::string&) {
             const IFolder* made = p.a->getChildren().back();
             EXPECT_EQ(made->getName(), "Docs");
             EXPECT_EQ(typeid(*made), typeid(CFileFolder));
         },
         true, MessageRow::Echo},
        {"add",
         [](Project& p) {
             // The message carries a plain pointer, so p.loose remains the owner until the tree
             // has accepted the folder.
             return std::make_unique<CMessageAddFolder>(typeid(TestView), p.loose.get(), "\\root\\Project\\A", "Added");
         },
         [](Project& p, const std::string&) {
             // The tree owns the folder from here on; without the release both the tree and
             // p.loose would delete it.
             IFolder* added = p.loose.release();
             EXPECT_EQ(p.a->getChildren().back(), added);
             EXPECT_EQ(added->getParent(), p.a);
             EXPECT_EQ(added->getName(), "Added");
             EXPECT_EQ(p.tree.findFolder("\\root\\Project\\A\\Added"), added);
         },
         true, MessageRow::Same},
        {"add link",
         [](Project& p) {
             return std::make_unique<CMessageFileFolderAddLink>(typeid(TestView), "\\root\\Project\\Files", p.extra);
         },
         [](Project& p, const std::string&) {
             EXPECT_EQ(p.files->getLinkCount(), 2);
             // Links keep the order in which they were added: index 0 is the file linked by the
             // fixture, index 1 the new one.
             EXPECT_EQ(p.files->getLink(1), p.extra);
         },
         true, MessageRow::Same},
        {"delete link",
         [](Project& p) {
             return std::make_unique<CMessageFileFolderDeleteLink>(typeid(TestView), "\\root\\Project\\Files",
                                                                   p.linked);
         },
         [](Project& p, const std::string&) { EXPECT_EQ(p.files->getLinkCount(), 0); }, true, MessageRow::Same},
        {"update", [](Project&) { return std::make_unique<CMessageUpdateFolder>(typeid(TestView)); },
         [](Project& p, const std::string& before) { EXPECT_EQ(describe(*p.tree.getRoot()), before); }, false,
         MessageRow::Same},
        {"another message class", [](Project&) { return std::make_unique<CMessageOther>(); },
         [](Project& p, const std::string& before) { EXPECT_EQ(describe(*p.tree.getRoot()), before); }, false,
         MessageRow::Nothing},
        {"a class derived from the rename message",
         [](Project&) { return std::make_unique<CMessageRenameLater>(typeid(TestView), "\\root\\Project\\A", "C"); },
         [](Project& p, const std::string& before) { EXPECT_EQ(describe(*p.tree.getRoot()), before); }, false,
         MessageRow::Nothing},
    };
}

TEST(FolderTreeTest, EachMessageIsAppliedThenBroadcastThenMarksModifiedWhenTheProjectChanged)
{
    for (const MessageRow& row : messageRows()) {
        SCOPED_TRACE(row.label);
        Project p;
        const std::string before = describe(*p.tree.getRoot());
        const std::unique_ptr<IMessage> message = row.make(p);

        p.tree.notify(*message);

        // Runs before the assertions below, because for the add row it releases p.loose. An ASSERT
        // that left the function earlier would destroy the project with two owners for one folder.
        row.check(p, before);
        EXPECT_EQ(p.modifiedCount(), row.modified ? 1 : 0);
        switch (row.broadcast) {
        case MessageRow::Same:
            ASSERT_EQ(p.observer.seen.size(), 1u);
            // Compares identity, not content: a copy of the message with equal fields would fail.
            EXPECT_EQ(p.observer.seen[0].address, message.get());
            break;
        case MessageRow::Echo: {
            ASSERT_EQ(p.observer.seen.size(), 1u);
            const auto& seen = p.observer.seen[0];
            const auto* sent = dynamic_cast<const CMessageCreateFolder*>(message.get());
            ASSERT_NE(sent, nullptr);
            EXPECT_NE(seen.address, message.get());
            EXPECT_EQ(seen.type, std::type_index(typeid(CMessageCreateFolder)));
            // The sender is the tree and no longer TestView, so an observer can tell the echo from
            // the request.
            EXPECT_EQ(*seen.sender, typeid(CFolderTree));
            EXPECT_EQ(seen.createdParentPath, sent->getParentPath());
            const IFolder* made = p.tree.findFolder(sent->getParentPath())->getChildren().back();
            // The echo names the folder as it was really made. For the row sent with an empty
            // name, it carries "folder 1".
            EXPECT_EQ(seen.createdName, made->getName());
            EXPECT_EQ(seen.createdClass, std::type_index(typeid(*made)));
            EXPECT_EQ(seen.createdGroupNumber, -1);
            EXPECT_EQ(seen.createdGroupNames, 0u);
            break;
        }
        case MessageRow::Nothing:
            EXPECT_TRUE(p.observer.seen.empty());
            break;
        }
    }
}

TEST(FolderTreeTest, ImportShowsThatItIsNotProvidedAndPassesTheMessageOn)
{
    auto boxes = std::make_shared<testing_support::CScriptedMessageService>();
    // The box text is scripted before the message is sent, and the test later compares it with
    // what was shown.
    boxes->expect("void CFolderTree::importFile(CString fileName)");
    // The service is installed for the whole process. The test keeps its own shared pointer, so
    // the recorded boxes can still be read after the service is uninstalled.
    setMessageService(boxes);
    Project p;
    const std::string before = describe(*p.tree.getRoot());
    const CMessageImport message(typeid(TestView), "/data/old.mnu");

    p.tree.notify(message);
    // Uninstalled before the first ASSERT, which could leave the function early and hand the
    // scripted service on to later tests.
    setMessageService(nullptr);

    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].text, "void CFolderTree::importFile(CString fileName)");
    EXPECT_EQ(boxes->shown()[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(describe(*p.tree.getRoot()), before);
    ASSERT_EQ(p.observer.seen.size(), 1u);
    EXPECT_EQ(p.observer.seen[0].address, &message);
    EXPECT_EQ(p.modifiedCount(), 0);
}

// A refused message changes nothing, reaches no observer and leaves the
// document as it was.
struct RefusalRow {
    const char* label;
    std::function<std::unique_ptr<IMessage>(Project&)> make;
    // Receives the sending of the message as an action and runs it itself, so that each row can
    // catch its own exception type.
    std::function<void(const std::function<void()>&)> expectThrow;
};

// Makes a check that the action throws Error, or a class derived from it, with exactly this text.
// An empty text means that only the type is checked. The handler for Error stands before the one
// for std::exception, which would otherwise catch the expected exception too.
template <class Error>
std::function<void(const std::function<void()>&)> throwsWithText(std::string text)
{
    return [text](const std::function<void()>& action) {
        try {
            action();
            ADD_FAILURE() << "nothing thrown";
        } catch (const Error& error) {
            if (!text.empty()) {
                EXPECT_EQ(error.what(), text);
            }
        } catch (const std::exception& other) {
            ADD_FAILURE() << "wrong exception: " << other.what();
        }
    };
}

// The rows rely on the fixture's layout: A1 below A, B without children, and Files holding one
// link to `linked` but none to `extra`.
std::vector<RefusalRow> refusalRows()
{
    const auto notFound = throwsWithText<std::logic_error>(kNotFound);
    // The lambdas capture this by value because they are called after this function has returned.
    const std::string nope = "\\root\\Project\\Nope";
    return {
        {"rename, failed lookup",
         [nope](Project&) { return std::make_unique<CMessageRenameFolder>(typeid(TestView), nope, "x"); }, notFound},
        {"delete, failed lookup",
         [nope](Project&) { return std::make_unique<CMessageDeleteFolder>(typeid(TestView), nope); }, notFound},
        {"delete, trailing backslash",
         [](Project&) { return std::make_unique<CMessageDeleteFolder>(typeid(TestView), "\\root\\Project\\A\\"); },
         notFound},
        {"select, failed lookup",
         [nope](Project&) { return std::make_unique<CMessageSelectionChangeFolder>(typeid(TestView), nope); },
         notFound},
        {"expand, failed lookup",
         [nope](Project&) { return std::make_unique<CMessageExpandFolder>(typeid(TestView), nope, true); }, notFound},
        {"create, failed lookup",
         [nope](Project&) {
             return std::make_unique<CMessageCreateFolder>(createMessage(typeid(CGenericFolder), nope, "x"));
         },
         notFound},
        {"add, failed lookup",
         [nope](Project& p) { return std::make_unique<CMessageAddFolder>(typeid(TestView), p.loose.get(), nope, "x"); },
         notFound},
        {"add link, failed lookup",
         [nope](Project& p) { return std::make_unique<CMessageFileFolderAddLink>(typeid(TestView), nope, p.extra); },
         notFound},
        {"delete link, failed lookup",
         [nope](Project& p) {
             return std::make_unique<CMessageFileFolderDeleteLink>(typeid(TestView), nope, p.linked);
         },
         notFound},
        {"delete the root", [](Project&) { return std::make_unique<CMessageDeleteFolder>(typeid(TestView), "\\root"); },
         throwsWithText<std::logic_error>("CFolderTree::destroyFolder -- the root folder cannot be deleted")},
        {"create a class the factory does not know",
         [](Project&) {
             // TestView is not a folder class, so the parent is found but the factory refuses to
             // make the child.
             return std::make_unique<CMessageCreateFolder>(createMessage(typeid(TestView), "\\root\\Project", "x"));
         },
         throwsWithText<std::out_of_range>("CFactory::createFolder -- invalid folder type specified")},
        {"add a folder that is already a child",
         [](Project& p) {
             // The unchanged description afterwards also shows that A1 was not renamed to "again"
             // before the refusal.
             return std::make_unique<CMessageAddFolder>(typeid(TestView), p.a1, "\\root\\Project\\A", "again");
         },
         throwsWithText<std::runtime_error>("IFolder::addChild >> attempt to add duplicate child")},
        {"add a folder that hangs elsewhere in the tree",
         [](Project& p) {
             // A1 hangs below A and not below B, so being a child anywhere in the tree is enough
             // for the refusal, not only being a child of the target.
             return std::make_unique<CMessageAddFolder>(typeid(TestView), p.a1, "\\root\\Project\\B", "moved");
         },
         throwsWithText<std::runtime_error>("IFolder::addChild >> attempt to add duplicate child")},
        {"add the root",
         [](Project& p) {
             // Accepting this would put the root below its own descendant and close a cycle, on
             // which any recursive walk, describe() included, would not end.
             return std::make_unique<CMessageAddFolder>(typeid(TestView), p.tree.getRoot(), "\\root\\Project\\B",
                                                        "loop");
         },
         throwsWithText<std::runtime_error>("IFolder::addChild >> attempt to add duplicate child")},
        {"add no folder",
         [](Project&) {
             return std::make_unique<CMessageAddFolder>(typeid(TestView), nullptr, "\\root\\Project", "none");
         },
         throwsWithText<std::invalid_argument>("")},
        {"add a link to a folder that is not a file folder",
         [](Project& p) {
             // A is a generic folder. The text is left empty because the wording of std::bad_cast
             // depends on the standard library.
             return std::make_unique<CMessageFileFolderAddLink>(typeid(TestView), "\\root\\Project\\A", p.extra);
         },
         throwsWithText<std::bad_cast>("")},
        {"add a link to a missing file",
         [](Project& p) {
             return std::make_unique<CMessageFileFolderAddLink>(typeid(TestView), "\\root\\Project\\Files",
                                                                (p.dir.path() / "gone").string());
         },
         throwsWithText<std::logic_error>("CFileFolder::addLink -- GetFileAttributes returned at error code")},
        {"add a link twice",
         [](Project& p) {
             return std::make_unique<CMessageFileFolderAddLink>(typeid(TestView), "\\root\\Project\\Files", p.linked);
         },
         throwsWithText<std::runtime_error>("CFileFolder::addLink -- attempt to add duplicate link")},
        {"delete a link the folder does not have",
         [](Project& p) {
             // The file `extra` exists on disk, so it is the missing link that is refused and not
             // a missing file.
             return std::make_unique<CMessageFileFolderDeleteLink>(typeid(TestView), "\\root\\Project\\Files", p.extra);
         },
         throwsWithText<std::logic_error>("CFileFolder::getIndex() -- file path not found")},
    };
}

TEST(FolderTreeTest, ARefusedMessageChangesNothingAndReachesNoObserver)
{
    for (const RefusalRow& row : refusalRows()) {
        SCOPED_TRACE(row.label);
        Project p;
        // Selects a folder directly, without a message, so that the test can see a refused message
        // leaving the selection alone while the observer's record starts empty.
        p.tree.setCurrentFolder(p.a1);
        const std::string before = describe(*p.tree.getRoot());
        const std::unique_ptr<IMessage> message = row.make(p);

        row.expectThrow([&] { p.tree.notify(*message); });

        EXPECT_EQ(describe(*p.tree.getRoot()), before);
        EXPECT_EQ(p.tree.getCurrentFolder(), p.a1);
        EXPECT_TRUE(p.observer.seen.empty());
        EXPECT_EQ(p.modifiedCount(), 0);
    }
}

TEST(FolderTreeTest, NamesThatWouldCorruptTheFileOrHideTheFolderAreRefused)
{
    // Covers the backslash, which separates path components, and control characters including
    // 0x7f. A folder named "a\b" could not be found by its path, since the lookup would search for
    // "b" below "a".
    const std::string badNames[] = {"a\tb", "a\\b", "a\nb", std::string("a\x7f"), "\\", "x\x01"};
    using MakeMessage = std::function<std::unique_ptr<IMessage>(Project&, const std::string&)>;
    struct Sender {
        const char* label;
        MakeMessage make;
        // False only for create, where an empty name is a request for a default name; rename and
        // add have no such fallback.
        bool refusesEmpty;
    };
    const Sender senders[] = {
        {"rename",
         [](Project&, const std::string& name) {
             return std::make_unique<CMessageRenameFolder>(typeid(TestView), "\\root\\Project\\A", name);
         },
         true},
        {"create",
         [](Project&, const std::string& name) {
             return std::make_unique<CMessageCreateFolder>(
                 createMessage(typeid(CGenericFolder), "\\root\\Project", name));
         },
         false},
        {"add",
         [](Project& p, const std::string& name) {
             return std::make_unique<CMessageAddFolder>(typeid(TestView), p.loose.get(), "\\root\\Project", name);
         },
         true},
    };
    for (const Sender& sender : senders) {
        std::vector<std::string> names(std::begin(badNames), std::end(badNames));
        if (sender.refusesEmpty)
            names.push_back("");
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(sender.label) + " \"" + name + "\"");
            // A new project for each name keeps an effect of one refused name from hiding in the
            // next comparison. A refused add leaves p.loose the owner, so nothing needs releasing
            // here.
            Project p;
            const std::string before = describe(*p.tree.getRoot());
            const std::unique_ptr<IMessage> message = sender.make(p, name);
            EXPECT_THROW(p.tree.notify(*message), std::invalid_argument);
            EXPECT_EQ(describe(*p.tree.getRoot()), before);
            EXPECT_TRUE(p.observer.seen.empty());
            EXPECT_EQ(p.modifiedCount(), 0);
        }
    }
}

TEST(FolderTreeTest, TheNameHelpersCheckAndBlankTheSameCharacters)
{
    // Slash, brackets, spaces and the bytes of non-ASCII letters are allowed.
    EXPECT_NO_THROW(checkFolderName("Meter 1 (Hall B) ÄÖÜ / x", false));
    EXPECT_NO_THROW(checkFolderName("", true));
    EXPECT_THROW(checkFolderName("", false), std::invalid_argument);
    // Tab, backslash, newline and 0x7f each become one space, hence the two spaces before the 1.
    // The literal is split because a hex escape takes in every hex digit that follows, so "\x7f1"
    // would be read as a single character.
    EXPECT_EQ(blankFolderNameCharacters("Flow\tTotals\\Day\n\x7f"
                                        "1"),
              "Flow Totals Day  1");
    EXPECT_EQ(blankFolderNameCharacters("Ümlaut"), "Ümlaut");
    EXPECT_EQ(blankFolderNameCharacters(""), "");
    for (int c = 0; c < 256; ++c) {
        const char character = static_cast<char>(c);
        // Computed from the int and not from the char, which may be signed: byte 0xC4 can become
        // -60 there and would wrongly fall below 0x20.
        const bool allowed = c >= 0x20 && c != 0x7f && c != '\\';
        EXPECT_EQ(isFolderNameCharacter(character), allowed) << c;
        // Whatever the byte, the blanked name must pass the check. For c = 0 the string still has
        // length 1, so it becomes one space and not an empty name, which would be refused.
        EXPECT_NO_THROW(checkFolderName(blankFolderNameCharacters(std::string(1, character)), false)) << c;
    }
}

TEST(FolderTreeTest, DeletingTheGrandparentOfTheCurrentFolderSelectsTheDeletedFoldersParent)
{
    Project p;
    p.tree.notify(CMessageSelectionChangeFolder(typeid(TestView), "\\root\\Project\\A\\A1\\A11"));
    ASSERT_EQ(p.tree.getCurrentFolder(), p.a11);

    p.tree.notify(CMessageDeleteFolder(typeid(TestView), "\\root\\Project\\A"));

    // The selection goes to the parent of the deleted folder A. Moving up one level from A11 would
    // give A1, which is deleted as well.
    ASSERT_EQ(p.tree.getCurrentFolder(), &p.project());
    // The current folder is read after the delete: ASan sees any freed one.
    EXPECT_EQ(IFolder::getPath(p.tree.getCurrentFolder()), "\\root\\Project");
}

TEST(FolderTreeTest, DeletingTheCurrentFolderItselfSelectsItsParent)
{
    Project p;
    p.tree.setCurrentFolder(p.a1);
    p.tree.notify(CMessageDeleteFolder(typeid(TestView), "\\root\\Project\\A\\A1"));
    EXPECT_EQ(p.tree.getCurrentFolder(), p.a);
    EXPECT_EQ(p.tree.getCurrentFolder()->getName(), "A");
}

TEST(FolderTreeTest, DeletingAnotherSubtreeKeepsTheCurrentFolder)
{
    Project p;
    p.tree.setCurrentFolder(p.b);
    p.tree.notify(CMessageDeleteFolder(typeid(TestView), "\\root\\Project\\A"));
    EXPECT_EQ(p.tree.getCurrentFolder(), p.b);
    EXPECT_EQ(p.tree.getCurrentFolder()->getName(), "B");
}

// Called directly, destroyFolder() moves the selection out of the subtree but neither calls
// observers nor marks the document; those effects belong to notify().
TEST(FolderTreeTest, DestroyFolderMovesTheCurrentFolderOutAndRefusesTheRoot)
{
    Project p;
    p.tree.setCurrentFolder(p.a11);
    p.tree.destroyFolder(p.a1);
    EXPECT_EQ(p.tree.getCurrentFolder(), p.a);
    EXPECT_TRUE(p.observer.seen.empty());
    EXPECT_EQ(p.modifiedCount(), 0);

    EXPECT_THROW(p.tree.destroyFolder(p.tree.getRoot()), std::logic_error);
    CGenericFolder outside;
    // This folder has no parent in the tree and lives on the stack, so the tree must refuse it and
    // not delete it.
    EXPECT_THROW(p.tree.destroyFolder(&outside), std::logic_error);
    // Searching for "A1" covers A11 as well, because its name contains the same text.
    EXPECT_EQ(describe(*p.tree.getRoot()).find("A1"), std::string::npos);
}

TEST(FolderTreeTest, AThrowingObserverDoesNotStopTheOthers)
{
    Project p;
    // Three observers in ascending addresses; the middle one throws.
    RecordingObserver observers[3];
    observers[1].throwOnUpdate = true;
    for (RecordingObserver& observer : observers)
        p.tree.attach(&observer);

    // The exception of the middle observer stays inside notify(): the sender does not see it, and
    // the observers after it are still called.
    EXPECT_NO_THROW(p.tree.notify(CMessageExpandFolder(typeid(TestView), "\\root\\Project\\A", true)));

    EXPECT_TRUE(p.a->isExpanded());
    EXPECT_EQ(p.observer.seen.size(), 1u);
    for (const RecordingObserver& observer : observers)
        EXPECT_EQ(observer.seen.size(), 1u);
    // The array is declared after the project and therefore destroyed first, so the observers are
    // detached while both still exist.
    for (RecordingObserver& observer : observers)
        p.tree.detach(&observer);
}

TEST(FolderTreeTest, AttachingTwiceCallsOnceAndDetachingAStrangerThrows)
{
    Project p;
    // The fixture has already attached this observer; the second attach is accepted but adds no
    // second entry, so one message gives one record.
    p.tree.attach(&p.observer);
    EXPECT_EQ(p.tree.getObserverCount(), 1u);
    p.tree.notify(CMessageUpdateFolder(typeid(TestView)));
    EXPECT_EQ(p.observer.seen.size(), 1u);

    RecordingObserver stranger;
    try {
        p.tree.detach(&stranger);
        FAIL() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "CFolderTreeSubject::detach -- Observer not found");
    }
    EXPECT_EQ(p.tree.getObserverCount(), 1u);

    p.tree.detach(&p.observer);
    p.tree.notify(CMessageUpdateFolder(typeid(TestView)));
    // Still the single record from before the detach, so the second message did not arrive.
    EXPECT_EQ(p.observer.seen.size(), 1u);
    EXPECT_THROW(p.tree.detach(&p.observer), std::logic_error);
    EXPECT_THROW(p.tree.attach(nullptr), std::invalid_argument);
}

TEST(FolderTreeTest, CreateWithAnEmptyNameTakesTheFirstFreeDefaultName)
{
    Project p;
    p.create(typeid(CGenericFolder), "\\root\\Project\\B", "folder 1");
    p.create(typeid(CGenericFolder), "\\root\\Project\\B", "Folder 2");
    // Restarts the default names at 1, so the search has to pass over both names in use. "Folder
    // 2" blocks "folder 2" because case is ignored, which leaves "folder 3".
    resetDefaultNames();

    p.tree.notify(createMessage(typeid(CGenericFolder), "\\root\\Project\\B", ""));

    EXPECT_EQ(p.b->getChildren().back()->getName(), "folder 3");
    ASSERT_EQ(p.observer.seen.size(), 1u);
    // The request carried an empty name; the observer is told the name that was chosen.
    EXPECT_EQ(p.observer.seen[0].createdName, "folder 3");
}

TEST(FolderTreeTest, SiblingsMayShareANameThroughCreateRenameAndAdd)
{
    Project p;
    p.tree.notify(createMessage(typeid(CGenericFolder), "\\root\\Project", "a"));
    p.tree.notify(CMessageRenameFolder(typeid(TestView), "\\root\\Project\\B", "A"));
    // Kept as a plain pointer because p.loose stays the owner until notify() has returned; only
    // then is it released to the tree.
    IFolder* added = p.loose.get();
    p.tree.notify(CMessageAddFolder(typeid(TestView), added, "\\root\\Project", "A"));
    p.loose.release();

    std::size_t named = 0;
    for (const IFolder* child : p.project().getChildren())
        named += equalsIgnoreCase(child->getName(), "A") ? 1 : 0;
    // The four are the original A, the created "a", the renamed B and the added folder. The first
    // was there from the start, so only three changes mark the document.
    EXPECT_EQ(named, 4u);
    EXPECT_EQ(p.modifiedCount(), 3);
    // Lookups find the first of them.
    EXPECT_EQ(p.tree.findFolder("\\root\\Project\\a"), p.a);
}

} // namespace
} // namespace gui

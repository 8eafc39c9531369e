// The document as a target of the program's command router: its commands
// and the delete visitor's reach real actions, enabled and checked as the
// document says.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "command_ids.h"
#include "command_router.h"
#include "document.h"
#include "generic_folder.h"
#include "memory_settings_store.h"
#include "message_create_folder.h"
#include "new_folder_visitor.h"
#include "scripted_message_service.h"
#include "settings_store.h"

namespace {

// Runs document commands through a command router and its QActions, with settings and messages
// kept in test doubles. Triggering an action sends its command to the router's targets, while
// updateActions asks those targets for the enabled and checked state, so the tests call it before
// they look at an action. The fixture installs both services before it creates the document and
// removes them after the document is gone. One test puts a second target before the document to
// supply the state of the "New" commands.
class DocumentCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui::setSettingsStore(settings);
        gui::setMessageService(messages);
        document = std::make_unique<gui::CQuenfoldDoc>();
        document->onNewDocument();
        router.setTargets({document.get()});
    }
    void TearDown() override
    {
        // The router was given a plain pointer to the document, so the targets are emptied before
        // the document is destroyed.
        router.setTargets({});
        document.reset();
        gui::setMessageService(nullptr);
        gui::setSettingsStore(nullptr);
    }

    std::shared_ptr<gui::CMemorySettingsStore> settings = std::make_shared<gui::CMemorySettingsStore>();
    std::shared_ptr<testing_support::CScriptedMessageService> messages =
        std::make_shared<testing_support::CScriptedMessageService>();
    std::unique_ptr<gui::CQuenfoldDoc> document;
    gui::CCommandRouter router;
};

TEST_F(DocumentCommands, InlineEditListenersHearEachSwitchUntilRemoved)
{
    std::vector<bool> heard;
    int owner = 0;
    // The address of owner serves only as the key under which the listener is later removed; its
    // value is not used.
    document->addInlineEditListener(&owner, [&heard](bool inlineEdit) { heard.push_back(inlineEdit); });
    QAction* inlineEdit = router.action(gui::cmd::kInlineEdit, "Inline Edit");
    inlineEdit->trigger();
    inlineEdit->trigger();
    // Inline edit starts switched on, so the first two triggers report false and true. The third
    // would report false again, but by then the listener is gone.
    document->removeInlineEditListener(&owner);
    inlineEdit->trigger();
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

TEST_F(DocumentCommands, InlineEditTriggeredTwiceLeavesFlagCheckMarkAndSettingAsBefore)
{
    QAction* inlineEdit = router.action(gui::cmd::kInlineEdit, "Inline Edit");
    router.updateActions();
    ASSERT_TRUE(inlineEdit->isEnabled());
    EXPECT_TRUE(inlineEdit->isChecked());

    inlineEdit->trigger();
    router.updateActions();
    EXPECT_FALSE(document->isInlineEdit());
    EXPECT_FALSE(inlineEdit->isChecked());
    // The default of -1 tells a setting that was not written from a stored 0.
    EXPECT_EQ(settings->getProfileInt("Options", "Inline Edit", -1), 0);

    inlineEdit->trigger();
    router.updateActions();
    EXPECT_TRUE(document->isInlineEdit());
    EXPECT_TRUE(inlineEdit->isChecked());
    EXPECT_EQ(settings->getProfileInt("Options", "Inline Edit", -1), 1);
}

TEST_F(DocumentCommands, DeleteFollowsTheVisitedFolderAndUndoStaysDisabled)
{
    QAction* remove = router.action(gui::cmd::kDelete, "Delete");
    QAction* undo = router.action(gui::cmd::kEditUndo, "Undo");
    auto& tree = document->getFolderTree();
    tree.notify(gui::CMessageCreateFolder(typeid(DocumentCommands), typeid(gui::CGenericFolder), "\\root\\Project",
                                          "Plant", persona::CParameterGroup(-1)));

    // Visiting a folder decides what Delete refers to; for the project folder the command stays
    // disabled.
    document->visitFolder(tree.findFolder("\\root\\Project"));
    router.updateActions();
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(undo->isEnabled());

    document->visitFolder(tree.findFolder("\\root\\Project\\Plant"));
    router.updateActions();
    ASSERT_TRUE(remove->isEnabled());
    EXPECT_TRUE(router.run(gui::cmd::kDelete));
    EXPECT_EQ(tree.findFolder("\\root\\Project")->getChildren().size(), 0u);
    // Deleting the current folder makes its parent current, here the project folder, which is why
    // Delete is disabled again after the next update.
    EXPECT_EQ(tree.getCurrentFolder(), tree.findFolder("\\root\\Project"));
    router.updateActions();
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_TRUE(messages->shown().empty());
}

// Offers the "New" popup's commands for the current folder, as the tree's
// context menu does.
class NewPopupOffer : public gui::ICommandTarget {
public:
    explicit NewPopupOffer(gui::CFolderTree& tree) : tree_(tree) {}
    bool onCommand(gui::CommandId) override { return false; }
    // Answers only for ids found in the popup of the current folder, enabling them unless the
    // visitor says "New" is greyed. With no current folder, or an id outside the popup, it returns
    // false and leaves the state untouched.
    bool onUpdateCommand(gui::CommandId id, gui::CCommandState& state) override
    {
        gui::IFolder* folder = tree_.getCurrentFolder();
        if (folder == nullptr)
            return false;
        gui::CNewFolderVisitor visitor;
        folder->accept(visitor);
        for (const gui::CMenuItem& item : visitor.getPopup()) {
            if (!item.separator && item.id == id) {
                state.enable(!visitor.isNewGreyed());
                return true;
            }
        }
        return false;
    }

private:
    gui::CFolderTree& tree_;
};

// New > Device Folder goes one level deeper each time, until the next
// folder would lie deeper than a project file takes: then the user is told
// and the tree stays one that saves.
TEST_F(DocumentCommands, ANewFolderDeeperThanASaveTakesIsRefusedWithAMessage)
{
    // Answers the refusal without scripting it first, so its number and text can be checked
    // afterwards.
    messages->answerAll(gui::MessageAnswer::Ok);
    gui::CFolderTree& tree = document->getFolderTree();
    NewPopupOffer offer(tree);
    // The offer supplies the enabled state but declines onCommand, so the document carries out the
    // command.
    router.setTargets({&offer, document.get()});
    QAction* newFolder = router.action(gui::cmd::kNewDeviceFolder, "Device Folder");
    // The project folder is level 1; each new folder becomes current.
    for (int level = 2; level <= 128; ++level) {
        // One folder is added per pass: at level 2 it goes below the project folder, and after the
        // pass for level 128 the current folder lies at level 128. The 127 passes stay within the
        // limit, so no message may appear.
        newFolder->trigger();
        gui::IFolder* current = tree.getCurrentFolder();
        ASSERT_EQ(current->getChildren().size(), 1u) << "level " << level;
        tree.setCurrentFolder(current->getChildren().front());
    }
    ASSERT_TRUE(messages->shown().empty()) << messages->shown().front().text;

    gui::IFolder* deepest = tree.getCurrentFolder();
    // This would be level 129, the first one refused.
    newFolder->trigger();
    EXPECT_TRUE(deepest->getChildren().empty());
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text,
              "Folders nested deeper than 128 levels cannot be saved: no folder was added here.");

    QTemporaryDir directory;
    ASSERT_TRUE(document->onSaveDocument(directory.filePath("deep.cvz").toStdString()));
    // Still only the refusal: saving the deepest permitted tree adds no message of its own.
    EXPECT_EQ(messages->shown().size(), 1u);
}

} // namespace

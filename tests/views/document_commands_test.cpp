// The document as a target of the program's command router: its commands
// and the delete visitor's reach real actions, enabled and checked as the
// document says.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <memory>
#include <vector>

#include "command_ids.h"
#include "command_router.h"
#include "document.h"
#include "generic_folder.h"
#include "memory_settings_store.h"
#include "message_create_folder.h"
#include "scripted_message_service.h"
#include "settings_store.h"

namespace {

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
    document->addInlineEditListener(&owner, [&heard](bool inlineEdit) { heard.push_back(inlineEdit); });
    QAction* inlineEdit = router.action(gui::cmd::kInlineEdit, "Inline Edit");
    inlineEdit->trigger();
    inlineEdit->trigger();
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

    document->visitFolder(tree.findFolder("\\root\\Project"));
    router.updateActions();
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(undo->isEnabled());

    document->visitFolder(tree.findFolder("\\root\\Project\\Plant"));
    router.updateActions();
    ASSERT_TRUE(remove->isEnabled());
    EXPECT_TRUE(router.run(gui::cmd::kDelete));
    EXPECT_EQ(tree.findFolder("\\root\\Project")->getChildren().size(), 0u);
    EXPECT_EQ(tree.getCurrentFolder(), tree.findFolder("\\root\\Project"));
    router.updateActions();
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_TRUE(messages->shown().empty());
}

} // namespace

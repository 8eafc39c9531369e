/*
 * Checks the message box service, the file dialog service and the command handler that handles
 * nothing. The tests install a scripted service, call the same gui functions a caller would use,
 * then look at what the script recorded. The installed service is shared by the whole process, so
 * a test sets it to null again before its last checks or at its end. With null installed, boxes
 * and dialogs are answered as if the user had dismissed them.
 */
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "command_target.h"
#include "file_dialog_service.h"
#include "message_service.h"
#include "scripted_file_dialog_service.h"
#include "scripted_message_service.h"

namespace {

using gui::MessageAnswer;
using gui::MessageButtons;

TEST(MessageServiceTest, DismissingABoxAnswersItsSafestButton)
{
    const std::pair<MessageButtons, MessageAnswer> cases[] = {
        {MessageButtons::Ok, MessageAnswer::Ok},
        {MessageButtons::OkCancel, MessageAnswer::Cancel},
        {MessageButtons::YesNo, MessageAnswer::No},
        {MessageButtons::YesNoCancel, MessageAnswer::Cancel},
        {MessageButtons::RetryCancel, MessageAnswer::Cancel},
    };
    // Removes any service so that showMessage takes the same answer as dismissAnswer. YesNo has no
    // Cancel button, which is why its row expects No.
    gui::setMessageService(nullptr);
    for (const auto& [buttons, answer] : cases) {
        EXPECT_EQ(gui::dismissAnswer(buttons), answer);
        // With no service installed nobody can answer: the box counts as dismissed.
        EXPECT_EQ(gui::showMessage("Delete anyway?", gui::MessageIcon::Question, buttons), answer);
    }
}

TEST(MessageServiceTest, InstalledServiceGetsEveryBoxUntilReset)
{
    auto script = std::make_shared<testing_support::CScriptedMessageService>();
    gui::setMessageService(script);
    script->expect("not empty", MessageAnswer::Yes);
    EXPECT_EQ(gui::showMessage("This folder is not empty. Delete anyway?", gui::MessageIcon::Warning,
                               MessageButtons::YesNo, "Delete folder..."),
              MessageAnswer::Yes);
    ASSERT_EQ(script->shown().size(), 1u);
    EXPECT_EQ(script->shown()[0].caption, "Delete folder...");
    EXPECT_EQ(script->shown()[0].icon, gui::MessageIcon::Warning);

    gui::setMessageService(nullptr);
    EXPECT_EQ(gui::showMessage("after reset", gui::MessageIcon::None, MessageButtons::YesNo), MessageAnswer::No);
    // Still 1: the box shown after the reset was answered without the script, which stays alive
    // here through the test's own pointer.
    EXPECT_EQ(script->shown().size(), 1u);
}

TEST(MessageServiceTest, ScriptedServiceFailsTheTestOnAnUnexpectedBox)
{
    testing_support::CScriptedMessageService script;
    EXPECT_NONFATAL_FAILURE(script.showMessage("surprise", "", gui::MessageIcon::None, MessageButtons::Ok),
                            "unexpected message box");
    script.expect("first", MessageAnswer::Yes);
    // The queued answer is for a text with "first", so "second" must report a mismatch and still
    // return No. The inner EXPECT_EQ guards that answer: a wrong one would add a second failure,
    // and the outer macro accepts exactly one.
    EXPECT_NONFATAL_FAILURE(
        EXPECT_EQ(script.showMessage("second", "", gui::MessageIcon::None, MessageButtons::YesNo), MessageAnswer::No),
        "does not contain");
}

TEST(FileDialogServiceTest, DefaultCancelsAndScriptAnswersInOrder)
{
    gui::setFileDialogService(nullptr);
    EXPECT_FALSE(gui::fileDialogService()->getSaveFileName({"Export", "Text Document (*.txt)|*.txt||", "txt", ""}));

    auto script = std::make_shared<testing_support::CScriptedFileDialogService>();
    gui::setFileDialogService(script);
    script->expectOpen("/tmp/a.qpj");
    // An empty optional scripts a cancelled dialog, seen below as a missing file name.
    script->expectSave(std::nullopt);
    EXPECT_EQ(gui::fileDialogService()->getOpenFileName({"Open", "", "", ""}), "/tmp/a.qpj");
    EXPECT_FALSE(gui::fileDialogService()->getSaveFileName({"Save", "", "txt", ""}));
    EXPECT_EQ(script->pending(), 0u);
    ASSERT_EQ(script->requests().size(), 2u);
    EXPECT_EQ(script->requests()[1].defaultExtension, "txt");
    gui::setFileDialogService(nullptr);
}

TEST(CommandTargetTest, NullHandlerDeclinesAndLeavesTheStateAlone)
{
    gui::CNullCommandHandler handler;
    gui::CCommandState state;
    // Both flags are set first so that a handler touching either would be noticed.
    state.enable(false);
    state.setCheck();
    EXPECT_FALSE(handler.onCommand(32819));
    EXPECT_FALSE(handler.onUpdateCommand(32819, state));
    EXPECT_FALSE(state.enabled);
    EXPECT_TRUE(state.checked);

    gui::CCommandState radio;
    radio.setRadio(true);
    EXPECT_TRUE(radio.radio);
    EXPECT_TRUE(radio.checked);
}

} // namespace

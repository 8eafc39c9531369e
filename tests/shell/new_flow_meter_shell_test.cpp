// The application fills the document's hook for New > Flow Meter: the
// command runs with the application's persona manager, its dialog over the
// main window.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "command_ids.h"
#include "document.h"
#include "gui_test_helpers.h"
#include "message_service.h"
#include "new_flow_meter_dlg.h"
#include "scripted_message_service.h"
#include "shell_test_support.h"

namespace {

TEST(NewFlowMeterShellTest, TheDocumentsNewFlowMeterOpensTheDialogOverTheMainWindow)
{
    // This start claims no single instance and starts no sibling, so the test can run beside a
    // real program.
    auto app = shell_test::startApp(shell_test::quietOptions(), {"-Embedding"});
    ASSERT_NE(app, nullptr);
    app->loadPersonaManager();
    auto messages = std::make_shared<testing_support::CScriptedMessageService>();
    messages->answerAll(gui::MessageAnswer::Ok);
    gui::setMessageService(messages);

    bool opened = false;
    // Set before the command runs, because onCommand is expected to return only after the modal
    // dialog has closed; the click on Cancel lets it go on.
    testing_support::onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<gui::CNewFlowMeterDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        opened = true;
        EXPECT_EQ(dialog->windowTitle(), "New Flow Meter");
        EXPECT_EQ(dialog->parentWidget(), app->mainWindow());
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    EXPECT_TRUE(gui::getDocument().onCommand(gui::cmd::kNewFlowMeter));
    // The ASSERT in the callback leaves only the callback, so this flag tells whether a dialog of
    // the right type came up.
    EXPECT_TRUE(opened);
    // The application goes first, so a message during its shutdown still meets the scripted
    // service.
    app.reset();
    gui::setMessageService(nullptr);
}

} // namespace

// The command router: one action per command id, states asked from a chain
// of targets on menu show and once after each batch of events that can change
// them, commands run by the first target that handles them, a failing handler
// shown in an error box.

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "command_ids.h"
#include "command_router.h"
#include "command_update.h"
#include "gui_test_helpers.h"
#include "scripted_message_service.h"

namespace {

/// A target that handles the ids it has a state for; counts what it runs.
class Target : public gui::ICommandTarget {
public:
    // Returning false passes the id on to the next target of the chain; true ends the search.
    bool onCommand(gui::CommandId id) override
    {
        if (!states.contains(id))
            return false;
        // Throws before the count goes up, so a failed command does not appear in runs.
        if (id == throwingId)
            throw std::runtime_error("CTarget::OnCommand -- the folder is gone");
        ++runs[id];
        return true;
    }
    // Copies the prepared answer over the router's state. Only ids with an answer raise the
    // counter, so with a single id in states, updates equals the number of times the router asked.
    bool onUpdateCommand(gui::CommandId id, gui::CCommandState& state) override
    {
        const auto found = states.find(id);
        if (found == states.end())
            return false;
        ++updates;
        state = found->second;
        return true;
    }

    // Its keys decide which ids this target handles at all; an entry that is disabled still counts
    // as handled.
    std::map<gui::CommandId, gui::CCommandState> states;
    int updates = 0;
    // Reading it with [] adds a zero entry, so a test that wants to see it empty must not index it
    // first.
    std::map<gui::CommandId, int> runs;
    gui::CommandId throwingId = 0;
};

gui::CCommandState state(bool enabled, bool checked = false)
{
    gui::CCommandState result;
    result.enable(enabled);
    result.setCheck(checked);
    return result;
}

TEST(CommandRouterTest, OneActionPerIdKeepsItsFirstText)
{
    gui::CCommandRouter router;
    QAction* copy = router.action(gui::cmd::kCopy, "Copy");
    // The second request returns the existing action and ignores the new text.
    EXPECT_EQ(router.action(gui::cmd::kCopy, "Copy Params"), copy);
    EXPECT_EQ(copy->text(), "Copy");
    EXPECT_NE(router.action(gui::cmd::kPaste, "Paste"), copy);
    // An action made without a text takes the first one offered later.
    QAction* print = router.action(gui::cmd::kPrintProjectButton);
    EXPECT_EQ(router.action(gui::cmd::kPrintProjectButton, "Print project"), print);
    EXPECT_EQ(print->text(), "Print project");
}

TEST(CommandRouterTest, TheFirstTargetOfTheChainThatHandlesAnIdDecides)
{
    Target view;
    Target document;
    // The view and the document disagree about Copy on purpose: the view comes first in the chain
    // and its "disabled" is final, while Inline Edit passes through to the document.
    view.states[gui::cmd::kCopy] = state(false);
    document.states[gui::cmd::kCopy] = state(true);
    document.states[gui::cmd::kInlineEdit] = state(true, true);
    gui::CCommandRouter router;
    router.setTargets({&view, &document});
    QAction* copy = router.action(gui::cmd::kCopy, "Copy");
    QAction* inlineEdit = router.action(gui::cmd::kInlineEdit, "Inline Edit");
    // No event has been processed yet, so the state must have been asked when the action was made.
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_TRUE(inlineEdit->isEnabled());
    EXPECT_TRUE(inlineEdit->isChecked());
    // run() refuses a disabled command and does not look for another target that would allow it.
    EXPECT_FALSE(router.run(gui::cmd::kCopy));
    EXPECT_EQ(document.runs[gui::cmd::kCopy], 0);
    EXPECT_TRUE(router.run(gui::cmd::kInlineEdit));
    EXPECT_EQ(document.runs[gui::cmd::kInlineEdit], 1);
}

TEST(CommandRouterTest, AnIdNoTargetHandlesIsDisabledAndNeverRuns)
{
    Target document;
    document.states[gui::cmd::kCopy] = state(true);
    gui::CCommandRouter router;
    router.setTargets({&document});
    QAction* sort = router.action(gui::cmd::kSortAscending, "Sort Ascending");
    EXPECT_FALSE(sort->isEnabled());
    // Qt ignores a trigger on a disabled action, so the router's own refusal is tested separately
    // through run().
    sort->trigger();
    EXPECT_FALSE(router.run(gui::cmd::kSortAscending));
    EXPECT_TRUE(document.runs.empty());
}

TEST(CommandRouterTest, TheMenuFollowsTheTargetEachTimeItShows)
{
    Target view;
    view.states[gui::cmd::kReadFromDevice] = state(true);
    gui::CCommandRouter router;
    router.setTargets({&view});
    QMenu menu;
    menu.addAction(router.action(gui::cmd::kReadFromDevice, "Read from Device"));
    QAction* largeIcons = router.action(gui::cmd::kViewLargeIcons, "Large Icons");
    menu.addAction(largeIcons);
    router.watchMenu(&menu);

    struct Showing {
        bool readEnabled;
        bool radioOn;
        std::string text;
    };
    // Traced in order: the first showing replaces the text by "Read from Meter", the second gives
    // no text and must bring back "Read from Device", and the third replaces it again. A router
    // that forgot the original text would fail at the second.
    for (const Showing& s :
         {Showing{false, true, "Read from Meter"}, Showing{true, false, ""}, Showing{false, false, "Reading..."}}) {
        // Assigns a whole new state, which also removes the text set in the previous round.
        view.states[gui::cmd::kReadFromDevice] = state(s.readEnabled);
        if (!s.text.empty())
            view.states[gui::cmd::kReadFromDevice].setText(s.text);
        view.states[gui::cmd::kViewLargeIcons] = gui::CCommandState{};
        view.states[gui::cmd::kViewLargeIcons].setRadio(s.radioOn);
        // No event is processed between the change and the showing: only
        // the menu's own update can bring the actions up to date.
        menu.popup(QPoint(10, 10));
        QAction* read = menu.actions().at(0);
        EXPECT_EQ(read->isEnabled(), s.readEnabled);
        EXPECT_EQ(read->text().toStdString(), s.text.empty() ? "Read from Device" : s.text);
        // The action was made as a plain one; setting a radio state, on or off, is what makes it
        // checkable and puts it in an exclusive group.
        EXPECT_TRUE(largeIcons->isCheckable());
        EXPECT_EQ(largeIcons->isChecked(), s.radioOn);
        ASSERT_NE(largeIcons->actionGroup(), nullptr);
        EXPECT_TRUE(largeIcons->actionGroup()->isExclusive());
        testing_support::saveScreenshot(&menu, "command_menu");
        // The menu must be closed so that the next popup counts as a new showing.
        menu.hide();
    }
}

TEST(CommandRouterTest, OneUpdateFollowsEachBatchOfEventsAndNoneWhileNothingHappens)
{
    Target document;
    document.states[gui::cmd::kPaste] = state(false);
    gui::CCommandRouter router;
    router.setTargets({&document});
    QMainWindow window;
    QToolBar* toolbar = window.addToolBar("Standard");
    toolbar->addAction(router.action(gui::cmd::kPaste, "Paste"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(router.action(gui::cmd::kPaste)));
    ASSERT_NE(button, nullptr);
    // Lets the events of the first showing run out, so that the count taken below is not raised by
    // a late update.
    QTest::qWait(50);
    EXPECT_FALSE(button->isEnabled());

    // Nothing happens: nothing is asked, even when the answer would differ.
    document.states[gui::cmd::kPaste] = state(true);
    const int idleFrom = document.updates;
    QTest::qWait(300);
    EXPECT_EQ(document.updates, idleFrom);
    EXPECT_FALSE(button->isEnabled());

    // The model says that states may have changed, three times in one batch:
    // one update, at the next turn of the event loop.
    gui::requestCommandUpdate();
    gui::requestCommandUpdate();
    gui::requestCommandUpdate();
    // The request only schedules an update; the old state stays until events are processed.
    EXPECT_FALSE(button->isEnabled());
    QCoreApplication::processEvents();
    EXPECT_TRUE(button->isEnabled());
    // The target knows one id, so one more question means one update for the three requests.
    EXPECT_EQ(document.updates, idleFrom + 1);

    // Input: a key pressed and released in the window.
    document.states[gui::cmd::kPaste] = state(false);
    // This sends a press and a release, two events, yet again one update is expected.
    QTest::keyClick(&window, Qt::Key_A);
    QCoreApplication::processEvents();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(document.updates, idleFrom + 2);
    // The router's remembered answer must be the one the button shows.
    EXPECT_EQ(router.answerOf(gui::cmd::kPaste).enabled, button->isEnabled());
}

TEST(CommandRouterTest, OnlyTheRouterMadeLastIsToldOfModelChanges)
{
    Target document;
    document.states[gui::cmd::kPaste] = state(false);
    // Held by pointer and made first, so it is still alive after the second router, made later in
    // the inner scope, has gone.
    auto first = std::make_unique<gui::CCommandRouter>();
    first->setTargets({&document});
    QAction* firstPaste = first->action(gui::cmd::kPaste, "Paste");
    {
        gui::CCommandRouter second;
        second.setTargets({&document});
        document.states[gui::cmd::kPaste] = state(true);
        gui::requestCommandUpdate();
        QCoreApplication::processEvents();
        EXPECT_TRUE(second.action(gui::cmd::kPaste)->isEnabled());
        // This action was made while Paste was disabled, and only an update of its own router
        // could enable it. That it stays disabled shows the request did not reach the first
        // router, although its target now says enabled.
        EXPECT_FALSE(firstPaste->isEnabled());
    }
    // The router made last is gone: nobody is told, and nothing fails.
    gui::requestCommandUpdate();
    QCoreApplication::processEvents();
    // The first router does not take over again when the last one is destroyed.
    EXPECT_FALSE(firstPaste->isEnabled());
}

TEST(CommandRouterTest, AThrowingHandlerBecomesAnErrorBox)
{
    Target document;
    document.states[gui::cmd::kDelete] = state(true);
    document.throwingId = gui::cmd::kDelete;
    gui::CCommandRouter router;
    router.setTargets({&document});
    auto messages = std::make_shared<testing_support::CScriptedMessageService>();
    // The expected text must be registered before the command runs, because the box is answered
    // while the trigger is still being processed.
    messages->expect("CTarget::OnCommand -- the folder is gone");
    gui::setMessageService(messages);
    // Goes through the action, as a menu click would. The exception has to be caught on the
    // router's side, since Qt does not support exceptions passing through its signal handling.
    router.action(gui::cmd::kDelete, "Delete")->trigger();
    // Removed before the assertions, so that a failing one cannot leave the scripted service in
    // place for later tests.
    gui::setMessageService(nullptr);
    EXPECT_EQ(messages->pending(), 0U);
    ASSERT_EQ(messages->shown().size(), 1U);
    EXPECT_EQ(messages->shown()[0].icon, gui::MessageIcon::Error);
}

TEST(CommandRouterTest, AThrowingUpdateDisablesItsCommand)
{
    class Throwing : public gui::ICommandTarget {
    public:
        bool onCommand(gui::CommandId) override { return true; }
        // Throws an int, which a handler for std::exception would miss, so the router has to catch
        // everything.
        bool onUpdateCommand(gui::CommandId, gui::CCommandState&) override { throw 0; }
    } target;
    gui::CCommandRouter router;
    router.setTargets({&target});
    EXPECT_FALSE(router.action(gui::cmd::kRename, "Rename")->isEnabled());
    // The target would accept any command; the refusal comes only from the failed update.
    EXPECT_FALSE(router.run(gui::cmd::kRename));
}

TEST(CommandRouterTest, CtrlCInAFocusedTableRunsTheCopyCommand)
{
    Target window;
    window.states[gui::cmd::kCopy] = state(true);
    gui::CCommandRouter router;
    router.setTargets({&window});
    QMainWindow frame;
    QAction* copy = router.action(gui::cmd::kCopy, "Copy");
    copy->setShortcut(QKeySequence::Copy);
    // A shortcut works only for an action that belongs to a widget; here it becomes active for the
    // whole window.
    frame.addAction(copy);
    auto* table = new QTableWidget(3, 3);
    table->setItem(1, 1, new QTableWidgetItem("42"));
    frame.setCentralWidget(table);
    frame.show();
    frame.activateWindow();
    // Qt delivers shortcuts only in the active window, so without this the key press below could
    // prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    table->setFocus();
    table->setCurrentCell(1, 1);
    // A table view has its own handling of the copy key. The count of one shows that the window's
    // shortcut goes first even when the table has the focus.
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(window.runs[gui::cmd::kCopy], 1);
    testing_support::saveScreenshot(&frame, "command_table_copy");
}

} // namespace

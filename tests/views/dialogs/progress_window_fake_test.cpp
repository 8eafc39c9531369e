// The fake progress window of the tests must answer as the dialog does: the
// same script runs on both and must leave both in the same state.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <string>

#include "fake_progress_window.h"
#include "memory_settings_store.h"
#include "progress_dlg.h"

namespace {

// What a script leaves behind, as far as an owner can see it. The defaulted comparison covers each
// field, so one added later is compared as well.
struct Outcome {
    bool stopRequested;
    bool closed;
    int closedNotices;
    bool settingWritten;
    bool operator==(const Outcome&) const = default;
};

// A window together with the way to press its button, which IProgressWindow itself does not offer
// to the script. pressButton holds a plain pointer into the window and may be called only while
// the window lives.
struct Window {
    std::unique_ptr<gui::IProgressWindow> window;
    std::function<void()> pressButton;
};

Window makeDialog()
{
    auto dialog = std::make_unique<gui::CProgressDlg>();
    // Taken before the move; moving the unique_ptr does not move the dialog, so the pointer stays
    // good.
    gui::CProgressDlg* raw = dialog.get();
    return {std::move(dialog),
            [raw] { QTest::mouseClick(raw->findChild<QPushButton*>(QStringLiteral("stopButton")), Qt::LeftButton); }};
}

Window makeFake()
{
    auto fake = std::make_unique<testing_support::CFakeProgressWindow>();
    testing_support::CFakeProgressWindow* raw = fake.get();
    return {std::move(fake), [raw] { raw->pressButton(); }};
}

enum class Step {
    Press,
    Finish,
    CloseIfWanted
};

// Runs one script on a window from the given maker. The store is installed before the window is
// made, so the user's choice is already there, and it is removed at the end because it is global.
Outcome run(const std::function<Window()>& make, bool closeWhenFinished, const std::vector<Step>& steps)
{
    auto settings = std::make_shared<gui::CMemorySettingsStore>();
    if (closeWhenFinished)
        settings->writeProfileInt("Progress Dlg", "Close when finished", 1);
    gui::setSettingsStore(settings);
    Window w = make();
    int notices = 0;
    w.window->setClosedHandler([&notices] { ++notices; });
    EXPECT_TRUE(w.window->create());
    // A "written" mark is what a fresh store would not hold.
    settings->writeProfileInt("Progress Dlg", "Close when finished", closeWhenFinished ? 11 : 10);
    for (Step step : steps) {
        if (step == Step::Press)
            w.pressButton();
        else if (step == Step::Finish)
            w.window->finish();
        else
            w.window->closeIfWanted();
    }
    const int stored = settings->getProfileInt("Progress Dlg", "Close when finished", -1);
    // The missing-entry default -1 would count as written too, but the mark above guarantees an
    // entry.
    Outcome outcome{w.window->isStopRequested(), w.window->isClosed(), notices, stored < 10};
    gui::setSettingsStore(nullptr);
    return outcome;
}

TEST(ProgressWindowFake, AnswersAsTheDialogDoes)
{
    struct Case {
        const char* name;
        bool closeWhenFinished;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"stop", false, {Step::Press}},
        {"stop and done", false, {Step::Press, Step::Press}},
        {"finish", false, {Step::Finish}},
        {"finish, then done", false, {Step::Finish, Step::Press}},
        {"finish closing", true, {Step::Finish}},
        {"close if wanted, not wanted", false, {Step::Press, Step::CloseIfWanted}},
        {"close if wanted while running", true, {Step::CloseIfWanted}},
        {"close if wanted twice", true, {Step::CloseIfWanted, Step::CloseIfWanted, Step::Finish}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome dialog = run(makeDialog, c.closeWhenFinished, c.steps);
        const Outcome fake = run(makeFake, c.closeWhenFinished, c.steps);
        // The dialog sets the standard here: no outcome is spelled out, the fake just has to match
        // it.
        EXPECT_EQ(dialog, fake);
    }
    // The script is not idle: some cases stop, some close, some write.
    const Outcome closing = run(makeDialog, true, {Step::Finish});
    EXPECT_TRUE(closing.closed && closing.settingWritten && !closing.stopRequested && closing.closedNotices == 1);
}

TEST(ProgressWindowFake, DetachOfAnUnknownObserverThrowsAsTheDialog)
{
    testing_support::CFakeProgressWindow fake;
    gui::CProgressDlg dialog;
    // The casts give both objects one common type, so the loop can treat them alike. Neither has
    // an observer attached, so even null counts as unknown.
    for (ISubject* subject : {static_cast<ISubject*>(&fake), static_cast<ISubject*>(&dialog)}) {
        try {
            subject->detach(nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& error) {
            EXPECT_EQ(std::string(error.what()), "CProgressDlg::detach() -- observer not found");
        }
    }
}

} // namespace

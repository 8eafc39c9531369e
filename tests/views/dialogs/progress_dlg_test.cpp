// The progress dialog driven offscreen by clicks and keys: Stop and Done,
// Enter, Escape and the close box, finishing with and without closing, the
// owner's input while the dialog lives, observers, and the copy of the lines.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest/QTest>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "memory_settings_store.h"
#include "observer.h"
#include "progress_dlg.h"
#include "rz_progress_ctrl.h"

namespace {

// Section and key under which the dialog keeps the user's choice. Tests write 1 here before
// makeDialog() to choose closing, or read it to see whether the dialog wrote it back.
const std::string section = "Progress Dlg";
const std::string key = "Close when finished";

/// A main window with one button that counts its clicks.
class Owner : public QWidget {
public:
    // The button and the layout are children of the window, so Qt deletes them with it.
    Owner()
    {
        button = new QPushButton(QStringLiteral("Count"), this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        resize(500, 400);
    }
    QPushButton* button;
    int clicks = 0;
};

/// Clicks the owner's button the way the user does: through the window
/// system, where a modal window can refuse the input.
void clickThroughWindow(Owner& owner)
{
    // The event goes to the window and not to the button, so the button's centre has to be given
    // in the window's coordinates.
    const QPoint centre = owner.button->mapTo(&owner, owner.button->rect().center());
    // The QWindow overload is the point: clicking the widget itself would deliver the event
    // directly and pass by the modal block. windowHandle() needs the owner to have been shown,
    // which SetUp does.
    QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
    QCoreApplication::processEvents();
}

// Counts the notifications and keeps the last sender, so a test can see both how often and by whom
// it was told.
class Watcher : public IObserver {
public:
    void update(ISubject& subject) override
    {
        ++updates;
        lastSubject = &subject;
    }
    int updates = 0;
    ISubject* lastSubject = nullptr;
};

// Gives each test a fresh settings store and a visible owner. Tests hold their dialog in a local
// unique_ptr, so it is destroyed before the owner, its parent; the owner therefore never deletes
// it a second time.
class ProgressDlgTest : public testing::Test {
protected:
    void SetUp() override
    {
        gui::setSettingsStore(settings);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }
    // The store is reached through a global, so it is taken out again and no later test sees this
    // one's settings.
    void TearDown() override { gui::setSettingsStore(nullptr); }

    // Sets the closed handler before create(), so no closing can be missed. The dialog is returned
    // once its window is exposed, because clicks and grabs need a window on the screen. Settings
    // that should affect the dialog have to be written before this call.
    std::unique_ptr<gui::CProgressDlg> makeDialog()
    {
        auto dialog = std::make_unique<gui::CProgressDlg>(&owner);
        dialog->setClosedHandler([this] { ++closedNotices; });
        EXPECT_TRUE(dialog->create());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    // One button serves both purposes: its text changes from "Stop" to "Done", while its object
    // name stays "stopButton". A pointer to it thus remains good over both clicks.
    static QPushButton* button(gui::CProgressDlg& dialog)
    {
        return dialog.findChild<QPushButton*>(QStringLiteral("stopButton"));
    }

    std::shared_ptr<gui::CMemorySettingsStore> settings = std::make_shared<gui::CMemorySettingsStore>();
    Owner owner;
    int closedNotices = 0;
};

// Follows the button through its two states: the first click only requests the stop and relabels
// it, the second closes the dialog, tells the handler and writes the setting.
TEST_F(ProgressDlgTest, StopThenDoneByClicks)
{
    auto dialog = makeDialog();
    QPushButton* stop = button(*dialog);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->text(), "Stop");
    EXPECT_TRUE(stop->isDefault());

    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_TRUE(dialog->isStopRequested());
    EXPECT_FALSE(dialog->isClosed());
    EXPECT_FALSE(dialog->isFinished());
    EXPECT_EQ(stop->text(), "Done");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(settings->contains(section, key)) << "written back only on Done";
    EXPECT_EQ(closedNotices, 0);

    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_TRUE(dialog->isClosed());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(closedNotices, 1);
    EXPECT_TRUE(settings->contains(section, key));
    // The fallback 7 differs from the expected 0, so a missing entry could not pass for a stored
    // one.
    EXPECT_EQ(settings->getProfileInt(section, key, 7), 0);
}

TEST_F(ProgressDlgTest, EnterPressesTheButton)
{
    auto dialog = makeDialog();
    // With the focus in the read-only hint field.
    auto* hint = dialog->findChild<QPlainTextEdit*>(QStringLiteral("hintEdit"));
    // A text field might keep Return for itself; the key has to reach the button all the same.
    hint->setFocus();
    QTest::keyClick(hint, Qt::Key_Return);
    EXPECT_TRUE(dialog->isStopRequested());
    EXPECT_EQ(button(*dialog)->text(), "Done");
    EXPECT_FALSE(dialog->isClosed());
    // Also with the focus in the message list.
    dialog->findChild<QListWidget*>(QStringLiteral("messageList"))->setFocus();
    // Key_Enter is the keypad's key and Key_Return the main one; between them the two presses
    // cover both.
    QTest::keyClick(dialog->findChild<QListWidget*>(QStringLiteral("messageList")), Qt::Key_Enter);
    EXPECT_TRUE(dialog->isClosed());
    EXPECT_EQ(closedNotices, 1);
}

TEST_F(ProgressDlgTest, EscapeAndTheCloseBoxDoNothing)
{
    auto dialog = makeDialog();
    // The same attempts run once before and once after Stop, since neither state may let the
    // dialog close except by its button.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "running" : "stopped");
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->isClosed());

        // close() returns false when the widget refuses the close event. The next line asks again
        // through the window, as the frame's close box does.
        EXPECT_FALSE(dialog->close());
        dialog->windowHandle()->close();
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->isClosed());
        // False in round 0, so neither Escape nor the close box counts as Stop. True in round 1,
        // because of the click that ended round 0.
        EXPECT_EQ(dialog->isStopRequested(), round == 1);
        EXPECT_EQ(closedNotices, 0);
        QTest::mouseClick(button(*dialog), Qt::LeftButton); // Stop, for the second round
    }
    // The click at the end of round 1 was on "Done", so the dialog is closed by now.
    EXPECT_TRUE(dialog->isClosed());
}

TEST_F(ProgressDlgTest, FinishClosesAtOnceWhenTheUserChoseSo)
{
    // Written before the dialog is made, so that it opens with the choice already set.
    settings->writeProfileInt(section, key, 1);
    auto dialog = makeDialog();
    dialog->finish();
    EXPECT_TRUE(dialog->isClosed());
    EXPECT_FALSE(dialog->isStopRequested());
    EXPECT_TRUE(dialog->isFinished());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(closedNotices, 1);
    EXPECT_EQ(settings->getProfileInt(section, key, 0), 1);
    // Both calls come after the closing and must do nothing: the handler is told once, however
    // often the owner repeats itself.
    dialog->finish();
    dialog->closeIfWanted();
    EXPECT_EQ(closedNotices, 1) << "closed once only";
}

TEST_F(ProgressDlgTest, FinishWithoutTheChoiceWaitsForDone)
{
    auto dialog = makeDialog();
    dialog->finish();
    EXPECT_TRUE(dialog->isFinished());
    EXPECT_FALSE(dialog->isStopRequested());
    EXPECT_FALSE(dialog->isClosed());
    EXPECT_EQ(button(*dialog)->text(), "Done");
    // Without the user's choice this call must leave the dialog open, even though the work is
    // finished.
    dialog->closeIfWanted();
    EXPECT_FALSE(dialog->isClosed());
    EXPECT_FALSE(settings->contains(section, key));

    QTest::mouseClick(button(*dialog), Qt::LeftButton);
    EXPECT_TRUE(dialog->isClosed());
    // Pressing "Done" after finish() is not a stop; the owner can still tell a completed run from
    // an interrupted one.
    EXPECT_FALSE(dialog->isStopRequested());
    EXPECT_EQ(settings->getProfileInt(section, key, 7), 0);
}

TEST_F(ProgressDlgTest, CloseIfWantedPressesTheButtonWhenTheUserChoseSo)
{
    settings->writeProfileInt(section, key, 1);
    auto dialog = makeDialog();
    dialog->closeIfWanted(); // still running: the press stops
    EXPECT_TRUE(dialog->isStopRequested());
    EXPECT_FALSE(dialog->isClosed());
    dialog->closeIfWanted(); // now "Done": the press closes
    EXPECT_TRUE(dialog->isClosed());
    // Only finish() marks the work as finished; two presses close the dialog without it.
    EXPECT_FALSE(dialog->isFinished());
}

// Checks the block in both ways a dialog can end. While it is open the owner's button gets no
// click; after the dialog is deleted the same click counts again.
TEST_F(ProgressDlgTest, TheOwnerTakesNoInputWhileTheDialogLives)
{
    struct Case {
        const char* name;
        bool closeFirst;
    };
    for (const Case& c : {Case{"deleted while open", false}, Case{"closed, then deleted", true}}) {
        SCOPED_TRACE(c.name);
        // The owner is shared by both rounds, so its count starts over.
        owner.clicks = 0;
        auto dialog = makeDialog();
        clickThroughWindow(owner);
        EXPECT_EQ(owner.clicks, 0);
        EXPECT_TRUE(owner.isEnabled()) << "the owner is blocked, not disabled";
        EXPECT_TRUE(button(*dialog)->isEnabled());
        if (c.closeFirst) {
            // The first click is Stop, the second Done; only after both is the dialog closed.
            QTest::mouseClick(button(*dialog), Qt::LeftButton);
            QTest::mouseClick(button(*dialog), Qt::LeftButton);
            ASSERT_TRUE(dialog->isClosed());
        }
        dialog.reset();
        clickThroughWindow(owner);
        EXPECT_EQ(owner.clicks, 1);
    }
}

TEST_F(ProgressDlgTest, CreateSetsTheBarAndTheCallerFillsTheDialog)
{
    auto dialog = makeDialog();
    gui::CRZProgressCtrl& bar = dialog->progressBar();
    // Starting at -1, values a range from 0 to 300 does not contain, shows that GetRange fills in
    // both.
    int lower = -1;
    int upper = -1;
    bar.GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 300);
    // SetStep returns the step that was in force before, so this reads the 2 that create() left.
    EXPECT_EQ(bar.SetStep(1), 2);
    EXPECT_EQ(dialog->windowTitle(), "Dialog");

    dialog->setTitle("Scanning for Devicies . . .");
    dialog->setRange(0, 5);
    dialog->setPosition(2);
    dialog->addMessage("Warning! Device at address 1 is not present");
    dialog->setHint("Reading the value limits first.");
    EXPECT_EQ(dialog->windowTitle(), "Scanning for Devicies . . .");
    bar.GetRange(lower, upper);
    EXPECT_EQ(upper, 5);
    EXPECT_EQ(bar.GetPos(), 2);
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("messageList"));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "Warning! Device at address 1 is not present");
    EXPECT_EQ(dialog->findChild<QPlainTextEdit*>(QStringLiteral("hintEdit"))->toPlainText(),
              "Reading the value limits first.");

    dialog->addMessage("Warning! Device at address 3 is not present");
    // Lets the dialog lay out and paint the new line before it is grabbed.
    QCoreApplication::processEvents();
    const QString dir = QStringLiteral(CALVORA_BINARY_DIR "/screenshots");
    // save() does not create directories, so the folder has to exist first.
    QDir().mkpath(dir);
    EXPECT_TRUE(dialog->grab().save(dir + "/progress_dlg.png"));
}

// A failure line names the meter, its port and device and the reason: it
// is longer than the list is wide, and the user must be able to read all of
// it. Words wrap onto further lines of the same item; a path, which has no
// place to wrap, is whole in the item's tool tip.
TEST_F(ProgressDlgTest, ALongLineIsShownWholeWrappedAndInItsToolTip)
{
    auto dialog = makeDialog();
    const std::string longLine =
        "Error writing parameter number 22 for device 5: \"Meter 1\", port COM11 (/dev/serial/by-id/"
        "usb-adapter-if00-port0), address 5: the device file /dev/serial/by-id/usb-adapter-if00-port0 does not exist";
    dialog->addMessage("Warning! Device at address 1 is not present");
    dialog->addMessage(longLine);
    // The item rectangles below are only meaningful once the list has laid out its lines.
    QCoreApplication::processEvents();
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("messageList"));
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text().toStdString(), longLine);
    EXPECT_EQ(list->item(1)->toolTip().toStdString(), longLine);
    EXPECT_EQ(list->item(0)->toolTip().toStdString(), "Warning! Device at address 1 is not present");

    // The short line takes a single row and serves as the measure: the long one must be at least
    // one line spacing taller.
    const QRect shortRect = list->visualItemRect(list->item(0));
    const QRect longRect = list->visualItemRect(list->item(1));
    const int lineHeight = list->fontMetrics().lineSpacing();
    // The long line is laid out on several lines within the list's width.
    EXPECT_GE(longRect.height(), shortRect.height() + lineHeight) << "the long line was not wrapped";
    EXPECT_LE(longRect.right(), list->viewport()->width());
    // With no horizontal scroll bar, text beyond the right edge could not be reached, which is why
    // the wrapping matters.
    EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const QString dir = QStringLiteral(CALVORA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(dialog->grab().save(dir + "/progress_dlg_long_line.png"));
}

TEST_F(ProgressDlgTest, CommandCopiesTheLinesToTheClipboard)
{
    auto dialog = makeDialog();
    dialog->addMessage("first failure");
    // The percent sign must come out unchanged, which it would not if the line were used as a
    // format string.
    dialog->addMessage("second: 50% done");
    QGuiApplication::clipboard()->setText("old");

    gui::CCommandState state;
    // Starts as false, so the true checked below must come from the dialog.
    state.enabled = false;
    EXPECT_TRUE(dialog->onUpdateCommand(gui::CProgressDlg::copyMessagesCommand, state));
    EXPECT_TRUE(state.enabled);
    // An id the dialog does not handle returns false and leaves the clipboard at "old".
    EXPECT_FALSE(dialog->onCommand(1178));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "old");
    EXPECT_TRUE(dialog->onCommand(1177));
    // Each line is numbered from 0 and ends in a carriage return and line feed, the last one too.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "item 0: first failure\r\nitem 1: second: 50% done\r\n");
}

TEST_F(ProgressDlgTest, ObserversAreToldAndAnUnknownOneCannotLeave)
{
    auto dialog = makeDialog();
    Watcher first;
    Watcher second;
    dialog->attach(&first);
    dialog->attach(&second);
    // Attaching the same observer again must not add a second entry: one notify() gives one
    // update, and one detach() removes it.
    dialog->attach(&first);
    dialog->notify();
    EXPECT_EQ(first.updates, 1);
    EXPECT_EQ(second.updates, 1);
    // The cast compares base pointers with each other; the ISubject part of the dialog need not
    // lie at the dialog's own address.
    EXPECT_EQ(first.lastSubject, static_cast<ISubject*>(dialog.get()));

    dialog->detach(&first);
    dialog->notify();
    EXPECT_EQ(first.updates, 1);
    EXPECT_EQ(second.updates, 2);
    try {
        dialog->detach(&first);
        // Reached only when detach() returned normally, which would let a missing exception pass
        // unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_EQ(std::string(error.what()), "CProgressDlg::detach() -- observer not found");
    }
}

TEST_F(ProgressDlgTest, TheFactoryMakesDialogsOverTheOwner)
{
    gui::setProgressWindowFactory(gui::CProgressDlg::factoryFor(&owner));
    std::unique_ptr<gui::IProgressWindow> window = gui::makeProgressWindow();
    // The factory is global and refers to this fixture's owner, so it is removed as soon as it has
    // made its window; the window itself lives on.
    gui::setProgressWindowFactory(nullptr);
    // A look at the concrete type only; the unique_ptr remains the owner.
    auto* dialog = dynamic_cast<gui::CProgressDlg*>(window.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), &owner);
    ASSERT_TRUE(window->create());
    clickThroughWindow(owner);
    EXPECT_EQ(owner.clicks, 0);
    window.reset();
    clickThroughWindow(owner);
    EXPECT_EQ(owner.clicks, 1);
}

TEST_F(ProgressDlgTest, AResponseByResponseTransferPaintsTheBarAFewTimesAndEndsOnItsLastPosition)
{
    // The bar's position at each of its paints: what the user saw.
    struct PaintRecorder : QObject {
        gui::CRZProgressCtrl* bar = nullptr;
        std::vector<int> painted;
        // Returns false so that the bar still handles the event; the recorder only looks on.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted.push_back(bar->GetPos());
            return false;
        }
    } recorder;
    auto dialog = makeDialog();
    recorder.bar = &dialog->progressBar();
    dialog->setRange(0, 300);
    // Paints still due from opening the dialog and setting the range happen now and are not
    // counted, as the list is cleared afterwards.
    QCoreApplication::processEvents();
    recorder.bar->installEventFilter(&recorder);
    recorder.painted.clear();

    // As a transfer does: one position a response, each in a turn of the
    // event loop of its own.
    const auto start = std::chrono::steady_clock::now();
    for (int position = 1; position <= 300; ++position) {
        dialog->setPosition(position);
        QCoreApplication::processEvents();
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // At most a paint to start with, one per interval, and one at the end.
    const auto bound = static_cast<std::size_t>(2 + took / gui::CRZProgressCtrl::kDefaultPaintInterval);
    EXPECT_LE(recorder.painted.size(), bound) << "in " << took.count() << " ms";
    // Keeps the check above meaningful: on a run so slow that the bound reached 300, one paint per
    // position would pass as well.
    EXPECT_LT(bound, std::size_t{300}) << "the positions came faster than the bar paints";

    // The paint of the last position may come only after the loop, so the test waits up to five
    // seconds for it. The test for an empty list comes first because back() needs an element.
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.painted.empty() && recorder.painted.back() == 300, 5000);
    recorder.bar->removeEventFilter(&recorder);
}

} // namespace

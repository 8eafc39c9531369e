/*
 * Runs the whole program inside the test process and gives tests the means to drive its windows.
 * Both entry points go through runWithWatchdog, which arms a start timer and a time limit and then
 * blocks in gui::runProgram; the script or the first step begins once the main window is ready. A
 * script runs in one piece and turns the event loop itself through waitUntil, while StepRunner
 * works from timer ticks and leaves the main loop free between them. The helpers report through
 * gtest assertions, which leave only the helper itself, so a calling script goes on unless it
 * checks for failure.
 */
#include "program_run.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QFile>
#include <QLineEdit>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include "left_view.h"
#include "main_frame.h"
#include "meter_simulator.h"
#include "progress_dlg.h"
#include "quenfold_app.h"
#include "run_program.h"
#include "splash_wnd.h"
#include "wait_until.h"

namespace e2e {
namespace {

// Turns a menu text into the form tests use: "Save &As..." loses its mnemonic mark and then its
// three dots and becomes "Save As".
QString plainText(QString text)
{
    text.remove('&');
    if (text.endsWith("..."))
        text.chop(3);
    return text.trimmed();
}

// Only the action's own text is stripped, so the text asked for must already be plain. The first
// match wins.
QAction* findAction(const QList<QAction*>& actions, const QString& text)
{
    for (QAction* action : actions)
        if (plainText(action->text()) == text)
            return action;
    return nullptr;
}

// Runs begin once the program's event loop turns with its main window
// shown and furnished (start-up may turn the loop before that; the menus and
// panes come after the window's first frame).
void startWhenRunning(const std::function<void()>& begin)
{
    QTimer::singleShot(10, qApp, [begin] {
        QWidget* window = mainWindow();
        const auto* frame = qobject_cast<gui::CMainFrame*>(window);
        // Events processed during start-up can fire this timer at loop level 0, hence the level
        // check. A main window that is not a CMainFrame has no furnishing to wait for.
        if (QThread::currentThread()->loopLevel() < 1 || window == nullptr || !window->isVisible() ||
            (frame != nullptr && !frame->isFurnished())) {
            // The timer is single-shot, so each unsuccessful look arms the next one 10 ms later.
            startWhenRunning(begin);
            return;
        }
        begin();
    });
}

// The level of the program's main event loop.
constexpr int kMainLoopLevel = 1;

// Runs the steps one after the other from the main event loop (see
// runProgramSteps); ends the loop after the last or at a failure.
class StepRunner : public QObject {
public:
    explicit StepRunner(std::vector<Step> steps) : steps_(std::move(steps))
    {
        connect(&timer_, &QTimer::timeout, this, [this] { turn(); });
    }
    void start() { timer_.start(20); }

private:
    // One tick does one thing: it starts a step, finds it done, or checks its time. A step whose
    // condition holds at once thus takes two ticks, and the next step's action runs on the third.
    void turn()
    {
        // Only the main loop moves on: a condition that holds inside a
        // command's nested loop is not the end of the step.
        if (QThread::currentThread()->loopLevel() != kMainLoopLevel)
            return;
        if (next_ == steps_.size()) {
            finish(0);
            return;
        }
        Step& step = steps_[next_];
        if (!started_) {
            // Set before the action runs, so a tick that arrives while the action turns the event
            // loop cannot start it again. The clock starts here too, so time spent in the action
            // counts towards the step's limit.
            started_ = true;
            clock_.start();
            step.action();
            // An ASSERT in the action returns only from the action, so the failure has to be
            // looked for here to keep later steps from running.
            if (testing::Test::HasFatalFailure())
                finish(4);
            return;
        }
        // Asked before the time limit, so a step found done on a late tick still passes. Neither
        // is looked at while a nested loop runs; a dialog that stays open is ended by the
        // watchdog.
        if (step.done()) {
            ++next_;
            started_ = false;
            return;
        }
        if (clock_.elapsed() > step.timeoutMs) {
            ADD_FAILURE() << "step \"" << step.name << "\" did not end within " << step.timeoutMs << " ms";
            finish(5);
        }
    }
    void finish(int code)
    {
        timer_.stop();
        // Without a main window the program is already on its way out, and its own exit code is
        // left alone.
        if (mainWindow() != nullptr)
            QCoreApplication::exit(code);
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool started_ = false;
    QElapsedTimer clock_;
    QTimer timer_;
};

int runWithWatchdog(const std::function<void()>& begin, const QStringList& arguments, int limitMs)
{
    gui::CQuenfoldApp::Options options = gui::programOptions();
    // As if the test ran from the program's own directory: the installed
    // sample descriptions are beside it.
    options.programDirectory = QStringLiteral(CALVORA_PROGRAM_DIR);
    // Both timers are armed before gui::runProgram, which does not return until the program ends.
    // The limit therefore includes start-up time.
    startWhenRunning(begin);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [limitMs] {
        // A script stuck behind an unexpected dialog gives no other sign of it, so the failure
        // names the modal window, with the text of a message box, and all visible windows.
        QString modal;
        if (QWidget* window = QApplication::activeModalWidget()) {
            modal = window->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(window))
                modal += ": " + box->text();
        }
        QStringList shown;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                shown << QString("%1 \"%2\"").arg(window->metaObject()->className(), window->windowTitle());
        ADD_FAILURE() << "the program was still running after " << limitMs << " ms"
                      << (modal.isEmpty() ? std::string() : ", showing " + modal.toStdString())
                      << "; windows: " << shown.join(", ").toStdString();
        // Leaves every event loop, the ones of modal dialogs included.
        QCoreApplication::exit(3);
    });
    watchdog.start(limitMs);
    // The first argument takes the place of the program name, as in a normal argument list.
    return gui::runProgram(std::move(options), QStringList{"calvora"} + arguments);
}

} // namespace

int runProgram(const std::function<void()>& script, const QStringList& arguments, int limitMs)
{
    return runWithWatchdog(
        [script] {
            script();
            // The script may have closed the program itself; then the exit code is the program's
            // own.
            if (mainWindow() != nullptr)
                QCoreApplication::exit(0);
        },
        arguments, limitMs);
}

int runProgramSteps(std::vector<Step> steps, const QStringList& arguments, int limitMs)
{
    // Captured by reference below, which holds because runWithWatchdog returns only after the
    // program has ended, while the runner is still in scope.
    StepRunner runner(std::move(steps));
    return runWithWatchdog([&runner] { runner.start(); }, arguments, limitMs);
}

// Also serves in this file as the test for whether the program still runs.
QWidget* mainWindow()
{
    gui::CQuenfoldApp* app = gui::CQuenfoldApp::instance();
    return app != nullptr ? app->mainWindow() : nullptr;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    // Each turn handles events for about 10 ms at most. processEvents does not raise the loop
    // level, but timers fire in it, so other handlers of the test can run during a wait.
    return calvora::test::waitUntil(condition, std::chrono::milliseconds(timeoutMs),
                                    [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
}

void dismissSplash()
{
    // With no splash window up, no key is sent and the wait below succeeds at once.
    if (CSplashWnd::current() != nullptr)
        QTest::keyClick(CSplashWnd::current(), Qt::Key_Shift);
    EXPECT_TRUE(waitUntil([] { return CSplashWnd::current() == nullptr; })) << "the splash window stays";
}

// For {"Edit", "New", "Flow Meter"} it clicks Edit in the bar, clicks New to open its submenu, and
// then clicks Flow Meter there. Handlers for a dialog the command opens must be set up before the
// call.
void chooseMenu(const QStringList& path)
{
    auto* window = qobject_cast<QMainWindow*>(mainWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_GE(path.size(), 2);
    QMenuBar* bar = window->menuBar();
    QAction* title = findAction(bar->actions(), path.front());
    ASSERT_NE(title, nullptr) << "no menu " << path.front().toStdString();
    // The menus come after the window's first frame: the bar is laid out a
    // turn of the loop later.
    ASSERT_TRUE(waitUntil([bar, title] { return bar->isVisible() && !bar->actionGeometry(title).isEmpty(); }))
        << "the menu bar shows no " << path.front().toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    QMenu* menu = title->menu();
    for (qsizetype i = 1; i < path.size(); ++i) {
        // Waiting comes before asking for the entry's place, since the click needs a menu that is
        // on screen. The message names the entry that should have opened it, path[i - 1].
        ASSERT_TRUE(waitUntil([menu] { return menu->isVisible(); })) << path[i - 1].toStdString() << " did not open";
        QAction* entry = findAction(menu->actions(), path[i]);
        ASSERT_NE(entry, nullptr) << "no entry " << path[i].toStdString();
        ASSERT_TRUE(entry->isEnabled()) << path[i].toStdString() << " is disabled";
        const QPoint where = menu->actionGeometry(entry).center();
        if (entry->menu() != nullptr) {
            QTest::mouseMove(menu, where);
            QTest::mouseClick(menu, Qt::LeftButton, {}, where);
            menu = entry->menu();
            continue;
        }
        // A command that opens a modal dialog returns when the dialog closes.
        QTest::mouseClick(menu, Qt::LeftButton, {}, where);
    }
}

namespace {

// The tree item of path, scrolled into view: its centre, or a test failure.
void locateTreeItem(const std::string& path, gui::CLeftView*& tree, QTreeWidgetItem*& item, QPoint& centre)
{
    // The results go out through references because gtest's fatal assertions need a function that
    // returns void. Callers wrap the call in ASSERT_NO_FATAL_FAILURE and so never use a null tree
    // or item.
    tree = gui::CLeftView::current();
    ASSERT_NE(tree, nullptr) << "no tree view";
    item = tree->findFolderItem(path);
    if (item == nullptr) {
        std::string shown;
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
            shown.append(" ").append(gui::CLeftView::getItemPath(*it));
        FAIL() << "no tree item " << path << "; items:" << shown;
    }
    // Scrolling comes first because the rectangle is in viewport coordinates and moves with the
    // scroll position. For the same reason callers click the viewport, not the tree.
    tree->scrollToItem(item);
    const QRect where = tree->visualItemRect(item);
    ASSERT_TRUE(where.isValid()) << path << " is not shown";
    centre = where.center();
}

} // namespace

void clickTreeItem(const std::string& path)
{
    gui::CLeftView* tree = nullptr;
    QTreeWidgetItem* item = nullptr;
    QPoint centre;
    ASSERT_NO_FATAL_FAILURE(locateTreeItem(path, tree, item, centre));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_TRUE(waitUntil([tree, item] { return tree->currentItem() == item; })) << path << " did not become current";
}

void doubleClickTreeItem(const std::string& path)
{
    gui::CLeftView* tree = nullptr;
    QTreeWidgetItem* item = nullptr;
    QPoint centre;
    ASSERT_NO_FATAL_FAILURE(locateTreeItem(path, tree, item, centre));
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, centre);
    // Only the selection is checked; whatever else the double click sets off is left for the
    // caller to wait for.
    EXPECT_TRUE(waitUntil([tree, item] { return tree->currentItem() == item; })) << path << " did not become current";
}

// Needs at least three colours and 20 dark pixels. A wholly black picture has one colour and
// fails, as does a pale pane without text.
bool showsSomething(const QImage& image)
{
    if (image.isNull())
        return false;
    QSet<QRgb> colours;
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            colours.insert(pixel);
            // qGray weighs the channels: pure red gives 87 and counts as dark, pure green gives
            // 127 and does not.
            if (qGray(pixel) < 96)
                ++dark;
        }
    return colours.size() > 2 && dark >= 20;
}

void checkScreenshot(QWidget* widget, const QString& name)
{
    ASSERT_NE(widget, nullptr) << name.toStdString();
    const QString dir = QStringLiteral(CALVORA_BINARY_DIR) + "/screenshots";
    QDir().mkpath(dir);
    const QImage image = widget->grab().toImage();
    const QString path = dir + "/e2e_" + name + ".png";
    // Saved before it is judged, so a blank picture can still be looked at. A name used again
    // overwrites the earlier picture.
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    EXPECT_TRUE(showsSomething(image)) << path.toStdString() << " is blank";
}

// Derives the project from a stored one: everything from the Favourites folder's class name on is
// cut off, and the last number of the header goes from 2 to 1 to match. The assertions stop the
// test if the stored file no longer has this form.
void writeMeterProject(const QString& path)
{
    QFile golden(CALVORA_TEST_DATA_DIR "/projects/device_subtree.cvz");
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    QByteArray bytes = golden.readAll();
    const QByteArray header = "1\tCProjectFolder\tProject\t1\t2\t";
    ASSERT_TRUE(bytes.startsWith(header));
    const qsizetype custom = bytes.indexOf("CCustomParameterFolder\tFavourites");
    // Also catches -1, the result when the text is not found, before it is used as a length.
    ASSERT_GT(custom, 0);
    bytes.truncate(custom);
    bytes.replace(0, header.size(), "1\tCProjectFolder\tProject\t1\t1\t");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void answerFileDialog(QWidget* dialog, const QString& path)
{
    auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(fileDialog, nullptr) << "not a file dialog: " << dialog->windowTitle().toStdString();
    // Typed key by key, a path sends the dialog wandering through every
    // folder on the way; the name goes in at once, the button is clicked.
    fileDialog->selectFile(path);
    checkScreenshot(dialog, "file_dialog");
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(buttons, nullptr);
    QAbstractButton* confirm = nullptr;
    // Open and Save both have the accept role, so the same search serves both kinds of dialog.
    for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            confirm = button;
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(waitUntil([confirm] { return confirm->isEnabled(); }));
    QTest::mouseClick(confirm, Qt::LeftButton);
}

gui::CProgressDlg* shownProgressDialog()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<gui::CProgressDlg*>(window); dialog != nullptr && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Returns at once, so it is called before the command that shows the window. The timer belongs to
// the application and outlives this call, looking on until a finished window appears.
void pressDoneWhenFinished()
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        gui::CProgressDlg* progress = shownProgressDialog();
        if (progress == nullptr || !progress->isFinished())
            return;
        // Stopped before the click, because handling the click may turn the event loop and a
        // further tick would press again. deleteLater is used since the timer is still emitting
        // its signal.
        timer->stop();
        timer->deleteLater();
        QTest::mouseClick(progress->findChild<QPushButton*>("stopButton"), Qt::LeftButton);
    });
    timer->start(20);
}

// The caller owns the simulator and must keep it for as long as the program is to reach the meter.
std::unique_ptr<calvora::test::MeterSimulator> startSampleMeter(const std::string& irdaDir)
{
    calvora::test::MeterSimulator::Options options;
    options.irdaDir = irdaDir;
    auto sim = std::make_unique<calvora::test::MeterSimulator>(options, CALVORA_SOURCE_DIR
                                                               "/share/descriptions/brisa_tarvo_v302.dsc");
    sim->addIrdaDevice(1, 0x0000B302, "Brisa Tarvo");
    sim->exportIrdaDir();
    sim->exportAsComPort(1);
    return sim;
}

} // namespace e2e

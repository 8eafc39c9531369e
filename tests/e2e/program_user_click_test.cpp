// Commands started and ended as a person starts and ends them, with real
// clicks and keys made by the X server: from the tree's context menu, the
// menu bar, a folder list's and a grid's context menu; their progress
// windows closed with a click on "Done" or with Return, at the end or after
// "Stop"; the access-password change closed with "Exit" or Escape once the
// meter took the new password, or while it talks to the meter (the question
// whether to exit answered "Yes"). A command that runs a nested event loop (a dialog, a transfer)
// from a menu must leave the program running, and its next command must
// work.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "auto_conf_status_rep_dlg.h"
#include "document.h"
#include "folder_list_window.h"
#include "left_view.h"
#include "meter_simulator.h"
#include "new_flow_meter_dlg.h"
#include "parameter_folder_window.h"
#include "password_change_dlg.h"
#include "password_dlg.h"
#include "program_run.h"
#include "progress_dlg.h"
#include "rz_progress_ctrl.h"
#include "project_drive_folder.h"
#include "qsettings_store.h"
#include "x_input.h"

namespace {

constexpr const char* kProjectPath = "\\root\\Project";
constexpr const char* kMeterPath = "\\root\\Project\\Meter 1";
constexpr const char* kRenamedMeter = "Meter 2";
constexpr const char* kRenamedMeterPath = "\\root\\Project\\Meter 2";
constexpr const char* kAllParametersPath = "\\root\\Project\\Meter 1\\All Parameters";
constexpr const char* kFlowGroupPath = "\\root\\Project\\Meter 1\\All Parameters\\Flow";
constexpr const char* kPassword = "4711";
constexpr const char* kNewPassword = "0815";
constexpr const char* kPasswordChanged = "Successfully changed.";
constexpr const char* kExitQuestion = "Calvora is updating password on FlowMeter,\nDo you want to exit it?";
// Every request answered this late: a read long enough to be stopped, or
// to close the status report while it runs.
constexpr int kSlowReplyMs = 150;
constexpr int kSlowReplies = 400;
// More requests than the meter's identification makes.
constexpr std::size_t kStopAfterRequests = 8;

enum class Command {
    NewMeterAutomatic,
    NewMeterManual,
    ReadFromDevice,
    WriteToDevice,
    ReadSelected,
    WriteSelected,
    ChangePassword,
    ExploreEntry,
    RenameEntry, // the new name typed in the list, Return
    DeleteEntry
};
enum class Start {
    TreeMenu,
    MenuBar,
    ListMenu,
    GridMenu,      // the menu of one cell
    GridRangeMenu, // the menu of every parameter's setup cells: the first clicked, the last shift-clicked
    // The tree's group clicked, another window given the keyboard, a cell
    // of the group's grid clicked, then the menu bar
    GridCellThenMenuBar,
    ListEntryMenu // the menu of the meter's entry in the project's folder list
};
enum class End {
    ClickDone,           // a click on "Done" (the password dialog's "Exit") once the work is over
    ReturnOnDone,        // Return once the work is over
    ClickStopThenDone,   // a click on "Stop" while it runs, then on "Done"
    ClickStopThenReturn, // a click on "Stop" while it runs, then Return
    StatusClosedReading, // the status report closed while the read runs, then "Done" clicked
    EscapeAtEnd,         // Escape once the work is over
    ClickExitWhileBusy,  // a click on "Exit" while the work runs, the question answered with a click on "Yes"
    EscapeWhileBusy,     // Escape while the work runs, the question answered with a click on "Yes"
    NothingToClose,      // the command opens no window
    AnswerNoClicked,     // the command's question answered with a click on "No"
    AnswerNoEscape,      // the command's question answered with Escape
    AnswerYesClicked,    // the command's question answered with a click on "Yes"
};

struct Flow {
    const char* name;
    Command command;
    Start start;
    End end;
};

QString plainText(QString text)
{
    text.remove('&');
    if (text.endsWith("..."))
        text.chop(3);
    return text.trimmed();
}

// The folder tree refuses a path it does not hold with an exception.
bool hasFolder(const char* path)
{
    try {
        return gui::getDocument().getFolderTree().findFolder(path) != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

QAction* findAction(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions())
        if (plainText(action->text()) == text)
            return action;
    return nullptr;
}

bool isOnScreen(const QWidget* widget)
{
    return widget != nullptr && widget->isVisible() && widget->windowHandle() != nullptr &&
           widget->windowHandle()->isExposed();
}

// The context menu or submenu on screen now, other than `other`.
QMenu* shownPopup(const QMenu* other = nullptr)
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu != other && isOnScreen(menu) ? menu : nullptr;
}

// Clicks the entries of path in the menu on screen, each as a person does;
// an entry with a submenu opens it. The last click starts a command, which
// runs once the event loop turns.
void clickMenuPath(e2e::XInput& input, const QStringList& path)
{
    QMenu* menu = nullptr;
    ASSERT_TRUE(e2e::waitUntil([&] { return (menu = shownPopup()) != nullptr; })) << "no menu shown";
    for (const QString& text : path) {
        QAction* entry = findAction(*menu, text);
        ASSERT_NE(entry, nullptr) << "no entry " << text.toStdString();
        ASSERT_TRUE(entry->isEnabled()) << text.toStdString() << " is disabled";
        input.click(menu, menu->actionGeometry(entry).center());
        if (entry->menu() != nullptr) {
            QMenu* parent = menu;
            ASSERT_TRUE(e2e::waitUntil([&] { return (menu = shownPopup(parent)) != nullptr; }))
                << text.toStdString() << " did not open";
        }
    }
}

void rightClickTreeItem(e2e::XInput& input, const std::string& path)
{
    gui::CLeftView* tree = gui::CLeftView::current();
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* item = tree->findFolderItem(path);
    ASSERT_NE(item, nullptr) << path;
    tree->scrollToItem(item);
    input.click(tree->viewport(), tree->visualItemRect(item).center(), Qt::RightButton);
}

bool isCurrentTreeItem(const std::string& path)
{
    gui::CLeftView* tree = gui::CLeftView::current();
    return tree != nullptr && tree->currentItem() != nullptr && tree->currentItem() == tree->findFolderItem(path);
}

void leftClickTreeItem(e2e::XInput& input, const std::string& path)
{
    gui::CLeftView* tree = gui::CLeftView::current();
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* item = tree->findFolderItem(path);
    ASSERT_NE(item, nullptr) << path;
    tree->scrollToItem(item);
    input.click(tree->viewport(), tree->visualItemRect(item).center());
    ASSERT_TRUE(e2e::waitUntil([&] { return tree->currentItem() == item; })) << path << " did not become current";
}

void clickMenuBar(e2e::XInput& input, const QStringList& path)
{
    auto* window = qobject_cast<QMainWindow*>(e2e::mainWindow());
    ASSERT_NE(window, nullptr);
    QMenuBar* bar = window->menuBar();
    QAction* title = nullptr;
    for (QAction* action : bar->actions())
        if (plainText(action->text()) == path.front())
            title = action;
    ASSERT_NE(title, nullptr) << "no menu " << path.front().toStdString();
    input.click(bar, bar->actionGeometry(title).center());
    clickMenuPath(input, path.mid(1));
}

template <class Window>
Window* shownPaneWindow()
{
    // By dynamic_cast: not every window class has a meta-object of its own.
    for (QWidget* widget : e2e::mainWindow()->findChildren<QWidget*>())
        if (auto* window = dynamic_cast<Window*>(widget); window != nullptr && widget->isVisible())
            return window;
    return nullptr;
}

// The folder at path clicked in the tree; its grid shown.
void showGrid(e2e::XInput& input, const char* path, gui::CParameterFolderWindow*& grid)
{
    ASSERT_NO_FATAL_FAILURE(leftClickTreeItem(input, path));
    ASSERT_TRUE(e2e::waitUntil([&] { return (grid = shownPaneWindow<gui::CParameterFolderWindow>()) != nullptr; }));
}

// The grid's columns of the meter's setups, left to right.
std::vector<int> setupColumns(const gui::CParameterFolderWindow& grid)
{
    std::vector<int> setups;
    for (int column = 0; column < grid.gridColumnCount(); ++column)
        if (QString::fromStdString(grid.getHeadingText(column)).startsWith("Setup "))
            setups.push_back(column);
    return setups;
}

// Starts command as flow.start says; the command runs when the event loop
// turns next.
void startCommand(e2e::XInput& input, const Flow& flow)
{
    const bool newMeter = flow.command == Command::NewMeterAutomatic || flow.command == Command::NewMeterManual;
    const QStringList newMeterPath{"New", "Flow Meter"};
    const QString transfer = flow.command == Command::ReadFromDevice   ? "Read from Device"
                             : flow.command == Command::WriteToDevice  ? "Write to Device"
                             : flow.command == Command::ReadSelected   ? "Read Selected Params"
                             : flow.command == Command::WriteSelected  ? "Write Selected Params"
                             : flow.command == Command::ChangePassword ? "Change password"
                             : flow.command == Command::ExploreEntry   ? "Explore"
                             : flow.command == Command::RenameEntry    ? "Rename"
                             : flow.command == Command::DeleteEntry    ? "Delete"
                                                                       : QString();
    switch (flow.start) {
    case Start::TreeMenu:
        ASSERT_NO_FATAL_FAILURE(rightClickTreeItem(input, newMeter ? kProjectPath : kMeterPath));
        ASSERT_NO_FATAL_FAILURE(clickMenuPath(input, newMeter ? newMeterPath : QStringList{transfer}));
        return;
    case Start::MenuBar:
        ASSERT_NO_FATAL_FAILURE(leftClickTreeItem(input, newMeter ? kProjectPath : kMeterPath));
        ASSERT_NO_FATAL_FAILURE(
            clickMenuBar(input, newMeter ? QStringList{"Edit", "New", "Flow Meter"} : QStringList{"Tools", transfer}));
        return;
    case Start::ListMenu: {
        ASSERT_TRUE(newMeter) << "the lists start new folders only";
        ASSERT_NO_FATAL_FAILURE(leftClickTreeItem(input, kProjectPath));
        gui::CFolderListWindow* list = nullptr;
        ASSERT_TRUE(e2e::waitUntil([&] { return (list = shownPaneWindow<gui::CFolderListWindow>()) != nullptr; }));
        QWidget* view = list->currentView()->viewport();
        // Below the entries: the list's own menu, not an entry's.
        input.click(view, QPoint(view->width() / 2, view->height() - 4), Qt::RightButton);
        ASSERT_NO_FATAL_FAILURE(clickMenuPath(input, newMeterPath));
        return;
    }
    case Start::ListEntryMenu: {
        ASSERT_NO_FATAL_FAILURE(leftClickTreeItem(input, kProjectPath));
        gui::CFolderListWindow* list = nullptr;
        ASSERT_TRUE(e2e::waitUntil([&] { return (list = shownPaneWindow<gui::CFolderListWindow>()) != nullptr; }));
        QAbstractItemView* view = list->currentView();
        const QModelIndexList entries =
            view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, "Meter 1", 1, Qt::MatchExactly);
        ASSERT_EQ(entries.size(), 1) << "the meter is not listed";
        const QPoint entry = view->visualRect(entries.front()).center();
        input.click(view->viewport(), entry);
        ASSERT_TRUE(e2e::waitUntil([&] { return view->selectionModel()->isSelected(entries.front()); }))
            << "the entry is not selected";
        input.click(view->viewport(), entry, Qt::RightButton);
        ASSERT_NO_FATAL_FAILURE(clickMenuPath(input, {transfer}));
        return;
    }
    case Start::GridMenu: {
        ASSERT_FALSE(newMeter) << "the grids start transfers only";
        gui::CParameterFolderWindow* grid = nullptr;
        ASSERT_NO_FATAL_FAILURE(showGrid(input, kFlowGroupPath, grid));
        const int row = grid->findRowById("11");
        ASSERT_GT(row, 0) << "no full-scale row";
        const std::vector<int> setups = setupColumns(*grid);
        ASSERT_FALSE(setups.empty()) << "no Setup column";
        const QPoint cell = grid->visualRect(grid->model()->index(row - 1, setups.front())).center();
        input.click(grid->viewport(), cell);
        ASSERT_TRUE(e2e::waitUntil([&] { return grid->currentIndex().row() == row - 1; })) << "the row is not selected";
        input.click(grid->viewport(), cell, Qt::RightButton);
        ASSERT_NO_FATAL_FAILURE(clickMenuPath(input, {transfer}));
        return;
    }
    case Start::GridCellThenMenuBar: {
        ASSERT_FALSE(newMeter) << "the grids start transfers only";
        gui::CParameterFolderWindow* grid = nullptr;
        ASSERT_NO_FATAL_FAILURE(showGrid(input, kFlowGroupPath, grid));
        // The person turns to another window, then back to the grid with a
        // click: the main window is activated only after that click.
        QWidget other;
        other.setWindowTitle("Another window");
        other.resize(200, 100);
        other.show();
        ASSERT_TRUE(e2e::waitUntil([&] { return isOnScreen(&other); }));
        input.focusWindow(&other);
        ASSERT_TRUE(e2e::waitUntil([&] { return QApplication::activeWindow() == &other; }))
            << "the other window did not get the keyboard";
        const std::vector<int> setups = setupColumns(*grid);
        ASSERT_FALSE(setups.empty()) << "no Setup column";
        const QModelIndex cell = grid->model()->index(grid->findRowById("11") - 1, setups.front());
        input.click(grid->viewport(), grid->visualRect(cell).center());
        ASSERT_TRUE(e2e::waitUntil([&] {
            return grid->currentIndex() == cell && QApplication::activeWindow() == e2e::mainWindow();
        })) << "the cell is not current in the active main window";
        other.hide();
        ASSERT_NO_FATAL_FAILURE(clickMenuBar(input, {"Tools", transfer}));
        return;
    }
    case Start::GridRangeMenu: {
        ASSERT_FALSE(newMeter) << "the grids start transfers only";
        gui::CParameterFolderWindow* grid = nullptr;
        ASSERT_NO_FATAL_FAILURE(showGrid(input, kAllParametersPath, grid));
        const std::vector<int> setups = setupColumns(*grid);
        ASSERT_FALSE(setups.empty()) << "no Setup column";
        const int rows = grid->model()->rowCount();
        const QModelIndex first = grid->model()->index(0, setups.front());
        const QModelIndex last = grid->model()->index(rows - 1, setups.back());
        grid->scrollTo(first);
        input.click(grid->viewport(), grid->visualRect(first).center());
        ASSERT_TRUE(e2e::waitUntil([&] { return grid->currentIndex() == first; })) << "the first cell is not current";
        // Every row of every setup, from the first cell to the last.
        grid->scrollTo(last);
        const QPoint lastCell = grid->visualRect(last).center();
        input.clickHolding("shift", grid->viewport(), lastCell);
        ASSERT_TRUE(e2e::waitUntil([&] {
            return grid->selectionModel()->isSelected(first) && grid->selectionModel()->isSelected(last);
        })) << "the range is not selected";
        input.click(grid->viewport(), lastCell, Qt::RightButton);
        ASSERT_NO_FATAL_FAILURE(clickMenuPath(input, {transfer}));
        return;
    }
    }
}

// What happened on the way, for the checks after the program ended.
struct Seen {
    bool meterDialog = false;
    bool statusReport = false;
    bool statusClosedWhileReading = false;
    bool stopped = false;
    // When "Stop" was clicked: the requests the command had sent, and how
    // many of its transfer's the progress bar showed as still to come.
    std::size_t requestsAtStop = 0;
    int leftAtStop = 0;
    // The requests the command sent in all.
    std::size_t requestsOfCommand = 0;
    int progressClosed = 0;
    bool renamed = false;
    bool deleteAsked = false;
    bool passwordUpdateClicked = false;
    bool passwordExitAsked = false;
    bool passwordExitDone = false; // "Exit" clicked or Escape pressed
    bool passwordDialogClosed = false;
    // The password dialog's status when it was closed.
    std::string passwordStatus;
    std::vector<std::string> messages;
};

QPushButton* dialogButton(QWidget* dialog, QDialogButtonBox::StandardButton which)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    return buttons != nullptr ? buttons->button(which) : nullptr;
}

gui::CAutoConfStatusRepDlg* shownStatusReport()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* status = qobject_cast<gui::CAutoConfStatusRepDlg*>(window); isOnScreen(status))
            return status;
    return nullptr;
}

// Answers, every 20 ms from whatever event loop runs, what the command shows
// on its way, each with real clicks and keys: the new meter dialog, the
// password, the limits question, the status report and the progress window.
class Answerer {
public:
    Answerer(e2e::XInput& input, const Flow& flow, Seen& seen, std::function<std::size_t()> requestsOfCommand)
        : input_(input), flow_(flow), seen_(seen), requestsOfCommand_(std::move(requestsOfCommand))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start(20);
    }

    // Each progress window closed counts once.
    int progressClosed() const { return seen_.progressClosed; }
    // From now on the windows shown are the command's under test, ended as
    // the flow says; before, every one is closed with "Done" at its end.
    void startFlow() { underTest_ = true; }

private:
    void answer()
    {
        if (busy_)
            return;
        busy_ = true;
        answerOnce();
        busy_ = false;
    }

    void answerOnce()
    {
        const End end = underTest_ ? flow_.end : End::ClickDone;
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<gui::CNewFlowMeterDlg*>(modal); isOnScreen(dialog)) {
            answerNewMeter(*dialog);
            return;
        }
        if (auto* password = qobject_cast<gui::CPasswordDlg*>(modal); isOnScreen(password)) {
            password->passwordEdit()->setFocus();
            input_.click(password->passwordEdit());
            input_.type(kPassword);
            input_.click(dialogButton(password, QDialogButtonBox::Ok));
            waitGone(password);
            return;
        }
        if (auto* change = qobject_cast<gui::CPasswordChangeDlg*>(modal); isOnScreen(change)) {
            answerPasswordChange(*change, end);
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal); isOnScreen(box)) {
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            if (box->text().contains("limits") && yes != nullptr) {
                input_.click(yes);
            } else if (box->windowTitle() == "Delete folder..." && flow_.command == Command::DeleteEntry &&
                       !seen_.deleteAsked) {
                seen_.deleteAsked = true;
                if (end == End::AnswerNoEscape)
                    input_.key(box, "Escape");
                else
                    input_.click(box->button(end == End::AnswerYesClicked ? QMessageBox::Yes : QMessageBox::No));
            } else if (box->text() == kExitQuestion && exitWhileBusy(end) && yes != nullptr) {
                seen_.passwordExitAsked = true;
                input_.click(yes);
            } else {
                seen_.messages.push_back(box->text().toStdString());
                QAbstractButton* ok = box->button(QMessageBox::Ok);
                input_.click(ok != nullptr ? ok : box->buttons().front());
            }
            waitGone(box);
            return;
        }
        if (flow_.command == Command::RenameEntry && modal == nullptr && !seen_.renamed) {
            renameInList();
            return;
        }
        gui::CProgressDlg* progress = e2e::shownProgressDialog();
        if (!isOnScreen(progress))
            return;
        auto* button = progress->findChild<QPushButton*>("stopButton");
        if (gui::CAutoConfStatusRepDlg* status = shownStatusReport()) {
            seen_.statusReport = true;
            if (end == End::StatusClosedReading && !seen_.statusClosedWhileReading && !progress->isFinished()) {
                // As a person closes it from the keyboard.
                input_.key(status, "Escape");
                seen_.statusClosedWhileReading = true;
                return;
            }
        }
        const bool stopFirst = end == End::ClickStopThenDone || end == End::ClickStopThenReturn;
        // Stopped once the transfer itself runs: a stop during the meter's
        // identification ends the command with the window.
        if (stopFirst && !seen_.stopped && !progress->isFinished() && button->text() == "Stop" &&
            requestsOfCommand_() > kStopAfterRequests) {
            noteWorkLeft(*progress);
            input_.click(button);
            seen_.stopped = e2e::waitUntil([button] { return button->text() == "Done"; });
            return;
        }
        if (!progress->isFinished() && !(seen_.stopped && button->text() == "Done"))
            return;
        e2e::checkScreenshot(progress, QString("user_click_%1_progress").arg(flow_.name));
        if (end == End::ReturnOnDone || end == End::ClickStopThenReturn) {
            input_.key(progress, "Return");
        } else {
            input_.click(button);
        }
        if (waitGone(progress))
            ++seen_.progressClosed;
    }

    // The entry's label editor open in a folder list: the new name typed and
    // Return pressed, as a person renames it.
    void renameInList()
    {
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        auto* list = shownPaneWindow<gui::CFolderListWindow>();
        // A child widget has no window handle of its own: its window's counts.
        if (editor == nullptr || !editor->isVisible() || !isOnScreen(editor->window()) || list == nullptr ||
            !list->isAncestorOf(editor))
            return;
        editor->selectAll();
        input_.type(kRenamedMeter);
        e2e::waitUntil([&] { return editor->text() == kRenamedMeter; });
        input_.key(editor, "Return");
        seen_.renamed = true;
    }

    void noteWorkLeft(gui::CProgressDlg& progress)
    {
        const auto* bar = progress.findChild<gui::CRZProgressCtrl*>("progressBar");
        int lower = 0;
        int upper = 0;
        bar->GetRange(lower, upper);
        seen_.leftAtStop = upper - bar->GetPos();
        seen_.requestsAtStop = requestsOfCommand_();
    }

    static bool exitWhileBusy(End end) { return end == End::ClickExitWhileBusy || end == End::EscapeWhileBusy; }

    static QString statusOf(QWidget& dialog) { return dialog.findChild<QPlainTextEdit*>("status")->toPlainText(); }

    static QLineEdit* edit(QWidget& dialog, const char* name) { return dialog.findChild<QLineEdit*>(name); }

    void typeInto(QLineEdit* edit, const QString& text)
    {
        input_.click(edit);
        edit->selectAll();
        input_.type(text);
        e2e::waitUntil([&] { return edit->text() == text; });
    }

    // The old password, the new one twice and a click on "Update"; then the
    // dialog closed as the flow says, while the meter is still being talked
    // to or once it took the new password.
    void answerPasswordChange(gui::CPasswordChangeDlg& dialog, End end)
    {
        auto* exit = dialog.findChild<QPushButton*>("exit");
        const QString status = statusOf(dialog);
        if (!seen_.passwordUpdateClicked) {
            typeInto(edit(dialog, "oldPassword"), kPassword);
            typeInto(edit(dialog, "newPassword"), kNewPassword);
            typeInto(edit(dialog, "verifyPassword"), kNewPassword);
            input_.click(dialog.findChild<QPushButton*>("update"));
            seen_.passwordUpdateClicked = true;
            e2e::waitUntil([&] { return dialog.isUpdating() || !statusOf(dialog).isEmpty(); });
            return;
        }
        // Waiting for the question whether to exit, or for the dialog to go.
        if (seen_.passwordExitDone)
            return;
        const bool busy = dialog.isUpdating() && dialog.findChild<QProgressBar*>("progress")->value() < 100;
        if (exitWhileBusy(end)) {
            if (!busy)
                return;
        } else if (dialog.isUpdating() || status.isEmpty() || status.startsWith("Updating")) {
            return;
        }
        e2e::checkScreenshot(&dialog, QString("user_click_%1_password").arg(flow_.name));
        seen_.passwordStatus = status.toStdString();
        if (end == End::ClickDone || end == End::ClickExitWhileBusy) {
            input_.click(exit);
        } else {
            input_.key(&dialog, "Escape");
        }
        seen_.passwordExitDone = true;
        // The question whether to exit comes up while it runs: answered on
        // the next turn.
        if (exitWhileBusy(end))
            return;
        seen_.passwordDialogClosed = waitGone(&dialog);
    }

    void answerNewMeter(gui::CNewFlowMeterDlg& dialog)
    {
        seen_.meterDialog = true;
        QComboBox* driver = dialog.driverCombo();
        driver->setCurrentIndex(driver->findText("Modbus/IrDA"));
        if (flow_.command == Command::NewMeterManual) {
            input_.click(dialog.manualButton());
            e2e::waitUntil([&] { return dialog.manualButton()->isChecked(); });
            // The simulator's meter, so that the first read finds it.
            QComboBox* type = dialog.productTypeCombo();
            type->setCurrentIndex(type->findText("Brisa", Qt::MatchContains));
        }
        input_.click(dialog.nameEdit());
        dialog.nameEdit()->selectAll();
        input_.type("Meter 1");
        e2e::waitUntil([&] { return dialog.nameEdit()->text() == "Meter 1"; });
        e2e::checkScreenshot(&dialog, QString("user_click_%1_new_meter").arg(flow_.name));
        input_.click(dialogButton(&dialog, QDialogButtonBox::Ok));
        waitGone(&dialog);
    }

    // Turns the event loop until window is off the screen.
    static bool waitGone(QWidget* window)
    {
        QPointer<QWidget> watched = window;
        return e2e::waitUntil([watched] { return watched == nullptr || !watched->isVisible(); }, 10000);
    }

    e2e::XInput& input_;
    const Flow& flow_;
    Seen& seen_;
    std::function<std::size_t()> requestsOfCommand_;
    QTimer timer_;
    bool busy_ = false;
    bool underTest_ = false;
};

// What is on screen, for a failure message.
std::string shownWindows()
{
    std::string shown;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            shown +=
                std::string(window->metaObject()->className()) + " \"" + window->windowTitle().toStdString() + "\" ";
    if (gui::CProgressDlg* progress = e2e::shownProgressDialog())
        shown += "; progress button \"" + progress->findChild<QPushButton*>("stopButton")->text().toStdString() +
                 "\", finished " + std::to_string(progress->isFinished());
    return shown;
}

// No dialog and no menu open.
bool isIdle()
{
    return QApplication::activeModalWidget() == nullptr && QApplication::activePopupWidget() == nullptr &&
           e2e::shownProgressDialog() == nullptr;
}

// Watches every menu that shows: one freed while a window of a command is
// on screen, or inside a nested event loop, is freed while the command it
// started may still run below in its handler (a status report's repaint
// turns the event loop, a dialog runs its own). Qt is not built with the
// sanitizers, so its writes into such a menu afterwards go unseen; this
// sees the free itself.
class MenuFreeWatch : public QObject {
public:
    MenuFreeWatch() { qApp->installEventFilter(this); }
    ~MenuFreeWatch() override { qApp->removeEventFilter(this); }
    int freedUnderCommand() const { return freedUnderCommand_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QMenu*>(watched) != nullptr && !watched_.contains(watched)) {
            watched_.insert(watched);
            connect(watched, &QObject::destroyed, this, [this](QObject* menu) {
                watched_.remove(menu);
                if (QThread::currentThread()->loopLevel() > kMainLoopLevel || commandWindowShown())
                    ++freedUnderCommand_;
            });
        }
        return false;
    }

private:
    // A window of a command on screen: the command that the menu started may
    // still be below on the stack.
    static bool commandWindowShown()
    {
        return QApplication::activeModalWidget() != nullptr || e2e::shownProgressDialog() != nullptr ||
               shownStatusReport() != nullptr;
    }
    static constexpr int kMainLoopLevel = 1;
    QSet<QObject*> watched_;
    int freedUnderCommand_ = 0;
};

// Whether a write to the meter carried text.
bool meterGotText(calvora::test::MeterSimulator& sim, const std::string& text)
{
    for (const auto& request : sim.requestLog()) {
        const std::string raw(request.raw.begin(), request.raw.end());
        if (request.function == 16 && raw.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// Ends that act while the meter is still being talked to.
bool needsSlowMeter(End end)
{
    return end == End::ClickStopThenDone || end == End::ClickStopThenReturn || end == End::StatusClosedReading ||
           end == End::ClickExitWhileBusy || end == End::EscapeWhileBusy;
}

class ProgramUserClickTest : public testing::TestWithParam<Flow> {};

TEST_P(ProgramUserClickTest, TheCommandEndsAndTheProgramGoesOn)
{
    const Flow& flow = GetParam();
    const bool newMeter = flow.command == Command::NewMeterAutomatic || flow.command == Command::NewMeterManual;
    QTemporaryDir irda;
    ASSERT_TRUE(irda.isValid());
    const auto sim = e2e::startSampleMeter(irda.path().toStdString());
    {
        gui::CQSettingsStore settings;
        settings.writeProfileInt("Pirnet Settings", "TimeOut", 300);
    }
    e2e::XInput input;
    Seen seen;
    std::size_t requestsBefore = 0;
    const auto requestsOfCommand = [&] { return sim->requestLog().size() - requestsBefore; };
    Answerer answerer(input, flow, seen, requestsOfCommand);
    int closedBefore = 0;
    bool meterMade = false;
    bool nextCommandWorked = false;
    std::string lastShown;
    const bool changesPassword = flow.command == Command::ChangePassword;
    const bool explores = flow.command == Command::ExploreEntry;
    const bool deletes = flow.command == Command::DeleteEntry && flow.end == End::AnswerYesClicked;
    // Where the meter is once the command ended; none once it was deleted.
    const char* meterPath = flow.command == Command::RenameEntry ? kRenamedMeterPath : kMeterPath;
    // The folder list's entry commands read nothing.
    const bool onEntry = explores || flow.command == Command::RenameEntry || flow.command == Command::DeleteEntry;
    const bool reads = flow.command != Command::NewMeterManual && !changesPassword && !onEntry;
    // Each step's last click is handled by the program's main loop with no
    // code of the test below it, as a person's click is.
    std::vector<e2e::Step> steps;
    steps.push_back({"start", [] { e2e::dismissSplash(); }, [] { return true; }});
    if (!newMeter) {
        steps.push_back({"the meter to work on, made from the menu bar",
                         [&] {
                             clickMenuBar(input, {"Edit", "New", "Flow Meter"});
                         },
                         [&] { return answerer.progressClosed() == 1 && isIdle(); }});
    }
    steps.push_back({"the command",
                     [&] {
                         closedBefore = answerer.progressClosed();
                         requestsBefore = sim->requestLog().size();
                         answerer.startFlow();
                         if (needsSlowMeter(flow.end))
                             sim->injectFault("delay", kSlowReplies, kSlowReplyMs);
                         startCommand(input, flow);
                     },
                     [&] {
                         meterMade = (!reads || answerer.progressClosed() > closedBefore) &&
                                     (!changesPassword || seen.passwordExitDone) &&
                                     (!explores || isCurrentTreeItem(kMeterPath)) &&
                                     (flow.command != Command::DeleteEntry || seen.deleteAsked) &&
                                     (flow.command != Command::RenameEntry || seen.renamed) &&
                                     hasFolder(meterPath) != deletes && isIdle();
                         if (!meterMade)
                             lastShown = shownWindows();
                         seen.requestsOfCommand = requestsOfCommand();
                         return meterMade;
                     },
                     60000});
    int closedAfter = 0;
    steps.push_back({"the next command: Read from Device from the menu bar",
                     [&] {
                         sim->clearFaults();
                         e2e::checkScreenshot(e2e::mainWindow(), QString("user_click_%1_after").arg(flow.name));
                         closedAfter = answerer.progressClosed();
                         if (deletes) {
                             // No meter left to read: a new one, with its first read.
                             leftClickTreeItem(input, kProjectPath);
                             clickMenuBar(input, {"Edit", "New", "Flow Meter"});
                         } else {
                             leftClickTreeItem(input, meterPath);
                             clickMenuBar(input, {"Tools", "Read from Device"});
                         }
                     },
                     [&] {
                         nextCommandWorked = answerer.progressClosed() > closedAfter && isIdle();
                         return nextCommandWorked;
                     }});
    MenuFreeWatch menus;
    const int code = e2e::runProgramSteps(std::move(steps), {}, 150000);
    EXPECT_EQ(menus.freedUnderCommand(), 0) << "a menu was freed while the command it started ran";
    EXPECT_TRUE(meterMade) << "the command did not end; on screen: " << lastShown;
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(nextCommandWorked) << "the next command did not run to its end";
    if (newMeter) {
        EXPECT_TRUE(seen.meterDialog);
    }
    if (flow.command == Command::NewMeterAutomatic) {
        EXPECT_TRUE(seen.statusReport) << "no status report";
    }
    if (flow.end == End::StatusClosedReading) {
        EXPECT_TRUE(seen.statusClosedWhileReading) << "the read ended before the status report was closed";
    }
    if (flow.end == End::ClickStopThenDone || flow.end == End::ClickStopThenReturn) {
        EXPECT_TRUE(seen.stopped) << "the work ended before Stop was clicked";
        // Stopped with work to come, and fewer requests went out after the
        // click than were still to come: the command ended there, not at the
        // end of its work.
        EXPECT_GT(seen.leftAtStop, 1) << "the work was nearly over when Stop was clicked";
        EXPECT_LT(seen.requestsOfCommand - seen.requestsAtStop, static_cast<std::size_t>(seen.leftAtStop))
            << "the rest of the work was sent after Stop and the window's close";
    }
    if (changesPassword) {
        EXPECT_TRUE(seen.passwordUpdateClicked);
        if (flow.end == End::ClickExitWhileBusy || flow.end == End::EscapeWhileBusy) {
            EXPECT_TRUE(seen.passwordExitAsked) << "the change ended before the dialog was closed";
        } else {
            EXPECT_TRUE(seen.passwordDialogClosed);
            EXPECT_EQ(seen.passwordStatus, kPasswordChanged);
            EXPECT_TRUE(meterGotText(*sim, kNewPassword)) << "the meter was not sent the new password";
        }
    }
    EXPECT_TRUE(seen.messages.empty()) << seen.messages.front();
}

const Flow kFlows[] = {
    {"NewMeterFromTreeDoneClicked", Command::NewMeterAutomatic, Start::TreeMenu, End::ClickDone},
    {"NewMeterFromTreeReturn", Command::NewMeterAutomatic, Start::TreeMenu, End::ReturnOnDone},
    {"NewMeterFromTreeStatusClosed", Command::NewMeterAutomatic, Start::TreeMenu, End::StatusClosedReading},
    {"NewMeterFromMenuBarDoneClicked", Command::NewMeterAutomatic, Start::MenuBar, End::ClickDone},
    {"NewMeterFromListDoneClicked", Command::NewMeterAutomatic, Start::ListMenu, End::ClickDone},
    {"NewMeterFromListReturn", Command::NewMeterAutomatic, Start::ListMenu, End::ReturnOnDone},
    {"ManualMeterFromTree", Command::NewMeterManual, Start::TreeMenu, End::ClickDone},
    {"ReadFromTreeDoneClicked", Command::ReadFromDevice, Start::TreeMenu, End::ClickDone},
    {"ReadFromTreeReturn", Command::ReadFromDevice, Start::TreeMenu, End::ReturnOnDone},
    {"ReadFromTreeStopDone", Command::ReadFromDevice, Start::TreeMenu, End::ClickStopThenDone},
    {"ReadFromTreeStopReturn", Command::ReadFromDevice, Start::TreeMenu, End::ClickStopThenReturn},
    {"WriteFromTreeDoneClicked", Command::WriteToDevice, Start::TreeMenu, End::ClickDone},
    {"WriteFromTreeStopDone", Command::WriteToDevice, Start::TreeMenu, End::ClickStopThenDone},
    {"WriteFromTreeStopReturn", Command::WriteToDevice, Start::TreeMenu, End::ClickStopThenReturn},
    {"WriteFromMenuBarReturn", Command::WriteToDevice, Start::MenuBar, End::ReturnOnDone},
    {"ReadFromMenuBarStopDone", Command::ReadFromDevice, Start::MenuBar, End::ClickStopThenDone},
    {"ReadSelectedFromGridDoneClicked", Command::ReadSelected, Start::GridMenu, End::ClickDone},
    {"ReadSelectedFromGridReturn", Command::ReadSelected, Start::GridMenu, End::ReturnOnDone},
    {"WriteSelectedFromGridDoneClicked", Command::WriteSelected, Start::GridMenu, End::ClickDone},
    {"WriteSelectedFromGridReturn", Command::WriteSelected, Start::GridMenu, End::ReturnOnDone},
    {"ReadSelectedFromMenuBarAfterAClickIntoTheGrid", Command::ReadSelected, Start::GridCellThenMenuBar,
     End::ClickDone},
    {"ReadSelectedFromGridRangeStopDone", Command::ReadSelected, Start::GridRangeMenu, End::ClickStopThenDone},
    {"ReadSelectedFromGridRangeStopReturn", Command::ReadSelected, Start::GridRangeMenu, End::ClickStopThenReturn},
    {"WriteSelectedFromGridRangeStopDone", Command::WriteSelected, Start::GridRangeMenu, End::ClickStopThenDone},
    {"WriteSelectedFromGridRangeStopReturn", Command::WriteSelected, Start::GridRangeMenu, End::ClickStopThenReturn},
    {"ChangePasswordExitClicked", Command::ChangePassword, Start::MenuBar, End::ClickDone},
    {"ChangePasswordEscape", Command::ChangePassword, Start::MenuBar, End::EscapeAtEnd},
    {"ChangePasswordExitClickedWhileBusy", Command::ChangePassword, Start::MenuBar, End::ClickExitWhileBusy},
    {"ChangePasswordEscapeWhileBusy", Command::ChangePassword, Start::MenuBar, End::EscapeWhileBusy},
    {"ExploreFromListEntry", Command::ExploreEntry, Start::ListEntryMenu, End::NothingToClose},
    {"RenameFromListEntry", Command::RenameEntry, Start::ListEntryMenu, End::NothingToClose},
    {"DeleteFromListEntryNoClicked", Command::DeleteEntry, Start::ListEntryMenu, End::AnswerNoClicked},
    {"DeleteFromListEntryNoEscape", Command::DeleteEntry, Start::ListEntryMenu, End::AnswerNoEscape},
    {"DeleteFromListEntryYesClicked", Command::DeleteEntry, Start::ListEntryMenu, End::AnswerYesClicked},
};

INSTANTIATE_TEST_SUITE_P(Flows, ProgramUserClickTest, testing::ValuesIn(kFlows),
                         [](const testing::TestParamInfo<Flow>& info) { return std::string(info.param.name); });

} // namespace

// The main window on the offscreen platform over a real document: its menus
// and their states for each kind of current folder, keys, the busy
// indicator, activation, printing and its failures, the frame's own commands.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "command_ids.h"
#include "command_router.h"
#include "custom_parameter_folder.h"
#include "document.h"
#include "driver_manager.h"
#include "easy_report.h"
#include "file_folder.h"
#include "fixed_metrics_report_device.h"
#include "first_frame_watch.h"
#include "folder_tree.h"
#include "gui_test_helpers.h"
#include "ifolder_tree_observer.h"
#include "main_frame.h"
#include "memory_settings_store.h"
#include "message_selection_view.h"
#include "print_dialog_service.h"
#include "qt_ui_thread.h"
#include "scripted_message_service.h"
#include "settings_store.h"

namespace {

using gui::CommandId;
namespace cmd = gui::cmd;

// The application end of the command chain: records what reaches it.
class RecordingApplication : public gui::ICommandTarget {
public:
    // Both handlers below ask this one list, so a command is enabled exactly when running it would
    // be recorded. File Save is on it; the Save As entry, id 57604, is not, so that one is left
    // unclaimed although it stands in the same menu.
    static bool handles(CommandId id)
    {
        return id == cmd::kAppExit || id == cmd::kAppAbout || id == cmd::kFileNew || id == cmd::kFileOpen ||
               id == cmd::kFileSave;
    }
    bool onCommand(CommandId id) override
    {
        // Ids outside the list are turned down before anything is stored, so `ran` holds
        // application commands alone and a test can compare it as a whole.
        if (!handles(id))
            return false;
        ran.push_back(id);
        return true;
    }
    bool onUpdateCommand(CommandId id, gui::CCommandState& state) override
    {
        if (!handles(id))
            return false;
        state.enable();
        return true;
    }
    // The ids in the order they were run, repeats included. Nothing clears it; each test starts
    // empty because the fixture is built anew for it.
    std::vector<CommandId> ran;
};

// An observer that picks the selection-view messages out of everything the folder tree sends and
// keeps the pane and the sender of each. It is attached by plain pointer, so a test must detach it
// before it goes out of scope.
class SelectionViewRecorder : public gui::IFolderTreeObserver {
public:
    void update(const gui::IMessage& message) override
    {
        // The cast drops messages of other classes. The two values are copied out because the
        // message is only lent for the length of the call.
        if (const auto* selection = dynamic_cast<const gui::CMessageSelectionView*>(&message))
            panes.push_back({selection->getPane(), selection->getSender()});
    }
    struct Seen {
        int pane;
        // A type_info object lives until the program ends, so this pointer stays good after the
        // message is gone. Compare what it points to, not the address.
        const std::type_info* sender;
    };
    std::vector<Seen> panes;
};

// Answers the print request without a window: each request yields a printer that writes a PDF to
// the given path, and `asked` tells a test how often printing got that far.
class PdfPrintDialog : public gui::IPrintDialogService {
public:
    explicit PdfPrintDialog(QString path) : path_(std::move(path)) {}
    std::unique_ptr<QPrinter> choosePrinter() override
    {
        ++asked;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // PDF output needs no installed printer, so the printing tests run on a machine that has
        // none.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path_);
        return printer;
    }
    int asked = 0;

private:
    // Fixed for the object's life, so a second print job through the same object writes to the
    // same file.
    QString path_;
};

// A shown frame over a new document, with a recording application at the end of the command chain.
// No panes are installed, so the left and right views are null unless a test sets one; several
// tests rest on that.
class MainFrameTest : public ::testing::Test {
protected:
    // The settings store and the message service are put in place first, so whatever the document
    // or the frame reads or reports while being made goes to the test's own objects and not to the
    // user's settings or a real message box.
    void SetUp() override
    {
        gui::setSettingsStore(std::make_shared<gui::CMemorySettingsStore>());
        gui::setMessageService(messages);
        document.onNewDocument();
        gui::CMainFrame::Options options;
        // The options carry plain pointers to fixture members. Both are declared before `frame`,
        // so they are destroyed after it.
        options.document = &document;
        options.application = &application;
        frame = std::make_unique<gui::CMainFrame>(std::move(options));
        frame->show();
        // Exposed means on screen, not active. A test that sends keys has to activate the window
        // itself first. A failure here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }

    // The frame goes first, while the services it may still call are installed. The print dialog
    // service is cleared although SetUp sets none, because some tests install one that points into
    // a temporary directory of their own.
    void TearDown() override
    {
        frame.reset();
        gui::setMessageService(nullptr);
        gui::setPrintDialogService(nullptr);
        gui::setSettingsStore(nullptr);
    }

    // Menus and toolbar share the router's one action per command, which is why the tests can
    // compare actions by pointer.
    QAction* action(CommandId id) const { return frame->commandRouter().action(id); }

    // The state of a command as its menu shows it: the menu is opened the
    // way the user opens it, then closed.
    QAction* shownIn(const QString& menuTitle, CommandId id)
    {
        // Takes the title without its ampersand, such as "File", and it must name an existing
        // menu: the result is used unchecked.
        QMenu* menu = frame->menu(menuTitle);
        // Unlike exec, popup returns at once, so the test goes on while the menu is open. Opening
        // it also emits the menu's aboutToShow signal.
        menu->popup(QPoint(10, 10));
        QApplication::processEvents();
        menu->hide();
        // The action comes from the router and is not looked up in the menu. That is why callers
        // can open "Tools" and ask for a command of its Options submenu, and why some open a menu
        // just for the effect and drop the result.
        return action(id);
    }

    // Makes the folder directly below the project that onNewDocument created in SetUp. The class
    // is passed as a type_info, so one helper serves every folder kind the tests need.
    gui::IFolder& makeFolder(const std::type_info& folderClass, const std::string& name)
    {
        gui::IFolder* project = document.getFolderTree().findFolder("\\root\\Project");
        return *gui::IFolder::createUniqueChild(project, folderClass, name);
    }

    // Shared with the global message service, so the fixture can still read what was shown while
    // the program's code holds it too.
    std::shared_ptr<testing_support::CScriptedMessageService> messages =
        std::make_shared<testing_support::CScriptedMessageService>();
    gui::CQuenfoldDoc document;
    RecordingApplication application;
    // Held by pointer so that the frame can be destroyed at a chosen moment: in TearDown before
    // the services, or in the middle of a test. A second reset does nothing.
    std::unique_ptr<gui::CMainFrame> frame;
};

// One expected menu item. `menu` is the title as frame->menu() takes it, except "Options", which
// is a submenu and is found by optionsMenu(). `text` includes the ampersand that marks the
// mnemonic.
struct MenuEntry {
    const char* menu;
    CommandId id;
    const char* text;
};

const MenuEntry kMenuEntries[] = {
    {"File", cmd::kFileNew, "&New Project"},
    {"File", cmd::kFileOpen, "&Open..."},
    {"File", cmd::kFileSave, "&Save"},
    {"File", 57604, "Save &As..."},
    {"File", cmd::kImport, "&Import..."},
    {"File", cmd::kExportParameters, "&Export parameters to file..."},
    {"File", cmd::kFileArchive, "A&rchive..."},
    {"File", cmd::kUnarchive, "&Unarchive..."},
    {"File", cmd::kNewProjectFromNetwork, "New Project from Net&work View"},
    {"File", cmd::kPrintProject, "&Print project..."},
    {"File", cmd::kPrintSelected, "Print se&lected parameters..."},
    {"File", cmd::kAppExit, "E&xit"},
    {"Edit", cmd::kEditUndo, "&Undo"},
    {"Edit", cmd::kCut, "Cu&t"},
    {"Edit", cmd::kCopy, "&Copy"},
    {"Edit", cmd::kPaste, "&Paste"},
    {"Edit", cmd::kDelete, "&Delete"},
    {"Edit", cmd::kRename, "Re&name"},
    {"Edit", cmd::kInsertLink, "Insert &Link..."},
    {"Edit", cmd::kInsertFile, "Insert &File..."},
    {"Edit", cmd::kExplore, "E&xplore"},
    {"Edit", cmd::kOpenLink, "&Open Link"},
    {"Edit", cmd::kPrintLink, "P&rint Link"},
    {"Edit", cmd::kDeleteLink, "Delete Lin&k"},
    {"Edit", cmd::kProperties, "Pr&operties"},
    {"View", cmd::kViewLargeIcons, "Lar&ge Icons"},
    {"View", cmd::kViewList, "&List"},
    {"View", cmd::kViewDetails, "&Details"},
    {"View", cmd::kRemoveColumn, "&Remove Column"},
    {"View", cmd::kCustomizeColumns, "&Customize Columns..."},
    {"View", cmd::kSortAscending, "Sort &Ascending"},
    {"View", cmd::kSortDescending, "Sort D&escending"},
    {"View", cmd::kFilterParameter, "&Filter Parameter..."},
    {"Tools", cmd::kReadFromDevice, "&Read from Device"},
    {"Tools", cmd::kWriteToDevice, "&Write to Device"},
    {"Tools", cmd::kReadValueLimits, "Read &value limits"},
    {"Tools", cmd::kReadSelectedParams, "Read &Selected Params..."},
    {"Tools", cmd::kWriteSelectedParams, "Write S&elected Params..."},
    {"Tools", cmd::kScanNetwork, "Scan &Network"},
    {"Tools", cmd::kConfigureDriver, "&Configure Driver"},
    {"Tools", cmd::kEnterPassword, "Enter Pass&word..."},
    {"Tools", cmd::kChangePassword, "C&hange password..."},
    {"Tools", cmd::kShowDeviceAliases, "Show Device &Aliases"},
    {"Options", cmd::kReadOptions, "&Read From Drives..."},
    {"Options", cmd::kWriteOptions, "&Write to Drive(s)..."},
    {"Options", cmd::kCommTolerance, "Communication &Fault Tolerance..."},
    {"Options", cmd::kConfigureRtuDriver, "Configure Modbus &RTU..."},
    {"Options", cmd::kInlineEdit, "&Inline Edit"},
    {"Help", cmd::kHelpIndex, "&Index"},
    {"Help", cmd::kHelp, "&Help"},
    {"Help", cmd::kHelpContext, "&Context Help"},
    {"Help", cmd::kHelpTopics, "&Using Help"},
    {"Help", cmd::kAppAbout, "&About Calvora..."},
};

// Finds the submenu through the Tools menu's items, by its text with the ampersand. The result is
// null when no such submenu exists, so callers check it before use.
QMenu* optionsMenu(gui::CMainFrame& frame)
{
    // Plain commands and separators have no menu of their own; the null test passes over them
    // before the text is compared.
    for (QAction* item : frame.menu("Tools")->actions())
        if (item->menu() != nullptr && item->text() == "&Options")
            return item->menu();
    return nullptr;
}

TEST_F(MainFrameTest, EveryCommandStandsInItsMenuWithItsText)
{
    QStringList titles;
    for (QAction* item : frame->menuBar()->actions())
        titles << item->text();
    // The whole list is compared, so order and mnemonics count as well. The Alt keys pressed in
    // AltMnemonicsOpenTheMenus depend on these ampersands.
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&View", "&Tools", "&Help"}));
    ASSERT_NE(optionsMenu(*frame), nullptr);
    for (const MenuEntry& entry : kMenuEntries) {
        // The title is a C string. Turning it into a std::string makes this a comparison of
        // characters; two bare pointers would be compared by address.
        QMenu* menu = std::string(entry.menu) == "Options" ? optionsMenu(*frame) : frame->menu(entry.menu);
        ASSERT_NE(menu, nullptr) << entry.menu;
        QAction* item = action(entry.id);
        // Membership is tested by pointer: the menu must hold the router's own action. A separate
        // item with the same text would not follow the command's state and fails here.
        EXPECT_TRUE(menu->actions().contains(item)) << entry.id << " not in " << entry.menu;
        EXPECT_EQ(item->text().toStdString(), entry.text) << entry.id;
        EXPECT_FALSE(item->statusTip().isEmpty()) << entry.id;
    }
    // The range ids no folder kind offers get no item.
    EXPECT_FALSE(frame->menu("Edit")->actions().contains(action(cmd::kNewProjectParameterFolder)));
}

TEST_F(MainFrameTest, ShortcutsAreTheListedOnes)
{
    // Compares the sequences stored in the actions, without pressing anything.
    // ShortcutsTriggerTheirCommands sends real key events for some of them.
    const std::vector<std::pair<CommandId, QKeySequence>> shortcuts = {
        {cmd::kFileNew, QKeySequence("Ctrl+N")},  {cmd::kFileOpen, QKeySequence("Ctrl+O")},
        {cmd::kFileSave, QKeySequence("Ctrl+S")}, {cmd::kPrintProject, QKeySequence("Ctrl+P")},
        {cmd::kCopy, QKeySequence("Ctrl+C")},     {cmd::kPaste, QKeySequence("Ctrl+V")},
        {cmd::kRename, QKeySequence("F2")},       {cmd::kAppExit, QKeySequence("Ctrl+Q")},
    };
    for (const auto& [id, keys] : shortcuts)
        EXPECT_EQ(action(id)->shortcut(), keys) << id;
}

TEST_F(MainFrameTest, ToolbarHoldsTheButtonsInOrderAndStaysPut)
{
    // A null entry stands for a separator, here at positions 3 and 6 of 0 to 10. The print button
    // has its own command id, different from the one of the File menu's Print project entry.
    std::vector<QAction*> expected = {action(cmd::kFileNew),
                                      action(cmd::kFileOpen),
                                      action(cmd::kFileSave),
                                      nullptr,
                                      action(cmd::kCopy),
                                      action(cmd::kPaste),
                                      nullptr,
                                      action(cmd::kPrintProjectButton),
                                      action(cmd::kViewLargeIcons),
                                      action(cmd::kViewList),
                                      action(cmd::kViewDetails)};
    const QList<QAction*> actual = frame->toolBar()->actions();
    // The loop indexes the toolbar's list by the expected list's positions, so a length mismatch
    // has to stop the test before it.
    ASSERT_EQ(actual.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == nullptr) {
            EXPECT_TRUE(actual[static_cast<qsizetype>(i)]->isSeparator()) << i;
        } else {
            EXPECT_EQ(actual[static_cast<qsizetype>(i)], expected[i]) << i;
        }
        if (expected[i] != nullptr) {
            EXPECT_FALSE(expected[i]->icon().isNull()) << i;
        }
    }
    EXPECT_FALSE(frame->toolBar()->isMovable());
    EXPECT_FALSE(frame->toolBar()->isFloatable());
}

// What differs from one kind of current folder to the next. States that are the same for all kinds
// are checked directly in the loop and have no field here. `newItems` lists the New popup's
// commands in their order.
struct FolderCase {
    const char* kind;
    bool printSelected;
    bool aliases;
    std::vector<CommandId> newItems;
};

TEST_F(MainFrameTest, MenusShowTheStatesOfTheCurrentFolder)
{
    gui::IFolder& project = *document.getFolderTree().findFolder("\\root\\Project");
    gui::IFolder& files = makeFolder(typeid(gui::CFileFolder), "Files");
    gui::IFolder& custom = makeFolder(typeid(gui::CCustomParameterFolder), "Mine");
    const std::vector<std::pair<gui::IFolder*, FolderCase>> cases = {
        {&project, {"project", false, true, {cmd::kNewFlowMeter, cmd::kNewDeviceFolder, cmd::kNewFileFolder}}},
        {&files, {"file", false, false, {cmd::kNewFileFolder}}},
        // A parameter folder prints itself, so Print selected serves it.
        {&custom, {"custom", true, false, {cmd::kNewParameterFolder}}},
        {nullptr, {"none", false, false, {}}},
    };
    for (const auto& [folder, expected] : cases) {
        SCOPED_TRACE(expected.kind);
        // Null is a valid value and means that no folder is current; the last case uses it.
        document.getFolderTree().setCurrentFolder(folder);
        EXPECT_EQ(shownIn("File", cmd::kPrintSelected)->isEnabled(), expected.printSelected);
        EXPECT_TRUE(shownIn("File", cmd::kPrintProject)->isEnabled());
        for (CommandId id : {cmd::kImport, cmd::kUnarchive, cmd::kNewProjectFromNetwork, cmd::kFileArchive})
            EXPECT_TRUE(shownIn("File", id)->isEnabled()) << id;
        EXPECT_EQ(shownIn("Tools", cmd::kShowDeviceAliases)->isEnabled(), expected.aliases);
        for (CommandId id : {cmd::kEditUndo, cmd::kCut})
            EXPECT_FALSE(shownIn("Edit", id)->isEnabled()) << id;
        // The fixture installs no right pane, so there is no list these commands could act on,
        // whichever folder is current. ListStylesNeedARightPane shows a list style working once a
        // right view is set.
        for (CommandId id : {cmd::kSortAscending, cmd::kSortDescending, cmd::kViewLargeIcons, cmd::kViewList,
                             cmd::kViewDetails, cmd::kRemoveColumn, cmd::kCustomizeColumns})
            EXPECT_FALSE(shownIn("View", id)->isEnabled()) << id;
        for (CommandId id : {cmd::kHelpIndex, cmd::kHelp, cmd::kHelpContext, cmd::kHelpTopics})
            EXPECT_FALSE(shownIn("Help", id)->isEnabled()) << id;
        EXPECT_TRUE(shownIn("Help", cmd::kAppAbout)->isEnabled());
        // The frame's own dialogs: always at hand.
        for (CommandId id : {cmd::kEnterPassword, cmd::kReadOptions, cmd::kWriteOptions, cmd::kCommTolerance})
            EXPECT_TRUE(shownIn("Tools", id)->isEnabled()) << id;
        EXPECT_TRUE(shownIn("Tools", cmd::kConfigureRtuDriver)->isEnabled());
        QAction* inlineEdit = shownIn("Tools", cmd::kInlineEdit);
        EXPECT_TRUE(inlineEdit->isEnabled());
        // Inline editing is on from the start: the settings store is empty, so nothing has
        // switched it off.
        EXPECT_TRUE(inlineEdit->isChecked());
        // Devices are read and written from device folders only.
        EXPECT_FALSE(shownIn("Tools", cmd::kReadFromDevice)->isEnabled());
        EXPECT_FALSE(shownIn("Tools", cmd::kWriteToDevice)->isEnabled());

        // Opened for its effect only, the returned action is not used: the New popup is read below
        // as it stands after the Edit menu was opened for this folder.
        shownIn("Edit", cmd::kDelete);
        std::vector<CommandId> newItems;
        // Turns the popup's actions back into ids by pointer. An action that is none of the four
        // gives 0, which stands in no expected list, so an unforeseen item makes the comparison
        // fail instead of being passed over.
        for (QAction* item : frame->newFolderMenu()->actions())
            if (!item->isSeparator())
                newItems.push_back(item == action(cmd::kNewFlowMeter)         ? cmd::kNewFlowMeter
                                   : item == action(cmd::kNewDeviceFolder)    ? cmd::kNewDeviceFolder
                                   : item == action(cmd::kNewFileFolder)      ? cmd::kNewFileFolder
                                   : item == action(cmd::kNewParameterFolder) ? cmd::kNewParameterFolder
                                                                              : 0);
        // Order matters as well as content: for the project it must be flow meter, device folder,
        // file folder.
        EXPECT_EQ(newItems, expected.newItems);
        // With nothing to offer, as when no folder is current, the popup itself is disabled and
        // not shown empty.
        EXPECT_EQ(frame->newFolderMenu()->isEnabled(), !expected.newItems.empty());
    }
}

TEST_F(MainFrameTest, TheNewPopupMakesTheFolderBelowTheCurrentOne)
{
    gui::IFolder& files = makeFolder(typeid(gui::CFileFolder), "Files");
    document.getFolderTree().setCurrentFolder(&files);
    // Opens the Edit menu so that the command states match the folder just made current before one
    // of them is tested.
    shownIn("Edit", cmd::kDelete);
    // Triggering a disabled action does nothing in Qt, so without this check a wrong state would
    // show up only as a missing child below.
    ASSERT_TRUE(action(cmd::kNewFileFolder)->isEnabled());
    action(cmd::kNewFileFolder)->trigger();
    // The folder was created empty, so one child means the command made exactly one folder, and
    // made it below the current folder instead of below the project.
    EXPECT_EQ(files.getChildren().size(), 1u);
}

TEST_F(MainFrameTest, AltMnemonicsOpenTheMenus)
{
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    for (const auto& [key, title] : std::vector<std::pair<Qt::Key, QString>>{{Qt::Key_F, "File"},
                                                                             {Qt::Key_E, "Edit"},
                                                                             {Qt::Key_V, "View"},
                                                                             {Qt::Key_T, "Tools"},
                                                                             {Qt::Key_H, "Help"}}) {
        QTest::keyClick(frame.get(), key, Qt::AltModifier);
        // A structured binding cannot be captured by a lambda before C++20, hence the named copy.
        const QString menuTitle = title;
        // The menu may appear only after some turns of the event loop. The wait ends as soon as
        // the popup is the expected menu and gives up after two seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == frame->menu(menuTitle); }, 2000))
            << menuTitle.toStdString();
        // Escape closes the menu, a second one leaves the menu bar.
        if (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
        QTest::keyClick(frame->menuBar(), Qt::Key_Escape);
        // Closing a popup can move the activation, and the next Alt key needs the active window
        // again.
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
}

TEST_F(MainFrameTest, ShortcutsTriggerTheirCommands)
{
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    for (Qt::Key key : {Qt::Key_N, Qt::Key_O, Qt::Key_S, Qt::Key_Q})
        QTest::keyClick(frame.get(), key, Qt::ControlModifier);
    // The whole vector is compared, so a shortcut that ran twice or in the wrong order fails too.
    // The recorder only notes the ids, so Ctrl+N leaves the document alone and Ctrl+Q does not end
    // the test program.
    EXPECT_EQ(application.ran, (std::vector<CommandId>{cmd::kFileNew, cmd::kFileOpen, cmd::kFileSave, cmd::kAppExit}));

    // Ctrl+P prints the project: the print dialog is asked.
    QTemporaryDir dir;
    auto dialog = std::make_shared<PdfPrintDialog>(dir.filePath("keys.pdf"));
    gui::setPrintDialogService(dialog);
    QTest::keyClick(frame.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialog->asked, 1);
}

// Two activation events are sent, one before and one after the right pane is made the active one.
// The tree's observers must hear pane 1 for the first and pane 0 for the second, each with the
// frame as sender.
TEST_F(MainFrameTest, ActivationTellsTheTreeWhichPaneWasActive)
{
    SelectionViewRecorder recorder;
    // Attached only after SetUp has shown the frame, so messages from the window's real activation
    // are not in the record.
    document.getFolderTree().attach(&recorder);
    // The event is sent by hand, which keeps the test independent of how the platform activates
    // windows. sendEvent returns after the event was handled, so the message has been recorded by
    // then.
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(frame.get(), &activation);
    frame->activateRightView();
    QApplication::sendEvent(frame.get(), &activation);
    // Detached before the first ASSERT, because a failing ASSERT leaves the function at once and
    // the tree would be left with a pointer to a destroyed local.
    document.getFolderTree().detach(&recorder);
    // Two events, two messages: activating the right pane sends none of this class by itself.
    ASSERT_EQ(recorder.panes.size(), 2u);
    EXPECT_EQ(recorder.panes[0].pane, 1);
    EXPECT_EQ(recorder.panes[1].pane, 0);
    EXPECT_EQ(*recorder.panes[0].sender, typeid(gui::CMainFrame));
    EXPECT_FALSE(frame->isLeftPaneActive());
}

// Start and stop do not nest. The test starts twice and stops once, and the frame must be idle
// then; a counter would still stand at one.
TEST_F(MainFrameTest, BusyIndicatorIsNotCounted)
{
    QProgressBar* bar = frame->busyIndicator();
    EXPECT_EQ(bar->width(), gui::CMainFrame::kBusyIndicatorWidth);
    EXPECT_FALSE(frame->isBusy());
    gui::startBusyAnimation(); // the model's hook reaches the frame's bar
    EXPECT_TRUE(frame->isBusy());
    // A QProgressBar whose minimum and maximum are both 0 shows Qt's busy animation instead of a
    // share of work done.
    EXPECT_EQ(bar->maximum(), 0);
    gui::startBusyAnimation();
    gui::stopBusyAnimation();
    EXPECT_FALSE(frame->isBusy());
    EXPECT_EQ(gui::mainFrameServices(), frame.get());
    // Mode 1 is the details style, the one in force when no right pane exists.
    EXPECT_EQ(gui::mainFrameServices()->getListMode(), 1);
}

/// Counts the paints of the status bar's busy bars, the old ones included.
class BusyBarPaints : public QObject {
public:
    // The filter sits on the application object, so it sees the events of every widget of this
    // thread. A bar created after this object, for instance one that replaces another, is counted
    // without being registered.
    explicit BusyBarPaints(QStatusBar* bar) : bar_(bar) { qApp->installEventFilter(this); }
    ~BusyBarPaints() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only direct children of the status bar count; a progress bar elsewhere in the window
        // does not.
        if (event->type() == QEvent::Paint && qobject_cast<QProgressBar*>(watched) != nullptr &&
            watched->parent() == bar_)
            ++count;
        // False passes the event on to its receiver. Returning true would swallow it, and the bar
        // would never be painted.
        return false;
    }

private:
    QStatusBar* bar_;
};

// Measures the animation by counting paints over fixed waits: none while idle, more than three in
// 300 ms while busy, none again after the stop. An idle bar that kept repainting would cost
// processor time for as long as the program is open.
TEST_F(MainFrameTest, TheBusyBarRepaintsOnlyWhileBusy)
{
    BusyBarPaints paints(frame->statusBar());
    QTest::qWait(300);
    EXPECT_EQ(paints.count, 0) << "an idle bar is not animated";

    gui::startBusyAnimation();
    QTest::qWait(300);
    EXPECT_GT(paints.count, 3) << "a busy bar is animated";

    gui::stopBusyAnimation();
    EXPECT_FALSE(frame->isBusy());
    EXPECT_EQ(frame->busyIndicator()->width(), gui::CMainFrame::kBusyIndicatorWidth);
    QTest::qWait(100); // the idle bar's first paint
    // Going idle is allowed to cause a paint of its own. Setting the count back after a short wait
    // leaves only paints that a still running animation would cause.
    paints.count = 0;
    QTest::qWait(500);
    EXPECT_EQ(paints.count, 0) << "the animation went on after it was stopped";

    // A second busy period animates and stops the same way.
    gui::startBusyAnimation();
    QTest::qWait(200);
    EXPECT_GT(paints.count, 0);
    gui::stopBusyAnimation();
    QTest::qWait(100);
    // Reset for the same reason as after the first period. The second round shows that the stop
    // leaves the bar fit to be started again.
    paints.count = 0;
    QTest::qWait(300);
    EXPECT_EQ(paints.count, 0);
}

// Work that keeps the event loop from turning (reading a project) still
// shows the bar busy while it runs.
TEST_F(MainFrameTest, TheBusyBarShowsBusyBeforeTheEventLoopTurnsAgain)
{
    BusyBarPaints paints(frame->statusBar());
    gui::startBusyAnimation();
    // Nothing between the start and this line lets the event loop run, so the paint counted here
    // must have happened inside startBusyAnimation() itself.
    EXPECT_GE(paints.count, 1) << "the busy bar waits for the event loop to be painted";
    gui::stopBusyAnimation();
}

TEST_F(MainFrameTest, ServicesGoWithTheFrame)
{
    // Both global hooks must be null once the frame is gone, so that later callers do not reach a
    // destroyed window. TearDown resets the pointer again, without effect.
    frame.reset();
    EXPECT_EQ(gui::mainFrameServices(), nullptr);
    EXPECT_EQ(gui::getBusyAnimation(), nullptr);
}

TEST_F(MainFrameTest, PollingCommandsStandInNoMenuAndShowTheirSignatures)
{
    // The Options submenu is added by hand because the menu bar's actions lead to the top-level
    // menus alone. If it is missing, the null goes into the list and is caught by the ASSERT in
    // the loop.
    std::vector<QMenu*> menus{optionsMenu(*frame)};
    for (QAction* title : frame->menuBar()->actions())
        menus.push_back(title->menu());
    for (QMenu* menu : menus) {
        ASSERT_NE(menu, nullptr);
        for (QAction* item : menu->actions()) {
            EXPECT_NE(item, action(cmd::kStopPolling)) << menu->title().toStdString();
            EXPECT_NE(item, action(cmd::kResumePolling)) << menu->title().toStdString();
            // Looks at the wording too, which finds a separate item for polling that is not the
            // router's action.
            EXPECT_FALSE(item->text().contains("Polling")) << menu->title().toStdString();
        }
    }
    messages->expect("void CMainFrame::OnStopPolling()");
    messages->expect("void CMainFrame::OnResumePolling()");
    // The commands belong to no menu but are still handled: run() returns true and each shows one
    // message, in the order in which they are run.
    EXPECT_TRUE(frame->commandRouter().run(cmd::kStopPolling));
    EXPECT_TRUE(frame->commandRouter().run(cmd::kResumePolling));
    ASSERT_EQ(messages->shown().size(), 2u);
    EXPECT_EQ(messages->shown()[0].text, "void CMainFrame::OnStopPolling()");
    EXPECT_EQ(messages->shown()[1].text, "void CMainFrame::OnResumePolling()");
}

TEST_F(MainFrameTest, ChangePasswordWorksOnTheCurrentFolder)
{
    // Outside a meter the command says so before any dialog opens.
    document.getFolderTree().setCurrentFolder(nullptr);
    messages->expect("pIFold == NULL");
    // The command is enabled even when no folder is current; the refusal comes from the handler as
    // a message, not from the menu state.
    QAction* change = shownIn("Tools", cmd::kChangePassword);
    ASSERT_TRUE(change->isEnabled());
    change->trigger();
    // The project is a folder but not a meter, so the handler now gets past the check for a
    // missing folder and stops at the next one, with a different text.
    document.getFolderTree().setCurrentFolder(document.getFolderTree().findFolder("\\root\\Project"));
    messages->expect("!((CDriveFolder*)pFolder)->isFlowMeterPersona()");
    shownIn("Tools", cmd::kChangePassword)->trigger();
    ASSERT_EQ(messages->shown().size(), 2u);
    EXPECT_EQ(messages->shown()[1].caption, "Dev. info. error");
}

// Goes the whole way from command to file: the toolbar's print command asks the dialog service
// once, takes its printer and leaves a finished file behind when run() returns.
TEST_F(MainFrameTest, PrintingTheProjectWritesAPdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("project.pdf");
    auto dialog = std::make_shared<PdfPrintDialog>(path);
    gui::setPrintDialogService(dialog);
    EXPECT_TRUE(frame->commandRouter().run(cmd::kPrintProjectButton));
    EXPECT_EQ(dialog->asked, 1);
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file begins with these five bytes, so a file that was merely created and left empty
    // fails here.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    // A failing print job reports itself through the message service, as
    // PrintFailuresShowTheirTextsAndSendNothingMore checks; silence means that no such report was
    // made.
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(MainFrameTest, CancelledPrintDialogPrintsNothing)
{
    // The default print dialog service cancels.
    EXPECT_TRUE(frame->commandRouter().run(cmd::kPrintProject));
    // The command counts as handled even though the user backed out: run() returned true, and a
    // cancel is not reported as an error.
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(MainFrameTest, PrintSelectedWithoutFolderSaysSo)
{
    document.getFolderTree().setCurrentFolder(nullptr);
    messages->expect("No folder selected!");
    // Calls the handler directly. With no current folder the menu entry is disabled, as the "none"
    // case of MenusShowTheStatesOfTheCurrentFolder checks, yet the handler must still answer for
    // itself.
    frame->onPrintSelected();
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].icon, gui::MessageIcon::Error);
}

// One way for a print job to break. Page numbers count from 1, so a `failPageFrom` of 2 lets the
// first page start and refuses the second.
struct PrintFailure {
    const char* name;
    bool failDocument;
    int failPageFrom; // 0: pages start
    const char* text;
    int pagesStarted; // pages that did start
    // Only a job that was started can be aborted, so this is false when the document itself could
    // not start.
    bool aborted;
};

// Prints the same two-page report with a failure at three points. Each time printReport() must
// return false, show one text and never end the document normally. In the "second page" case page
// 1 starts, page 2 is refused, one page is counted and the job is aborted.
TEST_F(MainFrameTest, PrintFailuresShowTheirTextsAndSendNothingMore)
{
    const PrintFailure cases[] = {
        {"job", true, 0, "Printer wouldn't initalize", 0, false},
        {"first page", false, 1, "Could not start page", 0, true},
        {"second page", false, 2, "Could not start page", 1, true},
    };
    for (const PrintFailure& failure : cases) {
        SCOPED_TRACE(failure.name);
        // A new device for each case, so neither the failure settings nor the counts carry over.
        gui::CFixedMetricsReportDevice device;
        gui::CEasyReport report;
        report.startReport(device);
        report.writeParagraph("one");
        report.ejectPage(false);
        report.writeParagraph("two");
        report.endReport();
        ASSERT_EQ(report.getPageCount(), 2);
        // The failures are switched on only after the report is laid out, because the same device
        // serves the layout first and the printing afterwards.
        device.failStartDocument(failure.failDocument);
        if (failure.failPageFrom > 0)
            device.failStartPage(failure.failPageFrom);
        messages->expect(failure.text);
        EXPECT_FALSE(frame->printReport(report, device));
        EXPECT_FALSE(device.documentEnded());
        EXPECT_EQ(device.documentAborted(), failure.aborted);
        EXPECT_EQ(device.pagesStarted(), failure.pagesStarted);
        // Nothing pending means that the expected text was really shown in this round.
        EXPECT_EQ(messages->pending(), 0u);
    }
    // One message for each of the three cases. A second message for the same failure would raise
    // the total.
    ASSERT_EQ(messages->shown().size(), 3u);
}

TEST_F(MainFrameTest, PrintedPagesGoOutInOrderAndTheJobEnds)
{
    gui::CFixedMetricsReportDevice device;
    gui::CEasyReport report;
    report.startReport(device);
    report.writeParagraph("one");
    report.ejectPage(false);
    report.writeParagraph("two");
    report.endReport();
    // A second device receives the job, so its page count and texts come from printing alone and
    // not from the layout done on the first one.
    gui::CFixedMetricsReportDevice printer;
    EXPECT_TRUE(frame->printReport(report, printer));
    EXPECT_EQ(printer.documentName(), "Calvora");
    EXPECT_EQ(printer.pagesStarted(), 2);
    EXPECT_TRUE(printer.documentEnded());
    // Page 2 must carry text of its own: the paragraph written after the page break.
    ASSERT_FALSE(printer.textsOnPage(2).empty());
}

// Stores a range start that does not fit in a byte and runs the command. 300 is 256 + 44, so its
// low byte 44 must reach both the driver and the store; 20 fits and stays as it is.
TEST_F(MainFrameTest, ConfiguringTheRtuDriverKeepsTheLowByteOfTheScanRange)
{
    // The driver manager is a process-wide object. The thread object is handed to it before the
    // command makes use of the manager.
    auto uiThread = std::make_shared<gui::CQtUiThread>();
    comm::CDriverManager::setUiThread(uiThread);
    gui::settingsStore()->writeProfileInt("Modbus Driver", "Scan Range Low", 300);
    gui::settingsStore()->writeProfileInt("Modbus Driver", "Scan Range High", 20);
    // Has to be set up before the command runs, because the modal dialog holds run() until it is
    // closed. The dialog is rejected, so the shortened value does not depend on the user
    // confirming anything.
    testing_support::onNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    EXPECT_TRUE(frame->commandRouter().run(cmd::kConfigureRtuDriver));
    int low = 0;
    int high = 0;
    comm::CDriverManager::instance().getRtuDriver().getScanRange(low, high);
    EXPECT_EQ(low, 44);
    EXPECT_EQ(high, 20);
    EXPECT_EQ(gui::settingsStore()->getProfileInt("Modbus Driver", "Scan Range Low", 0), 44);
    EXPECT_EQ(gui::settingsStore()->getProfileInt("Modbus Driver", "Scan Range High", 0), 20);
    // The manager and its thread setting outlive this test unless undone, so the thread is closed,
    // the manager released and the setting cleared, in that order.
    uiThread->close();
    comm::CDriverManager::release();
    comm::CDriverManager::setUiThread(nullptr);
}

TEST_F(MainFrameTest, ListStylesNeedARightPane)
{
    EXPECT_EQ(frame->getRightView(), nullptr);
    // Without a right view the command finds no taker: run() returns false and the mode stays at
    // 1.
    EXPECT_FALSE(frame->commandRouter().run(cmd::kViewList));
    EXPECT_EQ(frame->getListMode(), 1);
    // A bare widget is enough for the frame to accept list styles. It is handed over to the frame;
    // the test does not delete it.
    frame->setRightView(new QWidget);
    frame->updateCommands();
    EXPECT_TRUE(action(cmd::kViewDetails)->isChecked());
    EXPECT_TRUE(frame->commandRouter().run(cmd::kViewList));
    EXPECT_EQ(frame->getListMode(), 3);
    // The check marks follow the mode only when the states are refreshed, so this call has to come
    // before they are read.
    frame->updateCommands();
    EXPECT_TRUE(action(cmd::kViewList)->isChecked());
    EXPECT_FALSE(action(cmd::kViewDetails)->isChecked());
}

TEST_F(MainFrameTest, PanesStartAtTheirWidths)
{
    auto* panes = frame->findChild<QSplitter*>("panes");
    ASSERT_NE(panes, nullptr);
    // The splitter holds both slots even though no views were installed, so the widths can be set
    // before there is anything to show.
    EXPECT_EQ(panes->count(), 2);
    EXPECT_EQ(frame->getLeftView(), nullptr);
    const QList<int> sizes = panes->sizes();
    // Only the relation is checked, the left pane being the narrower; pixel widths depend on the
    // size the window gets.
    EXPECT_LT(sizes[0], sizes[1]);
}

// The screenshots under <build>/screenshots show the window as a user sees
// it: the status bar's message, the busy animation running, each menu open.
TEST_F(MainFrameTest, ScreenshotsShowTheBusyAnimationAndEveryMenu)
{
    frame->statusBar()->showMessage("Ready");
    QApplication::processEvents();
    // Taken before the animation starts. The window is otherwise unchanged between the two
    // pictures, so a difference comes from the busy bar.
    const QImage idle = frame->grab().toImage();
    gui::startBusyAnimation();
    QApplication::processEvents();
    const QImage busy = frame->grab().toImage();
    EXPECT_FALSE(testing_support::saveScreenshot(frame.get(), "main_frame").isEmpty());
    gui::stopBusyAnimation();
    // The busy animation runs in the same status bar and must not push the message out.
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Ready");
    EXPECT_NE(busy, idle) << "the running busy animation shows in the window";

    for (const QString title : {"File", "Edit", "View", "Tools", "Help"}) {
        QMenu* menu = frame->menu(title);
        ASSERT_NE(menu, nullptr) << title.toStdString();
        menu->popup(frame->mapToGlobal(QPoint(0, 20)));
        QApplication::processEvents();
        EXPECT_TRUE(menu->isVisible()) << title.toStdString();
        // Entries drawn: text in the menu's own colours makes many shades.
        const QImage shown = menu->grab().toImage();
        // A set keeps each colour once. An empty menu would have little more than its background
        // and border, while smoothed text adds many in-between shades.
        std::set<QRgb> shades;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                shades.insert(shown.pixel(x, y));
        EXPECT_GT(shades.size(), 3u) << title.toStdString();
        EXPECT_FALSE(testing_support::saveScreenshot(menu, "main_frame_menu_" + title).isEmpty());
        menu->hide();
    }
}

// The program's frame comes on screen bare, without menus, toolbar, status
// bar or views (they load fonts and styles), and gets them, its panes last,
// right after that first frame; no command is offered before.
TEST(MainFrameStartTest, TheProgramsFrameShowsBareFirstAndIsFurnishedRightAfter)
{
    gui::setSettingsStore(std::make_shared<gui::CMemorySettingsStore>());
    gui::CQuenfoldDoc document;
    document.onNewDocument();
    // The furnish callback writes these two through references, later and from the event loop.
    // They are declared before the frame, so they are still there for as long as it can call.
    int furnishings = 0;
    bool menusBeforePanes = false;
    gui::CMainFrame::Options options;
    options.document = &document;
    options.furnishAfterFirstFrame = true;
    options.furnish = [&](gui::CMainFrame& frame) {
        ++furnishings;
        // Looked up from inside the callback, this records that the menus and the status bar's
        // busy bar already exist when the panes' turn comes.
        menusBeforePanes = frame.menu("File") != nullptr && frame.busyIndicator() != nullptr;
    };
    gui::CMainFrame frame(std::move(options));
    EXPECT_FALSE(frame.isFurnished());
    EXPECT_EQ(frame.toolBar(), nullptr);
    EXPECT_EQ(frame.busyIndicator(), nullptr);
    // Work can begin before the status bar is there. The request must pass without effect instead
    // of reaching for a bar that does not exist.
    frame.startBusyAnimation();
    EXPECT_FALSE(frame.isBusy()) << "a busy bar before the status bar";

    // The starting values are the wrong answers on purpose: if the first-frame callback never ran,
    // all three checks below would fail instead of passing by default.
    struct AtFirstFrame {
        bool seen = false;
        bool furnished = true;
        bool anyAction = true;
    } atFirstFrame;
    // Registered before show(), since the first frame comes only once and a later registration
    // could miss it.
    gui::CFirstFrameWatch::onFirstFrame(frame, [&] {
        atFirstFrame.seen = true;
        atFirstFrame.furnished = frame.isFurnished();
        atFirstFrame.anyAction = !frame.findChildren<QAction*>().isEmpty();
        testing_support::saveScreenshot(&frame, "main_frame_first_frame");
    });
    frame.show();
    // Furnishing is done by the event loop after show() has returned. The wait ends as soon as it
    // has happened; five seconds is only the upper limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.isFurnished(); }, 5000));

    EXPECT_TRUE(atFirstFrame.seen);
    EXPECT_FALSE(atFirstFrame.furnished);
    EXPECT_FALSE(atFirstFrame.anyAction) << "a command was there before the menus";
    EXPECT_EQ(furnishings, 1);
    EXPECT_TRUE(menusBeforePanes);
    ASSERT_NE(frame.toolBar(), nullptr);
    ASSERT_NE(frame.menu("Tools"), nullptr);
    // Laid out anew with its bars.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    testing_support::saveScreenshot(&frame, "main_frame_furnished");
    // A further call on a furnished frame must do nothing: the count stays at 1, so the panes are
    // not installed a second time.
    frame.furnish();
    EXPECT_EQ(furnishings, 1) << "furnished twice";
    gui::setSettingsStore(nullptr);
}

// A frame that never reaches the screen gets its menus all the same.
TEST(MainFrameStartTest, AFrameKeptOffTheScreenIsFurnishedAnyway)
{
    gui::setSettingsStore(std::make_shared<gui::CMemorySettingsStore>());
    gui::CQuenfoldDoc document;
    gui::CMainFrame::Options options;
    options.document = &document;
    options.furnishAfterFirstFrame = true;
    gui::CMainFrame frame(std::move(options));
    // show() is never called here, so no first frame can set the furnishing off. The event loop
    // alone has to bring it about.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.isFurnished(); }, 5000));
    EXPECT_NE(frame.menu("File"), nullptr);
    gui::setSettingsStore(nullptr);
}

// The loader throws, and the frame must turn that into exit code 1 for the event loop.
// QCoreApplication::exit() has no effect before exec() runs, so the failure has to be answered
// from inside the loop, not in the constructor.
TEST(MainFramePersonaTest, AFailedPersonaManagerEndsTheProgramWithCodeOne)
{
    gui::CQuenfoldDoc document;
    gui::CMainFrame::Options options;
    options.document = &document;
    options.loadPersonaManager = [] { throw std::runtime_error("no descriptions"); };
    gui::CMainFrame frame(std::move(options));
    // If nothing ended the loop, exec() would return 99 after five seconds and the check would
    // fail instead of the test hanging.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); }); // a guard, never the answer
    EXPECT_EQ(QCoreApplication::exec(), 1);
}

} // namespace

/*
 * Runs the main window: it builds menus, tool bar, status bar and two panes, and is itself one of
 * the targets that commands go to. The router holds the actions and gets its targets from
 * commandChain(); onUpdateCommand() sets a command's state and onCommand() carries it out. The
 * bare window comes first and furnish() adds the rest once, either at once or after the first
 * frame on screen. The frame also registers itself and its dialogs in program-wide hooks, which
 * the destructor empties again. The free functions at the end fill the panes and connect the frame
 * with the application.
 */
#include "main_frame.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <exception>
#include <locale>
#include <string>
#include <typeinfo>

#include "command_ids.h"
#include "comm_tolerance_dlg.h"
#include "command_router.h"
#include "command_update.h"
#include "custom_parameter_folder.h"
#include "device_folder_view.h"
#include "device_properties.h"
#include "document.h"
#include "driver_manager.h"
#include "drives_aliases_dlg.h"
#include "easy_report.h"
#include "export_parameters_command.h"
#include "first_frame_watch.h"
#include "file_dialog_service.h"
#include "folder_printing.h"
#include "folder_view.h"
#include "iprint_report.h"
#include "left_view.h"
#include "main_frame_icons.h"
#include "message_selection_view.h"
#include "message_service.h"
#include "modbus_driver_folder.h"
#include "new_flow_meter_dlg.h"
#include "new_folder_visitor.h"
#include "parameter_folder_window.h"
#include "password_change_dlg.h"
#include "password_dlg.h"
#include "password_entry.h"
#include "print_options_dlg.h"
#include "printer_report_device.h"
#include "print_dialog_service.h"
#include "progress_dlg.h"
#include "project_drive_folder.h"
#include "project_parameter_folder.h"
#include "qt_password_entry.h"
#include "qt_rtu_settings_dialog.h"
#include "qt_ui_thread.h"
#include "quenfold_app.h"
#include "read_write_option_dlg.h"
#include "recent_file_list.h"
#include "right_pane.h"
#include "right_view.h"
#include "settings_store.h"
#include "string_ids.h"
#include "string_table.h"
#include "transfer_visitor.h"

namespace gui {
namespace {

// Commands of the framework that the command list leaves to the frame.
constexpr CommandId kFileSaveAs = 57604;
// Recent file i has the id 57616 + i, so four entries take 57616 to 57619. The menu adds the index
// to this id, and the two command handlers subtract it again.
constexpr CommandId kFileRecentFirst = 57616;
constexpr int kRecentFileCount = 4;
// How long a frame waits for its first frame on screen before it is
// furnished anyway.
constexpr int kLongestBareMs = 1000;

// These names are the keys of values already stored on users' machines: under a changed name the
// old value is not found and the default comes back.
constexpr const char* kDriverSection = "Modbus Driver";
constexpr const char* kScanLowKey = "Scan Range Low";
constexpr const char* kScanHighKey = "Scan Range High";
constexpr const char* kOptionsSection = "Options";
constexpr const char* kFailuresKey = "No Of Failures";
constexpr const char* kNoPasswordText = "This device does not have a password!";

// A text as a menu shows it: an ampersand stays an ampersand ("R&D plant.cvz")
// instead of marking the next letter as the entry's key.
std::string menuText(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        if (c == '&')
            escaped += '&';
        escaped += c;
    }
    return escaped;
}

QString resourceText(unsigned int id)
{
    return QString::fromStdString(loadResourceString(id));
}

// What a status tip says about a command: its menu text without the
// mnemonic and the dots of a dialog.
QString statusTipOf(QString text)
{
    // "Save &As..." becomes "Save As". Trimming comes last, so that a blank in front of the dots
    // goes as well.
    text.remove('&');
    if (text.endsWith("..."))
        text.chop(3);
    return text.trimmed();
}

} // namespace

// The panes start as empty placeholders, since setLeftView() and setRightView() replace entries 0
// and 1 of the splitter. Menus, tool bar and busy indicator come only with furnish(), so whatever
// runs earlier has to cope with a null indicator and an empty menu bar.
CMainFrame::CMainFrame(Options options) : options_(std::move(options))
{
    setWindowTitle(resourceText(str::kProgramTitle));
    router_ = new CCommandRouter(this);
    // Handed over as a function, not as a list, because the active pane, the views and the
    // document can change while the frame lives.
    router_->setTargetChain([this] { return commandChain(); });
    createPanes();
    resize(kLeftPaneWidth + kRightPaneWidth + 16, 560);
    setBusyAnimation(this);
    setMainFrameServices(this);
    if (options_.installDialogs)
        installDialogs();
    // The hook holds a pointer to this frame, which is why the destructor empties it before
    // anything else.
    document().setFileChangedHook([this] { updateTitle(); });
    updateTitle();
    // Two callers may reach furnish() on this path, the first frame and the timer. Whichever comes
    // second finds furnished_ set and returns.
    if (options_.furnishAfterFirstFrame) {
        // The menus and the panes load fonts and styles: the bare window is
        // on screen first. Queued, so that its frame reaches the display
        // before the rest is built.
        CFirstFrameWatch::onFirstFrame(*this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { furnish(); }, Qt::QueuedConnection);
        });
        // A window kept off the screen gets them anyway.
        QTimer::singleShot(kLongestBareMs, this, [this] { furnish(); });
    } else {
        furnish();
    }

    // No exception may leave the constructor from here, or the half-made frame would be torn down
    // without its destructor running and the hooks set above would keep pointing at it. The exit
    // is queued because exit() has no effect before an event loop runs.
    if (options_.loadPersonaManager) {
        try {
            options_.loadPersonaManager();
        } catch (...) {
            // Without meter descriptions the program cannot work: it ends
            // with an error code once its event loop runs.
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
        }
    }
}

CMainFrame::~CMainFrame()
{
    document().setFileChangedHook({});
    // Workers waiting for this thread are let go before anything they would
    // hand their results to goes away.
    if (options_.uiThread)
        options_.uiThread->close();
    // Must run while passwordEntry_ still lives: the member goes after this body, and the global
    // pointer to it has to be gone by then.
    if (options_.installDialogs)
        removeDialogs();
    // This global and the next are emptied only while they still name this frame, so another frame
    // that has registered itself meanwhile stays registered.
    if (getBusyAnimation() == this)
        setBusyAnimation(nullptr);
    if (mainFrameServices() == this)
        setMainFrameServices(nullptr);
    // The progress windows over this frame belong to the folders that opened
    // them, which may outlive the frame (the document goes after it): taken
    // off the frame, they are not deleted twice.
    for (CProgressDlg* progress : findChildren<CProgressDlg*>(Qt::FindDirectChildrenOnly)) {
        // findChildren() returned a list of its own, so taking a child off the frame does not
        // disturb the loop. Only direct children are covered.
        progress->hide();
        progress->setParent(nullptr);
    }
}

CQuenfoldDoc& CMainFrame::document() const
{
    // A document given in the options wins. Otherwise the program's document is looked up on each
    // call, so a replaced one is seen at once.
    return options_.document != nullptr ? *options_.document : getDocument();
}

// Lists the command targets in this order: the view of the active pane, the frame, the parameter
// export, the document, the application. A missing view, or one that is no command target, is left
// out. The list owns nothing, and it should not be kept: the next call may delete the export
// command it points to.
std::vector<ICommandTarget*> CMainFrame::commandChain()
{
    std::vector<ICommandTarget*> chain;
    QWidget* active = leftPaneActive_ ? leftView_ : rightView_;
    if (auto* view = dynamic_cast<ICommandTarget*>(active))
        chain.push_back(view);
    chain.push_back(this);
    // The program's document may be replaced while the frame lives: the
    // export always works on the tree of the document there is now.
    CFolderTree& tree = document().getFolderTree();
    // The export command is bound to one tree when it is made, so a different tree address calls
    // for a new command. As long as the tree stays the same, the same command object is reused.
    if (exportTree_ != &tree) {
        exportCommand_ = std::make_unique<CExportParametersCommand>(tree);
        exportTree_ = &tree;
    }
    chain.push_back(exportCommand_.get());
    chain.push_back(&document());
    if (options_.application != nullptr)
        chain.push_back(options_.application);
    return chain;
}

// Fetches the router's action for the id and gives it a status tip, an optional shortcut and a
// place in the menu. With a null menu the action still exists in the router, only without an
// entry.
QAction* CMainFrame::addCommand(QMenu* menu, CommandId id, const QString& text, const QKeySequence& shortcut)
{
    QAction* action = router_->action(id, text);
    action->setStatusTip(statusTipOf(text));
    if (!shortcut.isEmpty()) {
        // A shortcut with window context works only if its action belongs to a widget of that
        // window. Adding the action to the frame itself ensures this without relying on the menu.
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    if (menu != nullptr)
        menu->addAction(action);
    return action;
}

// Builds everything around the panes, once; later calls return at the top. The menus must come
// before the tool bar, because the tool bar reuses actions whose texts and tips the menus set.
void CMainFrame::furnish()
{
    if (furnished_)
        return;
    createMenus();
    createToolBar();
    createStatusBar();
    // Set before the callback, so that a call of furnish() from inside it returns at once instead
    // of building a second set of menus.
    furnished_ = true;
    if (options_.furnish)
        options_.furnish(*this);
    // The new actions have had no state from the targets yet, and the callback may have brought in
    // new views.
    requestCommandUpdate();
}

// Finds a top-level menu by its title without the mnemonic: "File" finds "&File". Submenus such as
// Options are not searched, and before furnish() the result is null.
QMenu* CMainFrame::menu(const QString& title) const
{
    for (QAction* action : menuBar()->actions())
        if (action->menu() != nullptr && statusTipOf(action->text()) == title)
            return action->menu();
    return nullptr;
}

void CMainFrame::createMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    addCommand(file, cmd::kFileNew, "&New Project", QKeySequence(Qt::CTRL | Qt::Key_N));
    addCommand(file, cmd::kFileOpen, "&Open...", QKeySequence(Qt::CTRL | Qt::Key_O));
    addCommand(file, cmd::kFileSave, "&Save", QKeySequence(Qt::CTRL | Qt::Key_S));
    addCommand(file, kFileSaveAs, "Save &As...");
    file->addSeparator();
    addCommand(file, cmd::kImport, "&Import...");
    addCommand(file, cmd::kExportParameters, "&Export parameters to file...");
    addCommand(file, cmd::kFileArchive, "A&rchive...");
    addCommand(file, cmd::kUnarchive, "&Unarchive...");
    addCommand(file, cmd::kNewProjectFromNetwork, "New Project from Net&work View");
    file->addSeparator();
    addCommand(file, cmd::kPrintProject, "&Print project...", QKeySequence(Qt::CTRL | Qt::Key_P));
    addCommand(file, cmd::kPrintSelected, "Print se&lected parameters...");
    recentMenuAnchor_ = file;
    file->addSeparator();
    // These entries start with the bare labels "&1" to "&4". onUpdateCommand() puts the file name
    // in, and fillRecentFilesMenu() hides the entries without a file, so position i here must stay
    // in step with id kFileRecentFirst + i.
    for (int i = 0; i < kRecentFileCount; ++i)
        recentActions_.push_back(addCommand(file, kFileRecentFirst + i, QString("&%1").arg(i + 1)));
    file->addSeparator();
    addCommand(file, cmd::kAppExit, "E&xit", QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(file, &QMenu::aboutToShow, this, &CMainFrame::fillRecentFilesMenu);

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    addCommand(edit, cmd::kEditUndo, "&Undo");
    edit->addSeparator();
    addCommand(edit, cmd::kCut, "Cu&t");
    addCommand(edit, cmd::kCopy, "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C));
    addCommand(edit, cmd::kPaste, "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V));
    addCommand(edit, cmd::kDelete, "&Delete");
    addCommand(edit, cmd::kRename, "Re&name", QKeySequence(Qt::Key_F2));
    edit->addSeparator();
    newMenu_ = edit->addMenu(tr("Ne&w"));
    edit->addSeparator();
    addCommand(edit, cmd::kInsertLink, "Insert &Link...");
    addCommand(edit, cmd::kInsertFile, "Insert &File...");
    addCommand(edit, cmd::kExplore, "E&xplore");
    addCommand(edit, cmd::kOpenLink, "&Open Link");
    addCommand(edit, cmd::kPrintLink, "P&rint Link");
    addCommand(edit, cmd::kDeleteLink, "Delete Lin&k");
    edit->addSeparator();
    addCommand(edit, cmd::kProperties, "Pr&operties");
    // The New submenu depends on the current folder. It is rebuilt when Edit opens, not when the
    // submenu itself does, because its own entry may have to be greyed by then.
    connect(edit, &QMenu::aboutToShow, this, &CMainFrame::fillNewFolderMenu);

    QMenu* view = menuBar()->addMenu(tr("&View"));
    addCommand(view, cmd::kViewLargeIcons, "Lar&ge Icons");
    addCommand(view, cmd::kViewList, "&List");
    addCommand(view, cmd::kViewDetails, "&Details");
    view->addSeparator();
    addCommand(view, cmd::kRemoveColumn, "&Remove Column");
    addCommand(view, cmd::kCustomizeColumns, "&Customize Columns...");
    addCommand(view, cmd::kSortAscending, "Sort &Ascending");
    addCommand(view, cmd::kSortDescending, "Sort D&escending");
    addCommand(view, cmd::kFilterParameter, "&Filter Parameter...");

    QMenu* tools = menuBar()->addMenu(tr("&Tools"));
    addCommand(tools, cmd::kReadFromDevice, "&Read from Device");
    addCommand(tools, cmd::kWriteToDevice, "&Write to Device");
    addCommand(tools, cmd::kReadValueLimits, "Read &value limits");
    addCommand(tools, cmd::kReadSelectedParams, "Read &Selected Params...");
    addCommand(tools, cmd::kWriteSelectedParams, "Write S&elected Params...");
    tools->addSeparator();
    addCommand(tools, cmd::kScanNetwork, "Scan &Network");
    addCommand(tools, cmd::kConfigureDriver, "&Configure Driver");
    // Commands of the frame that stand in no menu.
    addCommand(nullptr, cmd::kStopPolling, "Sto&p Polling");
    addCommand(nullptr, cmd::kResumePolling, "Res&ume Polling");
    tools->addSeparator();
    addCommand(tools, cmd::kEnterPassword, "Enter Pass&word...");
    addCommand(tools, cmd::kChangePassword, "C&hange password...");
    addCommand(tools, cmd::kShowDeviceAliases, "Show Device &Aliases");
    tools->addSeparator();
    QMenu* options = tools->addMenu(tr("&Options"));
    addCommand(options, cmd::kReadOptions, "&Read From Drives...");
    addCommand(options, cmd::kWriteOptions, "&Write to Drive(s)...");
    addCommand(options, cmd::kCommTolerance, "Communication &Fault Tolerance...");
    addCommand(options, cmd::kConfigureRtuDriver, "Configure Modbus &RTU...");
    addCommand(options, cmd::kInlineEdit, "&Inline Edit")->setCheckable(true);

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    addCommand(help, cmd::kHelpIndex, "&Index");
    addCommand(help, cmd::kHelp, "&Help");
    addCommand(help, cmd::kHelpContext, "&Context Help");
    addCommand(help, cmd::kHelpTopics, "&Using Help");
    help->addSeparator();
    addCommand(help, cmd::kAppAbout, "&About Calvora...");

    // The submenus are listed as well as the top-level menus, since each is a QMenu of its own
    // with its own signals.
    for (QMenu* menu : {file, edit, view, tools, options, help, newMenu_})
        router_->watchMenu(menu);
    // Qt shows a mark only on a checkable action, and without this the radio state from
    // onUpdateCommand() would not be visible.
    for (CommandId id : {cmd::kViewLargeIcons, cmd::kViewList, cmd::kViewDetails})
        router_->action(id)->setCheckable(true);
}

void CMainFrame::createToolBar()
{
    toolBar_ = addToolBar(tr("Standard"));
    toolBar_->setObjectName("toolBar");
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setIconSize(QSize(16, 16));
    // Fetches an action by id, which for nearly all buttons is the one a menu already uses, so
    // text and state stay shared. The print button has an id of its own and therefore brings its
    // text along.
    const auto button = [this](CommandId id, ToolbarIcon icon, const QString& text = {}) {
        QAction* action = router_->action(id, text);
        // A tip that the menu has set stays. Writing it without this test would blank it, because
        // most buttons pass no text.
        if (action->statusTip().isEmpty())
            action->setStatusTip(statusTipOf(text));
        action->setIcon(drawToolbarIcon(icon));
        toolBar_->addAction(action);
    };
    button(cmd::kFileNew, ToolbarIcon::NewProject);
    button(cmd::kFileOpen, ToolbarIcon::Open);
    button(cmd::kFileSave, ToolbarIcon::Save);
    toolBar_->addSeparator();
    button(cmd::kCopy, ToolbarIcon::Copy);
    button(cmd::kPaste, ToolbarIcon::Paste);
    toolBar_->addSeparator();
    button(cmd::kPrintProjectButton, ToolbarIcon::Print, "Print project");
    button(cmd::kViewLargeIcons, ToolbarIcon::LargeIcons);
    button(cmd::kViewList, ToolbarIcon::List);
    button(cmd::kViewDetails, ToolbarIcon::Details);
}

void CMainFrame::createStatusBar()
{
    statusBar()->showMessage(tr("Ready"));
    busyIndicator_ = makeIdleBusyIndicator();
    statusBar()->addPermanentWidget(busyIndicator_);
}

// Makes a bar at rest: range 0 to 1, value 0. The maximum must not be 0 here, since isBusy() takes
// exactly that as the sign of a running bar.
QProgressBar* CMainFrame::makeIdleBusyIndicator()
{
    auto* bar = new QProgressBar(statusBar());
    bar->setObjectName("busyIndicator");
    bar->setFixedWidth(kBusyIndicatorWidth);
    bar->setTextVisible(false);
    bar->setRange(0, 1);
    bar->setValue(0);
    return bar;
}

void CMainFrame::createPanes()
{
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName("panes");
    splitter_->addWidget(new QWidget(splitter_));
    splitter_->addWidget(new QWidget(splitter_));
    splitter_->setSizes({kLeftPaneWidth, kRightPaneWidth});
    setCentralWidget(splitter_);
}

// Puts a view into the left slot. The splitter becomes its parent and owner, so the caller must
// not delete it.
void CMainFrame::setLeftView(QWidget* view)
{
    QWidget* slot = view != nullptr ? view : new QWidget(splitter_);
    // replaceWidget() takes the old widget out of the splitter and hands it back without a parent,
    // so it has to be deleted here or it would leak. Pointers to the previous view are invalid
    // afterwards.
    delete splitter_->replaceWidget(0, slot);
    leftView_ = view;
}

// Works as setLeftView() does, for slot 1. The view need not be a CRightView: the methods that use
// it test by dynamic_cast what it can do.
void CMainFrame::setRightView(QWidget* view)
{
    QWidget* slot = view != nullptr ? view : new QWidget(splitter_);
    delete splitter_->replaceWidget(1, slot);
    rightView_ = view;
}

// Besides moving the focus this decides which view heads the command chain, so it changes who gets
// a command first.
void CMainFrame::activateLeftView()
{
    leftPaneActive_ = true;
    focusPane(leftView_);
}

void CMainFrame::activateRightView()
{
    leftPaneActive_ = false;
    focusPane(rightView_);
}

void CMainFrame::focusPane(QWidget* pane)
{
    if (pane == nullptr)
        return;
    // A widget inside the pane keeps the focus: taking it would close a name
    // field the user is typing in and lose what was typed.
    const QWidget* focused = focusWidget();
    // Focus on the pane itself does not count as inside it; setFocus() then simply has nothing to
    // change.
    if (focused != nullptr && focused != pane && pane->isAncestorOf(focused))
        return;
    pane->setFocus();
}

void CMainFrame::startBusyAnimation()
{
    // Before furnish() there is no indicator, and the call has no effect: a bar made later starts
    // idle.
    if (busyIndicator_ == nullptr)
        return;
    // A range of 0 to 0 makes the bar run without end. It shows so at once:
    // the work that made the program busy (reading a project) may keep the
    // event loop from turning until it ends.
    busyIndicator_->setRange(0, 0);
    busyIndicator_->repaint();
}

// Without a matching start it does nothing, so extra calls do no harm. Starts are not counted:
// after two starts a single stop ends the animation.
void CMainFrame::stopBusyAnimation()
{
    if (!isBusy())
        return;
    // The style's animation of a bar that ran without end belongs to that bar
    // and goes on repainting it after its range is set back: an idle bar
    // takes its place, and the animation goes with the old one.
    QProgressBar* busy = busyIndicator_;
    busyIndicator_ = makeIdleBusyIndicator();
    statusBar()->removeWidget(busy);
    statusBar()->addPermanentWidget(busyIndicator_);
    // Deletion waits for the event loop, so an event of the old bar that is being handled right
    // now still finds it alive.
    busy->deleteLater();
}

// The bar itself is the state: a maximum of 0 means running, the idle bar has 1. No separate flag
// has to be kept in step with it.
bool CMainFrame::isBusy() const
{
    return busyIndicator_ != nullptr && busyIndicator_->maximum() == 0;
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Qt sends this event when the window becomes active and also when it stops being so; the
    // handler runs in both cases.
    if (event->type() == QEvent::ActivationChange)
        onActivated();
}

void CMainFrame::showEvent(QShowEvent* event)
{
    updateTitle();
    QMainWindow::showEvent(event);
}

// Gives the focus back to the pane that was active last, then tells the folder tree's observers
// which one it is: 1 for the left pane, 0 for the right.
void CMainFrame::onActivated()
{
    if (leftPaneActive_)
        activateLeftView();
    else
        activateRightView();
    document().getFolderTree().notify(CMessageSelectionView(typeid(CMainFrame), leftPaneActive_ ? 1 : 0));
}

void CMainFrame::updateCommands()
{
    router_->updateActions();
}

// Rebuilds the New submenu from what the current folder offers. The visitor collects the entries
// while the folder accepts it; separators are copied, and entries that are popups themselves are
// left out.
void CMainFrame::fillNewFolderMenu()
{
    newMenu_->clear();
    IFolder* folder = document().getFolderTree().getCurrentFolder();
    CNewFolderVisitor visitor;
    if (folder != nullptr)
        folder->accept(visitor);
    for (const CMenuItem& item : visitor.getPopup()) {
        if (item.separator)
            newMenu_->addSeparator();
        else if (!item.popup)
            addCommand(newMenu_, item.id, QString::fromStdString(item.text));
    }
    // Without a folder, with a folder that greys New, or with nothing to offer, the whole submenu
    // is disabled instead of opening empty.
    newMenu_->setEnabled(folder != nullptr && !visitor.isNewGreyed() && !visitor.getPopup().empty());
    // The actions were only just put into the menu, so their state is brought up to date before
    // the user can open it.
    router_->updateActions();
}

// Answers for a single id what fillNewFolderMenu() shows as a list. Both ask the same visitor, so
// a command is enabled only where the current folder's popup has it.
bool CMainFrame::offersNewFolder(CommandId id) const
{
    IFolder* folder = document().getFolderTree().getCurrentFolder();
    if (folder == nullptr)
        return false;
    CNewFolderVisitor visitor;
    folder->accept(visitor);
    if (visitor.isNewGreyed())
        return false;
    for (const CMenuItem& item : visitor.getPopup())
        if (!item.separator && item.id == id)
            return true;
    return false;
}

// With two files in the list, entries 0 and 1 are shown and 2 and 3 hidden. Without a list the
// count is 0 and all are hidden.
void CMainFrame::fillRecentFilesMenu()
{
    const std::size_t count = options_.recentFiles != nullptr ? options_.recentFiles->files().size() : 0;
    for (std::size_t i = 0; i < recentActions_.size(); ++i)
        recentActions_[i]->setVisible(i < count);
}

// Returns true for an id that belongs to the frame, even if there was nothing to do, and false for
// others. Some ids that onUpdateCommand() answers, such as import or the new-folder range, are
// deliberately absent here because other targets carry them out.
bool CMainFrame::onCommand(CommandId id)
{
    switch (id) {
    case kFileSaveAs:
        onFileSaveAs();
        return true;
    case cmd::kPrintProject:
    case cmd::kPrintProjectButton:
        onPrintProject();
        return true;
    case cmd::kPrintSelected:
        onPrintSelected();
        return true;
    case cmd::kConfigureRtuDriver:
        onConfigureRtuDriver();
        return true;
    case cmd::kWriteOptions:
        onWriteOptions();
        return true;
    case cmd::kReadOptions:
        onReadOptions();
        return true;
    case cmd::kCommTolerance:
        onCommTolerance();
        return true;
    case cmd::kEnterPassword:
        onEnterPassword();
        return true;
    case cmd::kStopPolling:
        showMessage("void CMainFrame::OnStopPolling()");
        return true;
    case cmd::kResumePolling:
        showMessage("void CMainFrame::OnResumePolling()");
        return true;
    case cmd::kViewLargeIcons:
        setListMode(kListModeIcons);
        return true;
    case cmd::kViewList:
        setListMode(kListModeList);
        return true;
    case cmd::kViewDetails:
        setListMode(kListModeDetails);
        return true;
    case cmd::kChangePassword:
        changeDevicePassword(document().getFolderTree().getCurrentFolder(), this);
        return true;
    default:
        break;
    }
    // The upper bound is exclusive: 57619 is the last id taken. For example 57617 gives index 1,
    // the second file. An index beyond the list opens nothing but still counts as handled.
    if (id >= kFileRecentFirst && id < kFileRecentFirst + kRecentFileCount && options_.recentFiles != nullptr) {
        const auto index = static_cast<std::size_t>(id - kFileRecentFirst);
        if (index < options_.recentFiles->files().size() && options_.openRecentFile) {
            // A copy: opening reorders the list.
            const std::string path = options_.recentFiles->files()[index];
            options_.openRecentFile(path);
        }
        return true;
    }
    return false;
}

// Sets the state of a command and returns true, or returns false for an id the frame has no say
// in. A command added to onCommand() needs its counterpart here, unless another target answers for
// its state.
bool CMainFrame::onUpdateCommand(CommandId id, CCommandState& state)
{
    switch (id) {
    case kFileSaveAs:
        state.enable();
        return true;
    case cmd::kPrintProject:
    case cmd::kPrintProjectButton:
    case cmd::kConfigureRtuDriver:
    case cmd::kWriteOptions:
    case cmd::kReadOptions:
    case cmd::kCommTolerance:
    case cmd::kEnterPassword:
    case cmd::kStopPolling:
    case cmd::kResumePolling:
    case cmd::kChangePassword:
        state.enable();
        return true;
    case cmd::kPrintSelected:
        // The cast also gives null when there is no current folder, so one test covers both a
        // missing folder and one that cannot print.
        state.enable(dynamic_cast<IPrintReport*>(document().getFolderTree().getCurrentFolder()) != nullptr);
        return true;
    case cmd::kViewLargeIcons:
    case cmd::kViewList:
    case cmd::kViewDetails: {
        // The styles belong to the right pane's lists: none, nothing to style.
        state.enable(rightView_ != nullptr);
        const int mode = id == cmd::kViewLargeIcons ? kListModeIcons
                         : id == cmd::kViewList     ? kListModeList
                                                    : kListModeDetails;
        // At most one of the three modes matches listMode_, so at most one is marked; without a
        // right view none is.
        state.setRadio(rightView_ != nullptr && listMode_ == mode);
        return true;
    }
    default:
        break;
    }
    if (id == cmd::kImport || id == cmd::kUnarchive || id == cmd::kNewProjectFromNetwork) {
        // The document runs these at any time but leaves their update open.
        state.enable();
        return true;
    }
    if (id == cmd::kShowDeviceAliases) {
        IFolder* folder = document().getFolderTree().getCurrentFolder();
        CNewFolderVisitor visitor;
        if (folder != nullptr)
            folder->accept(visitor);
        // Without a folder the visitor has visited nothing and its initial answer decides.
        state.enable(visitor.isShowAliases());
        return true;
    }
    if (id >= cmd::kNewFolderFirst && id <= cmd::kNewFolderLast) {
        // The document makes the folder; what may be made where is the
        // new-folder popup's choice.
        state.enable(offersNewFolder(id));
        return true;
    }
    if (id >= kFileRecentFirst && id < kFileRecentFirst + kRecentFileCount) {
        const auto index = static_cast<std::size_t>(id - kFileRecentFirst);
        const bool present = options_.recentFiles != nullptr && index < options_.recentFiles->files().size();
        state.enable(present);
        if (present) {
            // Appended piece by piece: "&" + a temporary string draws a false
            // -Wrestrict warning from GCC 12's optimiser.
            std::string text = "&";
            // For index 0 and "R&D.cvz" the text is "&1 R&&D.cvz": the first ampersand makes 1 the
            // key, the doubled one shows as a single character.
            text.append(std::to_string(index + 1)).append(" ").append(menuText(options_.recentFiles->files()[index]));
            state.setText(text);
        }
        return true;
    }
    return false;
}

// Without a right view the mode stays as it was. With one that is no CRightView the mode is only
// remembered, which moves the mark in the menu and nothing else.
void CMainFrame::setListMode(int mode)
{
    if (rightView_ == nullptr)
        return;
    listMode_ = mode;
    if (auto* pane = dynamic_cast<CRightView*>(rightView_))
        pane->setListMode(mode);
}

void CMainFrame::onFileSaveAs()
{
    // No path means that no file was chosen, and nothing is saved. The conditions below run in
    // order, so a path joins the recent files only after the document has reported a successful
    // save.
    const std::optional<std::string> path = fileDialogService()->getSaveFileName(CQuenfoldApp::saveRequest());
    if (path && document().onSaveDocument(*path) && options_.recentFiles != nullptr)
        options_.recentFiles->add(*path);
}

void CMainFrame::updateTitle()
{
    // An unnamed document gives "Untitled" in front of the program's title, a named one its own
    // title.
    const std::string& title = document().getTitle();
    setWindowTitle(QString::fromStdString(title.empty() ? "Untitled" : title) + " - " +
                   resourceText(str::kProgramTitle));
}

void CMainFrame::onConfigureRtuDriver()
{
    ISettingsStore& store = *settingsStore();
    // The scan range holds bus addresses, which are one byte.
    const int low = store.getProfileInt(kDriverSection, kScanLowKey, 1) & 0xff;
    // With nothing stored the range is 1 to 10. The mask keeps the low byte only, so a stored 300
    // would become 44.
    const int high = store.getProfileInt(kDriverSection, kScanHighKey, 10) & 0xff;
    comm::CModbusRtuDriver& driver = comm::CDriverManager::instance().getRtuDriver();
    driver.setScanRange(low, high);
    CQtRtuSettingsDialog dialog(this);
    driver.configure(dialog);
    store.writeProfileInt(kDriverSection, kScanLowKey, low);
    store.writeProfileInt(kDriverSection, kScanHighKey, high);
}

void CMainFrame::onWriteOptions()
{
    // The flag picks the dialog's kind: false here for writing, true in onReadOptions() for
    // reading. The document changes only when the dialog is accepted.
    CReadWriteOptionDlg dialog(false, this);
    dialog.setOption(document().getWriteOption());
    if (dialog.exec() == QDialog::Accepted)
        document().setWriteOption(dialog.getOption());
}

void CMainFrame::onReadOptions()
{
    CReadWriteOptionDlg dialog(true, this);
    dialog.setOption(document().getReadOption());
    if (dialog.exec() == QDialog::Accepted)
        document().setReadOption(dialog.getOption());
}

void CMainFrame::onCommTolerance()
{
    ISettingsStore& store = *settingsStore();
    CCommToleranceDlg dialog(this);
    // With nothing stored the dialog starts at 0; cancelling leaves the store untouched.
    dialog.setNumberOfFailures(store.getProfileInt(kOptionsSection, kFailuresKey, 0));
    if (dialog.exec() == QDialog::Accepted)
        store.writeProfileInt(kOptionsSection, kFailuresKey, dialog.getNumberOfFailures());
}

// A right pane that holds several views names the active one; any other widget is taken as the
// folder view itself if it is one. The result is null when neither fits.
IFolderView* CMainFrame::getShownFolderView() const
{
    if (const auto* pane = dynamic_cast<const IRightPane*>(rightView_))
        return pane->getActiveFolderView();
    return dynamic_cast<IFolderView*>(rightView_);
}

// Finds the device behind what the right pane shows. A parameter grid counts only if its folder is
// a project or custom parameter folder, a device page names its folder directly, and anything else
// gives null.
CProjectDriveFolder* CMainFrame::shownDevice() const
{
    IFolderView* view = getShownFolderView();
    IFolder* folder = nullptr;
    if (const auto* grid = dynamic_cast<const CParameterFolderWindow*>(view)) {
        IFolder* shown = grid->getFolder();
        if (dynamic_cast<CProjectParameterFolder*>(shown) != nullptr ||
            dynamic_cast<CCustomParameterFolder*>(shown) != nullptr)
            folder = shown;
    } else if (const auto* page = dynamic_cast<const IDeviceFolderView*>(view)) {
        folder = page->getDeviceFolder();
    }
    return folder != nullptr ? CTransferVisitor::deviceFolderOf(folder) : nullptr;
}

// Asks for the password of the shown device and keeps it in the device's persona. It returns
// silently when no device is shown or its description names no password parameter.
void CMainFrame::onEnterPassword()
{
    CProjectDriveFolder* device = shownDevice();
    if (device == nullptr)
        return;
    persona::CFlowMeterPersona& persona = device->getPersona();
    if (!persona.hasPasswordParameter() || persona.getPasswordParameterId().empty())
        return;
    int maxLength = 0;
    try {
        // The description names the parameter by number; the folder knows
        // it by its decimal text.
        const std::string id = std::to_string(std::stoi(persona.getPasswordParameterId()));
        // The allowed length is derived from the parameter's "Setup 1" property. Text that is no
        // number makes stoi throw, and like any other standard exception in this block it ends in
        // the no-password message.
        maxLength =
            passwordMaxLength(device->findParameterID(id)->getProperty("Setup 1", std::locale::classic()).peekValue());
    } catch (const std::exception&) {
        showMessage(kNoPasswordText, MessageIcon::Warning, MessageButtons::Ok, "Warning");
        return;
    }
    CPasswordDlg dialog(this);
    dialog.setMaxLength(maxLength);
    dialog.setPassword(persona.getEnteredPassword());
    // An empty password is no answer: the question comes again.
    do {
        if (dialog.exec() != QDialog::Accepted)
            return;
    } while (dialog.getPassword().empty());
    // Reached only with a non-empty answer; cancelling leaves the password entered before in
    // place.
    persona.setEnteredPassword(dialog.getPassword());
}

// Sets program-wide hooks that let code without a window open dialogs over this frame. The
// password entry is owned here and only lent to the hook, so removeDialogs() must run before it
// goes.
void CMainFrame::installDialogs()
{
    setProgressWindowFactory(CProgressDlg::factoryFor(this));
    CModbusDriverFolder::setRtuSettingsDialogFactory(
        [owner = QPointer<QWidget>(this)]() -> std::unique_ptr<comm::IRtuSettingsDialog> {
            // The guarded pointer turns null once the frame is gone, and the dialog then opens
            // without a parent.
            return std::make_unique<CQtRtuSettingsDialog>(owner.data());
        });
    passwordEntry_ = std::make_unique<CQtPasswordEntry>(this);
    setPasswordEntry(passwordEntry_.get());
}

void CMainFrame::removeDialogs()
{
    // The password entry may have been replaced meanwhile and is cleared only if it is still this
    // one; the two factories are cleared in any case.
    if (getPasswordEntry() == passwordEntry_.get())
        setPasswordEntry(nullptr);
    CModbusDriverFolder::setRtuSettingsDialogFactory({});
    setProgressWindowFactory({});
}

// Shared by both print commands: it gets a printer and a device, lets fill write the report, then
// prints it. If either is missing it ends quietly before fill is called.
void CMainFrame::print(bool subfoldersAllowed, const std::function<void(CEasyReport&)>& fill)
{
    std::unique_ptr<QPrinter> printer = printDialogService()->choosePrinter();
    if (!printer)
        return;
    std::unique_ptr<IReportDevice> device =
        options_.printerDevice ? options_.printerDevice(*printer) : CPrinterReportDevice::acquire(*printer);
    if (!device)
        return;
    CEasyReport report;
    // The print options are never asked: the report takes the dialog's
    // starting values, so both options stay off.
    const CPrintOptionsDlg printOptions(this, subfoldersAllowed);
    report.setChangedOnly(printOptions.getChangedOnly() != 0);
    report.setAllSubfolders(printOptions.getAllFolders() != 0);
    report.setPageHeaderText(loadResourceString(str::kPageHeaderText) + document().getTitle());
    // The order matters: options and header are set before the report starts, fill writes between
    // start and end, and printing comes last because it needs the final page count.
    report.startReport(*device);
    fill(report);
    report.endReport();
    printReport(report, *device);
}

void CMainFrame::onPrintProject()
{
    print(false, [this](CEasyReport& report) {
        bool firstDevice = true;
        printFolders(*document().getFolderTree().getRoot(), report, firstDevice);
    });
}

void CMainFrame::onPrintSelected()
{
    IFolder* folder = document().getFolderTree().getCurrentFolder();
    if (folder == nullptr) {
        showMessage(loadResourceString(str::kNoFolderToPrint), MessageIcon::Error);
        return;
    }
    // The current folder is tested before the print dialog opens, so the user is not asked for a
    // printer in vain.
    print(true, [folder](CEasyReport& report) { printSelectedFolder(*folder, report); });
}

// Sends the finished report to the device page by page. Once the document has started, a page that
// fails to start aborts it, with a message and false as the result.
bool CMainFrame::printReport(CEasyReport& report, IReportDevice& device)
{
    report.setCurrentPage(0);
    if (!device.startDocument(loadResourceString(str::kProgramTitle))) {
        showMessage(loadResourceString(str::kPrinterWouldNotStartText), MessageIcon::Error);
        return false;
    }
    if (!device.startPage()) {
        showMessage(loadResourceString(str::kPageWouldNotStartText), MessageIcon::Error);
        device.abortDocument();
        return false;
    }
    // The first page was started above, so only later ones start their own: for three pages
    // startPage() is called once before the loop and twice in it.
    for (int page = 0; page < report.getPageCount(); ++page) {
        if (page > 0 && !device.startPage()) {
            showMessage(loadResourceString(str::kPageWouldNotStartText), MessageIcon::Error);
            device.abortDocument();
            return false;
        }
        report.setCurrentPage(page);
        report.printPage(device);
    }
    return device.endDocument();
}

// Fills both panes with views of the given document. The frame's splitter takes over the views;
// the document is only referred to and must outlive them.
void installPanes(CMainFrame& frame, CQuenfoldDoc& document)
{
    auto* left = new CLeftView(document);
    auto* right = new CRightView(document);
    left->setCommandRouter(&frame.commandRouter());
    right->setCommandRouter(&frame.commandRouter());
    frame.setLeftView(left);
    frame.setRightView(right);
    // The initial updates come after both views have their router and their place in the frame.
    right->initialUpdate();
    left->initialUpdate();
    // Properties of a device: the new-flow-meter dialog in its properties
    // mode, over the frame while it lives.
    setDevicePropertiesHandler([window = QPointer<QWidget>(&frame)](CProjectDriveFolder& device) {
        CNewFlowMeterDlg dialog(false, window.data());
        dialog.showFolder(device);
        dialog.exec();
    });
    // The handler is program-wide and would otherwise stay set after the frame it was made for.
    QObject::connect(&frame, &QObject::destroyed, [] { setDevicePropertiesHandler({}); });
}

// Wires a frame to the application. The callbacks hold the application by reference, so it must
// outlive the frame. The panes are not there yet on return: installPanes() runs with furnish(),
// and asks for the program's document only then.
std::unique_ptr<QWidget> makeMainFrame(CQuenfoldApp& app)
{
    CMainFrame::Options options;
    options.application = &app;
    options.recentFiles = &app.recentFiles();
    options.uiThread = app.uiThread();
    options.loadPersonaManager = [&app] { app.loadPersonaManager(); };
    options.installDialogs = true;
    options.openRecentFile = [&app](const std::string& path) {
        // When saveModified() returns false, the current document stays and the chosen file is not
        // opened.
        if (app.saveModified())
            app.openDocumentFile(path);
    };
    options.furnishAfterFirstFrame = true;
    options.furnish = [](CMainFrame& frame) { installPanes(frame, getDocument()); };
    auto frame = std::make_unique<CMainFrame>(std::move(options));
    app.setDeviceAliasesHandler(
        [window = QPointer<QWidget>(frame.get())](IFolder& root) { runDeviceAliasesDialog(root, window.data()); });
    return frame;
}

} // namespace gui

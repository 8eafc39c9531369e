#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

#include "command_target.h"
#include "main_frame_services.h"

class QMenu;
class QPrinter;
class QProgressBar;
class QSplitter;
class QToolBar;

namespace gui {

class CCommandRouter;
class CEasyReport;
class CExportParametersCommand;
class CFolderTree;
class CProjectDriveFolder;
class CQtPasswordEntry;
class CQtUiThread;
class CQuenfoldApp;
class CQuenfoldDoc;
class CRecentFileList;
class IFolder;
class IFolderView;
class IReportDevice;

/// The program's main window: the folder tree pane on the left and the right
/// pane beside it, the menu bar, the toolbar and the status bar with its busy
/// indicator. It asks its command chain (active pane, the frame itself, the
/// document with its folders and visitors, the application) for every command
/// through one command router, prints the project or the current folder, and
/// keeps the user-interface thread's service to the drivers' workers for as
/// long as it lives: when it goes, calls still queued are dropped and their
/// workers let go.
/// User-interface thread only.
class CMainFrame : public QMainWindow, public ICommandTarget, public IMainFrameServices {
    Q_OBJECT

public:
    struct Options {
        /// The document; null: the program's document.
        CQuenfoldDoc* document = nullptr;
        /// Offered the commands nobody before it handles (the application).
        ICommandTarget* application = nullptr;
        /// The files of File 1 to 4; null: no recent files.
        CRecentFileList* recentFiles = nullptr;
        /// Opens a recent file as the project (the application's open, with
        /// its save question).
        std::function<void(const std::string&)> openRecentFile;
        /// Closed when the frame goes.
        std::shared_ptr<CQtUiThread> uiThread;
        /// Makes the persona manager; when it throws the program ends with
        /// exit code 1.
        std::function<void()> loadPersonaManager;
        /// Installs the program's dialogs behind the project layer's hooks
        /// (progress window, serial settings of Configure Driver, password
        /// entry) over this window while it lives.
        bool installDialogs = false;
        /// The printer's report device; empty: the platform's.
        std::function<std::unique_ptr<IReportDevice>(QPrinter&)> printerDevice;
        /// Puts the menus, the toolbar and the status bar in, and then runs
        /// `furnish`, only once the bare window's first frame is on screen
        /// (the program's start: the window comes first); false: all at once.
        bool furnishAfterFirstFrame = false;
        /// What the frame gets once it is furnished (the program's panes).
        std::function<void(CMainFrame&)> furnish;
    };

    /// Widths of the two panes at start.
    static constexpr int kLeftPaneWidth = 300;
    static constexpr int kRightPaneWidth = 500;
    /// Width of the busy indicator in the status bar.
    static constexpr int kBusyIndicatorWidth = 120;

    explicit CMainFrame(Options options);
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    /// The pane slots; empty until the views are put in.
    QWidget* getLeftView() const { return leftView_; }
    QWidget* getRightView() const { return rightView_; }
    /// Puts a view into a pane (the frame keeps it); null leaves the slot
    /// empty again.
    void setLeftView(QWidget* view);
    void setRightView(QWidget* view);

    /// True once the menus, toolbar, status bar and panes are in; before,
    /// the window offers no command.
    bool isFurnished() const { return furnished_; }
    /// Puts the menus, toolbar and status bar in, then runs Options::furnish;
    /// nothing when that was done.
    void furnish();

    CCommandRouter& commandRouter() const { return *router_; }
    QToolBar* toolBar() const { return toolBar_; }
    /// The status bar's busy bar as it is now: each stop of the animation
    /// puts a new idle bar in its place.
    QProgressBar* busyIndicator() const { return busyIndicator_; }
    /// The menu bar's menus by their title without the mnemonic ("File").
    QMenu* menu(const QString& title) const;
    QMenu* newFolderMenu() const { return newMenu_; }

    // IMainFrameServices
    void activateLeftView() override;
    void activateRightView() override;
    bool isLeftPaneActive() const override { return leftPaneActive_; }
    int getListMode() const override { return listMode_; }
    void startBusyAnimation() override;
    void stopBusyAnimation() override;
    bool isBusy() const;

    // ICommandTarget: the frame's own commands.
    bool onCommand(CommandId id) override;
    bool onUpdateCommand(CommandId id, CCommandState& state) override;

    void onPrintProject();
    void onPrintSelected();
    void onConfigureRtuDriver();
    void onWriteOptions();
    void onReadOptions();
    void onCommTolerance();
    /// "Enter Password...": the password of the device whose grid or page
    /// the right pane shows, kept in the device's persona (memory) only.
    void onEnterPassword();
    /// The folder window the right pane shows: the right pane's active one,
    /// or the pane itself when it is a folder window; null when none.
    IFolderView* getShownFolderView() const;
    /// Sends the laid-out pages of `report` to the device. A job that cannot
    /// be started, or whose first page cannot, shows why and sends nothing
    /// more; false then.
    bool printReport(CEasyReport& report, IReportDevice& device);

    /// Brings the menus' and toolbar's states up to date now.
    void updateCommands();

protected:
    void changeEvent(QEvent* event) override;
    /// The title names the project the window shows from the first moment:
    /// a project opened before the window shows is not Untitled until the
    /// commands are next brought up to date.
    void showEvent(QShowEvent* event) override;

private:
    /// Gives `pane` the keyboard focus unless a widget inside it has it.
    void focusPane(QWidget* pane);
    CQuenfoldDoc& document() const;
    std::vector<ICommandTarget*> commandChain();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    QProgressBar* makeIdleBusyIndicator();
    void createPanes();
    void fillNewFolderMenu();
    void fillRecentFilesMenu();
    /// Whether the new-folder popup offers id for the current folder.
    bool offersNewFolder(CommandId id) const;
    QAction* addCommand(QMenu* menu, CommandId id, const QString& text, const QKeySequence& shortcut = {});
    void setListMode(int mode);
    void onActivated();
    void onFileSaveAs();
    void updateTitle();
    /// Prints with a new report on a printer the user chooses; `fill` lays
    /// out the report's contents.
    void print(bool subfoldersAllowed, const std::function<void(CEasyReport&)>& fill);
    /// The device of the grid or page the right pane shows, or null.
    CProjectDriveFolder* shownDevice() const;
    void installDialogs();
    void removeDialogs();

    Options options_;
    std::unique_ptr<CExportParametersCommand> exportCommand_;
    CFolderTree* exportTree_ = nullptr;
    std::unique_ptr<CQtPasswordEntry> passwordEntry_;
    CCommandRouter* router_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QWidget* leftView_ = nullptr;
    QWidget* rightView_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QProgressBar* busyIndicator_ = nullptr;
    QMenu* newMenu_ = nullptr;
    QMenu* recentMenuAnchor_ = nullptr;
    std::vector<QAction*> recentActions_;
    bool leftPaneActive_ = true;
    bool furnished_ = false;
    int listMode_ = kListModeDetails;
};

/// Puts the tree view and the right pane over `document` into the frame's
/// pane slots, their commands and menus on the frame's router.
void installPanes(CMainFrame& frame, CQuenfoldDoc& document);

/// The main window factory of the application: a frame over the program's
/// document, the application's recent files and user-interface thread.
std::unique_ptr<QWidget> makeMainFrame(CQuenfoldApp& app);

} // namespace gui

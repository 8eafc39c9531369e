#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <locale>
#include <memory>

#include "command_line_info.h"
#include "command_target.h"
#include "document_shell.h"
#include "file_dialog_service.h"

class QTimer;
class QWidget;

namespace persona {
class CFlowMeterPersonaManager;
}

namespace gui {

class CQSettingsStore;
class CQtUiThread;
class CRecentFileList;
class CSiblingProgram;
class CSingleInstance;
class CTransferInstaller;

/// The program's one application object: starts the program as a single
/// instance per user, sets up the services every part of the program uses,
/// makes the main window, shows the splash, starts the sibling program,
/// opens projects, answers "About...", "Save" and "Exit", asks to save a
/// modified project before it goes, and shuts everything down in order.
/// User-interface thread only; a QApplication must exist.
class CQuenfoldApp : public QObject, public ICommandTarget, public IDocumentShell {
    Q_OBJECT

public:
    /// Makes the main window; the main frame fills this in. The application
    /// keeps the window.
    using MainWindowFactory = std::function<std::unique_ptr<QWidget>(CQuenfoldApp&)>;
    /// The project files' filter of the file dialogs.
    static constexpr const char* kProjectFilter = "Calvora Projects (*.cvz)|*.cvz|All files (*.*)|*.*||";

    struct Options {
        /// Empty: a plain main window titled "Calvora".
        MainWindowFactory mainWindowFactory;
        /// Where the sibling program is looked for, and beside which
        /// (../share/calvora/descriptions) the installed sample descriptions
        /// are; empty: the directory of the running program.
        QString programDirectory;
        /// Where the single-instance socket lives; empty: the user's runtime
        /// directory.
        QString runtimeDirectory;
        /// The splash window's timer; empty: its own 1.5 s timer.
        std::function<QTimer*()> splashTimer;
        /// Off in tests that start several application objects in turn.
        bool singleInstance = true;
        bool startSibling = true;
    };

    enum class StartResult {
        Running,                ///< the main window shows; run the event loop
        AnotherInstanceRunning, ///< the running instance was asked forward; exit 0
        Failed                  ///< the program cannot start; exit non-zero
    };

    CQuenfoldApp();
    explicit CQuenfoldApp(Options options);
    /// Ends the sibling program when it still runs.
    ~CQuenfoldApp() override;
    CQuenfoldApp(const CQuenfoldApp&) = delete;
    CQuenfoldApp& operator=(const CQuenfoldApp&) = delete;

    /// The application object, or null when none exists.
    static CQuenfoldApp* instance();

    /// Start-up: locale, settings, services, single instance, main window,
    /// splash, sibling program.
    StartResult initInstance(const QStringList& arguments);
    /// Shut-down, in order; runs once, also when called again.
    void exitInstance();

    /// A copy of the application locale.
    std::locale getLocale() const;
    QWidget* mainWindow() const { return mainWindow_.get(); }
    const CCommandLineInfo& commandLine() const { return commandLine_; }
    CRecentFileList& recentFiles() { return *recentFiles_; }
    CSiblingProgram* sibling() const { return sibling_.get(); }
    CSingleInstance* singleInstance() const { return singleInstance_.get(); }
    /// The drivers' way to this thread; null before initInstance and after
    /// exitInstance.
    std::shared_ptr<CQtUiThread> uiThread() const { return uiThread_; }

    /// The persona manager, null before loadPersonaManager.
    persona::CFlowMeterPersonaManager* getPersonaManager() const { return personaManager_.get(); }
    /// Builds the persona manager (once, when the main window is made); the
    /// builder's exceptions pass to the caller.
    void loadPersonaManager();

    /// Brings the program forward for a second start: the main window is
    /// restored when minimised, then its modal dialog (or the window itself)
    /// is raised and activated.
    void bringForward();

    /// Shows the About box modally.
    void onAppAbout();
    /// Closes the main window; the save question may keep it open.
    void onAppExit();

    /// "Open...": a project file the user chooses replaces the open project
    /// (a modified one asks first).
    void onFileOpen();
    /// Opens path as the project, by its full path; false when the file
    /// cannot be opened at all.
    bool openDocumentFile(const std::string& path);
    /// "Save": to the project's file, or to one the user names.
    bool onFileSave();
    /// The save question of a modified project: Yes saves, No drops the
    /// changes, Cancel keeps them. True when the project may go (not
    /// modified, No, or Yes and the save succeeded).
    bool saveModified();
    /// The desktop asks whether the session may end: the save question.
    bool queryEndSession();
    /// The request of the save dialog for a project without a file.
    static FileDialogRequest saveRequest();

    // What the document asks of the windows. File New asks the save question
    // first; the device aliases dialog belongs to the main frame, which
    // installs it. The new-meter command runs over the main window with the
    // persona manager unless a handler was installed.
    void runFileNew() override;
    void showDeviceAliases(IFolder& root) override;
    void runNewFlowMeter() override;
    void setDeviceAliasesHandler(std::function<void(IFolder&)> handler) { deviceAliases_ = std::move(handler); }

    bool onCommand(CommandId id) override;
    bool onUpdateCommand(CommandId id, CCommandState& state) override;

signals:
    /// After bringForward: the window that was raised.
    void broughtForward(QWidget* window);

protected:
    /// Watches the main window's close box for the save question.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void installServices();
    /// Turns the event loop, without user input, until the main window and
    /// the splash are on screen (or half a second has passed).
    void waitUntilOnScreen();
    QString programDirectory() const;

    Options options_;
    CCommandLineInfo commandLine_;
    std::shared_ptr<CQSettingsStore> settings_;
    std::shared_ptr<CQtUiThread> uiThread_;
    std::unique_ptr<CSingleInstance> singleInstance_;
    std::unique_ptr<CRecentFileList> recentFiles_;
    std::unique_ptr<QWidget> mainWindow_;
    std::unique_ptr<persona::CFlowMeterPersonaManager> personaManager_;
    std::unique_ptr<CSiblingProgram> sibling_;
    std::unique_ptr<CTransferInstaller> transfers_;
    std::function<void(IFolder&)> deviceAliases_;
    bool started_ = false;
    bool exited_ = false;
};

} // namespace gui

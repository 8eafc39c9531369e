#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <locale>
#include <memory>

#include "command_line_info.h"
#include "command_target.h"

class QTimer;
class QWidget;

namespace persona {
class CFlowMeterPersonaManager;
}

namespace gui {

class CQtUiThread;
class CRecentFileList;
class CSiblingProgram;
class CSingleInstance;

/// The program's one application object: starts the program as a single
/// instance per user, sets up the services every part of the program uses,
/// makes the main window, shows the splash, starts the sibling program,
/// answers "About..." and "Exit", and shuts everything down in order.
/// User-interface thread only; a QApplication must exist.
class CQuenfoldApp : public QObject, public ICommandTarget {
    Q_OBJECT

public:
    /// Makes the main window; the main frame fills this in. The application
    /// keeps the window.
    using MainWindowFactory = std::function<std::unique_ptr<QWidget>(CQuenfoldApp&)>;
    /// Asks the save question of a modified project; false keeps the program
    /// running (Cancel, or a save that failed).
    using SaveQuestion = std::function<bool()>;

    struct Options {
        /// Empty: a plain main window titled "Calvora".
        MainWindowFactory mainWindowFactory;
        /// Where the sibling program is looked for; empty: the directory of
        /// the running program.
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

    /// What decides whether a modified project may be closed.
    void setSaveQuestion(SaveQuestion question) { saveQuestion_ = std::move(question); }
    /// Asks the save question; true when the program may end.
    bool saveModified();
    /// The desktop asks whether the session may end: the save question.
    bool queryEndSession();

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
    QString programDirectory() const;

    Options options_;
    CCommandLineInfo commandLine_;
    std::shared_ptr<CQtUiThread> uiThread_;
    std::unique_ptr<CSingleInstance> singleInstance_;
    std::unique_ptr<CRecentFileList> recentFiles_;
    std::unique_ptr<QWidget> mainWindow_;
    std::unique_ptr<persona::CFlowMeterPersonaManager> personaManager_;
    std::unique_ptr<CSiblingProgram> sibling_;
    SaveQuestion saveQuestion_;
    bool started_ = false;
    bool exited_ = false;
};

} // namespace gui

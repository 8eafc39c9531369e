#include "quenfold_app.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QLocale>
#include <QMainWindow>
#include <QSessionManager>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <clocale>
#include <iostream>
#include <stdexcept>

#include "about_dlg.h"
#include "application_locale.h"
#include "com_port_paths.h"
#include "command_ids.h"
#include "copy_paste_clipboard.h"
#include "copy_paste_folder_container.h"
#include "descriptions_directory.h"
#include "first_frame_report.h"
#include "document.h"
#include "driver_manager.h"
#include "flow_meter_persona_manager.h"
#include "flow_meter_persona_manager_builder.h"
#include "folder_image_list.h"
#include "locale_factory.h"
#include "main_frame.h"
#include "message_service.h"
#include "new_flow_meter_command.h"
#include "persona_manager_access.h"
#include "message_callbacks.h"
#include "print_dialog_service.h"
#include "qsettings_store.h"
#include "qt_file_dialog_service.h"
#include "qt_message_service.h"
#include "qt_print_dialog_service.h"
#include "qt_ui_thread.h"
#include "receiver_registry.h"
#include "recent_file_list.h"
#include "settings_store.h"
#include "sibling_program.h"
#include "string_ids.h"
#include "transfer_identification.h"
#include "single_instance.h"
#include "splash_wnd.h"
#include "string_table.h"
#include "transfer_installer.h"

namespace gui {
namespace {

CQuenfoldApp* g_app = nullptr;

std::unique_ptr<QWidget> makePlainMainWindow(CQuenfoldApp&)
{
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QString::fromStdString(loadResourceString(str::kProgramTitle)));
    window->resize(800, 560);
    return window;
}

/// A name such as "-x.cvz" is taken for a switch; the user learns how to
/// open it instead of getting an empty project without a word.
void reportUnknownSwitches(const CCommandLineInfo& commandLine)
{
    for (const std::string& argument : commandLine.unknownSwitches)
        std::cerr << "calvora: \"" << argument << "\" is not an option and was ignored; put \"--\" before a file "
                  << "name that begins with \"-\": calvora -- " << argument << '\n';
}

} // namespace

CQuenfoldApp::CQuenfoldApp() : CQuenfoldApp(Options()) {}

CQuenfoldApp::CQuenfoldApp(Options options) : options_(std::move(options))
{
    g_app = this;
}

CQuenfoldApp::~CQuenfoldApp()
{
    exitInstance();
    sibling_.reset();
    if (g_app == this)
        g_app = nullptr;
}

CQuenfoldApp* CQuenfoldApp::instance()
{
    return g_app;
}

CQuenfoldApp::StartResult CQuenfoldApp::initInstance(const QStringList& arguments)
{
    // The language of every value text and project record is the program's
    // own, whatever LANG or LC_* say; the C library's numbers likewise.
    setApplicationLocale(makeLocale(loadResourceString(str::kApplicationLanguage)));
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());

    const QString title = QString::fromStdString(loadResourceString(str::kProgramTitle));
    QCoreApplication::setOrganizationName(title);
    QCoreApplication::setApplicationName(title);
    installServices();
    // The build and an installation put the sample descriptions there; they
    // serve when no description directory is configured.
    setInstalledDescriptionsDirectory(
        QDir::cleanPath(programDirectory() + "/../share/calvora/descriptions").toStdString());

    commandLine_ = CCommandLineInfo::parse(arguments);
    reportUnknownSwitches(commandLine_);

    if (options_.singleInstance) {
        singleInstance_ = std::make_unique<CSingleInstance>(options_.runtimeDirectory);
        switch (singleInstance_->claim()) {
        case CSingleInstance::Role::Second:
            // The running program is only asked forward: it is handed no
            // file, and the user must not think it opened one.
            if (!commandLine_.fileName.empty())
                std::cerr << "calvora: the running Calvora was brought forward; \"" << commandLine_.fileName
                          << "\" was not opened (open it there with File > Open)\n";
            return StartResult::AnotherInstanceRunning;
        case CSingleInstance::Role::Failed:
            // Another instance may run unnoticed then; a program that does
            // not start at all would help nobody.
            std::cerr << "calvora: cannot keep to a single instance (" << singleInstance_->failure().toStdString()
                      << "); starting as a window of its own\n";
            singleInstance_.reset();
            break;
        case CSingleInstance::Role::First:
            connect(singleInstance_.get(), &CSingleInstance::activationRequested, this, &CQuenfoldApp::bringForward);
            break;
        }
    }

    CSplashWnd::enable(commandLine_.showSplash);
    recentFiles_ = std::make_unique<CRecentFileList>(settingsStore());

    // The document and its hooks before the main window shows it.
    CCopyPasteFolderContainer::setClipboardDirectory(
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation).toStdString());
    CQuenfoldDoc& document = getDocument();
    document.setShell(this);
    setPersonaManagerAccessor([this]() -> const persona::CFlowMeterPersonaManager& {
        if (!personaManager_)
            throw std::logic_error("CQuenfoldApp::getPersonaManager -- no persona manager yet");
        return *personaManager_;
    });

    const MainWindowFactory factory =
        options_.mainWindowFactory ? options_.mainWindowFactory : MainWindowFactory(makePlainMainWindow);
    mainWindow_ = factory(*this);
    if (!mainWindow_)
        return StartResult::Failed;
    mainWindow_->installEventFilter(this);
    transfers_ = std::make_unique<CTransferInstaller>(document, mainWindow_.get());
    if (commandLine_.fileName.empty())
        document.onNewDocument();
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& session) {
        if (!queryEndSession())
            session.cancel();
    });
    CFirstFrameReport::watch(*mainWindow_);
    mainWindow_->show();
    CSplashWnd::show(mainWindow_.get(), options_.splashTimer ? options_.splashTimer() : nullptr);
    // A plant's project takes seconds to read: the window and the splash
    // are on screen first, and the splash stays until the project is there
    // (its timer cannot end it while the file is read).
    if (!commandLine_.fileName.empty()) {
        waitUntilOnScreen();
        if (!openDocumentFile(commandLine_.fileName))
            return StartResult::Failed;
    }

    if (options_.startSibling) {
        sibling_ = std::make_unique<CSiblingProgram>(programDirectory());
        sibling_->start(QCoreApplication::applicationPid());
    }
    started_ = true;
    return StartResult::Running;
}

void CQuenfoldApp::waitUntilOnScreen()
{
    // Long enough for any display to map and paint two windows, short
    // enough that a window kept hidden does not hold up the start.
    constexpr int kMostMs = 500;
    const auto exposed = [](const QWidget* widget) {
        return widget == nullptr || (widget->windowHandle() != nullptr && widget->windowHandle()->isExposed());
    };
    // The program's frame puts its menus and panes in after its first frame:
    // the project is read into the panes.
    const auto furnished = [](QWidget* widget) {
        const auto* frame = dynamic_cast<const CMainFrame*>(widget);
        return frame == nullptr || frame->isFurnished();
    };
    bool late = false;
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [&late] { late = true; });
    guard.start(kMostMs);
    // Sleeps until the display answers (or the guard fires), below the main
    // loop as the rest of the start-up runs. No user input yet: a click
    // would act on a project not read.
    while (!late && !(exposed(mainWindow_.get()) && exposed(CSplashWnd::current()) && furnished(mainWindow_.get())))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    // The project goes into the panes, whatever kept them back.
    if (auto* frame = dynamic_cast<CMainFrame*>(mainWindow_.get()))
        frame->furnish();
    // The paints the exposure asked for.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CQuenfoldApp::installServices()
{
    settings_ = std::make_shared<CQSettingsStore>();
    setSettingsStore(settings_);
    // The user's devices for the COM names, before any port is opened.
    comm::CComPortPaths().applyToLibrary();
    setMessageService(std::make_shared<CQtMessageService>());
    setFileDialogService(std::make_shared<CQtFileDialogService>([] { return getDocument().getPathName(); }));
    setPrintDialogService(std::make_shared<CQtPrintDialogService>());
    // Before anything makes the driver manager: its workers reach this
    // thread through the invoker.
    uiThread_ = std::make_shared<CQtUiThread>();
    comm::CDriverManager::setUiThread(uiThread_);
}

QString CQuenfoldApp::programDirectory() const
{
    return options_.programDirectory.isEmpty() ? QCoreApplication::applicationDirPath() : options_.programDirectory;
}

void CQuenfoldApp::exitInstance()
{
    if (exited_ || uiThread_ == nullptr)
        return;
    exited_ = true;
    CSplashWnd::hide();
    // No worker may wait for this thread once it stops serving them: the
    // invoker lets waiting calls go before the workers are stopped.
    uiThread_->close();
    // The main window's panes follow the document's tree and its folder
    // windows the drivers: it goes before them.
    if (mainWindow_)
        mainWindow_->removeEventFilter(this);
    mainWindow_.reset();
    // An identification that "Stop" left talking to its meter ends (within
    // the link's time-out) before its driver goes.
    CTransferIdentification::joinStopped();
    comm::CDriverManager::release();
    comm::CDriverManager::setUiThread(nullptr);
    transfers_.reset();
    getDocument().setShell(nullptr);
    resetDocument();
    singleInstance_.reset();
    CFolderImageList::deleteInstance();
    comm::CReceiverRegistry::release();
    copyPasteClipboard().clear();
    setPersonaManagerAccessor({});
    personaManager_.reset();
    setInstalledDescriptionsDirectory({});
    if (sibling_)
        sibling_->stop();
    // Settings go to their file in the background: what the session saved is
    // in it before the program ends.
    if (settings_)
        settings_->flush();
    uiThread_.reset();
}

std::locale CQuenfoldApp::getLocale() const
{
    return applicationLocale();
}

void CQuenfoldApp::loadPersonaManager()
{
    persona::CFlowMeterPersonaManagerBuilder builder(userMessageCallback());
    builder.buildPersona();
    personaManager_ = builder.getPersona();
}

void CQuenfoldApp::bringForward()
{
    if (!mainWindow_)
        return;
    if (mainWindow_->isMinimized())
        mainWindow_->showNormal();
    QWidget* target = QApplication::activeModalWidget();
    if (target == nullptr)
        target = QApplication::activePopupWidget();
    if (target == nullptr)
        target = mainWindow_.get();
    target->raise();
    target->activateWindow();
    emit broughtForward(target);
}

void CQuenfoldApp::onAppAbout()
{
    CAboutDlg dialog(mainWindow_.get());
    dialog.exec();
}

void CQuenfoldApp::onAppExit()
{
    if (mainWindow_)
        mainWindow_->close();
}

FileDialogRequest CQuenfoldApp::saveRequest()
{
    FileDialogRequest request;
    request.title = "Save As";
    request.filter = kProjectFilter;
    request.defaultExtension = "cvz";
    request.initialPath = getDocument().getTitle();
    return request;
}

bool CQuenfoldApp::onFileSave()
{
    CQuenfoldDoc& document = getDocument();
    if (!document.doSave(saveRequest()))
        return false;
    recentFiles_->add(document.getPathName());
    return true;
}

bool CQuenfoldApp::saveModified()
{
    const CQuenfoldDoc& document = getDocument();
    if (!document.isModified())
        return true;
    const std::string name = document.getTitle().empty() ? "Untitled" : document.getTitle();
    switch (showMessage("Save changes to " + name + "?", MessageIcon::Warning, MessageButtons::YesNoCancel)) {
    case MessageAnswer::Yes:
        // A save that fails (or whose file dialog is cancelled) keeps the
        // project open and modified.
        return onFileSave();
    case MessageAnswer::No:
        return true;
    default:
        return false;
    }
}

void CQuenfoldApp::onFileOpen()
{
    FileDialogRequest request;
    request.title = "Open";
    request.filter = kProjectFilter;
    request.defaultExtension = "cvz";
    const std::optional<std::string> chosen = fileDialogService()->getOpenFileName(request);
    if (!chosen)
        return;
    const QFileInfo file(QString::fromStdString(*chosen));
    const std::string path = file.absoluteFilePath().toStdString();
    CQuenfoldDoc& document = getDocument();
    if (document.isModified()) {
        if (document.getPathName() == path) {
            const std::string question = "Do you want to revert to the saved '" + file.fileName().toStdString() + "' ?";
            if (showMessage(question, MessageIcon::Question, MessageButtons::YesNo, "Calvora") != MessageAnswer::Yes)
                return;
        } else if (!saveModified()) {
            return;
        }
    }
    // By its full path: the current directory stays as it is. A file that
    // cannot be read says so once and leaves a fresh project without a file.
    document.onOpenDocument(path);
}

bool CQuenfoldApp::openDocumentFile(const std::string& path)
{
    const std::string fullPath = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    CQuenfoldDoc& document = getDocument();
    if (!document.onOpenDocument(fullPath))
        return false;
    if (document.getPathName() == fullPath)
        recentFiles_->add(fullPath);
    return true;
}

void CQuenfoldApp::runFileNew()
{
    if (saveModified())
        getDocument().onNewDocument();
}

void CQuenfoldApp::showDeviceAliases(IFolder& root)
{
    if (deviceAliases_)
        deviceAliases_(root);
}

void CQuenfoldApp::runNewFlowMeter()
{
    if (personaManager_)
        runNewFlowMeterCommand(getDocument(), *personaManager_, mainWindow_.get());
}

bool CQuenfoldApp::queryEndSession()
{
    return saveModified();
}

bool CQuenfoldApp::onCommand(CommandId id)
{
    switch (id) {
    case cmd::kAppAbout:
        onAppAbout();
        return true;
    case cmd::kAppExit:
        onAppExit();
        return true;
    case cmd::kFileNew:
        runFileNew();
        return true;
    case cmd::kFileOpen:
        onFileOpen();
        return true;
    case cmd::kFileSave:
        onFileSave();
        return true;
    default:
        return false;
    }
}

bool CQuenfoldApp::onUpdateCommand(CommandId id, CCommandState& state)
{
    if (id != cmd::kAppAbout && id != cmd::kAppExit && id != cmd::kFileNew && id != cmd::kFileOpen &&
        id != cmd::kFileSave)
        return false;
    state.enable();
    return true;
}

bool CQuenfoldApp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mainWindow_.get() && event->type() == QEvent::Close && !saveModified()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace gui

// Start-up of the application: its locale whatever the environment says, the
// services it installs, the splash window and its switches, the About box,
// the command line, the recent files and the save question on every way out.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QSettings>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <vector>

#include "about_dlg.h"
#include "application_locale.h"
#include "command_ids.h"
#include "command_line_info.h"
#include "command_router.h"
#include "document.h"
#include "fennick.h"
#include "fifo_reader_watch.h"
#include "file_dialog_service.h"
#include "gui_test_helpers.h"
#include "locale_factory.h"
#include "memory_settings_store.h"
#include "message_service.h"
#include "property_float_value.h"
#include "qsettings_store.h"
#include "qt_file_dialog_service.h"
#include "qt_message_service.h"
#include "recent_file_list.h"
#include "settings_store.h"
#include "shell_test_support.h"
#include "single_instance.h"
#include "splash_wnd.h"

namespace {

using shell_test::quietOptions;
using shell_test::startApp;

// Formats through the C library, so the decimal character shows which numeric locale the process
// has in force: 1.5 gives "1,50" under a comma locale and "1.50" under an English one.
std::string printed(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// ---------------------------------------------------------------- locale

// Run in a child process of this test program whose environment names a
// locale with "," as its decimal point (LC_ALL), so the QApplication of that
// process takes it up at its start, as the program's would.
TEST(LocaleChild, DISABLED_UnderTheCommaDecimalEnvironment)
{
    // Without this precondition the checks below would also pass on a machine where the comma
    // locale never loaded, and would prove nothing.
    ASSERT_EQ(printed(1.5), "1,50") << "the environment's locale did not take";
    // Puts a known locale in place first, so the comparisons after the start look at what start-up
    // itself set.
    gui::setApplicationLocale(std::locale::classic());

    auto app = startApp(quietOptions(), {"-Embedding"});

    EXPECT_TRUE(gui::applicationLocale() == gui::makeLocale("english"));
    EXPECT_TRUE(app->getLocale() == gui::makeLocale("english"));
    EXPECT_EQ(gui::localeKey(app->getLocale()), "English");
    // The same call as at the top now prints a point: start-up has changed the C library's numeric
    // locale too, not only the C++ locale object.
    EXPECT_EQ(printed(1.5), "1.50");
    gui::CPropertyFloatValue value(0.0F, app->getLocale(), 3, 1.0F);
    value = std::string("2.25");
    // 2.25 has an exact binary form, so an exact comparison of floats holds here. A parser that
    // stopped at the point would give 2.
    EXPECT_EQ(static_cast<float>(value), 2.25F);
    EXPECT_EQ(static_cast<std::string>(value), "2.25");
    std::ostringstream record;
    value.store(record, app->getLocale());
    // The record is searched, not compared whole, so only the form of the number matters: the
    // point form must be there and the comma form must not.
    EXPECT_NE(record.str().find("2.25"), std::string::npos) << record.str();
    EXPECT_EQ(record.str().find("2,25"), std::string::npos) << record.str();
    // Qt keeps a default locale of its own beside the C and C++ ones, so it needs its own check.
    EXPECT_EQ(QLocale().decimalPoint(), ".");
}

// Builds a German locale in a scratch directory and runs this same program again as a child under
// it. A child is needed because QApplication takes up the environment's locale when it is
// constructed, which has already happened in this process.
TEST(AppStartTest, UnderACommaDecimalLcAllTheLocaleIsEnglishAndFloatsKeepThePoint)
{
    QTemporaryDir locales;
    ASSERT_TRUE(locales.isValid());
    const int made = QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", locales.filePath("de_DE.UTF-8")});
    // localedef can end with a non-zero code for mere warnings after writing the locale, so the
    // presence of its LC_NUMERIC file counts as success as well.
    ASSERT_TRUE(made == 0 || QFile::exists(locales.filePath("de_DE.UTF-8/LC_NUMERIC"))) << "localedef failed";

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LOCPATH points the C library at the scratch directory, and LC_ALL overrides the other locale
    // variables. The name given to LC_ALL has to match the directory that localedef wrote.
    environment.insert("LOCPATH", locales.path());
    environment.insert("LC_ALL", "de_DE.UTF-8");
    // The C library keeps what it read from LOCPATH for good.
    environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
    child.setProcessEnvironment(environment);
    // Joins standard error to standard output, so the failure messages below show everything the
    // child said.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter picks the one child test. Its DISABLED_ prefix keeps it out of ordinary runs, so
    // the second switch is needed to make it run here.
    child.start(
        QCoreApplication::applicationFilePath(),
        {"--gtest_filter=LocaleChild.DISABLED_UnderTheCommaDecimalEnvironment", "--gtest_also_run_disabled_tests"});
    // False after 60 seconds without an end, and also when the child could not be started.
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone is not enough: a run whose filter matches no test also ends with 0. The
    // count shows that the child test really ran.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// ---------------------------------------------------------------- services

TEST(AppStartTest, InstallsTheQtServicesAndTheSettingsFile)
{
    auto app = startApp(quietOptions(), {"-Embedding"});
    // The cast gives null both for an empty pointer and for a service of another type, so a
    // non-null result proves that a service is installed and that it is the Qt one.
    EXPECT_NE(std::dynamic_pointer_cast<gui::CQSettingsStore>(gui::settingsStore()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<gui::CQtMessageService>(gui::messageService()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<gui::CQtFileDialogService>(gui::fileDialogService()), nullptr);
    // These two names choose the settings file of a default QSettings. The tests below open the
    // same file by passing the pair explicitly.
    EXPECT_EQ(QCoreApplication::applicationName(), "Calvora");
    EXPECT_EQ(QCoreApplication::organizationName(), "Calvora");
    ASSERT_NE(app->mainWindow(), nullptr);
    EXPECT_TRUE(app->mainWindow()->isVisible());
    EXPECT_EQ(app->mainWindow()->windowTitle(), "Calvora");
}

TEST(AppStartTest, TheMainWindowComesFromTheFactory)
{
    auto options = quietOptions();
    QWidget* made = nullptr;
    // The raw pointer is kept only to compare identity; ownership goes to the caller with the
    // returned unique_ptr. The lambda writes to a local by reference, so it must run while this
    // test is still active.
    options.mainWindowFactory = [&made](gui::CQuenfoldApp&) {
        auto window = std::make_unique<QWidget>();
        made = window.get();
        return window;
    };
    auto app = startApp(std::move(options), {"-Embedding"});
    EXPECT_EQ(app->mainWindow(), made);
}

// ---------------------------------------------------------------- command line

TEST(CommandLineInfoTest, SwitchesAndFileName)
{
    // One command line and what parsing must yield. An empty fileName means that none was given.
    struct Case {
        QStringList arguments;
        bool showSplash;
        std::string fileName;
        std::vector<std::string> unknownSwitches;
    };
    // The first argument is the program's name and is never taken as the project. Switches match
    // in either case and with one or two dashes. In the row with plant.cvz, "-x" and second.cvz,
    // the first file name wins, the second is dropped and "-x" is reported as unknown while the
    // splash stays on. A lone "-" is a file name, whereas "--.cvz" is an unknown switch because
    // only an exact "--" ends the switches.
    const Case cases[] = {
        {{"calvora"}, true, "", {}},
        {{"calvora", "-Embedding"}, false, "", {}},
        {{"calvora", "-automation"}, false, "", {}},
        {{"calvora", "--Embedding", "/tmp/a b;c.cvz"}, false, "/tmp/a b;c.cvz", {}},
        {{"calvora", "/data/plant.cvz", "-x", "second.cvz"}, true, "/data/plant.cvz", {"-x"}},
        {{"calvora", "-EmbeddingX"}, true, "", {"-EmbeddingX"}},
        // "--" ends the switches: a project whose name begins with "-" opens.
        {{"calvora", "--", "-x.cvz"}, true, "-x.cvz", {}},
        {{"calvora", "-Embedding", "--", "-Automation"}, false, "-Automation", {}},
        {{"calvora", "--", "--"}, true, "--", {}},
        {{"calvora", "-x.cvz", "--", "plant.cvz"}, true, "plant.cvz", {"-x.cvz"}},
        {{"calvora", "--.cvz", "-"}, true, "-", {"--.cvz"}},
    };
    for (const Case& c : cases) {
        const auto info = gui::CCommandLineInfo::parse(c.arguments);
        EXPECT_EQ(info.showSplash, c.showSplash) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(info.fileName, c.fileName) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(info.unknownSwitches, c.unknownSwitches) << c.arguments.join(' ').toStdString();
    }
}

// ---------------------------------------------------------------- serial ports

// The device chosen for a COM name is in the settings file; at start-up it
// reaches the library, over what the environment says. (A link to the
// pseudo-terminal stands for an adapter's stable name.)
TEST(AppStartTest, TheDevicesChosenForComNamesReachTheLibraryAtStartUp)
{
    // The master end must stay open for the whole test, as the other end is usable only while it
    // exists. O_NOCTTY keeps it from becoming the controlling terminal; grantpt and unlockpt have
    // to come before anyone opens the other end.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    QTemporaryDir devices;
    ASSERT_TRUE(devices.isValid());
    const std::string device = devices.filePath("ttyUSB0").toStdString();
    // The setting must hold the link and not the /dev/pts path itself: a stored pseudo-terminal
    // path is dropped at start-up, as the next test shows.
    ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(::ptsname(master)), QString::fromStdString(device)));
    ::setenv("FENNICK_COM3", "/nonexistent/calvora-com3", 1);
    // The temporary QSettings writes its change out when it is destroyed at the end of this
    // statement, so the value is in the file before the application starts.
    QSettings("Calvora", "Calvora").setValue("Serial Ports/COM3", QString::fromStdString(device));
    const ModbusRtuSettings com3{3, 19200, 0, 0, 100, 2};
    // The baseline: COM3 follows the environment to a path that does not exist and fails. The
    // success after the start can then only come from the stored setting.
    ASSERT_EQ(modbus_openRtuConnection(&com3), -1) << "before the start: the environment's path";

    auto app = startApp(quietOptions(), {"-Embedding"});
    const std::int32_t id = modbus_openRtuConnection(&com3);
    EXPECT_GT(id, 0) << "COM3 opens " << device;
    modbus_closeConnection(id);

    // The application goes first, so that nothing it still writes at its end can follow the
    // clean-up of the settings.
    app.reset();
    QSettings("Calvora", "Calvora").remove("Serial Ports");
    // The library's path for COM3 is separate from the settings key and is put back on its own, as
    // other tests expect COM3 to follow the environment variable.
    modbus_setComPortPath(3, nullptr);
    ::unsetenv("FENNICK_COM3");
    ::close(master);
}

// A pseudo-terminal's number goes to the next program that opens one: a
// mapping to one that an earlier run stored is not used, and is dropped.
TEST(AppStartTest, AStoredPseudoTerminalIsNotUsedAgain)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // The terminal's own path this time, not a link to it; that is the whole difference from the
    // test above.
    const std::string device = ::ptsname(master);
    ::setenv("FENNICK_COM3", "/nonexistent/calvora-com3", 1);
    QSettings("Calvora", "Calvora").setValue("Serial Ports/COM3", QString::fromStdString(device));
    const ModbusRtuSettings com3{3, 19200, 0, 0, 100, 2};

    auto app = startApp(quietOptions(), {"-Embedding"});
    // The pseudo-terminal is open and unlocked here, so a failure to open COM3 means that the
    // stored path was passed over, not that the device was missing.
    EXPECT_EQ(modbus_openRtuConnection(&com3), -1) << "COM3 still opens the environment's path, not " << device;
    // The file, once the program's writes reached it.
    ASSERT_TRUE(std::dynamic_pointer_cast<gui::CQSettingsStore>(gui::settingsStore())->flush());
    // Holds for a key that was removed as well as for one left with an empty value.
    EXPECT_EQ(QSettings("Calvora", "Calvora").value("Serial Ports/COM3").toString(), "");

    app.reset();
    QSettings("Calvora", "Calvora").remove("Serial Ports");
    modbus_setComPortPath(3, nullptr);
    ::unsetenv("FENNICK_COM3");
    ::close(master);
}

// ---------------------------------------------------------------- single instance

// Where the single instance cannot be set up, the program still starts, as a
// window of its own, and says why on standard error.
// Settings reach their file in the background; what the session saved is in
// the file once the program ended normally.
TEST(AppStartTest, ARecentFileSavedRightBeforeANormalEndIsInTheSettingsFile)
{
    const QString fileName = QSettings("Calvora", "Calvora").fileName();
    // The time in the name makes it new for each run, so a line left in the file by an earlier run
    // cannot satisfy the check.
    const std::string project = "/plant/session-" + std::to_string(QDateTime::currentMSecsSinceEpoch()) + ".cvz";
    auto app = startApp(quietOptions(), {"-Embedding"});
    app->recentFiles().add(project);
    // No explicit flush here: destroying the application must itself bring the pending writes to
    // the file.
    app.reset();

    // Read as plain bytes because QSettings objects in one process share cached values for a file
    // and could show an entry that has not reached the disk.
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    const QByteArray written = file.readAll();
    // File1 is the newest entry. The line break in the pattern makes the whole value match, not
    // just its beginning.
    EXPECT_TRUE(written.contains(("File1=" + project + "\n").c_str())) << written.toStdString();
}

TEST(AppStartTest, WithoutASingleInstanceTheProgramStartsAloneAndSaysWhy)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // A directory cannot be made beneath a regular file, even by root, so this failure does not
    // depend on permissions.
    QFile plainFile(scratch.filePath("not-a-directory"));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    // A directory where the socket goes: nobody listens, and it cannot be
    // taken for a left-over socket and removed.
    const QString blocked = scratch.filePath("blocked");
    // Used only to learn which socket path belongs to this runtime directory.
    gui::CSingleInstance probe(blocked);
    // Also creates the runtime directory itself, so that this case gets past making the directory
    // and fails at listening. The inner directory keeps the blocking one from being empty.
    ASSERT_TRUE(QDir().mkpath(probe.socketPath() + "/inside"));
    struct Case {
        QString runtimeDirectory;
        std::string reason;
    };
    for (const Case& c : {Case{scratch.filePath("not-a-directory/runtime"), "cannot make the directory"},
                          Case{blocked, "cannot listen on " + probe.socketPath().toStdString()}}) {
        auto options = quietOptions();
        options.singleInstance = true;
        options.runtimeDirectory = c.runtimeDirectory;
        // The capture has to begin before the start and be collected before the checks: googletest
        // allows one capture of standard error at a time, and the loop opens another in its next
        // round.
        testing::internal::CaptureStderr();
        auto app = startApp(std::move(options), {"-Embedding"});
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_NE(app->mainWindow(), nullptr) << c.reason;
        EXPECT_TRUE(app->mainWindow()->isVisible()) << c.reason;
        EXPECT_EQ(app->singleInstance(), nullptr) << c.reason;
        // Matches up to the stated reason only; whatever detail follows it is left open.
        EXPECT_NE(said.find("calvora: cannot keep to a single instance (" + c.reason), std::string::npos) << said;
        EXPECT_NE(said.find("starting as a window of its own"), std::string::npos) << said;
    }
}

// ---------------------------------------------------------------- splash

/// A main window with one button that counts its clicks.
struct ButtonWindow {
    // Set when the factory runs, so it is null before the start. The window owns the button, and
    // the pointer is good only as long as that window lives.
    QPushButton* button = nullptr;
    int clicks = 0;

    // The returned function and the click handler both hold this object's address. It must
    // therefore stay in place and outlive the application, which is why the tests declare it
    // before the app.
    gui::CQuenfoldApp::MainWindowFactory factory()
    {
        return [this](gui::CQuenfoldApp&) {
            auto window = std::make_unique<QMainWindow>();
            window->resize(640, 480);
            button = new QPushButton("Press me", window.get());
            window->setCentralWidget(button);
            QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
            return window;
        };
    }
};

/// A splash timer that never fires by itself.
std::function<QTimer*()> heldTimer()
{
    return [] {
        auto* timer = new QTimer;
        // One hour, 3,600,000 ms, is far longer than a test runs, so the splash can go only
        // through what the test does.
        timer->setInterval(60 * 60 * 1000);
        return timer;
    };
}

TEST(SplashTest, ShowsOverTheMainWindowForOneAndAHalfSeconds)
{
    auto app = startApp(quietOptions());
    CSplashWnd* splash = CSplashWnd::current();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(splash->isWindow());
    EXPECT_EQ(splash->parentWidget(), app->mainWindow());
    EXPECT_EQ(splash->size(), QSize(420, 240));
    // Centred on the window's outer frame, title bar included, not on its client area.
    EXPECT_EQ(splash->geometry().center(), app->mainWindow()->frameGeometry().center());
    ASSERT_NE(splash->timer(), nullptr);
    EXPECT_EQ(splash->timer()->interval(), 1500);
    EXPECT_TRUE(splash->timer()->isActive());
    const QString shot = testing_support::saveScreenshot(splash, "splash");
    EXPECT_FALSE(shot.isEmpty());
    // Renders the widget itself, so whatever else is on the screen has no part in the colours
    // checked.
    const QImage image = splash->grab().toImage();
    // The picture is there: the top border is gold, the sky dark blue.
    EXPECT_EQ(image.pixelColor(200, 1), QColor(250, 196, 64));
    EXPECT_LT(image.pixelColor(10, 20).red(), 60);
}

TEST(SplashTest, ItsTimerTakesItAway)
{
    auto options = quietOptions();
    // Replaces the usual 1500 ms with 50 ms to keep the test short.
    options.splashTimer = [] {
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        timer->setInterval(50);
        return timer;
    };
    auto app = startApp(std::move(options));
    ASSERT_NE(CSplashWnd::current(), nullptr);
    // Timer events arrive only while the event loop runs; this call runs it until the splash is
    // gone or 3 seconds have passed.
    EXPECT_TRUE(QTest::qWaitFor([] { return CSplashWnd::current() == nullptr; }, 3000));
}

TEST(SplashTest, AClickOnAButtonOnlyTakesTheSplashAway)
{
    ButtonWindow window;
    auto options = quietOptions();
    options.mainWindowFactory = window.factory();
    options.splashTimer = heldTimer();
    auto app = startApp(std::move(options));
    ASSERT_NE(CSplashWnd::current(), nullptr);

    // Sent to the button itself, yet it must not count: the splash uses up the first click and
    // closes.
    QTest::mouseClick(window.button, Qt::LeftButton);
    EXPECT_EQ(CSplashWnd::current(), nullptr);
    EXPECT_EQ(window.clicks, 0);

    // The second click gets through, which shows that the button works and that the first one was
    // swallowed, not lost for some other reason.
    QTest::mouseClick(window.button, Qt::LeftButton);
    EXPECT_EQ(window.clicks, 1);
}

TEST(SplashTest, AKeyOnlyTakesTheSplashAway)
{
    ButtonWindow window;
    auto options = quietOptions();
    options.mainWindowFactory = window.factory();
    options.splashTimer = heldTimer();
    auto app = startApp(std::move(options));
    ASSERT_NE(CSplashWnd::current(), nullptr);

    // Space presses a push button on key down and clicks it on key up, so neither half of the
    // first stroke may end in a click.
    QTest::keyClick(window.button, Qt::Key_Space);
    EXPECT_EQ(CSplashWnd::current(), nullptr);
    EXPECT_EQ(window.clicks, 0);

    QTest::keyClick(window.button, Qt::Key_Space);
    EXPECT_EQ(window.clicks, 1);
}

TEST(SplashTest, AModalWindowThatOpensTakesItAwayAndItsFirstKeyAnswersTheWindow)
{
    auto options = quietOptions();
    options.splashTimer = heldTimer();
    auto app = startApp(std::move(options));
    ASSERT_NE(CSplashWnd::current(), nullptr);

    // Declared after the app so that it is destroyed first. Otherwise its parent window would try
    // to delete an object on the stack.
    QDialog dialog(app->mainWindow());
    // Both flags start at the value that fails the test, so a handler that never ran cannot pass
    // for a success.
    bool splashAtTheDialog = true;
    bool openAfterTheKey = true;
    // Must be set up before exec, which does not return until the dialog is closed.
    testing_support::onNextModal([&](QWidget* modal) {
        splashAtTheDialog = CSplashWnd::current() != nullptr;
        // Had the splash still been taking input, it would have used up this Escape and the dialog
        // would have stayed open.
        QTest::keyClick(modal, Qt::Key_Escape);
        openAfterTheKey = modal->isVisible();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(splashAtTheDialog);
    EXPECT_FALSE(openAfterTheKey);
}

TEST(SplashTest, TheEmbeddingAndAutomationSwitchesShowNone)
{
    // The three spellings cover both switches, another letter case and the double dash.
    for (const QString& argument : {QString("-Embedding"), QString("-Automation"), QString("--embedding")}) {
        auto app = startApp(quietOptions(), {argument});
        EXPECT_EQ(CSplashWnd::current(), nullptr) << argument.toStdString();
        EXPECT_FALSE(CSplashWnd::isEnabled());
        app.reset();
    }
    // A plain start after the suppressed ones shows the splash again: the off state must not carry
    // over from one application to the next in the same process.
    auto app = startApp(quietOptions());
    EXPECT_NE(CSplashWnd::current(), nullptr);
}

// A project named on the command line that cannot be read: its message shows
// over the main window, already on screen, with no splash over it, and the
// first key answers it. A missing file or a named pipe ends the start; a
// damaged one leaves a fresh project without a file.
TEST(AppStartTest, AProjectOnTheCommandLineThatCannotBeReadSaysSoOverTheShownWindow)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    {
        // The inner block closes the file, so its bytes are on disk before the program reads it.
        QFile damaged(scratch.filePath("damaged.cvz"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a project\tat all\t");
    }
    // Nobody writes to the pipe: an open of it would wait for good.
    calvora::test::CFifoReaderWatch pipe(scratch.filePath("pipe.cvz").toStdString());
    struct Case {
        QString file;
        QString message;
        gui::CQuenfoldApp::StartResult result;
    };
    // Only the damaged file lets the program go on. The missing file and the pipe end the start,
    // so initInstance returns Failed after the message is answered.
    const Case cases[] = {
        {"missing.cvz", "Failed to load 'missing.cvz'", gui::CQuenfoldApp::StartResult::Failed},
        {"pipe.cvz",
         "Failed to load 'pipe.cvz'\nIt is not a file: a named pipe or a device cannot be opened as a project.",
         gui::CQuenfoldApp::StartResult::Failed},
        {"damaged.cvz",
         "An error occured while loading the project file.  The version of the file may be incompatiable, or the "
         "file may be corrupt.",
         gui::CQuenfoldApp::StartResult::Running},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        auto options = quietOptions();
        options.splashTimer = heldTimer();
        // Built directly, not through startApp: the handler needs the app pointer while the start
        // is still under way, and the result of initInstance is itself checked.
        auto app = std::make_unique<gui::CQuenfoldApp>(std::move(options));
        QString shown;
        bool windowShown = false;
        bool splashOver = true;
        bool openAfterTheKey = true;
        // Waits for a message box in particular, so another modal window does not use up the
        // handler.
        testing_support::onNextModalMatching(
            [](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
            [&](QWidget* modal) {
                shown = qobject_cast<QMessageBox*>(modal)->text();
                windowShown = app->mainWindow() != nullptr && app->mainWindow()->isVisible();
                splashOver = CSplashWnd::current() != nullptr;
                QTest::keyClick(modal, Qt::Key_Return);
                openAfterTheKey = modal->isVisible();
            });
        // Blocks in the message box until the handler above has pressed Return, so the recorded
        // values are complete when the call comes back.
        EXPECT_EQ(app->initInstance({"calvora", scratch.filePath(c.file)}), c.result);
        EXPECT_EQ(shown, c.message);
        EXPECT_TRUE(windowShown);
        EXPECT_FALSE(splashOver);
        EXPECT_FALSE(openAfterTheKey);
        EXPECT_FALSE(pipe.readerWasStuck()) << "the pipe was opened";
        if (c.result == gui::CQuenfoldApp::StartResult::Running) {
            // An empty path means that the fresh project is not tied to the damaged file.
            EXPECT_EQ(gui::getDocument().getPathName(), "");
        }
        app.reset();
    }
}

// ---------------------------------------------------------------- About

TEST(AboutTest, Command57664ShowsTheVersionLine)
{
    auto app = startApp(quietOptions(), {"-Embedding"});
    gui::CCommandRouter router;
    // The router is given a plain pointer to the app; being declared later, it is gone before the
    // app is.
    router.setTargets({app.get()});
    QString version;
    QString title;
    // Title and version are copied out here because the dialog is gone by the time run returns.
    // The Return key at the end closes it, and without that run would not come back.
    testing_support::onNextModal([&](QWidget* modal) {
        auto* about = qobject_cast<gui::CAboutDlg*>(modal);
        ASSERT_NE(about, nullptr);
        title = about->windowTitle();
        version = about->versionLabel()->text();
        EXPECT_FALSE(about->findChild<QLabel*>("logo")->pixmap().isNull());
        EXPECT_EQ(about->findChild<QLabel*>("navigate")->text(), "Navigate to: Tools & Downloads");
        EXPECT_FALSE(testing_support::saveScreenshot(about, "about").isEmpty());
        QTest::keyClick(about, Qt::Key_Return);
    });
    EXPECT_TRUE(router.run(57664));
    EXPECT_EQ(title, "About Calvora");
    EXPECT_EQ(version, "Calvora version 1.0");
    // The dialog has really closed and no other modal window is left behind it.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// ---------------------------------------------------------------- recent files

TEST(RecentFileListTest, KeepsFourNewestFirstInTheSettings)
{
    // Shared with the later lists, so that a new list over the same store shows what was saved and
    // not what an earlier object remembers.
    auto store = std::make_shared<gui::CMemorySettingsStore>();
    gui::CRecentFileList list(store);
    // After four paths the order is d, c, b, a. Adding e pushes out a, leaving e, d, c, b. Adding
    // c again moves it to the front without a duplicate: c, e, d, b.
    for (const char* path : {"/p/a.cvz", "/p/b.cvz", "/p/c.cvz", "/p/d.cvz", "/p/e.cvz", "/p/c.cvz"})
        list.add(path);
    const std::vector<std::string> expected{"/p/c.cvz", "/p/e.cvz", "/p/d.cvz", "/p/b.cvz"};
    EXPECT_EQ(list.files(), expected);
    EXPECT_EQ(store->getProfileString("Recent File List", "File1", ""), "/p/c.cvz");
    EXPECT_EQ(store->getProfileString("Recent File List", "File4", ""), "/p/b.cvz");
    // The default comes back, so no fifth entry is written.
    EXPECT_EQ(store->getProfileString("Recent File List", "File5", "none"), "none");
    EXPECT_EQ(gui::CRecentFileList(store).files(), expected);

    // Positions count from zero: 1 removes e and the later entries move up. Position 9 is past the
    // end and changes nothing.
    list.remove(1);
    list.remove(9);
    EXPECT_EQ(gui::CRecentFileList(store).files(), (std::vector<std::string>{"/p/c.cvz", "/p/d.cvz", "/p/b.cvz"}));
    // The freed last entry stays in the store as an empty text; were the key missing, the default
    // "x" would come back.
    EXPECT_EQ(store->getProfileString("Recent File List", "File4", "x"), "");
}

} // namespace

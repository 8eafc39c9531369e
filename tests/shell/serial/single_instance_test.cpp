// One running program per user: the real calvora program as a second start
// brings this test's first instance forward and ends; a socket left behind
// does not block a new first instance; anything but the request is ignored.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "gui_test_helpers.h"
#include "quenfold_app.h"
#include "single_instance.h"

namespace {

using namespace std::chrono_literals;

// A second start must be done within 2 s; a sanitizer build starts slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::chrono::milliseconds kSecondStartLimit = 6000ms;
#else
constexpr std::chrono::milliseconds kSecondStartLimit = 2000ms;
#endif

/// A private runtime directory and home for the program and this test.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        runtimeDir = root.filePath("run");
        homeDir = root.filePath("home");
        ASSERT_TRUE(QDir().mkpath(runtimeDir));
        ASSERT_TRUE(QDir().mkpath(homeDir));
        QFile::setPermissions(runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    std::unique_ptr<gui::CQuenfoldApp> startFirst()
    {
        gui::CQuenfoldApp::Options options;
        options.runtimeDirectory = runtimeDir;
        options.startSibling = false;
        auto app = std::make_unique<gui::CQuenfoldApp>(std::move(options));
        EXPECT_EQ(app->initInstance({"calvora", "-Embedding"}), gui::CQuenfoldApp::StartResult::Running);
        return app;
    }

    /// Runs the real program as a second start and returns its exit code, or
    /// -1 when it did not end within the time (this thread's events run
    /// meanwhile, so the first instance answers).
    int runSecondStart(std::chrono::milliseconds within = kSecondStartLimit, const QStringList& arguments = {})
    {
        QProcess second;
        second.setArguments(arguments);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", homeDir);
        environment.insert("XDG_RUNTIME_DIR", runtimeDir);
        environment.insert("XDG_CONFIG_HOME", homeDir + "/.config");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        second.setProcessEnvironment(environment);
        second.setProgram(CALVORA_EXECUTABLE);
        const auto start = std::chrono::steady_clock::now();
        second.start();
        if (!second.waitForStarted(5000))
            return -2;
        const bool ended =
            QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, static_cast<int>(within.count()));
        secondTook = std::chrono::steady_clock::now() - start;
        secondErrors = QString::fromLocal8Bit(second.readAllStandardError());
        if (!ended) {
            second.kill();
            second.waitForFinished(2000);
            return -1;
        }
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -3;
    }

    QTemporaryDir root;
    QString runtimeDir;
    QString homeDir;
    std::chrono::steady_clock::duration secondTook{};
    /// What the last second start wrote on standard error.
    QString secondErrors;
};

/// The lines of `text` that begin with "calvora: " (a sanitizer's or Qt's
/// own lines are not the program's messages).
QStringList programLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts))
        if (line.startsWith("calvora: "))
            lines << line;
    return lines;
}

TEST_F(SingleInstanceTest, ASecondStartRestoresTheMinimisedFirstAndExitsWithZero)
{
    auto app = startFirst();
    QWidget* window = app->mainWindow();
    window->showMinimized();
    ASSERT_TRUE(window->isMinimized());
    QSignalSpy forward(app.get(), &gui::CQuenfoldApp::broughtForward);

    EXPECT_EQ(runSecondStart(), 0) << "second start ran " << (secondTook / 1ms) << " ms";
    ASSERT_TRUE(QTest::qWaitFor([&] { return forward.count() > 0; }, 2000));
    EXPECT_EQ(forward.count(), 1);
    EXPECT_EQ(forward.at(0).at(0).value<QWidget*>(), window);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
}

// A second start hands the running program nothing: given a file it says
// so, and a name taken for a switch is told apart with the way to open it.
TEST_F(SingleInstanceTest, ASecondStartSaysThatItsFileWasNotOpenedAndNamesAnUnknownSwitch)
{
    auto app = startFirst();
    QSignalSpy forward(app.get(), &gui::CQuenfoldApp::broughtForward);
    struct Case {
        QStringList arguments;
        QStringList lines;
    };
    const Case cases[] = {
        {{"plant.cvz"},
         {"calvora: the running Calvora was brought forward; \"plant.cvz\" was not opened (open it there with File > "
          "Open)"}},
        {{"-x.cvz"},
         {"calvora: \"-x.cvz\" is not an option and was ignored; put \"--\" before a file name that begins with "
          "\"-\": calvora -- -x.cvz"}},
        {{"--.cvz", "--", "-x.cvz"},
         {"calvora: \"--.cvz\" is not an option and was ignored; put \"--\" before a file name that begins with "
          "\"-\": calvora -- --.cvz",
          "calvora: the running Calvora was brought forward; \"-x.cvz\" was not opened (open it there with File > "
          "Open)"}},
        {{}, {}},
    };
    int forwards = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(runSecondStart(kSecondStartLimit, c.arguments), 0);
        EXPECT_EQ(programLines(secondErrors), c.lines) << secondErrors.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return forward.count() > forwards; }, 2000));
        forwards = static_cast<int>(forward.count());
    }
}

TEST_F(SingleInstanceTest, ASecondStartWhileTheFirstShowsAModalDialogRaisesTheDialog)
{
    auto app = startFirst();
    QSignalSpy forward(app.get(), &gui::CQuenfoldApp::broughtForward);
    QDialog dialog(app->mainWindow());
    dialog.setWindowTitle("Busy");
    int exitCode = -10;
    testing_support::onNextModal([&](QWidget* modal) {
        EXPECT_EQ(modal, &dialog);
        // The modal dialog's own event loop serves the socket.
        exitCode = runSecondStart();
        EXPECT_TRUE(QTest::qWaitFor([&] { return forward.count() > 0; }, 2000));
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(forward.count(), 1);
    EXPECT_EQ(forward.at(0).at(0).value<QWidget*>(), &dialog);
}

TEST_F(SingleInstanceTest, TheSocketIsOpenToItsUserOnly)
{
    gui::CSingleInstance first(runtimeDir);
    ASSERT_EQ(first.claim(), gui::CSingleInstance::Role::First);
    const QFileInfo socket(first.socketPath());
    ASSERT_TRUE(socket.exists());
    EXPECT_EQ(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions{});
}

TEST_F(SingleInstanceTest, ASocketLeftBehindDoesNotBlockANewFirstInstance)
{
    gui::CSingleInstance probe(runtimeDir);
    // A socket file whose listener died: bound, never listened on, closed.
    const QByteArray path = probe.socketPath().toLocal8Bit();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(probe.socketPath()));

    gui::CSingleInstance first(runtimeDir);
    EXPECT_EQ(first.claim(), gui::CSingleInstance::Role::First);
    QSignalSpy activation(&first, &gui::CSingleInstance::activationRequested);
    // ... and a later start finds this one.
    EXPECT_EQ(runSecondStart(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return activation.count() == 1; }, 2000));
}

TEST_F(SingleInstanceTest, AnythingButTheRequestOnTheSocketChangesNothing)
{
    gui::CSingleInstance first(runtimeDir);
    ASSERT_EQ(first.claim(), gui::CSingleInstance::Role::First);
    QSignalSpy activation(&first, &gui::CSingleInstance::activationRequested);

    const QByteArray garbage[] = {
        "garbage\n",
        "ACTIVATE\n",
        "activate now\n",
        " activate\n",
        "activate\r\n",
        QByteArray(500, 'a'),
        "activate", // no end of line, then the peer goes
        QByteArray("activ\0ate\n", 10),
    };
    for (const QByteArray& message : garbage) {
        QLocalSocket peer;
        peer.connectToServer(first.socketPath());
        ASSERT_TRUE(peer.waitForConnected(1000));
        peer.write(message);
        peer.flush();
        QTest::qWait(50);
        peer.disconnectFromServer();
    }
    QTest::qWait(200);
    EXPECT_EQ(activation.count(), 0);

    // The server still answers the one request it knows.
    gui::CSingleInstance second(runtimeDir);
    EXPECT_EQ(second.claim(), gui::CSingleInstance::Role::Second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return activation.count() == 1; }, 2000));
}

} // namespace

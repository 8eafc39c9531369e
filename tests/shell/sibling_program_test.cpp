// The sibling program: found only in the program's own directory, only as a
// regular executable file, started with exactly {its path, our pid} and with
// its standard streams on /dev/null, and gone once the application has ended.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cerrno>
#include <chrono>

#include "shell_test_support.h"
#include "sibling_program.h"

namespace {

using namespace std::chrono_literals;

/// Writes its argument vector ($0 first) to record.txt beside itself, then
/// waits as the same process.
constexpr const char* kRecordingScript = R"(#!/bin/sh
here=$(dirname "$0")
{ printf '%s\n' "$0"; for a in "$@"; do printf '%s\n' "$a"; done; } > "$here/record.txt.part"
mv "$here/record.txt.part" "$here/record.txt"
exec sleep 60
)";

/// Ignores the request to terminate.
constexpr const char* kStubbornScript = R"(#!/bin/sh
trap '' TERM
here=$(dirname "$0")
echo started > "$here/record.txt"
while :; do sleep 0.05; done
)";

bool processGone(qint64 pid)
{
    // Signal 0 delivers nothing and only checks the process id. A child that has ended but was not
    // yet waited for still counts as there, so true also means that it was reaped.
    return ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
}

QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Skipping empty parts drops the piece after the last line end, so a file of two lines gives
    // two entries.
    return QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

class SiblingProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The blank and the semicolon would break the path apart if it were split at blanks or
        // passed through a shell; the exact comparison of arguments would then fail.
        programDir = root.filePath("program dir;x");
        ASSERT_TRUE(QDir().mkpath(programDir));
    }

    QString writeScript(const QString& dir, const char* text, bool executable = true)
    {
        const QString path = QDir(dir).filePath(gui::CSiblingProgram::kFileName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // The text must be written out and the file closed before a start, since Linux refuses to
        // execute a file that is open for writing.
        file.close();
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            permissions |= QFile::ExeOwner;
        file.setPermissions(permissions);
        return path;
    }

    std::unique_ptr<gui::CQuenfoldApp> startWithSibling(const QString& dir)
    {
        auto options = shell_test::quietOptions();
        // quietOptions switches the sibling off, so it is switched on again here, with dir
        // standing in for the program's own directory.
        options.startSibling = true;
        options.programDirectory = dir;
        return shell_test::startApp(std::move(options), {"-Embedding"});
    }

    static bool anyMessageBoxShows()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible())
                return true;
        return false;
    }

    QTemporaryDir root;
    QString programDir;
};

TEST_F(SiblingProgramTest, GetsExactlyItsPathAndOurProcessIdAndEndsWithTheApplication)
{
    const QString script = writeScript(programDir, kRecordingScript);
    auto app = startWithSibling(programDir);
    ASSERT_NE(app->sibling(), nullptr);
    ASSERT_TRUE(app->sibling()->isRunning());
    const qint64 pid = app->sibling()->processId();
    const QString record = QDir(programDir).filePath("record.txt");
    // The script writes under another name and then renames, so once record.txt exists it is
    // complete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 5000));

    // The script records $0 and then each argument: for process id 4711 the lines are the path and
    // "4711", and an extra argument would add a third.
    EXPECT_EQ(readLines(record), (QStringList{script, QString::number(QCoreApplication::applicationPid())}));
    // Where the running sibling's standard streams go.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo(QString("/proc/%1/exe").arg(pid)).symLinkTarget().endsWith("sleep"); }, 5000));
    // By now exec has replaced the shell with sleep under the same process id, so descriptors 0 to
    // 2 are the ones it was started with, not the redirection used for the record.
    for (int fd = 0; fd <= 2; ++fd)
        EXPECT_EQ(QFileInfo(QString("/proc/%1/fd/%2").arg(pid).arg(fd)).symLinkTarget(), "/dev/null") << fd;

    app->exitInstance();
    // Checked without waiting: exitInstance must have ended and reaped the sibling by the time it
    // returns.
    EXPECT_TRUE(processGone(pid));
    EXPECT_FALSE(app->sibling()->isRunning());
}

TEST_F(SiblingProgramTest, OneThatIgnoresTheRequestToEndIsKilledAfterOneSecond)
{
    writeScript(programDir, kStubbornScript);
    gui::CSiblingProgram sibling(programDir);
    ASSERT_TRUE(sibling.start(4242));
    const qint64 pid = sibling.processId();
    // The script writes the record only after its trap is set. Stopping earlier could end the
    // shell on the first request, and the lower time limit below would fail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(QDir(programDir).filePath("record.txt")); }, 5000));
    const auto start = std::chrono::steady_clock::now();
    sibling.stop();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(processGone(pid));
    // The lower limit shows that the script got its time to end by itself, with 100 ms of slack;
    // the upper one shows that stop does not wait on a script that loops for ever.
    EXPECT_GE(took, 900ms);
    EXPECT_LT(took, 3s);
}

// Where the sibling's file is put, or what is put in its place; in each case the start must find
// nothing to run.
enum class Placement {
    Nowhere,
    OnlyInTheCurrentDirectory,
    NotExecutable,
    ADirectory,
};

class SiblingAbsentTest : public SiblingProgramTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(SiblingAbsentTest, NothingStartsAndNothingShows)
{
    const QString currentDir = root.filePath("current");
    ASSERT_TRUE(QDir().mkpath(currentDir));
    const QString before = QDir::currentPath();
    switch (GetParam()) {
    case Placement::Nowhere:
        break;
    case Placement::OnlyInTheCurrentDirectory:
        writeScript(currentDir, kRecordingScript);
        break;
    case Placement::NotExecutable:
        writeScript(programDir, kRecordingScript, false);
        break;
    case Placement::ADirectory:
        // A directory normally carries execute permission too, so a check of that permission alone
        // would accept it.
        ASSERT_TRUE(QDir(programDir).mkdir(gui::CSiblingProgram::kFileName));
        break;
    }
    // The current directory is changed only around the start and restored before the checks, so a
    // failing ASSERT there cannot leave later tests in a directory that is about to be removed.
    ASSERT_TRUE(QDir::setCurrent(currentDir));
    auto app = startWithSibling(programDir);
    QDir::setCurrent(before);
    // The sibling object exists even when nothing was started; it then reports not running and
    // process id 0.
    ASSERT_NE(app->sibling(), nullptr);
    EXPECT_FALSE(app->sibling()->isRunning());
    EXPECT_EQ(app->sibling()->processId(), 0);
    // Gives a script started by mistake time to leave its record, which would appear beside the
    // script, hence the look into both directories.
    QTest::qWait(300);
    EXPECT_FALSE(QFile::exists(QDir(programDir).filePath("record.txt")));
    EXPECT_FALSE(QFile::exists(QDir(currentDir).filePath("record.txt")));
    EXPECT_FALSE(anyMessageBoxShows());
    EXPECT_TRUE(app->mainWindow()->isVisible());
}

// The cases are numbered in this order: /0 is Nowhere and /3 is ADirectory.
INSTANTIATE_TEST_SUITE_P(Placements, SiblingAbsentTest,
                         ::testing::Values(Placement::Nowhere, Placement::OnlyInTheCurrentDirectory,
                                           Placement::NotExecutable, Placement::ADirectory));

} // namespace

// The sample project a user works in, as `scripts/run.sh --simulated-meter`
// gives it: with a fresh home the copy of the template is made in
// ~/Documents/Calvora and opened, a meter added and saved; the build writes
// the template again (and nothing in the home) and run.sh starts once more:
// the copy opens with the meter, untouched.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "document.h"
#include "gui_test_helpers.h"
#include "new_flow_meter_dlg.h"
#include "program_run.h"
#include "project_drive_folder.h"

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Runs a program to its end; fails the test when it does not end with 0.
void runTool(const QString& program, const QStringList& arguments, const QString& home, QString* output = nullptr)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    // Per-user files go below that home, where the test sees them.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        environment.remove(name);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << program.toStdString();
    ASSERT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    if (output != nullptr)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

/// The path run.sh opens without a project: the user's copy of the template.
QString userCopy(const QString& templatePath, const QString& home)
{
    QString path;
    runTool(CALVORA_SOURCE_DIR "/scripts/user-sample-project.sh", {templatePath}, home, &path);
    return path;
}

/// What a build does to the template: the sample project written anew.
void buildWritesTheTemplate(const QString& templatePath, const QString& home)
{
    runTool(CALVORA_SAMPLE_PROJECT_MAKER, {templatePath}, home);
}

constexpr const char* kMeterPath = "\\root\\Project\\Line 1";

TEST(ProgramSampleCopyTest, TheUsersCopyOfTheSampleKeepsItsMeterWhenTheBuildWritesTheTemplateAgain)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString home = scratch.filePath("home");
    ASSERT_TRUE(QDir().mkpath(home));
    // The template beside a program of this test's own.
    const QString templatePath = scratch.filePath("share/calvora/projects/sample_bus.cvz");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(templatePath).path()));
    ASSERT_NO_FATAL_FAILURE(buildWritesTheTemplate(templatePath, home));
    const QByteArray templateBytes = contentOf(templatePath);
    EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{})
        << "the build wrote into the user's home";

    QString copy;
    ASSERT_NO_FATAL_FAILURE(copy = userCopy(templatePath, home));
    EXPECT_EQ(copy, home + "/Documents/Calvora/sample_bus.cvz");
    EXPECT_EQ(contentOf(copy), templateBytes);

    int code = e2e::runProgram(
        [&] {
            e2e::dismissSplash();
            EXPECT_EQ(e2e::mainWindow()->windowTitle(), "sample_bus.cvz - Calvora");
            e2e::clickTreeItem("\\root\\Project");
            testing_support::onNextModal([](QWidget* modal) {
                auto* dialog = qobject_cast<gui::CNewFlowMeterDlg*>(modal);
                ASSERT_NE(dialog, nullptr) << modal->windowTitle().toStdString();
                QTest::mouseClick(dialog->manualButton(), Qt::LeftButton);
                dialog->nameEdit()->clear();
                QTest::keyClicks(dialog->nameEdit(), "Line 1");
                auto* buttons = dialog->findChild<QDialogButtonBox*>();
                ASSERT_NE(buttons, nullptr);
                QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            });
            e2e::chooseMenu({"Edit", "New", "Flow Meter"});
            ASSERT_NE(gui::getDocument().getFolderTree().findFolder(kMeterPath), nullptr);
            e2e::mainWindow()->activateWindow();
            ASSERT_TRUE(e2e::waitUntil([] { return QApplication::activeWindow() == e2e::mainWindow(); }));
            QTest::keyClick(e2e::mainWindow(), Qt::Key_S, Qt::ControlModifier);
            EXPECT_FALSE(gui::getDocument().isModified());
            e2e::chooseMenu({"File", "Exit"});
        },
        {copy});
    EXPECT_EQ(code, 0);
    const QByteArray saved = contentOf(copy);
    EXPECT_NE(saved, templateBytes);

    // A source changed and the program built again: the template is written
    // anew; run.sh, started again, gives the same copy as it was saved.
    ASSERT_NO_FATAL_FAILURE(buildWritesTheTemplate(templatePath, home));
    QString again;
    ASSERT_NO_FATAL_FAILURE(again = userCopy(templatePath, home));
    EXPECT_EQ(again, copy);
    EXPECT_EQ(contentOf(copy), saved);
    EXPECT_EQ(QDir(home + "/Documents/Calvora").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"sample_bus.cvz"});

    code = e2e::runProgram(
        [&] {
            e2e::dismissSplash();
            auto* meter =
                dynamic_cast<gui::CProjectDriveFolder*>(gui::getDocument().getFolderTree().findFolder(kMeterPath));
            ASSERT_NE(meter, nullptr) << "the saved meter is gone";
            EXPECT_NE(gui::getDocument().getFolderTree().findFolder("\\root\\Project\\Modbus RTU"), nullptr);
            e2e::chooseMenu({"File", "Exit"});
        },
        {again});
    EXPECT_EQ(code, 0);
}

} // namespace

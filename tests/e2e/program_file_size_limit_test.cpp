// The whole program under a file-size limit (ulimit -f), which the test
// process itself does not guard against: Ctrl+S and Export parameters fail
// with their message, the program goes on, the old file stays as it was and
// no temporary file is left beside it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include "gui_test_helpers.h"
#include "program_run.h"

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

/// Lowers the soft file-size limit of this process while it lives. No
/// screenshot may be taken meanwhile: it would be cut short too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        const rlimit limit{bytes, before_.rlim_max};
        set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &before_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool isSet() const { return set_; }

private:
    rlimit before_{};
    bool set_ = false;
};

constexpr rlim_t kLimitBytes = 16;

bool isMessageBox(QWidget* modal)
{
    return qobject_cast<QMessageBox*>(modal) != nullptr;
}

/// Answers the next message box with its default button and keeps its text.
void keepTextOfNextBox(QString& text)
{
    testing_support::onNextModalMatching(isMessageBox, [&text](QWidget* modal) {
        text = qobject_cast<QMessageBox*>(modal)->text();
        QTest::keyClick(modal, Qt::Key_Return);
    });
}

/// The accept button of a file dialog once it may be clicked.
QAbstractButton* acceptButtonOf(QWidget* dialog)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    if (buttons == nullptr)
        return nullptr;
    for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return e2e::waitUntil([button] { return button->isEnabled(); }) ? button : nullptr;
    return nullptr;
}

TEST(ProgramFileSizeLimitTest, SaveAndExportPastTheLimitFailWithTheirMessageAndTheProgramGoesOn)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString project = scratch.filePath("plant.cvz");
    const QString exported = scratch.filePath("parameters.txt");
    e2e::writeMeterProject(project);
    const QByteArray projectBytes = contentOf(project);
    const QByteArray exportBytes = "ID\tName\r\n";
    {
        QFile file(exported);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(exportBytes);
    }
    ASSERT_GT(projectBytes.size(), static_cast<qsizetype>(kLimitBytes));

    const int code = e2e::runProgram(
        [&] {
            e2e::dismissSplash();
            QWidget* window = e2e::mainWindow();
            // Ctrl+S reaches the window the user works in.
            window->activateWindow();
            ASSERT_TRUE(e2e::waitUntil([window] { return QApplication::activeWindow() == window; }));
            {
                QString shown;
                keepTextOfNextBox(shown);
                FileSizeLimit limit(kLimitBytes);
                ASSERT_TRUE(limit.isSet());
                QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
                EXPECT_TRUE(e2e::waitUntil([&] { return !shown.isEmpty(); }));
                EXPECT_EQ(shown, "Could not write \"" + project + "\": File too large");
            }
            EXPECT_TRUE(e2e::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(window->windowTitle(), "plant.cvz - Calvora");
            EXPECT_EQ(contentOf(project), projectBytes);

            e2e::clickTreeItem("\\root\\Project\\Plant\\Meter 1\\All Parameters");
            {
                QString shown;
                bool replaceAsked = false;
                FileSizeLimit limit(kLimitBytes);
                ASSERT_TRUE(limit.isSet());
                testing_support::onNextModal([&](QWidget* dialog) {
                    auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
                    ASSERT_NE(fileDialog, nullptr);
                    fileDialog->selectFile(exported);
                    // The file is there: the dialog asks before replacing it.
                    testing_support::onNextModalMatching(isMessageBox, [&](QWidget* question) {
                        replaceAsked = true;
                        keepTextOfNextBox(shown);
                        qobject_cast<QMessageBox*>(question)->button(QMessageBox::Yes)->click();
                    });
                    QAbstractButton* save = acceptButtonOf(dialog);
                    ASSERT_NE(save, nullptr);
                    save->click();
                });
                e2e::chooseMenu({"File", "Export parameters to file"});
                EXPECT_TRUE(e2e::waitUntil([&] { return !shown.isEmpty(); }));
                EXPECT_TRUE(replaceAsked);
                EXPECT_EQ(shown, "Could not write \"" + exported + "\": File too large");
            }
            EXPECT_TRUE(e2e::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(contentOf(exported), exportBytes);
            EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                      (QStringList{"parameters.txt", "plant.cvz"}));

            e2e::chooseMenu({"File", "Exit"});
        },
        {project});
    EXPECT_EQ(code, 0);
}

} // namespace

// The main window as the program makes it over the real application: its
// title follows the project's file at once on New, Open and Save As, a
// recent file's path shows as it is written, and the file dialogs start in
// the project's folder.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "document.h"
#include "file_dialog_service.h"
#include "gui_test_helpers.h"
#include "main_frame.h"
#include "message_service.h"
#include "scripted_file_dialog_service.h"
#include "scripted_message_service.h"
#include "shell_test_support.h"

namespace {

QString plainText(QString text)
{
    text.remove('&');
    if (text.endsWith("..."))
        text.chop(3);
    return text;
}

class MainFrameTitleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        auto options = shell_test::quietOptions();
        options.mainWindowFactory = gui::makeMainFrame;
        app = shell_test::startApp(std::move(options), {"-Embedding"});
        frame = shell_test::furnishedFrame(*app);
        ASSERT_NE(frame, nullptr);
        messages->answerAll(gui::MessageAnswer::No);
        gui::setMessageService(messages);
    }
    void TearDown() override
    {
        app.reset();
        gui::setMessageService(nullptr);
        gui::setFileDialogService(nullptr);
    }

    std::string path(const char* name) const { return QDir(dir.path()).filePath(name).toStdString(); }

    /// The File menu's first entry whose text begins with text, as the
    /// menu shows it.
    QAction* fileEntry(const QString& text)
    {
        QMenu* file = frame->menu("File");
        file->popup(frame->mapToGlobal(QPoint(0, 0)));
        QTest::qWait(20);
        QAction* found = nullptr;
        for (QAction* action : file->actions())
            if (found == nullptr && action->isVisible() && plainText(action->text()).startsWith(text))
                found = action;
        file->hide();
        return found;
    }
    void choose(const QString& text)
    {
        QAction* entry = fileEntry(text);
        ASSERT_NE(entry, nullptr) << text.toStdString();
        ASSERT_TRUE(entry->isEnabled()) << text.toStdString();
        entry->trigger();
    }

    QTemporaryDir dir;
    std::unique_ptr<gui::CQuenfoldApp> app;
    gui::CMainFrame* frame = nullptr;
    std::shared_ptr<testing_support::CScriptedMessageService> messages =
        std::make_shared<testing_support::CScriptedMessageService>();
};

// Each check comes right after the command, before the event loop turns:
// the title follows the document's own notice, not a later update.
TEST_F(MainFrameTitleTest, TheTitleFollowsSaveAsNewOpenAndARecentFileAtOnce)
{
    auto files = std::make_shared<testing_support::CScriptedFileDialogService>();
    gui::setFileDialogService(files);
    EXPECT_EQ(frame->windowTitle(), "Untitled - Calvora");

    const std::string saved = path("R&D plant.cvz");
    files->expectSave(saved);
    choose("Save As");
    EXPECT_EQ(frame->windowTitle(), "R&D plant.cvz - Calvora");

    choose("New Project");
    EXPECT_EQ(frame->windowTitle(), "Untitled - Calvora");

    files->expectOpen(saved);
    choose("Open");
    EXPECT_EQ(frame->windowTitle(), "R&D plant.cvz - Calvora");

    choose("New Project");
    // The recent file shows its ampersand as it is written, not as the key
    // of the entry.
    QAction* recent = fileEntry("1 ");
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->iconText().toStdString(), "1 " + saved);
    EXPECT_EQ(recent->text().toStdString(), "&1 " + path("R&&D plant.cvz"));
    recent->trigger();
    EXPECT_EQ(frame->windowTitle(), "R&D plant.cvz - Calvora");
    EXPECT_EQ(gui::getDocument().getPathName(), saved);
    EXPECT_EQ(files->pending(), 0U);
}

// The real file dialog: where it starts.
TEST_F(MainFrameTitleTest, FileDialogsStartInTheProjectsFolderElseInTheDocumentsFolder)
{
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(home.isValid() && elsewhere.isValid());
    ASSERT_TRUE(QDir(home.path()).mkpath("Documents"));
    const QByteArray previousHome = qgetenv("HOME");
    const QString previousDirectory = QDir::currentPath();
    qputenv("HOME", home.path().toLocal8Bit());
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));

    const auto startsIn = [](const std::function<void()>& open) {
        QString shown;
        testing_support::onNextModal([&shown](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal))
                shown = dialog->directory().absolutePath();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        open();
        return shown;
    };
    const auto openDialog = [] {
        gui::fileDialogService()->getOpenFileName({"Open", "All files (*.*)|*.*||", "", ""});
    };
    const auto saveDialog = [] { gui::fileDialogService()->getSaveFileName({"Save As", "", "cvz", "plant.cvz"}); };

    const QString documents = QDir(home.path()).filePath("Documents");
    EXPECT_EQ(startsIn(openDialog), documents) << "a new project has no folder";
    EXPECT_EQ(startsIn(saveDialog), documents);

    const std::string project = path("plant.cvz");
    ASSERT_TRUE(gui::getDocument().onSaveDocument(project));
    EXPECT_EQ(startsIn(openDialog), dir.path());
    EXPECT_EQ(startsIn(saveDialog), dir.path());

    QDir::setCurrent(previousDirectory);
    qputenv("HOME", previousHome);
}

} // namespace

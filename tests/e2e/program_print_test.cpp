// Printing the project from the main window through Qt's own print dialog,
// to a PDF file named in the dialog, read back with pdftotext.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "gui_test_helpers.h"
#include "program_run.h"

namespace {

// Returns empty text when the conversion fails, so the caller's contains checks fail with an empty
// message instead of the helper reporting an error itself.
QString pdfText(const QString& path)
{
    QProcess pdftotext;
    // The final "-" sends the text to standard output, where it is read below, and -layout keeps
    // text that shares a line on the page together.
    pdftotext.start("pdftotext", {"-layout", path, "-"});
    // waitForFinished is also false when the program could not be started, so a machine without
    // pdftotext ends here too.
    if (!pdftotext.waitForFinished(20000) || pdftotext.exitCode() != 0)
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// The text is compared with its mnemonic mark, so callers pass "&Print", not "Print". Hidden
// buttons are passed over; null means no visible match.
QPushButton* buttonNamed(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text && button->isVisible())
            return button;
    return nullptr;
}

TEST(ProgramPrintTest, PrintsTheOpenedProjectToAPdfFileNamedInThePrintDialog)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString project = scratch.filePath("plant.cvz");
    e2e::writeMeterProject(project);
    const QString pdf = scratch.filePath("plant.pdf");

    const int code = e2e::runProgram(
        [&] {
            e2e::dismissSplash();
            EXPECT_EQ(e2e::mainWindow()->windowTitle(), "plant.cvz - Calvora");
            // Set up before the menu is clicked, because chooseMenu comes back only after the
            // print dialog has closed.
            testing_support::onNextModal([&](QWidget* dialog) {
                auto* printers = dialog->findChild<QComboBox*>("printers");
                auto* fileName = dialog->findChild<QLineEdit*>("filename");
                ASSERT_NE(printers, nullptr);
                ASSERT_NE(fileName, nullptr);
                // No printer here: the dialog offers a PDF file.
                EXPECT_EQ(printers->currentText(), "Print to File (PDF)");
                fileName->setFocus();
                // Selects the file name already in the field, so that the typed path replaces it
                // instead of being added to it.
                QTest::keyClick(fileName, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(fileName, pdf);
                e2e::checkScreenshot(dialog, "print_dialog");
                QPushButton* print = buttonNamed(dialog, "&Print");
                ASSERT_NE(print, nullptr);
                QTest::mouseClick(print, Qt::LeftButton);
            });
            e2e::chooseMenu({"File", "Print project"});
        },
        {project}, 20000);
    EXPECT_EQ(code, 0);

    // Checked after the program has ended. The texts expected below come from the project that
    // writeMeterProject wrote.
    ASSERT_TRUE(QFile::exists(pdf));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("plant.cvz")) << text.toStdString();
    EXPECT_TRUE(text.contains("Korrin MF-10")) << text.toStdString();
    EXPECT_TRUE(text.contains("Device Address: 5")) << text.toStdString();
    EXPECT_TRUE(text.contains("Full scale")) << text.toStdString();
    EXPECT_TRUE(text.contains("1500")) << text.toStdString();
}

} // namespace

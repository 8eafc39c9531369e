// Deleting a meter from the main window's Edit menu: the program asks
// first, "No" keeps the meter with all its folders, "Yes" removes them.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>
#include <string>

#include "document.h"
#include "folder_tree.h"
#include "gui_test_helpers.h"
#include "program_run.h"

namespace {

const std::string kMeter = "\\root\\Project\\Plant\\Meter 1";

// A missing folder may show as a null result or as a std::logic_error, and both count as absent;
// an exception of another kind passes through to the caller.
bool inProject(const std::string& path)
{
    try {
        return gui::getDocument().getFolderTree().findFolder(path) != nullptr;
    } catch (const std::logic_error&) {
        return false; // no folder at that path
    }
}

/// Chooses Edit > Delete and answers the question with `answer`; returns
/// the question's text.
QString deleteAnswering(QMessageBox::StandardButton answer)
{
    // Filled in by the handler through its reference capture; while it is empty, the question has
    // not been seen yet.
    QString question;
    // The handler is registered before the menu choice, and the filter leaves modal windows other
    // than message boxes alone.
    testing_support::onNextModalMatching([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                                         [&](QWidget* modal) {
                                             // The filter has already matched the type, so the
                                             // cast needs no check of its own.
                                             auto* box = static_cast<QMessageBox*>(modal);
                                             question = box->text();
                                             QAbstractButton* button = box->button(answer);
                                             // ASSERT_NE needs a function returning void: it fits
                                             // in this lambda but not in deleteAnswering itself,
                                             // and a failure leaves only the lambda.
                                             ASSERT_NE(button, nullptr);
                                             QTest::mouseClick(button, Qt::LeftButton);
                                         });
    e2e::chooseMenu({"Edit", "Delete"});
    EXPECT_TRUE(e2e::waitUntil([&] { return !question.isEmpty(); }));
    return question;
}

TEST(ProgramDeleteMeterTest, DeleteOnAMeterAsksNoKeepsItAndYesRemovesItAndMarksTheProject)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString project = scratch.filePath("plant.cvz");
    e2e::writeMeterProject(project);

    const int code = e2e::runProgram(
        [&] {
            e2e::dismissSplash();
            ASSERT_TRUE(inProject(kMeter + "\\All Parameters"));
            // Delete acts on the item selected in the tree, so the meter is clicked first.
            e2e::clickTreeItem(kMeter);

            EXPECT_EQ(deleteAnswering(QMessageBox::No), "Delete the meter \"Meter 1\" with all its folders?");
            EXPECT_TRUE(inProject(kMeter));
            EXPECT_TRUE(inProject(kMeter + "\\All Parameters"));
            // A refused deletion must not mark the project as changed either.
            EXPECT_FALSE(gui::getDocument().isModified());
            e2e::clickTreeItem(kMeter + "\\All Parameters"); // still listed in the tree

            // The click before this one moved the selection to the child folder; without selecting
            // the meter again, Delete would be aimed at "All Parameters".
            e2e::clickTreeItem(kMeter);
            EXPECT_EQ(deleteAnswering(QMessageBox::Yes), "Delete the meter \"Meter 1\" with all its folders?");
            EXPECT_TRUE(e2e::waitUntil([] { return !inProject(kMeter); }));
            EXPECT_FALSE(inProject(kMeter + "\\All Parameters"));
            // The parent folder stays: only the meter and what lies below it go.
            EXPECT_TRUE(inProject("\\root\\Project\\Plant"));
            EXPECT_TRUE(gui::getDocument().isModified());
            // Leaving without saving keeps the file as it was.
            testing_support::onNextModalMatching(
                [](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                [](QWidget* modal) {
                    // The deletion left the document modified, so Exit brings up a message box,
                    // which is answered with No here.
                    QAbstractButton* no = static_cast<QMessageBox*>(modal)->button(QMessageBox::No);
                    ASSERT_NE(no, nullptr);
                    QTest::mouseClick(no, Qt::LeftButton);
                });
            e2e::chooseMenu({"File", "Exit"});
        },
        {project}, 30000);
    EXPECT_EQ(code, 0);
}

} // namespace

// The grid's editor launcher over a custom folder whose first entry's meter
// is gone: in place and in the dialog, an edit of a row stores into that
// row's own entry; the "N/A" row is never edited.

#include <QDialogButtonBox>
#include <QPushButton>

#include "grid_editor_launcher.h"
#include "grid_row_map_fixture.h"
#include "gui_test_helpers.h"

namespace {

using views_test::GoneFirstGridTest;
using GridEditorLauncherTest = GoneFirstGridTest;

// Edits cells by simulated typing and checks the meter's stored value, the cell's text and its
// colour, on the edited row and its neighbour. The in-place editor and the modal dialog are both
// driven by keys, the dialog after inline editing is switched off; the row that opens no editor
// also gets direct launcher calls. Window, meters and recorded messages come from the shared
// fixture.
TEST_F(GridEditorLauncherTest, AnInPlaceEditStoresIntoItsRowsOwnMeter)
{
    QLineEdit* editor = openInPlaceEditor(kRowB);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "321");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(setup1(*b), "321");
    EXPECT_EQ(setup1(*a), "11");
    EXPECT_EQ(window->getCellText(kRowB, kSetup1), "321");
    EXPECT_EQ(window->getCellTextColour(kRowB, kSetup1), QColor(255, 0, 0));
    EXPECT_EQ(window->getCellTextColour(kRowA, kSetup1), QColor(0, 0, 0));

    // A value beyond the maximum (1000) is refused with the number editor's
    // message and nothing is stored.
    editor = openInPlaceEditor(kRowA);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "5000");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text, "Enter number between Max and Min limit.\n0 to 1000");
    EXPECT_EQ(setup1(*a), "11");
    EXPECT_EQ(window->getCellText(kRowA, kSetup1), "11");
}

TEST_F(GridEditorLauncherTest, TheNotReachableRowOpensNoEditorAndStoresNothing)
{
    EXPECT_EQ(openInPlaceEditor(kNotReachableRow), nullptr);
    gui::CGridEditorLauncher launcher(*window);
    // No editor opened, so the closing step is called directly: the 99 must reach neither the cell
    // nor a meter.
    launcher.endInPlaceEdit(kNotReachableRow, kSetup1, "99");
    EXPECT_EQ(window->getCellText(kNotReachableRow, kSetup1), "N/A");
    window->setInlineEdit(false);
    EXPECT_FALSE(launcher.editInDialog(kNotReachableRow, kSetup1, 13)) << "no dialog, nothing stored";
    EXPECT_EQ(setup1(*a), "11");
    EXPECT_EQ(setup1(*b), "22");
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(GridEditorLauncherTest, TheDialogEditsTheRowsOwnMeter)
{
    window->setInlineEdit(false);
    // setCurrentCell counts rows from one lower than getCellText does, hence the minus one; the
    // column needs no shift.
    window->setCurrentCell(kRowB - 1, kSetup1);
    window->setFocus();
    std::string title;
    // Registered before the key press, because a modal dialog holds up the test's own flow until
    // it is closed.
    testing_support::onNextModal([&](QWidget* modal) {
        title = modal->windowTitle().toStdString();
        auto* value = modal->findChild<QLineEdit*>("value");
        ASSERT_NE(value, nullptr);
        value->selectAll();
        // Empties the field so that 404 replaces the old 22 instead of being added to it.
        QTest::keyClick(value, Qt::Key_Delete);
        QTest::keyClicks(value, "404");
        QTest::mouseClick(modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(title, "Edit Parameter");
    EXPECT_EQ(setup1(*b), "404");
    EXPECT_EQ(setup1(*a), "11");
    EXPECT_EQ(window->getCellText(kRowB, kSetup1), "404");
    EXPECT_EQ(window->getCellTextColour(kRowB, kSetup1), QColor(255, 0, 0));
    // This 22 is the parameter's ID, not the value the row held before; storing 404 leaves it
    // marked as not synchronized.
    EXPECT_FALSE(b->findParameterID("22")->isSynchronized());
}

} // namespace

// The list editor driven through its list: the opening selection by prefix,
// OK without a choice, double clicks, read-only, Cancel and Escape.
#include <QLabel>
#include <QListWidget>

#include <string>
#include <vector>

#include "editor_test_support.h"
#include "parameter_edit_list_dlg.h"

namespace {

using editor_tests::clickOk;
using editor_tests::runModal;
using gui::CParameterEditListDlg;

QListWidget* itemList(CParameterEditListDlg& dlg)
{
    return dlg.findChild<QListWidget*>("items");
}

// An empty string stands for "nothing selected", which lets the test tables write that outcome as
// "".
QString selectedText(CParameterEditListDlg& dlg)
{
    const auto selected = itemList(dlg)->selectedItems();
    return selected.isEmpty() ? QString() : selected.front()->text();
}

/// Where the row shows, once the list has laid out its items.
QPoint rowCentre(QListWidget* list, int row)
{
    // Clicks need a real position, and the item's rectangle is empty until the list is laid out.
    // EXPECT is used because an ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list->visualItemRect(list->item(row)).isEmpty(); }));
    return list->visualItemRect(list->item(row)).center();
}

// The centre is in viewport coordinates, so the events go to the viewport and not to the list
// widget around it.
void doubleClickRow(CParameterEditListDlg& dlg, int row)
{
    QListWidget* list = itemList(dlg);
    const QPoint centre = rowCentre(list, row);
    // The press that a double click follows, as the window system sends it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

void clickRow(CParameterEditListDlg& dlg, int row)
{
    QListWidget* list = itemList(dlg);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(list, row));
}

class ListEditorTest : public editor_tests::EditorTest {};

// Case is ignored and the first match wins: "O" fits both items and selects "Off", while "on"
// passes over "Off" to "On". The item must begin with the value, not the reverse, so "Onward"
// selects nothing. An empty value also selects nothing, although each text begins with it.
TEST_F(ListEditorTest, OpensOnTheFirstItemThatBeginsWithTheValue)
{
    const struct {
        const char* value;
        const char* selected;
    } cases[] = {{"on", "On"}, {"O", "Off"}, {"OFF", "Off"}, {"", ""}, {"x", ""}, {"Onward", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        CParameterEditListDlg dlg;
        dlg.setItems({"Off", "On"});
        dlg.setValueText(c.value);
        runModal(dlg, [&] {
            EXPECT_EQ(selectedText(dlg).toStdString(), c.selected);
            dlg.reject();
        });
    }
}

// The value matches none of the items, so the dialog opens without a selection. OK then does
// nothing and shows no message; once row 2 is chosen, Return in the list accepts "l/min".
TEST_F(ListEditorTest, OkTakesTheChosenItemAndStaysOpenWithoutOne)
{
    CParameterEditListDlg dlg;
    dlg.setItems({"m3/h", "l/s", "l/min"});
    dlg.setValueText("nothing like it");
    bool openWithoutChoice = false;
    const int result = runModal(dlg, [&] {
        clickOk(dlg);
        // Noted at this point because the dialog is closed by the time runModal returns.
        openWithoutChoice = dlg.isVisible();
        clickRow(dlg, 2);
        QTest::keyClick(itemList(dlg), Qt::Key_Return);
    });
    EXPECT_TRUE(openWithoutChoice);
    EXPECT_TRUE(messages->shown().empty());
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dlg.getValueText(), "l/min");
}

// No value text is set, so the accepted "1" can only come from the double click, which both
// selects the row and closes the dialog.
TEST_F(ListEditorTest, ADoubleClickChoosesLikeOk)
{
    CParameterEditListDlg dlg;
    dlg.setItems({"0", "1"});
    const int result = runModal(dlg, [&] { doubleClickRow(dlg, 1); });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dlg.getValueText(), "1");
}

// A click, an arrow key and a double click each try to move the selection from row 1 to row 0. It
// has to be back on "On" after each of them, and only OK closes the dialog.
TEST_F(ListEditorTest, ReadOnlySnapsBackAndADoubleClickDoesNotClose)
{
    CParameterEditListDlg dlg;
    dlg.setItems({"Off", "On"});
    dlg.setValueText("On");
    dlg.setReadOnly(true);
    bool stillOpen = false;
    const int result = runModal(dlg, [&] {
        clickRow(dlg, 0);
        EXPECT_EQ(selectedText(dlg), "On");
        QTest::keyClick(itemList(dlg), Qt::Key_Up);
        EXPECT_EQ(selectedText(dlg), "On");
        doubleClickRow(dlg, 0);
        stillOpen = dlg.isVisible();
        EXPECT_EQ(selectedText(dlg), "On");
        clickOk(dlg);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dlg.getValueText(), "On");
}

// Row 1, "On", is chosen before leaving, yet the value text remains the "Off" it was opened with.
// Callers therefore need the dialog's result to tell a cancelled run from an accepted one.
TEST_F(ListEditorTest, CancelAndEscapeHandNothingBack)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        CParameterEditListDlg dlg;
        dlg.setItems({"Off", "On"});
        dlg.setValueText("Off");
        const int result = runModal(dlg, [&] {
            clickRow(dlg, 1);
            if (escape)
                QTest::keyClick(itemList(dlg), Qt::Key_Escape);
            else
                QTest::mouseClick(editor_tests::cancelButton(dlg), Qt::LeftButton);
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(dlg.getValueText(), "Off");
    }
}

TEST_F(ListEditorTest, TheHiddenDefaultReadsQuestionMarksWithoutOne)
{
    for (const bool hasDefault : {false, true}) {
        CParameterEditListDlg dlg;
        dlg.setItems({"Off", "On"});
        dlg.setDefaultText("On");
        dlg.setHasDefault(hasDefault);
        dlg.setTitle("7: Display");
        runModal(dlg, [&] {
            EXPECT_EQ(dlg.findChild<QLabel*>("defaultValue")->text().toStdString(), hasDefault ? "On" : "???");
            // The picture is taken in one round only, as both would save under the same name.
            if (hasDefault) {
                EXPECT_FALSE(testing_support::saveScreenshot(&dlg, "parameter_edit_list_dlg").isEmpty());
            }
            dlg.reject();
        });
    }
}

} // namespace

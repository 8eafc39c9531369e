// The text editor driven through its field: the length limit from "Max",
// the trimmed result, continuing a typed first character, read-only,
// Cancel and Escape.
#include <QLineEdit>

#include <string>

#include "editor_test_support.h"
#include "parameter_edit_string_dlg.h"

namespace {

using editor_tests::clickOk;
using editor_tests::runModal;
using gui::CParameterEditStringDlg;

// The lookup goes by object name, so the dialog's line edit must keep the name "value"; findChild
// returns null for any other name, and the tests use the result unchecked.
QLineEdit* valueField(CParameterEditStringDlg& dlg)
{
    return dlg.findChild<QLineEdit*>("value");
}

class StringEditorTest : public editor_tests::EditorTest {};

TEST_F(StringEditorTest, MaxLimitsWhatCanBeTyped)
{
    // Twenty different characters, so the text that remains shows exactly which keystrokes were
    // accepted.
    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    // The limit is one less than "Max": 17 lets 16 characters in, 2 lets in 1. At 1, 0 or a
    // negative value there is no limit. The last row opens with 11 characters where 4 are allowed:
    // they stay, and nothing typed is added.
    const struct {
        const char* name;
        int maxLength;
        const char* value;
        std::string shown;
    } cases[] = {
        {"max 17 allows 16", 17, "", twenty.substr(0, 16)},
        {"max 2 allows 1", 2, "", "A"},
        {"max 1 means no limit", 1, "", twenty},
        {"max 0 means no limit", 0, "", twenty},
        {"negative max means no limit", -4, "", twenty},
        {"a longer value is kept whole", 5, "serial 0042", "serial 0042"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CParameterEditStringDlg dlg;
        dlg.setValueText(c.value);
        dlg.setMinLength(1);
        dlg.setMaxLength(c.maxLength);
        QString shown;
        const int result = runModal(dlg, [&] {
            QLineEdit* field = valueField(dlg);
            // Moves the cursor to the end without a selection. If the opening text were still
            // selected, typing would replace it and the "serial 0042" row could not hold.
            field->end(false);
            QTest::keyClicks(field, QString::fromStdString(twenty));
            // Read before Return, while the dialog is still open, so the limit is checked on the
            // field and not only on the value handed back.
            shown = field->text();
            QTest::keyClick(field, Qt::Key_Return);
        });
        EXPECT_EQ(shown.toStdString(), c.shown);
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dlg.getValueText(), c.shown);
    }
}

TEST_F(StringEditorTest, OkRemovesBlanksAtBothEnds)
{
    CParameterEditStringDlg dlg;
    dlg.setValueText("old");
    dlg.setMaxLength(33);
    const int result = runModal(dlg, [&] {
        // Blanks and a tab at the ends go, while the blanks between the words stay.
        editor_tests::retype(valueField(dlg), "  Tank 3 outlet \t ");
        clickOk(dlg);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dlg.getValueText(), "Tank 3 outlet");
}

TEST_F(StringEditorTest, TypingGoesOnAfterTheFirstCharacter)
{
    for (const bool continueTyping : {true, false}) {
        SCOPED_TRACE(continueTyping ? "continue" : "replace");
        CParameterEditStringDlg dlg;
        dlg.setValueText("7");
        dlg.setContinueTyping(continueTyping);
        runModal(dlg, [&] {
            // The field must have the focus from the start, so that a user can type without
            // clicking first.
            EXPECT_EQ(dlg.focusWidget(), valueField(dlg));
            QTest::keyClicks(valueField(dlg), "5");
            clickOk(dlg);
        });
        // Without continuing, the opening text is selected and typing replaces it.
        EXPECT_EQ(dlg.getValueText(), continueTyping ? "75" : "5");
    }
}

TEST_F(StringEditorTest, ReadOnlyOpensReadOnlyAndOkChangesNothing)
{
    CParameterEditStringDlg dlg;
    // The blanks at both ends matter: an editable dialog would trim them on OK, a read-only one
    // must return the value untouched.
    dlg.setValueText(" FM-200 ");
    dlg.setReadOnly(true);
    const int result = runModal(dlg, [&] {
        EXPECT_TRUE(valueField(dlg)->isReadOnly());
        QTest::keyClicks(valueField(dlg), "x");
        EXPECT_EQ(valueField(dlg)->text(), " FM-200 ");
        clickOk(dlg);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dlg.getValueText(), " FM-200 ");
}

TEST_F(StringEditorTest, CancelAndEscapeHandNothingBack)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        CParameterEditStringDlg dlg;
        dlg.setValueText("Tag");
        dlg.setTitle("3: Tag name");
        dlg.setDescription("Free text.<br>At most 16 characters.");
        const int result = runModal(dlg, [&] {
            // Makes the field differ from "Tag", so the last check proves that the edit was
            // dropped.
            QTest::keyClicks(valueField(dlg), "changed");
            // Taken in the Cancel round only, while the dialog is still open; one picture is
            // enough.
            if (!escape) {
                EXPECT_FALSE(testing_support::saveScreenshot(&dlg, "parameter_edit_string_dlg").isEmpty());
            }
            if (escape)
                QTest::keyClick(valueField(dlg), Qt::Key_Escape);
            else
                QTest::mouseClick(editor_tests::cancelButton(dlg), Qt::LeftButton);
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(dlg.getValueText(), "Tag");
    }
}

} // namespace

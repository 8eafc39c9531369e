// Texts typed into the number and text editors for parameters of the
// installed sample meter, the editors filled from the parameter's value as
// the grid fills them: what ends up stored, or the message and nothing
// stored.
#include <QLineEdit>

#include <string>

#include "application_locale.h"
#include "editor_test_support.h"
#include "meter_test_support.h"
#include "parameter_edit_number_dlg.h"
#include "parameter_edit_string_dlg.h"
#include "property_dword_value.h"
#include "property_float_value.h"
#include "property_int_value.h"
#include "typed_value_cases.h"
#include "typed_value_check.h"

namespace {

using editor_tests::retype;
using editor_tests::runModal;

// Types texts into the modal number and text editors for a sample meter's parameters and compares
// the text shown, the dialog's result and the stored "Setup 1" value with the case tables. A case
// starts from the parameter: the editor is given its value and limits, the text is typed while the
// dialog runs, and after OK the test itself stores what the editor returns. The dialogs are handed
// values and limits rather than the parameter, so a refused text must leave the stored value
// alone. Number cases put the old value back at the end, so later ones start from the same state.
class TypedValuesInEditors : public editor_tests::EditorTest {
protected:
    gui::IParameter& parameter(const std::string& id) { return *meter_.findParameterID(id); }
    gui::CProperty& setup1(const std::string& id)
    {
        return parameter(id).getProperty("Setup 1", gui::applicationLocale());
    }

    /// The number editor as the grid fills it for an integer or float value.
    void fill(gui::CParameterEditNumberDlg& dialog, const std::string& id)
    {
        gui::CProperty& setup = setup1(id);
        // The value's concrete class decides which family of setters the dialog gets; value,
        // minimum and maximum must come from the same family.
        if (auto* integer = dynamic_cast<gui::CPropertyIntValue*>(setup.getValue())) {
            dialog.setValueInt(setup.getInt());
            dialog.setMinimumInt(integer->getMinimum());
            dialog.setMaximumInt(integer->getMaximum());
        } else if (auto* unsignedValue = dynamic_cast<gui::CPropertyDWordValue*>(setup.getValue())) {
            dialog.setValueDWord(setup.getDWord());
            dialog.setMinimumDWord(unsignedValue->getMinimum());
            dialog.setMaximumDWord(unsignedValue->getMaximum());
        } else if (auto* single = dynamic_cast<gui::CPropertyFloatValue*>(setup.getValue())) {
            dialog.setPrecision(single->getPrecision());
            dialog.setValueFloat(setup.getFloat());
            dialog.setMinimumFloat(single->getMinimum());
            dialog.setMaximumFloat(single->getMaximum());
        } else {
            // FAIL() leaves only this function, so the calling test still runs the dialog, but the
            // case is already marked as failed.
            FAIL() << id << " is no integer, unsigned or float value";
        }
        // Clamping comes last because it needs both the value and the limits set above.
        dialog.clampValue();
    }

    // Must stay declared before meter_, whose initialiser calls addMeter on it.
    project_test::MeterProject p_;
    gui::CProjectDriveFolder& meter_ =
        p_.addMeter("\\root\\Project", "Sample", project_test::installedSampleDescriptor());
};

TEST_F(TypedValuesInEditors, TheNumberEditorStoresWhatTheFieldShowsOrRefuses)
{
    for (const typed_values::Case& c : typed_values::kNumberCases) {
        SCOPED_TRACE(std::string(c.id) + " <- \"" + c.typed + "\"");
        const std::string before = setup1(c.id).getString();
        const typed_values::Outcome& expected = c.inDialog;
        // The message has to be scripted before the dialog runs, because the refusal appears while
        // Return is being handled.
        if (expected.message != nullptr)
            messages->expect(expected.message);
        gui::CParameterEditNumberDlg dialog;
        fill(dialog, c.id);
        QString shown;
        const int result = runModal(dialog, [&] {
            QLineEdit* field = dialog.findChild<QLineEdit*>("value");
            retype(field, c.typed);
            // Read before Return, so this is what the field let through of the typed text.
            shown = field->text();
            QTest::keyClick(field, Qt::Key_Return);
            // A refused text leaves the editor open; without this reject the modal run would not
            // end.
            if (dialog.isVisible())
                dialog.reject();
        });
        EXPECT_EQ(shown.toStdString(), c.dialogShows);
        // The grid stores the value the rule reads from the editor's text,
        // only when it closed with OK.
        if (result == QDialog::Accepted) {
            // Reading the text and writing the value are two steps: the verdict is checked first,
            // and only an accepted value goes into the property.
            const gui::TypedValueStore store =
                gui::storeTypedValue(parameter(c.id), setup1(c.id), dialog.getValueText());
            ASSERT_TRUE(store.verdict.accepted) << store.verdict.message;
            gui::storeTypedValueInto(store.value, setup1(c.id));
        }
        if (expected.message == nullptr) {
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_EQ(setup1(c.id).getString(), expected.stored);
            // Two different numbers can print alike, so cases that give a held number also compare
            // the double exactly.
            if (expected.held) {
                EXPECT_EQ(setup1(c.id).getDouble(), *expected.held);
            }
        } else {
            EXPECT_EQ(result, QDialog::Rejected);
            EXPECT_EQ(setup1(c.id).getString(), before);
            ASSERT_EQ(messages->shown().size(), 1U);
            EXPECT_EQ(messages->shown().back().text, expected.message);
            // A fresh service makes the next refusal count from one again; the member and the
            // installed service must be the same object.
            messages = std::make_shared<testing_support::CScriptedMessageService>();
            gui::setMessageService(messages);
        }
        // Back to the description's value for the next case.
        setup1(c.id).setString(before);
    }
}

TEST_F(TypedValuesInEditors, TheTextEditorTakesNoMoreThanTheTagHolds)
{
    for (const typed_values::Case& c : typed_values::kTextCases) {
        SCOPED_TRACE(c.typed);
        gui::CParameterEditStringDlg dialog;
        dialog.setValueText(setup1(c.id).getString());
        // The limit is itself a property of the parameter, read as text; std::stoi throws if it
        // does not start with a number.
        dialog.setMaxLength(std::stoi(parameter(c.id).getProperty("Max", gui::applicationLocale()).getString()));
        QString shown;
        const int result = runModal(dialog, [&] {
            auto* field = dialog.findChild<QLineEdit*>("value");
            retype(field, c.typed);
            shown = field->text();
            editor_tests::clickOk(dialog);
        });
        ASSERT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(shown.toStdString(), c.dialogShows);
        setup1(c.id).setString(dialog.getValueText());
        EXPECT_EQ(setup1(c.id).getString(), c.inDialog.stored);
    }
}

} // namespace

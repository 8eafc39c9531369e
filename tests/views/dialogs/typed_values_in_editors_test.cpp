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
#include "property_float_value.h"
#include "property_int_value.h"

namespace {

using editor_tests::retype;
using editor_tests::runModal;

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
        if (auto* integer = dynamic_cast<gui::CPropertyIntValue*>(setup.getValue())) {
            dialog.setValueInt(setup.getInt());
            dialog.setMinimumInt(integer->getMinimum());
            dialog.setMaximumInt(integer->getMaximum());
        } else if (auto* single = dynamic_cast<gui::CPropertyFloatValue*>(setup.getValue())) {
            dialog.setPrecision(single->getPrecision());
            dialog.setValueFloat(setup.getFloat());
            dialog.setMinimumFloat(single->getMinimum());
            dialog.setMaximumFloat(single->getMaximum());
        } else {
            FAIL() << id << " is no integer or float value";
        }
        dialog.clampValue();
    }

    project_test::MeterProject p_;
    gui::CProjectDriveFolder& meter_ =
        p_.addMeter("\\root\\Project", "Sample", project_test::installedSampleDescriptor());
};

struct NumberCase {
    const char* id;
    const char* typed;
    const char* shown;   // the field after typing
    const char* stored;  // nullptr: refused
    const char* message; // the refusal, or nullptr
};

TEST_F(TypedValuesInEditors, TheNumberEditorStoresWhatTheFieldShowsOrRefuses)
{
    const NumberCase cases[] = {
        // "Zero offset": sint32, -100000 to 100000.
        {"16", "-100000", "-100000", "-100000", nullptr},
        {"16", "100000", "100000", "100000", nullptr},
        {"16", "100001", "100000", "100000", nullptr}, // the field keeps the limit
        {"16", "3.5", "3.5", nullptr, "Enter only numeric values."},
        {"16", "-3.5", "-3.5", nullptr, "Enter only numeric values."},
        {"16", "1e3", "1e3", nullptr, "Enter only numeric values."},
        {"16", "1.2.3", "1.2.3", nullptr, "Enter only numeric values."},
        {"16", "12,5", "12.5", nullptr, "Enter only numeric values."},
        {"16", "12abc", "12abc", nullptr, "Enter only numeric values."},
        {"16", "", "", nullptr, "Enter number between Max and Min limit."},
        // "Low-flow cut-off": float32, 0 to 10.
        {"12", "0", "0", "0", nullptr},
        {"12", "10", "10", "10", nullptr},
        {"12", "2,5", "2.5", "2.5", nullptr},
        {"12", "1e1", "1e1", "10", nullptr},
        {"12", "10.5", "10", "10", nullptr},
        {"12", "1.2.3", "1.2.3", nullptr, "Enter only numeric values."},
        {"12", "0,2,5", "0.2.5", nullptr, "Enter only numeric values."},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " <- \"" + c.typed + "\"");
        const std::string before = setup1(c.id).getString();
        if (c.message != nullptr)
            messages->expect(c.message);
        gui::CParameterEditNumberDlg dialog;
        fill(dialog, c.id);
        QString shown;
        const int result = runModal(dialog, [&] {
            QLineEdit* field = dialog.findChild<QLineEdit*>("value");
            retype(field, c.typed);
            shown = field->text();
            QTest::keyClick(field, Qt::Key_Return);
            if (dialog.isVisible())
                dialog.reject();
        });
        EXPECT_EQ(shown.toStdString(), c.shown);
        // The grid stores the editor's text only when it closed with OK.
        if (result == QDialog::Accepted)
            setup1(c.id).setString(dialog.getValueText());
        if (c.message == nullptr) {
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_EQ(setup1(c.id).getString(), c.stored);
        } else {
            EXPECT_EQ(result, QDialog::Rejected);
            EXPECT_EQ(setup1(c.id).getString(), before);
            ASSERT_EQ(messages->shown().size(), 1U);
            EXPECT_EQ(messages->shown().back().text, c.message);
            messages = std::make_shared<testing_support::CScriptedMessageService>();
            gui::setMessageService(messages);
        }
        // Back to the description's value for the next case.
        setup1(c.id).setString(before);
    }
}

TEST_F(TypedValuesInEditors, TheTextEditorTakesNoMoreThanTheTagHolds)
{
    // "Tag" has "Max" 16: fifteen characters.
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"FT-102", "FT-102"},
        {"a tag of thirty-one characters!", "a tag of thirty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        gui::CParameterEditStringDlg dialog;
        dialog.setValueText(setup1("4").getString());
        dialog.setMaxLength(std::stoi(parameter("4").getProperty("Max", gui::applicationLocale()).getString()));
        const int result = runModal(dialog, [&] {
            retype(dialog.findChild<QLineEdit*>("value"), c.typed);
            editor_tests::clickOk(dialog);
        });
        ASSERT_EQ(result, QDialog::Accepted);
        setup1("4").setString(dialog.getValueText());
        EXPECT_EQ(setup1("4").getString(), c.stored);
    }
}

} // namespace

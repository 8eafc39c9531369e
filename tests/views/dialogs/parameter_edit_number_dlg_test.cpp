// The number editor driven through its widgets: typing with the limits
// kept, the scroll bar's steps, the refusals at OK, the limit texts,
// read-only, Cancel and Escape. Each case runs the dialog modally.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clickable_label.h"
#include "editor_test_support.h"
#include "parameter_edit_number_dlg.h"
#include "property_dword_value.h"
#include "property_int_value.h"
#include "property_total_type_value.h"

namespace {

using editor_tests::clickOk;
using editor_tests::retype;
using editor_tests::runModal;
using gui::CParameterEditNumberDlg;

/// How a case fills the dialog, as the grid does for each value class.
using Fill = std::function<void(CParameterEditNumberDlg&)>;

// The three setters also settle that the dialog works on integers, which later decides the texts
// it accepts at OK. The value may lie outside the limits: filling with 150 for 0 to 100 keeps 150
// until clampValue is called or OK refuses it.
void fillInt(CParameterEditNumberDlg& dlg, int value, int minimum, int maximum)
{
    dlg.setValueInt(value);
    dlg.setMinimumInt(minimum);
    dlg.setMaximumInt(maximum);
}

// Unsigned values have their own setters because the upper half of their range, up to 4294967295,
// does not fit an int.
void fillDWord(CParameterEditNumberDlg& dlg, gui::DWORD value, gui::DWORD minimum, gui::DWORD maximum)
{
    dlg.setValueDWord(value);
    dlg.setMinimumDWord(minimum);
    dlg.setMaximumDWord(maximum);
}

// Doubles appear with six decimals in limits and scrolled values, for example "7.500000".
void fillDouble(CParameterEditNumberDlg& dlg, double value, double minimum, double maximum)
{
    dlg.setValueDouble(value);
    dlg.setMinimumDouble(minimum);
    dlg.setMaximumDouble(maximum);
}

// Floats are the one kind filled with a precision. Their texts carry no trailing zeros: a limit of
// 99.5 reads "99.5" and 0 reads "0".
void fillFloat(CParameterEditNumberDlg& dlg, float value, float minimum, float maximum)
{
    dlg.setPrecision(2);
    dlg.setValueFloat(value);
    dlg.setMinimumFloat(minimum);
    dlg.setMaximumFloat(maximum);
}

QLineEdit* valueField(CParameterEditNumberDlg& dlg)
{
    return dlg.findChild<QLineEdit*>("value");
}

QScrollBar* scrollBar(CParameterEditNumberDlg& dlg)
{
    return dlg.findChild<QScrollBar*>("scroll");
}

// The name is the label's object name; the tests use "maximum", "minimum" and "defaultValue". An
// unknown name would give a null pointer here.
QString labelText(CParameterEditNumberDlg& dlg, const char* name)
{
    return dlg.findChild<QLabel*>(name)->text();
}

class NumberEditorTest : public editor_tests::EditorTest {};

// The fill function chooses the number type as well as the limits, so one table can cover
// integers, unsigned values, floats and doubles.
struct TypingCase {
    const char* name;
    Fill fill;
    const char* typed;
    const char* shown;  // the field after typing
    const char* handed; // getValueText after OK
};

// The field keeps what was typed, but for a "," that becomes "."; a number
// beyond the limits is refused at OK (below), never replaced by a limit.
TEST_F(NumberEditorTest, TypingKeepsWhatWasTyped)
{
    // The text is handed back as typed, not as a normalised number: "007" keeps its zeros and
    // "1e3" its exponent. Turning it into a number is left to the value class that takes it.
    const TypingCase cases[] = {
        {"comma becomes point", [](auto& d) { fillFloat(d, 50, 0, 100); }, "3,5", "3.5", "3.5"},
        {"leading zeros", [](auto& d) { fillInt(d, 50, 0, 100); }, "007", "007", "007"},
        {"unsigned at the top", [](auto& d) { fillDWord(d, 7, 0, 4294967295U); }, "4294967295", "4294967295",
         "4294967295"},
        {"exponent form passes", [](auto& d) { fillDouble(d, 5, 0, 10000); }, "1e3", "1e3", "1e3"},
        {"int at its limits", [](auto& d) { fillInt(d, 50, 1, 30); }, "30", "30", "30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CParameterEditNumberDlg dlg;
        c.fill(dlg);
        QString shown;
        const int result = runModal(dlg, [&] {
            retype(valueField(dlg), c.typed);
            // Read before OK, so that the text in the field and the text handed back are checked
            // apart.
            shown = valueField(dlg)->text();
            clickOk(dlg);
        });
        EXPECT_EQ(shown.toStdString(), c.shown);
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dlg.getValueText(), c.handed);
    }
}

// setText replaces the whole text at once, so each call counts as one change. Typing key by key
// would add a change for each key and hide the count of corrections.
TEST_F(NumberEditorTest, OnlyACommaIsRewrittenAsItIsTyped)
{
    CParameterEditNumberDlg dlg;
    fillFloat(dlg, 0.1F, 0.0F, 0.12345678F);
    int changes = 0;
    runModal(dlg, [&] {
        // Connected once the dialog is running, so that filling in the opening text is not
        // counted.
        QObject::connect(valueField(dlg), &QLineEdit::textChanged, [&] { ++changes; });
        valueField(dlg)->setText("5");
        EXPECT_EQ(valueField(dlg)->text().toStdString(), "5") << "beyond the maximum, kept as typed";
        EXPECT_EQ(changes, 1);
        valueField(dlg)->setText("0,5");
        EXPECT_EQ(valueField(dlg)->text().toStdString(), "0.5");
        dlg.reject();
    });
    EXPECT_EQ(changes, 3); // "5", then "0,5" and its one correction
}

// The directions are those seen on the bar, whose top end is the maximum. Going up therefore
// raises the number while it lowers the bar's own position.
enum class Step {
    LineUp,
    LineDown,
    PageUp,
    PageDown,
    Top,
    Bottom,
    DragToQuarter
};

// Qt's slider actions are named after the position, so a step up, which adds to the number, is a
// "Sub" action here, and Top is SliderToMinimum.
void scroll(QScrollBar* bar, Step step)
{
    switch (step) {
    case Step::LineUp:
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case Step::LineDown:
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case Step::PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case Step::PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case Step::Top:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        break;
    case Step::Bottom:
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        break;
    // The move is enclosed by press and release, as in a real drag. Position 25 is a quarter of
    // the way down from the maximum, so a range of 0 to 1000 gives 750.
    case Step::DragToQuarter:
        bar->setSliderDown(true);
        bar->setSliderPosition(25);
        bar->setSliderDown(false);
        break;
    }
}

// The position runs from 0 at the maximum to 100 at the minimum. It is the share of the range
// above the value: for 2.5 in 0 to 10 it is 75.
struct ScrollCase {
    const char* name;
    Fill fill;
    std::vector<Step> steps;
    const char* shown;
    int position;
};

TEST_F(NumberEditorTest, TheScrollBarStepsWithinTheLimits)
{
    // A line moves the value by 1 and a page by 10 in these cases. A step that would pass a limit
    // is dropped, not shortened: a page up from 95 stays at 95 instead of going to 100. The cases
    // at the ends of the unsigned and int ranges make sure that a step does not wrap around. One
    // below the unsigned top still shows position 0, as the difference is far too small for a bar
    // of 100 steps.
    const ScrollCase cases[] = {
        {"line up to the maximum", [](auto& d) { fillInt(d, 99, 0, 100); }, {Step::LineUp}, "100", 0},
        {"line up at the maximum", [](auto& d) { fillInt(d, 99, 0, 100); }, {Step::LineUp, Step::LineUp}, "100", 0},
        {"page up past the maximum", [](auto& d) { fillInt(d, 95, 0, 100); }, {Step::PageUp}, "95", 5},
        {"line down", [](auto& d) { fillInt(d, 50, 0, 100); }, {Step::LineDown}, "49", 51},
        {"page down", [](auto& d) { fillInt(d, 50, 0, 100); }, {Step::PageDown}, "40", 60},
        {"top", [](auto& d) { fillInt(d, 50, 0, 100); }, {Step::Top}, "100", 0},
        {"bottom", [](auto& d) { fillInt(d, 50, 0, 100); }, {Step::Bottom}, "0", 100},
        {"unsigned line up to the top",
         [](auto& d) { fillDWord(d, 4294967294U, 0, 4294967295U); },
         {Step::LineUp},
         "4294967295",
         0},
        {"unsigned line up at the top",
         [](auto& d) { fillDWord(d, 4294967294U, 0, 4294967295U); },
         {Step::LineUp, Step::LineUp},
         "4294967295",
         0},
        {"unsigned line down from the top",
         [](auto& d) { fillDWord(d, 4294967295U, 0, 4294967295U); },
         {Step::LineDown},
         "4294967294",
         0},
        {"int line down at the bottom",
         [](auto& d) { fillInt(d, INT_MIN, INT_MIN, INT_MAX); },
         {Step::LineDown},
         "-2147483648",
         100},
        {"minimum equals maximum", [](auto& d) { fillInt(d, 5, 5, 5); }, {Step::LineUp, Step::LineDown}, "5", 0},
        {"thumb dragged, integer", [](auto& d) { fillInt(d, 5, 0, 1000); }, {Step::DragToQuarter}, "750", 25},
        {"thumb dragged, double", [](auto& d) { fillDouble(d, 5, 0, 10); }, {Step::DragToQuarter}, "7.500000", 25},
        {"double line up", [](auto& d) { fillDouble(d, 1.5, 0, 10); }, {Step::LineUp}, "2.500000", 75},
        {"float line down", [](auto& d) { fillFloat(d, 1.5F, 0, 10); }, {Step::LineDown}, "0.5", 95},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CParameterEditNumberDlg dlg;
        c.fill(dlg);
        QString shown;
        // No real position is negative, so -1 cannot pass for a result if the steps never run.
        int position = -1;
        runModal(dlg, [&] {
            for (const Step step : c.steps)
                scroll(scrollBar(dlg), step);
            shown = valueField(dlg)->text();
            position = scrollBar(dlg)->value();
            dlg.reject();
        });
        EXPECT_EQ(shown.toStdString(), c.shown);
        EXPECT_EQ(position, c.position);
    }
}

// Uses the mouse instead of triggerAction, which covers the way from the arrow to the number. The
// click lands 3 pixels below the bar's top edge, inside the arrow, and takes 41 to 42.
TEST_F(NumberEditorTest, TheUpArrowOfTheBarAddsOne)
{
    CParameterEditNumberDlg dlg;
    fillInt(dlg, 41, 0, 100);
    runModal(dlg, [&] {
        QScrollBar* bar = scrollBar(dlg);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, 3));
        EXPECT_EQ(valueField(dlg)->text().toStdString(), "42");
        dlg.reject();
    });
}

// Shared by the integer cases limited to 0 and 100. Other types write out their own text, because
// the limits are formatted by type, such as "0.000000 to 100.000000" for doubles.
constexpr const char* kLimits0To100 = "Enter number between Max and Min limit.\n0 to 100";

// Each case expects exactly one message and a dialog that stays open.
struct RefusalCase {
    const char* name;
    Fill fill;
    const char* typed; // nullptr: the opening text stays
    const char* message;
};

TEST_F(NumberEditorTest, OkRefusesWhatIsNoNumberWithinTheLimits)
{
    // The form of the number is judged before its size: "150,5" is beyond 100, but for an integer
    // it gets the message about numeric values. A well-formed number outside the limits gets the
    // limits message. 4294967296 must be refused there and not wrap around to 0, which would lie
    // within the limits.
    const RefusalCase cases[] = {
        {"a letter", [](auto& d) { fillInt(d, 5, 0, 100); }, "12a", "Enter only numeric values."},
        {"a sign", [](auto& d) { fillInt(d, 5, 0, 100); }, "1;2", "Enter only numeric values."},
        {"empty", [](auto& d) { fillInt(d, 5, 0, 100); }, "", kLimits0To100},
        // Signs without a number are not a number; only an empty text is
        // refused with the limits.
        {"no number", [](auto& d) { fillInt(d, 5, 0, 100); }, "+-", "Enter only numeric values."},
        {"opened beyond the maximum", [](auto& d) { fillInt(d, 150, 0, 100); }, nullptr, kLimits0To100},
        {"int above maximum", [](auto& d) { fillInt(d, 50, 0, 100); }, "150", kLimits0To100},
        {"int below minimum", [](auto& d) { fillInt(d, 50, 0, 100); }, "-5", kLimits0To100},
        {"comma and beyond", [](auto& d) { fillInt(d, 50, 0, 100); }, "150,5", "Enter only numeric values."},
        {"double above maximum", [](auto& d) { fillDouble(d, 5, 0, 100); }, "150",
         "Enter number between Max and Min limit.\n0.000000 to 100.000000"},
        {"float above maximum", [](auto& d) { fillFloat(d, 5, 0, 99.5F); }, "150",
         "Enter number between Max and Min limit.\n0 to 99.5"},
        {"unsigned one past the top", [](auto& d) { fillDWord(d, 4294967290U, 0, 4294967295U); }, "4294967296",
         "Enter number between Max and Min limit.\n0 to 4294967295"},
        {"unsigned minimum above the int range", [](auto& d) { fillDWord(d, 3000000000U, 3000000000U, 3000000010U); },
         "2999999999", "Enter number between Max and Min limit.\n3000000000 to 3000000010"},
        {"an integer beyond every integer", [](auto& d) { fillInt(d, 5, 0, 100); }, "1e999",
         "Enter only numeric values."},
        // An integer value would read each of these as another number.
        {"a fraction for an integer", [](auto& d) { fillInt(d, 5, 0, 100); }, "3.5", "Enter only numeric values."},
        {"an exponent for an integer", [](auto& d) { fillInt(d, 5, 0, 10000); }, "1e3", "Enter only numeric values."},
        {"a comma for an integer", [](auto& d) { fillInt(d, 5, 0, 100); }, "12,5", "Enter only numeric values."},
        {"two points", [](auto& d) { fillDouble(d, 5, 0, 100); }, "1.2.3", "Enter only numeric values."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The message is announced to the scripted service before the dialog runs, since it comes
        // up during the modal run.
        messages->expect(c.message);
        CParameterEditNumberDlg dlg;
        c.fill(dlg);
        // Taken before the run, to check at the end that a refused text never became the dialog's
        // value.
        const std::string opened = dlg.getValueText();
        QString textAfter;
        bool focused = false;
        QString selected;
        bool stillOpen = false;
        const int result = runModal(dlg, [&] {
            QLineEdit* field = valueField(dlg);
            if (c.typed != nullptr)
                retype(field, c.typed);
            // The field is read back instead of using the typed text, because a comma has become a
            // point by now and a null entry leaves the opening text. The selection is compared
            // with this.
            textAfter = field->text();
            QTest::keyClick(field, Qt::Key_Return);
            // These states exist only while the dialog is open, so they are stored before reject
            // closes it.
            stillOpen = dlg.isVisible();
            focused = dlg.focusWidget() == field;
            selected = field->selectedText();
            dlg.reject();
        });
        EXPECT_TRUE(stillOpen);
        EXPECT_TRUE(focused);
        // After a refusal the whole text is selected, so that the next key replaces it.
        EXPECT_EQ(selected, textAfter);
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(dlg.getValueText(), opened);
        // ASSERT, because the next line calls back(), which needs at least one message.
        ASSERT_EQ(messages->shown().size(), 1U);
        EXPECT_EQ(messages->shown().back().text, c.message);
        // Each case gets a new service, so that its count starts at zero. It must also be
        // installed, or the dialog would go on reporting to the old one while the test looks at
        // the new one.
        messages = std::make_shared<testing_support::CScriptedMessageService>();
        gui::setMessageService(messages);
    }
}

// The label texts are for display only; the position shows whether the dialog still calculates
// with the full limits.
struct LimitCase {
    const char* name;
    Fill fill;
    const char* maximum;
    const char* minimum;
    int position;
};

TEST_F(NumberEditorTest, LargeLimitsShowShortButCountInFull)
{
    // 10000 is still written out, while 12000 and 20000 take the short form with a three-digit
    // exponent, and a negative limit is shortened by its size in the same way. For 15000 in 0 to
    // 20000, a quarter of the range lies above the value, hence position 25.
    const LimitCase cases[] = {
        {"plain", [](auto& d) { fillInt(d, 5000, 0, 10000); }, "10000", "0", 50},
        {"short above 10000", [](auto& d) { fillInt(d, 15000, 0, 20000); }, "2.00e+004", "0", 25},
        {"negative", [](auto& d) { fillInt(d, 0, -12000, 12000); }, "1.20e+004", "-1.20e+004", 50},
        {"unsigned top", [](auto& d) { fillDWord(d, 0, 0, 4294967295U); }, "4.29e+009", "0", 100},
        {"double", [](auto& d) { fillDouble(d, 0.5, 0, 1); }, "1.000000", "0.000000", 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CParameterEditNumberDlg dlg;
        c.fill(dlg);
        runModal(dlg, [&] {
            EXPECT_EQ(labelText(dlg, "maximum").toStdString(), c.maximum);
            EXPECT_EQ(labelText(dlg, "minimum").toStdString(), c.minimum);
            EXPECT_EQ(scrollBar(dlg)->value(), c.position);
            dlg.reject();
        });
    }
}

// The label for 20000 reads "2.00e+004", but the click has to put "20000" into the field, as an
// integer with an exponent would be refused at OK. The bar follows to position 0, the maximum.
TEST_F(NumberEditorTest, ClickingALimitCopiesItsFullText)
{
    CParameterEditNumberDlg dlg;
    fillInt(dlg, 5, 0, 20000);
    runModal(dlg, [&] {
        QTest::mouseClick(dlg.findChild<QLabel*>("maximum"), Qt::LeftButton);
        EXPECT_EQ(valueField(dlg)->text().toStdString(), "20000");
        EXPECT_EQ(scrollBar(dlg)->value(), 0);
        QTest::mouseClick(dlg.findChild<QLabel*>("minimum"), Qt::LeftButton);
        EXPECT_EQ(valueField(dlg)->text().toStdString(), "0");
        clickOk(dlg);
    });
    EXPECT_EQ(dlg.getValueText(), "0");
}

// Clamping works on the filled dialog before it is shown, so no modal run is needed. Value and
// limits must be set first: 150 becomes "100", -3 becomes "0", and 42 stays. Without this call a
// value beyond the limits stays and is refused at OK.
TEST_F(NumberEditorTest, ClampValueBringsTheOpeningTextIntoTheLimits)
{
    const struct {
        int value;
        const char* clamped;
    } cases[] = {{150, "100"}, {-3, "0"}, {42, "42"}};
    for (const auto& c : cases) {
        CParameterEditNumberDlg dlg;
        fillInt(dlg, c.value, 0, 100);
        dlg.clampValue();
        EXPECT_EQ(dlg.getValueText(), c.clamped);
    }
}

// The field is made read-only, not disabled, and the limit labels are emptied. Neither a click on
// such a label nor a typed key may change "42", and OK accepts without a message.
TEST_F(NumberEditorTest, ReadOnlyShowsNoLimitsAndOkChangesNothing)
{
    CParameterEditNumberDlg dlg;
    fillInt(dlg, 42, 0, 100);
    dlg.setReadOnly(true);
    const int result = runModal(dlg, [&] {
        QLineEdit* field = valueField(dlg);
        EXPECT_TRUE(field->isReadOnly());
        EXPECT_FALSE(scrollBar(dlg)->isEnabled());
        EXPECT_EQ(labelText(dlg, "maximum"), "");
        EXPECT_EQ(labelText(dlg, "minimum"), "");
        QTest::mouseClick(dlg.findChild<QLabel*>("maximum"), Qt::LeftButton);
        QTest::keyClicks(field, "7");
        EXPECT_EQ(field->text().toStdString(), "42");
        clickOk(dlg);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dlg.getValueText(), "42");
    EXPECT_TRUE(messages->shown().empty());
}

// The typed 77 lies within the limits, so OK would have accepted it. Leaving either way keeps the
// opening "42" as the value text.
TEST_F(NumberEditorTest, CancelAndEscapeHandNothingBack)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        CParameterEditNumberDlg dlg;
        fillInt(dlg, 42, 0, 100);
        const int result = runModal(dlg, [&] {
            retype(valueField(dlg), "77");
            if (escape)
                QTest::keyClick(valueField(dlg), Qt::Key_Escape);
            else
                QTest::mouseClick(editor_tests::cancelButton(dlg), Qt::LeftButton);
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(dlg.getValueText(), "42");
    }
}

TEST_F(NumberEditorTest, WithoutADefaultTheHiddenDefaultReadsQuestionMarks)
{
    for (const bool hasDefault : {false, true}) {
        CParameterEditNumberDlg dlg;
        fillInt(dlg, 1, 0, 9);
        dlg.setDefaultInt(3);
        dlg.setHasDefault(hasDefault);
        runModal(dlg, [&] {
            EXPECT_EQ(labelText(dlg, "defaultValue").toStdString(), hasDefault ? "3" : "???");
            // Checked while the dialog is open, because a child of a closed dialog is never
            // visible and the check would then prove nothing.
            EXPECT_FALSE(dlg.findChild<QLabel*>("defaultValue")->isVisible());
            dlg.reject();
        });
    }
}

// The description arrives with HTML line breaks but is shown as plain text, so "<br>" has to
// become a real newline. The window title is fixed; setTitle fills a label inside the dialog.
TEST_F(NumberEditorTest, ShowsTitleAndDescriptionWithLineBreaks)
{
    CParameterEditNumberDlg dlg;
    fillInt(dlg, 99, 0, 100);
    dlg.setTitle("12: Flow cut-off");
    dlg.setDescription("Low flow cut-off.<br>In percent of Qmax.");
    runModal(dlg, [&] {
        EXPECT_EQ(dlg.windowTitle(), "Edit Parameter");
        EXPECT_EQ(dlg.findChild<QLabel*>("title")->text(), "12: Flow cut-off");
        EXPECT_EQ(dlg.findChild<QPlainTextEdit*>("description")->toPlainText(),
                  "Low flow cut-off.\nIn percent of Qmax.");
        EXPECT_FALSE(testing_support::saveScreenshot(&dlg, "parameter_edit_number_dlg").isEmpty());
        dlg.reject();
    });
}

/// What the value class holds after the text the editor handed back was
/// assigned to it, as the grid does on OK.
struct ValueCase {
    // Typing comes before the line steps; either can be left out, with a null text or a count of
    // 0.
    const char* name;
    std::function<std::unique_ptr<gui::IPropertyValue>()> make;
    Fill fill; // the grid's filling for the value's class
    const char* typed;
    int linesUp;
    // A double holds each 32-bit integer exactly, so one field serves all the value classes.
    double held;
};

TEST_F(NumberEditorTest, TheHandedTextIsWhatTheValueClassTakes)
{
    // The unsigned case steps up twice from 4294967294: the first step reaches the top and the
    // second must not wrap to 0. The comma in "12,25" is a point by the time the value class gets
    // the text, and 12.25 is exact in binary, so comparing for equality works.
    const ValueCase cases[] = {
        {"integer with leading zeros", [] { return std::make_unique<gui::CPropertyIntValue>(50, 0, 100); },
         [](auto& d) { fillInt(d, 50, 0, 100); }, "007", 0, 7},
        {"unsigned stepped to the top", [] { return std::make_unique<gui::CPropertyDWordValue>(4294967294U); },
         [](auto& d) { fillDWord(d, 4294967294U, 0, 4294967295U); }, nullptr, 2, 4294967295.0},
        {"totaliser with a comma", [] { return std::make_unique<gui::CPropertyTotalTypeValue>(5.5, 0, 1000); },
         [](auto& d) { fillDouble(d, 5.5, 0, 1000); }, "12,25", 0, 12.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = c.make();
        CParameterEditNumberDlg dlg;
        c.fill(dlg);
        // The opening values here already lie within their limits, so this changes no number; it
        // keeps the order of fill, clamp and run.
        dlg.clampValue();
        const int result = runModal(dlg, [&] {
            if (c.typed != nullptr)
                retype(valueField(dlg), c.typed);
            for (int i = 0; i < c.linesUp; ++i)
                scrollBar(dlg)->triggerAction(QAbstractSlider::SliderSingleStepSub);
            QTest::keyClick(valueField(dlg), Qt::Key_Return);
        });
        // Stops here if OK was refused, because the dialog would then give its opening text and
        // the comparison below would test the wrong thing.
        ASSERT_EQ(result, QDialog::Accepted);
        *value = dlg.getValueText();
        EXPECT_EQ(static_cast<double>(*value), c.held);
    }
}

} // namespace

// Texts typed into the grid of the sample meter's parameters, in place and in
// the editor dialogs the grid opens: what the project then holds and the grid
// shows, or the message, with nothing stored and the document untouched. A
// masked setup takes no edit in either mode.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <QListWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <string>

#include "application_locale.h"
#include "dialogs/typed_value_cases.h"
#include "document_modified_recorder.h"
#include "gui_test_helpers.h"
#include "message_service.h"
#include "meter_test_support.h"
#include "parameter_dependencies.h"
#include "custom_parameter_folder.h"
#include "custom_parameter_folder_window.h"
#include "parameter_proxy.h"
#include "project_parameter_folder_window.h"
#include "scripted_message_service.h"
#include "typed_value_check.h"

namespace {

using typed_values::Case;
using typed_values::Outcome;

/// A grid of all parameters of one meter, and the paths a user types a
/// value on.
class TypedValueGrid : public ::testing::Test {
protected:
    explicit TypedValueGrid(const persona::CFlowMeterPersonaDescriptor& descriptor)
        : meter(project.addMeter("\\root\\Project", "Sample", descriptor))
    {
    }

    void SetUp() override
    {
        messages->answerAll(gui::MessageAnswer::Ok);
        gui::setMessageService(messages);
        grid.createView(nullptr, &project.parameterFolder("\\root\\Project\\Sample\\All Parameters"));
        grid.refreshView();
        grid.resize(900, 500);
        grid.show();
        QApplication::setActiveWindow(&grid);
        for (int c = 0; c < grid.gridColumnCount(); ++c)
            if (grid.getHeadingText(c) == "Setup 1")
                setup1Column = c;
        ASSERT_GT(setup1Column, 1);
    }
    void TearDown() override { gui::setMessageService(nullptr); }

    gui::CProperty& setup1(const std::string& id)
    {
        return meter.findParameterID(id)->getProperty("Setup 1", gui::applicationLocale());
    }
    int rowOf(const std::string& id) const { return grid.findRowById(id); }
    QPoint centre(int row) const { return grid.visualRect(grid.model()->index(row - 1, setup1Column)).center(); }

    /// Types the text key by key; a text with a control character, which no
    /// key types, comes in as a paste does.
    static void enter(QLineEdit* field, const char* text)
    {
        const QString typed = QString::fromUtf8(text);
        const bool printable =
            std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() != 0x7F; });
        if (printable)
            QTest::keyClicks(field, typed);
        else
            field->insert(typed);
    }

    /// Double-clicks the parameter's "Setup 1" cell and types `text` into the
    /// in-place editor, then Enter.
    void typeInPlace(const std::string& id, const char* text)
    {
        grid.setInlineEdit(true);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(rowOf(id)));
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centre(rowOf(id)));
        QLineEdit* editor = nullptr;
        for (QLineEdit* candidate : grid.viewport()->findChildren<QLineEdit*>())
            if (candidate->isVisible())
                editor = candidate;
        ASSERT_NE(editor, nullptr) << "no in-place editor";
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        enter(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    /// The open in-place editor of that type, or null.
    template <class Widget>
    Widget* visibleEditor() const
    {
        for (Widget* candidate : grid.viewport()->findChildren<Widget*>())
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }

    /// Types digits into one section of a date or time picker.
    static void typeSection(QDateTimeEdit* picker, QDateTimeEdit::Section section, const std::string& digits)
    {
        picker->setFocus();
        picker->setSelectedSection(section);
        QTest::keyClicks(picker, QString::fromStdString(digits));
    }

    /// Chooses the `index`th entry (from 0) of a list box by its keys.
    static void chooseByKeys(QComboBox* list, int index)
    {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(list, Qt::Key_Down);
    }

    /// Puts `text` into the editor dialog as a user would and answers what its
    /// fields then show: typed key by key into a text field; the year, month,
    /// day, hour, minute and second of "YYYY-MM-DDThh:mm:ss" typed into the
    /// sections of the date and time pickers ("yyyy-MM-ddThh:mm:ss"); the
    /// day and month of an ISO text or of "<day>. <month>" chosen in the
    /// settling-date lists ("<day>. <month>"); a list item clicked.
    static std::string fillEditor(QWidget* modal, const char* text)
    {
        const std::string typed = text;
        if (auto* field = modal->findChild<QLineEdit*>("value")) {
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            enter(field, text);
            return field->text().toStdString();
        }
        if (auto* date = modal->findChild<QDateEdit*>("date")) {
            auto* time = modal->findChild<QTimeEdit*>("time");
            typeSection(date, QDateTimeEdit::YearSection, typed.substr(0, 4));
            typeSection(date, QDateTimeEdit::MonthSection, typed.substr(5, 2));
            typeSection(date, QDateTimeEdit::DaySection, typed.substr(8, 2));
            typeSection(time, QDateTimeEdit::HourSection, typed.substr(11, 2));
            typeSection(time, QDateTimeEdit::MinuteSection, typed.substr(14, 2));
            typeSection(time, QDateTimeEdit::SecondSection, typed.substr(17, 2));
            return (date->text() + "T" + time->text()).toStdString();
        }
        if (auto* month = modal->findChild<QComboBox*>("month")) {
            auto* day = modal->findChild<QComboBox*>("day");
            int monthNumber = 0;
            int dayNumber = 0;
            if (typed.find('T') != std::string::npos) {
                monthNumber = std::stoi(typed.substr(5, 2));
                dayNumber = std::stoi(typed.substr(8, 2));
            } else {
                const std::string name = typed.substr(typed.find(". ") + 2);
                monthNumber = month->findText(QString::fromStdString(name)) + 1;
                dayNumber = std::stoi(typed);
            }
            chooseByKeys(month, monthNumber - 1);
            chooseByKeys(day, dayNumber - 1);
            return (day->currentText() + ". " + month->currentText()).toStdString();
        }
        if (auto* list = modal->findChild<QListWidget*>()) {
            const auto found = list->findItems(QString::fromStdString(typed), Qt::MatchExactly);
            if (found.size() != 1)
                return "no item " + typed;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
            return list->currentItem()->text().toStdString();
        }
        return "no field to type into";
    }

    /// Enter on the parameter's "Setup 1" cell opens its editor dialog; the
    /// text is put in as fillEditor does and OK pressed. A dialog that
    /// refuses stays open and is cancelled.
    void typeInDialog(const std::string& id, const char* text)
    {
        grid.setInlineEdit(false);
        grid.setCurrentCell(rowOf(id) - 1, setup1Column);
        grid.setFocus();
        dialogShows = "no dialog opened";
        testing_support::onNextModal([this, text](QWidget* modal) {
            dialogShows = fillEditor(modal, text);
            modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            if (modal->isVisible())
                qobject_cast<QDialog*>(modal)->reject();
        });
        QTest::keyClick(&grid, Qt::Key_Return);
    }

    /// A custom folder of the meter holding `ids`, shown in a grid of its own.
    std::unique_ptr<gui::CCustomParameterFolderWindow> customGridOf(std::initializer_list<const char*> ids)
    {
        auto* created = meter.createChild(typeid(gui::CCustomParameterFolder), "Mine");
        auto& custom = dynamic_cast<gui::CCustomParameterFolder&>(*created);
        for (const char* id : ids)
            custom.addParameter(std::make_unique<gui::CParameterProxy>(*meter.findParameterID(id)));
        auto window = std::make_unique<gui::CCustomParameterFolderWindow>();
        window->createView(nullptr, &custom);
        window->refreshView();
        window->show();
        return window;
    }

    /// The project and the grid after one edit of `c.typed`.
    void expectOutcome(const Case& c, const Outcome& expected, const gui::CProperty& held, int marks)
    {
        const std::string before = held.getString();
        const int row = rowOf(c.id);
        if (expected.stored != nullptr) {
            EXPECT_TRUE(messages->shown().empty()) << messages->shown().front().text;
            EXPECT_EQ(setup1(c.id).getString(), expected.stored);
            if (expected.held) {
                EXPECT_EQ(setup1(c.id).getDouble(), *expected.held) << "the number held";
            }
            EXPECT_EQ(grid.getCellText(row, setup1Column), setup1(c.id).getString());
            EXPECT_EQ(marks > 0, !gui::holdsSameValue(held, setup1(c.id)))
                << "the document is modified when the value changed";
        } else {
            ASSERT_EQ(messages->shown().size(), 1U);
            EXPECT_EQ(messages->shown()[0].text, expected.message);
            EXPECT_EQ(setup1(c.id).getString(), before) << "nothing stored";
            EXPECT_EQ(grid.getCellText(row, setup1Column), before) << "the cell shows what the project holds";
            EXPECT_EQ(marks, 0) << "the document is not modified";
        }
    }

    enum class Path {
        InPlace,
        Dialog
    };

    /// Types every case of `cases` on `path`, each from the description's
    /// value.
    template <class Cases>
    void runCases(const Cases& cases, Path path)
    {
        const bool inPlace = path == Path::InPlace;
        for (const Case& c : cases) {
            // A text no editor dialog can take is typed in place only.
            if (!inPlace && c.dialogShows == nullptr)
                continue;
            SCOPED_TRACE(std::string(inPlace ? "in place: " : "dialog: ") + c.id + " <- \"" + c.typed + "\"");
            const gui::CProperty held = setup1(c.id);
            const std::string before = held.getString();
            messages = std::make_shared<testing_support::CScriptedMessageService>();
            messages->answerAll(gui::MessageAnswer::Ok);
            gui::setMessageService(messages);
            int marks = 0;
            {
                project_test::DocumentModifiedRecorder modified;
                if (inPlace)
                    typeInPlace(c.id, c.typed);
                else
                    typeInDialog(c.id, c.typed);
                marks = modified.marks();
            }
            if (!inPlace) {
                EXPECT_EQ(dialogShows, c.dialogShows) << "the editor's field";
            }
            expectOutcome(c, inPlace ? c.inPlace : c.inDialog, held, marks);
            setup1(c.id).setString(before);
            grid.refreshView();
        }
    }

    std::shared_ptr<testing_support::CScriptedMessageService> messages =
        std::make_shared<testing_support::CScriptedMessageService>();
    project_test::MeterProject project;
    gui::CProjectDriveFolder& meter;
    gui::CProjectParameterFolderWindow grid;
    int setup1Column = -1;
    std::string dialogShows;
};

/// The sample meter installed with the program.
class GridTypedValues : public TypedValueGrid {
protected:
    GridTypedValues() : TypedValueGrid(project_test::installedSampleDescriptor()) {}
};

/// A meter of our own whose double, total, date, settling-date and bit
/// values can be written, which the sample's cannot.
class GridEveryKindOfValue : public TypedValueGrid {
protected:
    GridEveryKindOfValue() : TypedValueGrid(project_test::sampleDescriptor("typed_values.dsc")) {}
};

TEST_F(GridTypedValues, NumbersTypedInPlaceAreStoredExactlyOrRefusedWithTheEditorsMessage)
{
    runCases(typed_values::kNumberCases, Path::InPlace);
}

TEST_F(GridTypedValues, NumbersTypedInTheGridsDialogAreStoredExactlyOrRefused)
{
    runCases(typed_values::kNumberCases, Path::Dialog);
}

TEST_F(GridTypedValues, TheTagTakesNoMoreThanItsLengthInPlaceOrInTheDialog)
{
    runCases(typed_values::kTextCases, Path::InPlace);
    runCases(typed_values::kTextCases, Path::Dialog);
}

TEST_F(GridTypedValues, ControlCharactersPastedIntoEitherEditorAreRefused)
{
    runCases(typed_values::kPastedTextCases, Path::InPlace);
    runCases(typed_values::kPastedTextCases, Path::Dialog);
}

TEST_F(GridTypedValues, SettlingDatesTypedInPlaceMustNameARealDay)
{
    // "23" "Settling date", shown as "<day>. <month>" ("Marts" for March).
    constexpr const char* kRefused = "Enter a day and a month such as \"15. June\" (\"Marts\" for March, February with "
                                     "29 days), or a date from 2000-01-01T00:00:00 to 2037-12-31T23:59:59.";
    constexpr const char* kYears = "Enter a date from 2000-01-01T00:00:00 to 2037-12-31T23:59:59.";
    const Case cases[] = {
        {"23", "29. February", {"29. February", nullptr}, nullptr, {}},
        {"23", "2000-12-24T00:00:00", {"24. December", nullptr}, nullptr, {}},
        {"23", "30. February", {nullptr, kRefused}, nullptr, {}},
        {"23", "31. April", {nullptr, kRefused}, nullptr, {}},
        {"23", "1.2.3", {nullptr, kRefused}, nullptr, {}},
        {"23", "1999-12-31T00:00:00", {nullptr, kYears}, nullptr, {}},
        {"23", "2037-12-31T23:59:59", {"31. December", nullptr}, nullptr, {}},
        {"23", "", {nullptr, kRefused}, nullptr, {}},
    };
    ASSERT_EQ(setup1("23").getString(), "1. January");
    runCases(cases, Path::InPlace);
}

// "Full scale" and "Flow" show the unit that "Flow unit" holds: a new unit
// shows beside them as soon as it is stored, in every open grid.
TEST_F(GridTypedValues, AChangedFlowUnitShowsAtOnceBesideTheValuesThatFollowIt)
{
    auto customGridOwner = customGridOf({"15", "11"});
    gui::CCustomParameterFolderWindow& customGrid = *customGridOwner;
    const auto unitOf = [](gui::CParameterFolderWindow& window, const char* id) {
        for (int c = 0; c < window.gridColumnCount(); ++c)
            if (window.getHeadingText(c) == "Unit")
                return window.getCellText(window.findRowById(id), c);
        return std::string("no Unit column");
    };
    const auto expectUnits = [&](const char* unit) {
        for (const char* id : {"11", "15"}) {
            EXPECT_EQ(unitOf(grid, id), unit) << id << " in the project grid";
            EXPECT_EQ(unitOf(customGrid, id), unit) << id << " in the custom grid";
        }
    };
    const auto chooseInPlace = [&](const char* unit) {
        grid.setInlineEdit(true);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(rowOf("10")));
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centre(rowOf("10")));
        auto* combo = grid.viewport()->findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(combo->findText(unit));
        QTest::keyClick(combo, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    const auto chooseInDialog = [&](const char* unit) {
        grid.setInlineEdit(false);
        grid.setCurrentCell(rowOf("10") - 1, setup1Column);
        grid.setFocus();
        testing_support::onNextModal([unit](QWidget* modal) {
            auto* list = modal->findChild<QListWidget*>();
            ASSERT_NE(list, nullptr);
            const auto found = list->findItems(unit, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
            modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        QTest::keyClick(&grid, Qt::Key_Return);
    };

    expectUnits("m3/h");
    chooseInPlace("gal/min");
    EXPECT_EQ(setup1("10").getString(), "gal/min");
    expectUnits("gal/min");

    setup1("10").setString("m3/h");
    grid.refreshView();
    customGrid.refreshView();
    expectUnits("m3/h");
    chooseInDialog("gal/min");
    EXPECT_EQ(setup1("10").getString(), "gal/min");
    expectUnits("gal/min");
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(GridEveryKindOfValue, DoublesAndTotalsHoldEveryDigitTypedOrRefuseTheTextOnBothPaths)
{
    runCases(typed_values::kDoubleAndTotalCases, Path::InPlace);
    runCases(typed_values::kDoubleAndTotalCases, Path::Dialog);
}

TEST_F(GridEveryKindOfValue, AFloatHoldsItsNearestNumberWithinSevenDigitsOnBothPaths)
{
    runCases(typed_values::kWideFloatCases, Path::InPlace);
    runCases(typed_values::kWideFloatCases, Path::Dialog);
}

TEST_F(GridEveryKindOfValue, DatesOutsideTheYearsTheMeterHoldsAreRefusedInPlaceAndKeptOutInTheDialog)
{
    ASSERT_EQ(setup1("7").getString(), "2000-01-01T23:59:59");
    runCases(typed_values::kDateCases, Path::InPlace);
    runCases(typed_values::kDateCases, Path::Dialog);
}

TEST_F(GridEveryKindOfValue, SettlingDatesTakeADayOfTheYearOnBothPaths)
{
    ASSERT_EQ(setup1("8").getString(), "1. January");
    runCases(typed_values::kSettlingDateCases, Path::InPlace);
    runCases(typed_values::kSettlingDateCases, Path::Dialog);
}

TEST_F(GridEveryKindOfValue, ABitTakesZeroOrOneOnBothPaths)
{
    runCases(typed_values::kBitCases, Path::InPlace);
    runCases(typed_values::kBitCases, Path::Dialog);
}

// A double click on a "Setup 1" cell in place drops down a list only for
// the value chosen from one ("Flow unit", its texts in the description's
// order, the held one chosen); every other kind of value gets a line to type
// into.
TEST_F(GridEveryKindOfValue, OnlyTheValueChosenFromAListDropsDownItsTextsInPlace)
{
    struct CellCase {
        const char* id;
        const char* kind;
        QStringList list; // empty: a line to type into
    };
    const CellCase cases[] = {
        {"1", "text", {}},
        {"2", "whole number", {}},
        {"3", "unsigned number", {}},
        {"4", "single-precision number", {}},
        {"5", "double-precision number", {}},
        {"6", "total", {}},
        {"7", "date", {}},
        {"8", "settling date", {}},
        {"9", "bit", {}},
        {"10", "list", {"l/s", "l/min", "l/h", "m3/h", "gal/min", "gal/h"}},
        {"13", "scaled double-precision number", {}},
    };
    grid.setInlineEdit(true);
    for (const CellCase& c : cases) {
        SCOPED_TRACE(std::string(c.id) + ", " + c.kind);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(rowOf(c.id)));
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centre(rowOf(c.id)));
        auto* list = visibleEditor<QComboBox>();
        auto* line = visibleEditor<QLineEdit>();
        QWidget* editor = list != nullptr ? static_cast<QWidget*>(list) : line;
        ASSERT_NE(editor, nullptr) << "no in-place editor";
        if (c.list.isEmpty()) {
            EXPECT_EQ(list, nullptr) << "a list for a value typed as text";
        } else {
            ASSERT_NE(list, nullptr) << "no list";
            EXPECT_EQ(line, nullptr);
            QStringList shown;
            for (int i = 0; i < list->count(); ++i)
                shown << list->itemText(i);
            EXPECT_EQ(shown, c.list);
            EXPECT_EQ(list->currentText().toStdString(), setup1(c.id).getString());
        }
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(messages->shown().empty());
}

// "Flow" (13) shows its raw value 2 x "Scale" (11) + "Offset" (12): a new
// scale or offset shows in its cells as soon as it is stored, in this grid
// and in a custom grid showing it.
TEST_F(GridEveryKindOfValue, AChangedScaleOrOffsetShowsAtOnceInTheFlowItScales)
{
    auto customGrid = customGridOf({"13"});
    const auto expectFlow = [&](const char* shown) {
        EXPECT_EQ(setup1("13").getString(), shown) << "the project";
        for (gui::CParameterFolderWindow* window : {static_cast<gui::CParameterFolderWindow*>(&grid),
                                                    static_cast<gui::CParameterFolderWindow*>(customGrid.get())}) {
            const int row = window->findRowById("13");
            for (int column = 0; column < window->gridColumnCount(); ++column) {
                const std::string heading = window->getHeadingText(column);
                if (heading.rfind("Setup ", 0) != 0)
                    continue;
                const std::string held =
                    meter.findParameterID("13")->getProperty(heading, gui::applicationLocale()).getString();
                EXPECT_EQ(held, shown) << heading;
                EXPECT_EQ(window->getCellText(row, column), held)
                    << heading << (window == &grid ? " in the meter's grid" : " in the custom grid");
            }
        }
    };
    expectFlow("23.000000");

    typeInPlace("11", "20");
    EXPECT_EQ(setup1("11").getString(), "20");
    expectFlow("43.000000");

    typeInDialog("12", "-3");
    EXPECT_EQ(setup1("12").getString(), "-3");
    expectFlow("37.000000");
    EXPECT_TRUE(messages->shown().empty()) << messages->shown().front().text;
}

TEST_F(GridTypedValues, AMaskedCellTakesNoEditInEitherMode)
{
    meter.findParameterID("16")->getParameterDependencies("Setup 1") = gui::CParameterDependencies(true, false, false);
    grid.refreshView();
    const int row = rowOf("16");
    ASSERT_EQ(grid.getCellText(row, setup1Column), "********");
    const std::string held = setup1("16").getString();

    // Any dialog that opens is counted and closed.
    int dialogs = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&dialogs] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++dialogs;
            modal->close();
        }
    });
    watch.start(20);
    project_test::DocumentModifiedRecorder modified;
    for (const bool inlineEdit : {true, false}) {
        SCOPED_TRACE(inlineEdit ? "in place" : "dialogs");
        grid.setInlineEdit(inlineEdit);
        grid.setCurrentCell(row - 1, setup1Column);
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_Return);
        QTest::keyClick(&grid, Qt::Key_F2);
        QTest::keyClick(&grid, Qt::Key_7);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(row));
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centre(row));
        // A click on the selected cell would open its dialog after the
        // double-click time.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        for (QLineEdit* editor : grid.viewport()->findChildren<QLineEdit*>())
            EXPECT_FALSE(editor->isVisible()) << "an in-place editor opened";
        // Should an editor end on the cell all the same, the mask is no text
        // to store.
        grid.onEndEditCell(row, setup1Column, "********");
    }
    watch.stop();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(setup1("16").getString(), held);
    EXPECT_EQ(grid.getCellText(row, setup1Column), "********");
    EXPECT_EQ(modified.marks(), 0);
    EXPECT_TRUE(messages->shown().empty());
}

} // namespace

namespace {

/// A meter of whole numbers scaled by constant factors and by a linked
/// "Step", and of real values without limits of their own.
class GridScaledValues : public TypedValueGrid {
protected:
    GridScaledValues() : TypedValueGrid(project_test::sampleDescriptor("scaled_values.dsc")) {}
};

TEST_F(GridScaledValues, AWholeNumberOffTheScaleStepsIsRefusedNamingTheNearestItHolds)
{
    // "12" "Cut-off": raw x 10 + 3, from -32768 to 32767. "11" "Pulse
    // width": raw x 4, from 0 to 65535.
    constexpr const char* kNot44 = "The parameter cannot hold 44 exactly. Nearest values: 43 or 53.";
    constexpr const char* kNot15 = "The parameter cannot hold 15 exactly. Nearest values: 13 or 23.";
    constexpr const char* kNotMinus15 = "The parameter cannot hold -15 exactly. Nearest values: -17 or -7.";
    constexpr const char* kNot5 = "The parameter cannot hold 5 exactly. Nearest values: 4 or 8.";
    constexpr const char* kNotMaximum = "The parameter cannot hold 32767 exactly. Nearest values: 32763.";
    constexpr const char* kLimits = "Enter number between Max and Min limit.\n-32768 to 32767";
    const Case cases[] = {
        {"12", "43", {"43", nullptr, 43}, "43", {"43", nullptr, 43}},
        {"12", "-7", {"-7", nullptr, -7}, "-7", {"-7", nullptr, -7}},
        {"12", "44", {nullptr, kNot44}, "44", {nullptr, kNot44}},
        {"12", "15", {nullptr, kNot15}, "15", {nullptr, kNot15}},
        {"12", "-15", {nullptr, kNotMinus15}, "-15", {nullptr, kNotMinus15}},
        {"12", "32767", {nullptr, kNotMaximum}, "32767", {nullptr, kNotMaximum}},
        // The limits are named as they are, not as steps near them.
        {"12", "32768", {nullptr, kLimits}, nullptr, {}},
        {"11", "8", {"8", nullptr, 8}, "8", {"8", nullptr, 8}},
        {"11", "5", {nullptr, kNot5}, "5", {nullptr, kNot5}},
    };
    runCases(cases, Path::InPlace);
    runCases(cases, Path::Dialog);
}

TEST_F(GridScaledValues, AZeroScaleShowsNoNumberAndTakesNoEdit)
{
    setup1("1").setFloat(0.5F); // "Step", read as a whole number: 0
    grid.refreshView();
    EXPECT_EQ(grid.getCellText(rowOf("14"), setup1Column), "Not shown: scale 0");
    EXPECT_EQ(grid.getCellText(rowOf("13"), setup1Column), "Not shown: scale 0");
    constexpr const char* kLinked = "This value cannot be set: its scale factor (parameter 1) is 0.";
    constexpr const char* kConstant = "This value cannot be set: its scale factor (its description) is 0.";
    const Case cases[] = {
        {"14", "13", {nullptr, kLinked}, nullptr, {}},
        {"14", "3", {nullptr, kLinked}, nullptr, {}},
        {"13", "100", {nullptr, kConstant}, nullptr, {}},
    };
    runCases(cases, Path::InPlace);
    // No editor dialog opens: it could only show a number the value does
    // not hold.
    for (const auto& [id, message] : {std::pair{"14", kLinked}, std::pair{"13", kConstant}}) {
        SCOPED_TRACE(id);
        messages = std::make_shared<testing_support::CScriptedMessageService>();
        messages->answerAll(gui::MessageAnswer::Ok);
        gui::setMessageService(messages);
        project_test::DocumentModifiedRecorder modified;
        grid.setInlineEdit(false);
        grid.setCurrentCell(rowOf(id) - 1, setup1Column);
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        ASSERT_EQ(messages->shown().size(), 1U);
        EXPECT_EQ(messages->shown()[0].text, message);
        EXPECT_EQ(grid.getCellText(rowOf(id), setup1Column), "Not shown: scale 0");
        EXPECT_EQ(modified.marks(), 0);
    }

    // A step of 2.5 reads as 2: the odd numbers, offset 3.
    setup1("1").setFloat(2.5F);
    grid.refreshView();
    const Case odd[] = {
        {"14", "13", {"13", nullptr, 13}, "13", {"13", nullptr, 13}},
        {"14", "8", {nullptr, "The parameter cannot hold 8 exactly. Nearest values: 7 or 9."}, nullptr, {}},
    };
    runCases(odd, Path::InPlace);
}

TEST_F(GridScaledValues, RealValuesTakeTheirTypesLimitsAndNameThemShortly)
{
    // "21" a float, "22" a double and "20" a total without limits of their
    // own; a total's registers carry a 32-bit whole part.
    constexpr const char* kDoubleLimits =
        "Enter number between Max and Min limit.\n-1.7976931348623157e+308 to 1.7976931348623157e+308";
    constexpr const char* kTotalLimits =
        "Enter number between Max and Min limit.\n-2147483648.000000 to 2147483647.000000";
    const Case cases[] = {
        // The editor dialog keeps its field within the limits it shows
        // while the text is typed: these are typed in place only.
        {"21",
         "3.4028235e38",
         {"340282300000000000000000000000000000000", nullptr, static_cast<double>(FLT_MAX)},
         nullptr,
         {}},
        {"22", "1e999", {nullptr, kDoubleLimits}, nullptr, {}},
        {"20", "1e300", {nullptr, kTotalLimits}, "1e300", {nullptr, kTotalLimits}},
        {"20", "2147483647", {"2147483647.000000", nullptr, 2147483647.0}, nullptr, {}},
        {"20", "-2147483648", {"-2147483648.000000", nullptr, -2147483648.0}, nullptr, {}},
    };
    runCases(cases, Path::InPlace);
    runCases(cases, Path::Dialog);

    // The largest double is within its limits.
    typeInPlace("22", "1.7976931348623157e308");
    EXPECT_EQ(setup1("22").getDouble(), DBL_MAX);
}

TEST_F(GridScaledValues, OkOnTheValueHeldMarksNothing)
{
    gui::CParameter& trim = meter.findParameterID("10")->getParameter();
    setup1("10").setInt(7);
    trim.setSynchronized(true);
    grid.refreshView();
    const QColor black(0, 0, 0);
    ASSERT_EQ(grid.getCellTextColour(rowOf("10"), setup1Column), black);
    project_test::DocumentModifiedRecorder modified;
    typeInDialog("10", "7");
    EXPECT_EQ(dialogShows, "7");
    EXPECT_TRUE(messages->shown().empty());
    EXPECT_TRUE(trim.isSynchronized()) << "nothing changed, nothing to write";
    EXPECT_EQ(grid.getCellTextColour(rowOf("10"), setup1Column), black);
    EXPECT_EQ(modified.marks(), 0);

    // A new value is out of step, as before.
    typeInDialog("10", "8");
    EXPECT_EQ(setup1("10").getInt(), 8);
    EXPECT_FALSE(trim.isSynchronized());
    EXPECT_EQ(grid.getCellTextColour(rowOf("10"), setup1Column), QColor(255, 0, 0));
    EXPECT_GT(modified.marks(), 0);
}

} // namespace

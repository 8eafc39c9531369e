// The parameter grid window over a device folder made from the sample
// descriptions: filling, filters, inline and dialog editing, responses,
// copy, paste and the column commands.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "application_locale.h"
#include "copy_paste_clipboard.h"
#include "copy_paste_parameter_container.h"
#include "document_modified_recorder.h"
#include "gui_test_helpers.h"
#include "meter_test_support.h"
#include "parameter.h"
#include "parameter_folder_window.h"
#include "parameter_dependencies.h"
#include "parameter_proxy.h"
#include "property_string_value.h"
#include "scripted_message_service.h"

namespace {

using gui::CParameterFolder;
using gui::CParameterFolderWindow;

const std::string kMeterPath = "\\root\\Project\\Meter 1";
const std::string kAllParameters = kMeterPath + "\\All Parameters";

/// The smallest concrete grid: it shows one folder and records the cells
/// that editors changed.
class TestGrid : public CParameterFolderWindow {
public:
    // Keeps a reference, so the folder has to outlive the grid.
    explicit TestGrid(CParameterFolder& folder) : folder_(folder) {}
    CParameterFolder* getFolder() const override { return &folder_; }
    /// Records the cell; with `storeFailure` set it fails as a store into
    /// the project may, which no parameter of the sample descriptions does
    /// on demand.
    void onCellEdited(int row, int column, const gui::TypedValue& value) override
    {
        // Recorded before the possible throw, so a store that fails still leaves its cell in
        // `edited`. An empty list therefore means that this method was never called.
        edited.emplace_back(row, column);
        if (!storeFailure.empty())
            throw std::range_error(storeFailure);
        // The column's heading serves as the property name. That works for "Setup 1", where
        // caption and property agree, and not for a column whose caption differs from its
        // property.
        value.storeInto(rowMap().parameterOf(row)->getProperty(getHeadingText(column), gui::applicationLocale()));
    }
    QWidget* createView(QWidget*, gui::IFolder*) override { return this; }
    void refreshView() override { populateGrid(); }

    std::vector<std::pair<int, int>> edited;
    std::string storeFailure;

private:
    CParameterFolder& folder_;
};

class ParameterGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Unlike a ready-made grid, this one is left unfilled: each test first sets values,
        // filters and columns and then calls populateGrid() itself.
        project.addMeter("\\root\\Project", "Meter 1", "korrin_mf32_v205.dsc");
        folder = &project.parameterFolder(kAllParameters);
        grid = std::make_unique<TestGrid>(*folder);
        grid->resize(900, 500);
    }

    // Writes into the project only. The grid shows the text after the next populateGrid(), and the
    // parameter is not marked as in step, so a freshly set cell is drawn red.
    void setSetup(const std::string& id, const std::string& setup, const std::string& text)
    {
        folder->findParameterID(id).getProperty(setup, gui::applicationLocale()).setString(text);
    }

    // A missing column is reported as a failure at once, but the test goes on with -1, so the
    // messages after that one are mostly consequences of it.
    int column(const std::string& caption) const
    {
        for (int c = 0; c < grid->gridColumnCount(); ++c) {
            if (grid->getHeadingText(c) == caption)
                return c;
        }
        ADD_FAILURE() << "no column " << caption;
        return -1;
    }

    // The grid's rows count the heading as row 0 while the table model starts with the first data
    // row, so grid row 3 is model row 2. Columns are the same in both. The same `row - 1` appears
    // wherever a test calls the table directly.
    QRect cellRect(int row, int c) const { return grid->visualRect(grid->model()->index(row - 1, c)); }

    // Declared before the grid so that it is destroyed after it, since the grid refers to a folder
    // inside the project.
    project_test::MeterProject project;
    CParameterFolder* folder = nullptr;
    std::unique_ptr<TestGrid> grid;
};

std::vector<std::string> headers(const CParameterFolderWindow& grid)
{
    std::vector<std::string> out;
    for (int c = 0; c < grid.gridColumnCount(); ++c)
        out.push_back(grid.getHeadingText(c));
    return out;
}

// Works out the expected headings from the column manager rather than from the grid. getColumn()
// hands back caption, property and visibility through its last three arguments, and hidden columns
// are skipped while their order is kept.
std::vector<std::string> visibleCaptions(const CParameterFolder& folder)
{
    std::vector<std::string> out;
    const auto& columns = folder.getColumnManager();
    for (int i = 0; i < columns.getColumnCount(); ++i) {
        std::string caption, property;
        bool visible = false;
        columns.getColumn(static_cast<unsigned>(i), caption, property, visible);
        if (visible)
            out.push_back(caption);
    }
    return out;
}

TEST_F(ParameterGridTest, GeometryAndBoldHeaderFollowTheVisibleColumns)
{
    grid->populateGrid();
    // Compares order as well as content, and stops the test on a difference because the widths
    // below are checked by position.
    ASSERT_EQ(headers(*grid), visibleCaptions(*folder));
    ASSERT_GE(grid->gridColumnCount(), 4);
    EXPECT_EQ(grid->columnWidth(0), 50);
    EXPECT_EQ(grid->columnWidth(1), 175);
    for (int c = 2; c < grid->gridColumnCount(); ++c)
        EXPECT_EQ(grid->columnWidth(c), grid->getHeadingText(c) == "Unit" ? 85 : 125) << grid->getHeadingText(c);
    EXPECT_EQ(grid->rowHeight(0), 18);
    EXPECT_TRUE(grid->horizontalHeaderItem(0)->font().bold());
    EXPECT_TRUE(grid->horizontalHeaderItem(column("Unit"))->font().bold());
    grid->show();
    EXPECT_FALSE(testing_support::saveScreenshot(grid.get(), "parameter_grid").isEmpty());
}

TEST_F(ParameterGridTest, CellsShowTextColoursAndEditabilityOfTheirParameters)
{
    setSetup("20", "Setup 1", "12.5");
    setSetup("3", "Setup 1", "FT-101");
    setSetup("12", "Setup 1", "m3/h");
    setSetup("2", "Setup 1", "MF32");
    // Of the four parameters only 20 is marked as in step, so it is the one expected in black; the
    // others got a text but stay red.
    gui::CParameterProxy(folder->findParameterID("20")).setSynchronized(true);
    grid->populateGrid();
    const int setup1 = column("Setup 1");
    const QColor black(0, 0, 0), red(255, 0, 0), grey(218, 218, 218), navy(0, 0, 128);

    // One row of expectations for the "Setup 1" cell. A default QColor is an invalid colour and
    // stands for a cell with no background of its own.
    struct Expected {
        std::string id;
        std::string text;
        QColor colour;
        bool readOnly;
        QColor background;
    };
    const Expected table[] = {
        {"20", "12.5", black, false, QColor()}, // in step
        {"3", "FT-101", red, false, QColor()},  // never read: out of step
        {"12", "m3/h", red, false, QColor()},
        {"2", "MF32", red, true, grey}, // read-only parameter
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.id);
        const int row = grid->findRowById(e.id);
        ASSERT_GT(row, 0);
        EXPECT_EQ(grid->getCellText(row, setup1), e.text);
        EXPECT_EQ(grid->getCellTextColour(row, setup1), e.colour);
        EXPECT_EQ(grid->isCellReadOnly(row, setup1), e.readOnly);
        EXPECT_EQ(grid->getCellBackground(row, setup1), e.background);
        EXPECT_EQ(grid->getCellTextColour(row, 0), navy);
        EXPECT_EQ(grid->getCellTextColour(row, 1), navy);
    }
    // A value never set leaves its cell empty and read-only.
    folder->findParameterID("3").setProperty(
        gui::CProperty("Setup 1", std::make_unique<gui::CPropertyStringValue>("stale", 0, 16), 1, false),
        gui::applicationLocale());
    // The property that replaced the old one does hold the text "stale", yet it was built as not
    // set, and the cell must go by that and not by the text.
    grid->populateGrid();
    const int row3 = grid->findRowById("3");
    EXPECT_EQ(grid->getCellText(row3, setup1), "");
    EXPECT_TRUE(grid->isCellReadOnly(row3, setup1));
    // The enumeration is a drop-down list of its texts in key order.
    const int row12 = grid->findRowById("12");
    EXPECT_TRUE(grid->isComboCell(row12, setup1));
    // The order follows the keys of the enumeration. Sorting by text would put "gal/h" first.
    EXPECT_EQ(grid->getComboOptions(row12, setup1), QStringList({"l/s", "l/min", "l/h", "m3/h", "gal/min", "gal/h"}));
    EXPECT_FALSE(grid->isComboCell(grid->findRowById("20"), setup1));
}

TEST_F(ParameterGridTest, MaskedValuesShowStarsAndCellsWithoutAValueStayEmptyAndReadOnly)
{
    setSetup("3", "Setup 1", "SECRET");
    // The first flag is the mask: it is the one that differs between this line and the later one
    // that shows the text again.
    folder->findParameterID("3").getParameterDependencies("Setup 1") = gui::CParameterDependencies(true, false, false);
    // A column whose property the parameters lack.
    folder->getColumnManager().createColumn("Setup 2", "Setup 2", true);
    grid->populateGrid();
    const int setup1 = column("Setup 1");
    const int setup2 = column("Setup 2");
    const int row3 = grid->findRowById("3");
    // The mask has eight stars for a text of six characters, so it does not give away the length.
    EXPECT_EQ(grid->getCellText(row3, setup1), "********");
    EXPECT_TRUE(grid->isCellReadOnly(row3, setup1)) << "the mask is no value to edit";
    for (int row = 1; row < grid->gridRowCount(); ++row) {
        SCOPED_TRACE(grid->getCellText(row, 0));
        EXPECT_EQ(grid->getCellText(row, setup2), "");
        // Tells a cell that never got a text from one that was given an empty text; getCellText()
        // returns "" for both.
        EXPECT_FALSE(grid->isCellTextSet(row, setup2));
        EXPECT_TRUE(grid->isCellReadOnly(row, setup2));
    }
    // The mask is the setup's own: the same parameter unmasked shows its text.
    folder->findParameterID("3").getParameterDependencies("Setup 1") = gui::CParameterDependencies(false, false, false);
    grid->populateGrid();
    EXPECT_EQ(grid->getCellText(row3, setup1), "SECRET");
}

TEST_F(ParameterGridTest, RowsFollowTheFilterAndGroupMapWithoutGaps)
{
    grid->populateGrid();
    // The heading row is taken off, so this is the number of data rows and also the number of the
    // last one.
    const int all = grid->gridRowCount() - 1;
    ASSERT_GT(all, 5);
    for (int row = 1; row <= all; ++row)
        EXPECT_FALSE(grid->getCellText(row, 0).empty()) << row;

    folder->setFilterMode(CParameterFolder::kFilterReadOnly);
    grid->populateGrid();
    const int readOnly = grid->gridRowCount() - 1;
    EXPECT_GT(readOnly, 0);
    EXPECT_LT(readOnly, all);
    // Each row left by the filter is traced back to its parameter through the ID cell; access 0 is
    // what read-only means here.
    for (int row = 1; row <= readOnly; ++row)
        EXPECT_EQ(folder->findParameterID(grid->getCellText(row, 0)).getAccess(), 0);

    folder->setFilterMode(CParameterFolder::kFilterAll);
    // Parameter 1 has to belong to another group than 20, or the last check, that it is still
    // shown, would fail.
    const int group = folder->findParameterID("20").getGroup();
    folder->setGroupShown(group, false);
    grid->populateGrid();
    EXPECT_EQ(grid->findRowById("20"), -1);
    EXPECT_GT(grid->findRowById("1"), 0);
}

TEST_F(ParameterGridTest, FindRowByIdComparesExactly)
{
    grid->populateGrid();
    const int row = grid->findRowById("3");
    ASSERT_GT(row, 0);
    // The ID cell is overwritten to try near misses: "07" has the same number as "7" and "7 " only
    // adds a space, but IDs are compared as text. The test relies on no other row having the ID
    // "7".
    grid->setCellText(row, 0, "07");
    EXPECT_EQ(grid->findRowById("7"), -1);
    grid->setCellText(row, 0, "7 ");
    EXPECT_EQ(grid->findRowById("7"), -1);
    grid->setCellText(row, 0, "7");
    EXPECT_EQ(grid->findRowById("7"), row);
    EXPECT_EQ(grid->findRowById(""), -1);
}

/// The reference the row index must agree with: the first row whose ID
/// cell holds the text.
int scanForId(const CParameterFolderWindow& grid, const std::string& id)
{
    // Starts below the heading and returns the first match, which settles what a duplicate ID
    // means: the upper row wins.
    for (int row = 1; row < grid.gridRowCount(); ++row) {
        if (grid.getCellText(row, 0) == id)
            return row;
    }
    return -1;
}

TEST_F(ParameterGridTest, RowIndexFollowsRefillsAndEveryChangeOfTheIdColumn)
{
    folder->setFilterMode(CParameterFolder::kFilterReadOnly);
    grid->populateGrid();
    EXPECT_EQ(grid->findRowById("20"), -1);
    EXPECT_EQ(grid->findRowById("2"), scanForId(*grid, "2"));
    folder->setFilterMode(CParameterFolder::kFilterAll);
    grid->populateGrid();
    // Holds only while the IDs are unique, since a second row with the same ID would be found at
    // the first one's number.
    for (int row = 1; row < grid->gridRowCount(); ++row) {
        const std::string id = grid->getCellText(row, 0);
        EXPECT_EQ(grid->findRowById(id), row) << id;
    }
    // A text set on the table itself, rows removed, a second row of one ID.
    const int row20 = grid->findRowById("20");
    // Changes the table item directly instead of calling setCellText(), so the index has to notice
    // changes that do not pass through the grid's own methods.
    grid->item(row20 - 1, 0)->setText("X20");
    EXPECT_EQ(grid->findRowById("20"), -1);
    EXPECT_EQ(grid->findRowById("X20"), row20);
    const std::string second = grid->getCellText(2, 0);
    // Takes out the first data row, so the ID read from grid row 2 is now in row 1.
    grid->removeRow(0);
    EXPECT_EQ(grid->findRowById(second), 1);
    // Makes a duplicate: `second` now stands in rows 1 and 3, and the lookup keeps to row 1.
    // Removing that row moves the copy from 3 to 2, where it must then be found.
    grid->setCellText(3, 0, second);
    EXPECT_EQ(grid->findRowById(second), 1);
    grid->removeRow(0);
    EXPECT_EQ(grid->findRowById(second), 2);
}

class InlineEditTest : public ParameterGridTest {
protected:
    // The setup values come before the fill because a cell without a value is read-only and would
    // open no editor. The grid is then shown and made the active window so that mouse and key
    // events reach it and its editor.
    void SetUp() override
    {
        ParameterGridTest::SetUp();
        gui::setMessageService(messages);
        setSetup("21", "Setup 1", "0.5");
        setSetup("12", "Setup 1", "l/s");
        grid->populateGrid();
        grid->show();
        QApplication::setActiveWindow(grid.get());
        setup1 = column("Setup 1");
    }
    // The message service is global, so it is reset here; otherwise later tests would report to
    // this test's script.
    void TearDown() override { gui::setMessageService(nullptr); }

    // Opens the in-place editor by a click and a double click in the middle of the "Setup 1" cell
    // and returns it without typing anything. The result is null when the cell opened no line
    // edit, so callers check it first.
    QLineEdit* startTyping(int row)
    {
        const QPoint centre = cellRect(row, setup1).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        return editor;
    }

    std::shared_ptr<testing_support::CScriptedMessageService> messages =
        std::make_shared<testing_support::CScriptedMessageService>();
    int setup1 = -1;
};

TEST_F(InlineEditTest, DoubleClickTypeEnterShowsTheValueAndReportsTheCell)
{
    const int row = grid->findRowById("21");
    QLineEdit* editor = startTyping(row);
    ASSERT_NE(editor, nullptr);
    // Selects the old text so that typing replaces it; without this the new digits could be added
    // to "0.5".
    editor->selectAll();
    QTest::keyClicks(editor, "2.25");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits through a queued call
    EXPECT_EQ(grid->getCellText(row, setup1), "2.25");
    ASSERT_EQ(grid->edited.size(), 1u);
    // The grid reports its own row number, with the heading as row 0, not the row of the table
    // model.
    EXPECT_EQ(grid->edited[0], std::make_pair(row, setup1));
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(InlineEditTest, RefusedTextSaysSoAndShowsTheHeldValue)
{
    const int row = grid->findRowById("22");
    ASSERT_GT(row, 0);
    // The fixture sets no value for parameter 22, so the expected text is taken from the cell
    // before the edit.
    const std::string held = grid->getCellText(row, setup1);
    ASSERT_FALSE(held.empty());
    QLineEdit* editor = startTyping(row);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // Registered before Return is pressed, because the message appears while the edit is being
    // committed. The limits are 1 to 30, so 99 is refused.
    messages->expect("Enter number between Max and Min limit.\n1 to 30");
    QTest::keyClicks(editor, "99");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text, "Enter number between Max and Min limit.\n1 to 30");
    EXPECT_EQ(grid->getCellText(row, setup1), held);
    EXPECT_TRUE(grid->edited.empty()) << "a refused text is not handed on to be stored";
}

TEST_F(InlineEditTest, AStoreThatFailsIsShownAndTheCellShowsWhatTheProjectHolds)
{
    const int row = grid->findRowById("21");
    const QColor colour = grid->getCellTextColour(row, setup1);
    // Makes onCellEdited() throw after the typed text has already passed the range check, which is
    // a different path from a refused text.
    grid->storeFailure = "CParameter::setValue -- the store failed";
    // Part of the message is enough for the script; the full text is compared further down.
    messages->expect("the store failed");
    QLineEdit* editor = startTyping(row);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "2.25");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text, "CParameter::setValue -- the store failed");
    EXPECT_EQ(messages->shown()[0].icon, gui::MessageIcon::Error);
    EXPECT_EQ(grid->getCellText(row, setup1), "0.5");
    EXPECT_EQ(grid->getCellTextColour(row, setup1), colour) << "the parameter's step state is as it was";
}

// Only the setup columns store what is typed in place. A column whose
// heading is no setup caption stores nothing, even when it shows a setup
// property, so the cell shows what the project holds again.
TEST_F(InlineEditTest, ATextTypedIntoACellThatStoresNothingGivesWayToTheProjectsText)
{
    // The caption "My value" shows the property "Setup 1", so the cell has a text and can be
    // edited although its heading is no setup caption.
    folder->getColumnManager().createColumn("My value", "Setup 1", true);
    grid->populateGrid();
    const int row = grid->findRowById("21");
    const int mine = column("My value");
    ASSERT_EQ(grid->getCellText(row, mine), "0.5");
    // The added column may lie outside the visible part of the grid, and mouse events need a
    // position inside the viewport.
    grid->scrollTo(grid->model()->index(row - 1, mine));
    const QPoint centre = cellRect(row, mine).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "the cell takes an in-place edit";
    editor->selectAll();
    QTest::keyClicks(editor, "2.25");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->getCellText(row, mine), "0.5") << "a text that went nowhere is shown";
    // The real setup column shows the same property, so it would reveal a value stored by a
    // detour.
    EXPECT_EQ(grid->getCellText(row, setup1), "0.5");
    EXPECT_TRUE(grid->edited.empty());
}

TEST_F(InlineEditTest, EscapeChangesAndCallsNothing)
{
    const int row = grid->findRowById("21");
    QLineEdit* editor = startTyping(row);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "3");
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->getCellText(row, setup1), "0.5");
    EXPECT_TRUE(grid->edited.empty());
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(InlineEditTest, ComboCellCommitsItsChoice)
{
    const int row = grid->findRowById("12");
    const QPoint centre = cellRect(row, setup1).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
    auto* combo = grid->viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->currentText(), "l/s");
    // One step down the list goes from "l/s" to "l/min", the second option; Return then commits
    // the choice.
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->getCellText(row, setup1), "l/min");
    ASSERT_EQ(grid->edited.size(), 1u);
}

TEST_F(InlineEditTest, ReadOnlyCellsOpenNoEditor)
{
    const int row = grid->findRowById("1");
    ASSERT_GT(row, 0);
    const QPoint centre = cellRect(row, 0).center();
    // Column 0 is the ID, which is never edited in place, so the double click must leave the
    // viewport without a line edit.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(grid->viewport()->findChild<QLineEdit*>(), nullptr);
}

// Runs the same grid with in-place editing off, so that Return or a typed character opens a modal
// dialog for the current cell. Parameter 3 with the text "TAG" is the cell under test.
class DialogEditTest : public InlineEditTest {
protected:
    void SetUp() override
    {
        InlineEditTest::SetUp();
        setSetup("3", "Setup 1", "TAG");
        // The base fixture has already filled the grid, so the new text needs another fill. The
        // row and the current cell are set after it.
        grid->populateGrid();
        grid->setInlineEdit(false);
        row = grid->findRowById("3");
        grid->setCurrentCell(row - 1, setup1);
        grid->setFocus();
    }

    /// Answers the next editor: types `typed` at the caret (after recording
    /// what it showed), then presses the button `button`.
    void answerEditor(const std::string& typed, QDialogButtonBox::StandardButton button)
    {
        // Must be set up before the key that opens the dialog, because that key press does not
        // return until the dialog is closed. The arguments are captured by value since the
        // callback runs after this method has returned.
        testing_support::onNextModal([this, typed, button](QWidget* modal) {
            auto* value = modal->findChild<QLineEdit*>("value");
            ASSERT_NE(value, nullptr);
            shownText = value->text().toStdString();
            caret = value->cursorPosition();
            title = modal->windowTitle().toStdString();
            // Drops any selection and moves the caret to the end, so the typed text is appended:
            // "TAG" and "-9" give "TAG-9". The caret is recorded before this, as the dialog had
            // placed it.
            QTest::keyClick(value, Qt::Key_End);
            QTest::keyClicks(value, QString::fromStdString(typed));
            auto* buttons = modal->findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            buttons->button(button)->click();
        });
    }

    int row = -1;
    std::string shownText;
    int caret = -1;
    std::string title;
};

TEST_F(DialogEditTest, EnterOpensTheTextEditorAndOkMarksTheCellAndItsNeighbourRed)
{
    // Starts from a parameter in step, whose cell is black, so that the red seen afterwards can
    // only come from the edit.
    gui::CParameterProxy(folder->findParameterID("3")).setSynchronized(true);
    grid->populateGrid();
    // The refill may have lost the current cell, and the Return key acts on it.
    grid->setCurrentCell(row - 1, setup1);
    answerEditor("-9", QDialogButtonBox::Ok);
    QTest::keyClick(grid.get(), Qt::Key_Return);
    EXPECT_EQ(title, "Edit Parameter");
    EXPECT_EQ(shownText, "TAG");
    EXPECT_EQ(grid->getCellText(row, setup1), "TAG-9");
    EXPECT_EQ(grid->getCellTextColour(row, setup1), QColor(255, 0, 0));
    // The cell to the right turns red as well, although only the "Setup 1" cell is reported as
    // edited.
    EXPECT_EQ(grid->getCellTextColour(row, setup1 + 1), QColor(255, 0, 0));
    EXPECT_FALSE(gui::CParameterProxy(folder->findParameterID("3")).isSynchronized());
    ASSERT_EQ(grid->edited.size(), 1u);
    EXPECT_EQ(grid->edited[0], std::make_pair(row, setup1));
}

TEST_F(DialogEditTest, AStoreThatFailsIsShownAndTheCellShowsWhatTheProjectHolds)
{
    gui::CParameterProxy(folder->findParameterID("3")).setSynchronized(true);
    grid->populateGrid();
    grid->setCurrentCell(row - 1, setup1);
    grid->storeFailure = "CParameter::setValue -- the store failed";
    messages->expect("the store failed");
    answerEditor("-9", QDialogButtonBox::Ok);
    QTest::keyClick(grid.get(), Qt::Key_Return);
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text, "CParameter::setValue -- the store failed");
    EXPECT_EQ(messages->shown()[0].icon, gui::MessageIcon::Error);
    EXPECT_EQ(grid->getCellText(row, setup1), "TAG");
    // The failed store must leave the step state alone too, or the old value would be shown as
    // differing from the device.
    EXPECT_TRUE(gui::CParameterProxy(folder->findParameterID("3")).isSynchronized());
}

TEST_F(DialogEditTest, TypedCharacterStartsTheTextWithTheCaretAfterIt)
{
    answerEditor("", QDialogButtonBox::Ok);
    // The key goes to the grid, not to an editor. It opens the dialog with "7" in place of "TAG",
    // and the caret at 1 lets further typing follow the first character. The callback itself types
    // nothing.
    QTest::keyClicks(grid.get(), "7");
    EXPECT_EQ(shownText, "7");
    EXPECT_EQ(caret, 1);
    EXPECT_EQ(grid->getCellText(row, setup1), "7");
}

TEST_F(DialogEditTest, CancelChangesNothing)
{
    // The "X" does get typed into the dialog, so the unchanged cell shows that Cancel throws it
    // away.
    answerEditor("X", QDialogButtonBox::Cancel);
    QTest::keyClick(grid.get(), Qt::Key_Return);
    EXPECT_EQ(shownText, "TAG");
    EXPECT_EQ(grid->getCellText(row, setup1), "TAG");
    EXPECT_TRUE(grid->edited.empty());
}

TEST_F(DialogEditTest, ReadOnlyParameterOpensReadOnlyAndOkChangesNothing)
{
    const int readOnlyRow = grid->findRowById("2");
    ASSERT_GT(readOnlyRow, 0);
    const std::string before = grid->getCellText(readOnlyRow, setup1);
    grid->setCurrentCell(readOnlyRow - 1, setup1);
    testing_support::onNextModal([](QWidget* modal) {
        auto* value = modal->findChild<QLineEdit*>("value");
        ASSERT_NE(value, nullptr);
        // Either way of blocking input will do. The dialog is closed with OK, since that is the
        // button that would store a change.
        EXPECT_TRUE(value->isReadOnly() || !value->isEnabled());
        modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    QTest::keyClick(grid.get(), Qt::Key_Return);
    EXPECT_EQ(grid->getCellText(readOnlyRow, setup1), before);
    EXPECT_TRUE(grid->edited.empty());
}

TEST_F(DialogEditTest, IdNameAndUnitCellsOpenNoEditor)
{
    // A dialog that opens all the same is closed and counted, so the test
    // fails instead of hanging.
    int opened = 0;
    // A modal dialog runs its own event loop inside the key press, where timers still fire. The
    // timer is declared after `opened`, so it is gone before the counter its callback refers to.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&opened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++opened;
            modal->close();
        }
    });
    guard.start(20);
    // Each of these cells gets the same Return key that opens the editor on a setup cell of this
    // row.
    for (int c : {0, 1, column("Unit")}) {
        grid->setCurrentCell(row - 1, c);
        QTest::keyClick(grid.get(), Qt::Key_Return);
    }
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(grid->edited.empty());
}

} // namespace

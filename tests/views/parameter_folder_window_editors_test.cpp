// The grid's dialog mode for the date, settling-date, bit-vector and
// hours:minutes editors, and the number editor that a "binary" parameter of
// another class than an integer gets: each editor opens from the grid on a
// real key press and is driven through its own widgets.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "application_locale.h"
#include "gui_test_helpers.h"
#include "meter_test_support.h"
#include "parameter.h"
#include "parameter_folder_window.h"
#include "parameter_proxy.h"
#include "scripted_message_service.h"

namespace {

using gui::CParameterFolder;
using gui::CParameterFolderWindow;

// Supplies the overrides the grid needs from a window and keeps a log of store requests, so a test
// can tell "the editor closed" from "a value was written". The folder is held by reference and
// must outlive the grid.
class EditorGrid : public CParameterFolderWindow {
public:
    explicit EditorGrid(CParameterFolder& folder) : folder_(folder) {}
    CParameterFolder* getFolder() const override { return &folder_; }
    /// Records the cell and stores the value as a window does.
    void onCellEdited(int row, int column, const gui::TypedValue& value) override
    {
        edited.emplace_back(row, column);
        // The row arrives in the grid's own numbering, the one findRowById uses, so it goes to the
        // row map unshifted. The column is resolved through its heading text, which doubles as the
        // property name.
        value.storeInto(rowMap().parameterOf(row)->getProperty(getHeadingText(column), gui::applicationLocale()));
    }
    // The grid is its own view. Ownership stays with the caller, here the fixture's unique_ptr.
    QWidget* createView(QWidget*, gui::IFolder*) override { return this; }
    void refreshView() override { populateGrid(); }

    std::vector<std::pair<int, int>> edited;

private:
    CParameterFolder& folder_;
};

class GridEditorDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the project and the grid exist, so a message raised while they are
        // built reaches the scripted service too.
        gui::setMessageService(messages);
        project.addMeter("\\root\\Project", "Meter 1", "grid_editors.dsc");
        folder = &project.parameterFolder("\\root\\Project\\Meter 1\\All Parameters");
        grid = std::make_unique<EditorGrid>(*folder);
        grid->resize(900, 400);
        // With inline editing off, a key press or click on a cell leads to a modal dialog, which
        // the tests then drive.
        grid->setInlineEdit(false);
        // Dates start at the turn of the millennium; these tell where the
        // editors open.
        setSetup1("5", "2021-06-15T08:30:00");
        setSetup1("6", "2000-03-31T00:00:00");
        setSetup1("11", "2019-01-02T03:04:05");
        // The three dates were written straight to the properties, so the grid has to be filled
        // after them for its cells to show the new values.
        grid->populateGrid();
        grid->show();
        // Qt gives keyboard focus only within the active window, and editWithEnter relies on
        // setFocus reaching the grid.
        QApplication::setActiveWindow(grid.get());
        for (int c = 0; c < grid->gridColumnCount(); ++c) {
            if (grid->getHeadingText(c) == "Setup 1")
                setup1 = c;
        }
        // setup1 starts at -1, so this also catches a grid that has no "Setup 1" heading.
        ASSERT_GT(setup1, 1);
    }
    void TearDown() override { gui::setMessageService(nullptr); }

    gui::IParameter& parameter(const std::string& id) { return folder->findParameterID(id); }
    void setSetup1(const std::string& id, const std::string& text)
    {
        parameter(id).getProperty("Setup 1", gui::applicationLocale()).setString(text);
    }

    /// The text the value class shows after taking `text`.
    std::string shownAfter(const std::string& id, const std::string& text)
    {
        // Works on a copy of the property, so the expected text can be worked out before the edit.
        // Going through the value class leaves formatting to it: for "125" the result is whatever
        // that class displays, not necessarily the literal.
        gui::CProperty copy(parameter(id).getProperty("Setup 1", gui::applicationLocale()));
        copy.setString(text);
        return copy.getString();
    }

    /// Presses Enter on the parameter's "Setup 1" cell; `drive` works on the
    /// editor that opens. Returns the editor's window title.
    std::string editWithEnter(const std::string& id, const std::function<void(QWidget*)>& drive)
    {
        // Stored in the member as well, because callers check the same row after the dialog has
        // closed.
        row = grid->findRowById(id);
        EXPECT_GT(row, 0) << id;
        // The view's cells are numbered one row below the grid's own rows, while columns agree.
        // Grid row 5 is view row 4, and a row of 0 would give the invalid view row -1, hence the
        // check above.
        grid->setCurrentCell(row - 1, setup1);
        grid->setFocus();
        std::string title;
        // Must be registered before the key press: the modal dialog runs its own event loop inside
        // keyClick, so control does not come back here until the dialog has closed. The title is
        // read in the callback while the dialog still exists, and stays empty if no editor opened.
        testing_support::onNextModal([&](QWidget* modal) {
            title = modal->windowTitle().toStdString();
            drive(modal);
        });
        QTest::keyClick(grid.get(), Qt::Key_Return);
        return title;
    }

    static void press(QWidget* modal, QDialogButtonBox::StandardButton button)
    {
        auto* buttons = modal->findChild<QDialogButtonBox*>();
        // ASSERT macros need a function returning void and leave only that function, so the caller
        // carries on after a failure here.
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(button), Qt::LeftButton);
    }

    // Types key by key, so the text passes the field's validator or input mask, which setText
    // would bypass. Clearing first matters: "2" typed behind an existing "1" would give "12".
    static void retype(QLineEdit* field, const QString& text)
    {
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    std::shared_ptr<testing_support::CScriptedMessageService> messages =
        std::make_shared<testing_support::CScriptedMessageService>();
    // Declared before the grid, so it is destroyed after it; the grid refers to a folder obtained
    // from this project.
    project_test::MeterProject project;
    CParameterFolder* folder = nullptr;
    std::unique_ptr<EditorGrid> grid;
    int setup1 = -1;
    int row = -1;
};

// Runs one table of cases through the same path: synchronize, open with Enter, change through the
// widgets, press OK, then check text, colour, state and the stored cell. A case names the text the
// value class should receive, not the text the cell shows.
TEST_F(GridEditorDialogTest, EachValueClassOpensItsEditorAndOkStoresWhatItHandsBack)
{
    const struct {
        const char* id;
        const char* title;
        std::function<void(QWidget*)> change;
        std::string handedBack; // what the editor gives, as the value class reads it
    } cases[] = {
        {"5", "Edit Parameter",
         [](QWidget* modal) {
             auto* date = modal->findChild<QDateEdit*>("date");
             ASSERT_NE(date, nullptr);
             EXPECT_EQ(date->date(), QDate(2021, 6, 15));
             // Only the date is changed here, yet the expected result keeps 08:30:00 from SetUp,
             // so the editor has to carry the time of day over.
             date->setDate(QDate(2022, 1, 2));
         },
         "2022-01-02T08:30:00"},
        {"6", "Edit parameter",
         [](QWidget* modal) {
             auto* month = modal->findChild<QComboBox*>("month");
             auto* day = modal->findChild<QComboBox*>("day");
             ASSERT_NE(month, nullptr);
             ASSERT_NE(day, nullptr);
             EXPECT_EQ(month->currentIndex(), 2); // March
             EXPECT_EQ(day->currentText(), "31");
             // Both lists count from zero: index 1 is February and index 9 is the 10th. The year
             // 2000 and the midnight time come from the value set in SetUp.
             month->setCurrentIndex(1);
             day->setCurrentIndex(9);
         },
         "2000-02-10T00:00:00"},
        {"7", "Edit Parameter",
         [](QWidget* modal) {
             auto* box = modal->findChild<QCheckBox*>("bit2");
             ASSERT_NE(box, nullptr);
             EXPECT_EQ(modal->findChild<QCheckBox*>("bit1")->checkState(), Qt::Checked);
             EXPECT_EQ(box->checkState(), Qt::Unchecked);
             // The expected 7 is binary 111, so the click adds the one low bit that was missing
             // and the other two must survive the edit.
             QTest::mouseClick(box, Qt::LeftButton);
         },
         "7"},
        {"8", "Change Hour:Minutes parameter",
         [](QWidget* modal) {
             auto* hours = modal->findChild<QLineEdit*>("hours");
             auto* minutes = modal->findChild<QLineEdit*>("minutes");
             ASSERT_NE(hours, nullptr);
             ASSERT_NE(minutes, nullptr);
             EXPECT_EQ(hours->text(), "1");
             EXPECT_EQ(minutes->text(), "30");
             EXPECT_FALSE(hours->isReadOnly());
             retype(hours, "2");
             // The value is a count of minutes: it opens as 1:30, which is 90, and 2 hours 5
             // minutes give 2 * 60 + 5 = 125.
             retype(minutes, "5");
         },
         "125"},
        {"12", "Edit Parameter",
         [](QWidget* modal) {
             auto* items = modal->findChild<QListWidget*>("items");
             ASSERT_NE(items, nullptr);
             ASSERT_EQ(items->count(), 3);
             EXPECT_EQ(items->currentItem()->text(), "Slow");
             // Mouse events of a list widget go to its viewport, and visualItemRect is in viewport
             // coordinates, so the centre of the rectangle hits the third item.
             QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualItemRect(items->item(2)).center());
         },
         "Fast"},
        {"13", "Edit Parameter",
         [](QWidget* modal) {
             auto* items = modal->findChild<QListWidget*>("items");
             ASSERT_NE(items, nullptr);
             ASSERT_EQ(items->count(), 2);
             QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualItemRect(items->item(1)).center());
         },
         "1"},
        {"14", "Edit Parameter", [](QWidget* modal) { retype(modal->findChild<QLineEdit*>("value"), "7.25"); }, "7.25"},
        {"15", "Edit Parameter", [](QWidget* modal) { retype(modal->findChild<QLineEdit*>("value"), "12345.5"); },
         "12345.5"},
        // A "binary" value that is no integer value gets its number editor.
        {"9", "Edit Parameter",
         [](QWidget* modal) {
             EXPECT_EQ(modal->findChild<QCheckBox*>("bit1"), nullptr);
             auto* value = modal->findChild<QLineEdit*>("value");
             ASSERT_NE(value, nullptr);
             EXPECT_EQ(value->text(), "4096");
             // 3000000000 is above 2147483647, the largest signed 32-bit number, so a path through
             // a 32-bit int would not return it intact.
             retype(value, "3000000000");
         },
         "3000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        grid->edited.clear();
        // Starts from the synchronized state and refills the grid, so the red text and the cleared
        // flag checked below come from this edit.
        gui::CParameterProxy(parameter(c.id)).setSynchronized(true);
        grid->populateGrid();
        const std::string expected = shownAfter(c.id, c.handedBack);
        const std::string title = editWithEnter(c.id, [&](QWidget* modal) {
            // A failed ASSERT in the case leaves only its own lambda, so OK is still pressed and
            // the dialog does not stay open and block the run.
            c.change(modal);
            press(modal, QDialogButtonBox::Ok);
        });
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(grid->getCellText(row, setup1), expected);
        EXPECT_EQ(grid->getCellTextColour(row, setup1), QColor(255, 0, 0));
        // The neighbouring column of the same parameter turns red as well, although just the
        // "Setup 1" cell was edited.
        EXPECT_EQ(grid->getCellTextColour(row, setup1 + 1), QColor(255, 0, 0));
        EXPECT_FALSE(gui::CParameterProxy(parameter(c.id)).isSynchronized());
        ASSERT_EQ(grid->edited.size(), 1U);
        EXPECT_EQ(grid->edited[0], std::make_pair(row, setup1));
    }
    EXPECT_TRUE(messages->shown().empty());
}

/// Closes and counts every editor that opens while it lives, so a test of
/// what must not open fails instead of hanging.
class EditorCounter {
public:
    EditorCounter()
    {
        // The timer also fires inside a dialog's own event loop, which is how the dialog gets
        // closed while the call that opened it is still waiting. Sending Escape at once keeps one
        // dialog from being counted on several ticks.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                titles.push_back(modal->windowTitle().toStdString());
                QTest::keyClick(modal, Qt::Key_Escape);
            }
        });
        timer_.start(10);
    }
    std::vector<std::string> titles;

private:
    QTimer timer_;
};

TEST_F(GridEditorDialogTest, ClicksOpenTheEditorOnlyOnTheSelectedCellAndOnceForADoubleClick)
{
    row = grid->findRowById("8");
    const QPoint centre = grid->visualRect(grid->model()->index(row - 1, setup1)).center();
    // Puts the current cell on another parameter, so the first click on the target merely selects
    // it.
    grid->setCurrentCell(grid->findRowById("5") - 1, setup1);
    // Waits longer than the double-click interval, so that separate clicks are not paired into a
    // double click and an editor opened with a delay is still counted. An interval of 400 ms gives
    // a wait of 600 ms.
    const auto settle = [] { QTest::qWait(QApplication::doubleClickInterval() + 200); };
    EditorCounter counter;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
    settle();
    EXPECT_TRUE(counter.titles.empty()) << "a click that selects the cell opens nothing";
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
    settle();
    EXPECT_EQ(counter.titles, std::vector<std::string>{"Change Hour:Minutes parameter"});
    counter.titles.clear();
    grid->setCurrentCell(grid->findRowById("5") - 1, setup1);
    // Starts from another cell again, so this one gesture both selects and opens. Comparing the
    // whole vector also fails if the editor opens twice.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
    settle();
    EXPECT_EQ(counter.titles, std::vector<std::string>{"Change Hour:Minutes parameter"});
    // A key that types nothing opens nothing.
    counter.titles.clear();
    QTest::keyClick(grid.get(), Qt::Key_Shift);
    QTest::keyClick(grid.get(), Qt::Key_F5);
    settle();
    EXPECT_TRUE(counter.titles.empty());
    // The counter dismissed its dialogs with Escape, so nothing may have been stored in the whole
    // test.
    EXPECT_TRUE(grid->edited.empty());
}

TEST_F(GridEditorDialogTest, CancelAndEscapeChangeNothing)
{
    const std::function<void(QWidget*)> closers[] = {
        [](QWidget* modal) { press(modal, QDialogButtonBox::Cancel); },
        [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); },
    };
    for (const char* id : {"5", "6", "7", "8"}) {
        for (const auto& close : closers) {
            SCOPED_TRACE(id);
            gui::CParameterProxy(parameter(id)).setSynchronized(true);
            grid->populateGrid();
            const int at = grid->findRowById(id);
            const std::string before = grid->getCellText(at, setup1);
            editWithEnter(id, [&](QWidget* modal) {
                // Makes a pending change where the dialog has one of these widgets, so closing has
                // something to discard: 1:30 becomes 3:30 for the hours editor. Dialogs with
                // neither are closed untouched.
                if (auto* box = modal->findChild<QCheckBox*>("bit2"))
                    box->click();
                if (auto* hours = modal->findChild<QLineEdit*>("hours"))
                    retype(hours, "3");
                close(modal);
            });
            EXPECT_EQ(grid->getCellText(at, setup1), before);
            EXPECT_EQ(grid->getCellTextColour(at, setup1), QColor(0, 0, 0));
            EXPECT_TRUE(gui::CParameterProxy(parameter(id)).isSynchronized());
            // The log is not cleared between passes, so a single stray store fails this pass and
            // the later ones.
            EXPECT_TRUE(grid->edited.empty());
        }
    }
}

TEST_F(GridEditorDialogTest, AReadOnlyDateOpensReadOnlyAndOkChangesNothing)
{
    const int at = grid->findRowById("11");
    ASSERT_GT(at, 0);
    const std::string before = grid->getCellText(at, setup1);
    const QColor colour = grid->getCellTextColour(at, setup1);
    // Starts as false, so the check after the call also fails if no editor opened.
    bool readOnly = false;
    editWithEnter("11", [&](QWidget* modal) {
        auto* date = modal->findChild<QDateEdit*>("date");
        ASSERT_NE(date, nullptr);
        readOnly = date->isReadOnly();
        EXPECT_EQ(date->date(), QDate(2019, 1, 2));
        press(modal, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(grid->getCellText(at, setup1), before);
    // Compared with the colour seen before the edit rather than a fixed one, since this test does
    // not set the synchronized state.
    EXPECT_EQ(grid->getCellTextColour(at, setup1), colour);
    EXPECT_TRUE(grid->edited.empty());
}

// The bit editor opens on the value the bit holds; OK without a click
// keeps it.
TEST_F(GridEditorDialogTest, TheBitEditorOpensOnTheHeldValue)
{
    for (const char* held : {"1", "0"}) {
        SCOPED_TRACE(held);
        // Written directly to the property, bypassing the editor. Two different values show that
        // the selection follows the held value and is not a fixed default.
        setSetup1("13", held);
        grid->populateGrid();
        QString current;
        bool accepted = false;
        editWithEnter("13", [&](QWidget* modal) {
            auto* items = modal->findChild<QListWidget*>("items");
            ASSERT_NE(items, nullptr);
            ASSERT_EQ(items->selectedItems().size(), 1);
            current = items->selectedItems().front()->text();
            press(modal, QDialogButtonBox::Ok);
            // The click is handled before press returns, so a dialog that accepted OK is already
            // hidden here and one that refused it is still visible.
            accepted = !modal->isVisible();
        });
        EXPECT_EQ(current.toStdString(), held);
        EXPECT_TRUE(accepted) << "OK without a click closes the editor";
        EXPECT_EQ(parameter("13").getProperty("Setup 1", gui::applicationLocale()).getString(), held);
        EXPECT_TRUE(messages->shown().empty());
    }
}

} // namespace

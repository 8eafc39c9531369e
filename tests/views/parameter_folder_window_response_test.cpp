// The parameter grid window: device responses landing in their rows, the
// progress window's failure lines, copy, paste and the column commands.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "application_locale.h"
#include "copy_paste_clipboard.h"
#include "copy_paste_folder_container.h"
#include "copy_paste_parameter_container.h"
#include "document_modified_recorder.h"
#include "fake_progress_window_factory.h"
#include "meter_test_support.h"
#include "modbus_parameter_read_request_item.h"
#include "modbus_parameter_write_request_item.h"
#include "parameter_folder_window.h"
#include "parameter_proxy.h"
#include "parameter_read_response.h"
#include "parameter_write_response.h"
#include "scripted_message_service.h"

namespace {

using gui::CParameterFolder;
using gui::CParameterFolderWindow;

const std::string kMeterPath = "\\root\\Project\\Meter 1";
constexpr int kAddress = 5;

// The concrete grid these tests drive. It holds its folder by reference, so the folder has to
// outlive it, and it acts as its own view.
class ResponseGrid : public CParameterFolderWindow {
public:
    explicit ResponseGrid(CParameterFolder& folder) : folder_(folder) {}
    CParameterFolder* getFolder() const override { return &folder_; }
    // Edits are dropped here, so a cell that changes in these tests got its text or colour from a
    // response or a refill.
    void onCellEdited(int, int, const gui::TypedValue&) override {}
    QWidget* createView(QWidget*, gui::IFolder*) override { return this; }
    void refreshView() override
    {
        // Counts refreshes asked for through refreshView(). The fixture and the tests fill the
        // grid with populateGrid() directly, which leaves the counter alone, so a command under
        // test accounts for the whole count.
        ++refreshes;
        populateGrid();
    }
    int refreshes = 0;

private:
    CParameterFolder& folder_;
};

class GridResponseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The meter has to be in the project before its folder can be looked up, and the grid is
        // filled last because the tests look for rows and headings straight away.
        project.addMeter("\\root\\Project", "Meter 1", "korrin_mf32_v205.dsc");
        folder = &project.parameterFolder(kMeterPath + "\\All Parameters");
        grid = std::make_unique<ResponseGrid>(*folder);
        grid->resize(900, 500);
        grid->populateGrid();
    }

    // Finds a column by its exact heading in the grid as it stands now. A missing column gives -1
    // without failing the test, because one test checks that a column has gone. An index kept
    // across a change of columns may be out of date, so look it up again after a refill.
    int column(const std::string& caption) const
    {
        for (int c = 0; c < grid->gridColumnCount(); ++c) {
            if (grid->getHeadingText(c) == caption)
                return c;
        }
        return -1;
    }

    // Builds the answer to a read of one parameter of Meter 1, taking the data type from the
    // folder so that it matches the description. Setup 1 lands in "Setup 1" and setup 0 in
    // "Factory Setup". With `success` false the response carries "Timeout\n", which the progress
    // window lists.
    comm::CParameterReadResponse textRead(int id, int setup, const std::string& text, bool success = true)
    {
        const int dataType = folder->findParameterID(std::to_string(id)).getDataType();
        comm::CModbusParameterReadRequestItem item(kMeterPath, kAddress, 1, id, 400010, setup, 0, 0, dataType);
        ReadValueBuffer buffer;
        // strncpy pads a shorter text with zeros but writes no terminator once the text reaches
        // kTextLength characters, so keep the test texts short.
        std::strncpy(buffer.text, text.c_str(), ReadValueBuffer::kTextLength);
        return comm::CParameterReadResponse(item, buffer, typeid(*this), success, success ? "No error\n" : "Timeout\n");
    }

    // The write counterpart of textRead(). The result code is no constructor argument of the
    // response and is set afterwards. The "x" in the request is there to be told apart from the
    // cell's text, which a successful write must leave as it is.
    comm::CParameterWriteResponse write(int id, int setup, bool success, int resultCode = 0)
    {
        const int dataType = folder->findParameterID(std::to_string(id)).getDataType();
        comm::CModbusParameterWriteRequestItem item(kMeterPath, kAddress, 10, id, setup, 0, 0, dataType, 0, "x");
        comm::CParameterWriteResponse response(item, typeid(*this), success, success ? "No error\n" : "Refused\n");
        response.setResultCode(resultCode);
        return response;
    }

    // Declared before the grid so that it is destroyed after it: the grid refers to a folder that
    // belongs to this project.
    project_test::MeterProject project;
    CParameterFolder* folder = nullptr;
    std::unique_ptr<ResponseGrid> grid;
};

TEST_F(GridResponseTest, SuccessfulReadFillsTheSetupCellInStep)
{
    // Grid rows count the heading as row 0, so a row that was found is greater than 0 and a
    // missing one is -1.
    const int row = grid->findRowById("3");
    const int setup1 = column("Setup 1");
    ASSERT_GT(row, 0);
    ASSERT_GE(setup1, 0);
    EXPECT_EQ(grid->getCellTextColour(row, setup1), QColor(255, 0, 0)); // never read: out of step
    grid->receive(textRead(3, 1, "FT-202"));
    EXPECT_EQ(grid->getCellText(row, setup1), "FT-202");
    EXPECT_EQ(grid->getCellTextColour(row, setup1), QColor(0, 0, 0));
    EXPECT_FALSE(grid->isCellReadOnly(row, setup1));
}

TEST_F(GridResponseTest, AResponseOfAnotherMeterWithTheSameIdChangesNoCell)
{
    // Both meters use the same description, so parameter 3 exists in each. The two differ in path
    // and address (5 and 6), and that is what the grid has to go by.
    gui::CProjectDriveFolder& other = project.addMeter("\\root\\Project", "Meter 2", "korrin_mf32_v205.dsc", 6);
    const int row = grid->findRowById("3");
    const int setup1 = column("Setup 1");
    ASSERT_GT(row, 0);
    const std::string before = grid->getCellText(row, setup1);
    const int dataType = folder->findParameterID("3").getDataType();
    // Built by hand because textRead() is tied to the path and address of Meter 1.
    comm::CModbusParameterReadRequestItem item("\\root\\Project\\Meter 2", 6, 1, 3, 400010, 1, 0, 0, dataType);
    ReadValueBuffer buffer;
    std::strncpy(buffer.text, "OTHER", ReadValueBuffer::kTextLength);
    grid->receive(comm::CParameterReadResponse(item, buffer, typeid(*this), true, "No error\n"));
    EXPECT_EQ(other.findParameterID("3")->getProperty("Setup 1", gui::applicationLocale()).getString(), "OTHER")
        << "the project takes the value";
    // Looks through all data rows, not just the row of parameter 3, so a value that lands in a
    // wrong row is noticed too.
    for (int r = 1; r < grid->gridRowCount(); ++r)
        EXPECT_NE(grid->getCellText(r, setup1), "OTHER") << r;
    EXPECT_EQ(grid->getCellText(row, setup1), before);
    EXPECT_EQ(grid->getCellTextColour(row, setup1), QColor(255, 0, 0));
}

TEST_F(GridResponseTest, ReadOfTheFactorySetupFillsOnlyItsColumn)
{
    // The new column gets a heading only when the grid is filled again, so the refill must come
    // before column() is asked for it.
    folder->getColumnManager().createColumn("Factory Setup", "Factory Setup", true);
    grid->populateGrid();
    const int factory = column("Factory Setup");
    ASSERT_GT(factory, 1);
    const int row = grid->findRowById("3");
    grid->receive(textRead(3, 0, "FACTORY"));
    EXPECT_EQ(grid->getCellText(row, factory), "FACTORY");
    // Setup 1 has had no value yet, so an empty cell shows that the answer for setup 0 did not
    // spill into it.
    EXPECT_EQ(grid->getCellText(row, column("Setup 1")), "");
}

TEST_F(GridResponseTest, ReadOnlyParameterStaysReadOnlyAndGreyAfterARead)
{
    const int row = grid->findRowById("2");
    const int setup1 = column("Setup 1");
    ASSERT_GT(row, 0);
    grid->receive(textRead(2, 1, "MF32"));
    EXPECT_EQ(grid->getCellText(row, setup1), "MF32");
    EXPECT_TRUE(grid->isCellReadOnly(row, setup1));
    EXPECT_EQ(grid->getCellBackground(row, setup1), QColor(218, 218, 218));
}

TEST_F(GridResponseTest, FailedReadAndWriteListExactLinesInTheProgressWindow)
{
    // Has to exist before openProgress(), so that the window opened there is one of its recorded
    // fakes.
    testing_support::CFakeProgressWindowFactory windows;
    grid->openProgress("Reading");
    ASSERT_NE(grid->getProgressWindow(), nullptr);
    grid->receive(textRead(3, 1, "", false));
    grid->receive(write(3, 1, false, 2));
    const auto& record = windows.record(0);
    // The failed read gives two messages, its own "Timeout\n" and a line naming parameter, setup
    // and drive. The failed write gives one, and its "Refused\n" is not listed: 2 + 1 = 3.
    ASSERT_EQ(record.messages.size(), 3u);
    EXPECT_EQ(record.messages[0], "Timeout\n");
    EXPECT_EQ(record.messages[1], " Error reading Parameter Number 3 Setup 1 from Drive 5");
    EXPECT_EQ(record.messages[2], "Error writing parameter number 3 for device 5");
    EXPECT_EQ(record.hint, "Maybe Password must be re-enter or is wrong, or the parameter is protected and a "
                           "hardware lock tool must be installed to access the data.");
    // A second open replaces the first window.
    grid->openProgress("Again");
    EXPECT_EQ(windows.count(), 2u);
    // The record of the first window can still be counted, but the window itself is gone once the
    // second one is open.
    EXPECT_EQ(windows.window(0), nullptr);
    grid->closeProgress();
    EXPECT_EQ(grid->getProgressWindow(), nullptr);
}

TEST_F(GridResponseTest, FailuresWithoutAProgressWindowChangeNoCell)
{
    const int row = grid->findRowById("3");
    const std::string before = grid->getCellText(row, column("Setup 1"));
    grid->receive(textRead(3, 1, "NEW", false));
    EXPECT_EQ(grid->getCellText(row, column("Setup 1")), before);
}

TEST_F(GridResponseTest, SuccessfulWriteTurnsTheCellBlackAndKeepsItsText)
{
    // Goes straight into the project, past the grid, so the cell shows "TAG" only after the
    // refill. Setting a value does not mark it as in step with the device, hence the red below.
    folder->findParameterID("3").getProperty("Setup 1", gui::applicationLocale()).setString("TAG");
    grid->populateGrid();
    const int row = grid->findRowById("3");
    const int setup1 = column("Setup 1");
    EXPECT_EQ(grid->getCellTextColour(row, setup1), QColor(255, 0, 0));
    grid->receive(write(3, 1, true));
    EXPECT_EQ(grid->getCellText(row, setup1), "TAG");
    EXPECT_EQ(grid->getCellTextColour(row, setup1), QColor(0, 0, 0));
    // The colour alone could be a matter of display; this checks that the parameter itself now
    // counts as in step.
    EXPECT_TRUE(gui::CParameterProxy(folder->findParameterID("3")).isSynchronized());
}

TEST_F(GridResponseTest, CopyIsEnabledOnlyForDataCellsAndCtrlCFillsTheClipboard)
{
    // The clipboard is shared by the whole process. It is emptied first so that leftovers cannot
    // enable paste, and again at the end for the tests that follow.
    gui::copyPasteClipboard().clear();
    EXPECT_FALSE(grid->onUpdateCopy());
    EXPECT_FALSE(grid->onUpdatePaste());
    const int row = grid->findRowById("3");
    grid->selectCell(row, column("Setup 1"), true);
    EXPECT_TRUE(grid->onUpdateCopy());
    grid->show();
    grid->setFocus();
    QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
    // The cast gives null both for an empty clipboard and for a container of another kind, so the
    // assertion covers the two cases.
    auto* container = dynamic_cast<gui::CCopyPasteParameterContainer*>(gui::copyPasteClipboard().getContainer());
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getEntries().size(), 1u);
    EXPECT_TRUE(grid->onUpdatePaste());
    gui::copyPasteClipboard().clear();
}

TEST_F(GridResponseTest, CopyAndPasteFollowWhatIsSelectedAndWhatTheClipboardHolds)
{
    // A filter that leaves no rows: a whole column selected is its header only.
    folder->setFilterMode(CParameterFolder::kFilterReadOnly);
    // Hiding the group of each listed parameter leaves nothing to show, whatever the access filter
    // would let through.
    for (const auto& entry : folder->getParameterList())
        folder->setGroupShown(entry->getGroup(), false);
    grid->populateGrid();
    // The count includes the heading, so 1 means no data rows.
    ASSERT_EQ(grid->gridRowCount(), 1);
    grid->selectAll();
    EXPECT_FALSE(grid->onUpdateCopy());

    gui::copyPasteClipboard().replace(std::make_unique<gui::CCopyPasteParameterContainer>());
    EXPECT_FALSE(grid->onUpdatePaste()); // no entries
    gui::copyPasteClipboard().replace(std::make_unique<gui::CCopyPasteFolderContainer>());
    EXPECT_FALSE(grid->onUpdatePaste()); // folders, not parameters
    gui::copyPasteClipboard().clear();
    EXPECT_FALSE(grid->onUpdatePaste());
}

TEST_F(GridResponseTest, RemoveColumnHidesUnitRebuildsAndMarksModified)
{
    project_test::DocumentModifiedRecorder modified;
    const int unit = column("Unit");
    ASSERT_GT(unit, 1);
    // Columns 0 and 1, the ID and the name, cannot be removed. The command goes by the clicked
    // column, which must be set before asking.
    grid->setClickedColumn(0);
    EXPECT_FALSE(grid->onUpdateRemoveColumn());
    grid->setClickedColumn(1);
    EXPECT_FALSE(grid->onUpdateRemoveColumn());
    grid->setClickedColumn(unit);
    ASSERT_TRUE(grid->onUpdateRemoveColumn());
    const int columnsBefore = grid->gridColumnCount();
    grid->onRemoveColumn();
    EXPECT_EQ(grid->refreshes, 1);
    EXPECT_EQ(column("Unit"), -1);
    EXPECT_EQ(grid->gridColumnCount(), columnsBefore - 1);
    EXPECT_GT(modified.marks(), 0);
}

TEST_F(GridResponseTest, SelectedSetupCellsSurviveARefill)
{
    const int row3 = grid->findRowById("3");
    const int row20 = grid->findRowById("20");
    ASSERT_GT(row3, 0);
    ASSERT_GT(row20, 0);
    // Four cells are selected, of which two should survive: "Unit" is about to be hidden, and the
    // selection of a name cell (column 1) is not carried over.
    grid->selectCell(row3, column("Setup 1"), true);
    grid->selectCell(row20, column("Setup 1"), true);
    grid->selectCell(row3, column("Unit"), true);
    grid->selectCell(row20, 1, true);
    grid->setClickedColumn(column("Unit"));
    grid->onRemoveColumn(); // marks the selection, hides "Unit" and refills

    std::vector<std::pair<int, int>> selected;
    for (int row = 1; row < grid->gridRowCount(); ++row) {
        for (int c = 0; c < grid->gridColumnCount(); ++c) {
            if (grid->isCellSelected(row, c))
                selected.emplace_back(row, c);
        }
    }
    // The scan runs row by row, so this order relies on parameter 3 standing above parameter 20.
    // The column is looked up again because hiding "Unit" may have moved it.
    const std::vector<std::pair<int, int>> expected{{row3, column("Setup 1")}, {row20, column("Setup 1")}};
    EXPECT_EQ(selected, expected);
    // A refill that shows fewer rows keeps what it still shows.
    folder->setGroupShown(folder->findParameterID("20").getGroup(), false);
    grid->populateGrid();
    EXPECT_EQ(grid->findRowById("20"), -1);
    EXPECT_TRUE(grid->isCellSelected(grid->findRowById("3"), column("Setup 1")));
    EXPECT_EQ(grid->getSelectedRows(), std::vector<int>{grid->findRowById("3")});
}

TEST_F(GridResponseTest, DeleteDoesNothingAndTabAsksForTheTree)
{
    int tabs = 0;
    grid->setTabHandler([&tabs] { ++tabs; });
    grid->show();
    const int row = grid->findRowById("3");
    const std::string before = grid->getCellText(row, column("Setup 1"));
    grid->setFocusCell(row, column("Setup 1"));
    QTest::keyClick(grid.get(), Qt::Key_Delete);
    EXPECT_EQ(grid->getCellText(row, column("Setup 1")), before);
    QTest::keyClick(grid.get(), Qt::Key_Tab);
    EXPECT_EQ(tabs, 1);
}

// A key whose handling fails says why, as a failed command does, and the
// grid goes on.
TEST_F(GridResponseTest, AKeyThatFailsShowsWhyAndTheGridGoesOn)
{
    // The service is handed over as a shared pointer, and the test keeps its own so that it can
    // read afterwards what was shown.
    auto messages = std::make_shared<testing_support::CScriptedMessageService>();
    messages->expect("the tree is gone");
    gui::setMessageService(messages);
    // The exception is thrown inside Qt's key event handling, so the grid has to catch it and turn
    // it into a message before it reaches Qt.
    grid->setTabHandler([] { throw std::runtime_error("the tree is gone"); });
    grid->show();
    const int row = grid->findRowById("3");
    grid->setFocusCell(row, column("Setup 1"));
    QTest::keyClick(grid.get(), Qt::Key_Tab);
    EXPECT_EQ(messages->pending(), 0u);
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].icon, gui::MessageIcon::Error);
    // Ends the use of the scripted service before the second Tab, which is expected to succeed and
    // show no message, and keeps it from reaching later tests.
    gui::setMessageService(nullptr);
    int tabs = 0;
    grid->setTabHandler([&tabs] { ++tabs; });
    QTest::keyClick(grid.get(), Qt::Key_Tab);
    EXPECT_EQ(tabs, 1);
}

} // namespace

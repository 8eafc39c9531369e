// The row map of a parameter grid and the plain rules over it: the requests
// of Read and Write Selected, the entries Delete removes, and a paste that
// finds the copied meter's own entry. A custom folder holds parameters of
// two meters that share every ID, behind an entry whose meter was deleted.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "application_locale.h"
#include "copy_paste_clipboard.h"
#include "custom_parameter_folder.h"
#include "generic_folder.h"
#include "grid_row_map.h"
#include "message_delete_folder.h"
#include "meter_test_support.h"
#include "parameter.h"
#include "parameter_proxy.h"
#include "selected_cell_requests.h"
#include "table_grid_selection.h"

namespace {

using gui::CParameter;
using project_test::TableGridSelection;

// The paths below are built from this one when the program starts, in the order they are defined,
// so it has to stay first.
const std::string kProject = "\\root\\Project";
const std::string kA = kProject + "\\A";
const std::string kB = kProject + "\\B";
// The meter at this path is created and deleted again in SetUp. Only an entry with its path
// remains.
const std::string kGone = kProject + "\\Gone";

/// Parameter 30 becomes "30.2", as a stored project may name it.
void giveSubIndex(gui::CProjectDriveFolder& meter)
{
    // Changed in the parameter itself, so from here on the meter finds it under \"30.2\".
    meter.findParameterID("30")->getProperty("ID", gui::applicationLocale()).setString("30.2");
}

std::string text(gui::IParameter& parameter, const std::string& name)
{
    return parameter.getProperty(name, gui::applicationLocale()).getString();
}

// Builds one custom folder whose entries belong to three meters with the same IDs, deletes one of
// the meters, and maps grid rows to the entries. Row 0 is the heading, so an entry's row is its
// index plus one: entry 4, B's 30.2, is row 5. The expected rows and requests in the tests all
// follow from the order of the entry table.
class GridRowMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        a = &p.addMeter(kProject, "A", "twin_meter.dsc", 5);
        b = &p.addMeter(kProject, "B", "twin_meter.dsc", 6);
        gui::CProjectDriveFolder& gone = p.addMeter(kProject, "Gone", "twin_meter.dsc", 7);
        // Must come before the entries are used, since two of them name the ID \"30.2\", which no
        // meter has until then.
        for (gui::CProjectDriveFolder* meter : {a, b, &gone})
            giveSubIndex(*meter);
        // The folder lies below A but also holds entries of B. The tests use this to tell an
        // entry's own meter from the meter above the folder.
        picks = &dynamic_cast<gui::CCustomParameterFolder&>(
            p.project.create(typeid(gui::CCustomParameterFolder), kA, "Picks"));
        for (const auto& [meter, id] : kEntries) {
            auto proxy = std::make_unique<gui::CParameterProxy>();
            proxy->setTarget(meter, id);
            picks->addParameter(std::move(proxy));
        }
        // Deleted after the entries were made and before the rows are: entry 0 stays in the
        // folder, but its row is added without a parameter.
        p.project.tree.notify(gui::CMessageDeleteFolder(typeid(GridRowMapTest), kGone));
        // As the grid's fill makes it: every entry has a row here.
        for (std::size_t index = 0; index < picks->getParameterList().size(); ++index) {
            gui::IParameter& entry = picks->getParameter(index);
            rows.addRow(index, entry, gui::reachableParameter(entry));
        }
        // The clipboard is shared by the whole process, so it is emptied before and after each
        // test; otherwise a paste could find what another test copied.
        gui::copyPasteClipboard().clear();
    }
    void TearDown() override { gui::copyPasteClipboard().clear(); }

    /// Grid rows 1 to 7 show these entries, in this order.
    const std::vector<std::pair<std::string, std::string>> kEntries = {
        {kGone, "22"}, {kA, "22"}, {kB, "22"}, {kA, "30.2"}, {kB, "30.2"}, {kA, "1"}, {kB, "40"},
    };

    TableGridSelection grid() const
    {
        // Columns are 0 for ID, 1 for Name, 2 for Setup 1 and 3 for Unit; the select calls below
        // use these numbers. Only the ID cells are filled, since the meter of a row comes from the
        // row map and not from the table.
        std::vector<std::vector<std::string>> cells = {{"ID", "Name", "Setup 1", "Unit"}};
        for (const auto& entry : kEntries)
            cells.push_back({entry.second, "", "", ""});
        return TableGridSelection(std::move(cells));
    }

    /// "alias id setup" of each request.
    static std::vector<std::string> describe(const std::vector<gui::CSetupParameter>& requests)
    {
        std::vector<std::string> out;
        for (const gui::CSetupParameter& request : requests) {
            // A copy, because reading a property here takes a non-const reference and the request
            // is const.
            CParameter copy = request.getParameter();
            // Cuts the project path and the backslash after it, so \"\\root\\Project\\A\" becomes
            // \"A\" and the expected texts stay short.
            out.push_back(text(copy, "DRIVE ALIAS").substr(kProject.size() + 1) + " " + text(copy, "ID") + " " +
                          std::to_string(request.getSetup()));
        }
        return out;
    }

    CParameter& parameterOf(gui::CProjectDriveFolder& meter, const std::string& id)
    {
        // Goes through to the parameter object itself, so two results can be compared by address
        // even when meters share the ID.
        return meter.findParameterID(id)->getParameter();
    }

    // Owns the folders the pointers below refer to. The row map is declared last and so is
    // destroyed first, while the entries it refers to still exist.
    project_test::MeterProject p;
    gui::CProjectDriveFolder* a = nullptr;
    gui::CProjectDriveFolder* b = nullptr;
    gui::CCustomParameterFolder* picks = nullptr;
    gui::CGridRowMap rows;
};

TEST_F(GridRowMapTest, ARowIsOneEntryAndShowsOneMetersOwnParameter)
{
    // Seven entries give rows 1 to 7. The heading row and the first row past the end both yield
    // null, not an error.
    EXPECT_EQ(rows.rowCount(), 7);
    EXPECT_EQ(rows.row(0), nullptr) << "the heading row";
    EXPECT_EQ(rows.row(8), nullptr);
    ASSERT_NE(rows.row(1), nullptr);
    EXPECT_EQ(rows.row(1)->entryIndex, 0u);
    // The row remains and leads to its entry, but there is no parameter to show. Callers have to
    // handle a null here.
    EXPECT_EQ(rows.parameterOf(1), nullptr) << "its meter is gone";
    EXPECT_EQ(rows.entryOf(1), &picks->getParameter(0));
    EXPECT_EQ(rows.rowOf(&picks->getParameter(4)), 5);
    EXPECT_EQ(rows.parameterOf(2), &parameterOf(*a, "22"));
    EXPECT_EQ(rows.parameterOf(3), &parameterOf(*b, "22"));

    // A meter at A's driver and address: its row is its own, and A's
    // parameter is never shown in it.
    gui::CProjectDriveFolder& twin = p.addMeter(kProject, "Twin", "twin_meter.dsc", 5);
    giveSubIndex(twin);
    // Index 7 becomes row 8. The parameter stands as its own entry; the custom folder is not
    // changed and still has seven.
    rows.addRow(7, parameterOf(twin, "22"), &parameterOf(twin, "22"));
    // Rows are matched by the parameter object. Twin's 30.2 has no row, and the answer is empty
    // although A's 30.2, with the same ID, driver and address, is shown in row 4.
    const struct {
        CParameter* parameter;
        std::vector<int> rows;
    } cases[] = {
        {&parameterOf(*a, "22"), {2}},   {&parameterOf(*b, "22"), {3}},   {&parameterOf(*a, "30.2"), {4}},
        {&parameterOf(*b, "30.2"), {5}}, {&parameterOf(twin, "22"), {8}}, {&parameterOf(twin, "30.2"), {}},
        {&parameterOf(*a, "1"), {6}},    {&parameterOf(*a, "40"), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rows.rowsShowing(*c.parameter), c.rows)
            << text(*c.parameter, "DRIVE ALIAS") << " " << text(*c.parameter, "ID");
    // The row was added while Twin lived. After the delete it must give null and not the old
    // pointer.
    p.project.tree.notify(gui::CMessageDeleteFolder(typeid(GridRowMapTest), kProject + "\\Twin"));
    EXPECT_EQ(rows.parameterOf(8), nullptr) << "its meter is gone";
}

TEST_F(GridRowMapTest, ReadSelectedAsksEachRowsOwnMeterAndSkipsTheNotReachableRow)
{
    TableGridSelection all = grid();
    // Selects Setup 1 in every row, the one without a meter included.
    for (int row = 1; row <= 7; ++row)
        all.select(row, 2);
    // Seven rows give five requests: row 1 has no meter and is passed over without being counted,
    // and row 7, B's 40, is write-only and is counted as not read.
    gui::ReadSelectedRequests read = gui::readSelectedRequests(all, rows, {1, false});
    EXPECT_EQ(describe(read.requests), (std::vector<std::string>{"A 22 1", "B 22 1", "A 30.2 1", "B 30.2 1", "A 1 1"}));
    EXPECT_EQ(read.writeOnlyNotRead, 1);

    read = gui::readSelectedRequests(all, rows, {1, true});
    EXPECT_EQ(describe(read.requests).back(), "B 40 1") << "write-only parameters are read too";
    EXPECT_EQ(read.writeOnlyNotRead, 0);

    // Read option 0: only parameters whose factory values the meter gives.
    for (gui::CProjectDriveFolder* meter : {a, b})
        for (const char* id : {"1", "22", "30.2", "40"})
            parameterOf(*meter, id).getProperty("Factory Default Read", gui::applicationLocale()).setInt(1);
    // A flag of 1 keeps a parameter out when option 0 is read. B's 22 is the only one set to 0, so
    // it alone is requested, with setup 0.
    parameterOf(*b, "22").getProperty("Factory Default Read", gui::applicationLocale()).setInt(0);
    read = gui::readSelectedRequests(all, rows, {0, false});
    EXPECT_EQ(describe(read.requests), (std::vector<std::string>{"B 22 0"}));
}

TEST_F(GridRowMapTest, ReadSelectedCountsSetupCellsOnly)
{
    // Cells are pairs of row and column. A row counts once when its Setup 1 cell is selected: the
    // Unit cell beside it adds no second request, and a Name cell alone gives none.
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> cells;
        std::vector<std::string> expected;
    } cases[] = {
        {"a Name cell alone", {{3, 1}}, {}},
        {"Setup 1 and Unit of one row", {{3, 2}, {3, 3}}, {"B 22 1"}},
        {"the N/A row's Setup 1", {{1, 2}}, {}},
        {"the heading row", {{0, 2}}, {}},
        {"a single Setup 1 cell", {{5, 2}}, {"B 30.2 1"}},
    };
    for (const auto& c : cases) {
        // A new table for each case, so the selections do not add up.
        TableGridSelection table = grid();
        for (const auto& [row, column] : c.cells)
            table.select(row, column);
        EXPECT_EQ(describe(gui::readSelectedRequests(table, rows, {1, false}).requests), c.expected) << c.name;
    }
}

TEST_F(GridRowMapTest, WriteSelectedWritesEachRowsMeterAndListsReadOnlyRowsPerColumn)
{
    // Marks setup 1 of A's 30.2 as not yet read. That keeps it out of the write without a message,
    // unlike a read-only parameter.
    parameterOf(*a, "30.2").getParameterDependencies(1).setReadRequired(true);
    TableGridSelection all = grid();
    // Both Setup 1 and Unit are selected in each row. A writable row still gives one request, but
    // the read-only A 1 in row 6 gives one line for each of its two columns.
    for (int row = 1; row <= 7; ++row) {
        all.select(row, 2);
        all.select(row, 3);
    }
    const gui::WriteSelectedRequests written = gui::writeSelectedRequests(all, rows);
    // Row 1 has no meter, row 2 is the first of A and row 3 the first of B, hence A before B. All
    // requests of a meter are gathered under its one item.
    ASSERT_EQ(written.meters.size(), 2u) << "each meter once, in the order of its first row";
    EXPECT_EQ(written.meters[0].meter, a);
    EXPECT_EQ(describe(written.meters[0].requests), (std::vector<std::string>{"A 22 1"}))
        << "the masked A 30.2 is not sent";
    EXPECT_EQ(written.meters[1].meter, b);
    EXPECT_EQ(describe(written.meters[1].requests), (std::vector<std::string>{"B 22 1", "B 30.2 1", "B 40 1"}));
    EXPECT_EQ(written.cantWriteLines,
              (std::vector<std::string>{"Can't write this parameter : 1", "Can't write this parameter : 1"}));
}

TEST_F(GridRowMapTest, WriteSelectedServesOnlyTheMetersOfSelectedRows)
{
    // The meters served come from the rows and not from the place of the folder, so B's row alone
    // must not bring in A. A meter whose rows cannot be written is still listed, with no requests.
    const struct {
        const char* name;
        std::vector<int> rows;
        std::vector<gui::CProjectDriveFolder*> meters;
    } cases[] = {
        {"B's row alone, the folder lying below A", {3}, {b}},
        {"B's row before A's", {5, 6}, {b, a}},
        {"A's read-only row: A is served and writes nothing", {6}, {a}},
        {"the N/A row alone", {1}, {}},
    };
    for (const auto& c : cases) {
        TableGridSelection table = grid();
        for (const int row : c.rows)
            table.select(row, 2);
        // Rows are taken in ascending order; "B's row before A's" relies on
        // row 5 being B's and row 6 A's.
        const gui::WriteSelectedRequests written = gui::writeSelectedRequests(table, rows);
        std::vector<gui::CProjectDriveFolder*> served;
        for (const gui::MeterWrite& write : written.meters)
            served.push_back(write.meter);
        EXPECT_EQ(served, c.meters) << c.name;
    }
}

TEST_F(GridRowMapTest, DeleteTakesEachSelectedRowsEntryOnceTheNotReachableOneToo)
{
    TableGridSelection table = grid();
    // Unlike Read and Write, Delete takes a row for a selected cell in any column. Row 0 is the
    // heading and gives nothing, row 1 is hit twice and counts once, and rows 3 and 5 stand for
    // entries 2 and 4.
    for (const auto& [row, column] : std::vector<std::pair<int, int>>{{0, 2}, {1, 0}, {1, 2}, {3, 1}, {5, 2}, {5, 3}})
        table.select(row, column);
    const std::vector<std::size_t> doomed = gui::selectedEntryIndexes(table, rows);
    EXPECT_EQ(doomed, (std::vector<std::size_t>{0, 2, 4}));
    // The indexes all refer to the list as it was before the call. Taken one by one from the front
    // they would shift: once entry 0 is gone, the old entry 2 is at 1.
    picks->removeParameters(doomed);
    std::vector<std::string> left;
    for (const auto& entry : picks->getParameterList()) {
        // Reads the path and ID the proxy stores, so nothing has to be resolved to see which
        // entries are left.
        const auto& proxy = dynamic_cast<const gui::CParameterProxy&>(*entry);
        left.push_back(proxy.getAlias().substr(kProject.size() + 1) + " " + proxy.getId());
    }
    EXPECT_EQ(left, (std::vector<std::string>{"A 22", "A 30.2", "A 1", "B 40"}));
    // Four entries are left, so index 9 is outside the list and is refused with an exception.
    EXPECT_THROW(picks->removeParameters({9}), std::out_of_range);
}

TEST_F(GridRowMapTest, APasteStoresIntoTheCopiedMetersOwnEntry)
{
    // A paste needs a view to refresh; this one does nothing, as no grid is shown.
    struct NoView : gui::IRefreshableView {
        void refreshView() override {}
    } view;
    const std::size_t entries = picks->getParameterList().size();
    // B's 22 comes before A's 22, with different values. A paste that matched by ID alone would
    // put one of them into the other meter.
    for (const auto& [meter, id, value] :
         {std::tuple{b, "22", "77"}, std::tuple{a, "22", "55"}, std::tuple{b, "30.2", "31"}}) {
        auto& all = p.parameterFolder(gui::IFolder::getPath(meter) + "\\All Parameters");
        // The parameter and the table cell below carry the same value, as they would in a filled
        // grid.
        parameterOf(*meter, id).getProperty("Setup 1", gui::applicationLocale()).setString(value);
        // Describes the source table and not the custom folder: its only parameter is index 0, so
        // it is row 1, the row selected below.
        gui::CGridRowMap sourceRows;
        sourceRows.addRow(0, parameterOf(*meter, id), &parameterOf(*meter, id));
        TableGridSelection source({{"ID", "Name", "Setup 1"}, {id, "", value}});
        source.select(1, 2);
        all.copySelection(source, sourceRows);
        // The pasting meter's own value changes somewhere else first, so a
        // paste into the wrong meter would show.
        parameterOf(*meter, id).getProperty("Setup 1", gui::applicationLocale()).setString("0");
        picks->pasteFromClipboard(view);
        EXPECT_EQ(text(parameterOf(*meter, id), "Setup 1"), value) << id;
    }
    // Checked again after the loop, because a later pass could have overwritten what an earlier
    // one had stored correctly.
    EXPECT_EQ(text(parameterOf(*a, "22"), "Setup 1"), "55");
    EXPECT_EQ(text(parameterOf(*b, "22"), "Setup 1"), "77");
    EXPECT_EQ(text(parameterOf(*a, "30.2"), "Setup 1"), "0") << "A's 30.2 was never pasted into";
    // Had a paste not found the entry, it could have added another one; the unchanged count shows
    // that it did not.
    EXPECT_EQ(picks->getParameterList().size(), entries) << "every row had its entry";
}

TEST_F(GridRowMapTest, APasteOfAMeterAtAnotherMetersAddressGoesToTheMeterAbove)
{
    // Twin shares B's driver and address; the folder below A holds B's 22
    // and A's 22 but nothing of Twin's.
    struct NoView : gui::IRefreshableView {
        void refreshView() override {}
    } view;
    // Address 6 is B's, so driver, address and ID of the two 22s are all equal, and only the
    // meter's identity tells them apart.
    gui::CProjectDriveFolder& twin = p.addMeter(kProject, "Twin", "twin_meter.dsc", 6);
    giveSubIndex(twin);
    // Three different start values make the target of the paste readable: 9 must arrive in A, and
    // B must keep its 2.
    for (const auto& [meter, value] : {std::pair{a, "1"}, std::pair{b, "2"}, std::pair{&twin, "9"}})
        parameterOf(*meter, "22").getProperty("Setup 1", gui::applicationLocale()).setString(value);
    auto& all = p.parameterFolder(kProject + "\\Twin\\All Parameters");
    gui::CGridRowMap sourceRows;
    sourceRows.addRow(0, parameterOf(twin, "22"), &parameterOf(twin, "22"));
    TableGridSelection source({{"ID", "Name", "Setup 1"}, {"22", "", "9"}});
    source.select(1, 2);
    all.copySelection(source, sourceRows);
    // Counted before the paste. The value goes to A's existing entry for 22, so no entry may be
    // added.
    const std::size_t entries = picks->getParameterList().size();
    picks->pasteFromClipboard(view);
    EXPECT_EQ(text(parameterOf(*a, "22"), "Setup 1"), "9") << "the meter above takes the value";
    EXPECT_EQ(text(parameterOf(*b, "22"), "Setup 1"), "2") << "the meter at Twin's address keeps its own";
    EXPECT_EQ(picks->getParameterList().size(), entries) << "A's entry was there";

    // Copied from a meter that is gone by the paste: the meter above too.
    parameterOf(*a, "22").getProperty("Setup 1", gui::applicationLocale()).setString("1");
    // The clipboard is not filled again: it still holds the copy made from Twin. With A's value
    // set back to 1, the second paste shows as a 9 once more.
    p.project.tree.notify(gui::CMessageDeleteFolder(typeid(GridRowMapTest), kProject + "\\Twin"));
    picks->pasteFromClipboard(view);
    EXPECT_EQ(text(parameterOf(*a, "22"), "Setup 1"), "9");
    EXPECT_EQ(text(parameterOf(*b, "22"), "Setup 1"), "2");
}

TEST_F(GridRowMapTest, ReadAndWriteToDeviceLeaveOutTheEntryWhoseMeterIsGone)
{
    // False collects for reading and leaves out the write-only B 40; true collects for writing and
    // leaves out the read-only A 1. The entry of the deleted meter is missing from both.
    EXPECT_EQ(describe(picks->collectParameters(false)),
              (std::vector<std::string>{"A 22 1", "B 22 1", "A 30.2 1", "B 30.2 1", "A 1 1"}));
    EXPECT_EQ(describe(picks->collectParameters(true)),
              (std::vector<std::string>{"A 22 1", "B 22 1", "A 30.2 1", "B 30.2 1", "B 40 1"}));
    // The limits are gathered from the same entries, so the dead one must be passed over here too
    // and not end in an exception.
    EXPECT_NO_THROW(picks->getValueLimitRequests());
}

// Meters that a request cannot tell apart: the same driver and address.
// The refusal names them (by path when two share a name), the address and
// the link; meters that differ in either are no reason to refuse.
TEST(SharedAddressRefusal, NamesTheMetersThatShareADriverAndAnAddress)
{
    project_test::MeterProject p;
    // Two parent folders, so that two meters can both be called \"M\" at different paths.
    p.project.create(typeid(gui::CGenericFolder), kProject, "Hall");
    p.project.create(typeid(gui::CGenericFolder), kProject, "Yard");
    struct Meter {
        const char* parent;
        const char* name;
        int address;
        int driver;
    };
    // The last two numbers are address and driver; the expected texts show driver 0 as the Modbus
    // RTU line and 1 as the infrared link. A, C and E share address 5, and Rtu1 has the address of
    // IrA and IrB but another driver.
    const Meter meters[] = {{"", "A", 5, 0},    {"", "B", 6, 0},       {"", "C", 5, 0},
                            {"", "E", 5, 0},    {"", "IrA", 1, 1},     {"", "IrB", 1, 1},
                            {"", "Rtu1", 1, 0}, {"\\Hall", "M", 9, 0}, {"\\Yard", "M", 9, 0}};
    // The key is parent and name joined without a backslash between them, so the meter in Hall is
    // \"\\HallM\", the spelling the cases use.
    std::map<std::string, gui::CProjectDriveFolder*> made;
    for (const Meter& meter : meters)
        made[std::string(meter.parent) + meter.name] =
            &p.addMeter(kProject + meter.parent, meter.name, "twin_meter.dsc", meter.address, meter.driver);
    const std::string rtu5 = ", which share address 5 on the Modbus RTU line: a request cannot tell them apart. ";
    struct Case {
        std::vector<std::string> meters;
        gui::SelectedTransfer transfer;
        std::string refusal;
    };
    // An empty refusal lets the transfer go on. Otherwise the meters are named in the order
    // chosen, \"C\" before \"A\" in the fourth case, and those that clash with none, such as B at
    // address 6, are left out.
    const Case cases[] = {
        {{"A"}, gui::SelectedTransfer::Read, ""},
        {{"A", "B"}, gui::SelectedTransfer::Write, ""},
        {{"Rtu1", "IrA"}, gui::SelectedTransfer::Read, ""},
        {{"B", "C", "A"},
         gui::SelectedTransfer::Read,
         "The selected rows belong to the meters \"C\" and \"A\"" + rtu5 + "Read one of them at a time."},
        {{"A", "C", "B", "E"},
         gui::SelectedTransfer::Write,
         "The selected rows belong to the meters \"A\", \"C\" and \"E\"" + rtu5 + "Write one of them at a time."},
        {{"Rtu1", "IrB", "IrA"},
         gui::SelectedTransfer::Write,
         "The selected rows belong to the meters \"IrB\" and \"IrA\", which share address 1 on the infrared link: a "
         "request cannot tell them apart. Write one of them at a time."},
        {{"\\HallM", "\\YardM"},
         gui::SelectedTransfer::Read,
         "The selected rows belong to the meters \"\\root\\Project\\Hall\\M\" and \"\\root\\Project\\Yard\\M\", "
         "which share address 9 on the Modbus RTU line: a request cannot tell them apart. Read one of them at a time."},
    };
    for (const Case& c : cases) {
        // Filled in the order of the case, since the wording depends on it. The lookup uses at, so
        // a mistyped name throws and does not add a null meter.
        std::vector<gui::CProjectDriveFolder*> chosen;
        for (const std::string& name : c.meters)
            chosen.push_back(made.at(name));
        EXPECT_EQ(gui::sharedAddressRefusal(chosen, c.transfer), c.refusal) << c.meters.size() << " " << c.meters[0];
    }
}

} // namespace

/*
 * Checks the column model gui::CColumnManager by comparing whole states as text instead of single
 * fields. A test builds a model from calls or from a TAB-separated record, changes it, and then
 * compares the stored record, or the strings that columnsOf() and captionsOf() make from it, with
 * literals. Storing and loading both use the classic locale, so the expected text does not depend
 * on the machine's settings. A DocumentModifiedRecorder counts the marks made by a change, which
 * separates edits of the document from mere building of a model.
 */
#include <gtest/gtest.h>

#include <functional>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "column_manager.h"
#include "document_modified_recorder.h"
#include "record_io.h"

namespace {

using gui::CColumnManager;
using project_test::DocumentModifiedRecorder;

// Both texts are compared in full, so rewording either message in the model breaks these tests.
// The create error also surfaces through assign().
const char* const kCreateError = "CColumnManager::createColumn -- Attempt to create a column that already exists";
const char* const kFindError = "CColumnManager::findColumn -- That column does not exist";

// Turns the whole model, hidden columns included, into one string, so a single comparison shows
// whether anything changed.
std::string recordOf(CColumnManager& model)
{
    std::ostringstream out;
    model.store(out, std::locale::classic());
    return out.str();
}

// The stream ends where the record ends, so a record cut short runs into the end of the stream.
// Exceptions from load() pass through to the caller, which the damage test relies on.
void loadRecord(CColumnManager& model, const std::string& record)
{
    std::istringstream in(record);
    model.load(in, std::locale::classic());
}

CColumnManager modelOf(const std::string& record)
{
    CColumnManager model;
    loadRecord(model, record);
    return model;
}

// The model's columns as "caption/property/flag" texts, in order.
std::vector<std::string> columnsOf(const CColumnManager& model)
{
    std::vector<std::string> out;
    // The count is signed while getColumn() takes an unsigned index, hence the cast below.
    for (int i = 0; i < model.getColumnCount(); ++i) {
        std::string caption;
        std::string propertyName;
        bool visible = false;
        model.getColumn(static_cast<unsigned>(i), caption, propertyName, visible);
        out.push_back(caption + "/" + propertyName + "/" + (visible ? "1" : "0"));
    }
    return out;
}

// The captions in order, as one text: "PQRS".
std::string captionsOf(const CColumnManager& model)
{
    // Cuts each text at its first slash, so "P/P-property/1" yields "P". A caption that itself
    // holds a slash would come out shortened.
    std::string out;
    for (const std::string& column : columnsOf(model))
        out += column.substr(0, column.find('/'));
    return out;
}

// The standard columns of a custom folder: "Factory Setup" is hidden.
CColumnManager standardColumns()
{
    // Tests address these columns by index: ID is 0, Name 1, Setup 1 is 2, Factory Setup 3 and
    // Unit 4. Changing the order or a flag here shifts those indices and the expected count of
    // four visible columns out of five.
    CColumnManager model;
    model.createColumn("ID", "ID", true);
    model.createColumn("Name", "Name", true);
    model.createColumn("Setup 1", "Setup 1", true);
    model.createColumn("Factory Setup", "Factory Setup", false);
    model.createColumn("Unit", "Unit", true);
    return model;
}

// One-letter captions let an order read as one word. The property names differ from the captions,
// so a mix-up of the two shows here, while in standardColumns() it would not.
CColumnManager pqrs()
{
    CColumnManager model;
    for (const char* caption : {"P", "Q", "R", "S"})
        model.createColumn(caption, std::string(caption) + "-property", true);
    return model;
}

// Runs the action and returns the text of the expected exception. An exception of an unrelated
// type is not caught and fails the test; no exception gives a text that matches no expected error.
template <typename Exception>
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& error) {
        return error.what();
    }
    return "(no exception)";
}

TEST(ColumnManager, RecordsAreExact)
{
    CColumnManager empty;
    // Even an empty model writes its count and the TAB that ends it.
    EXPECT_EQ(recordOf(empty), "0\t");

    CColumnManager threeShown;
    threeShown.createColumn("ID", "ID", true);
    threeShown.createColumn("Name", "Name", true);
    threeShown.createColumn("Setup 1", "Setup 1", true);
    // The count comes first, then caption, property name and flag for each column. A TAB ends
    // every field, the last one too, instead of merely separating them.
    EXPECT_EQ(recordOf(threeShown), "3\tID\tID\t1\tName\tName\t1\tSetup 1\tSetup 1\t1\t");

    CColumnManager someHidden = standardColumns();
    someHidden.setColumnVisible(0, false);
    EXPECT_EQ(recordOf(someHidden), "5\tID\tID\t0\tName\tName\t1\tSetup 1\tSetup 1\t1\t"
                                    "Factory Setup\tFactory Setup\t0\tUnit\tUnit\t1\t");
}

TEST(ColumnManager, RecordsLoadBackExactly)
{
    // The last record also holds an empty property name, seen as two TABs in a row after "x": an
    // empty field is valid.
    const std::vector<std::string> records = {
        "0\t",
        "3\tID\tID\t1\tName\tName\t1\tSetup 1\tSetup 1\t1\t",
        "5\tID\tID\t0\tName\tName\t1\tSetup 1\tSetup 1\t1\tFactory Setup\tFactory Setup\t0\tUnit\tUnit\t1\t",
        // Captions and property names far beyond any fixed line buffer.
        "2\t" + std::string(2000, 'c') + "\t" + std::string(5000, 'p') + "\t0\tx\t\t1\t",
    };
    for (const std::string& record : records) {
        SCOPED_TRACE(record.substr(0, 60));
        CColumnManager model = standardColumns(); // replaced, not extended
        // The extra field stands for data that follows the record in a longer stream. load() has
        // to stop after the promised number of columns instead of reading to the end.
        std::istringstream in(record + "42\t");
        model.load(in, std::locale::classic());
        EXPECT_EQ(recordOf(model), record);
        // The record's last TAB is consumed: the next field reads at once.
        EXPECT_EQ(gui::readIntField(in, "test"), 42);
    }
}

TEST(ColumnManager, LoadKeepsHiddenColumnsTheirOrderAndFlags)
{
    CColumnManager stored = standardColumns();
    // Unit moves from the last place to the first, and the other four shift back by one. With Name
    // hidden as well, Unit, ID and Setup 1 are the three visible columns.
    stored.moveColumn(4, 0);
    stored.hideColumn("Name");
    const CColumnManager loaded = modelOf(recordOf(stored));
    EXPECT_EQ(columnsOf(loaded), (std::vector<std::string>{"Unit/Unit/1", "ID/ID/1", "Name/Name/0", "Setup 1/Setup 1/1",
                                                           "Factory Setup/Factory Setup/0"}));
    EXPECT_EQ(loaded.getVisibleColumnCount(), 3);
    EXPECT_EQ(loaded.getColumnCount(), 5);
}

TEST(ColumnManager, DamagedRecordThrowsAndLeavesTheModelAsItWas)
{
    // One character over the limit, the shortest field that must be refused.
    const std::string over = std::string(gui::kMaxRecordFieldLength + 1, 'x');
    struct Case {
        const char* what;
        std::string record;
        std::string error;
    };
    // The prefix of each error tells how far loading got: the manager rejects a bad count, the
    // column rejects a bad field. A count of 1000 is refused before any column is read, whereas a
    // count of 3 with two columns passes that check and fails at the third.
    const std::vector<Case> cases = {
        {"empty stream", "", "CColumnManager::load -- truncated record"},
        {"count not a number", "three\t", "CColumnManager::load -- malformed number \"three\""},
        {"negative count", "-1\t", "CColumnManager::load -- malformed number \"-1\""},
        {"count the stream cannot hold", "1000\tID\tID\t1\t",
         "CColumnManager::load -- count 1000 is more than the record can hold"},
        {"fewer columns than promised", "3\tID\tID\t1\tName\tName\t1\t", "CColumn::load -- truncated record"},
        {"flag not 0 or 1", "1\tID\tID\tyes\t", "CColumn::load -- malformed flag \"yes\""},
        {"caption over 1 MiB", "1\t" + over + "\tID\t1\t", "CColumn::load -- field longer than 1 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentModifiedRecorder recorder;
        CColumnManager model = standardColumns();
        const std::string before = recordOf(model);
        EXPECT_EQ(errorOf<std::runtime_error>([&] { loadRecord(model, c.record); }), c.error);
        // Two good columns may have been read before the failure, yet none of them may appear in
        // the model.
        EXPECT_EQ(recordOf(model), before);
        EXPECT_EQ(recorder.marks(), 0);
    }
}

// The target index counts in the list without the moved column. For 0 to 2, taking P out of PQRS
// leaves QRS, and inserting it at 2 gives QRPS; index 3 then means the end.
TEST(ColumnManager, MoveColumnTakesOutThenInsertsIntoTheShortenedSequence)
{
    struct Case {
        unsigned from;
        unsigned to;
        const char* expected;
    };
    const Case cases[] = {
        {0, 2, "QRPS"}, {3, 0, "SPQR"}, {0, 3, "QRSP"}, {2, 1, "PRQS"}, {1, 1, "PQRS"}, {3, 3, "PQRS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        DocumentModifiedRecorder recorder;
        CColumnManager model = pqrs();
        model.setColumnVisible(static_cast<unsigned>(model.findColumn("R")), false);
        model.moveColumn(c.from, c.to);
        EXPECT_EQ(captionsOf(model), c.expected);
        // The column travels with its property name and its flag.
        std::string caption;
        std::string propertyName;
        // Starts as the opposite of the expected flag, so the check fails if getColumn() does not
        // write it.
        bool visible = true;
        model.getColumn(static_cast<unsigned>(model.findColumn("R")), caption, propertyName, visible);
        EXPECT_EQ(propertyName, "R-property");
        EXPECT_FALSE(visible);
        // One mark is from hiding R, one from the move. A move onto its own place, such as 1 to 1,
        // marks as well.
        EXPECT_EQ(recorder.marks(), 2);
    }
}

TEST(ColumnManager, MoveColumnPastTheEndThrowsAfterMarkingAndChangesNothing)
{
    // With four columns, index 4 is the first invalid one. The pairs put the bad index in the
    // source, in the target and in both.
    for (const auto& [from, to] : {std::pair{4u, 0u}, std::pair{0u, 4u}, std::pair{7u, 9u}}) {
        SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
        DocumentModifiedRecorder recorder;
        CColumnManager model = pqrs();
        EXPECT_THROW(model.moveColumn(from, to), std::out_of_range);
        EXPECT_EQ(captionsOf(model), "PQRS");
        EXPECT_EQ(recorder.marks(), 1);
    }
}

TEST(ColumnManager, LookupErrorsAndTheirTexts)
{
    CColumnManager model = standardColumns();
    const std::string before = recordOf(model);

    // The caption alone must be unique; another property name or flag does not make the column a
    // new one.
    EXPECT_EQ(errorOf<std::logic_error>([&] { model.createColumn("Name", "Description", false); }), kCreateError);
    EXPECT_EQ(recordOf(model), before);

    EXPECT_EQ(model.findColumn("ID"), 0);
    EXPECT_EQ(model.findColumn("Unit"), 4);
    // Lookup wants the exact caption: neither another case nor a leading part such as "Setup"
    // matches.
    EXPECT_EQ(errorOf<std::logic_error>([&] { model.findColumn("id"); }), kFindError);
    EXPECT_EQ(errorOf<std::logic_error>([&] { model.findColumn("Setup"); }), kFindError);
    EXPECT_EQ(errorOf<std::logic_error>([&] { model.hideColumn("UNIT"); }), kFindError);

    std::string caption = "unchanged";
    std::string propertyName = "unchanged";
    bool visible = true;
    EXPECT_THROW(model.getColumn(5, caption, propertyName, visible), std::out_of_range);
    EXPECT_EQ(caption, "unchanged");
    model.getColumn(3, caption, propertyName, visible);
    EXPECT_EQ(caption, "Factory Setup");
    EXPECT_EQ(propertyName, "Factory Setup");
    EXPECT_FALSE(visible);
    EXPECT_EQ(recordOf(model), before);
}

TEST(ColumnManager, GridChangesMarkTheDocumentModelBuildingDoesNot)
{
    struct Case {
        const char* what;
        std::function<void(CColumnManager&)> change;
        int marks;
    };
    const CColumnManager other = pqrs();
    // A bad index marks before it throws, but an unknown caption fails in the lookup and leaves no
    // mark. Hiding a column that is already hidden still marks.
    const std::vector<Case> cases = {
        {"move", [](CColumnManager& m) { m.moveColumn(0, 1); }, 1},
        {"show", [](CColumnManager& m) { m.setColumnVisible(3, true); }, 1},
        {"hide", [](CColumnManager& m) { m.setColumnVisible(0, false); }, 1},
        {"hideColumn of a shown column", [](CColumnManager& m) { m.hideColumn("Unit"); }, 1},
        {"hideColumn of a hidden column", [](CColumnManager& m) { m.hideColumn("Factory Setup"); }, 1},
        {"show past the end", [](CColumnManager& m) { EXPECT_THROW(m.setColumnVisible(5, true), std::out_of_range); },
         1},
        {"hideColumn of an unknown caption",
         [](CColumnManager& m) { EXPECT_THROW(m.hideColumn("Min"), std::logic_error); }, 0},
        {"create", [](CColumnManager& m) { m.createColumn("Min", "Min", true); }, 0},
        {"assign", [&other](CColumnManager& m) { m.assign(other); }, 0},
        {"clear", [](CColumnManager& m) { m.clear(); }, 0},
        {"load", [](CColumnManager& m) { loadRecord(m, "1\tMax\tMax\t1\t"); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CColumnManager model = standardColumns();
        DocumentModifiedRecorder recorder;
        c.change(model);
        EXPECT_EQ(recorder.marks(), c.marks);
    }
}

TEST(ColumnManager, ShowAndHideChangeOnlyTheFlag)
{
    CColumnManager model = standardColumns();
    EXPECT_EQ(model.getVisibleColumnCount(), 4);
    model.setColumnVisible(3, true);
    EXPECT_EQ(model.getVisibleColumnCount(), 5);
    model.hideColumn("Name");
    // Hiding twice must leave the column hidden, not toggle it back.
    model.hideColumn("Name");
    EXPECT_EQ(columnsOf(model), (std::vector<std::string>{"ID/ID/1", "Name/Name/0", "Setup 1/Setup 1/1",
                                                          "Factory Setup/Factory Setup/1", "Unit/Unit/1"}));
    EXPECT_EQ(model.getVisibleColumnCount(), 4);
}

TEST(ColumnManager, AssignCopiesEveryColumnInOrderAndReplacesTheOld)
{
    CColumnManager model = pqrs();
    const CColumnManager source = standardColumns();
    model.assign(source);
    EXPECT_EQ(columnsOf(model), columnsOf(source));

    // Assigning a model to itself keeps its columns.
    model.assign(model);
    // An assign that emptied the target before reading the source would have nothing left to copy
    // here.
    EXPECT_EQ(columnsOf(model), columnsOf(source));
}

TEST(ColumnManager, AssignFromALoadedModelWithADuplicateCaptionStopsAtTheSecond)
{
    const CColumnManager loaded = modelOf("4\tID\tID\t1\tName\tName\t1\tID\tSetup 1\t0\tUnit\tUnit\t1\t");
    // Load takes the record as it stands; lookups find the first of the two.
    EXPECT_EQ(loaded.getColumnCount(), 4);
    EXPECT_EQ(loaded.findColumn("ID"), 0);

    CColumnManager model = pqrs();
    EXPECT_EQ(errorOf<std::logic_error>([&] { model.assign(loaded); }), kCreateError);
    // Unlike load(), assign() is not all or nothing: the old columns are gone, the two before the
    // duplicate are in, and Unit is never reached.
    EXPECT_EQ(columnsOf(model), (std::vector<std::string>{"ID/ID/1", "Name/Name/1"}));
}

TEST(ColumnManager, ClearEmptiesTheModel)
{
    CColumnManager model = standardColumns();
    model.clear();
    EXPECT_EQ(model.getColumnCount(), 0);
    EXPECT_EQ(model.getVisibleColumnCount(), 0);
    EXPECT_EQ(recordOf(model), "0\t");
    model.createColumn("ID", "ID", true); // the old captions are gone
    EXPECT_EQ(model.getColumnCount(), 1);
}

} // namespace

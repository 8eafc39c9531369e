/*
 * Builds parameters and grids in memory and checks what a copy takes from a grid selection, what a
 * paste writes into a target parameter, and who owns the copied data meanwhile. Selected cells
 * become entries in a container, each with a snapshot of a parameter and the setups chosen for it;
 * the paste then moves values from a source to a target through a map of setup numbers. The
 * helpers at the top give each value a text that tells where it came from, so a wrong source shows
 * in the failed comparison. The clipboard tests use a container that logs its own destruction.
 */
#include <gtest/gtest.h>

#include <locale>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "application_locale.h"
#include "copy_paste_clipboard.h"
#include "copy_paste_parameter_container.h"
#include "parameter.h"
#include "property_enumerated_string_value.h"
#include "property_float_value.h"
#include "property_double_value.h"
#include "property_int_value.h"
#include "property_parameter_value.h"
#include "property_string_value.h"
#include "setup_value_paste.h"
#include "table_grid_selection.h"

namespace {

using gui::CCopyPasteParameterContainer;
using gui::CCopyPasteParameterEntry;
using gui::CParameter;
using gui::CProperty;
using gui::CPropertyIntValue;
using gui::CPropertyStringValue;
using gui::IParameter;
using project_test::TableGridSelection;

CProperty text(const std::string& name, const std::string& value)
{
    return CProperty(name, std::make_unique<CPropertyStringValue>(value, 0, 32), 1, true);
}

// A parameter whose setup values name it and the setup: "100/s1".
CParameter parameter(const std::string& id, bool hasSetups = true)
{
    // hasSetups goes to the constructor and nowhere else: the loop adds Setup 1 to Setup 4 either
    // way. So parameter("full", false) also has four setup properties, and a test can look at each
    // one after a paste.
    CParameter p(1, hasSetups, CParameter::kReadWrite);
    p.addProperty(text("ID", id));
    p.addProperty(text("Name", "name of " + id));
    for (int setup = 1; setup <= 4; ++setup)
        p.addProperty(text("Setup " + std::to_string(setup), id + "/s" + std::to_string(setup)));
    p.addProperty(text("Factory Setup", id + "/factory"));
    return p;
}

// Gives the text under the application's locale, which for a number may be rounded: 1e-7 reads
// "0.000000" further down. A test that needs the exact number calls getDouble() instead.
std::string valueOf(IParameter& p, const std::string& property)
{
    return p.getProperty(property, gui::applicationLocale()).getString();
}

// Three rows of a grid whose columns are ID, Name, Setup 1, Setup 2,
// Factory Setup and Unit, and the folder's parameters behind them.
class GridCopy : public ::testing::Test {
protected:
    // Row 0 holds the headings, so row 1 is parameter 100, row 2 is 200 and row 3 is 300. Columns
    // count from 0: Setup 1 is column 2 and Setup 2 is column 3.
    GridCopy()
        : grid_({{"ID", "Name", "Setup 1", "Setup 2", "Factory Setup", "Unit"},
                 {"100", "name of 100", "100/s1", "100/s2", "100/factory", ""},
                 {"200", "name of 200", "200/s1", "200/s2", "200/factory", ""},
                 {"300", "name of 300", "300/s1", "300/s2", "300/factory", ""}})
    {
        for (const char* id : {"100", "200", "300"})
            parameters_.emplace(id, parameter(id));
    }

    // "ID:setups" per entry, in order: "200:1,2".
    std::vector<std::string> copy()
    {
        // The row map of the grid: each row's parameter by its ID; a row of
        // an ID without one stands for a meter that is gone.
        container_.addGridSelection(grid_, [this](int row) -> CParameter* {
            // The ID is read from column 0 of the row, so a test that swaps the grid must keep the
            // ID there. The pointer handed out leads into parameters_, and a std::map does not
            // move its elements when others are added.
            const auto found = parameters_.find(grid_.getCellText(row, 0));
            return found == parameters_.end() ? nullptr : &found->second;
        });
        std::vector<std::string> out;
        for (CCopyPasteParameterEntry& entry : container_.getEntries()) {
            std::string line = valueOf(entry.getParameter(), "ID") + ":";
            // A comma follows each setup except the last, which rbegin() finds: setups 1 and 2 of
            // parameter 100 give "100:1,2". An entry with no setup would show as "100:" and so
            // could not pass unnoticed.
            for (const int setup : entry.getSetups())
                line += std::to_string(setup) + (setup == *entry.getSetups().rbegin() ? "" : ",");
            out.push_back(line);
        }
        return out;
    }

    TableGridSelection grid_;
    std::map<std::string, CParameter> parameters_;
    CCopyPasteParameterContainer container_;
};

TEST_F(GridCopy, OnlyIdAndNameSelectedCopiesNothing)
{
    // Two cells are selected here, so the result does not rest on the rule for a single cell;
    // neither column belongs to a setup.
    grid_.select(2, 0);
    grid_.select(2, 1);
    EXPECT_TRUE(copy().empty());
}

TEST_F(GridCopy, OneSetupCellCopiesThatSetupWithTheRowsValues)
{
    // Row 2 is parameter 200 and column 2 is Setup 1, hence the expected "200:1".
    grid_.select(2, 2);
    EXPECT_EQ(copy(), std::vector<std::string>{"200:1"});
    // The reference leads into the container's entry, not into parameters_, so the last check
    // reads the copy after the original was changed.
    CParameter& copied = container_.getEntries().front().getParameter();
    EXPECT_EQ(valueOf(copied, "Setup 1"), "200/s1");
    EXPECT_EQ(valueOf(copied, "Name"), "name of 200");
    // The entry is a snapshot: a later change of the row's parameter does not reach it.
    parameters_.at("200").getProperty("Setup 1", gui::applicationLocale()).setString("changed");
    EXPECT_EQ(valueOf(copied, "Setup 1"), "200/s1");
}

TEST_F(GridCopy, SingleCellOutsideTheSetupColumnsCopiesNothing)
{
    // Taken before anything is selected. Putting it back in each pass leaves exactly one selected
    // cell; without that the second pass would already hold two and no longer test a single cell.
    const TableGridSelection unselected = grid_;
    // Columns 2 and 3 are left out because they are the setup columns; 4 is Factory Setup and 5 is
    // Unit.
    for (const int column : {0, 1, 4, 5}) {
        SCOPED_TRACE(column);
        grid_ = unselected;
        grid_.select(1, column);
        EXPECT_TRUE(copy().empty());
    }
}

TEST_F(GridCopy, SeveralRowsCopyTheirOwnSelectedSetups)
{
    // The heading row and a ragged selection: row 2 has only its Setup 2 cell.
    for (const int column : {0, 1, 2, 3, 4})
        grid_.select(0, column);
    // Columns 0 and 1 add nothing, 2 and 3 give setups 1 and 2, so this row becomes "100:1,2".
    for (const int column : {0, 1, 2, 3})
        grid_.select(1, column);
    grid_.select(2, 3);
    for (const int column : {2, 3, 4, 5})
        grid_.select(3, column);
    // Three entries for four selected rows: the heading row gives none although its setup cells
    // are selected. In row 3, columns 4 and 5 are selected too and add no setup to "300:1,2".
    EXPECT_EQ(copy(), (std::vector<std::string>{"100:1,2", "200:2", "300:1,2"}));
}

TEST_F(GridCopy, ARowWithoutAParameterCopiesNothingAndTheOthersGoOn)
{
    // No parameter has the ID 999, so the row lookup returns null for row 2. The cells below Setup
    // 1 are empty, yet rows 1 and 3 are copied: the selection decides which setup is taken, not
    // the text in the cell.
    grid_ = TableGridSelection({{"ID", "Name", "Setup 1"}, {"100", "", ""}, {"999", "", ""}, {"300", "", ""}});
    for (const int row : {1, 2, 3})
        grid_.select(row, 2);
    EXPECT_EQ(copy(), (std::vector<std::string>{"100:1", "300:1"}));
}

TEST(SetupValuePaste, PerSetupTargetTakesTheCopiedSetupsOnly)
{
    CParameter source = parameter("100");
    CParameter target = parameter("target");
    // Setups 1 and 3 are copied and the map sends each to its own number, so "100/s1" and "100/s3"
    // arrive while setups 2 and 4 and the factory value keep the target's own texts.
    gui::pasteSetupValues(gui::identitySetupMap(), {1, 3}, source, target, gui::applicationLocale());
    EXPECT_EQ(valueOf(target, "Setup 1"), "100/s1");
    EXPECT_EQ(valueOf(target, "Setup 2"), "target/s2");
    EXPECT_EQ(valueOf(target, "Setup 3"), "100/s3");
    EXPECT_EQ(valueOf(target, "Setup 4"), "target/s4");
    EXPECT_EQ(valueOf(target, "Factory Setup"), "target/factory");
}

TEST(SetupValuePaste, TargetWithoutPerSetupValuesTakesTheTextInEverySetupItHas)
{
    CParameter source = parameter("100");
    CParameter full = parameter("full", false);
    // One copied setup is enough to fill all four: "100/s2" is expected in each of them, not just
    // in Setup 2.
    gui::pasteSetupValues(gui::identitySetupMap(), {2}, source, full, gui::applicationLocale());
    for (const char* setup : {"Setup 1", "Setup 2", "Setup 3", "Setup 4"})
        EXPECT_EQ(valueOf(full, setup), "100/s2") << setup;

    // Only "Setup 1" and "Setup 3": those two are set, the missing ones are no error.
    CParameter sparse(1, false, CParameter::kReadWrite);
    sparse.addProperty(text("ID", "sparse"));
    sparse.addProperty(text("Setup 1", "old"));
    sparse.addProperty(text("Setup 3", "old"));
    // The copied setup is 4, which this target does not have. Its text still goes into the two
    // setups that exist.
    gui::pasteSetupValues(gui::identitySetupMap(), {4}, source, sparse, gui::applicationLocale());
    EXPECT_EQ(valueOf(sparse, "Setup 1"), "100/s4");
    EXPECT_EQ(valueOf(sparse, "Setup 3"), "100/s4");
    // ID, Setup 1 and Setup 3, as before: the paste creates no property for a setup the target
    // lacks.
    EXPECT_EQ(sparse.getProperties().size(), 3u);
}

// Each copied number goes in whole, also where a cell shows it rounded
// ("0.000000"), into every setup of a target without per-setup values.
TEST(SetupValuePaste, EverySetupTakesTheCopiedNumberItselfNotItsShownText)
{
    const auto doubleValue = [](double number) {
        return std::make_unique<gui::CPropertyDoubleValue>(number, gui::applicationLocale(), 6, 1.0);
    };
    CParameter source(1, true, CParameter::kReadWrite);
    source.addProperty(CProperty("Setup 1", doubleValue(1e-7), 1, true));
    source.addProperty(CProperty("Setup 2", doubleValue(1.23456789), 1, true));
    // The premise of the test: the shown text has lost the number. If it still carried all digits,
    // a paste by way of the text could pass as well.
    ASSERT_EQ(valueOf(source, "Setup 1"), "0.000000");
    CParameter shared(1, false, CParameter::kReadWrite);
    // The start value 5 differs from both copied numbers, so a setup that the paste skipped would
    // show.
    for (int setup = 1; setup <= 4; ++setup)
        shared.addProperty(CProperty("Setup " + std::to_string(setup), doubleValue(5), 1, true));

    for (const auto& [copied, number] : {std::pair{1, 1e-7}, std::pair{2, 1.23456789}}) {
        SCOPED_TRACE("Setup " + std::to_string(copied) + " copied");
        gui::pasteSetupValues(gui::identitySetupMap(), {copied}, source, shared, gui::applicationLocale());
        // EXPECT_EQ compares doubles exactly, without tolerance. A number that had gone through
        // six shown decimals would come back as 1.234568 and fail against 1.23456789.
        for (int setup = 1; setup <= 4; ++setup)
            EXPECT_EQ(shared.getProperty("Setup " + std::to_string(setup), gui::applicationLocale()).getDouble(),
                      number)
                << "Setup " << setup;
    }
}

TEST(SetupValuePaste, ValueRefusedByItsLimitsStopsThePasteAndKeepsEarlierValues)
{
    CParameter source(1, true, CParameter::kReadWrite);
    source.addProperty(CProperty("Setup 1", std::make_unique<CPropertyIntValue>(5), 1, true));
    source.addProperty(CProperty("Setup 2", std::make_unique<CPropertyIntValue>(500), 1, true));
    source.addProperty(CProperty("Setup 3", std::make_unique<CPropertyIntValue>(7), 1, true));
    CParameter target(1, true, CParameter::kReadWrite);
    // Each target value starts at 1 and allows 0 to 100. Of the copied numbers 5 and 7 fit and 500
    // does not, so the refusal falls on the middle setup and leaves one on either side to look at.
    for (const char* setup : {"Setup 1", "Setup 2", "Setup 3"})
        target.addProperty(CProperty(setup, std::make_unique<CPropertyIntValue>(1, 0, 100), 1, true));

    try {
        gui::pasteSetupValues(gui::identitySetupMap(), {1, 2, 3}, source, target, gui::applicationLocale());
        // Records a failure without leaving the test, so the checks of the target's values below
        // still run.
        ADD_FAILURE() << "the paste did not stop";
    } catch (const gui::CSetupValueRefused& refused) {
        EXPECT_EQ(refused.refusal().setup, 2);
        EXPECT_EQ(refused.refusal().text, "500");
        EXPECT_EQ(refused.refusal().reason, "Enter number between Max and Min limit.\n0 to 100");
    }
    // Setup 1 went in before the refusal; Setup 3, after it, was never reached;
    // the refused Setup 2 keeps its value.
    EXPECT_EQ(valueOf(target, "Setup 1"), "5");
    EXPECT_EQ(valueOf(target, "Setup 2"), "1");
    EXPECT_EQ(valueOf(target, "Setup 3"), "1");
}

TEST(SetupValuePaste, ATextTheValueItselfRefusesIsReportedAsSuch)
{
    // The check leaves enumerations to the value; "Sideways" is none of its items.
    CParameter source(1, true, CParameter::kReadWrite);
    source.addProperty(CProperty("Setup 1", std::make_unique<gui::CPropertyStringValue>("Sideways", 0, 20), 1, true));
    CParameter target(1, true, CParameter::kReadWrite);
    // The enumeration starts at item 0, "Forward", which is the text the last check expects to
    // find unchanged.
    auto direction = std::make_unique<gui::CPropertyEnumeratedStringValue>(0);
    direction->addItem(gui::CPropertyEnumeratedStringValueItem(0, "Forward"));
    direction->addItem(gui::CPropertyEnumeratedStringValueItem(1, "Reverse"));
    target.addProperty(CProperty("Setup 1", std::move(direction), 1, true));

    // Unlike pasteSetupValues(), which throws CSetupValueRefused, this call hands the refusal back
    // in its result, next to the values that went in.
    const gui::SetupPasteOutcome outcome =
        gui::tryPasteSetupValues(gui::identitySetupMap(), {1}, source, target, gui::applicationLocale());
    ASSERT_TRUE(outcome.refusal.has_value());
    EXPECT_EQ(outcome.refusal->text, "Sideways");
    EXPECT_EQ(outcome.refusal->reason, "Error setting value!");
    EXPECT_TRUE(outcome.values.empty());
    EXPECT_EQ(valueOf(target, "Setup 1"), "Forward");
}

TEST(SetupValuePaste, ALimitThatCannotBeReadRefusesTheValueAndSaysWhy)
{
    CParameter source(1, true, CParameter::kReadWrite);
    source.addProperty(CProperty("Setup 1", std::make_unique<gui::CPropertyStringValue>("2.5", 0, 20), 1, true));
    CParameter target(1, true, CParameter::kReadWrite);
    // A minimum linked to another parameter's value that was never bound.
    auto unbound = std::make_shared<gui::CPropertyParameterValue>();
    target.addProperty(CProperty("Setup 1",
                                 std::make_unique<gui::CPropertyFloatValue>(1.5F, unbound, nullptr, nullptr, nullptr, 3,
                                                                            gui::applicationLocale()),
                                 1, true));

    const gui::SetupPasteOutcome outcome =
        gui::tryPasteSetupValues(gui::identitySetupMap(), {1}, source, target, gui::applicationLocale());
    ASSERT_TRUE(outcome.refusal.has_value());
    EXPECT_EQ(outcome.refusal->text, "2.5");
    // Only the presence of a reason is checked, not its wording. The old 1.5 must remain, so a
    // minimum that cannot be read does not count as no minimum.
    EXPECT_FALSE(outcome.refusal->reason.empty());
    EXPECT_EQ(valueOf(target, "Setup 1"), "1.5");
}

// A parameter that keeps one value for all setups, from an older project in
// which its setups kept limits of their own: one setup that refuses the
// pasted number refuses it for all, and none changes.
TEST(SetupValuePaste, ANumberOneSharedSetupRefusesGoesIntoNoSetup)
{
    CParameter source(1, true, CParameter::kReadWrite);
    source.addProperty(CProperty("Setup 1", std::make_unique<CPropertyIntValue>(20), 1, true));
    source.addProperty(CProperty("Setup 2", std::make_unique<CPropertyIntValue>(7), 1, true));
    CParameter shared(1, false, CParameter::kReadWrite);
    // Setup 3 allows 1 to 10 and the others 1 to 30. The copied 20 therefore fits three setups and
    // fails in one.
    for (int setup = 1; setup <= 4; ++setup)
        shared.addProperty(CProperty("Setup " + std::to_string(setup),
                                     std::make_unique<CPropertyIntValue>(4, 1, setup == 3 ? 10 : 30), 1, true));
    shared.setSynchronized(true);

    const gui::SetupPasteOutcome refused =
        gui::tryPasteSetupValues(gui::identitySetupMap(), {1}, source, shared, gui::applicationLocale());
    ASSERT_TRUE(refused.refusal.has_value());
    // The refusal names the target's setup that said no, 3, and not the copied setup, 1.
    EXPECT_EQ(refused.refusal->setup, 3);
    EXPECT_EQ(refused.refusal->text, "20");
    EXPECT_EQ(refused.refusal->reason, "Enter number between Max and Min limit.\n1 to 10");
    EXPECT_TRUE(refused.values.empty());
    // Setups 1 and 2 come before 3 and would have accepted 20. That they still hold 4 shows that
    // all setups must agree before the first is changed, unlike a target with values per setup,
    // which keeps those written before the refusal.
    for (int setup = 1; setup <= 4; ++setup)
        EXPECT_EQ(valueOf(shared, "Setup " + std::to_string(setup)), "4") << "Setup " << setup;
    EXPECT_TRUE(shared.isSynchronized()) << "nothing changed";

    const gui::SetupPasteOutcome taken =
        gui::tryPasteSetupValues(gui::identitySetupMap(), {2}, source, shared, gui::applicationLocale());
    EXPECT_FALSE(taken.refusal.has_value());
    // One copied value counts four times, once for each setup it was written to; 7 lies within 1
    // to 10 as well as 1 to 30.
    EXPECT_EQ(taken.values.size(), 4u);
    for (int setup = 1; setup <= 4; ++setup)
        EXPECT_EQ(valueOf(shared, "Setup " + std::to_string(setup)), "7") << "Setup " << setup;
    EXPECT_FALSE(shared.isSynchronized());
}

// A paste is an edit: a value it changes is out of step with the meter until
// it is written; a value it leaves as it was keeps the parameter's state.
TEST(SetupValuePaste, AChangedValueIsOutOfStepAndAnUnchangedOneKeepsItsState)
{
    struct Case {
        const char* name;
        bool hasSetups;
        const char* pasted;
        bool inStepAfter;
    };
    for (const Case& test : {Case{"per setup, changed", true, "9", false}, Case{"per setup, same", true, "4", true},
                             Case{"shared, changed", false, "9", false}, Case{"shared, same", false, "4", true}}) {
        SCOPED_TRACE(test.name);
        CParameter source(1, true, CParameter::kReadWrite);
        // The source holds text and the target integers, so the paste has to compare "4" with 4 as
        // equal for the unchanged cases to keep their state.
        source.addProperty(text("Setup 1", test.pasted));
        CParameter target(1, test.hasSetups, CParameter::kReadWrite);
        for (int setup = 1; setup <= 4; ++setup)
            target.addProperty(
                CProperty("Setup " + std::to_string(setup), std::make_unique<CPropertyIntValue>(4, 0, 30), 1, true));
        // Set after the last property is added, so the parameter is in step when the paste begins,
        // whatever adding did to the flag.
        target.setSynchronized(true);
        gui::pasteSetupValues(gui::identitySetupMap(), {1}, source, target, gui::applicationLocale());
        EXPECT_EQ(valueOf(target, "Setup 1"), test.pasted);
        EXPECT_EQ(target.isSynchronized(), test.inStepAfter);
    }
}

TEST(SetupValuePaste, SetupMapRedirectsAndSkipsUnmappedSetups)
{
    CParameter source = parameter("100");
    CParameter target = parameter("target");
    // The map leads from the copied setup to the target's: 1 goes to 4. Setup 2 is copied too but
    // has no entry, so it is passed over without an exception.
    gui::pasteSetupValues({{1, 4}}, {1, 2}, source, target, gui::applicationLocale());
    EXPECT_EQ(valueOf(target, "Setup 4"), "100/s1");
    EXPECT_EQ(valueOf(target, "Setup 1"), "target/s1");
    EXPECT_EQ(valueOf(target, "Setup 2"), "target/s2");
    EXPECT_EQ(gui::identitySetupMap(), (std::map<int, int>{{1, 1}, {2, 2}, {3, 3}, {4, 4}}));
}

// A container that reports its destruction.
class TracedContainer : public ICopyPasteContainer {
public:
    // Keeps a reference to the log and writes to it on destruction, so the log must outlive the
    // container. The tests declare the log before the clipboard for this reason, since locals are
    // destroyed in reverse order.
    explicit TracedContainer(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    ~TracedContainer() override { log_.push_back(name_ + " destroyed"); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

TEST(CopyPasteClipboard, CopyReplacesTheContainerAndDestroysTheOldOne)
{
    std::vector<std::string> log;
    gui::CCopyPasteClipboard clipboard;
    EXPECT_EQ(clipboard.getContainer(), nullptr);

    auto first = std::make_unique<TracedContainer>(log, "first");
    // Noted before the move, because afterwards the unique_ptr is empty and the address could not
    // be compared.
    ICopyPasteContainer* const firstAddress = first.get();
    clipboard.replace(std::move(first));
    EXPECT_EQ(clipboard.getContainer(), firstAddress);
    EXPECT_TRUE(log.empty());

    auto second = std::make_unique<CCopyPasteParameterContainer>();
    second->addEntry(CCopyPasteParameterEntry(parameter("100")));
    clipboard.replace(std::move(second));
    EXPECT_EQ(log, std::vector<std::string>{"first destroyed"});
    // A paste tells the kinds apart by the container's class.
    EXPECT_EQ(dynamic_cast<TracedContainer*>(clipboard.getContainer()), nullptr);
    auto* parameters = dynamic_cast<CCopyPasteParameterContainer*>(clipboard.getContainer());
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(parameters->getEntries().size(), 1u);

    // This destroys the parameter container, which logs nothing. The next line of the log
    // therefore comes from clear().
    clipboard.replace(std::make_unique<TracedContainer>(log, "third"));
    clipboard.clear();
    EXPECT_EQ(clipboard.getContainer(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"first destroyed", "third destroyed"}));
}

TEST(CopyPasteClipboard, TheProgramHasOneClipboard)
{
    std::vector<std::string> log;
    gui::copyPasteClipboard().replace(std::make_unique<TracedContainer>(log, "held"));
    EXPECT_EQ(&gui::copyPasteClipboard(), &gui::copyPasteClipboard());
    EXPECT_NE(gui::copyPasteClipboard().getContainer(), nullptr);
    // The program's clipboard outlives this test while the log does not, so it must be emptied
    // here; otherwise the container would later write to a log that is gone.
    gui::copyPasteClipboard().clear();
    EXPECT_EQ(log, std::vector<std::string>{"held destroyed"});
}

} // namespace

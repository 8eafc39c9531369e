// The project and custom parameter grids without a meter: their command
// states, context menus, the Filter command, editing into the project,
// Delete in a custom folder and the Customize Columns dialog, driven through
// real widgets offscreen.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "application_locale.h"
#include "column_dialog.h"
#include "command_ids.h"
#include "command_router.h"
#include "copy_paste_clipboard.h"
#include "custom_parameter_folder.h"
#include "custom_parameter_folder_window.h"
#include "document_modified_recorder.h"
#include "grid_context_menu.h"
#include "gui_test_helpers.h"
#include "message_service.h"
#include "meter_test_support.h"
#include "parameter.h"
#include "parameter_proxy.h"
#include "project_parameter_folder_window.h"
#include "property.h"
#include "property_double_value.h"
#include "property_float_value.h"
#include "property_int_value.h"
#include "property_string_value.h"
#include "scripted_message_service.h"

namespace {

using gui::CommandId;
namespace cmd = gui::cmd;

// Exercises the parameter grids and the column dialog through real mouse and key events, with a
// project but no meter behind them. The fixture builds a project with one meter and shows its full
// parameter list; makeGrid() adds further windows and points the command router at the newest one.
// Message boxes go to a scripted service that answers Ok and keeps the texts, and a recorder
// counts how often the document is marked as modified. Typical tests act on a cell or menu and
// then compare the project's property, the cell text, the boxes and the marks. Grid rows count the
// heading as row 0, while the Qt model starts at the first parameter.
const std::string kMeterPath = "\\root\\Project\\Meter 1";
const std::string kAllParameters = kMeterPath + "\\All Parameters";

/// Opens the in-place editor of a cell with a double click; null when none
/// opened.
QLineEdit* openEditor(gui::CTransferGridWindow& window, int r, int c)
{
    // An editor closed earlier waits for deferred deletion. Deleting it now keeps the search below
    // from meeting it again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Grid row r is model row r - 1, because the model does not count the heading as a row.
    const QPoint centre = window.visualRect(window.model()->index(r - 1, c)).center();
    QTest::mouseClick(window.viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(window.viewport(), Qt::LeftButton, {}, centre);
    // In-place editors are children of the viewport, and a hidden one does not count as open.
    for (QLineEdit* editor : window.viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

// Separators have no caption, so they become "-" and the expected menus can be written as plain
// lists.
std::string captionOf(const QAction* action)
{
    return action->isSeparator() ? std::string("-") : action->text().toStdString();
}

// Owns the project, the router and the windows of a test. The windows refer to the other two, so
// they are declared after them and TearDown destroys them first.
class GridWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        messages = std::make_shared<testing_support::CScriptedMessageService>();
        // Answers every box at once, so an error box cannot block a test; the texts stay available
        // in shown().
        messages->answerAll(gui::MessageAnswer::Ok);
        gui::setMessageService(messages);
        meter = &project.addMeter("\\root\\Project", "Meter 1", "korrin_mf32_v206.dsc");
        folder = &project.parameterFolder(kAllParameters);
        grid = makeGrid<gui::CProjectParameterFolderWindow>(*folder);
    }

    void TearDown() override
    {
        // A test that stops at a failed assertion can leave its context menu open, and the menu
        // belongs to a grid about to be destroyed.
        if (auto* popup = QApplication::activePopupWidget())
            popup->close();
        grids.clear();
        gui::setMessageService(nullptr);
    }

    // Builds a window, shows it and makes it the router's only target. From then on router
    // commands and enabled() refer to this window and no longer to the one created before it.
    template <class Window>
    Window* makeGrid(gui::IFolder& shown)
    {
        auto window = std::make_unique<Window>();
        window->createView(nullptr, &shown);
        window->refreshView();
        // Large enough for the cells the tests click to lie inside the viewport.
        window->resize(900, 500);
        window->setCommandRouter(&router);
        window->show();
        // Moving the unique_ptr into the list does not move the window, so this pointer stays
        // valid until TearDown clears the list.
        Window* raw = window.get();
        grids.push_back(std::move(window));
        router.setTargets({raw});
        return raw;
    }

    gui::CCustomParameterFolder& addCustomFolder(const std::string& name)
    {
        auto* created = meter->createChild(typeid(gui::CCustomParameterFolder), name);
        // The cast to a reference throws if the meter created another kind of folder, so a wrong
        // class cannot slip through as null.
        return dynamic_cast<gui::CCustomParameterFolder&>(*created);
    }

    int row(gui::CTransferGridWindow& window, const std::string& id) const
    {
        const int found = window.findRowById(id);
        // Row 0 is the heading, so a found parameter has a row of at least 1.
        EXPECT_GT(found, 0) << "no row " << id;
        return found;
    }
    // Searches by heading because the column order can change. A missing heading fails the test
    // and yields -1.
    int column(gui::CTransferGridWindow& window, const std::string& caption) const
    {
        for (int c = 0; c < window.gridColumnCount(); ++c) {
            if (window.getHeadingText(c) == caption)
                return c;
        }
        ADD_FAILURE() << "no column " << caption;
        return -1;
    }
    QPoint cellCentre(gui::CTransferGridWindow& window, int r, int c) const
    {
        return window.visualRect(window.model()->index(r - 1, c)).center();
    }
    void click(gui::CTransferGridWindow& window, int r, int c, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(window.viewport(), Qt::LeftButton, modifiers, cellCentre(window, r, c));
    }
    // Returns the menu that opened, or null when none did. The caller has to close it before
    // opening another.
    QMenu* rightClickCell(gui::CTransferGridWindow& window, int r, int c)
    {
        QTest::mouseClick(window.viewport(), Qt::RightButton, {}, cellCentre(window, r, c));
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    QMenu* rightClickHeader(gui::CTransferGridWindow& window, int c)
    {
        QHeaderView* header = window.horizontalHeader();
        // The middle of the section, away from its edges, where a press would be taken as resizing
        // the column.
        const QPoint point(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::RightButton, {}, point);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // Refreshes the states first; an action would otherwise still show the state of an earlier
    // selection.
    bool enabled(CommandId id)
    {
        router.updateActions();
        return router.action(id)->isEnabled();
    }

    std::shared_ptr<testing_support::CScriptedMessageService> messages;
    project_test::MeterProject project;
    gui::CProjectDriveFolder* meter = nullptr;
    gui::CProjectParameterFolder* folder = nullptr;
    gui::CCommandRouter router;
    // Held by the common base class, so project and custom grids fit in one list.
    std::vector<std::unique_ptr<gui::CTransferGridWindow>> grids;
    gui::CProjectParameterFolderWindow* grid = nullptr;
};

// Read and Write are enabled as soon as one selected cell lies in a setup column. Cells in Name,
// ID or Unit neither enable nor block them, and a read-only parameter counts like any other.
TEST_F(GridWindowTest, ReadAndWriteSelectedFollowTheSelection)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> cells; // ID, column caption
        bool enabled;
    };
    const std::vector<Case> cases = {
        {"nothing selected", {}, false},
        {"a Name cell", {{"22", "Name"}}, false},
        {"an ID cell", {{"22", "ID"}}, false},
        {"a Setup 1 cell", {{"22", "Setup 1"}}, true},
        {"a Unit cell", {{"22", "Unit"}}, false},
        {"Name and Unit", {{"22", "Name"}, {"41", "Unit"}}, false},
        {"ID and Setup 1 of one row", {{"22", "ID"}, {"22", "Setup 1"}}, true},
        {"Setup 1 of a read-only row", {{"1", "Setup 1"}}, true},
    };
    for (const Case& test : cases) {
        // The cells of a case are added to the selection one by one, so the previous case has to
        // be cleared first.
        grid->clearSelection();
        for (const auto& [id, caption] : test.cells)
            grid->selectCell(row(*grid, id), column(*grid, caption), true);
        EXPECT_EQ(enabled(cmd::kReadSelectedParams), test.enabled) << test.name;
        EXPECT_EQ(enabled(cmd::kWriteSelectedParams), test.enabled) << test.name;
        // The window's own answer has to agree with the router's action.
        EXPECT_EQ(grid->onUpdateReadWriteSelected(), test.enabled) << test.name;
    }
}

TEST_F(GridWindowTest, TheMenusHoldTheRoutersCommandsInOrder)
{
    std::unique_ptr<QMenu> header(gui::makeGridContextMenu(gui::kGridHeaderMenu, router, nullptr));
    std::unique_ptr<QMenu> cell(gui::makeGridContextMenu(gui::kGridCellMenu, router, nullptr));
    ASSERT_TRUE(header && cell);
    // A number that names no menu gives null, not an empty menu.
    EXPECT_EQ(gui::makeGridContextMenu(211, router, nullptr), nullptr);
    // Command 0 stands for a separator in these tables; the id and state checks below skip it.
    const std::vector<std::pair<CommandId, std::string>> headerItems = {
        {cmd::kSortAscending, "Sort Ascending"},
        {cmd::kSortDescending, "Sort Descending"},
        {0, "-"},
        {cmd::kReadSelectedParams, "Read Selected Params ..."},
        {cmd::kWriteSelectedParams, "Write Selected Params ..."},
        {0, "-"},
        {cmd::kRemoveColumn, "Remove Column"},
        {cmd::kCustomizeColumns, "Customize Columns ..."},
        {0, "-"},
        {cmd::kFilterParameter, "&Filter Parameter ..."},
    };
    const std::vector<std::pair<CommandId, std::string>> cellItems = {
        {cmd::kReadSelectedParams, "Read Selected Params ..."},
        {cmd::kWriteSelectedParams, "Write Selected Params ..."},
        {cmd::kCopy, "Copy Params"},
        {cmd::kPaste, "Paste Params"},
    };
    for (const auto& [menu, items] :
         {std::make_pair(header.get(), &headerItems), std::make_pair(cell.get(), &cellItems)}) {
        const QList<QAction*> actions = menu->actions();
        // Stops here on a different length, since the loop indexes both lists with the same
        // counter.
        ASSERT_EQ(actions.size(), static_cast<int>(items->size()));
        for (int i = 0; i < actions.size(); ++i) {
            EXPECT_EQ(captionOf(actions[i]), (*items)[i].second);
            if ((*items)[i].first != 0) {
                // The command id travels as a dynamic property of the action. Checking it as well
                // as the caption catches an item wired to the wrong command.
                EXPECT_EQ(actions[i]->property("commandId").toUInt(), (*items)[i].first) << (*items)[i].second;
                EXPECT_EQ(actions[i]->isEnabled(), router.action((*items)[i].first)->isEnabled()) << (*items)[i].second;
            }
        }
    }
}

TEST_F(GridWindowTest, ARightClickOnACellShowsTheCellMenuWithItsStates)
{
    // The left click selects the cell, which is what enables Read and Write in the menu.
    click(*grid, row(*grid, "22"), column(*grid, "Setup 1"));
    QMenu* menu = rightClickCell(*grid, row(*grid, "22"), column(*grid, "Setup 1"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title().toStdString(), "RightParamCol");
    // Collected into one list, so a single comparison covers captions, order and states.
    std::vector<std::pair<std::string, bool>> seen;
    for (QAction* action : menu->actions())
        seen.emplace_back(captionOf(action), action->isEnabled());
    const std::vector<std::pair<std::string, bool>> expected = {{"Read Selected Params ...", true},
                                                                {"Write Selected Params ...", true},
                                                                {"Copy Params", true},
                                                                {"Paste Params", false}};
    EXPECT_EQ(seen, expected);
    testing_support::saveScreenshot(grid, "grid_cells");
    testing_support::saveScreenshot(menu, "grid_cell_menu");
    menu->close();
}

TEST_F(GridWindowTest, ARightClickOnAHeadingSetsTheClickedColumn)
{
    const int unit = column(*grid, "Unit");
    QMenu* menu = rightClickHeader(*grid, unit);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title().toStdString(), "Right Header Context");
    EXPECT_EQ(grid->getClickedColumn(), unit);
    // Captures the menu variable by reference, so after the second right click the same helper
    // looks at the new menu.
    auto stateOf = [&](const std::string& text) {
        for (QAction* action : menu->actions())
            if (action->text().toStdString() == text)
                return action->isEnabled();
        ADD_FAILURE() << "no item " << text;
        return false;
    };
    EXPECT_TRUE(stateOf("Remove Column"));
    EXPECT_TRUE(stateOf("Customize Columns ..."));
    EXPECT_TRUE(stateOf("&Filter Parameter ..."));
    EXPECT_FALSE(stateOf("Sort Ascending")) << "the sort commands have no handler";
    EXPECT_FALSE(stateOf("Sort Descending"));
    menu->close();

    // Column 1 is Name. It cannot be removed, unlike Unit above, so the state of Remove Column
    // depends on which heading was clicked.
    menu = rightClickHeader(*grid, 1);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(grid->getClickedColumn(), 1);
    EXPECT_FALSE(stateOf("Remove Column"));
    menu->close();
}

TEST_F(GridWindowTest, TheContextMenuKeyOpensTheMenuAtTheFocusCell)
{
    // Makes the cell the current one. The key press carries no position, so the menu has to take
    // its place from the current cell.
    click(*grid, row(*grid, "22"), column(*grid, "Setup 1"));
    QTest::keyClick(grid, Qt::Key_Menu);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title().toStdString(), "RightParamCol");
    const QRect cell = grid->visualRect(grid->currentIndex());
    EXPECT_EQ(menu->pos(), grid->viewport()->mapToGlobal(cell.center()));
    menu->close();
}

TEST_F(GridWindowTest, FilterParameterSaysItIsNotProvidedAndOnlyTheProjectGridHasIt)
{
    EXPECT_TRUE(enabled(cmd::kFilterParameter));
    // run() returning true means the command was handled; the handler's whole effect is the box
    // checked below.
    EXPECT_TRUE(router.run(cmd::kFilterParameter));
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text, "void CProjectParameterFolderWindow::onFilterParameter() is not implemented");

    auto& custom = addCustomFolder("Mine");
    // Also retargets the router, so the next check asks the custom grid, which has no handler for
    // the command.
    makeGrid<gui::CCustomParameterFolderWindow>(custom);
    EXPECT_FALSE(enabled(cmd::kFilterParameter));
}

TEST_F(GridWindowTest, AFolderOfAnotherClassIsRefused)
{
    auto& custom = addCustomFolder("Mine");
    struct Case {
        std::unique_ptr<gui::CTransferGridWindow> window;
        gui::IFolder* folder;
    };
    // Filled with push_back because a case owns its window through a unique_ptr, and an
    // initializer list would have to copy it.
    std::vector<Case> cases;
    // A meter, a folder of the other grid's class in both directions, and null are all refused
    // with the same text.
    cases.push_back({std::make_unique<gui::CProjectParameterFolderWindow>(), meter});
    cases.push_back({std::make_unique<gui::CProjectParameterFolderWindow>(), &custom});
    cases.push_back({std::make_unique<gui::CCustomParameterFolderWindow>(), folder});
    cases.push_back({std::make_unique<gui::CCustomParameterFolderWindow>(), nullptr});
    for (auto& test : cases) {
        try {
            test.window->createView(nullptr, test.folder);
            ADD_FAILURE() << "accepted";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), "Invalid folder passed to updateView");
        }
        // The refused folder must not be kept, so a window stays without a folder after the
        // exception.
        EXPECT_EQ(test.window->getFolder(), nullptr);
    }
}

TEST_F(GridWindowTest, AnInlineEditGoesIntoTheDevicesParameterAndEscapeChangesNothing)
{
    // Counts the modified marks set during its lifetime, so work done in SetUp is not included.
    project_test::DocumentModifiedRecorder modified;
    const int r = row(*grid, "22");
    const int c = column(*grid, "Setup 1");
    gui::IParameter& parameter = *meter->findParameterID("22");
    // A copy of the text, taken before the edit, to compare with after Escape.
    const std::string before = parameter.getProperty("Setup 1", gui::applicationLocale()).getString();

    QLineEdit* editor = openEditor(*grid, r, c);
    ASSERT_NE(editor, nullptr) << "no in-place editor";
    editor->selectAll();
    QTest::keyClicks(editor, "29");
    QTest::keyClick(editor, Qt::Key_Escape);
    // A commit would arrive through the event queue, so the queue is emptied before concluding
    // that Escape changed nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(parameter.getProperty("Setup 1", gui::applicationLocale()).getString(), before);
    EXPECT_EQ(modified.marks(), 0);

    editor = openEditor(*grid, r, c);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "17");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits through a queued call
    EXPECT_EQ(parameter.getProperty("Setup 1", gui::applicationLocale()).getString(), "17");
    EXPECT_EQ(grid->getCellText(r, c), "17");
    EXPECT_GT(modified.marks(), 0);

    // The same value again changes nothing.
    const int marks = modified.marks();
    editor = openEditor(*grid, r, c);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "17");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(modified.marks(), marks);
}

/// A parameter that keeps one value for all setups, with "Setup 1" to
/// "Setup 4" and the four setup columns shown.
std::unique_ptr<gui::CParameter> sharedValueParameter()
{
    auto parameter = std::make_unique<gui::CParameter>(1, false, 1);
    // Each call makes a new value object, so the setups do not share storage and a write that
    // misses one of them can be seen.
    auto text = [](const std::string& value) {
        auto property = std::make_unique<gui::CPropertyStringValue>(value, 0, 16);
        return property;
    };
    parameter->addProperty(gui::CProperty("ID", text("500"), 1, true));
    parameter->addProperty(gui::CProperty("Name", text("Tag"), 1, true));
    for (int setup = 1; setup <= 4; ++setup)
        parameter->addProperty(gui::CProperty("Setup " + std::to_string(setup), text("old"), 1, true));
    parameter->addProperty(gui::CProperty("Unit", text(""), 1, true));
    return parameter;
}

// Runs once with the project grid and once with a custom grid. An edit in the Setup 1 column has
// to reach all four setups, including the one whose column is hidden, and the visible setup
// columns have to show it without a refresh.
TEST_F(GridWindowTest, AValueWithoutSetupsGoesIntoEverySetupAndEveryShownSetupColumn)
{
    struct Case {
        bool custom;
    };
    for (const Case& test : {Case{false}, Case{true}}) {
        gui::CParameterFolder* shown = folder;
        if (test.custom)
            shown = &addCustomFolder("Shared");
        auto& columns = shown->getColumnManager();
        columns.createColumn("Setup 2", "Setup 2", true);
        // Hidden on purpose: Setup 3 has to take the value although no visible cell shows it.
        columns.createColumn("Setup 3", "Setup 3", false);
        columns.createColumn("Setup 4", "Setup 4", true);
        // A column whose heading and property differ: it is headed "Factory Setup" but shows the
        // property "Setup 4".
        columns.createColumn("Factory Setup", "Setup 4", true);
        gui::IParameter* parameter = nullptr;
        // findParameterID() throws for an unknown ID. The first pass therefore adds the parameter,
        // and the second finds the same one again.
        try {
            parameter = meter->findParameterID("500");
        } catch (const std::range_error&) {
            meter->addParameter(sharedValueParameter());
            parameter = meter->findParameterID("500");
        }
        ASSERT_NE(parameter, nullptr);
        // The first pass left "new" in all setups; without this reset the second pass would edit
        // to the value already held.
        for (int setup = 1; setup <= 4; ++setup)
            parameter->getProperty("Setup " + std::to_string(setup), std::locale::classic()).setString("old");
        shown->addParameter(std::make_unique<gui::CParameterProxy>(*parameter));
        // The two window classes have no common type for ?: on their own, so one branch is cast to
        // the base class.
        gui::CTransferGridWindow* window =
            test.custom ? static_cast<gui::CTransferGridWindow*>(makeGrid<gui::CCustomParameterFolderWindow>(*shown))
                        : makeGrid<gui::CProjectParameterFolderWindow>(*shown);
        // Created after the folder, columns and parameter are set up, so it counts the edit alone.
        project_test::DocumentModifiedRecorder modified;
        const int r = row(*window, "500");
        // Called directly, without an in-place editor, to test what the window does with a value
        // that was already accepted.
        window->onCellEdited(r, column(*window, "Setup 1"), gui::TypedValue::text("new"));
        for (int setup = 1; setup <= 4; ++setup)
            EXPECT_EQ(parameter->getProperty("Setup " + std::to_string(setup), std::locale::classic()).getString(),
                      "new");
        // Four setups are written, but the edit is marked once.
        EXPECT_EQ(modified.marks(), 1);
        EXPECT_EQ(window->getCellText(r, column(*window, "Setup 2")), "new");
        EXPECT_EQ(window->getCellText(r, column(*window, "Setup 4")), "new");
        // Only the custom grid writes into every column but Unit.
        EXPECT_EQ(window->getCellText(r, column(*window, "Factory Setup")) == "new", test.custom);
        EXPECT_EQ(window->getCellText(r, column(*window, "Unit")), "");

        window->onCellEdited(r, column(*window, "Setup 2"), gui::TypedValue::text("NEW"));
        EXPECT_EQ(modified.marks(), 1) << "the same text in other letter case changes nothing";
        EXPECT_EQ(parameter->getProperty("Setup 3", std::locale::classic()).getString(), "new");
    }
}

/// A parameter without per-setup values whose four setups hold `value`.
std::unique_ptr<gui::CParameter>
sharedNumberParameter(const std::string& id, const std::function<std::unique_ptr<gui::IPropertyValue>()>& value)
{
    auto parameter = std::make_unique<gui::CParameter>(1, false, 1);
    auto text = [](const std::string& shown) { return std::make_unique<gui::CPropertyStringValue>(shown, 0, 16); };
    parameter->addProperty(gui::CProperty("ID", text(id), 1, true));
    parameter->addProperty(gui::CProperty("Name", text("Shared " + id), 1, true));
    // value() is called once for each setup, in the order 1 to 4. A caller may rely on that order
    // to give one setup different limits.
    for (int setup = 1; setup <= 4; ++setup)
        parameter->addProperty(gui::CProperty("Setup " + std::to_string(setup), value(), 1, true));
    parameter->addProperty(gui::CProperty("Unit", text(""), 1, true));
    return parameter;
}

// Typed into a parameter without per-setup values, a text gets the answer
// it gets elsewhere, and every setup holds the value read from it.
TEST_F(GridWindowTest, AValueForEverySetupIsTheValueTypedOrTheTextIsRefusedAsElsewhere)
{
    // The arguments are the value 4 and the limits 1 and 30, as the refusal texts below show.
    meter->addParameter(
        sharedNumberParameter("501", [] { return std::make_unique<gui::CPropertyIntValue>(4, 1, 30); }));
    meter->addParameter(sharedNumberParameter(
        "502", [] { return std::make_unique<gui::CPropertyFloatValue>(0.5F, gui::applicationLocale(), 3, 1.0F); }));
    meter->addParameter(sharedNumberParameter(
        "503", [] { return std::make_unique<gui::CPropertyDoubleValue>(0.5, gui::applicationLocale(), 6, 1.0); }));
    for (const char* id : {"501", "502", "503"})
        folder->addParameter(std::make_unique<gui::CParameterProxy>(*meter->findParameterID(id)));
    // The proxies were added after the grid was filled, so it has no rows for them until it is
    // refreshed.
    grid->refreshView();
    struct Case {
        const char* id;
        const char* typed;
        std::optional<double> held; // every setup's number; none: refused
        // The word "limits" is no real text: it asks for a comparison of the first line only,
        // without the numbers that follow.
        const char* message;
    };
    // The cases build on each other, since a refused text leaves the value of the case before:
    // "31" and "0" have to leave the 30 typed earlier. 16777217 is 2^24 + 1, which a float cannot
    // hold, so 16777216 is stored. "1e999" is beyond a double and gets the answer for text that is
    // no number.
    const Case cases[] = {
        {"501", "007", 7, nullptr},
        {"501", "30", 30, nullptr},
        {"501", "31", {}, "Enter number between Max and Min limit.\n1 to 30"},
        {"501", "0", {}, "Enter number between Max and Min limit.\n1 to 30"},
        {"501", "12,5", {}, "Enter only numeric values.\nUse \".\" as the decimal point."},
        {"501", "1e999", {}, "Enter only numeric values."},
        {"502", "1.23456789", static_cast<double>(1.23456789F), nullptr},
        {"502", "16777217", 16777216, nullptr},
        {"502", "1e-7", static_cast<double>(1e-7F), nullptr},
        {"502", "-1e-999", {}, "limits"},
        // Shown as "0.000000" and "1.234568", held whole.
        {"503", "1e-7", 1e-7, nullptr},
        {"503", "1.23456789", 1.23456789, nullptr},
        {"503", "12,5", {}, "Enter only numeric values.\nUse \".\" as the decimal point."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " <- \"" + c.typed + "\"");
        gui::IParameter& parameter = *meter->findParameterID(c.id);
        const auto setupValue = [&](int setup) {
            return parameter.getProperty("Setup " + std::to_string(setup), gui::applicationLocale()).getDouble();
        };
        // Read before the edit, as the value expected in all four setups if the text is refused.
        const double before = setupValue(1);
        // A fresh service for each case, so shown() starts empty and its size is the number of
        // boxes from this edit.
        messages = std::make_shared<testing_support::CScriptedMessageService>();
        messages->answerAll(gui::MessageAnswer::Ok);
        gui::setMessageService(messages);
        project_test::DocumentModifiedRecorder modified;
        const int r = row(*grid, c.id);
        QLineEdit* editor = openEditor(*grid, r, column(*grid, "Setup 1"));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        // Compares numbers, not shown texts: 1e-7 would look like zero when displayed, and the
        // loss would go unnoticed.
        for (int setup = 1; setup <= 4; ++setup)
            EXPECT_EQ(setupValue(setup), c.held.value_or(before)) << "Setup " << setup;
        // The cell has to show the property's own formatting and not the text as typed, for
        // example 7 after "007".
        EXPECT_EQ(grid->getCellText(r, column(*grid, "Setup 1")),
                  parameter.getProperty("Setup 1", gui::applicationLocale()).getString());
        if (c.held) {
            EXPECT_TRUE(messages->shown().empty());
            EXPECT_EQ(modified.marks(), 1);
        } else {
            ASSERT_EQ(messages->shown().size(), 1U);
            // Compares just the beginning of the box, as the numbers of the limits are not fixed
            // by this test.
            if (std::string(c.message) == "limits") {
                EXPECT_EQ(messages->shown()[0].text.rfind("Enter number between Max and Min limit.\n", 0), 0U);
            } else {
                EXPECT_EQ(messages->shown()[0].text, c.message);
            }
            EXPECT_EQ(modified.marks(), 0);
        }
    }
}

// An older project's parameter that keeps one value for all setups, whose
// Setup 3 kept limits of its own: a value Setup 3 refuses goes into no setup,
// in either grid, and the box names the setup; one every setup takes goes
// into all four.
TEST_F(GridWindowTest, AValueForEverySetupThatOneSetupRefusesChangesNoSetup)
{
    // Counts the value objects made. The third belongs to Setup 3 and gets the limit 10, the other
    // three get 30.
    int made = 0;
    meter->addParameter(sharedNumberParameter(
        "504", [&made] { return std::make_unique<gui::CPropertyIntValue>(4, 1, ++made == 3 ? 10 : 30); }));
    gui::IParameter& parameter = *meter->findParameterID("504");
    folder->addParameter(std::make_unique<gui::CParameterProxy>(parameter));
    gui::CCustomParameterFolder& custom = addCustomFolder("Shared");
    // Both folders hold a proxy to the same parameter, so an edit in one grid changes what the
    // other stands for.
    custom.addParameter(std::make_unique<gui::CParameterProxy>(parameter));
    grid->refreshView();
    gui::CTransferGridWindow* customGrid = makeGrid<gui::CCustomParameterFolderWindow>(custom);
    const auto setupTexts = [&] {
        std::vector<std::string> texts;
        for (int setup = 1; setup <= 4; ++setup)
            texts.push_back(
                parameter.getProperty("Setup " + std::to_string(setup), gui::applicationLocale()).getString());
        return texts;
    };
    struct Case {
        gui::CTransferGridWindow* window;
        const char* typed;
        std::vector<std::string> held;
        const char* message; // none: taken
    };
    // The cases run in order on one parameter. 20 and 11 fit Setup 1 (up to 30) but not Setup 3
    // (up to 10), so the box names Setup 3. 31 already fails in the edited setup and gets the
    // plain text. 10 is the highest value every setup takes, and the refusal of 25 then has to
    // leave those tens in place.
    const Case cases[] = {
        {grid,
         "20",
         {"4", "4", "4", "4"},
         "Setup 3 refuses this value, so no setup takes it:\nEnter number between Max and Min limit.\n1 to 10"},
        {customGrid,
         "11",
         {"4", "4", "4", "4"},
         "Setup 3 refuses this value, so no setup takes it:\nEnter number between Max and Min limit.\n1 to 10"},
        {grid, "31", {"4", "4", "4", "4"}, "Enter number between Max and Min limit.\n1 to 30"},
        {customGrid, "10", {"10", "10", "10", "10"}, nullptr},
        {grid,
         "25",
         {"10", "10", "10", "10"},
         "Setup 3 refuses this value, so no setup takes it:\nEnter number between Max and Min limit.\n1 to 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window == grid ? "All Parameters" : "custom") + " <- " + c.typed);
        // Set again for each case, so a cleared flag afterwards can come from this edit alone.
        parameter.setSynchronized(true);
        messages = std::make_shared<testing_support::CScriptedMessageService>();
        messages->answerAll(gui::MessageAnswer::Ok);
        gui::setMessageService(messages);
        project_test::DocumentModifiedRecorder modified;
        const int r = row(*c.window, "504");
        QLineEdit* editor = openEditor(*c.window, r, column(*c.window, "Setup 1"));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();

        // All four texts are compared, so a value written to Setup 1 and 2 before Setup 3 refused
        // it would be found.
        EXPECT_EQ(setupTexts(), c.held);
        EXPECT_EQ(c.window->getCellText(r, column(*c.window, "Setup 1")), c.held[0]);
        if (c.message == nullptr) {
            EXPECT_TRUE(messages->shown().empty()) << messages->shown().front().text;
            EXPECT_EQ(modified.marks(), 1);
            EXPECT_FALSE(parameter.isSynchronized());
        } else {
            ASSERT_EQ(messages->shown().size(), 1U);
            EXPECT_EQ(messages->shown()[0].text, c.message);
            EXPECT_EQ(modified.marks(), 0);
            EXPECT_TRUE(parameter.isSynchronized()) << "a refused value is no edit";
        }
    }
}

TEST_F(GridWindowTest, DeleteRemovesEachSelectedRowOnceFromTheCustomFolderOnly)
{
    // Three rows pasted into a custom folder with the keys.
    for (const char* id : {"22", "41", "42"})
        grid->selectCell(row(*grid, id), column(*grid, "Setup 1"), true);
    // The copy and paste keys go to the widget with the focus, so it is set before each of them.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    auto& custom = addCustomFolder("Mine");
    auto* window = makeGrid<gui::CCustomParameterFolderWindow>(custom);
    window->setFocus();
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(project_test::idsOf(custom), (std::vector<std::string>{"22", "41", "42"}));
    // The custom grid's second row is parameter 41. Column 2 of the project grid is Setup 1, after
    // ID and Name.
    EXPECT_EQ(window->getCellText(2, column(*window, "Setup 1")), grid->getCellText(row(*grid, "41"), 2));

    // Taken before the deletion, to show that removing a row from a custom folder touches neither
    // the meter nor its full list.
    const auto deviceCount = meter->getParameters().size();
    const auto allCount = folder->getParameterList().size();
    project_test::DocumentModifiedRecorder modified;
    // The heading alone: nothing.
    window->clearSelection();
    // With no cell selected, Delete must not fall back to the current row.
    QTest::keyClick(window, Qt::Key_Delete);
    EXPECT_EQ(custom.getParameterList().size(), 3u);
    EXPECT_EQ(modified.marks(), 0);

    // Two cells of row 1 and one of row 3 are selected. Counting row 1 twice would remove a
    // further row, and deleting from the top without care would hit the wrong one; 41 in the
    // middle has to survive.
    click(*window, 1, 0);
    click(*window, 1, 2, Qt::ControlModifier);
    click(*window, 3, 1, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Delete);
    EXPECT_EQ(project_test::idsOf(custom), (std::vector<std::string>{"41"}));
    // The heading plus the one row left.
    EXPECT_EQ(window->gridRowCount(), 2);
    EXPECT_GT(modified.marks(), 0);
    EXPECT_TRUE(messages->shown().empty()) << "Delete asks nothing";
    EXPECT_EQ(meter->getParameters().size(), deviceCount);
    EXPECT_EQ(folder->getParameterList().size(), allCount);
    // Parameter 22 left the custom folder but still exists in the meter.
    EXPECT_NE(meter->findParameterID("22"), nullptr);
}

// ---- Customize Columns ----------------------------------------------------------

std::vector<std::string> itemsOf(const QListWidget* list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i)
        out.push_back(list->item(i)->text().toStdString());
    return out;
}

// Lists the captions in model order, leaving out hidden columns unless asked for all. With all,
// two calls can be compared to show that nothing in the order or the set of columns changed.
std::vector<std::string> shownCaptions(const gui::CColumnManager& columns, bool all = false)
{
    std::vector<std::string> out;
    for (int i = 0; i < columns.getColumnCount(); ++i) {
        std::string caption, property;
        bool visible = false;
        columns.getColumn(static_cast<unsigned>(i), caption, property, visible);
        if (visible || all)
            out.push_back(caption);
    }
    return out;
}

// In viewport coordinates, which is where the mouse events are sent.
QPoint itemCentre(QListWidget* list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

/// A user's double click: the first click, then the second.
void doubleClickItem(QListWidget* list, int row)
{
    const QPoint centre = itemCentre(list, row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
}

// The four button states as one value, so a step is checked with a single comparison.
struct ButtonStates {
    bool add, remove, up, down;
    bool operator==(const ButtonStates&) const = default;
};

ButtonStates statesOf(const gui::CColumnDialog& dialog)
{
    return {dialog.addButton()->isEnabled(), dialog.removeButton()->isEnabled(), dialog.moveUpButton()->isEnabled(),
            dialog.moveDownButton()->isEnabled()};
}

// Walks one dialog through a chain of clicks. Each step starts from the lists and selection the
// previous one left, so steps cannot be reordered or removed alone. ID and Name are fixed: they
// allow neither removing nor moving, and nothing moves above the third place.
TEST(ColumnDialogTest, ListsAndButtonsFollowTheClicks)
{
    gui::CColumnManager columns;
    columns.createColumn("ID", "ID", true);
    columns.createColumn("Name", "Name", true);
    columns.createColumn("Setup 1", "Setup 1", true);
    // Created as not visible, so it starts in the list of available columns.
    columns.createColumn("Factory Setup", "Factory Setup", false);
    columns.createColumn("Unit", "Unit", true);
    columns.createColumn("comment", "Comment", false);
    gui::CColumnDialog dialog(columns);
    dialog.show();
    QListWidget* shown = dialog.shownList();
    QListWidget* available = dialog.availableList();
    EXPECT_EQ(itemsOf(shown), (std::vector<std::string>{"ID", "Name", "Setup 1", "Unit"}));
    EXPECT_EQ(itemsOf(available), (std::vector<std::string>{"comment", "Factory Setup"})) << "sorted ignoring case";
    EXPECT_EQ(statesOf(dialog), (ButtonStates{false, false, false, false}));

    // What to do, and the buttons and shown list expected right after it.
    struct Step {
        const char* what;
        std::function<void()> act;
        ButtonStates states;
        std::vector<std::string> shownAfter;
    };
    // Setup 1 is at the third place: it can move down but not up, as Name above it is fixed. Unit
    // is last, so it can move up only; after that move it is third, and the two directions swap.
    const std::vector<Step> steps = {
        {"select ID",
         [&] { QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, itemCentre(shown, 0)); },
         {false, false, false, false},
         {"ID", "Name", "Setup 1", "Unit"}},
        {"select Name",
         [&] { QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, itemCentre(shown, 1)); },
         {false, false, false, false},
         {"ID", "Name", "Setup 1", "Unit"}},
        {"select the third",
         [&] { QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, itemCentre(shown, 2)); },
         {false, true, false, true},
         {"ID", "Name", "Setup 1", "Unit"}},
        {"select the last",
         [&] { QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, itemCentre(shown, 3)); },
         {false, true, true, false},
         {"ID", "Name", "Setup 1", "Unit"}},
        {"move Unit up",
         [&] { QTest::mouseClick(dialog.moveUpButton(), Qt::LeftButton); },
         {false, true, false, true},
         {"ID", "Name", "Unit", "Setup 1"}},
        {"Move Up at the third place does nothing",
         [&] { dialog.onMoveUp(); },
         {false, true, false, true},
         {"ID", "Name", "Unit", "Setup 1"}},
        {"double-click Name",
         [&] { doubleClickItem(shown, 1); },
         {false, false, false, false},
         {"ID", "Name", "Unit", "Setup 1"}},
        {"double-click Unit",
         [&] { doubleClickItem(shown, 2); },
         {false, false, false, false},
         {"ID", "Name", "Setup 1"}},
        {"select Unit in the available list",
         [&] { QTest::mouseClick(available->viewport(), Qt::LeftButton, {}, itemCentre(available, 2)); },
         {true, false, false, false},
         {"ID", "Name", "Setup 1"}},
        {"select Setup 1, then add Unit",
         [&] {
             // Setup 1 is now the last of three, so both move buttons are off. The available list
             // is sorted as comment, Factory Setup, Unit, which puts Unit at index 2.
             QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, itemCentre(shown, 2));
             QTest::mouseClick(available->viewport(), Qt::LeftButton, {}, itemCentre(available, 2));
             QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
         },
         // Adding updates only Add: Move Down keeps its state from before.
         {false, true, false, false},
         {"ID", "Name", "Setup 1", "Unit"}},
        {"double-click Factory Setup",
         [&] { doubleClickItem(available, 1); },
         {false, true, false, false},
         {"ID", "Name", "Setup 1", "Unit", "Factory Setup"}},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(statesOf(dialog), step.states) << step.what;
        EXPECT_EQ(itemsOf(shown), step.shownAfter) << step.what;
    }
    testing_support::saveScreenshot(&dialog, "column_dialog");
    EXPECT_EQ(itemsOf(available), (std::vector<std::string>{"comment"}));
    // The dialog is still open here, after several changes to its lists.
    EXPECT_EQ(shownCaptions(columns), (std::vector<std::string>{"ID", "Name", "Setup 1", "Unit"}))
        << "the model changes only on OK";
}

TEST_F(GridWindowTest, CustomizeColumnsFromTheHeaderMenuReordersTheModelAndTheGrid)
{
    auto& columns = folder->getColumnManager();
    // Includes the hidden columns, so the check after Cancel covers the whole model.
    const std::vector<std::string> before = shownCaptions(columns, true);
    ASSERT_EQ(shownCaptions(columns), (std::vector<std::string>{"ID", "Name", "Setup 1", "Unit"}));
    project_test::DocumentModifiedRecorder modified;

    // Opens the dialog the way a user does, through the heading's menu, runs act on it and returns
    // once it has closed. act has to close the dialog itself, with OK or Cancel.
    auto openDialog = [&](std::function<void(gui::CColumnDialog&)> act) {
        QMenu* menu = rightClickHeader(*grid, 1);
        ASSERT_NE(menu, nullptr);
        QAction* customize = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == "Customize Columns ...")
                customize = action;
        ASSERT_NE(customize, nullptr);
        // Waiting for the modal window to be gone is not enough, as there is none before the
        // command runs either; the flag tells the two moments apart.
        bool answered = false;
        // Armed before the click, because the dialog runs its own event loop and code after the
        // click may not be reached while it is open. The flag is captured by reference, which
        // holds because the function waits for the answer.
        testing_support::onNextModal([act, &answered](QWidget* modal) {
            answered = true;
            auto* dialog = qobject_cast<gui::CColumnDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
        });
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(customize).center());
        // The command runs from the event loop once the menu has closed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered && QApplication::activeModalWidget() == nullptr; }, 5000))
            << "Customize Columns did not run";
    };

    // Cancel after changes: model and modified flag untouched.
    openDialog([](gui::CColumnDialog& dialog) {
        QListWidget* shown = dialog.shownList();
        // Double-clicking Unit takes it out of the shown list, so Cancel has a real change to
        // discard.
        doubleClickItem(shown, 3);
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == "Cancel")
                QTest::mouseClick(button, Qt::LeftButton);
    });
    EXPECT_EQ(shownCaptions(columns, true), before);
    EXPECT_EQ(modified.marks(), 0);

    openDialog([](gui::CColumnDialog& dialog) {
        QListWidget* shown = dialog.shownList();
        // Unit is at index 3, behind Setup 1; moving it up once swaps the two.
        QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, itemCentre(shown, 3));
        QTest::mouseClick(dialog.moveUpButton(), Qt::LeftButton);
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == "OK")
                QTest::mouseClick(button, Qt::LeftButton);
    });
    EXPECT_EQ(shownCaptions(columns), (std::vector<std::string>{"ID", "Name", "Unit", "Setup 1"}));
    EXPECT_GT(modified.marks(), 0);
    std::vector<std::string> headings;
    for (int c = 0; c < grid->gridColumnCount(); ++c)
        headings.push_back(grid->getHeadingText(c));
    // The grid has to take over the new order by itself, as the test does not refresh it.
    EXPECT_EQ(headings, (std::vector<std::string>{"ID", "Name", "Unit", "Setup 1"}));
    // Setup 1 is now column 3. Its values have to move with the heading, not just the caption.
    EXPECT_EQ(grid->getCellText(row(*grid, "22"), 3),
              meter->findParameterID("22")->getProperty("Setup 1", gui::applicationLocale()).getString());
}

} // namespace

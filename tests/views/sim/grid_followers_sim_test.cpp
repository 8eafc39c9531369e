// Cells whose texts follow another parameter, and pasted values, in two
// grids open at once: a meter's "All Parameters" and a custom folder below
// it, against the simulated meter on a pseudo-terminal through the
// program's drivers and transfer pump. Commands start from the grids'
// context menus and keys; a watcher presses "Done" on the progress dialog
// as a user would.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "application_locale.h"
#include "command_router.h"
#include "copy_paste_clipboard.h"
#include "custom_parameter_folder.h"
#include "custom_parameter_folder_window.h"
#include "done_presser.h"
#include "driver_manager.h"
#include "gui_test_helpers.h"
#include "message_service.h"
#include "meter_simulator.h"
#include "meter_test_support.h"
#include "parameter_proxy.h"
#include "progress_dlg.h"
#include "project_parameter_folder_window.h"
#include "qt_transfer_pump.h"
#include "qt_ui_thread.h"
#include "scripted_message_service.h"
#include "settings_store.h"
#include "simulated_port.h"
#include "transfer_pump.h"

namespace {

constexpr int kComPort = 14;
constexpr int kUnit = 5;
const char* const kDescription = "followed_values.dsc";
const std::string kMeter = "\\root\\Project\\Meter 1";
// Wire addresses of the holding registers (register 4:NNNN is NNNN - 1).
constexpr int kFlowUnitRegister = 3;
constexpr int kScaleRegister = 4;
constexpr int kOffsetRegister = 5;
constexpr int kFullScaleRegister = 6;
constexpr int kFlowRegister = 9;
const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);

using views_sim_test::DonePresser;

class GridFollowersSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim = std::make_unique<calvora::test::MeterSimulator>();
        sim->loadMap(kUnit, project_test::descriptionDirectory() + kDescription, "none");
        sim->setSlaveId(kUnit, {{"product_code", "7"}, {"device_version_major", "1"}, {"option_module_text", "None"}});
        calvora::test::installSimulatedPort(*sim, {.comPort = kComPort});
        messages = std::make_shared<testing_support::CScriptedMessageService>();
        messages->answerAll(gui::MessageAnswer::Yes);
        gui::setMessageService(messages);
        uiThread = std::make_shared<gui::CQtUiThread>();
        comm::CDriverManager::setUiThread(uiThread);
        gui::setTransferPump(&pump);
        gui::copyPasteClipboard().clear();
        meter = &project.addMeter("\\root\\Project", "Meter 1", kDescription, kUnit);
        meter->getPersona().setLimitsRead(true);
        all = show<gui::CProjectParameterFolderWindow>(project.parameterFolder(kMeter + "\\All Parameters"));
        gui::setProgressWindowFactory(gui::CProgressDlg::factoryFor(all));
    }

    void TearDown() override
    {
        gui::copyPasteClipboard().clear();
        gui::setProgressWindowFactory({});
        grids.clear();
        gui::setTransferPump(nullptr);
        comm::CDriverManager::release();
        comm::CDriverManager::setUiThread(nullptr);
        uiThread->close();
        gui::setMessageService(nullptr);
        gui::setSettingsStore(nullptr);
        sim.reset();
    }

    template <class Window>
    Window* show(gui::IFolder& shown)
    {
        auto window = std::make_unique<Window>();
        window->createView(nullptr, &shown);
        window->refreshView();
        window->resize(700, 300);
        window->setCommandRouter(&router);
        window->setReadOptionSource([] { return 1; });
        window->show();
        Window* raw = window.get();
        grids.push_back(std::move(window));
        return raw;
    }
    /// A custom folder "Picks" below the meter holding these parameters, in
    /// its own grid.
    gui::CCustomParameterFolderWindow* showCustom(const std::vector<std::string>& ids,
                                                  const std::string& name = "Picks")
    {
        auto& custom =
            dynamic_cast<gui::CCustomParameterFolder&>(*meter->createChild(typeid(gui::CCustomParameterFolder), name));
        for (const std::string& id : ids) {
            auto proxy = std::make_unique<gui::CParameterProxy>();
            proxy->setTarget(kMeter, id);
            custom.addParameter(std::move(proxy));
        }
        return show<gui::CCustomParameterFolderWindow>(custom);
    }

    static int column(gui::CTransferGridWindow& window, const std::string& caption)
    {
        for (int c = 0; c < window.gridColumnCount(); ++c)
            if (window.getHeadingText(c) == caption)
                return c;
        ADD_FAILURE() << "no column " << caption;
        return -1;
    }
    static int row(gui::CTransferGridWindow& window, const std::string& id)
    {
        const int found = window.findRowById(id);
        EXPECT_GT(found, 0) << "no row " << id;
        return found;
    }
    static QPoint centre(gui::CTransferGridWindow& window, int r, int c)
    {
        return window.visualRect(window.model()->index(r - 1, c)).center();
    }
    /// Clicks the "Setup 1" cells of these rows, Ctrl held after the first.
    void selectSetup1(gui::CTransferGridWindow& window, const std::vector<std::string>& ids)
    {
        window.clearSelection();
        bool first = true;
        for (const std::string& id : ids) {
            QTest::mouseClick(window.viewport(), Qt::LeftButton, first ? Qt::KeyboardModifiers{} : Qt::ControlModifier,
                              centre(window, row(window, id), column(window, "Setup 1")));
            first = false;
        }
    }
    /// Chooses `item` from the context menu of the focus cell.
    void fromCellMenu(gui::CTransferGridWindow& window, const std::string& item)
    {
        router.setTargets({&window});
        gui::setProgressWindowFactory(gui::CProgressDlg::factoryFor(&window));
        const auto [r, c] = window.getFocusCell();
        QTest::mouseClick(window.viewport(), Qt::RightButton, {}, centre(window, r, c));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->text().toStdString() == item) {
                ASSERT_TRUE(action->isEnabled()) << item;
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                // The command runs from the event loop once the menu has closed.
                QCoreApplication::processEvents();
                return;
            }
        }
        ADD_FAILURE() << "no item " << item;
    }

    /// What a cell of the property shows: nothing for a property the
    /// parameter lacks or whose value was never set.
    std::string property(const std::string& id, const std::string& name)
    {
        const gui::CProperty* found = meter->findParameterID(id)->findProperty(name);
        return found == nullptr || !found->isValueSet() ? std::string() : found->getString();
    }
    /// Every shown "Setup 1" and "Unit" cell of every open grid shows what
    /// the project holds, in the colour of its parameter's in-step state.
    void expectEveryCellShowsTheProject()
    {
        for (const auto& grid : grids) {
            for (int r = 1; r < grid->gridRowCount(); ++r) {
                const std::string id = grid->getCellText(r, 0);
                SCOPED_TRACE((grid.get() == all ? "All Parameters, " : "Picks, ") + id);
                for (const char* caption : {"Setup 1", "Unit"})
                    EXPECT_EQ(grid->getCellText(r, column(*grid, caption)), property(id, caption)) << caption;
                EXPECT_EQ(grid->getCellTextColour(r, column(*grid, "Setup 1")),
                          meter->findParameterID(id)->isSynchronized() ? kBlack : kRed);
            }
        }
    }

    std::unique_ptr<calvora::test::MeterSimulator> sim;
    std::shared_ptr<gui::CQtUiThread> uiThread;
    std::shared_ptr<testing_support::CScriptedMessageService> messages;
    gui::CQtTransferPump pump;
    DonePresser presser;
    gui::CCommandRouter router;
    project_test::MeterProject project;
    gui::CProjectDriveFolder* meter = nullptr;
    std::vector<std::unique_ptr<gui::CTransferGridWindow>> grids;
    gui::CProjectParameterFolderWindow* all = nullptr;
};

// A read of "Scale" or "Flow unit", alone or with the rows that follow
// them, from either grid: "Flow" shows raw x Scale + Offset and "Full scale"
// the unit at once, in both grids, as a fresh fill would show them.
TEST_F(GridFollowersSimTest, AReadScaleOrUnitShowsInEveryCellThatFollowsItAtOnce)
{
    struct Case {
        const char* name;
        bool fromCustom;
        std::vector<std::string> read;
        const char* flow; // what the project's flow holds after the read
    };
    const Case cases[] = {
        // Raw 2 x 20 + 3.
        {"the scale alone, from All Parameters", false, {"5"}, "43"},
        {"the unit alone, from All Parameters", false, {"4"}, "23"},
        // The scale is read before the flow: the meter's 63 is held.
        {"scale, unit and the rows that follow them, from All Parameters", false, {"4", "5", "7", "10"}, "63"},
        {"the scale alone, from the custom grid", true, {"5"}, "43"},
        {"the unit alone, from the custom grid", true, {"4"}, "23"},
        // The flow is read first (raw 6 at scale 10), then the scale: 6 x 20 + 3.
        {"the rows that follow, then scale and unit, from the custom grid", true, {"10", "7", "5", "4"}, "123"},
    };
    int round = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A custom grid of its own for each case: it holds the followers,
        // and what is read there.
        router.setTargets({all});
        gui::setProgressWindowFactory(gui::CProgressDlg::factoryFor(all));
        grids.resize(1);
        std::vector<std::string> picks = {"10", "7"};
        if (test.fromCustom)
            picks = {"10", "7", "5", "4"};
        gui::CCustomParameterFolderWindow* custom = showCustom(picks, "Picks " + std::to_string(++round));

        // The project: scale 10, offset 3, flow 23 (raw 2) in m3/h.
        for (const auto& [id, value] : {std::pair{"4", "m3/h"}, std::pair{"5", "10"}, std::pair{"6", "3"},
                                        std::pair{"7", "250"}, std::pair{"10", "23"}})
            meter->findParameterID(id)->getProperty("Setup 1", gui::applicationLocale()).setString(value);
        for (const auto& grid : grids)
            grid->refreshView();
        ASSERT_EQ(all->getCellText(row(*all, "10"), column(*all, "Setup 1")), "23");
        ASSERT_EQ(custom->getCellText(row(*custom, "7"), column(*custom, "Unit")), "m3/h");
        // The meter: scale 20, l/s, and the flow and full scale it holds.
        sim->setHolding(kUnit, kScaleRegister, {20});
        sim->setHolding(kUnit, kFlowUnitRegister, {1});
        sim->setHolding(kUnit, kOffsetRegister, {3});
        sim->setHolding(kUnit, kFullScaleRegister, {300});
        sim->setHolding(kUnit, kFlowRegister, {63});

        gui::CTransferGridWindow& reading = test.fromCustom ? static_cast<gui::CTransferGridWindow&>(*custom) : *all;
        selectSetup1(reading, test.read);
        fromCellMenu(reading, "Read Selected Params ...");
        EXPECT_TRUE(messages->shown().empty()) << messages->shown().front().text;

        const bool unitRead = std::find(test.read.begin(), test.read.end(), "4") != test.read.end();
        EXPECT_EQ(property("10", "Setup 1"), test.flow);
        EXPECT_EQ(property("7", "Unit"), unitRead ? "l/s" : "m3/h");
        for (const auto& grid : grids) {
            EXPECT_EQ(grid->getCellText(row(*grid, "10"), column(*grid, "Setup 1")), property("10", "Setup 1"));
            EXPECT_EQ(grid->getCellText(row(*grid, "10"), column(*grid, "Unit")), property("7", "Unit"));
            EXPECT_EQ(grid->getCellText(row(*grid, "7"), column(*grid, "Unit")), property("7", "Unit"));
        }
        expectEveryCellShowsTheProject();
    }
}

// A paste is an edit: the values it changes show out of step (red) in the
// custom grid it went into and in All Parameters, with the texts that
// follow them, until they are written.
TEST_F(GridFollowersSimTest, PastedValuesShowOutOfStepInEveryGridUntilTheyAreWritten)
{
    gui::CCustomParameterFolderWindow* custom = showCustom({"10", "7", "5", "6"});
    // Everything read from the meter first: all in step.
    sim->setHolding(kUnit, kScaleRegister, {10});
    sim->setHolding(kUnit, kOffsetRegister, {3});
    sim->setHolding(kUnit, kFullScaleRegister, {250});
    sim->setHolding(kUnit, kFlowRegister, {23});
    selectSetup1(*all, {"4", "5", "6", "7", "10"});
    fromCellMenu(*all, "Read Selected Params ...");
    for (const char* id : {"5", "6", "7", "10"})
        ASSERT_TRUE(meter->findParameterID(id)->isSynchronized()) << id;
    expectEveryCellShowsTheProject();

    // Copy scale 10, full scale 250 and offset 3, read 20, 300 and 3 from
    // the meter, then paste the copied values back.
    selectSetup1(*custom, {"7", "5", "6"});
    custom->setFocus();
    QTest::keyClick(custom, Qt::Key_C, Qt::ControlModifier);
    sim->setHolding(kUnit, kScaleRegister, {20});
    sim->setHolding(kUnit, kFullScaleRegister, {300});
    selectSetup1(*custom, {"7", "5", "6"});
    fromCellMenu(*custom, "Read Selected Params ...");
    ASSERT_EQ(property("5", "Setup 1"), "20");
    ASSERT_EQ(property("7", "Setup 1"), "300");
    ASSERT_EQ(property("10", "Setup 1"), "43");
    custom->setFocus();
    QTest::keyClick(custom, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(messages->shown().empty()) << messages->shown().front().text;

    EXPECT_EQ(property("5", "Setup 1"), "10");
    EXPECT_EQ(property("7", "Setup 1"), "250");
    EXPECT_EQ(property("10", "Setup 1"), "23");
    for (const char* id : {"5", "7"}) {
        EXPECT_FALSE(meter->findParameterID(id)->isSynchronized()) << id;
        for (const auto& grid : grids)
            EXPECT_EQ(grid->getCellTextColour(row(*grid, id), column(*grid, "Setup 1")), kRed) << id;
    }
    EXPECT_TRUE(meter->findParameterID("6")->isSynchronized()) << "an unchanged value stays in step";
    EXPECT_EQ(all->getCellText(row(*all, "10"), column(*all, "Setup 1")), "23");
    expectEveryCellShowsTheProject();
    all->clearSelection();
    testing_support::saveScreenshot(all, "grid_followers_pasted_all_parameters");

    // Written from the custom grid: in step in both grids, and on the meter.
    selectSetup1(*custom, {"7", "5"});
    fromCellMenu(*custom, "Write Selected Params ...");
    EXPECT_EQ(sim->holding(kUnit, kScaleRegister, 1), (std::vector<std::uint16_t>{10}));
    EXPECT_EQ(sim->holding(kUnit, kFullScaleRegister, 1), (std::vector<std::uint16_t>{250}));
    for (const char* id : {"5", "7"}) {
        EXPECT_TRUE(meter->findParameterID(id)->isSynchronized()) << id;
        for (const auto& grid : grids)
            EXPECT_EQ(grid->getCellTextColour(row(*grid, id), column(*grid, "Setup 1")), kBlack) << id;
    }
    expectEveryCellShowsTheProject();
}

} // namespace

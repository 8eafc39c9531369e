// A custom grid over two meters that share every parameter ID, played by the
// simulator at two addresses on one pseudo-terminal: each row's commands and
// responses stay with its own meter. A second folder starts with an entry
// whose meter was deleted: the rows after it still act on their own entries.
// Real widgets offscreen, the program's drivers and transfer pump; a watcher
// presses "Done" on the progress dialog as a user would.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "application_locale.h"
#include "command_router.h"
#include "copy_paste_clipboard.h"
#include "copy_paste_parameter_container.h"
#include "custom_parameter_folder.h"
#include "custom_parameter_folder_window.h"
#include "done_presser.h"
#include "driver_manager.h"
#include "gui_test_helpers.h"
#include "irda_meter_in_range.h"
#include "message_delete_folder.h"
#include "message_service.h"
#include "meter_simulator.h"
#include "meter_test_support.h"
#include "parameter_proxy.h"
#include "password_entry.h"
#include "progress_dlg.h"
#include "qt_message_service.h"
#include "qt_transfer_pump.h"
#include "qt_ui_thread.h"
#include "scripted_message_service.h"
#include "settings_store.h"
#include "simulated_port.h"
#include "transfer_pump.h"

namespace {

constexpr int kComPort = 13;
constexpr int kUnitA = 5;
constexpr int kUnitB = 6;
constexpr int kSetup1 = 2; // grid column of "Setup 1"
constexpr int kRtu = 0;    // driver ids
constexpr int kInfrared = 1;
constexpr std::uint32_t kIrdaDeviceId = 0x00be4c40;
const char* const kDescription = "twin_meter.dsc";
const std::string kProject = "\\root\\Project";
// Wire addresses of the holding registers of parameters 22 and 30.2.
constexpr int kDamping = 10;
constexpr int kCutoff = 20;

/// Parameter 30 becomes "30.2", as a stored project may name it.
void giveSubIndex(gui::CProjectDriveFolder& meter)
{
    meter.findParameterID("30")->getProperty("ID", gui::applicationLocale()).setString("30.2");
}

using views_sim_test::DonePresser;

class GridRowMapSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        calvora::test::MeterSimulator::Options options;
        if (aOnInfrared) {
            irdaDir = calvora::test::makeIrdaMediumDir("calvora-grid-irda");
            options.irdaDir = irdaDir;
        }
        sim = std::make_unique<calvora::test::MeterSimulator>(options);
        for (const int unit : {unitA(), kUnitB}) {
            sim->loadMap(unit, project_test::descriptionDirectory() + description, "none");
            sim->setSlaveId(unit,
                            {{"product_code", "7"}, {"device_version_major", "1"}, {"option_module_text", "None"}});
        }
        if (aOnInfrared) {
            sim->addIrdaDevice(unitA(), kIrdaDeviceId, "FlowMeter");
            sim->exportIrdaDir();
        }
        calvora::test::installSimulatedPort(*sim, {.comPort = kComPort});
        messages = std::make_shared<testing_support::CScriptedMessageService>();
        messages->answerAll(gui::MessageAnswer::Yes);
        gui::setMessageService(messages);
        uiThread = std::make_shared<gui::CQtUiThread>();
        comm::CDriverManager::setUiThread(uiThread);
        gui::setTransferPump(&pump);
        a = &project.addMeter(kProject, "A", description, unitA(), aOnInfrared ? kInfrared : kRtu);
        b = &project.addMeter(kProject, "B", description, kUnitB);
        if (description == std::string(kDescription)) {
            for (gui::CProjectDriveFolder* meter : {a, b})
                giveSubIndex(*meter);
        }
        gui::copyPasteClipboard().clear();
    }

    void TearDown() override
    {
        gui::copyPasteClipboard().clear();
        gui::setProgressWindowFactory({});
        window.reset();
        gui::setTransferPump(nullptr);
        comm::CDriverManager::release();
        comm::CDriverManager::setUiThread(nullptr);
        uiThread->close();
        gui::setMessageService(nullptr);
        gui::setSettingsStore(nullptr);
        sim.reset();
        if (aOnInfrared) {
            unsetenv("FENNICK_IRDA_DIR");
            std::filesystem::remove_all(irdaDir);
        }
    }

    /// The unit meter A answers as: an infrared meter is unit 1.
    int unitA() const { return aOnInfrared ? 1 : kUnitA; }

    /// A custom folder named `name` below `below` (A when null) holding
    /// these (meter path, ID) entries, shown in a custom grid window.
    gui::CCustomParameterFolder& showCustom(const std::vector<std::pair<std::string, std::string>>& entries,
                                            gui::CProjectDriveFolder* below = nullptr,
                                            const std::string& name = "Picks")
    {
        auto& custom = dynamic_cast<gui::CCustomParameterFolder&>(
            *(below != nullptr ? below : a)->createChild(typeid(gui::CCustomParameterFolder), name));
        for (const auto& [meter, id] : entries) {
            auto proxy = std::make_unique<gui::CParameterProxy>();
            proxy->setTarget(meter, id);
            custom.addParameter(std::move(proxy));
        }
        folder = &custom;
        return custom;
    }
    void openWindow()
    {
        window = std::make_unique<gui::CCustomParameterFolderWindow>();
        window->createView(nullptr, folder);
        window->refreshView();
        window->resize(700, 400);
        window->setCommandRouter(&router);
        window->setReadOptionSource([] { return 1; });
        window->show();
        router.setTargets({window.get()});
        gui::setProgressWindowFactory(gui::CProgressDlg::factoryFor(window.get()));
    }

    QPoint centre(int row, int column) const
    {
        return window->visualRect(window->model()->index(row - 1, column)).center();
    }
    void selectSetup1(const std::vector<int>& rows)
    {
        window->clearSelection();
        bool first = true;
        for (const int row : rows) {
            QTest::mouseClick(window->viewport(), Qt::LeftButton, first ? Qt::KeyboardModifiers{} : Qt::ControlModifier,
                              centre(row, kSetup1));
            first = false;
        }
    }
    /// Chooses `item` from the context menu of the focus cell.
    void fromCellMenu(const std::string& item)
    {
        const auto [row, column] = window->getFocusCell();
        QTest::mouseClick(window->viewport(), Qt::RightButton, {}, centre(row, column));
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
    void typeInto(int row, const std::string& text)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::mouseClick(window->viewport(), Qt::LeftButton, {}, centre(row, kSetup1));
        QTest::mouseDClick(window->viewport(), Qt::LeftButton, {}, centre(row, kSetup1));
        QLineEdit* editor = nullptr;
        for (QLineEdit* candidate : window->viewport()->findChildren<QLineEdit*>())
            if (candidate->isVisible())
                editor = candidate;
        ASSERT_NE(editor, nullptr) << "no editor in row " << row;
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromStdString(text));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    static std::string setup1(gui::CProjectDriveFolder& meter, const std::string& id)
    {
        return meter.findParameterID(id)->getProperty("Setup 1", gui::applicationLocale()).getString();
    }
    std::vector<int> unitsAsked()
    {
        std::vector<int> units;
        for (const auto& request : sim->requestLog())
            if (request.function == 3 || request.function == 6 || request.function == 16)
                units.push_back(request.unit);
        return units;
    }

    /// The description both meters are made of.
    const char* description = kDescription;
    /// Meter A is read over the infrared link (driver 1, unit 1), B stays on
    /// the bus.
    bool aOnInfrared = false;
    std::string irdaDir;
    std::unique_ptr<calvora::test::MeterSimulator> sim;
    std::shared_ptr<gui::CQtUiThread> uiThread;
    std::shared_ptr<testing_support::CScriptedMessageService> messages;
    gui::CQtTransferPump pump;
    DonePresser presser;
    gui::CCommandRouter router;
    project_test::MeterProject project;
    gui::CProjectDriveFolder* a = nullptr;
    gui::CProjectDriveFolder* b = nullptr;
    gui::CCustomParameterFolder* folder = nullptr;
    std::unique_ptr<gui::CCustomParameterFolderWindow> window;
};

const std::string kA = kProject + "\\A";
const std::string kB = kProject + "\\B";

TEST_F(GridRowMapSimTest, ReadsWritesCopiesAndPastesStayWithEachRowsMeter)
{
    showCustom({{kA, "22"}, {kB, "22"}, {kA, "30.2"}, {kB, "30.2"}});
    openWindow();
    sim->setHolding(kUnitA, kDamping, {11});
    sim->setHolding(kUnitB, kDamping, {22});
    sim->setHolding(kUnitA, kCutoff, {13});
    sim->setHolding(kUnitB, kCutoff, {26});

    selectSetup1({1, 2, 3, 4});
    fromCellMenu("Read Selected Params ...");
    const std::vector<std::string> shown = {window->getCellText(1, kSetup1), window->getCellText(2, kSetup1),
                                            window->getCellText(3, kSetup1), window->getCellText(4, kSetup1)};
    EXPECT_EQ(shown, (std::vector<std::string>{"11", "22", "13", "26"}));
    EXPECT_EQ(setup1(*a, "22"), "11");
    EXPECT_EQ(setup1(*b, "22"), "22");
    EXPECT_EQ(setup1(*a, "30.2"), "13");
    EXPECT_EQ(setup1(*b, "30.2"), "26");
    for (int row = 1; row <= 4; ++row)
        EXPECT_EQ(window->getCellTextColour(row, kSetup1), QColor(0, 0, 0)) << row;

    // Edits of B's rows go to B; the write answers turn each row black.
    typeInto(2, "202");
    typeInto(4, "204");
    EXPECT_EQ(setup1(*b, "22"), "202");
    EXPECT_EQ(setup1(*a, "22"), "11");
    EXPECT_EQ(window->getCellTextColour(2, kSetup1), QColor(255, 0, 0));
    EXPECT_EQ(window->getCellTextColour(1, kSetup1), QColor(0, 0, 0));
    sim->clearLog();
    selectSetup1({2, 4});
    fromCellMenu("Write Selected Params ...");
    EXPECT_EQ(sim->holding(kUnitB, kDamping, 1), (std::vector<std::uint16_t>{202}));
    EXPECT_EQ(sim->holding(kUnitB, kCutoff, 1), (std::vector<std::uint16_t>{204}));
    EXPECT_EQ(sim->holding(kUnitA, kDamping, 1), (std::vector<std::uint16_t>{11}));
    EXPECT_EQ(sim->holding(kUnitA, kCutoff, 1), (std::vector<std::uint16_t>{13}));
    EXPECT_EQ(window->getCellTextColour(2, kSetup1), QColor(0, 0, 0));
    EXPECT_EQ(window->getCellTextColour(4, kSetup1), QColor(0, 0, 0));
    EXPECT_EQ(window->getCellText(1, kSetup1), "11");
    EXPECT_EQ(window->getCellText(3, kSetup1), "13");

    // Copy of each row copies its own meter's values; a paste goes back to
    // that meter only.
    for (const auto& [row, meter, id, value] : {std::tuple{1, a, "22", "11"}, std::tuple{2, b, "22", "202"},
                                                std::tuple{3, a, "30.2", "13"}, std::tuple{4, b, "30.2", "204"}}) {
        SCOPED_TRACE(row);
        selectSetup1({row});
        window->setFocus();
        QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
        auto* copied = dynamic_cast<gui::CCopyPasteParameterContainer*>(gui::copyPasteClipboard().getContainer());
        ASSERT_NE(copied, nullptr);
        ASSERT_EQ(copied->getEntries().size(), 1u);
        EXPECT_EQ(copied->getEntries()[0].getParameter().getProperty("Setup 1", gui::applicationLocale()).getString(),
                  value);
        EXPECT_EQ(copied->getEntries()[0].getParameter().getDeviceAddress(), meter == a ? kUnitA : kUnitB);

        meter->findParameterID(id)->getProperty("Setup 1", gui::applicationLocale()).setString("1");
        gui::CProjectDriveFolder* other = meter == a ? b : a;
        const std::string otherBefore = setup1(*other, id);
        QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(setup1(*meter, id), value);
        EXPECT_EQ(setup1(*other, id), otherBefore);
        EXPECT_EQ(window->getCellText(row, kSetup1), value);
    }
    EXPECT_EQ(folder->getParameterList().size(), 4u) << "every paste found its row";
}

TEST_F(GridRowMapSimTest, RowsAfterAnEntryWhoseMeterIsGoneActOnTheirOwnEntries)
{
    giveSubIndex(project.addMeter(kProject, "Gone", kDescription, 7));
    showCustom({{kProject + "\\Gone", "22"}, {kA, "22"}, {kB, "22"}, {kB, "30.2"}});
    project.project.tree.notify(gui::CMessageDeleteFolder(typeid(GridRowMapSimTest), kProject + "\\Gone"));
    openWindow();
    ASSERT_EQ(window->gridRowCount(), 5);
    EXPECT_EQ(window->getCellText(1, 0), "22");
    EXPECT_EQ(window->getCellText(1, kSetup1), "N/A");
    EXPECT_TRUE(window->isCellReadOnly(1, kSetup1));

    typeInto(3, "321");
    EXPECT_EQ(setup1(*b, "22"), "321");
    EXPECT_NE(setup1(*a, "22"), "321");

    // The N/A row is selected with the others and skipped.
    sim->setHolding(kUnitA, kDamping, {44});
    sim->setHolding(kUnitB, kCutoff, {66});
    sim->clearLog();
    selectSetup1({1, 2, 4});
    fromCellMenu("Read Selected Params ...");
    EXPECT_EQ(unitsAsked(), (std::vector<int>{kUnitA, kUnitB}));
    EXPECT_EQ(window->getCellText(2, kSetup1), "44");
    EXPECT_EQ(window->getCellText(3, kSetup1), "321");
    EXPECT_EQ(window->getCellText(4, kSetup1), "66");
    EXPECT_EQ(window->getCellText(1, kSetup1), "N/A");

    sim->clearLog();
    selectSetup1({1, 3});
    fromCellMenu("Write Selected Params ...");
    EXPECT_EQ(unitsAsked(), (std::vector<int>{kUnitB}));
    EXPECT_EQ(sim->holding(kUnitB, kDamping, 1), (std::vector<std::uint16_t>{321}));

    // Delete of A's row, then of the N/A row: each takes its own entry.
    selectSetup1({2});
    QTest::keyClick(window.get(), Qt::Key_Delete);
    auto idsLeft = [this] {
        std::vector<std::string> left;
        for (const auto& entry : folder->getParameterList()) {
            const auto& proxy = dynamic_cast<const gui::CParameterProxy&>(*entry);
            left.push_back(proxy.getAlias().substr(kProject.size() + 1) + " " + proxy.getId());
        }
        return left;
    };
    EXPECT_EQ(idsLeft(), (std::vector<std::string>{"Gone 22", "B 22", "B 30.2"}));
    selectSetup1({1});
    QTest::keyClick(window.get(), Qt::Key_Delete);
    EXPECT_EQ(idsLeft(), (std::vector<std::string>{"B 22", "B 30.2"}));
    EXPECT_EQ(window->getCellText(1, kSetup1), "321");
    EXPECT_EQ(setup1(*a, "22"), "44") << "no device parameter was deleted";
}

/// Meter C of A's description shares A's driver and address; B has an
/// address of its own. The simulator plays A or C in turn at the shared
/// address, as a bench holds one meter at a time; the other meter's
/// registers wait on the shelf. A is on the bus, or on the infrared link.
class SharedAddressSimTest : public GridRowMapSimTest, public ::testing::WithParamInterface<bool> {
protected:
    SharedAddressSimTest() { aOnInfrared = GetParam(); }

    void SetUp() override
    {
        GridRowMapSimTest::SetUp();
        c = &project.addMeter(kProject, "C", description, unitA(), a->getDriverId());
        giveSubIndex(*c);
        // No limits question: every message shown is a fault.
        for (gui::CProjectDriveFolder* meter : {a, b, c})
            meter->getPersona().setLimitsRead(true);
    }

    /// Puts `meter` (A or C) on the bench: the registers of the one that
    /// was there go to the shelf, the shelf's values of `meter` into the
    /// simulator.
    void play(gui::CProjectDriveFolder* meter)
    {
        if (meter == onBench)
            return;
        for (const int reg : {kDamping, kCutoff}) {
            shelf[{onBench, reg}] = sim->holding(unitA(), reg, 1).at(0);
            sim->setHolding(unitA(), reg, {shelf.at({meter, reg})});
        }
        onBench = meter;
    }
    /// What the simulator holds for `meter` in `reg`, on the bench or not.
    std::uint16_t held(gui::CProjectDriveFolder* meter, int reg)
    {
        if (meter == b)
            return sim->holding(kUnitB, reg, 1).at(0);
        return meter == onBench ? sim->holding(unitA(), reg, 1).at(0) : shelf.at({meter, reg});
    }

    /// Every row shows what its own meter's entry holds, in the colour of
    /// that parameter's in-step state.
    void expectRowsShowTheirOwnMeters()
    {
        ASSERT_EQ(window->gridRowCount(), static_cast<int>(folder->getParameterList().size()) + 1);
        for (int row = 1; row < window->gridRowCount(); ++row) {
            gui::CParameter& own = folder->getParameter(static_cast<std::size_t>(row - 1)).getParameter();
            SCOPED_TRACE(gui::IFolder::getPath(gui::meterOf(own)) + " " + window->getCellText(row, 0));
            EXPECT_EQ(window->getCellText(row, kSetup1),
                      own.getProperty("Setup 1", gui::applicationLocale()).getString());
            EXPECT_EQ(window->getCellTextColour(row, kSetup1),
                      own.isSynchronized() ? QColor(0, 0, 0) : QColor(255, 0, 0));
        }
    }
    bool inStep(gui::CProjectDriveFolder* meter, const std::string& id)
    {
        return meter->findParameterID(id)->isSynchronized();
    }

    gui::CProjectDriveFolder* c = nullptr;
    gui::CProjectDriveFolder* onBench = nullptr;
    std::map<std::pair<gui::CProjectDriveFolder*, int>, std::uint16_t> shelf;
};

const std::string kC = kProject + "\\C";

TEST_P(SharedAddressSimTest, ReadRefreshEditAndWriteStayWithEachRowsOwnMeter)
{
    // A folder below B; C's, A's and B's rows in mixed order.
    showCustom({{kC, "22"}, {kA, "30.2"}, {kB, "22"}, {kA, "22"}, {kC, "30.2"}, {kB, "30.2"}}, b);
    constexpr int kC22 = 1, kA30 = 2, kB22 = 3, kA22 = 4, kC30 = 5, kB30 = 6;
    openWindow();
    onBench = a;
    sim->setHolding(unitA(), kDamping, {11});
    sim->setHolding(unitA(), kCutoff, {13});
    shelf = {{{c, kDamping}, 33}, {{c, kCutoff}, 39}};
    sim->setHolding(kUnitB, kDamping, {22});
    sim->setHolding(kUnitB, kCutoff, {26});
    const std::string cBefore = setup1(*c, "22");

    // Read Selected of A's rows with A on the bench: C's rows keep C's.
    selectSetup1({kA30, kA22});
    fromCellMenu("Read Selected Params ...");
    EXPECT_EQ(window->getCellText(kA22, kSetup1), "11");
    EXPECT_EQ(window->getCellText(kA30, kSetup1), "13");
    EXPECT_EQ(window->getCellText(kC22, kSetup1), cBefore);
    EXPECT_FALSE(inStep(c, "22"));
    expectRowsShowTheirOwnMeters();

    play(c);
    selectSetup1({kC22, kC30, kB22, kB30});
    fromCellMenu("Read Selected Params ...");
    const std::vector<std::string> shown = {window->getCellText(kC22, kSetup1), window->getCellText(kA30, kSetup1),
                                            window->getCellText(kB22, kSetup1), window->getCellText(kA22, kSetup1),
                                            window->getCellText(kC30, kSetup1), window->getCellText(kB30, kSetup1)};
    EXPECT_EQ(shown, (std::vector<std::string>{"33", "13", "22", "11", "39", "26"}));
    EXPECT_EQ(setup1(*a, "22"), "11");
    EXPECT_EQ(setup1(*c, "22"), "33");
    expectRowsShowTheirOwnMeters();

    window->refreshView();
    expectRowsShowTheirOwnMeters();

    // Edits: each goes to its row's meter and marks that row alone.
    typeInto(kA22, "111");
    typeInto(kC22, "333");
    EXPECT_EQ(setup1(*a, "22"), "111");
    EXPECT_EQ(setup1(*c, "22"), "333");
    EXPECT_FALSE(inStep(a, "22"));
    EXPECT_FALSE(inStep(c, "22"));
    EXPECT_TRUE(inStep(a, "30.2"));
    expectRowsShowTheirOwnMeters();

    // Write Selected of A's row with A on the bench: C's row stays red and
    // C stays out of step.
    play(a);
    selectSetup1({kA22});
    fromCellMenu("Write Selected Params ...");
    EXPECT_EQ(held(a, kDamping), 111);
    EXPECT_EQ(held(c, kDamping), 33);
    EXPECT_TRUE(inStep(a, "22"));
    EXPECT_FALSE(inStep(c, "22"));
    EXPECT_EQ(window->getCellTextColour(kC22, kSetup1), QColor(255, 0, 0));
    expectRowsShowTheirOwnMeters();

    play(c);
    selectSetup1({kC22});
    fromCellMenu("Write Selected Params ...");
    EXPECT_EQ(held(c, kDamping), 333);
    EXPECT_EQ(held(a, kDamping), 111);
    EXPECT_EQ(held(b, kDamping), 22);
    EXPECT_TRUE(inStep(c, "22"));
    expectRowsShowTheirOwnMeters();
    EXPECT_TRUE(messages->shown().empty()) << messages->shown().front().text;
}

TEST_P(SharedAddressSimTest, CopyAndPasteFindTheCopiedMeterNotItsAddress)
{
    showCustom({{kC, "22"}, {kA, "30.2"}, {kB, "22"}, {kA, "22"}, {kC, "30.2"}}, b);
    gui::CCustomParameterFolder& picks = *folder;
    constexpr int kC22 = 1, kA22 = 4;
    for (const auto& [meter, value] : {std::pair{a, "11"}, std::pair{b, "22"}, std::pair{c, "33"}})
        meter->findParameterID("22")->getProperty("Setup 1", gui::applicationLocale()).setString(value);
    openWindow();

    // Between the rows of A and C: each paste goes back to its own meter.
    for (const auto& [row, meter, value] : {std::tuple{kC22, c, "33"}, std::tuple{kA22, a, "11"}}) {
        SCOPED_TRACE(value);
        selectSetup1({row});
        window->setFocus();
        QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
        meter->findParameterID("22")->getProperty("Setup 1", gui::applicationLocale()).setString("1");
        gui::CProjectDriveFolder* twin = meter == a ? c : a;
        const std::string twinBefore = setup1(*twin, "22");
        QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(setup1(*meter, "22"), value);
        EXPECT_EQ(setup1(*twin, "22"), twinBefore);
        EXPECT_EQ(setup1(*b, "22"), "22");
        expectRowsShowTheirOwnMeters();
    }
    EXPECT_EQ(picks.getParameterList().size(), 5u) << "every paste found its row";

    // C's row, pasted into a folder below B that holds A's 22 and nothing
    // of C's: the value belongs to B, the meter above; A keeps its own.
    selectSetup1({kC22});
    window->setFocus();
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
    showCustom({{kA, "22"}}, b, "More picks");
    openWindow();
    QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(setup1(*b, "22"), "33");
    EXPECT_EQ(setup1(*a, "22"), "11");
    ASSERT_EQ(folder->getParameterList().size(), 2u) << "B's entry was added";
    EXPECT_EQ(dynamic_cast<const gui::CParameterProxy&>(folder->getParameter(1)).getAlias(), kB);
    expectRowsShowTheirOwnMeters();

    // A's row pasted into a folder below C that holds A's: A's own entry.
    folder = &picks;
    openWindow();
    selectSetup1({kA22});
    window->setFocus();
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
    showCustom({{kB, "22"}, {kA, "22"}}, c);
    openWindow();
    a->findParameterID("22")->getProperty("Setup 1", gui::applicationLocale()).setString("1");
    QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(setup1(*a, "22"), "11");
    EXPECT_EQ(setup1(*c, "22"), "33");
    EXPECT_EQ(setup1(*b, "22"), "33");
    EXPECT_EQ(folder->getParameterList().size(), 2u);
    expectRowsShowTheirOwnMeters();
}

// A request names its meter by driver and address only: rows of A and C in
// one Read or Write Selected would all go to the meter on the bench. The
// command is refused before anything goes out, and neither meter changes.
TEST_P(SharedAddressSimTest, RowsOfTwoMetersAtOneAddressAreRefusedBeforeAnythingIsSent)
{
    showCustom({{kC, "22"}, {kA, "30.2"}, {kB, "22"}, {kA, "22"}, {kC, "30.2"}}, b);
    constexpr int kC22 = 1, kB22 = 3, kA22 = 4, kC30 = 5;
    openWindow();
    onBench = a;
    sim->setHolding(unitA(), kDamping, {11});
    sim->setHolding(unitA(), kCutoff, {13});
    shelf = {{{c, kDamping}, 33}, {{c, kCutoff}, 39}};
    typeInto(kA22, "111");
    typeInto(kC22, "333");
    ASSERT_FALSE(inStep(a, "22"));
    ASSERT_FALSE(inStep(c, "22"));
    const std::string a30 = setup1(*a, "30.2");
    const std::string c30 = setup1(*c, "30.2");
    const std::string where = aOnInfrared ? "address 1 on the infrared link" : "address 5 on the Modbus RTU line";

    struct Case {
        std::vector<int> rows;
        const char* command;
        std::string message;
    };
    const Case cases[] = {
        {{kC22, kA22},
         "Read Selected Params ...",
         "The selected rows belong to the meters \"C\" and \"A\", which share " + where +
             ": a request cannot tell them apart. Read one of them at a time."},
        {{kB22, kA22, kC30},
         "Read Selected Params ...",
         "The selected rows belong to the meters \"A\" and \"C\", which share " + where +
             ": a request cannot tell them apart. Read one of them at a time."},
        {{kC22, kA22},
         "Write Selected Params ...",
         "The selected rows belong to the meters \"C\" and \"A\", which share " + where +
             ": a request cannot tell them apart. Write one of them at a time."},
        {{kB22, kA22, kC30},
         "Write Selected Params ...",
         "The selected rows belong to the meters \"A\" and \"C\", which share " + where +
             ": a request cannot tell them apart. Write one of them at a time."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.command) + " of " + std::to_string(test.rows.size()) + " rows");
        messages = std::make_shared<testing_support::CScriptedMessageService>();
        messages->answerAll(gui::MessageAnswer::Ok);
        gui::setMessageService(messages);
        sim->clearLog();
        selectSetup1(test.rows);
        fromCellMenu(test.command);

        ASSERT_EQ(messages->shown().size(), 1u);
        EXPECT_EQ(messages->shown()[0].text, test.message);
        EXPECT_TRUE(sim->requestLog().empty()) << "a request went out, the identification included";
        EXPECT_FALSE(window->isTransferRunning());
        EXPECT_EQ(setup1(*a, "22"), "111");
        EXPECT_EQ(setup1(*c, "22"), "333");
        EXPECT_EQ(setup1(*a, "30.2"), a30);
        EXPECT_EQ(setup1(*c, "30.2"), c30);
        EXPECT_FALSE(inStep(a, "22"));
        EXPECT_FALSE(inStep(c, "22"));
        EXPECT_EQ(held(a, kDamping), 11);
        EXPECT_EQ(held(c, kDamping), 33);
        expectRowsShowTheirOwnMeters();
    }

    // The box as the program shows it: its text, and OK sends nothing.
    gui::setMessageService(std::make_shared<gui::CQtMessageService>());
    QString boxText;
    QTimer boxWatcher;
    QObject::connect(&boxWatcher, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        boxText = box->text();
        testing_support::saveScreenshot(box, GetParam() ? "grid_shared_address_infrared" : "grid_shared_address_bus");
        box->accept();
    });
    boxWatcher.start(20);
    sim->clearLog();
    selectSetup1({kC22, kA22});
    fromCellMenu("Write Selected Params ...");
    boxWatcher.stop();
    EXPECT_EQ(boxText.toStdString(), cases[2].message);
    EXPECT_TRUE(sim->requestLog().empty());

    // One of them at a time is read and written as before.
    messages = std::make_shared<testing_support::CScriptedMessageService>();
    messages->answerAll(gui::MessageAnswer::Yes);
    gui::setMessageService(messages);
    selectSetup1({kA22, kB22});
    fromCellMenu("Write Selected Params ...");
    EXPECT_EQ(held(a, kDamping), 111);
    EXPECT_EQ(held(c, kDamping), 33);
    EXPECT_TRUE(inStep(a, "22"));
    EXPECT_FALSE(inStep(c, "22"));
    play(c);
    selectSetup1({kC30});
    fromCellMenu("Read Selected Params ...");
    EXPECT_EQ(setup1(*c, "30.2"), "39");
    EXPECT_EQ(setup1(*a, "30.2"), a30);
    EXPECT_TRUE(messages->shown().empty()) << messages->shown().front().text;
    expectRowsShowTheirOwnMeters();
}

INSTANTIATE_TEST_SUITE_P(BusAndInfrared, SharedAddressSimTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Infrared" : "Bus"; });

/// Both meters with a password parameter (90) and a configuration code
/// parameter (97).
class ProtectedMetersSimTest : public GridRowMapSimTest {
protected:
    ProtectedMetersSimTest() { description = "korrin_mf32_v206.dsc"; }

    /// Answers in turn; Cancel once the answers are used up.
    class Passwords : public gui::IPasswordEntry {
    public:
        std::optional<std::string> askPassword(int) override
        {
            ++asked;
            if (answers.empty())
                return std::nullopt;
            std::string answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        }
        std::vector<std::string> answers;
        int asked = 0;
    };

    /// The units asked for their identification, in order.
    std::vector<int> identifiedUnits()
    {
        std::vector<int> units;
        for (const auto& request : sim->requestLog())
            if (request.function == 17)
                units.push_back(request.unit);
        return units;
    }

    /// (unit, register) of each write, in order.
    std::vector<std::pair<int, int>> writes()
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& request : sim->requestLog())
            if (request.function == 6 || request.function == 16 || request.function == 5 || request.function == 15)
                out.emplace_back(request.unit, (request.raw[2] << 8) | request.raw[3]);
        return out;
    }
};

constexpr int kPassword = 6999;
constexpr int kCode = 7019;
constexpr int kDampingRegister = 105; // parameter 22

TEST_F(ProtectedMetersSimTest, WritingBsRowInAFolderBelowAServesBAlone)
{
    Passwords passwords;
    gui::setPasswordEntry(&passwords);
    for (gui::CProjectDriveFolder* meter : {a, b})
        meter->getPersona().setLimitsRead(true);
    showCustom({{kA, "22"}, {kB, "22"}});
    openWindow();
    b->findParameterID("22")->getProperty("Setup 1", gui::applicationLocale()).setString("12");
    window->refreshView();
    const std::vector<std::uint16_t> bBefore = sim->holding(kUnitB, kDampingRegister, 1);

    // Cancelling B's password writes nothing, to either meter.
    sim->clearLog();
    selectSetup1({2});
    fromCellMenu("Write Selected Params ...");
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(identifiedUnits(), (std::vector<int>{kUnitB}));
    EXPECT_EQ(sim->holding(kUnitB, kDampingRegister, 1), bBefore);
    EXPECT_EQ(passwords.asked, 1) << "B's password alone";

    // A is off the bus: B is written all the same, behind its own code and
    // password; A is neither identified nor asked.
    sim->removeSlave(kUnitA);
    passwords.answers = {"pb"};
    sim->clearLog();
    selectSetup1({2});
    fromCellMenu("Write Selected Params ...");
    gui::setPasswordEntry(nullptr);
    EXPECT_EQ(identifiedUnits(), (std::vector<int>{kUnitB}));
    EXPECT_EQ(writes(),
              (std::vector<std::pair<int, int>>{{kUnitB, kCode}, {kUnitB, kPassword}, {kUnitB, kDampingRegister}}));
    EXPECT_EQ(sim->holding(kUnitB, kDampingRegister, 1), (std::vector<std::uint16_t>{12}));
    EXPECT_EQ(passwords.asked, 2);
    EXPECT_TRUE(passwords.answers.empty());
    EXPECT_TRUE(messages->shown().empty()) << messages->shown().front().text;
}

TEST_F(ProtectedMetersSimTest, RowsOfTwoMetersEachGetTheirOwnCodeAndPasswordInRowOrder)
{
    Passwords passwords;
    passwords.answers = {"pb", "pa"};
    gui::setPasswordEntry(&passwords);
    for (gui::CProjectDriveFolder* meter : {a, b})
        meter->getPersona().setLimitsRead(true);
    // B's row first, in a folder below A.
    showCustom({{kB, "22"}, {kA, "22"}});
    openWindow();
    a->findParameterID("22")->getProperty("Setup 1", gui::applicationLocale()).setString("11");
    b->findParameterID("22")->getProperty("Setup 1", gui::applicationLocale()).setString("12");
    window->refreshView();
    sim->clearLog();

    selectSetup1({1, 2});
    fromCellMenu("Write Selected Params ...");
    gui::setPasswordEntry(nullptr);
    EXPECT_EQ(identifiedUnits(), (std::vector<int>{kUnitB, kUnitA}));
    EXPECT_EQ(writes(), (std::vector<std::pair<int, int>>{{kUnitB, kCode},
                                                          {kUnitB, kPassword},
                                                          {kUnitB, kDampingRegister},
                                                          {kUnitA, kCode},
                                                          {kUnitA, kPassword},
                                                          {kUnitA, kDampingRegister}}));
    EXPECT_EQ(sim->holding(kUnitA, kDampingRegister, 1), (std::vector<std::uint16_t>{11}));
    EXPECT_EQ(sim->holding(kUnitB, kDampingRegister, 1), (std::vector<std::uint16_t>{12}));
    EXPECT_TRUE(passwords.answers.empty()) << "each meter asked for its password";
    EXPECT_EQ(passwords.asked, 2);
}

TEST_F(ProtectedMetersSimTest, AFailedIdentificationOfOneMeterWritesNothing)
{
    Passwords passwords;
    passwords.answers = {"pa", "pb"};
    gui::setPasswordEntry(&passwords);
    for (gui::CProjectDriveFolder* meter : {a, b})
        meter->getPersona().setLimitsRead(true);
    showCustom({{kA, "22"}, {kB, "22"}});
    openWindow();
    sim->removeSlave(kUnitB);
    sim->clearLog();

    selectSetup1({1, 2});
    fromCellMenu("Write Selected Params ...");
    gui::setPasswordEntry(nullptr);
    EXPECT_TRUE(writes().empty()) << "A was served before B failed, and is not written either";
    EXPECT_EQ(identifiedUnits(), (std::vector<int>{kUnitA, kUnitB}));
    ASSERT_EQ(messages->shown().size(), 1u);
    // The program's text, then the silent meter's address and why.
    const std::string shown = messages->shown()[0].text;
    EXPECT_EQ(shown.rfind("Connection to the device faled\nPort COM", 0), 0u) << shown;
    EXPECT_NE(shown.find(", address " + std::to_string(kUnitB) + ": Time out"), std::string::npos) << shown;
}

} // namespace

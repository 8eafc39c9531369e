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
#include <QPushButton>
#include <QTest>
#include <QTimer>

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
#include "driver_manager.h"
#include "memory_settings_store.h"
#include "message_delete_folder.h"
#include "message_service.h"
#include "meter_simulator.h"
#include "meter_test_support.h"
#include "parameter_proxy.h"
#include "password_entry.h"
#include "progress_dlg.h"
#include "qt_transfer_pump.h"
#include "qt_ui_thread.h"
#include "scripted_message_service.h"
#include "settings_store.h"
#include "transfer_pump.h"

namespace {

constexpr int kComPort = 13;
constexpr int kUnitA = 5;
constexpr int kUnitB = 6;
constexpr int kSetup1 = 2; // grid column of "Setup 1"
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

/// Presses "Done" on every progress dialog once it shows.
class DonePresser {
public:
    DonePresser()
    {
        QObject::connect(&timer_, &QTimer::timeout, [] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<gui::CProgressDlg*>(widget);
                if (dialog == nullptr || !dialog->isVisible() || dialog->isClosed())
                    continue;
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                    if (button->text() == "Done")
                        QTest::mouseClick(button, Qt::LeftButton);
            }
        });
        timer_.start(10);
    }

private:
    QTimer timer_;
};

class GridRowMapSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim = std::make_unique<calvora::test::MeterSimulator>();
        for (const int unit : {kUnitA, kUnitB}) {
            sim->loadMap(unit, project_test::descriptionDirectory() + description, "none");
            sim->setSlaveId(unit,
                            {{"product_code", "7"}, {"device_version_major", "1"}, {"option_module_text", "None"}});
        }
        sim->exportAsComPort(kComPort);
        auto store = std::make_shared<gui::CMemorySettingsStore>();
        store->writeProfileInt("Pirnet Settings", "ComPort", kComPort);
        store->writeProfileInt("Pirnet Settings", "TimeOut", 300);
        store->writeProfileInt("Pirnet Settings", "SilentPeriod", 0);
        gui::setSettingsStore(store);
        messages = std::make_shared<testing_support::CScriptedMessageService>();
        messages->answerAll(gui::MessageAnswer::Yes);
        gui::setMessageService(messages);
        uiThread = std::make_shared<gui::CQtUiThread>();
        comm::CDriverManager::setUiThread(uiThread);
        gui::setTransferPump(&pump);
        a = &project.addMeter(kProject, "A", description, kUnitA);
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
    }

    /// A custom folder below A holding these (meter path, ID) entries, shown
    /// in a custom grid window.
    gui::CCustomParameterFolder& showCustom(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        auto& custom =
            dynamic_cast<gui::CCustomParameterFolder&>(*a->createChild(typeid(gui::CCustomParameterFolder), "Picks"));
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

/// Both meters with a password parameter (90) and a configuration code
/// parameter (97).
class ProtectedMetersSimTest : public GridRowMapSimTest {
protected:
    ProtectedMetersSimTest() { description = "korrin_mf32_v206.dsc"; }

    class Passwords : public gui::IPasswordEntry {
    public:
        std::optional<std::string> askPassword(int) override
        {
            if (answers.empty())
                return std::nullopt;
            std::string answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        }
        std::vector<std::string> answers;
    };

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

TEST_F(ProtectedMetersSimTest, EachMeterWrittenGetsItsOwnCodeAndPassword)
{
    constexpr int kPassword = 6999;
    constexpr int kCode = 7019;
    constexpr int kDampingRegister = 105; // parameter 22
    Passwords passwords;
    passwords.answers = {"pa", "pb"};
    gui::setPasswordEntry(&passwords);
    for (gui::CProjectDriveFolder* meter : {a, b})
        meter->getPersona().setLimitsRead(true);
    showCustom({{kA, "22"}, {kB, "22"}});
    openWindow();
    b->findParameterID("22")->getProperty("Setup 1", gui::applicationLocale()).setString("12");
    window->refreshView();
    sim->clearLog();

    selectSetup1({2});
    fromCellMenu("Write Selected Params ...");
    gui::setPasswordEntry(nullptr);
    EXPECT_EQ(
        writes(),
        (std::vector<std::pair<int, int>>{
            {kUnitA, kCode}, {kUnitA, kPassword}, {kUnitB, kCode}, {kUnitB, kPassword}, {kUnitB, kDampingRegister}}));
    EXPECT_EQ(sim->holding(kUnitB, kDampingRegister, 1), (std::vector<std::uint16_t>{12}));
    EXPECT_TRUE(passwords.answers.empty()) << "each meter asked for its password";
}

} // namespace

// The main frame with the tree view and the right pane in its slots: the
// View menu's list styles reach the shown folder list, Tab moves between
// the panes, and a folder's commands route through the active pane.

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QContextMenuEvent>
#include <QMenu>
#include <QApplication>
#include <QListView>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeWidgetItem>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "command_ids.h"
#include "command_router.h"
#include "copy_paste_clipboard.h"
#include "copy_paste_parameter_container.h"
#include "document.h"
#include "folder_tree.h"
#include "generic_folder.h"
#include "generic_folder_window.h"
#include "gui_test_helpers.h"
#include "left_view.h"
#include "flow_meter_persona_manager.h"
#include "main_frame.h"
#include "new_flow_meter_dlg.h"
#include "parameter_folder_window.h"
#include "message_add_folder.h"
#include "message_selection_change_folder.h"
#include "persona_manager_access.h"
#include "project_drive_folder.h"
#include "project_parameter_folder.h"
#include "memory_settings_store.h"
#include "message_create_folder.h"
#include "parameter_group.h"
#include "right_view.h"
#include "scripted_message_service.h"
#include "settings_store.h"

namespace {

class MainFramePanesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui::setSettingsStore(std::make_shared<gui::CMemorySettingsStore>());
        gui::setMessageService(messages);
        document.onNewDocument();
        for (const char* name : {"North", "South", "East"})
            document.getFolderTree().notify(gui::CMessageCreateFolder(typeid(MainFramePanesTest),
                                                                      typeid(gui::CGenericFolder), "\\root\\Project",
                                                                      name, persona::CParameterGroup(-1)));
        gui::CMainFrame::Options options;
        options.document = &document;
        frame = std::make_unique<gui::CMainFrame>(std::move(options));
        gui::installPanes(*frame, document);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }

    void TearDown() override
    {
        gui::setPersonaManagerAccessor({});
        frame.reset();
        gui::setMessageService(nullptr);
        gui::setSettingsStore(nullptr);
    }

    gui::CRightView& pane() const { return dynamic_cast<gui::CRightView&>(*frame->getRightView()); }
    gui::CLeftView& tree() const { return dynamic_cast<gui::CLeftView&>(*frame->getLeftView()); }
    /// The meter "Meter" (a Korrin MF32) added under the project, its
    /// description read by the fixture's persona manager.
    gui::CProjectDriveFolder& addMeter()
    {
        gui::setPersonaManagerAccessor([this]() -> const persona::CFlowMeterPersonaManager& { return manager; });
        auto meter = std::make_unique<gui::CProjectDriveFolder>(0);
        meter->setPersona(manager.createPersona(persona::CFlowMeterPersonaDescriptor(
            std::string(CALVORA_TEST_DATA_DIR) + "/descriptions/korrin_mf32_v206.dsc", "", "Korrin MF32", "None", 7, 0,
            "Ostra Metering", "", 2, 6, 0, 0, 0, 0)));
        gui::CProjectDriveFolder& device = *meter;
        document.getFolderTree().notify(
            gui::CMessageAddFolder(typeid(MainFramePanesTest), meter.release(), "\\root\\Project", "Meter"));
        return device;
    }

    gui::CGenericFolderWindow* list() const
    {
        return dynamic_cast<gui::CGenericFolderWindow*>(pane().getActiveFolderView());
    }

    /// The shown list's view, with `other` the active window and the tree
    /// the pane used last.
    QAbstractItemView* listWhileAnotherWindowIsActive(QWidget& other)
    {
        other.show();
        other.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
        frame->activateLeftView();
        EXPECT_NE(list(), nullptr);
        return list() != nullptr ? list()->currentView() : nullptr;
    }

    std::shared_ptr<testing_support::CScriptedMessageService> messages =
        std::make_shared<testing_support::CScriptedMessageService>();
    persona::CFlowMeterPersonaManager manager;
    gui::CQuenfoldDoc document;
    std::unique_ptr<gui::CMainFrame> frame;
};

TEST_F(MainFramePanesTest, TheViewStylesReachTheShownFolderList)
{
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(list()->model().rowCount(), 3);
    EXPECT_EQ(list()->getListMode(), 1);
    struct Style {
        gui::CommandId id;
        int mode;
    };
    for (const Style style :
         {Style{gui::cmd::kViewLargeIcons, 0}, Style{gui::cmd::kViewList, 3}, Style{gui::cmd::kViewDetails, 1}}) {
        frame->updateCommands();
        ASSERT_TRUE(frame->commandRouter().action(style.id)->isEnabled());
        frame->commandRouter().action(style.id)->trigger();
        EXPECT_EQ(list()->getListMode(), style.mode);
        frame->updateCommands();
        EXPECT_TRUE(frame->commandRouter().action(style.id)->isChecked());
        if (style.mode == 0)
            testing_support::saveScreenshot(frame.get(), "main_frame_panes_icons");
    }
}

/// The commands whose action differs from their update handler's answer
/// once the event loop turned once after the events at hand.
std::vector<std::string> statesOutOfStep(gui::CMainFrame& frame)
{
    QCoreApplication::processEvents();
    gui::CCommandRouter& router = frame.commandRouter();
    std::vector<std::string> wrong;
    for (const gui::CommandId id : router.commandIds()) {
        const gui::CCommandState answer = router.answerOf(id);
        const QAction* action = router.action(id);
        if (action->isEnabled() != answer.enabled || action->isChecked() != answer.checked)
            wrong.push_back(std::to_string(id));
    }
    return wrong;
}

std::vector<bool> enabledStates(gui::CMainFrame& frame)
{
    std::vector<bool> states;
    for (const gui::CommandId id : frame.commandRouter().commandIds())
        states.push_back(frame.commandRouter().action(id)->isEnabled());
    return states;
}

TEST_F(MainFramePanesTest, EveryCommandStateFollowsTheSelectionTheDocumentInputAndFocus)
{
    using Strings = std::vector<std::string>;
    EXPECT_EQ(statesOutOfStep(*frame), Strings{});
    const std::vector<bool> onProject = enabledStates(*frame);

    // Another folder selected (the tree's message): some commands change.
    document.getFolderTree().notify(
        gui::CMessageSelectionChangeFolder(typeid(MainFramePanesTest), "\\root\\Project\\North"));
    EXPECT_EQ(statesOutOfStep(*frame), Strings{}) << "after the selection";
    EXPECT_NE(enabledStates(*frame), onProject) << "the selection changed no command: the test shows nothing";

    // The document: a folder made below the current one.
    document.getFolderTree().notify(gui::CMessageCreateFolder(typeid(MainFramePanesTest), typeid(gui::CGenericFolder),
                                                              "\\root\\Project\\North", "Annex",
                                                              persona::CParameterGroup(-1)));
    EXPECT_EQ(statesOutOfStep(*frame), Strings{}) << "after the document changed";

    // Input: the project's item clicked in the tree.
    QTreeWidgetItem* item = tree().findFolderItem("\\root\\Project");
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, tree().visualItemRect(item).center());
    EXPECT_EQ(statesOutOfStep(*frame), Strings{}) << "after the click";
    EXPECT_EQ(enabledStates(*frame), onProject);

    // Focus: Tab into the right pane's list, whose commands now come first.
    tree().setFocus();
    frame->activateLeftView();
    QTest::keyClick(&tree(), Qt::Key_Tab);
    EXPECT_EQ(statesOutOfStep(*frame), Strings{}) << "after the focus moved";
}

TEST_F(MainFramePanesTest, TabMovesBetweenThePanesAndRoutesCommandsThroughTheActiveOne)
{
    tree().setFocus();
    frame->activateLeftView();
    QTest::keyClick(&tree(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->isLeftPaneActive());
    ASSERT_NE(list(), nullptr);
    EXPECT_TRUE(list()->currentView()->hasFocus());
    EXPECT_EQ(list()->getSelectedRows(), std::vector<int>{0});
    // With a sub-folder selected in the list, Delete acts on it.
    frame->updateCommands();
    ASSERT_TRUE(frame->commandRouter().action(gui::cmd::kDelete)->isEnabled());
    QTest::keyClick(list()->currentView(), Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_THROW(document.getFolderTree().findFolder("\\root\\Project\\North"), std::logic_error);
    EXPECT_NO_THROW(document.getFolderTree().findFolder("\\root\\Project"));
    EXPECT_TRUE(frame->isLeftPaneActive());
    EXPECT_TRUE(tree().hasFocus());
}

using MenuItems = std::vector<std::pair<std::string, bool>>;

/// A right click at a point of a view's viewport, as the user makes it: the
/// menu that shows, each item's text and whether it is enabled; the menu is
/// closed again. Empty when no menu shows.
MenuItems rightClickMenuAt(QWidget* viewport, const QPoint& point)
{
    QTest::mouseClick(viewport, Qt::RightButton, {}, point);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
    QApplication::sendEvent(viewport, &event);
    MenuItems items;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr)
        return items;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            items.emplace_back(action->text().toStdString(), action->isEnabled());
    menu->close();
    QCoreApplication::processEvents();
    return items;
}

/// Another program's window takes the activation from the main window.
void activateAnotherWindow(QWidget& other)
{
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
}

// The main window may not be the active one when the user clicks into the
// list (the click itself activates it, later): no focus event reaches the
// list then, and the entry's commands must still act on the entry.
TEST_F(MainFramePanesTest, TheEntryMenuActsOnTheClickedEntryAlsoBeforeTheWindowIsActive)
{
    QWidget other;
    QAbstractItemView* view = listWhileAnotherWindowIsActive(other);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(rightClickMenuAt(view->viewport(), view->visualRect(list()->model().index(1, 0)).center()),
              (MenuItems{{"Explore", true}, {"Delete", true}, {"Rename", true}}));
    EXPECT_EQ(list()->getSelectedRows(), std::vector<int>{1});
    EXPECT_FALSE(frame->isLeftPaneActive());
    // Delete from that menu: the chosen entry goes, the project and its
    // other folders stay.
    frame->commandRouter().run(gui::cmd::kDelete);
    QCoreApplication::processEvents();
    EXPECT_THROW(document.getFolderTree().findFolder("\\root\\Project\\South"), std::logic_error);
    EXPECT_NO_THROW(document.getFolderTree().findFolder("\\root\\Project\\North"));
    EXPECT_NO_THROW(document.getFolderTree().findFolder("\\root\\Project\\East"));
}

/// Right-clicks a tree item while another window is the active one; the
/// menu shows and is closed again.
void rightClickTreeItemOfInactiveWindow(gui::CLeftView& tree, QTreeWidgetItem* item)
{
    QWidget other;
    ASSERT_NO_FATAL_FAILURE(activateAnotherWindow(other));
    tree.scrollToItem(item);
    const QPoint point = tree.visualItemRect(item).center();
    ASSERT_EQ(tree.itemAt(point), item);
    ASSERT_FALSE(rightClickMenuAt(tree.viewport(), point).empty());
}

// The same for the tree: the list was the pane last used (an entry selected
// in it), and a right click on a tree item of the inactive window gives that
// item's commands, never the list entry's.
TEST_F(MainFramePanesTest, TheTreeItemMenuActsOnTheClickedItemAlsoBeforeTheWindowIsActive)
{
    ASSERT_NE(list(), nullptr);
    list()->selectRow(2); // East
    frame->activateRightView();
    ASSERT_NO_FATAL_FAILURE(rightClickTreeItemOfInactiveWindow(tree(), tree().findFolderItem("\\root\\Project")));
    EXPECT_TRUE(frame->isLeftPaneActive());
    frame->updateCommands();
    EXPECT_FALSE(frame->commandRouter().action(gui::cmd::kDelete)->isEnabled()) << "the project cannot be deleted";
    frame->commandRouter().run(gui::cmd::kDelete);
    QCoreApplication::processEvents();
    EXPECT_NO_THROW(document.getFolderTree().findFolder("\\root\\Project\\East"));

    ASSERT_NE(list(), nullptr);
    list()->selectRow(2);
    frame->activateRightView();
    QTreeWidgetItem* north = tree().findFolderItem("\\root\\Project\\North");
    ASSERT_NE(north, nullptr);
    ASSERT_NO_FATAL_FAILURE(rightClickTreeItemOfInactiveWindow(tree(), north));
    EXPECT_TRUE(frame->isLeftPaneActive());
    EXPECT_EQ(tree().currentItem(), north);
    frame->updateCommands();
    ASSERT_TRUE(frame->commandRouter().action(gui::cmd::kDelete)->isEnabled());
    frame->commandRouter().run(gui::cmd::kDelete);
    QCoreApplication::processEvents();
    EXPECT_THROW(document.getFolderTree().findFolder("\\root\\Project\\North"), std::logic_error);
    EXPECT_NO_THROW(document.getFolderTree().findFolder("\\root\\Project\\South"));
    EXPECT_NO_THROW(document.getFolderTree().findFolder("\\root\\Project\\East"));
}

// A rename begun in the list while the main window is not yet active (the
// click that chose the entry activates it, later): the activation leaves the
// name field open, and the name the user types and confirms reaches the tree.
TEST_F(MainFramePanesTest, ARenameBegunBeforeTheWindowIsActiveReachesTheTree)
{
    QWidget other;
    QAbstractItemView* view = listWhileAnotherWindowIsActive(other);
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(list()->model().index(1, 0)).center());
    ASSERT_EQ(list()->getSelectedRows(), std::vector<int>{1});
    frame->updateCommands();
    ASSERT_TRUE(frame->commandRouter().action(gui::cmd::kRename)->isEnabled());
    ASSERT_TRUE(frame->commandRouter().run(gui::cmd::kRename));

    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QCoreApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "the name field closed";
    ASSERT_TRUE(list()->isAncestorOf(editor));
    EXPECT_EQ(editor->text(), "South");
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "Depot");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QTreeWidgetItem* renamed = tree().findFolderItem("\\root\\Project\\Depot");
    ASSERT_NE(renamed, nullptr) << "the new name never reached the tree";
    EXPECT_EQ(renamed->text(0), "Depot");
    EXPECT_EQ(tree().findFolderItem("\\root\\Project\\South"), nullptr);
    EXPECT_NO_THROW(document.getFolderTree().findFolder("\\root\\Project\\Depot"));
}

TEST_F(MainFramePanesTest, EnterPasswordReachesTheDeviceOfTheShownGridOrPage)
{
    gui::CProjectDriveFolder& device = addMeter();
    device.createParameterFolders(typeid(gui::CProjectParameterFolder), document.getFolderTree());
    for (const std::string path : {"\\root\\Project\\Meter", "\\root\\Project\\Meter\\All Parameters"}) {
        document.getFolderTree().notify(gui::CMessageSelectionChangeFolder(typeid(MainFramePanesTest), path));
        QCoreApplication::processEvents();
        const std::string typed = path.size() > 25 ? "grid" : "page";
        testing_support::onNextModal([&typed](QWidget* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>("password");
            ASSERT_NE(edit, nullptr);
            edit->clear();
            QTest::keyClicks(edit, QString::fromStdString(typed));
            static_cast<QDialog*>(dialog)->accept();
        });
        EXPECT_TRUE(frame->commandRouter().run(gui::cmd::kEnterPassword));
        EXPECT_EQ(device.getPersona().getEnteredPassword(), typed) << path;
    }
}

TEST_F(MainFramePanesTest, PropertiesOfADeviceShowTheNewFlowMeterDialogFilledAndLocked)
{
    messages->answerAll(gui::MessageAnswer::Ok); // a missing description directory is only reported
    addMeter().setDeviceAddress(17);
    document.getFolderTree().notify(
        gui::CMessageSelectionChangeFolder(typeid(MainFramePanesTest), "\\root\\Project\\Meter"));
    frame->activateLeftView();
    frame->updateCommands();
    ASSERT_TRUE(frame->commandRouter().action(gui::cmd::kProperties)->isEnabled());
    std::string title;
    std::string name;
    std::string address;
    int enabled = -1;
    testing_support::onNextModal([&](QWidget* window) {
        auto* dialog = dynamic_cast<gui::CNewFlowMeterDlg*>(window);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle().toStdString();
        name = dialog->nameEdit()->text().toStdString();
        address = dialog->busAddressCombo()->currentText().toStdString();
        enabled = 0;
        for (QWidget* control : std::initializer_list<QWidget*>{
                 dialog->nameEdit(), dialog->driverCombo(), dialog->busAddressCombo(), dialog->automaticButton(),
                 dialog->manualButton(), dialog->skipValueLimitsCheck(), dialog->productTypeCombo(),
                 dialog->productVersionCombo(), dialog->optionCombo(), dialog->optionVersionCombo()})
            enabled += control->isEnabled() ? 1 : 0;
        testing_support::saveScreenshot(dialog, "main_frame_device_properties");
        dialog->reject();
    });
    EXPECT_TRUE(frame->commandRouter().run(gui::cmd::kProperties));
    EXPECT_EQ(title, "Flow Meter Properties");
    EXPECT_EQ(name, "Meter");
    EXPECT_EQ(address, "17");
    EXPECT_EQ(enabled, 0);
}

// The tree was the pane used last (its folder is a meter's parameter group,
// which it cannot copy) and the main window is not yet active when the user
// clicks a cell of the shown grid: no focus event reaches the grid, and the
// menu bar's commands must still act on the grid: Copy copies the clicked
// cell's parameter of that meter, and the selected transfers are offered.
TEST_F(MainFramePanesTest, AClickIntoAGridBeforeTheWindowIsActiveGivesTheMenuBarsCommandsToTheGrid)
{
    gui::CProjectDriveFolder& device = addMeter();
    device.createParameterFolders(typeid(gui::CProjectParameterFolder), document.getFolderTree());
    document.getFolderTree().notify(
        gui::CMessageSelectionChangeFolder(typeid(MainFramePanesTest), "\\root\\Project\\Meter\\All Parameters"));
    QCoreApplication::processEvents();
    auto* grid = dynamic_cast<gui::CParameterFolderWindow*>(pane().getActiveFolderView());
    ASSERT_NE(grid, nullptr);
    gui::copyPasteClipboard().replace(nullptr);

    QWidget other;
    ASSERT_NO_FATAL_FAILURE(activateAnotherWindow(other));
    frame->activateLeftView();
    frame->updateCommands();
    ASSERT_FALSE(frame->commandRouter().action(gui::cmd::kCopy)->isEnabled()) << "the tree's group has nothing to copy";

    const int row = grid->findRowById("12");
    ASSERT_GT(row, 0);
    ASSERT_NE(grid->rowMap().parameterOf(row), nullptr);
    int setup1 = -1;
    for (int column = 0; column < grid->gridColumnCount() && setup1 < 0; ++column)
        if (grid->getHeadingText(column) == "Setup 1")
            setup1 = column;
    ASSERT_GE(setup1, 0);
    const QModelIndex cell = grid->model()->index(row - 1, setup1);
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    ASSERT_TRUE(grid->isCellSelected(row, setup1));
    EXPECT_FALSE(frame->isLeftPaneActive());

    frame->updateCommands();
    for (const gui::CommandId id : {gui::cmd::kCopy, gui::cmd::kReadSelectedParams, gui::cmd::kWriteSelectedParams})
        EXPECT_TRUE(frame->commandRouter().action(id)->isEnabled()) << id;
    frame->commandRouter().action(gui::cmd::kCopy)->trigger();
    const auto* copied =
        dynamic_cast<const gui::CCopyPasteParameterContainer*>(gui::copyPasteClipboard().getContainer());
    ASSERT_NE(copied, nullptr) << "nothing of the grid was copied";
    ASSERT_EQ(copied->getEntries().size(), 1U);
    EXPECT_EQ(copied->getEntries().front().getSource(), grid->rowMap().parameterOf(row));
    gui::copyPasteClipboard().replace(nullptr);
}

} // namespace

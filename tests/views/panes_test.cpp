// The tree view and the right pane over a project made through the real
// document: which window each folder gets, focus, renames in place, copy and
// paste, loading a project, menus, and windows replaced while their own
// handler or a transfer loop still runs.

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

#include <typeinfo>

#include "command_ids.h"
#include "custom_parameter_folder.h"
#include "device_properties.h"
#include "driver_folder_window.h"
#include "file_folder.h"
#include "file_folder_window.h"
#include "folder_test_support.h"
#include "folder_view_factory.h"
#include "generic_folder.h"
#include "generic_folder_window.h"
#include "message_selection_change_folder.h"
#include "gui_test_helpers.h"
#include "modbus_driver_folder.h"
#include "panes_fixture.h"
#include "parameter_folder_window.h"
#include "project_drive_folder_window.h"
#include "shown_grid_receiver.h"

namespace panes_test {
namespace {

using gui::CGenericFolder;

// A std::string, unlike kProject, so tests can append a subfolder with a plain +.
const std::string kMeter = "\\root\\Project\\Meter 1";

// Starts each test from the same five children of the project, in the order Meter 1, Site,
// Manuals, Modbus, Favourites. The tests count on this order: row 0 of the project's list is the
// meter, row 1 is Site, and the next folder added becomes row 5.
class PaneWindowsTest : public PanesTest {
protected:
    void SetUp() override
    {
        // The base comes first, because addMeter and addFolder work on the document and the views
        // it sets up.
        PanesTest::SetUp();
        addMeter(kProject, "Meter 1");
        addFolder(typeid(CGenericFolder), kProject, "Site");
        addFolder(typeid(gui::CFileFolder), kProject, "Manuals");
        addFolder(typeid(gui::CModbusDriverFolder), kProject, "Modbus");
        addFolder(typeid(gui::CCustomParameterFolder), kProject, "Favourites");
        settle();
    }

    // Finds the editor as the widget that has the keyboard focus. The result is null when no
    // editor is open, and also when the focus rests on something other than a line edit.
    QLineEdit* openEditor() const { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

    /// Types `text` over the open label editor and commits it with Enter.
    void commitEditor(const QString& text)
    {
        QLineEdit* editor = openEditor();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        // A Tab sent as a key could move the focus instead of entering the text, and keyClicks
        // with an empty string sends no key at all, which would leave the old name in place. Both
        // texts are therefore set directly.
        if (text.contains('\t') || text.isEmpty())
            editor->setText(text);
        else
            QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    }
};

// The two grid folders come last in the table, so the screenshot taken after the loop shows a
// grid.
TEST_F(PaneWindowsTest, EachKindOfFolderGetsItsWindowAndGridsBecomeTheShownReceiver)
{
    struct Case {
        std::string path;
        const std::type_info& window;
        bool grid;
    };
    const Case cases[] = {
        {kProject, typeid(gui::CGenericFolderWindow), false},
        {kProject + std::string("\\Site"), typeid(gui::CGenericFolderWindow), false},
        {kProject + std::string("\\Manuals"), typeid(gui::CFileFolderWindow), false},
        {kProject + std::string("\\Modbus"), typeid(gui::CDriverFolderWindow), false},
        {kMeter, typeid(gui::CProjectDriveFolderWindow), false},
        {kMeter + "\\All Parameters", typeid(gui::CParameterFolderWindow), true},
        {kProject + std::string("\\Favourites"), typeid(gui::CParameterFolderWindow), true},
    };
    for (const Case& c : cases) {
        clickInTree(c.path);
        EXPECT_EQ(gui::IFolder::getPath(document->getFolderTree().getCurrentFolder()), c.path);
        gui::IFolderView* view = pane->getActiveFolderView();
        ASSERT_NE(view, nullptr) << c.path;
        if (c.grid) {
            // Both parameter folder kinds show the grid base until their own
            // windows are in the factory's table.
            auto* grid = dynamic_cast<gui::CParameterFolderWindow*>(view);
            ASSERT_NE(grid, nullptr) << c.path;
            // The receiver must be the very window the pane shows, not just some grid.
            EXPECT_EQ(gui::getShownGridReceiver(), grid);
            EXPECT_EQ(grid->getFolder(), &folder(c.path));
        } else {
            // typeid asks for the exact class, where the cast in the grid branch would also accept
            // a derived one.
            EXPECT_EQ(typeid(*view), c.window) << c.path;
            EXPECT_EQ(gui::getShownGridReceiver(), nullptr) << c.path;
        }
        EXPECT_TRUE(pane->getActiveWindow()->isVisible()) << c.path;
        EXPECT_EQ(pane->getActiveWindow()->geometry(), pane->rect()) << c.path;
    }
    testing_support::saveScreenshot(window.get(), "panes_grid");
    settle();
    // Seven clicks have replaced one window after another by now; once the events are handled, no
    // replaced window may still be waiting.
    EXPECT_EQ(pane->getRetiredCount(), 0u);
}

// A new project empties the tree right after it selects the root, so the
// window it retires outlives its folder: deleting it later must touch
// nothing of the project (AddressSanitizer sees any touch).
TEST_F(PaneWindowsTest, AWindowRetiredByANewProjectIsDeletedAfterItsFolderWithoutTouchingIt)
{
    const std::string paths[] = {
        kProject + std::string("\\Site"),   kProject + std::string("\\Manuals"),
        kProject + std::string("\\Modbus"), kMeter,
        kMeter + "\\All Parameters",        kProject + std::string("\\Favourites"),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        clickInTree(path);
        ASSERT_NE(pane->getActiveFolderView(), nullptr);
        // No settle() follows this call, so the window it retires is still there to be counted and
        // then deleted by hand.
        document->onNewDocument();
        // The new project has its Project folder but no children, which shows that the clicked
        // folder is gone before its window is deleted.
        EXPECT_EQ(gui::IFolder::getChildCount(&folder(kProject)), 0u);
        ASSERT_GE(pane->getRetiredCount(), 1u) << "the retired window waits for the main loop";
        // Deletes the windows right here instead of leaving it to the main loop, so the deletion
        // falls after the end of the old folders and before the project is built up again.
        pane->deleteRetiredWindows();
        EXPECT_EQ(pane->getRetiredCount(), 0u);
        // The same project again for the next kind.
        addMeter(kProject, "Meter 1");
        addFolder(typeid(CGenericFolder), kProject, "Site");
        addFolder(typeid(gui::CFileFolder), kProject, "Manuals");
        addFolder(typeid(gui::CModbusDriverFolder), kProject, "Modbus");
        addFolder(typeid(gui::CCustomParameterFolder), kProject, "Favourites");
        settle();
    }
}

// A folder whose class has no entry in the view factory makes createActiveView throw, and
// afterwards the pane must hold neither a folder view nor a window.
TEST_F(PaneWindowsTest, AClassWithoutAWindowLeavesThePaneEmpty)
{
    EXPECT_TRUE(gui::hasFolderView(gui::CCustomParameterFolder::kClassName));
    EXPECT_FALSE(gui::hasFolderView("CSomethingElse"));
    project_test::StandInDeviceFolder unknown("CStandIn");
    EXPECT_THROW(
        {
            try {
                pane->createActiveView(&unknown);
            } catch (const std::runtime_error& error) {
                // EXPECT_THROW compares only the exception's type, so the text is checked in an
                // inner catch, which then rethrows for the outer check.
                EXPECT_STREQ(error.what(), "CRightView::createActiveView -- Folder not associated with a view type.");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ(pane->getActiveFolderView(), nullptr);
    EXPECT_EQ(pane->getActiveWindow(), nullptr);
}

// A device page has the focus policy NoFocus, so a Tab from the tree has nowhere to stay and ends
// on the tree again. A folder list does take the focus, and then leftActive must follow it.
TEST_F(PaneWindowsTest, TabFromTheTreeIntoADevicePageReturnsTheFocusToTheTree)
{
    clickInTree(kMeter);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Tab);
    settle();
    EXPECT_TRUE(tree->hasFocus());
    EXPECT_TRUE(services.leftActive);

    // Into a folder list the focus goes and stays; Tab there comes back.
    clickInTree(kProject);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Tab);
    settle();
    auto* list = dynamic_cast<gui::CGenericFolderWindow*>(pane->getActiveFolderView());
    ASSERT_NE(list, nullptr);
    // The test does not set this flag itself: it has to change because the focus moved.
    EXPECT_FALSE(services.leftActive);
    EXPECT_TRUE(list->currentView()->hasFocus());
    // Arriving by Tab also leaves the first row selected, so the keyboard has an entry to act on
    // at once.
    EXPECT_EQ(list->getSelectedRows(), std::vector<int>{0});
    QTest::keyClick(list->currentView(), Qt::Key_Tab);
    settle();
    EXPECT_TRUE(tree->hasFocus());
    EXPECT_TRUE(services.leftActive);
}

// Follows one typed name through the folder itself, the tree item, the project's list and a
// project file that is saved and read back.
TEST_F(PaneWindowsTest, ARenameTypedInTheTreeReachesModelListAndSavedProject)
{
    clickInTree(kMeter);
    tree->onRename();
    commitEditor("Pump House");
    EXPECT_EQ(folder(kProject + std::string("\\Pump House")).getName(), "Pump House");
    EXPECT_EQ(treeItem(kProject + std::string("\\Pump House"))->text(0), "Pump House");
    clickInTree(kProject);
    auto* list = dynamic_cast<gui::CGenericFolderWindow*>(pane->getActiveFolderView());
    ASSERT_NE(list, nullptr);
    // The renamed meter keeps its place as the first child, hence row 0.
    EXPECT_EQ(list->model().item(0, 0)->text(), "Pump House");

    const std::string path = scratch.filePath("renamed.cvz").toStdString();
    ASSERT_TRUE(document->onSaveDocument(path));
    // Loading replaces the folders, so the checks below look them up again by path instead of
    // keeping references from before.
    ASSERT_TRUE(document->onOpenDocument(path));
    settle();
    EXPECT_NO_THROW(folder(kProject + std::string("\\Pump House")));
    EXPECT_NE(treeItem(kProject + std::string("\\Pump House")), nullptr);
}

TEST_F(PaneWindowsTest, EscapeSendsNothing)
{
    clickInTree(kMeter);
    // Building the project in SetUp may have marked the document as modified. With the flag
    // cleared here, a set flag at the end can only come from the abandoned edit.
    document->setModifiedFlag(false);
    tree->onRename();
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    // Something is typed before Escape so that there is a change to throw away.
    QTest::keyClicks(editor, "Other");
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    EXPECT_EQ(folder(kMeter).getName(), "Meter 1");
    EXPECT_EQ(treeItem(kMeter)->text(0), "Meter 1");
    EXPECT_FALSE(document->isModified());
}

// A name to type and the message it must bring up. The tree test and the list test share the
// table, so both views are held to the same rules and the same wording.
struct Refusal {
    QString typed;
    std::string text;
};

// The first three fail as names: an empty one, one with the backslash that separates the levels of
// a path, and one with a tab. The last is a valid name but clashes with the sibling Site although
// the case differs, so the comparison has to ignore letter case.
const Refusal kRefusals[] = {
    {"", "You must enter a valid name."},
    {"A\\B", "You must enter a valid name."},
    {"A\tB", "You must enter a valid name."},
    {"site", "Cannot rename site. The folder with the same name already exists."},
};

TEST_F(PaneWindowsTest, RefusedNamesInTheTreeShowWhyAndReopenTheEditor)
{
    // A round ends with Escape in the reopened editor, so the next one starts with no editor open
    // and the meter still under its old name.
    for (const Refusal& refusal : kRefusals) {
        clickInTree(kMeter);
        tree->onRename();
        // Queued before the name is committed, because the message comes up while Enter is being
        // handled.
        messages->expect(refusal.text);
        commitEditor(refusal.typed);
        EXPECT_EQ(messages->pending(), 0u) << refusal.text;
        EXPECT_EQ(folder(kMeter).getName(), "Meter 1");
        EXPECT_EQ(treeItem(kMeter)->text(0), "Meter 1");
        settle();
        // The editor is looked up afresh through the focus, since the reopened one need not be the
        // widget that was committed.
        QLineEdit* reopened = openEditor();
        ASSERT_NE(reopened, nullptr) << refusal.text;
        // A focused line edit alone would not tell which view it belongs to; its ancestry does.
        EXPECT_TRUE(tree->isAncestorOf(reopened));
        QTest::keyClick(reopened, Qt::Key_Escape);
        settle();
    }
    // Looks at the last message, the name clash.
    EXPECT_EQ(messages->shown().back().icon, gui::MessageIcon::Error);
}

TEST_F(PaneWindowsTest, RefusedNamesInTheListShowWhyAndReopenTheEditor)
{
    clickInTree(kProject);
    for (const Refusal& refusal : kRefusals) {
        // The pane is asked for its view again in each round, so no pointer to a replaced list is
        // carried over.
        auto* list = dynamic_cast<gui::CGenericFolderWindow*>(pane->getActiveFolderView());
        ASSERT_NE(list, nullptr);
        list->selectRow(0); // Meter 1
        list->currentView()->setFocus();
        ASSERT_EQ(list->model().item(0, 0)->text(), "Meter 1");
        // Brings the actions up to date after the change of selection and focus, so that the
        // enabled state read next belongs to the selected meter.
        router->updateActions();
        ASSERT_TRUE(router->action(gui::cmd::kRename)->isEnabled());
        router->run(gui::cmd::kRename);
        // Queuing the message after Rename has run is early enough: the command only opens the
        // editor, and the text is judged on Enter.
        messages->expect(refusal.text);
        commitEditor(refusal.typed);
        EXPECT_EQ(messages->pending(), 0u) << refusal.text;
        EXPECT_EQ(folder(kMeter).getName(), "Meter 1");
        settle();
        QLineEdit* reopened = openEditor();
        ASSERT_NE(reopened, nullptr) << refusal.text;
        EXPECT_TRUE(list->isAncestorOf(reopened));
        QTest::keyClick(reopened, Qt::Key_Escape);
        settle();
    }
}

TEST_F(PaneWindowsTest, ARenameTypedInTheListReachesTreeAndModel)
{
    clickInTree(kProject);
    auto* list = dynamic_cast<gui::CGenericFolderWindow*>(pane->getActiveFolderView());
    ASSERT_NE(list, nullptr);
    list->selectRow(1); // Site
    list->currentView()->setFocus();
    // Calls the window directly; the way through the router is taken by the test of refused names
    // in the list.
    list->renameSelected();
    commitEditor("Plant");
    EXPECT_EQ(folder(kProject + std::string("\\Plant")).getName(), "Plant");
    EXPECT_EQ(treeItem(kProject + std::string("\\Plant"))->text(0), "Plant");
    // The view is fetched again in case the rename has replaced the list.
    auto* shown = dynamic_cast<gui::CGenericFolderWindow*>(pane->getActiveFolderView());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->model().item(1, 0)->text(), "Plant");
}

// Folders of one name side by side (a project file may hold them): a click,
// a rename in the tree and a Delete in the list act on the folder the user
// chose, never on its namesake before it.
TEST_F(PaneWindowsTest, SiblingsOfOneNameAreEachTheFolderTheUserChose)
{
    const std::string site = kProject + std::string("\\Site");
    // Taken while there is only one Site, so the path can mean no other folder.
    gui::IFolder& first = folder(site);
    addFolder(typeid(CGenericFolder), site, "North"); // only the first has a child
    addFolder(typeid(CGenericFolder), kProject, "Site");
    // A path cannot tell namesakes apart, so the new folder is picked up as the last child of the
    // project; new folders are appended. The reference addFolder returns is left aside, as it
    // comes from a lookup by path.
    gui::IFolder* second = folder(kProject).getChildren().back();
    addFolder(typeid(CGenericFolder), kProject, "Site");
    gui::IFolder* third = folder(kProject).getChildren().back();
    settle();
    // The three folders called Site stand at positions 1, 5 and 6, which are the numbers used for
    // the tree item and the list row below.
    const std::vector<std::string> shown = {"Meter 1", "Site", "Manuals", "Modbus", "Favourites", "Site", "Site"};
    ASSERT_EQ(treeChildren(kProject), shown);

    QTreeWidgetItem* thirdItem = treeItem(kProject)->child(6);
    tree->scrollToItem(thirdItem);
    // The click is aimed at the item itself, because clickInTree takes a path and could not say
    // which Site is meant.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(thirdItem).center());
    settle();
    // Compares addresses: the names and paths of the three are equal and would prove nothing.
    EXPECT_EQ(document->getFolderTree().getCurrentFolder(), third);
    EXPECT_EQ(tree->currentItem(), thirdItem);
    tree->onRename();
    commitEditor("Depot");
    EXPECT_EQ(first.getName(), "Site");
    EXPECT_EQ(second->getName(), "Site");
    EXPECT_EQ(third->getName(), "Depot");
    // Only position 6 changes; the two namesakes at 1 and 5 keep their name.
    EXPECT_EQ(treeChildren(kProject),
              (std::vector<std::string>{"Meter 1", "Site", "Manuals", "Modbus", "Favourites", "Site", "Depot"}));

    clickInTree(kProject);
    auto* list = dynamic_cast<gui::CGenericFolderWindow*>(pane->getActiveFolderView());
    ASSERT_NE(list, nullptr);
    list->currentView()->setFocus();
    list->selectRow(5); // the second "Site", empty: it goes without a question
    settle();
    QTest::keyClick(list->currentView(), Qt::Key_Delete);
    settle();
    EXPECT_TRUE(messages->shown().empty());
    // The folder at position 5 has gone and Depot has moved up from 6 to 5. From here on the
    // pointer second no longer refers to a living folder and must not be used.
    EXPECT_EQ(treeChildren(kProject),
              (std::vector<std::string>{"Meter 1", "Site", "Manuals", "Modbus", "Favourites", "Depot"}));
    ASSERT_EQ(folder(kProject).getChildren().size(), 6u);
    // The name Site at position 1 could belong to either of the two, so the address shows that the
    // first one survived.
    EXPECT_EQ(folder(kProject).getChildren()[1], &first);
    EXPECT_EQ(folder(kProject).getChildren()[5], third);
    // North was put under the first Site alone, so finding it shows from the tree's side that the
    // right folder is left.
    EXPECT_EQ(treeChildren(site), (std::vector<std::string>{"North"}));
}

// Tries both ways to a rename for folders with fixed names: the command, which must be greyed, and
// an editor opened past the command, whose text must be refused.
TEST_F(PaneWindowsTest, FoldersThatKeepTheirNamesGreyRenameAndRefuseIt)
{
    addFolder(typeid(gui::CModbusDriverFolder), kProject + std::string("\\Site"), "Bus");
    for (const std::string& path :
         {std::string(kProject), kMeter + "\\All Parameters", kProject + std::string("\\Modbus")}) {
        clickInTree(path);
        tree->setFocus();
        // Set by hand as well, so that the command chain starts at the tree however the focus
        // moved.
        services.leftActive = true;
        router->updateActions();
        EXPECT_FALSE(router->action(gui::cmd::kRename)->isEnabled()) << path;
        tree->onRename(); // as a slow click on the label would
        messages->expect("You cannot rename this folder type.");
        commitEditor("Anything");
        EXPECT_EQ(messages->pending(), 0u) << path;
        EXPECT_NO_THROW(folder(path)) << path;
        settle();
        // A refused name reopens the editor for another try, but here no other name would be
        // accepted either, so the editor stays closed.
        EXPECT_EQ(openEditor(), nullptr) << path;
    }
}

// The new name equals the old one except for case. A comparison that ignores case, as the check
// against siblings does, must not take this for no change or for a clash of the folder with
// itself.
TEST_F(PaneWindowsTest, ARenameInLetterCaseOnlyIsSentAndSurvivesSaveAndLoad)
{
    clickInTree(kMeter);
    tree->onRename();
    commitEditor("METER 1");
    // The lookup still uses the old spelling and succeeds because paths are matched without regard
    // to case. The change can therefore be seen only in getName().
    EXPECT_EQ(folder(kMeter).getName(), "METER 1");
    const std::string path = scratch.filePath("case.cvz").toStdString();
    ASSERT_TRUE(document->onSaveDocument(path));
    ASSERT_TRUE(document->onOpenDocument(path));
    settle();
    // The same lookup after loading would accept either spelling, so again the name itself is
    // compared.
    EXPECT_EQ(folder(kMeter).getName(), "METER 1");
    EXPECT_EQ(treeItem(kMeter)->text(0), "METER 1");
}

TEST_F(PaneWindowsTest, OpeningAnEntryByDoubleClickOrEnterReplacesTheListFromItsOwnHandler)
{
    // Both rounds begin at the project's list, so the second one also shows that a list opened
    // after a replacement works in the same way.
    for (const bool byEnter : {false, true}) {
        clickInTree(kProject);
        auto* list = dynamic_cast<gui::CGenericFolderWindow*>(pane->getActiveFolderView());
        ASSERT_NE(list, nullptr);
        QAbstractItemView* view = list->currentView();
        // Row 1 is Site; the rectangle is in viewport coordinates, which is why the mouse events
        // go to the viewport and not to the view.
        const QRect site = view->visualRect(list->model().index(1, 0));
        if (byEnter) {
            list->selectRow(1);
            view->setFocus();
            QTest::keyClick(view, Qt::Key_Return);
        } else {
            // As the platform delivers a double click: a click, then the
            // second press as a double click, then its release.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, site.center());
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, site.center());
            QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, site.center());
        }
        // The list that handled the event is hidden, not yet gone.
        EXPECT_EQ(pane->getRetiredCount(), 1u);
        // The pointer list may still be used here because a retired window lives on until the
        // events are handled. After the settle() below it is dead.
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(gui::IFolder::getPath(document->getFolderTree().getCurrentFolder()),
                  kProject + std::string("\\Site"));
        // The tree has to follow a folder change that began in the pane.
        EXPECT_EQ(tree->currentItem(), treeItem(kProject + std::string("\\Site")));
        settle();
        EXPECT_EQ(pane->getRetiredCount(), 0u);
    }
}

TEST_F(PaneWindowsTest, DeleteWithTwoEntriesSelectedDeletesEachOnce)
{
    // Becomes the sixth child, so it is row 5 in the list.
    addMeter(kProject, "Meter 2");
    clickInTree(kProject);
    auto* list = dynamic_cast<gui::CGenericFolderWindow*>(pane->getActiveFolderView());
    ASSERT_NE(list, nullptr);
    list->currentView()->setFocus();
    settle();
    ASSERT_FALSE(services.leftActive);
    QItemSelectionModel* selection = list->currentView()->selectionModel();
    // The plain Select flag adds to the selection instead of replacing it, so rows 0 and 5 end up
    // selected together.
    selection->select(list->model().index(0, 0), QItemSelectionModel::Select);
    selection->select(list->model().index(5, 0), QItemSelectionModel::Select); // Meter 2, last
    // Checks the starting point: exactly these two paths, from the top of the list down.
    ASSERT_EQ(list->getSelectedFolderPaths(), (std::vector<std::string>{kMeter, kProject + std::string("\\Meter 2")}));
    document->setModifiedFlag(false);
    // Each meter asks once before it goes.
    messages->expect("Delete the meter \"Meter 1\" with all its folders?", gui::MessageAnswer::Yes);
    messages->expect("Delete the meter \"Meter 2\" with all its folders?", gui::MessageAnswer::Yes);
    // Once Meter 1 is gone, Meter 2 moves from row 5 to row 4, so a deletion that went by the old
    // row numbers would miss it. Both answers are queued beforehand because the questions come up
    // while this key is handled.
    QTest::keyClick(list->currentView(), Qt::Key_Delete);
    settle();
    EXPECT_EQ(treeChildren(kProject), (std::vector<std::string>{"Site", "Manuals", "Modbus", "Favourites"}));
    const auto& children = folder(kProject).getChildren();
    // Six children less the two meters.
    ASSERT_EQ(children.size(), 4u);
    EXPECT_TRUE(document->isModified());
    EXPECT_TRUE(services.leftActive);
    // Two messages in all: neither meter was asked about a second time.
    EXPECT_EQ(messages->shown().size(), 2u);
    EXPECT_EQ(messages->pending(), 0u);
    // The pointer from before the deletion is left alone, and the pane is asked what it shows now.
    auto* shown = dynamic_cast<gui::CGenericFolderWindow*>(pane->getActiveFolderView());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->model().rowCount(), 4);
    EXPECT_EQ(pane->getRetiredCount(), 0u);
}

/// Passes the tree's messages to the views in a chosen order (the tree
/// itself calls its observers in address order).
class OrderedRelay : public gui::IFolderTreeObserver {
public:
    // The pointers are not owned. The views behind them must live for as long as the relay is
    // attached to the tree.
    explicit OrderedRelay(std::vector<gui::IFolderTreeObserver*> order) : order_(std::move(order)) {}
    void update(const gui::IMessage& message) override
    {
        for (gui::IFolderTreeObserver* observer : order_) {
            // An observer that throws must not keep the message from those after it. The exception
            // is dropped, so the test has to notice trouble by the state of the views.
            try {
                observer->update(message);
            } catch (const std::exception&) {
            }
        }
    }

private:
    std::vector<gui::IFolderTreeObserver*> order_;
};

TEST_F(PaneWindowsTest, LoadingAProjectWhileAGridShowsInEitherObserverOrder)
{
    const std::string path = scratch.filePath("load.cvz").toStdString();
    // Saved once before the loop, so both rounds load the same complete project.
    ASSERT_TRUE(document->onSaveDocument(path));
    gui::CFolderTree& folders = document->getFolderTree();
    for (const bool paneFirst : {true, false}) {
        auto frame = std::make_unique<QSplitter>();
        // A second pair of views beside the fixture's own, which stay attached to the same
        // document.
        auto* otherTree = new gui::CLeftView(*document);
        auto* otherPane = new gui::CRightView(*document);
        frame->addWidget(otherTree);
        frame->addWidget(otherPane);
        otherPane->initialUpdate();
        otherTree->initialUpdate();
        // Both views are observers of the tree by now. They are taken off it so that a message
        // reaches them once, through the relay, in the order under test.
        folders.detach(otherPane);
        folders.detach(otherTree);
        OrderedRelay relay(paneFirst ? std::vector<gui::IFolderTreeObserver*>{otherPane, otherTree}
                                     : std::vector<gui::IFolderTreeObserver*>{otherTree, otherPane});
        folders.attach(&relay);
        frame->show();
        // Selecting the item brings the grid into the other pane, which is the state the load has
        // to replace.
        otherTree->setCurrentItem(otherTree->findFolderItem(kMeter + "\\All Parameters"));
        settle();
        ASSERT_NE(dynamic_cast<gui::CParameterFolderWindow*>(otherPane->getActiveFolderView()), nullptr);
        // The load destroys the folder the grid is showing. With the pane first it hears of this
        // before the tree view does, with the tree first after it; the outcome below must be the
        // same.
        ASSERT_TRUE(document->onOpenDocument(path));
        settle();
        EXPECT_EQ(gui::IFolder::getPath(folders.getCurrentFolder()), kProject) << paneFirst;
        EXPECT_NE(dynamic_cast<gui::CGenericFolderWindow*>(otherPane->getActiveFolderView()), nullptr) << paneFirst;
        EXPECT_EQ(otherTree->currentItem(), otherTree->findFolderItem(kProject)) << paneFirst;
        EXPECT_NE(otherTree->findFolderItem(kMeter + "\\All Parameters"), nullptr) << paneFirst;
        // No grid is left on screen, so the receiver must not still point to the one that was
        // replaced.
        EXPECT_EQ(gui::getShownGridReceiver(), nullptr) << paneFirst;
        EXPECT_EQ(otherPane->getRetiredCount(), 0u) << paneFirst;
        // The relay leaves the tree before frame.reset() deletes the two views it points to;
        // otherwise the next message would go to dead objects.
        folders.detach(&relay);
        frame.reset();
    }
}

// A project read before the program's main loop starts (a file named on the
// command line) replaces the shown window with no event loop running: the
// main loop deletes it once it turns, and the pane's timer then rests.
TEST_F(PaneWindowsTest, AWindowReplacedBeforeTheMainLoopStartedGoesFromTheMainLoop)
{
    for (const std::string& path : {kMeter + "\\All Parameters", kProject + std::string("\\Site")}) {
        SCOPED_TRACE(path);
        clickInTree(path);
        ASSERT_NE(pane->getActiveFolderView(), nullptr);
        document->onNewDocument();
        // Counted before any loop has turned, to be sure there is a window for the main loop to
        // delete.
        ASSERT_GE(pane->getRetiredCount(), 1u);

        QEventLoop mainLoop;
        // Owned by the loop object, so the timer goes with it at the end of the round.
        auto* watch = new QTimer(&mainLoop);
        // Looks every 10 ms and ends the loop as soon as no retired window is left. If the guard
        // of 5 seconds ends it instead, the count checked after exec() is not zero and the test
        // fails.
        QObject::connect(watch, &QTimer::timeout, &mainLoop, [&] {
            if (pane->getRetiredCount() == 0)
                mainLoop.quit();
        });
        watch->start(10);
        QTimer::singleShot(5000, &mainLoop, [&] { mainLoop.quit(); }); // a guard, never the answer
        mainLoop.exec();
        EXPECT_EQ(pane->getRetiredCount(), 0u) << "the replaced window outlived the main loop's turn";
        // Only direct children, to leave out timers that belong to windows inside the pane.
        for (const QTimer* timer : pane->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
            EXPECT_FALSE(timer->isActive()) << "the pane still looks for windows to delete";

        // Restores just the two folders that the paths of this loop need.
        addMeter(kProject, "Meter 1");
        addFolder(typeid(CGenericFolder), kProject, "Site");
        settle();
    }
}

// The course of events: a handler of the grid starts a nested loop, a click in that loop replaces
// the grid by the meter's page, the nested loop ends after 300 ms, and the handler finishes. Not
// before control is back in the outer loop may the grid be deleted.
TEST_F(PaneWindowsTest, AGridReplacedWhileItsTransferLoopRunsGoesOnlyAfterTheLoopReturned)
{
    clickInTree(kMeter + "\\All Parameters");
    auto* grid = dynamic_cast<gui::CParameterFolderWindow*>(pane->getActiveFolderView());
    ASSERT_NE(grid, nullptr);
    bool finished = false;
    std::size_t retiredInLoop = 0;
    std::size_t retiredAfterLoop = 0;
    // The program's main loop; a command of the grid waits for its transfer
    // in a nested loop, and meanwhile the user selects another folder.
    QEventLoop mainLoop;
    // With the grid as context object the function runs like one of its own handlers, and it would
    // be dropped if the grid were destroyed first.
    QTimer::singleShot(0, grid, [&] {
        {
            QEventLoop transfer;
            QTimer::singleShot(0, tree, [&] { clickInTree(kMeter); });
            // The wait gives the nested loop many turns after the click, so a count of 1 means
            // that the grid was held back and not merely that nobody had yet tried to delete it.
            QTimer::singleShot(300, &transfer, [&] {
                retiredInLoop = pane->getRetiredCount();
                transfer.quit();
            });
            transfer.exec();
        }
        // Back in the grid's handler after the transfer: the grid is still
        // there to finish with, but let go of its folder when it was retired.
        retiredAfterLoop = pane->getRetiredCount();
        grid->closeProgress();
        EXPECT_EQ(grid->getFolder(), nullptr);
        finished = true;
    });
    auto* watch = new QTimer(&mainLoop);
    QObject::connect(watch, &QTimer::timeout, &mainLoop, [&] {
        // The count alone would not do: it is zero before the grid has been replaced, and the loop
        // could end before the handler has run.
        if (finished && pane->getRetiredCount() == 0)
            mainLoop.quit();
    });
    watch->start(10);
    QTimer::singleShot(5000, &mainLoop, [&] { mainLoop.quit(); }); // a guard, never the answer
    mainLoop.exec();
    EXPECT_TRUE(finished);
    // The grid is the one retired window, both inside the nested loop and right after it.
    EXPECT_EQ(retiredInLoop, 1u);
    EXPECT_EQ(retiredAfterLoop, 1u);
    EXPECT_EQ(pane->getRetiredCount(), 0u);
    EXPECT_NE(dynamic_cast<gui::CProjectDriveFolderWindow*>(pane->getActiveFolderView()), nullptr);
    EXPECT_EQ(gui::getShownGridReceiver(), nullptr);
}

TEST_F(PaneWindowsTest, CopyOfADeviceInTreeAndListPastesIntoProjectInBothViews)
{
    // In the tree.
    clickInTree(kMeter);
    tree->setFocus();
    // Makes the tree the first command target, so Copy takes the folder selected there.
    services.leftActive = true;
    ASSERT_TRUE(router->run(gui::cmd::kCopy));
    clickInTree(kProject);
    services.leftActive = true;
    ASSERT_TRUE(router->run(gui::cmd::kPaste));
    settle();
    // The first copy gets the number 1; the second paste further down finds that name taken and
    // gets 2.
    EXPECT_NE(treeItem(kProject + std::string("\\Copy (1) of Meter 1")), nullptr);
    auto* list = dynamic_cast<gui::CGenericFolderWindow*>(pane->getActiveFolderView());
    ASSERT_NE(list, nullptr);
    // A pasted folder is appended, so it is looked for in the last row.
    EXPECT_EQ(list->model().item(list->model().rowCount() - 1, 0)->text(), "Copy (1) of Meter 1");

    // In the list.
    list->selectRow(0);
    list->currentView()->setFocus();
    settle();
    // The focus alone has made the pane the active side, so this Copy is answered by the list.
    ASSERT_FALSE(services.leftActive);
    ASSERT_TRUE(router->run(gui::cmd::kCopy));
    settle();
    list = dynamic_cast<gui::CGenericFolderWindow*>(pane->getActiveFolderView());
    ASSERT_TRUE(router->run(gui::cmd::kPaste));
    settle();
    EXPECT_NE(treeItem(kProject + std::string("\\Copy (2) of Meter 1")), nullptr);
    list = dynamic_cast<gui::CGenericFolderWindow*>(pane->getActiveFolderView());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model().item(list->model().rowCount() - 1, 0)->text(), "Copy (2) of Meter 1");
    EXPECT_EQ(services.busyStarts, services.busyStops);
    // Two copies and two pastes, each with at least one start of the busy animation, make four.
    EXPECT_GE(services.busyStarts, 4);
}

TEST_F(PaneWindowsTest, DoubleClickOnAChildlessDriverFolderUnderProjectStartsAScan)
{
    clickInTree(kProject + std::string("\\Modbus"));
    // Later checks are made against this number, so windows counted earlier do not matter.
    const std::size_t before = progressWindows.count();
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {},
                       tree->visualItemRect(treeItem(kProject + std::string("\\Modbus"))).center());
    settle();
    EXPECT_EQ(progressWindows.count(), before + 1);

    // A driver folder with devices below only opens or closes.
    addMeter(kProject + std::string("\\Modbus"), "Found 3");
    settle();
    QTreeWidgetItem* driver = treeItem(kProject + std::string("\\Modbus"));
    // Remembered instead of assumed, since what matters is that the double click turns the state
    // round.
    const bool expanded = driver->isExpanded();
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(driver).center());
    settle();
    // The count has not grown since the first double click, so this one started no second scan.
    EXPECT_EQ(progressWindows.count(), before + 1);
    EXPECT_NE(driver->isExpanded(), expanded);
    // The folder keeps its own expanded flag, which must agree with the tree item.
    EXPECT_EQ(folder(kProject + std::string("\\Modbus")).isExpanded(), driver->isExpanded());
}

// Turns one level of a menu into pairs that can be compared. A separator gives {"-", 0}, a submenu
// its text with ">" and 0, a command its text and the id from its commandId property. An action
// without that property also gives 0, because an invalid QVariant converts to 0.
std::vector<std::pair<std::string, unsigned int>> entries(const QMenu& menu)
{
    std::vector<std::pair<std::string, unsigned int>> out;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            out.emplace_back("-", 0);
        else if (action->menu() != nullptr)
            out.emplace_back(action->text().toStdString() + ">", 0);
        else
            out.emplace_back(action->text().toStdString(), action->property("commandId").toUInt());
    }
    return out;
}

// A missing item is reported as a failure besides returning false; otherwise EXPECT_FALSE would
// pass for a command that is not in the menu at all.
bool enabledOf(const QMenu& menu, unsigned int id)
{
    for (QAction* action : menu.actions())
        if (action->property("commandId").toUInt() == id)
            return action->isEnabled();
    ADD_FAILURE() << "no item " << id;
    return false;
}

// Returns the first submenu, or null when the menu has none.
QMenu* popupOf(const QMenu& menu)
{
    for (QAction* action : menu.actions())
        if (action->menu() != nullptr)
            return action->menu();
    return nullptr;
}

TEST_F(PaneWindowsTest, TheTreeMenusOfEachFolderKind)
{
    using Entries = std::vector<std::pair<std::string, unsigned int>>;
    services.leftActive = true;
    clickInTree(kProject + std::string("\\Manuals"));
    // The menu is handed to the caller, who has to delete it.
    std::unique_ptr<QMenu> menu(tree->makeFolderMenu());
    EXPECT_EQ(
        entries(*menu),
        (Entries{{"&New>", 0}, {"-", 0}, {"Insert &Link...", 32794}, {"-", 0}, {"Delete", 32915}, {"Rename", 32778}}));
    EXPECT_TRUE(enabledOf(*menu, 32794));
    EXPECT_TRUE(enabledOf(*menu, 32915));

    clickInTree(kProject + std::string("\\Modbus"));
    // makeFolderMenu runs before reset() deletes the old menu, so for a moment both exist.
    menu.reset(tree->makeFolderMenu());
    EXPECT_EQ(entries(*menu), (Entries{{"Scan Network", 32814}, {"Configure Driver", 32815}}));
    EXPECT_TRUE(enabledOf(*menu, 32814));

    clickInTree(kProject);
    menu.reset(tree->makeFolderMenu());
    const Entries project = entries(*menu);
    // Guards the index 2 used below.
    ASSERT_GE(project.size(), 3u);
    EXPECT_EQ(project[0].first, "&New>");
    EXPECT_EQ(project[2], (std::pair<std::string, unsigned int>{"Show Device Aliases", 32780}));
    QMenu* popup = popupOf(*menu);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(entries(*popup).front().second, gui::cmd::kNewFlowMeter);
    // The project folder itself can be neither copied, renamed nor deleted, although its menu has
    // items for all three.
    EXPECT_FALSE(enabledOf(*menu, gui::cmd::kCopy));
    EXPECT_FALSE(enabledOf(*menu, gui::cmd::kRename));
    EXPECT_FALSE(enabledOf(*menu, gui::cmd::kDelete));

    clickInTree(kMeter);
    menu.reset(tree->makeFolderMenu());
    const Entries device = entries(*menu);
    EXPECT_EQ(std::vector<unsigned int>({device[2].second, device[3].second, device[4].second}),
              (std::vector<unsigned int>{32819, 32820, 32955}));
    EXPECT_EQ(device.back(), (std::pair<std::string, unsigned int>{"Export parameters to file", 32958}));
    EXPECT_TRUE(enabledOf(*menu, gui::cmd::kCopy));
    EXPECT_TRUE(enabledOf(*menu, gui::cmd::kRename));
    EXPECT_TRUE(enabledOf(*menu, gui::cmd::kDelete));
    EXPECT_FALSE(enabledOf(*menu, gui::cmd::kPaste));
    // Properties waits for the new-flow-meter dialog's handler.
    EXPECT_FALSE(enabledOf(*menu, gui::cmd::kProperties));
}

TEST_F(PaneWindowsTest, TheNewPopupOfTheTreeMenuFollowsTheFolderKind)
{
    struct Case {
        std::string path;
        std::vector<unsigned int> kinds; // empty: the popup is greyed
    };
    // Modbus is not in the table because its menu has no submenu, and popupOf would return null
    // for it.
    const Case cases[] = {
        {kProject, {gui::cmd::kNewFlowMeter, gui::cmd::kNewDeviceFolder, gui::cmd::kNewFileFolder}},
        {kProject + std::string("\\Site"),
         {gui::cmd::kNewFlowMeter, gui::cmd::kNewDeviceFolder, gui::cmd::kNewFileFolder}},
        {kMeter, {gui::cmd::kNewFileFolder, gui::cmd::kNewParameterFolder}},
        {kProject + std::string("\\Manuals"), {gui::cmd::kNewFileFolder}},
        {kProject + std::string("\\Favourites"), {gui::cmd::kNewParameterFolder}},
        {kMeter + "\\All Parameters", {}},
    };
    for (const Case& c : cases) {
        clickInTree(c.path);
        std::unique_ptr<QMenu> menu(tree->makeFolderMenu());
        QMenu* popup = popupOf(*menu);
        ASSERT_NE(popup, nullptr) << c.path;
        std::vector<unsigned int> kinds;
        // Separators and submenus come with id 0 and are left out, so only the commands are
        // compared.
        for (const auto& [text, id] : entries(*popup))
            if (id != 0)
                kinds.push_back(id);
        // For a greyed popup the state is all that counts; its items are not compared.
        if (c.kinds.empty()) {
            EXPECT_FALSE(popup->isEnabled()) << c.path;
        } else {
            EXPECT_TRUE(popup->isEnabled()) << c.path;
            EXPECT_EQ(kinds, c.kinds) << c.path;
        }
    }
}

TEST_F(PaneWindowsTest, TheListMenusWithAndWithoutASelection)
{
    using Entries = std::vector<std::pair<std::string, unsigned int>>;
    // Site has no children, so its list has nothing that could be selected.
    clickInTree(kProject + std::string("\\Site"));
    auto* list = dynamic_cast<gui::CGenericFolderWindow*>(pane->getActiveFolderView());
    ASSERT_NE(list, nullptr);
    services.leftActive = false;
    std::unique_ptr<QMenu> menu(list->makeContextMenu());
    EXPECT_EQ(entries(*menu), (Entries{{"&New>", 0}, {"-", 0}, {"Cut", 32775}, {"Copy", 32776}, {"Paste", 32936}}));
    // Cut and Copy stay in the menu without a selection but are greyed.
    EXPECT_FALSE(enabledOf(*menu, gui::cmd::kCut));
    EXPECT_FALSE(enabledOf(*menu, gui::cmd::kCopy));
    QMenu* popup = popupOf(*menu);
    ASSERT_NE(popup, nullptr);
    std::vector<unsigned int> kinds;
    for (const auto& [text, id] : entries(*popup))
        kinds.push_back(id);
    EXPECT_EQ(kinds.front(), gui::cmd::kNewFlowMeter);
    menu.reset(); // it belongs to the list, which goes with the next folder

    clickInTree(kProject);
    list = dynamic_cast<gui::CGenericFolderWindow*>(pane->getActiveFolderView());
    services.leftActive = false; // the click in the tree made it the active pane
    // With an entry selected the menu is about that entry: Explore, Delete and Rename take the
    // place of New and the clipboard commands.
    list->selectRow(0);
    menu.reset(list->makeContextMenu());
    EXPECT_EQ(entries(*menu), (Entries{{"Explore", 32773}, {"-", 0}, {"Delete", 32915}, {"Rename", 32778}}));
    EXPECT_TRUE(enabledOf(*menu, gui::cmd::kExplore));
    EXPECT_TRUE(enabledOf(*menu, gui::cmd::kDelete));
    EXPECT_TRUE(enabledOf(*menu, gui::cmd::kRename));
}

TEST_F(PaneWindowsTest, PropertiesOfADeviceRunsTheInstalledHandler)
{
    std::vector<gui::CProjectDriveFolder*> shown;
    // The handler keeps a reference to the local vector shown and must not outlive this test.
    gui::setDevicePropertiesHandler([&](gui::CProjectDriveFolder& device) { shown.push_back(&device); });
    clickInTree(kMeter);
    services.leftActive = true;
    EXPECT_TRUE(router->run(gui::cmd::kProperties));
    // Taken out before the first ASSERT, which could leave the test early and keep the handler
    // installed.
    gui::setDevicePropertiesHandler({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front(), &folder(kMeter));
    router->updateActions();
    // Without a handler the command is greyed, even though the device is still selected.
    EXPECT_FALSE(router->action(gui::cmd::kProperties)->isEnabled());
}

TEST_F(PaneWindowsTest, TheDevicePageShowsTheVersionAndNoOptionModule)
{
    clickInTree(kMeter);
    auto* page = dynamic_cast<gui::CProjectDriveFolderWindow*>(pane->getActiveFolderView());
    ASSERT_NE(page, nullptr);
    const auto lines = page->getLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], (std::pair<std::string, std::string>{"Manufacturer name: ", "Ostra Metering"}));
    // Made from the 2 and the 5 that addMeter puts into the descriptor; the second part is padded
    // to two digits.
    EXPECT_EQ(lines[2].second, "2.05");
    EXPECT_EQ(lines[3].second, "None");
    EXPECT_EQ(lines[4].second, "None");
    EXPECT_EQ(page->focusPolicy(), Qt::NoFocus);
    const QImage image = page->grab().toImage();
    // The lines are drawn from the top left, so the bottom right corner serves as a sample of the
    // background.
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    int inked = 0;
    for (int y = 0; y < std::min(image.height(), 260); ++y)
        for (int x = 0; x < std::min(image.width(), 400); ++x)
            inked += image.pixel(x, y) != background ? 1 : 0;
    // Of at most 400 by 260 pixels, more than 500 must differ from the background, which shows
    // that something was drawn without tying the test to a font.
    EXPECT_GT(inked, 500);
    // No label runs into its value: the strip just left of the values is
    // background on every line, whatever font stands in for "Arial".
    const int valueX = page->valueX();
    // The constant is a lower limit; the values may start further to the right.
    EXPECT_GE(valueX, gui::CProjectDriveFolderWindow::kValueX);
    int strip = 0;
    for (int y = gui::CProjectDriveFolderWindow::kFirstLineY; y < std::min(image.height(), 260); ++y)
        for (int x = valueX - 6; x < valueX - 1; ++x)
            strip += image.pixel(x, y) != background ? 1 : 0;
    EXPECT_EQ(strip, 0);
    testing_support::saveScreenshot(window.get(), "panes_device_page");
    // The project folder is not a device folder, and the page must refuse it with an exception.
    EXPECT_THROW(gui::CProjectDriveFolderWindow().createView(nullptr, &folder(kProject)), std::logic_error);
}

TEST_F(PaneWindowsTest, InlineEditSwitchedInTheMenuAppliesToTheGridOnScreen)
{
    clickInTree(kMeter + "\\All Parameters");
    auto* grid = dynamic_cast<gui::CParameterFolderWindow*>(pane->getActiveFolderView());
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(document->isInlineEdit());
    ASSERT_TRUE(grid->isInlineEdit());
    QAction* inlineEdit = router->action(gui::cmd::kInlineEdit, "Inline Edit");

    inlineEdit->trigger();
    EXPECT_FALSE(grid->isInlineEdit());
    // From the user's side: Enter on a setup cell now opens an editor dialog.
    int setupColumn = -1;
    // Finds the column by its heading, not by a fixed number. Without such a heading the value
    // stays -1 and the ASSERT below stops the test.
    for (int column = 0; column < grid->columnCount(); ++column)
        if (grid->getHeadingText(column) == "Setup 1")
            setupColumn = column;
    ASSERT_GE(setupColumn, 0);
    grid->setCurrentCell(0, setupColumn);
    grid->setFocus();
    std::string opened;
    // Set up before the key is sent, because the dialog runs its own loop inside keyClick. Escape
    // closes it; otherwise keyClick would not return.
    testing_support::onNextModal([&](QWidget* modal) {
        opened = modal->windowTitle().toStdString();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    QTest::keyClick(grid, Qt::Key_Return);
    settle();
    // The title is recorded only when a dialog appears, so an empty string means that Enter opened
    // none.
    EXPECT_FALSE(opened.empty()) << "no editor dialog opened";

    // A second trigger switches back, and the same grid must follow without being opened again.
    inlineEdit->trigger();
    EXPECT_TRUE(grid->isInlineEdit());
}

} // namespace
} // namespace panes_test

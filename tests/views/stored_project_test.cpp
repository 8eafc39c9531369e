// A project file written by hand, opened through the real document with the
// tree view and the right pane showing it: every folder can be shown without
// an error box, a custom folder naming a meter that is not in the project
// included.

#include <string>

#include "gui_test_helpers.h"
#include "panes_fixture.h"
#include "parameter_folder_window.h"

namespace panes_test {
namespace {

const std::string kStoredProject = std::string(CALVORA_TEST_DATA_DIR) + "/projects/device_subtree.cvz";

class StoredProjectTest : public PanesTest {};

TEST_F(StoredProjectTest, EveryFolderOfAProjectWithAMissingMeterShowsWithoutAnErrorBox)
{
    ASSERT_TRUE(document->onOpenDocument(kStoredProject));
    settle();
    for (const std::string path :
         {"\\root\\Project", "\\root\\Project\\Plant", "\\root\\Project\\Plant\\Meter 1",
          "\\root\\Project\\Plant\\Meter 1\\All Parameters", "\\root\\Project\\Plant\\Meter 1\\All Parameters\\Setup",
          "\\root\\Project\\Favourites"}) {
        clickInTree(path);
        EXPECT_EQ(gui::IFolder::getPath(document->getFolderTree().getCurrentFolder()), path);
    }
    EXPECT_TRUE(messages->shown().empty());
}

// "Favourites" holds Meter 1's parameter 30 (read-write, so its read-only
// filter leaves it out) and a parameter of "\\root\\Project\\Gone\\Meter 9",
// which is not in the project: that row shows as not available, whatever the
// filter, and nothing in it can be edited.
TEST_F(StoredProjectTest, ARowWhoseMeterIsMissingShowsAsNotAvailable)
{
    ASSERT_TRUE(document->onOpenDocument(kStoredProject));
    settle();
    clickInTree("\\root\\Project\\Favourites");
    auto* grid = dynamic_cast<gui::CParameterFolderWindow*>(pane->getActiveFolderView());
    ASSERT_NE(grid, nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(grid->gridRowCount(), 2) << pass;
        EXPECT_EQ(grid->getCellText(0, 0), "Setup 1") << pass;
        EXPECT_EQ(grid->getCellText(1, 0), "N/A") << pass;
        EXPECT_TRUE(grid->isCellReadOnly(1, 0)) << pass;
        // Filled again, as after a transfer or a change elsewhere.
        grid->refreshView();
    }
    testing_support::saveScreenshot(pane, "stored_project_missing_meter");
    EXPECT_TRUE(messages->shown().empty());
}

} // namespace
} // namespace panes_test

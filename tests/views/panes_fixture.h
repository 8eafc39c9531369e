#pragma once

// The tree view and the right pane side by side over a project made through
// the real document, with the main window's services and command router as
// the frame gives them, on the offscreen platform.

#include <gtest/gtest.h>

#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "command_router.h"
#include "document.h"
#include "fake_progress_window_factory.h"
#include "flow_meter_persona_manager.h"
#include "left_view.h"
#include "main_frame_services.h"
#include "project_drive_folder.h"
#include "right_view.h"
#include "scripted_message_service.h"

namespace panes_test {

/// The main window's services as the frame gives them: the active pane
/// takes the focus; the list mode as the View menu left it.
class FrameServices : public gui::IMainFrameServices {
public:
    void activateLeftView() override;
    void activateRightView() override;
    bool isLeftPaneActive() const override { return leftActive; }
    int getListMode() const override { return listMode; }
    void startBusyAnimation() override { ++busyStarts; }
    void stopBusyAnimation() override { ++busyStops; }

    QWidget* left = nullptr;
    QWidget* right = nullptr;
    bool leftActive = true;
    int listMode = kListModeDetails;
    int busyStarts = 0;
    int busyStops = 0;
};

class PanesTest : public ::testing::Test {
protected:
    static constexpr const char* kProject = "\\root\\Project";

    void SetUp() override;
    void TearDown() override;

    /// A device folder made as the new-flow-meter command makes it: device
    /// version 2.05, no option module, address 5.
    gui::CProjectDriveFolder& addMeter(const std::string& parentPath, const std::string& name);
    /// A folder of `folderClass` made through the tree's create message.
    gui::IFolder& addFolder(std::type_index folderClass, const std::string& parentPath, const std::string& name);
    gui::IFolder& folder(const std::string& path) const;

    /// Clicks the tree item of `path` (it must be shown) and lets the views
    /// settle.
    void clickInTree(const std::string& path);
    QTreeWidgetItem* treeItem(const std::string& path) const;
    /// Lets deferred work (editors, retired windows) run.
    static void settle();
    /// The texts of an item's children in the tree.
    std::vector<std::string> treeChildren(const std::string& path) const;

    /// Each command and update through the router, as the frame routes them.
    std::vector<gui::ICommandTarget*> chain();

    QTemporaryDir scratch;
    persona::CFlowMeterPersonaManager manager;
    std::shared_ptr<testing_support::CScriptedMessageService> messages;
    testing_support::CFakeProgressWindowFactory progressWindows;
    /// The program's document (the driver folder's scan reaches it directly).
    gui::CQuenfoldDoc* document = nullptr;
    FrameServices services;
    std::unique_ptr<QSplitter> window;
    gui::CLeftView* tree = nullptr;
    gui::CRightView* pane = nullptr;
    std::unique_ptr<gui::CCommandRouter> router;
};

} // namespace panes_test

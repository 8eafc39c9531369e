#pragma once

#include <QWidget>

#include <memory>
#include <vector>

#include "command_target.h"
#include "folder_view.h"
#include "ifolder_tree_observer.h"
#include "right_pane.h"

class QTimer;
class QVBoxLayout;

namespace gui {

class CCommandRouter;
class CQuenfoldDoc;
class IFolder;

/// The right pane: the one window of the folder the tree selected, chosen by
/// the folder's exact class (folder_view_factory.h), filling the pane. It
/// follows the folder tree, keeps the window in the list mode of the View
/// menu, makes a shown parameter grid the receiver of the visitors'
/// responses, and routes commands to the window and, for a folder list with
/// selected entries, to the document's visitors for each selected folder.
///
/// A window that is replaced may still be running one of its own handlers
/// (a double click that opens an entry, a delete) or wait in a nested loop
/// below its handler (a transfer, a modal dialog): it is hidden at once and
/// deleted from a timer once control is back in the main event loop, or in
/// the loop it was replaced from when that is an outer one.
/// User-interface thread only.
class CRightView : public QWidget, public IFolderTreeObserver, public ICommandTarget, public IRightPane {
public:
    explicit CRightView(CQuenfoldDoc& document, QWidget* parent = nullptr);
    ~CRightView() override;
    CRightView(const CRightView&) = delete;
    CRightView& operator=(const CRightView&) = delete;

    /// Attaches to the document's tree and shows its current folder.
    void initialUpdate();

    void update(const IMessage& message) override;

    /// Replaces the window by one for `folder` (none for null). A class with
    /// no window throws std::runtime_error; the pane then stays empty.
    void createActiveView(IFolder* folder);
    IFolderView* getActiveFolderView() const override { return activeView_.get(); }
    QWidget* getActiveWindow() const { return activeWindow_; }
    /// Windows replaced but not yet deleted.
    std::size_t getRetiredCount() const { return retired_.size(); }

    /// The list mode of the View menu (0 icons, 1 details, 2 small icons, 3
    /// list), carried into the shown window and every later one.
    void setListMode(int mode);
    int getListMode() const { return listMode_; }

    void setCommandRouter(CCommandRouter* router) { router_ = router; }

    bool onCommand(CommandId id) override;
    bool onUpdateCommand(CommandId id, CCommandState& state) override;

    /// Deletes the replaced windows that may go now (the pane's timer calls
    /// it; tests may too).
    void deleteRetiredWindows();

private:
    void retireActiveView();
    bool activeFolderIsInTree() const;
    void onSelectionView(int pane);

    CQuenfoldDoc& document_;
    bool attached_ = false;
    std::unique_ptr<IFolderView> activeView_;
    QWidget* activeWindow_ = nullptr;
    IFolder* activeFolder_ = nullptr;
    std::vector<std::unique_ptr<IFolderView>> retired_;
    QTimer* reaper_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    CCommandRouter* router_ = nullptr;
    int listMode_ = 1;
};

} // namespace gui

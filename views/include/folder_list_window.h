#pragma once

#include <QWidget>

#include <typeinfo>
#include <vector>

#include "command_target.h"
#include "folder_view.h"

class QAbstractItemView;
class QListView;
class QMenu;
class QStackedLayout;
class QStandardItemModel;
class QTreeView;

namespace gui {

class CCommandRouter;
class CQuenfoldDoc;

/// What the folder list windows share: one item model shown in the list
/// mode the main window's View menu chose (0 large icons, 1 details, 2 small
/// icons, 3 list), the selection, keys, the context menu and the command
/// route. Details show the model's columns; the other modes its first
/// column. The two views share one selection, so a mode change keeps it.
class CFolderListWindow : public QWidget, public IFolderView, public ICommandTarget {
public:
    static constexpr int kControlId = 32918;
    static constexpr int kLargeIconSize = 32;
    static constexpr int kSmallIconSize = 16;

    CFolderListWindow();
    ~CFolderListWindow() override;
    CFolderListWindow(const CFolderListWindow&) = delete;
    CFolderListWindow& operator=(const CFolderListWindow&) = delete;

    void setListMode(int mode);
    int getListMode() const { return listMode_; }

    QStandardItemModel& model() const { return *model_; }
    /// The view the current mode shows.
    QAbstractItemView* currentView() const;
    QListView* listView() const { return list_; }
    QTreeView* detailsView() const { return details_; }

    /// Selected rows in ascending order.
    std::vector<int> getSelectedRows() const;
    /// Clears the selection, then selects and focuses `row`.
    void selectRow(int row);
    int getFocusedRow() const;

    /// The document whose tree the window's messages go to; the program's
    /// document until set.
    void setDocument(CQuenfoldDoc* document) { document_ = document; }
    CQuenfoldDoc& document() const;
    void setCommandRouter(CCommandRouter* router) { router_ = router; }
    CCommandRouter* commandRouter() const { return router_; }

    /// Focus, and the focused entry or else entry 0 selected and focused.
    void activate() override;

    /// The context menu for the current selection (not shown; the caller
    /// owns it). Null when the window has none.
    virtual QMenu* makeContextMenu() { return nullptr; }

    bool onCommand(CommandId) override { return false; }
    bool onUpdateCommand(CommandId, CCommandState&) override { return false; }

protected:
    /// Sets the model's columns; details show them with these widths.
    void setColumns(const QStringList& headings, const std::vector<int>& widths);
    /// An entry was double-clicked.
    virtual void onDoubleClick(int) {}
    /// A key reached the list; true when the window took it.
    virtual bool onKey(int key);
    /// Tab: the tree pane takes the focus and hears of it.
    void tabToTree(const std::type_info& sender);
    /// Shows the context menu at a screen position.
    void showContextMenu(const QPoint& globalPosition);
    /// The screen point of the context-menu key: the focused (or first)
    /// entry's centre.
    QPoint contextMenuKeyPoint() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpView(QAbstractItemView* view);
    /// Makes the right pane the one the main window's commands go to.
    void takeCommands();

    QStandardItemModel* model_ = nullptr;
    QListView* list_ = nullptr;
    QTreeView* details_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    std::vector<int> columnWidths_;
    int listMode_ = 1;
    CQuenfoldDoc* document_ = nullptr;
    CCommandRouter* router_ = nullptr;
};

} // namespace gui

#pragma once

#include <QTreeWidget>

#include <string>

#include "command_target.h"
#include "ifolder_tree_observer.h"

class QMenu;

namespace gui {

class CCommandRouter;
class CFolderMessage;
class CMessageCreateFolder;
class CQuenfoldDoc;
class IFolder;

/// The left pane: the project's folders as a tree, one item per folder (the
/// root folder has none), related to the folders by their texts only. It
/// never changes the model itself: selecting, expanding, renaming, copying,
/// pasting and linking go to the folder tree as messages, and the items
/// follow the tree's broadcasts. The document's visitors act on the tree's
/// current folder for every command routed here. Drag and drop is off.
/// User-interface thread only.
class CLeftView : public QTreeWidget, public IFolderTreeObserver, public ICommandTarget {
public:
    explicit CLeftView(CQuenfoldDoc& document, QWidget* parent = nullptr);
    ~CLeftView() override;
    CLeftView(const CLeftView&) = delete;
    CLeftView& operator=(const CLeftView&) = delete;

    /// The tree view of the program while one lives (a paste in a folder
    /// list rebuilds its items).
    static CLeftView* current();

    /// Builds the items, attaches to the document's tree and selects the
    /// current folder's item.
    void initialUpdate();
    void update(const IMessage& message) override;

    /// "\root", then "\" and the text of each level down to the item.
    static std::string getItemPath(const QTreeWidgetItem* item);
    /// The item of a folder path, null when none matches (or the path names
    /// no level below the root).
    QTreeWidgetItem* findFolderItem(const std::string& path) const;
    /// The item that shows `folder` itself (compared, never followed), null
    /// when none does: siblings of one name have an item each.
    QTreeWidgetItem* findItemOf(const IFolder* folder) const;
    void rebuildTree();

    void setCommandRouter(CCommandRouter* router) { router_ = router; }

    bool onCommand(CommandId id) override;
    bool onUpdateCommand(CommandId id, CCommandState& state) override;

    void onCopy();
    void onPaste();
    void onRename();
    void onInsertLink();
    void onProperties();

    /// The context menu of the selected item's folder (not shown; the caller
    /// owns it): 203 for a file folder, 211 for a driver folder, 206 for any
    /// other, with the "New" popup of the folder's kind.
    QMenu* makeFolderMenu();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    IFolder* currentFolder() const;
    IFolder* folderOfItem(const QTreeWidgetItem* item) const;
    void addFolderItems(IFolder* folder, QTreeWidgetItem* parent);
    QTreeWidgetItem* makeItem(IFolder* folder, QTreeWidgetItem* parent);
    /// The item a message's path stands for: that of its target folder when
    /// an item shows it, else the item of the path.
    QTreeWidgetItem* itemFor(const std::string& path, const CFolderMessage& message) const;
    void insertCreatedItem(const CMessageCreateFolder& message);
    /// Selects the item without telling the tree (it already knows).
    void selectQuietly(QTreeWidgetItem* item);
    void showOpenIcon(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void onCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void onExpandedChanged(QTreeWidgetItem* item, bool expanded);
    bool commitRename(const QModelIndex& index, const QString& text);
    void reopenEditor(const IFolder* folder);
    void showFolderMenu(const QPoint& globalPosition);
    void tabToRightPane();

    CQuenfoldDoc& document_;
    CCommandRouter* router_ = nullptr;
    bool attached_ = false;
    /// Set while the view changes its items itself: selection and expansion
    /// signals then send nothing.
    int quiet_ = 0;
};

} // namespace gui

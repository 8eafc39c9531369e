/*
 * Lists the child folders of one folder and lets the user open, rename, copy and paste them.
 * createView ties the window to its folder, and refreshView fills one row for each child and keeps
 * the child's address in it. Later actions turn a row back into a folder through getEntryFolder,
 * which asks the tree whether it still holds that address. Opening and pasting end with a
 * selection message that can replace this window, so that message has to come last.
 */
#include "generic_folder_window.h"

#include <QAbstractItemView>
#include <QListView>
#include <QTreeView>
#include <QMenu>
#include <QStandardItemModel>
#include <QTimer>

#include <memory>
#include <stdexcept>

#include "busy_animation_scope.h"
#include "command_ids.h"
#include "command_router.h"
#include "copy_paste_clipboard.h"
#include "copy_paste_folder_container.h"
#include "document.h"
#include "drive_folder.h"
#include "folder_context_menus.h"
#include "folder_image_list.h"
#include "folder_name_delegate.h"
#include "folder_rename.h"
#include "generic_folder.h"
#include "left_view.h"
#include "main_frame_services.h"
#include "message_selection_change_folder.h"
#include "project_folder.h"

namespace gui {
namespace {

// The child folder a row shows, as a number: siblings may share a name.
constexpr int kFolderRole = Qt::UserRole + 1;

} // namespace

CGenericFolderWindow::CGenericFolderWindow()
{
    setObjectName("genericFolderWindow");
    setColumns({"Folders"}, {kColumnWidth});
    // One delegate for each view: a view hears every editor its delegate
    // closes, and one not its own it refuses with a warning.
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(listView()), static_cast<QAbstractItemView*>(detailsView())})
        view->setItemDelegate(new CFolderNameDelegate(
            [this](const QModelIndex& index, const QString& text) { return commitRename(index, text); }, view));
}

// Call it before refreshView, which shows no rows without a folder. It returns this window itself
// and not a new widget.
QWidget* CGenericFolderWindow::createView(QWidget* parent, IFolder* folder)
{
    setParent(parent);
    folder_ = folder;
    // Takes over the frame's list mode; without a frame the mode set by the base class stays.
    if (IMainFrameServices* services = mainFrameServices())
        setListMode(services->getListMode());
    return this;
}

// Throws away the old rows and builds new ones, so row numbers and indexes taken earlier may not
// fit afterwards.
void CGenericFolderWindow::refreshView()
{
    model().removeRows(0, model().rowCount());
    if (folder_ == nullptr)
        return;
    CFolderImageList* images = CFolderImageList::getInstance();
    int row = 0;
    for (IFolder* child : folder_->getChildren()) {
        auto* item = new QStandardItem(images->getIcon(images->getFolderImages(child).first),
                                       QString::fromStdString(child->getName()));
        item->setEditable(true);
        // The address is kept as a plain number. It does not keep the child alive and may be out
        // of date when it is read back, which is why getEntryFolder checks it.
        item->setData(QVariant::fromValue(reinterpret_cast<quintptr>(child)), kFolderRole);
        model().setItem(row++, 0, item);
    }
}

// Gives null for a row that does not exist and for a child that has left the tree since the list
// was filled.
IFolder* CGenericFolderWindow::getEntryFolder(int row) const
{
    const QStandardItem* item = model().item(row, 0);
    if (folder_ == nullptr || item == nullptr)
        return nullptr;
    // Followed only once the tree says it holds that folder.
    auto* folder = reinterpret_cast<IFolder*>(item->data(kFolderRole).value<quintptr>());
    return document().getFolderTree().contains(folder) ? folder : nullptr;
}

// Joins the parent's path and the shown name: a parent path "Plant" and a row "Pump" give
// "Plant\Pump". Siblings of the same name give the same path, so openEntry passes the folder along
// as well. The result is empty without a folder or an item.
std::string CGenericFolderWindow::getEntryPath(int row) const
{
    const QStandardItem* item = model().item(row, 0);
    if (folder_ == nullptr || item == nullptr)
        return {};
    return IFolder::getPath(folder_) + "\\" + item->text().toStdString();
}

std::vector<std::string> CGenericFolderWindow::getSelectedFolderPaths() const
{
    std::vector<std::string> paths;
    for (const int row : getSelectedRows())
        paths.push_back(getEntryPath(row));
    return paths;
}

// May hold fewer entries than getSelectedRows, so positions in the two lists need not match.
std::vector<IFolder*> CGenericFolderWindow::getSelectedFolders() const
{
    std::vector<IFolder*> folders;
    for (const int row : getSelectedRows())
        if (IFolder* folder = getEntryFolder(row)) // else gone since the list was filled
            folders.push_back(folder);
    return folders;
}

QMenu* CGenericFolderWindow::makeContextMenu()
{
    // With a selection the menu is about the entries; without one it is about the folder itself,
    // and its model is then adapted to that folder.
    if (!getSelectedRows().empty())
        return buildContextMenu(listEntryMenu(), commandRouter(), this);
    CMenuModel menu = listContextMenu();
    if (folder_ != nullptr)
        applyNewFolderPopup(menu, *folder_);
    return buildContextMenu(menu, commandRouter(), this);
}

// True means that the command belongs to this window, even if there was nothing to do, as for
// Explore without a selection. The commands here must match those in onUpdateCommand.
bool CGenericFolderWindow::onCommand(CommandId id)
{
    switch (id) {
    case cmd::kCopy:
        onCopy();
        return true;
    case cmd::kPaste:
        onPaste();
        return true;
    case cmd::kExplore: {
        const std::vector<int> rows = getSelectedRows();
        // The rows are sorted, so of several selected entries the topmost is opened.
        if (!rows.empty())
            openEntry(rows.front());
        return true;
    }
    case cmd::kRename:
        renameSelected();
        return true;
    default:
        return false;
    }
}

// Returns true for the same commands as onCommand; one added to only one of the two would lack
// either its action or its enabled state.
bool CGenericFolderWindow::onUpdateCommand(CommandId id, CCommandState& state)
{
    switch (id) {
    case cmd::kCopy:
        state.enable(document().getFolderTree().getCurrentFolder() != nullptr && !getSelectedRows().empty());
        return true;
    case cmd::kPaste:
        state.enable(canPaste());
        return true;
    case cmd::kExplore:
        state.enable(!getSelectedRows().empty());
        return true;
    case cmd::kRename:
        // The editor works on a single label, so exactly one entry must be selected.
        state.enable(getSelectedRows().size() == 1);
        return true;
    default:
        return false;
    }
}

void CGenericFolderWindow::openEntry(int row)
{
    const std::string path = getEntryPath(row);
    // The path is empty when the row or the window's folder is missing; there is then nothing to
    // select.
    if (path.empty())
        return;
    CFolderTree& tree = document().getFolderTree();
    // The tree selects the folder and the right pane replaces this window:
    // nothing here touches it afterwards.
    tree.notify(aimedAt(getEntryFolder(row), CMessageSelectionChangeFolder(typeid(CGenericFolderWindow), path)));
}

void CGenericFolderWindow::onDoubleClick(int row)
{
    openEntry(row);
}

// Called from the base class's event filter, where true ends the key's journey. Delete without a
// selection returns false, so the view receives it.
bool CGenericFolderWindow::onKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
        tabToTree(typeid(CGenericFolderWindow));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const std::vector<int> rows = getSelectedRows();
        if (!rows.empty())
            openEntry(rows.front());
        return true;
    }
    case Qt::Key_Delete: {
        if (getSelectedRows().empty())
            return false;
        CCommandRouter* router = commandRouter();
        // The delete may replace this window; only the frame is asked after.
        if (router != nullptr)
            router->run(cmd::kDelete);
        if (IMainFrameServices* services = mainFrameServices())
            services->activateLeftView();
        return true;
    }
    case Qt::Key_Menu:
        showContextMenu(contextMenuKeyPoint());
        return true;
    default:
        return false;
    }
}

// Only opens the editor in the cell. The new name comes back later through the delegate, which
// calls commitRename. The views have their edit triggers switched off, so editing starts by calls
// like this one.
void CGenericFolderWindow::renameSelected()
{
    const std::vector<int> rows = getSelectedRows();
    if (rows.empty())
        return;
    QAbstractItemView* view = currentView();
    const QModelIndex index = model().index(rows.front(), 0);
    view->setCurrentIndex(index);
    view->edit(index);
}

// The delegate calls this with the text of the editor. True lets it write the text into the item
// if that still exists; false leaves the old text in place.
bool CGenericFolderWindow::commitRename(const QModelIndex& index, const QString& text)
{
    if (folder_ == nullptr || !index.isValid())
        return false;
    IFolder* folder = getEntryFolder(index.row());
    const std::string name = text.toStdString();
    CFolderTree& tree = document().getFolderTree();
    switch (renameFolderFromLabel(tree, typeid(CGenericFolderWindow), folder, name)) {
    case RenameOutcome::Unchanged:
    case RenameOutcome::Renamed:
        return true;
    // Another name may be accepted, so the user gets the editor back. For a refused class no other
    // name would help, and the editor stays closed.
    case RenameOutcome::RefusedName:
        reopenEditor(folder);
        return false;
    case RenameOutcome::RefusedClass:
        return false;
    }
    return false;
}

// The rows are searched again because the list may have been refilled in the meantime. The folder
// is only compared by address, so it may be gone by then; no row matches in that case. With this
// window as the timer's context, the call is dropped if the window is destroyed first.
void CGenericFolderWindow::reopenEditor(const IFolder* folder)
{
    // The editor is still closing now; it opens again once that is done.
    QTimer::singleShot(0, this, [this, folder] {
        for (int row = 0; row < model().rowCount(); ++row) {
            if (getEntryFolder(row) == folder) {
                selectRow(row);
                currentView()->edit(model().index(row, 0));
                return;
            }
        }
    });
}

// Requires folders on the clipboard, not parameters, and a current folder that is a project or a
// generic folder. An empty clipboard fails too, since the cast of a null pointer gives null.
bool CGenericFolderWindow::canPaste() const
{
    IFolder* current = document().getFolderTree().getCurrentFolder();
    if (current == nullptr || dynamic_cast<CCopyPasteFolderContainer*>(copyPasteClipboard().getContainer()) == nullptr)
        return false;
    const std::string_view kind = current->getClassName();
    return kind == CProjectFolder::kClassName || kind == CGenericFolder::kClassName;
}

void CGenericFolderWindow::onCopy()
{
    // Only drive folders are copied; other selected folders are passed over without a message.
    std::vector<IFolder*> devices;
    for (IFolder* folder : getSelectedFolders())
        if (dynamic_cast<CDriveFolder*>(folder) != nullptr)
            devices.push_back(folder);
    auto container = std::make_unique<CCopyPasteFolderContainer>();
    // The reference is taken while the container is still held here; the next line hands ownership
    // to the clipboard. The clipboard's old contents go even when no drive is selected, and an
    // empty container takes their place.
    CCopyPasteFolderContainer& copy = *container;
    copyPasteClipboard().replace(std::move(container));
    if (devices.empty())
        return;
    const CBusyAnimationScope busy;
    copy.copyFolders(devices);
}

void CGenericFolderWindow::onPaste()
{
    // The code below uses the current folder and the container without further tests, so it relies
    // on this check for both.
    if (!canPaste())
        return;
    CFolderTree& tree = document().getFolderTree();
    IFolder* current = tree.getCurrentFolder();
    const auto* container = dynamic_cast<CCopyPasteFolderContainer*>(copyPasteClipboard().getContainer());
    {
        // The inner block ends the busy animation before the views are rebuilt and activated.
        const CBusyAnimationScope busy;
        container->pasteFolders(*current);
    }
    // Done before the folder is selected again, so the tree view already has the pasted folders
    // when the message arrives.
    if (CLeftView* treeView = CLeftView::current())
        treeView->rebuildTree();
    if (IMainFrameServices* services = mainFrameServices())
        services->activateLeftView();
    // Selecting the folder again shows the pasted folders; it replaces this
    // window, so nothing here touches it afterwards.
    tree.notify(
        aimedAt(current, CMessageSelectionChangeFolder(typeid(CGenericFolderWindow), IFolder::getPath(current))));
}

} // namespace gui

/*
 * Shows the document's folders in a tree widget and keeps both in step. User actions on items
 * become messages sent through the folder tree, and messages from the tree arrive in update(),
 * which changes the items to match. The counter quiet_ separates the two directions: while it is
 * above zero, selection and expansion signals send no messages. Items store their folder's address
 * as a number, which is checked against the tree before it is followed. initialUpdate() must run
 * after construction, because it fills the widget and attaches it to the tree. Commands are
 * offered to the document's visitors before the handlers here.
 */
#include "left_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "busy_animation_scope.h"
#include "command_ids.h"
#include "command_router.h"
#include "context_menu_popup.h"
#include "copy_paste_clipboard.h"
#include "copy_paste_folder_container.h"
#include "device_properties.h"
#include "document.h"
#include "file_folder.h"
#include "folder_context_menus.h"
#include "folder_image_list.h"
#include "folder_name_delegate.h"
#include "folder_rename.h"
#include "folder_tree.h"
#include "number_text.h"
#include "generic_folder.h"
#include "insert_link_command.h"
#include "main_frame_services.h"
#include "message_add_folder.h"
#include "message_create_folder.h"
#include "message_delete_folder.h"
#include "message_expand_folder.h"
#include "message_import.h"
#include "message_load_project.h"
#include "message_rename_folder.h"
#include "message_selection_change_folder.h"
#include "message_selection_view.h"
#include "modbus_driver_folder.h"
#include "project_drive_folder.h"
#include "project_folder.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {
namespace {

// Both image numbers are stored on the item, so showOpenIcon() can swap the icon without reaching
// for the folder, which may be gone by then. The three roles must stay distinct or one value would
// overwrite another.
constexpr int kClosedImageRole = Qt::UserRole;
constexpr int kOpenImageRole = Qt::UserRole + 1;
// The folder an item shows, as a number: siblings may share a name, so the
// item's text and path cannot tell which folder it is.
constexpr int kFolderRole = Qt::UserRole + 2;

// As a plain number the address can be kept in item data and compared without ever being followed,
// even after the folder is deleted.
quintptr folderKey(const IFolder* folder)
{
    return reinterpret_cast<quintptr>(folder);
}

// Returns a reference to the static pointer, so the constructor and destructor can assign through
// it.
CLeftView*& currentTreeView()
{
    static CLeftView* view = nullptr;
    return view;
}

// Compares the dynamic type itself, so a message class derived from Message gives null here, where
// a dynamic_cast would accept it.
template <class Message>
const Message* exactly(const IMessage& message)
{
    return typeid(message) == typeid(Message) ? static_cast<const Message*>(&message) : nullptr;
}

// Empty parts are kept: "\root\A" gives "", "root", "A", and an empty path gives one empty part.
// After a trailing backslash start equals the size, which the <= still admits, so a last empty
// part is added.
std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = path.find('\\', start);
        parts.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

// A null folder gives false, so callers need no check of their own. The static_casts to folder
// classes further down rely on this test having passed.
bool isExactly(const IFolder* folder, const char* className)
{
    return folder != nullptr && folder->getClassName() == className;
}

// Runs a handler of a Qt event: nothing it throws reaches Qt.
template <class Work>
void guarded(Work&& work)
{
    try {
        work();
    } catch (const std::exception&) {
    }
}

} // namespace

CLeftView::CLeftView(CQuenfoldDoc& document, QWidget* parent) : QTreeWidget(parent), document_(document)
{
    setObjectName("leftView");
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // With the triggers off, the label editor opens just through editItem(), called from
    // onRename() and reopenEditor(), although the items carry the editable flag.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setAcceptDrops(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setExpandsOnDoubleClick(true);
    setIconSize(QSize(16, 16));
    // setItemDelegate() does not take ownership; the delegate is freed because this view is passed
    // as its parent.
    setItemDelegate(new CFolderNameDelegate(
        [this](const QModelIndex& index, const QString& text) { return commitRename(index, text); }, this));
    // Qt emits these signals for changes made by code as well as by the user, which is why the
    // handlers look at quiet_.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) { onCurrentItemChanged(current, previous); });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { onExpandedChanged(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { onExpandedChanged(item, false); });
    currentTreeView() = this;
}

CLeftView::~CLeftView()
{
    if (attached_) {
        try {
            document_.getFolderTree().detach(this);
        } catch (const std::logic_error&) {
            // Already taken off by whoever attached it elsewhere.
        }
    }
    // A view constructed later has already put itself here, and its entry must survive the
    // destruction of this one.
    if (currentTreeView() == this)
        currentTreeView() = nullptr;
}

CLeftView* CLeftView::current()
{
    return currentTreeView();
}

void CLeftView::initialUpdate()
{
    rebuildTree();
    // The flag keeps a repeated call from attaching the view twice, and tells the destructor
    // whether there is anything to detach.
    if (!attached_) {
        document_.getFolderTree().attach(this);
        attached_ = true;
    }
    if (QTreeWidgetItem* item = findItemOf(document_.getFolderTree().getCurrentFolder()))
        setCurrentItem(item);
}

// Collects the names from the item up to the top level, then joins them in reverse. An item B
// below a top-level item A gives "\root\A\B"; a null item gives "\root".
std::string CLeftView::getItemPath(const QTreeWidgetItem* item)
{
    std::vector<std::string> names;
    for (const QTreeWidgetItem* level = item; level != nullptr; level = level->parent())
        names.push_back(level->text(0).toStdString());
    std::string path = "\\root";
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        path.append("\\").append(*name);
    return path;
}

// Descends one level per path part, ignoring case, and takes the first sibling that matches. For
// "\root\A\B" level 2 looks for A among the top-level items and level 3 for B among the children
// of A. The path "\root" gives null because the root folder has no item.
QTreeWidgetItem* CLeftView::findFolderItem(const std::string& path) const
{
    const std::vector<std::string> parts = splitPath(path);
    // "", "root", then one part per level.
    if (parts.size() < 3 || !parts[0].empty())
        return nullptr;
    QTreeWidgetItem* found = nullptr;
    for (std::size_t level = 2; level < parts.size(); ++level) {
        const int count = found == nullptr ? topLevelItemCount() : found->childCount();
        QTreeWidgetItem* match = nullptr;
        for (int i = 0; i < count && match == nullptr; ++i) {
            QTreeWidgetItem* candidate = found == nullptr ? topLevelItem(i) : found->child(i);
            if (equalsIgnoreCase(candidate->text(0).toStdString(), parts[level]))
                match = candidate;
        }
        if (match == nullptr)
            return nullptr;
        found = match;
    }
    return found;
}

QTreeWidgetItem* CLeftView::findItemOf(const IFolder* folder) const
{
    if (folder == nullptr)
        return nullptr;
    // A linear walk over the items that compares numbers, so the folder is not followed. The
    // iterator wants a non-const widget, hence the cast; nothing is changed through it.
    for (QTreeWidgetItemIterator it(const_cast<CLeftView*>(this)); *it != nullptr; ++it)
        if ((*it)->data(0, kFolderRole).value<quintptr>() == folderKey(folder))
            return *it;
    return nullptr;
}

// The message's target decides when it has an item, because a path is ambiguous among siblings of
// the same name. The path is the fallback, and null can mean the root as well as an unknown
// folder.
QTreeWidgetItem* CLeftView::itemFor(const std::string& path, const CFolderMessage& message) const
{
    if (QTreeWidgetItem* item = findItemOf(message.getTarget()))
        return item;
    return findFolderItem(path);
}

// A null parent makes a top-level item, which is how children of the root folder are shown.
QTreeWidgetItem* CLeftView::makeItem(IFolder* folder, QTreeWidgetItem* parent)
{
    CFolderImageList* images = CFolderImageList::getInstance();
    const auto [closedImage, openImage] = images->getFolderImages(folder);
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, QString::fromStdString(folder->getName()));
    item->setData(0, kClosedImageRole, closedImage);
    item->setData(0, kOpenImageRole, openImage);
    item->setData(0, kFolderRole, QVariant::fromValue(folderKey(folder)));
    item->setIcon(0, images->getIcon(closedImage));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
    return item;
}

// Adds the folder's descendants but not the folder itself. Callers raise quiet_ beforehand,
// because setExpanded() emits itemExpanded and would otherwise send an expand message for each
// open folder.
void CLeftView::addFolderItems(IFolder* folder, QTreeWidgetItem* parent)
{
    for (IFolder* child : folder->getChildren()) {
        QTreeWidgetItem* item = makeItem(child, parent);
        addFolderItems(child, item);
        if (child->isExpanded())
            item->setExpanded(true);
    }
}

// Deletes the items and builds them again from the folders, so a QTreeWidgetItem pointer obtained
// before this call is no longer valid. Expansion comes from each folder's isExpanded() and the
// selection from the tree's current folder, not from the old items.
void CLeftView::rebuildTree()
{
    ++quiet_;
    setUpdatesEnabled(false);
    clear();
    if (IFolder* root = document_.getFolderTree().getRoot())
        addFolderItems(root, nullptr);
    if (QTreeWidgetItem* item = findItemOf(document_.getFolderTree().getCurrentFolder()))
        setCurrentItem(item);
    setUpdatesEnabled(true);
    --quiet_;
}

void CLeftView::selectQuietly(QTreeWidgetItem* item)
{
    ++quiet_;
    setCurrentItem(item);
    --quiet_;
}

void CLeftView::insertCreatedItem(const CMessageCreateFolder& message)
{
    CFolderTree& tree = document_.getFolderTree();
    IFolder* parentFolder = tree.findFolder(message.getParentPath(), message);
    QTreeWidgetItem* parent = itemFor(message.getParentPath(), message);
    // The new folder is the parent's last child of that name: a sibling
    // created earlier may bear it too.
    const std::vector<IFolder*>& children = parentFolder->getChildren();
    const auto made = std::find_if(children.rbegin(), children.rend(),
                                   [&](const IFolder* child) { return child->getName() == message.getName(); });
    // Without a child of that name there is nothing to show, and the reverse end iterator must not
    // be dereferenced.
    if (made == children.rend())
        return;
    ++quiet_;
    makeItem(*made, parent);
    --quiet_;
}

void CLeftView::update(const IMessage& message)
{
    if (const auto* rename = exactly<CMessageRenameFolder>(message)) {
        // commitRename() hands over this same type id as the sender, so a rename begun in this
        // view's editor is not written to the item again.
        if (*rename->getSender() == typeid(CLeftView))
            return;
        if (QTreeWidgetItem* item = itemFor(rename->getPath(), *rename))
            item->setText(0, QString::fromStdString(rename->getNewName()));
    } else if (const auto* deletion = exactly<CMessageDeleteFolder>(message)) {
        if (QTreeWidgetItem* item = itemFor(deletion->getPath(), *deletion)) {
            // Deleting an item takes its child items along and can make Qt choose another current
            // item; quiet_ keeps that choice from going out as a user selection.
            ++quiet_;
            delete item;
            --quiet_;
        }
    } else if (const auto* view = exactly<CMessageSelectionView>(message)) {
        // tabToRightPane() sends pane 0, so that message does not pull the focus back here.
        if (view->getPane() != 0)
            setFocus();
    } else if (const auto* selection = exactly<CMessageSelectionChangeFolder>(message)) {
        // There is no sender check: if the item is already current, setting it again emits no
        // signal.
        if (QTreeWidgetItem* item = itemFor(selection->getPath(), *selection))
            selectQuietly(item);
        setFocus();
    } else if (const auto* expand = exactly<CMessageExpandFolder>(message)) {
        // An expansion sent by this view comes from an item that has already changed.
        if (*expand->getSender() == typeid(CLeftView))
            return;
        if (QTreeWidgetItem* item = itemFor(expand->getPath(), *expand)) {
            ++quiet_;
            item->setExpanded(expand->getExpanded());
            --quiet_;
        }
    } else if (const auto* create = exactly<CMessageCreateFolder>(message)) {
        insertCreatedItem(*create);
    } else if (const auto* add = exactly<CMessageAddFolder>(message)) {
        // An added folder may bring a whole subtree, so its descendants get items too, whereas a
        // created folder gets a single item.
        IFolder* folder = add->getFolder();
        ++quiet_;
        QTreeWidgetItem* item = makeItem(folder, itemFor(add->getParentPath(), *add));
        addFolderItems(folder, item);
        --quiet_;
    } else if (exactly<CMessageLoadProject>(message) != nullptr || exactly<CMessageImport>(message) != nullptr) {
        rebuildTree();
    }
}

void CLeftView::showOpenIcon(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    CFolderImageList* images = CFolderImageList::getInstance();
    if (previous != nullptr)
        previous->setIcon(0, images->getIcon(previous->data(0, kClosedImageRole).toInt()));
    if (current != nullptr)
        current->setIcon(0, images->getIcon(current->data(0, kOpenImageRole).toInt()));
}

void CLeftView::onCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    // The icons are swapped before the quiet_ test, since a selection made by code must also show
    // the open image.
    showOpenIcon(current, previous);
    if (quiet_ > 0 || current == nullptr)
        return;
    // Path and folder are read before notify(), because a receiver may change the tree and delete
    // the item; the lambda uses only these two values.
    const std::string path = getItemPath(current);
    IFolder* folder = folderOfItem(current);
    guarded([&] {
        document_.getFolderTree().notify(aimedAt(folder, CMessageSelectionChangeFolder(typeid(CLeftView), path)));
    });
}

void CLeftView::onExpandedChanged(QTreeWidgetItem* item, bool expanded)
{
    if (quiet_ > 0)
        return;
    const std::string path = getItemPath(item);
    IFolder* folder = folderOfItem(item);
    guarded([&] {
        document_.getFolderTree().notify(aimedAt(folder, CMessageExpandFolder(typeid(CLeftView), path, expanded)));
    });
}

IFolder* CLeftView::currentFolder() const
{
    return document_.getFolderTree().getCurrentFolder();
}

// Returns null for a null item and for a folder the tree no longer holds, so callers must be ready
// for null.
IFolder* CLeftView::folderOfItem(const QTreeWidgetItem* item) const
{
    if (item == nullptr)
        return nullptr;
    // The pointer is followed only once the tree says it holds that folder.
    auto* folder = reinterpret_cast<IFolder*>(item->data(0, kFolderRole).value<quintptr>());
    return document_.getFolderTree().contains(folder) ? folder : nullptr;
}

// Visitors get the first chance, so a command they accept never reaches the switch. Delete has no
// case here: if the visitors do not take it, the result is false.
bool CLeftView::onCommand(CommandId id)
{
    // The visitors always act on the tree's current folder.
    guarded([&] { document_.visitFolder(currentFolder()); });
    if (document_.routeToVisitors(id))
        return true;
    switch (id) {
    case cmd::kCopy:
        onCopy();
        return true;
    case cmd::kPaste:
        onPaste();
        return true;
    case cmd::kRename:
        onRename();
        return true;
    case cmd::kInsertLink:
        onInsertLink();
        return true;
    case cmd::kProperties:
        onProperties();
        return true;
    default:
        return false;
    }
}

// These conditions are tested again in the handlers, because a command can be run without its
// state being asked first. Keep both places in step when changing one.
bool CLeftView::onUpdateCommand(CommandId id, CCommandState& state)
{
    guarded([&] { document_.visitFolder(currentFolder()); });
    if (document_.routeUpdateToVisitors(id, state))
        return true;
    IFolder* folder = currentFolder();
    switch (id) {
    case cmd::kCopy:
        state.enable(isExactly(folder, CProjectDriveFolder::kClassName));
        return true;
    case cmd::kPaste:
        state.enable(folder != nullptr &&
                     dynamic_cast<CCopyPasteFolderContainer*>(copyPasteClipboard().getContainer()) != nullptr &&
                     (isExactly(folder, CProjectFolder::kClassName) || isExactly(folder, CGenericFolder::kClassName)));
        return true;
    case cmd::kRename:
        state.enable(folder != nullptr && isRenamableFolder(*folder));
        return true;
    case cmd::kInsertLink:
        state.enable(isExactly(folder, CFileFolder::kClassName));
        return true;
    case cmd::kProperties:
        state.enable(isExactly(folder, CProjectDriveFolder::kClassName) &&
                     static_cast<bool>(devicePropertiesHandler()));
        return true;
    default:
        return false;
    }
}

void CLeftView::onCopy()
{
    IFolder* folder = currentFolder();
    if (!isExactly(folder, CProjectDriveFolder::kClassName))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        const CBusyAnimationScope busy;
        auto container = std::make_unique<CCopyPasteFolderContainer>();
        // The reference stays usable after the move, since moving a unique_ptr hands over the
        // pointer and leaves the object at its address.
        CCopyPasteFolderContainer& copy = *container;
        copyPasteClipboard().replace(std::move(container));
        copy.copyFolders({folder});
    }
    QApplication::restoreOverrideCursor();
}

void CLeftView::onPaste()
{
    IFolder* folder = currentFolder();
    const auto* container = dynamic_cast<CCopyPasteFolderContainer*>(copyPasteClipboard().getContainer());
    if (container == nullptr ||
        !(isExactly(folder, CProjectFolder::kClassName) || isExactly(folder, CGenericFolder::kClassName)))
        return;
    {
        const CBusyAnimationScope busy;
        container->pasteFolders(*folder);
    }
    // Items are rebuilt from the folders so that the pasted ones appear. The rebuild is quiet, so
    // the selection message has to be sent explicitly.
    rebuildTree();
    document_.getFolderTree().notify(
        aimedAt(folder, CMessageSelectionChangeFolder(typeid(CLeftView), IFolder::getPath(folder))));
}

void CLeftView::onRename()
{
    if (QTreeWidgetItem* item = currentItem())
        editItem(item, 0);
}

void CLeftView::onInsertLink()
{
    IFolder* folder = currentFolder();
    if (isExactly(folder, CFileFolder::kClassName))
        insertFileLinks(document_.getFolderTree(), typeid(CLeftView), *folder);
}

void CLeftView::onProperties()
{
    IFolder* folder = currentFolder();
    const DevicePropertiesHandler& handler = devicePropertiesHandler();
    if (isExactly(folder, CProjectDriveFolder::kClassName) && handler)
        handler(*static_cast<CProjectDriveFolder*>(folder));
}

// The result tells the delegate whether the text was accepted; an unchanged name counts as
// accepted. A refused name reopens the editor for another try, while a refused folder class does
// not, as no other name would help.
bool CLeftView::commitRename(const QModelIndex& index, const QString& text)
{
    const QTreeWidgetItem* item = itemFromIndex(index);
    if (item == nullptr)
        return false;
    IFolder* folder = folderOfItem(item);
    switch (renameFolderFromLabel(document_.getFolderTree(), typeid(CLeftView), folder, text.toStdString())) {
    case RenameOutcome::Unchanged:
    case RenameOutcome::Renamed:
        return true;
    case RenameOutcome::RefusedName:
        reopenEditor(folder);
        return false;
    case RenameOutcome::RefusedClass:
        return false;
    }
    return false;
}

void CLeftView::reopenEditor(const IFolder* folder)
{
    // The refused editor is still closing; the next one opens after it.
    QTimer::singleShot(0, this, [this, folder] {
        if (QTreeWidgetItem* item = findItemOf(folder))
            editItem(item, 0);
    });
}

// Null means there is no current item or its folder has left the tree, and showFolderMenu() then
// shows nothing.
QMenu* CLeftView::makeFolderMenu()
{
    IFolder* folder = folderOfItem(currentItem());
    if (folder == nullptr)
        return nullptr;
    CMenuModel menu = isExactly(folder, CFileFolder::kClassName)           ? treeFileFolderMenu()
                      : isExactly(folder, CModbusDriverFolder::kClassName) ? driverFolderMenu()
                                                                           : treeContextMenu();
    applyNewFolderPopup(menu, *folder);
    return buildContextMenu(menu, router_, this);
}

void CLeftView::showFolderMenu(const QPoint& globalPosition)
{
    if (QMenu* menu = makeFolderMenu())
        popUpContextMenu(menu, router_, globalPosition);
}

void CLeftView::tabToRightPane()
{
    if (IMainFrameServices* services = mainFrameServices())
        services->activateRightView();
    guarded([&] { document_.getFolderTree().notify(CMessageSelectionView(typeid(CLeftView), 0)); });
}

bool CLeftView::event(QEvent* event)
{
    // Tab is caught here because QWidget::event() would use it to move the focus before
    // keyPressEvent() saw it. While a label is being edited, the key is left to Qt.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab &&
        state() != QAbstractItemView::EditingState) {
        tabToRightPane();
        return true;
    }
    return QTreeWidget::event(event);
}

void CLeftView::keyPressEvent(QKeyEvent* event)
{
    // This test comes first so that Delete pressed during label editing cannot delete the folder.
    if (state() == QAbstractItemView::EditingState) {
        QTreeWidget::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Delete && currentItem() != nullptr) {
        guarded([&] {
            if (router_ != nullptr)
                router_->run(cmd::kDelete);
            else
                onCommand(cmd::kDelete);
        });
        return;
    }
    if (event->key() == Qt::Key_Menu && currentItem() != nullptr) {
        // The rectangle is in viewport coordinates, so it is the viewport, not the view with its
        // frame, that maps it to the screen.
        const QRect rect = visualItemRect(currentItem());
        showFolderMenu(viewport()->mapToGlobal(rect.center()));
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CLeftView::mousePressEvent(QMouseEvent* event)
{
    // A click makes this pane the one the commands go to, also while the main
    // window is not yet active and no focus event comes.
    if (IMainFrameServices* services = mainFrameServices(); services != nullptr && !services->isLeftPaneActive())
        services->activateLeftView();
    // The base class runs after the pane switch, so a selection change caused by the click happens
    // with this pane already asked to be active.
    QTreeWidget::mousePressEvent(event);
}

void CLeftView::contextMenuEvent(QContextMenuEvent* event)
{
    QTreeWidgetItem* item = itemAt(viewport()->mapFromGlobal(event->globalPos()));
    if (item == nullptr)
        return;
    // The item must become current before the menu is built, as makeFolderMenu() reads
    // currentItem(). This is not done quietly, so the tree is told of the selection the menu's
    // commands will act on.
    setCurrentItem(item);
    showFolderMenu(event->globalPos());
}

void CLeftView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    const QTreeWidgetItem* item = currentItem();
    // A scan starts only from a childless item directly below one labelled with the project folder
    // name. Top-level items have no parent and are ruled out before the parent's text is read.
    if (item == nullptr || item->parent() == nullptr || item->childCount() != 0 ||
        item->parent()->text(0).toStdString() != loadResourceString(str::kProjectFolderName))
        return;
    IFolder* folder = currentFolder();
    if (isExactly(folder, CModbusDriverFolder::kClassName))
        guarded([&] { static_cast<CModbusDriverFolder*>(folder)->scanNetwork(); });
}

void CLeftView::focusInEvent(QFocusEvent* event)
{
    QTreeWidget::focusInEvent(event);
    // Asking for the active pane first avoids a second activation when mousePressEvent() has
    // already made the switch.
    if (IMainFrameServices* services = mainFrameServices(); services != nullptr && !services->isLeftPaneActive())
        services->activateLeftView();
}

} // namespace gui

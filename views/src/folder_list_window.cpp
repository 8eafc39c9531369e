/*
 * Shows the entries of a folder either as icons or as a table with columns. Two Qt views lie in a
 * stacked layout and share one model and one selection; the list mode decides which of them is on
 * top. Key, focus and mouse press events of both pass through eventFilter, which makes this pane
 * the active one and offers keys to onKey, while double clicks and menu requests arrive as
 * signals. A derived window fills the model and supplies the entry actions and the menu.
 */
#include "folder_list_window.h"

#include <QApplication>
#include <QHeaderView>

#include <algorithm>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTreeView>

#include "context_menu_popup.h"
#include "document.h"
#include "main_frame_services.h"
#include "message_selection_view.h"

namespace gui {

CFolderListWindow::CFolderListWindow()
{
    model_ = new QStandardItemModel(this);
    list_ = new QListView(this);
    details_ = new QTreeView(this);
    list_->setObjectName("folderList");
    details_->setObjectName("folderDetails");
    list_->setModel(model_);
    details_->setModel(model_);
    // One selection for both, so a mode change keeps what was selected.
    QItemSelectionModel* shared = list_->selectionModel();
    // Fetched before the exchange, since setSelectionModel does not delete the model it replaces
    // and the view no longer gives access to it afterwards.
    QItemSelectionModel* own = details_->selectionModel();
    details_->setSelectionModel(shared);
    delete own;
    details_->setRootIsDecorated(false);
    details_->setItemsExpandable(false);
    // Lets the tree view measure one row and use that height for the others.
    details_->setUniformRowHeights(true);
    details_->header()->setStretchLastSection(false);
    details_->setIconSize(QSize(kSmallIconSize, kSmallIconSize));
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(list_), static_cast<QAbstractItemView*>(details_)})
        setUpView(view);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(list_);
    stack_->addWidget(details_);
    // Mode 1 is the table, which a new window shows until another mode is set.
    setListMode(1);
}

CFolderListWindow::~CFolderListWindow() = default;

void CFolderListWindow::setUpView(QAbstractItemView* view)
{
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // No drag and drop: folders move only through copy and paste.
    view->setDragEnabled(false);
    view->setAcceptDrops(false);
    view->setDragDropMode(QAbstractItemView::NoDragDrop);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both filters are needed: keys and focus changes go to the view itself, mouse presses to its
    // viewport.
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    // The signal gives a point in viewport coordinates, while showContextMenu expects a global
    // one.
    connect(view, &QAbstractItemView::customContextMenuRequested, this,
            [this, view](const QPoint& point) { showContextMenu(view->viewport()->mapToGlobal(point)); });
    connect(view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { onDoubleClick(index.row()); });
}

// A document set on this window takes precedence over the one getDocument returns.
CQuenfoldDoc& CFolderListWindow::document() const
{
    return document_ != nullptr ? *document_ : getDocument();
}

void CFolderListWindow::setColumns(const QStringList& headings, const std::vector<int>& widths)
{
    // Set before the labels so that a shorter list of headings also removes surplus columns; the
    // labels alone would only add missing ones.
    model_->setColumnCount(static_cast<int>(headings.size()));
    model_->setHorizontalHeaderLabels(headings);
    columnWidths_ = widths;
    // Columns beyond the end of widths keep the width they have.
    for (int c = 0; c < static_cast<int>(widths.size()); ++c)
        details_->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
    details_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CFolderListWindow::setListMode(int mode)
{
    // Keeps the two low bits, so the mode is 0 for large icons, 1 for the table, 2 for small icons
    // or 3 for the list. A mode of 5, for example, becomes 1 and shows the table.
    listMode_ = mode & 3;
    // The settings further down concern the icon view alone, so the table is done here.
    if (listMode_ == 1) {
        stack_->setCurrentWidget(details_);
        return;
    }
    const bool large = listMode_ == 0;
    list_->setViewMode(large ? QListView::IconMode : QListView::ListMode);
    list_->setIconSize(large ? QSize(kLargeIconSize, kLargeIconSize) : QSize(kSmallIconSize, kSmallIconSize));
    // Small icons run in rows, the list in columns; both wrap.
    list_->setFlow(listMode_ == 3 ? QListView::TopToBottom : QListView::LeftToRight);
    list_->setWrapping(true);
    list_->setResizeMode(QListView::Adjust);
    // Entries stay where the layout puts them; the user cannot move them about.
    list_->setMovement(QListView::Static);
    // An empty size turns the fixed grid off, so the small modes space entries by their own size.
    list_->setGridSize(large ? QSize(96, 64) : QSize());
    stack_->setCurrentWidget(list_);
}

QAbstractItemView* CFolderListWindow::currentView() const
{
    return listMode_ == 1 ? static_cast<QAbstractItemView*>(details_) : static_cast<QAbstractItemView*>(list_);
}

// The rows come back in ascending order, so the first one is the topmost, whatever order the user
// selected them in.
std::vector<int> CFolderListWindow::getSelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Replaces the whole selection with this one row. A row out of range is ignored and leaves the
// selection as it was.
void CFolderListWindow::selectRow(int row)
{
    QItemSelectionModel* selection = list_->selectionModel();
    const QModelIndex index = model_->index(row, 0);
    if (!index.isValid())
        return;
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    currentView()->scrollTo(index);
}

// Gives -1 when no row is current, as in an empty list.
int CFolderListWindow::getFocusedRow() const
{
    const QModelIndex current = list_->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void CFolderListWindow::activate()
{
    // An entry's name being typed keeps the focus and its entry.
    const QWidget* focusedWidget = window()->focusWidget();
    if (focusedWidget != nullptr && focusedWidget != currentView() && currentView()->isAncestorOf(focusedWidget))
        return;
    currentView()->setFocus();
    if (model_->rowCount() == 0)
        return;
    // Without a current row the first one is taken. Several selected rows shrink to the one chosen
    // here, because selectRow clears the selection first.
    const int focused = getFocusedRow();
    selectRow(focused >= 0 ? focused : 0);
}

// The frame may be absent; the message then still goes out to the tree.
void CFolderListWindow::tabToTree(const std::type_info& sender)
{
    if (IMainFrameServices* services = mainFrameServices())
        services->activateLeftView();
    document().getFolderTree().notify(CMessageSelectionView(sender, 1));
}

// Handles no key itself. A derived window returns true for a key it has dealt with, and
// eventFilter then keeps that key from the view.
bool CFolderListWindow::onKey(int)
{
    return false;
}

// Falls back on row 0 when no row is current, and on the top left corner of the viewport when the
// list is empty and the row has no rectangle.
QPoint CFolderListWindow::contextMenuKeyPoint() const
{
    QAbstractItemView* view = currentView();
    int row = getFocusedRow();
    if (row < 0)
        row = 0;
    const QRect rect = view->visualRect(model_->index(row, 0));
    return view->viewport()->mapToGlobal(rect.isValid() ? rect.center() : QPoint(0, 0));
}

void CFolderListWindow::showContextMenu(const QPoint& globalPosition)
{
    if (!rect().contains(mapFromGlobal(globalPosition)))
        return;
    // A null menu means that there is nothing to show.
    QMenu* menu = makeContextMenu();
    if (menu == nullptr)
        return;
    // The menu may outlive this window: a command it runs can replace it.
    menu->setParent(nullptr, menu->windowFlags());
    popUpContextMenu(menu, commandRouter(), globalPosition);
}

// Acts only while the left pane is the active one, so repeated clicks and focus changes within
// this pane do not activate it again.
void CFolderListWindow::takeCommands()
{
    if (IMainFrameServices* services = mainFrameServices(); services != nullptr && services->isLeftPaneActive())
        services->activateRightView();
}

bool CFolderListWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_->viewport() || watched == details_->viewport()) {
        // A click makes this pane the one the commands go to, also while the
        // main window is not yet active and no focus event comes.
        if (event->type() == QEvent::MouseButtonPress)
            takeCommands();
        return QWidget::eventFilter(watched, event);
    }
    if (watched != list_ && watched != details_)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        takeCommands();
        // The event is only observed; the view still has to process its focus change.
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A key that a label editor left over is the editor's business.
        if (QApplication::focusWidget() != watched)
            return false;
        // False lets the key go on to the view, which needs the arrow keys, for example, to move
        // the current row.
        return onKey(key->key());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace gui

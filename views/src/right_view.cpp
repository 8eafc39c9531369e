#include "right_view.h"

#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>
#include <typeinfo>

#include "document.h"
#include "driver_folder_window.h"
#include "folder_list_window.h"
#include "folder_tree.h"
#include "folder_view_factory.h"
#include "generic_folder_window.h"
#include "main_frame_services.h"
#include "message_load_project.h"
#include "message_selection_change_folder.h"
#include "message_selection_view.h"
#include "parameter_folder_window.h"
#include "project_drive_folder_window.h"
#include "shown_grid_receiver.h"
#include "transfer_grid_window.h"

namespace gui {
namespace {

// How often a replaced window that waits for a nested loop to return is
// looked at again.
constexpr int kRetryMs = 50;
// The level of the program's main event loop. A timer that fires there, or
// with no loop running at all, runs with no window's handler below it on the
// stack.
constexpr int kMainLoopLevel = 1;

template <class Message>
const Message* exactly(const IMessage& message)
{
    return typeid(message) == typeid(Message) ? static_cast<const Message*>(&message) : nullptr;
}

bool holds(const IFolder* top, const IFolder* folder)
{
    if (top == folder)
        return true;
    for (const IFolder* child : top->getChildren())
        if (holds(child, folder))
            return true;
    return false;
}

int currentLoopLevel()
{
    return static_cast<int>(QThread::currentThread()->loopLevel());
}

} // namespace

CRightView::CRightView(CQuenfoldDoc& document, QWidget* parent) : QWidget(parent), document_(document)
{
    setObjectName("rightView");
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    reaper_ = new QTimer(this);
    reaper_->setSingleShot(true);
    connect(reaper_, &QTimer::timeout, this, [this] { deleteRetiredWindows(); });
    if (IMainFrameServices* services = mainFrameServices())
        listMode_ = services->getListMode();
    // Tools > Options > Inline Edit applies to the grid on screen at once,
    // not only to the next one.
    document_.addInlineEditListener(this, [this](bool inlineEdit) {
        if (auto* grid = dynamic_cast<CParameterFolderWindow*>(activeView_.get()))
            grid->setInlineEdit(inlineEdit);
    });
}

CRightView::~CRightView()
{
    document_.removeInlineEditListener(this);
    if (attached_) {
        try {
            document_.getFolderTree().detach(this);
        } catch (const std::logic_error&) {
            // Already taken off by whoever attached it elsewhere.
        }
    }
    if (activeView_ && getShownGridReceiver() == dynamic_cast<comm::CMessageReceiver*>(activeView_.get()))
        setShownGridReceiver(nullptr);
    // The windows are ours, not the widget tree's: they go before the base
    // class would delete them as children.
    if (activeView_)
        activeView_->releaseFolder();
    activeView_.reset();
    retired_.clear();
}

void CRightView::initialUpdate()
{
    if (!attached_) {
        document_.getFolderTree().attach(this);
        attached_ = true;
    }
    createActiveView(document_.getFolderTree().getCurrentFolder());
}

void CRightView::update(const IMessage& message)
{
    if (!attached_)
        throw std::logic_error("CRightView::update() -- m_pTree not set");
    CFolderTree& tree = document_.getFolderTree();
    if (const auto* selection = exactly<CMessageSelectionChangeFolder>(message)) {
        // The folder the message names, found from the root: after a load the
        // tree's folders are new ones. Its target, when it names one, tells
        // it from a sibling of the same name.
        IFolder* folder = nullptr;
        try {
            folder = tree.findFolder(selection->getPath(), *selection);
        } catch (const std::logic_error&) {
            folder = nullptr;
        }
        createActiveView(folder);
        return;
    }
    if (const auto* view = exactly<CMessageSelectionView>(message)) {
        if (view->getPane() == 0)
            onSelectionView(0);
        return;
    }
    if (exactly<CMessageLoadProject>(message) != nullptr) {
        // The shown folder belonged to the project just replaced; the
        // selection change that follows shows the new one.
        retireActiveView();
        return;
    }
    if (!activeView_ || activeWindow_ == nullptr)
        return;
    if (!activeFolderIsInTree()) {
        createActiveView(tree.getCurrentFolder());
        return;
    }
    activeView_->refreshView();
}

void CRightView::onSelectionView(int)
{
    if (!activeView_ || activeWindow_ == nullptr)
        return;
    if (dynamic_cast<CProjectDriveFolderWindow*>(activeView_.get()) != nullptr) {
        // The device page never keeps the focus.
        if (IMainFrameServices* services = mainFrameServices())
            services->activateLeftView();
        return;
    }
    activeView_->activate();
}

bool CRightView::activeFolderIsInTree() const
{
    const IFolder* root = document_.getFolderTree().getRoot();
    return activeFolder_ != nullptr && root != nullptr && holds(root, activeFolder_);
}

void CRightView::createActiveView(IFolder* folder)
{
    retireActiveView();
    if (folder == nullptr)
        return;
    std::unique_ptr<IFolderView> view = makeFolderView(*folder);
    auto* list = dynamic_cast<CFolderListWindow*>(view.get());
    if (list != nullptr) {
        list->setDocument(&document_);
        list->setCommandRouter(router_);
    }
    if (auto* grid = dynamic_cast<CTransferGridWindow*>(view.get()); grid != nullptr)
        grid->setCommandRouter(router_);
    QWidget* window = view->createView(this, folder);
    activeView_ = std::move(view);
    activeFolder_ = folder;
    if (window == nullptr)
        return;
    activeWindow_ = window;
    if (list != nullptr && dynamic_cast<CDriverFolderWindow*>(list) == nullptr)
        list->setListMode(listMode_);
    if (auto* grid = dynamic_cast<CParameterFolderWindow*>(activeView_.get())) {
        grid->setInlineEdit(document_.isInlineEdit());
        grid->setTabHandler([] {
            if (IMainFrameServices* services = mainFrameServices())
                services->activateLeftView();
        });
        setShownGridReceiver(grid);
    }
    layout_->addWidget(window);
    window->show();
    if (window->focusPolicy() != Qt::NoFocus || list != nullptr)
        setFocusProxy(list != nullptr ? list->currentView() : window);
    activeView_->refreshView();
}

void CRightView::retireActiveView()
{
    if (!activeView_)
        return;
    if (getShownGridReceiver() == dynamic_cast<comm::CMessageReceiver*>(activeView_.get()))
        setShownGridReceiver(nullptr);
    setFocusProxy(nullptr);
    if (activeWindow_ != nullptr) {
        layout_->removeWidget(activeWindow_);
        // Hidden first: an in-place editor that loses the focus commits
        // into the folder, which still lives here.
        activeWindow_->hide();
    }
    // The folder may go before the window does (a new project empties the
    // tree right after it selects the root).
    activeView_->releaseFolder();
    retired_.push_back(std::move(activeView_));
    activeWindow_ = nullptr;
    activeFolder_ = nullptr;
    reaper_->start(0);
}

void CRightView::deleteRetiredWindows()
{
    // A window goes from the main loop (or from whatever runs below it before
    // it starts), never from inside a nested loop: one of its own handlers
    // may wait below that loop (a transfer, a modal dialog) and touch it
    // again when the loop returns. A window replaced before the main loop
    // started (a project read at start-up) goes from the main loop too.
    if (currentLoopLevel() > kMainLoopLevel) {
        reaper_->start(kRetryMs);
        return;
    }
    // Taken off the list before they go: a window that goes may reach this
    // pane again.
    std::vector<std::unique_ptr<IFolderView>> going = std::move(retired_);
    retired_.clear();
    going.clear();
}

void CRightView::setListMode(int mode)
{
    listMode_ = mode & 3;
    if (auto* list = dynamic_cast<CFolderListWindow*>(activeView_.get());
        list != nullptr && dynamic_cast<CDriverFolderWindow*>(list) == nullptr) {
        list->setListMode(listMode_);
        setFocusProxy(list->currentView());
        activeView_->refreshView();
    }
}

bool CRightView::onCommand(CommandId id)
{
    if (activeView_ && activeWindow_ != nullptr) {
        if (auto* list = dynamic_cast<CGenericFolderWindow*>(activeView_.get())) {
            // The folders first: a command may replace the list on the way,
            // or delete a folder of the list, which is then passed over.
            const std::vector<IFolder*> folders = list->getSelectedFolders();
            bool handled = false;
            for (IFolder* folder : folders) {
                if (!document_.getFolderTree().contains(folder))
                    continue;
                document_.visitFolder(folder);
                handled = document_.routeToVisitors(id) || handled;
            }
            if (handled)
                return true;
        }
        if (auto* target = dynamic_cast<ICommandTarget*>(activeView_.get()); target != nullptr && target->onCommand(id))
            return true;
    }
    // Nobody here took it: the visitors act on the current folder again.
    try {
        document_.visitFolder(document_.getFolderTree().getCurrentFolder());
    } catch (const std::exception&) {
    }
    return false;
}

bool CRightView::onUpdateCommand(CommandId id, CCommandState& state)
{
    if (activeView_ && activeWindow_ != nullptr) {
        if (auto* list = dynamic_cast<CGenericFolderWindow*>(activeView_.get())) {
            bool handled = false;
            for (IFolder* folder : list->getSelectedFolders()) {
                document_.visitFolder(folder);
                CCommandState asked = state;
                if (document_.routeUpdateToVisitors(id, asked)) {
                    state = asked;
                    handled = true;
                }
            }
            if (handled)
                return true;
        }
        if (auto* target = dynamic_cast<ICommandTarget*>(activeView_.get());
            target != nullptr && target->onUpdateCommand(id, state))
            return true;
    }
    try {
        document_.visitFolder(document_.getFolderTree().getCurrentFolder());
    } catch (const std::exception&) {
    }
    return false;
}

} // namespace gui

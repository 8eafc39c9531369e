/*
 * Keeps one QAction per command id and lets a chain of targets decide both how the action looks
 * and what it does. A triggered action goes through run, which asks the chain for the state again
 * and then offers the command to the targets in order. States are refreshed when the chain is set,
 * when a watched menu opens, and by an event the router posts to itself after input or a command.
 */
#include "command_router.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QMenu>

#include <exception>
#include <utility>

#include "command_update.h"
#include "message_service.h"
#include "progress_window.h"

namespace gui {

namespace {

// The router that requestCommandUpdate() reaches: the one made last.
CCommandRouter* g_updatedRouter = nullptr;

// The number is registered on the first call and kept, so the event requestIdleUpdate posts is the
// one customEvent recognises.
QEvent::Type idleUpdateEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::FocusIn:
        return true;
    default:
        return false;
    }
}

} // namespace

CCommandRouter::CCommandRouter(QObject* parent) : QObject(parent)
{
    if (qApp != nullptr)
        qApp->installEventFilter(this);
    g_updatedRouter = this;
    setCommandUpdateHook([this] { requestIdleUpdate(); });
}

CCommandRouter::~CCommandRouter()
{
    // The hook holds this router's address and must go with it, but a hook set by a router made
    // later has to stay.
    if (g_updatedRouter == this) {
        g_updatedRouter = nullptr;
        setCommandUpdateHook({});
    }
    if (qApp != nullptr)
        qApp->removeEventFilter(this);
}

QAction* CCommandRouter::action(CommandId id, const QString& text)
{
    Entry& entry = entries_[id];
    if (entry.action == nullptr) {
        entry.action = new QAction(text, this);
        entry.text = text;
        connect(entry.action, &QAction::triggered, this, [this, id] { run(id); });
        // The entry's text must be set by now, because apply falls back on it when no target
        // supplies one.
        apply(entry, stateOf(id, targets()));
    } else if (entry.text.isEmpty() && !text.isEmpty()) {
        // Made first by something without a text (a toolbar button).
        entry.text = text;
        entry.action->setText(text);
    }
    return entry.action;
}

void CCommandRouter::setTargetChain(TargetChain chain)
{
    chain_ = std::move(chain);
    updateActions();
}

// The list is copied into the chain but the targets are not owned: they must live as long as the
// chain refers to them.
void CCommandRouter::setTargets(std::vector<ICommandTarget*> targets)
{
    setTargetChain([targets = std::move(targets)] { return targets; });
}

void CCommandRouter::watchMenu(QMenu* menu)
{
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { updateMenu(menu); });
}

void CCommandRouter::updateActions()
{
    const std::vector<ICommandTarget*> chain = targets();
    for (auto& [id, entry] : entries_)
        apply(entry, stateOf(id, chain));
}

std::vector<CommandId> CCommandRouter::commandIds() const
{
    std::vector<CommandId> ids;
    ids.reserve(entries_.size());
    for (const auto& [id, entry] : entries_)
        ids.push_back(id);
    return ids;
}

// Refreshes just the actions placed directly in the menu; a submenu needs a watchMenu call of its
// own.
void CCommandRouter::updateMenu(QMenu* menu)
{
    const std::vector<ICommandTarget*> chain = targets();
    for (auto& [id, entry] : entries_) {
        if (menu->actions().contains(entry.action))
            apply(entry, stateOf(id, chain));
    }
}

// True when a target took the command. If the first target declines and the second accepts, the
// search ends there. An exception is shown to the user and gives false.
bool CCommandRouter::run(CommandId id)
{
    try {
        const std::vector<ICommandTarget*> chain = targets();
        // The action's enabled state may date from an earlier update, so the targets are asked
        // again before anything runs.
        if (!stateOf(id, chain).enabled)
            return false;
        for (ICommandTarget* target : chain) {
            if (target->onCommand(id)) {
                commandEnded();
                return true;
            }
        }
    } catch (...) {
        showFailure(std::current_exception());
    }
    commandEnded();
    return false;
}

void CCommandRouter::showFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(std::move(failure));
    } catch (const std::exception& error) {
        // Dropped before the box opens, because commandEnded runs only after showMessage has
        // returned.
        dropHandedOverProgressWindow();
        showMessage(error.what(), MessageIcon::Error);
    } catch (...) {
        dropHandedOverProgressWindow();
        showMessage("The command failed with an unknown error.", MessageIcon::Error);
    }
}

std::vector<ICommandTarget*> CCommandRouter::targets() const
{
    return chain_ ? chain_() : std::vector<ICommandTarget*>{};
}

// The first target that answers decides, even when its answer is "disabled"; later ones are not
// asked. Without an answer the command is off.
CCommandState CCommandRouter::stateOf(CommandId id, const std::vector<ICommandTarget*>& chain) const
{
    try {
        for (ICommandTarget* target : chain) {
            CCommandState state;
            if (target != nullptr && target->onUpdateCommand(id, state))
                return state;
        }
    } catch (...) {
        // An update that fails cannot vouch for its command: it stays off.
    }
    CCommandState unhandled;
    unhandled.enable(false);
    return unhandled;
}

void CCommandRouter::apply(Entry& entry, const CCommandState& state)
{
    QAction* const action = entry.action;
    action->setEnabled(state.enabled);
    if (state.radio && action->actionGroup() == nullptr) {
        // A group of its own draws the radio mark without tying the action
        // to others; it may still be unchecked.
        auto* group = new QActionGroup(action);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        group->addAction(action);
    }
    // A click toggles a checkable action by itself; the update after the command sets the mark
    // back to what the target reports.
    action->setCheckable(state.checked || state.radio);
    action->setChecked(state.checked);
    const QString text = state.text ? QString::fromStdString(*state.text) : entry.text;
    if (action->text() != text)
        action->setText(text);
}

void CCommandRouter::commandEnded()
{
    // A progress window that identification kept for a transfer the command
    // never started goes with the command.
    dropHandedOverProgressWindow();
    requestIdleUpdate();
}

void CCommandRouter::requestIdleUpdate()
{
    if (idleUpdatePosted_)
        return;
    idleUpdatePosted_ = true;
    // Runs once the events at hand have been handled: one update for a whole
    // batch of them, and none while nothing happens.
    QCoreApplication::postEvent(this, new QEvent(idleUpdateEventType()), Qt::LowEventPriority);
}

bool CCommandRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (isInput(event->type()))
        requestIdleUpdate();
    return QObject::eventFilter(watched, event);
}

void CCommandRouter::customEvent(QEvent* event)
{
    if (event->type() != idleUpdateEventType())
        return QObject::customEvent(event);
    // Cleared before the update, so a request made while the targets are being asked posts a new
    // event instead of being lost.
    idleUpdatePosted_ = false;
    updateActions();
}

} // namespace gui

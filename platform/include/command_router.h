#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <map>
#include <vector>

#include "command_target.h"

class QAction;
class QMenu;

namespace gui {

/// Routes the program's commands to its command targets. Every command id
/// has one QAction, shared by its menu items, toolbar buttons and shortcuts.
/// The frame names the chain of targets (active view, document, visitors,
/// application); the first target that handles an id runs it or answers its
/// update, and an id no target handles is disabled.
///
/// Actions are brought up to date when a watched menu is about to show, and
/// once after each batch of events that can change a state: input (keys,
/// mouse buttons, wheel, focus), a command's end, and whatever the model
/// reports through requestCommandUpdate (the document, the current folder, a
/// transfer's start and end). The update is one posted event however many
/// such events came; while nothing happens nothing runs. A command runs only
/// when its update, asked right before, enables it. An exception thrown by a
/// handler is shown in an error box. The router made last is the one that
/// requestCommandUpdate reaches.
class CCommandRouter : public QObject {
    Q_OBJECT

public:
    using TargetChain = std::function<std::vector<ICommandTarget*>()>;

    explicit CCommandRouter(QObject* parent = nullptr);
    ~CCommandRouter() override;

    /// The action of id, made on first use with text; a later call keeps the
    /// first text unless there was none. Owned by the router.
    QAction* action(CommandId id, const QString& text = {});

    /// The targets asked, in order, for each command and update; the chain is
    /// asked afresh each time, so it may follow the active view.
    void setTargetChain(TargetChain chain);
    /// A fixed chain (the targets must outlive the router or be replaced).
    void setTargets(std::vector<ICommandTarget*> targets);

    /// Brings the menu's actions up to date each time before it shows.
    void watchMenu(QMenu* menu);

    /// Asks the chain for the state of every action and applies it.
    void updateActions();
    /// What the chain's update handlers answer for id now, without applying
    /// it (nobody handling it gives a disabled state).
    CCommandState answerOf(CommandId id) const { return stateOf(id, targets()); }
    /// Every id that has an action, ascending.
    std::vector<CommandId> commandIds() const;
    /// Runs id through the chain when its update enables it; true when a
    /// target ran it.
    bool run(CommandId id);

    /// Shows a command's failure as run() does: the exception's text in an
    /// error box (a std::exception), else a general text. For key paths of
    /// views that run a command's handler themselves.
    static void showFailure(std::exception_ptr failure);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    struct Entry {
        QAction* action = nullptr;
        QString text; // the action's own text, put back when no update changes it
    };

    std::vector<ICommandTarget*> targets() const;
    /// The state of id; nobody handling it gives a disabled state.
    CCommandState stateOf(CommandId id, const std::vector<ICommandTarget*>& chain) const;
    void apply(Entry& entry, const CCommandState& state);
    void updateMenu(QMenu* menu);
    void commandEnded();
    void requestIdleUpdate();

    std::map<CommandId, Entry> entries_;
    TargetChain chain_;
    bool idleUpdatePosted_ = false;
};

} // namespace gui

#pragma once

#include <cstddef>
#include <set>

#include "ifolder_tree_observer.h"
#include "imessage.h"

namespace gui {

/// The observers of the folder tree and the broadcast to them. Observers are
/// not owned; each is attached at most once and called in ascending order of
/// its address. The observer set must not change while a broadcast runs.
class CFolderTreeSubject {
public:
    CFolderTreeSubject() = default;
    CFolderTreeSubject(const CFolderTreeSubject&) = delete;
    CFolderTreeSubject& operator=(const CFolderTreeSubject&) = delete;
    virtual ~CFolderTreeSubject() = default;

    /// Adds the observer; attaching one twice has no further effect. A null
    /// observer throws std::invalid_argument.
    void attach(IFolderTreeObserver* observer);
    /// Removes the observer; one that is not attached throws std::logic_error
    /// "CFolderTreeSubject::detach -- Observer not found".
    void detach(IFolderTreeObserver* observer);
    std::size_t getObserverCount() const { return observers_.size(); }

    /// Passes the message to every observer (broadcast).
    virtual void notify(const IMessage& message);

protected:
    /// Calls update(message) on every observer; an exception of one observer
    /// is dropped and the next one is still called.
    void broadcast(const IMessage& message);

private:
    std::set<IFolderTreeObserver*> observers_;
};

} // namespace gui

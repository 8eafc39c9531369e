#include "folder_tree_subject.h"

#include <stdexcept>

#include "command_update.h"

namespace gui {

void CFolderTreeSubject::attach(IFolderTreeObserver* observer)
{
    if (observer == nullptr)
        throw std::invalid_argument("CFolderTreeSubject::attach -- null observer");
    observers_.insert(observer);
}

void CFolderTreeSubject::detach(IFolderTreeObserver* observer)
{
    if (observers_.erase(observer) == 0)
        throw std::logic_error("CFolderTreeSubject::detach -- Observer not found");
}

void CFolderTreeSubject::notify(const IMessage& message)
{
    broadcast(message);
}

void CFolderTreeSubject::broadcast(const IMessage& message)
{
    for (IFolderTreeObserver* observer : observers_) {
        // One failing view must not keep the others from following the tree.
        try {
            observer->update(message);
        } catch (...) {
        }
    }
    // The tree or its current folder changed: so may what the commands allow.
    requestCommandUpdate();
}

} // namespace gui

#pragma once

#include "imessage.h"

namespace gui {

/// Something that follows the changes of the folder tree (the tree view, the
/// right pane): it receives every folder message after the tree applied it.
class IFolderTreeObserver {
public:
    virtual ~IFolderTreeObserver() = default;

    /// Called once per broadcast message; whatever it throws is dropped by
    /// the broadcast. It must not attach or detach observers.
    virtual void update(const IMessage& message) = 0;

protected:
    IFolderTreeObserver() = default;
    IFolderTreeObserver(const IFolderTreeObserver&) = default;
    IFolderTreeObserver& operator=(const IFolderTreeObserver&) = default;
};

} // namespace gui

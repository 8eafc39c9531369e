#pragma once

#include <typeinfo>

#include "imessage.h"

namespace gui {

class IFolder;

/// Base of the folder messages: keeps the type identity of the sender, which
/// the folder tree never reads and the views use to recognise their own
/// messages (compared as type identities, never by name).
///
/// A message may also name the very folder its path (or parent path) stands
/// for, its target: sibling folders may share a name, and then a path alone
/// names the first of them. The tree uses the target while it is in the tree
/// at that path, else the path. The target is not owned and is never read by
/// the message; after a delete it names a folder that is gone.
class CFolderMessage : public IMessage {
public:
    explicit CFolderMessage(const std::type_info& sender) : sender_(&sender) {}

    const std::type_info* getSender() const override { return sender_; }

    IFolder* getTarget() const { return target_; }
    void setTarget(IFolder* folder) { target_ = folder; }

private:
    const std::type_info* sender_;
    IFolder* target_ = nullptr;
};

/// `message`, made with `folder`'s path, aimed at `folder` itself.
template <class Message>
Message aimedAt(IFolder* folder, Message message)
{
    message.setTarget(folder);
    return message;
}

} // namespace gui

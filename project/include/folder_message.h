#pragma once

#include <typeinfo>

#include "imessage.h"

namespace gui {

/// Base of the folder messages: keeps the type identity of the sender, which
/// the folder tree never reads and the views use to recognise their own
/// messages (compared as type identities, never by name).
class CFolderMessage : public IMessage {
public:
    explicit CFolderMessage(const std::type_info& sender) : sender_(&sender) {}

    const std::type_info* getSender() const override { return sender_; }

private:
    const std::type_info* sender_;
};

} // namespace gui

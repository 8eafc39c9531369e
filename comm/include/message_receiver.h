#pragma once

#include "imessage.h"

namespace comm {

/// Everything that can receive driver responses and scan messages. A receiver
/// does not register itself: its owner registers it with CReceiverRegistry
/// in its constructor and unregisters it in its destructor.
class CMessageReceiver {
public:
    /// Called on the user-interface thread; the message is valid only during
    /// the call. Receivers find out what it is by testing its dynamic type.
    virtual void receive(const gui::IMessage& message) = 0;
    virtual ~CMessageReceiver() = default;
};

} // namespace comm

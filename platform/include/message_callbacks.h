#pragma once

#include "message_box_callback.h"
#include "message_callback.h"

namespace gui {

/// The error box the communication layer asks for (error icon, OK, the
/// given caption), shown through the program's message service.
comm::MessageBoxCallback errorBoxCallback();

/// The plain OK box the description objects and the identification ask for,
/// shown through the program's message service.
comm::MessageCallback userMessageCallback();

} // namespace gui

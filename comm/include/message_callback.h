#pragma once

#include "user_message.h"

namespace comm {

/// Shows the user a message with an OK button and returns once it was
/// acknowledged: a message box in the program, a recorder in tests. The same
/// callback as the description objects use; an empty one writes the text to
/// the standard error stream.
using MessageCallback = persona::UserMessageCallback;

} // namespace comm

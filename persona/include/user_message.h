#pragma once

#include <functional>
#include <string>

namespace persona {

/// Shows a text to the user and returns when the user has seen it (in the
/// program a message box with an OK button; in tests a recorder). An empty
/// callback means: write the text to the standard error stream.
using UserMessageCallback = std::function<void(const std::string& text)>;

/// Calls `callback` with `text`, or writes the text and a line end to the
/// standard error stream when the callback is empty.
void showUserMessage(const UserMessageCallback& callback, const std::string& text);

} // namespace persona

#pragma once

#include <functional>
#include <string>

namespace comm {

/// Shows the user a message with an OK button and returns once it was
/// acknowledged. The application shows a message box; tests capture the text.
/// An empty callback shows nothing.
using MessageCallback = std::function<void(const std::string& text)>;

}  // namespace comm

#pragma once

#include <functional>
#include <string>

namespace comm {

/// Shows the user an error message (a message box with the error icon and an
/// OK button in the program; captured in tests): the text and the caption.
using MessageCallback = std::function<void(const std::string& text, const std::string& caption)>;

}  // namespace comm

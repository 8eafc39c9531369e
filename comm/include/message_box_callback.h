#pragma once

#include <functional>
#include <string>

namespace comm {

/// Shows the user an error message box (error icon, OK button, no owner
/// window) with text and caption, and returns once it was acknowledged. The
/// application shows a message box; tests capture both texts.
using MessageBoxCallback = std::function<void(const std::string& text, const std::string& caption)>;

} // namespace comm

#pragma once

#include <optional>
#include <string>

namespace gui {

/// The number a text of the editor dialogs is (a limit, a default, the value
/// field), read as the user's numbers are read: the whole text must be one
/// number (readTypedReal of typed_number.h). The application locale's
/// numbers always use "." and no grouping, so the reading is the same in
/// every locale. None when the text is no number.
std::optional<double> parseLocaleNumber(const std::string& text);

} // namespace gui

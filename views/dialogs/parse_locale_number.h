#pragma once

#include <optional>
#include <string>

namespace gui {

/// The number a text begins with, read through a string stream imbued with
/// the application locale, as the editor dialogs read limits and values;
/// none when the text does not begin with a number.
std::optional<double> parseLocaleNumber(const std::string& text);

/// The same through a stream with the classic locale ("." as decimal point).
std::optional<double> parsePlainNumber(const std::string& text);

} // namespace gui

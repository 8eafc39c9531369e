#pragma once

#include <locale>

namespace gui {

/// The application locale that every value conversion, grid text and record
/// uses: by default the locale of the string-table text "english" (id 33167).
/// Safe to call from any thread.
std::locale applicationLocale();

/// Replaces the application locale (start-up and tests).
void setApplicationLocale(const std::locale& loc);

} // namespace gui

#pragma once

#include <locale>
#include <string>
#include <string_view>

namespace gui {

/// The locale of a language name as description files and records give it.
///
/// Names are matched without regard to case, and the usual spellings of one
/// language are one language: "English", "english", "Eng", "ENU", "en_US",
/// "English_United States.1252" all give the same locale. Each language has
/// one cached std::locale (classic numerics plus a CLanguageFacet), so the
/// locales of two names of one language, and all copies, compare equal. An
/// unknown but well-formed name gets a language of its own. Well-formed: UTF-8
/// of at most 128 bytes that begins with a letter, does not end in a blank,
/// and holds ASCII letters, digits, blanks and "_.-@()" and letters beyond
/// ASCII ("Français", matched without case too). An empty or malformed name
/// throws std::runtime_error.
std::locale makeLocale(std::string_view name);

/// The canonical language name that makeLocale would file `name` under
/// ("English" for "eng"), without building the locale. Throws like makeLocale.
/// A canonical name is its own canonical name, so records that store it read
/// back the same language ("ıT" gives "ıt", never "It", which is Italian).
std::string canonicalLocaleName(std::string_view name);

/// The canonical language name of a locale made by makeLocale ("English");
/// for any other locale its std::locale name ("C" for the classic locale).
std::string localeKey(const std::locale& loc);

} // namespace gui

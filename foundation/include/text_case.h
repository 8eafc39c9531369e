#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gui {

// Case of UTF-8 texts beyond ASCII ("ÄNDERN" and "ändern" are one text).
//
// Letters are folded through the std::ctype<wchar_t> facet of an explicit
// "C.UTF-8" locale, never through the process locale: the program runs in
// the C locale, whose towlower leaves "Ä" alone. Safe on any thread. Where the
// system has no C.UTF-8 locale, only ASCII letters fold.

/// True when the two texts are equal after each character is lowered. A byte
/// that is not part of well-formed UTF-8 only equals the same byte.
bool equalsIgnoreCaseMultibyte(std::string_view a, std::string_view b);

/// The text with every letter lowered; ill-formed bytes are kept as they are.
std::string toLowerMultibyte(std::string_view text);

/// The text with its first character raised ("français" gives "Français"),
/// unless its capital lowers to another character: "ıt" stays "ıt" (its
/// capital "I" lowers to "i"). So toLowerMultibyte gives a lowered text back.
std::string capitalizeMultibyte(std::string_view text);

/// Whether `text` is well-formed UTF-8 whose characters beyond ASCII are all
/// letters (as the C.UTF-8 locale classes them; without that locale, any
/// character beyond ASCII). ASCII characters are not judged here.
bool hasOnlyLettersBeyondAscii(std::string_view text);

} // namespace gui

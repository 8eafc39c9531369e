#pragma once

#include <string>
#include <string_view>

namespace persona {

/// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
/// nothing above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

/// Turns the bytes of a text file written outside the program into UTF-8:
/// valid UTF-8 is kept (a leading byte-order mark is dropped); anything else
/// is taken as Windows-1252 and converted byte by byte, the five bytes that
/// code page leaves undefined becoming U+0081, U+008D, U+008F, U+0090, U+009D.
std::string decodeExternalText(std::string_view bytes);

} // namespace persona

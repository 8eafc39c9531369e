#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace persona {

// Reading single keys of INI-style files, as the description directory scan
// needs them. Sections look like "[name]", keys like "key = value".
//
// - Section and key names are compared without regard to ASCII case.
// - Names and values are trimmed at both ends; a value enclosed in a pair of
//   single or double quotes loses the quotes.
// - Lines whose first non-blank character is ';' are comments. Nothing else
//   is a comment: a "!" stays part of the value.
// - When a name occurs more than once the first occurrence wins: the first
//   section of that name is the one searched, its first key of that name the
//   one read.
// - A file that is not valid UTF-8 is taken as Windows-1252.
// - A missing file, section or key gives the default.
// Every call reads the file again; nothing is cached.

/// The value of `key` in `section` of `file`, at most 254 bytes (cut at a
/// character boundary), or "empty" when there is none.
std::string readProfileString(const std::string& section, const std::string& key, const std::string& file);

/// The value of `key` in `section` of `file` cut to at most `maxBytes` bytes
/// (at a character boundary), or `defaultValue` (not cut) when there is none.
std::string readProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                              const std::string& file, std::size_t maxBytes);

/// The value of `key` read as a decimal integer (leading sign allowed, digits
/// up to the first other character, no digits giving 0, saturating at the
/// int range), or `defaultValue` when the key is missing or its value empty.
int readProfileInt(const std::string& section, const std::string& key, int defaultValue, const std::string& file);

/// The lines of the first section named `section`, in file order, trimmed,
/// without comments; a "key = value" line comes back as "key=value", a line
/// without "=" as it stands. Empty when the file or section is missing.
std::vector<std::string> readProfileSection(const std::string& section, const std::string& file);

} // namespace persona

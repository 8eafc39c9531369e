#pragma once

#include <string>
#include <string_view>

namespace gui {

/// Folder names end up in two places that forbid some characters: the
/// project file, whose fields end with a TAB, and folder paths, whose
/// components are separated by "\". A name holding either would corrupt the
/// file or hide its folder from every path lookup, so names entered by the
/// user are checked here and names taken from outside texts are cleaned.

/// True when `c` may stand in a folder name: anything but a TAB, a backslash
/// or another control character (bytes 0 to 31 and 127).
bool isFolderNameCharacter(char c);

/// Throws std::invalid_argument when `name` holds a character that
/// isFolderNameCharacter refuses, or when it is empty and `allowEmpty` is
/// false. The texts are meant for the user:
/// "A folder name must not be empty." and
/// "A folder name must not contain a tab, a backslash or a control character.".
void checkFolderName(std::string_view name, bool allowEmpty);

/// `text` with every character that isFolderNameCharacter refuses replaced by
/// a blank; for names taken from outside texts (group names of a device
/// description). An empty text stays empty.
std::string blankFolderNameCharacters(std::string text);

} // namespace gui

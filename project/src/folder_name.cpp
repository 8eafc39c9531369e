/*
 * Defines which characters a folder name may hold, and either rejects a name that breaks the rule
 * or blanks the offending characters.
 */
#include "folder_name.h"

#include <stdexcept>

namespace gui {

bool isFolderNameCharacter(char c)
{
    // Where char is signed, bytes from 0x80 up would be negative and fail the 0x20 test.
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte != 0x7f && c != '\\';
}

void checkFolderName(std::string_view name, bool allowEmpty)
{
    if (name.empty() && !allowEmpty)
        throw std::invalid_argument("A folder name must not be empty.");
    for (const char c : name)
        if (!isFolderNameCharacter(c))
            throw std::invalid_argument("A folder name must not contain a tab, a backslash or a control character.");
}

std::string blankFolderNameCharacters(std::string text)
{
    for (char& c : text)
        if (!isFolderNameCharacter(c))
            c = ' ';
    return text;
}

} // namespace gui

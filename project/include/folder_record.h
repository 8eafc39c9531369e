#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "ifolder.h"

namespace gui {

/// The head that every folder record starts with: the class name, the name
/// and the expanded flag, each followed by one TAB (record_io.h).

/// What a record's head holds after the class name.
struct FolderRecordHead {
    std::string name;
    bool expanded = false;
};

/// Writes the folder's class name, its name and its expanded flag ("0" or
/// "1"). A TAB that reached the name is written as a blank, so the record
/// always reads back.
void storeFolderRecordHead(std::ostream& os, const IFolder& folder);

/// Reads a head: skips the class name up to its TAB (or the rest of it, when
/// the project file's reader already took the word), then the name (any
/// length up to the record cap) and the expanded flag (any number; not 0
/// counts as expanded). A truncated or malformed head throws
/// std::runtime_error "<owner>::load -- <reason>". Changes no folder.
FolderRecordHead loadFolderRecordHead(std::istream& is, std::string_view owner);

} // namespace gui

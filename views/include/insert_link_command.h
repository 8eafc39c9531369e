#pragma once

#include <string>
#include <typeinfo>

namespace gui {

class CFolderTree;

/// "Insert Link...": asks for files and links each to the file folder at
/// `folderPath` through the tree's add-link message from `sender`. A refused
/// file shows why (33068 already linked, 33069 a shortcut, 33070 anything
/// else that cannot be linked) and the next chosen file follows.
void insertFileLinks(CFolderTree& tree, const std::type_info& sender, const std::string& folderPath);

} // namespace gui

#pragma once

#include <string>
#include <typeinfo>

namespace gui {

class CFolderTree;
class IFolder;

/// "Insert Link...": asks for files and links each to the file folder
/// `folder` (itself, not a sibling of its name) through the tree's add-link
/// message from `sender`. A refused
/// file shows why (33068 already linked, 33069 a shortcut, 33070 anything
/// else that cannot be linked) and the next chosen file follows.
void insertFileLinks(CFolderTree& tree, const std::type_info& sender, IFolder& folder);

} // namespace gui

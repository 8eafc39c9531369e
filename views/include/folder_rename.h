#pragma once

#include <string>
#include <typeinfo>

namespace gui {

class CFolderTree;
class IFolder;

/// The rename rules the tree and the folder lists share. A folder keeps its
/// name unless every rule passes; refusals are shown to the user.
///
/// The project folder, project parameter folders ("All Parameters" and the
/// group folders) and the driver folder cannot be renamed.
bool isRenamableFolder(const IFolder& folder);

/// Asks the user for nothing; tells why `name` cannot be given to `folder`:
/// 0 when it can, 33064 for an empty name or one with "\", a TAB or another
/// control character, 33065 when a sibling other than the folder itself
/// bears the name (letter case aside).
unsigned int folderRenameRefusal(const IFolder& folder, const std::string& name);

/// What ends a label edit of `folder` (at `path`) with `name`.
enum class RenameOutcome {
    /// Nothing to send (the same name); the label keeps the text.
    Unchanged,
    /// The tree renamed the folder; the label takes the text.
    Renamed,
    /// The folder's class cannot be renamed (33063 was shown).
    RefusedClass,
    /// The name was refused (its text was shown); the editor opens again.
    RefusedName,
};

/// Runs the rename rules on a label edit of `folder` (null or no longer in
/// the tree: nothing to rename): shows the refusal, or sends the rename
/// message from `sender` to the tree, aimed at that folder and not at a
/// sibling of the same name. The folder is not touched after the message
/// went out.
RenameOutcome renameFolderFromLabel(CFolderTree& tree, const std::type_info& sender, IFolder* folder,
                                    const std::string& name);

} // namespace gui

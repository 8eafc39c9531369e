/*
 * Checks and carries out the renaming of a folder whose label the user has edited.
 * renameFolderFromLabel confirms that the tree holds the folder, lets an unchanged name pass,
 * tests the folder's class and then the name, and finally sends a rename message through the tree.
 * It shows the messages for a refused class or name itself, so its callers only act on the
 * outcome.
 */
#include "folder_rename.h"

#include <cstdio>
#include <stdexcept>

#include "folder_tree.h"
#include "number_text.h"
#include "message_rename_folder.h"
#include "message_service.h"
#include "modbus_driver_folder.h"
#include "project_folder.h"
#include "project_parameter_folder.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {
namespace {

// Refuses the backslash, which separates the names in a folder path, and control characters.
// Without the cast, bytes from 0x80 up, as in UTF-8 text, could be negative and count as below
// 0x20.
bool hasRefusedCharacter(const std::string& name)
{
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || byte < 0x20 || byte == 0x7f)
            return true;
    }
    return false;
}

} // namespace

bool isRenamableFolder(const IFolder& folder)
{
    const std::string_view kind = folder.getClassName();
    return kind != CProjectFolder::kClassName && kind != CProjectParameterFolder::kClassName &&
           kind != CModbusDriverFolder::kClassName;
}

// Gives 0 for a usable name, otherwise the string number of the reason. The folder itself is left
// out of the comparison, so changing "pump" to "Pump" is accepted.
unsigned int folderRenameRefusal(const IFolder& folder, const std::string& name)
{
    if (name.empty() || hasRefusedCharacter(name))
        return str::kEnterValidNameText;
    if (const IFolder* parent = folder.getParent()) {
        for (const IFolder* sibling : parent->getChildren())
            if (sibling != &folder && equalsIgnoreCase(sibling->getName(), name))
                return str::kNameExistsText;
    }
    return 0;
}

RenameOutcome renameFolderFromLabel(CFolderTree& tree, const std::type_info& sender, IFolder* folder,
                                    const std::string& name)
{
    // Must come before anything reads the folder, because the pointer may belong to one that has
    // left the tree.
    if (!tree.contains(folder))
        return RenameOutcome::RefusedClass;
    // Tested before the class, so leaving the editor without a change brings no message.
    if (name == folder->getName())
        return RenameOutcome::Unchanged;
    if (!isRenamableFolder(*folder)) {
        showMessage(loadResourceString(str::kCannotRenameTypeText));
        return RenameOutcome::RefusedClass;
    }
    if (const unsigned int refusal = folderRenameRefusal(*folder, name); refusal != 0) {
        showMessage(formatResourceString(refusal, {name}), MessageIcon::Error);
        return RenameOutcome::RefusedName;
    }
    try {
        // Whoever handles the message can still reject the name by throwing; that is reported as a
        // refused name too.
        tree.notify(aimedAt(folder, CMessageRenameFolder(sender, IFolder::getPath(folder), name)));
    } catch (const std::invalid_argument&) {
        showMessage(loadResourceString(str::kEnterValidNameText), MessageIcon::Error);
        return RenameOutcome::RefusedName;
    }
    return RenameOutcome::Renamed;
}

} // namespace gui

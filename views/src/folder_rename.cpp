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

bool hasRefusedCharacter(const std::string& name)
{
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || byte < 0x20 || byte == 0x7f)
            return true;
    }
    return false;
}

std::string formatted(unsigned int textId, const std::string& name)
{
    const std::string pattern = loadResourceString(textId);
    const std::size_t at = pattern.find("%s");
    if (at == std::string::npos)
        return pattern;
    return pattern.substr(0, at) + name + pattern.substr(at + 2);
}

} // namespace

bool isRenamableFolder(const IFolder& folder)
{
    const std::string_view kind = folder.getClassName();
    return kind != CProjectFolder::kClassName && kind != CProjectParameterFolder::kClassName &&
           kind != CModbusDriverFolder::kClassName;
}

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

RenameOutcome renameFolderFromLabel(CFolderTree& tree, const std::type_info& sender, const std::string& path,
                                    const std::string& name)
{
    IFolder* folder = nullptr;
    try {
        folder = tree.findFolder(path);
    } catch (const std::logic_error&) {
        return RenameOutcome::RefusedClass;
    }
    if (name == folder->getName())
        return RenameOutcome::Unchanged;
    if (!isRenamableFolder(*folder)) {
        showMessage(loadResourceString(str::kCannotRenameTypeText));
        return RenameOutcome::RefusedClass;
    }
    if (const unsigned int refusal = folderRenameRefusal(*folder, name); refusal != 0) {
        showMessage(formatted(refusal, name), MessageIcon::Error);
        return RenameOutcome::RefusedName;
    }
    try {
        tree.notify(CMessageRenameFolder(sender, path, name));
    } catch (const std::invalid_argument&) {
        showMessage(loadResourceString(str::kEnterValidNameText), MessageIcon::Error);
        return RenameOutcome::RefusedName;
    }
    return RenameOutcome::Renamed;
}

} // namespace gui

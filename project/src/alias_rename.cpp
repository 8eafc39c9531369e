/*
 * Brings parameter aliases in line after a folder was renamed. The devices at or below the renamed
 * folder refresh their own aliases, then the proxies in the whole tree that pointed below the old
 * path get the new prefix.
 */
#include "alias_rename.h"

#include <string_view>

#include "drive_folder.h"
#include "number_text.h"
#include "parameter_folder.h"
#include "parameter_proxy.h"

namespace gui {
namespace {

// True when `alias` is `path` or a path below it.
bool startsWithPath(std::string_view alias, std::string_view path)
{
    // The character after the prefix must be a backslash, so with path "Plant\M1" the alias
    // "Plant\M1\P5" matches but "Plant\M10\P5" does not.
    if (alias.size() < path.size() || !equalsIgnoreCase(alias.substr(0, path.size()), path))
        return false;
    return alias.size() == path.size() || alias[path.size()] == '\\';
}

void updateDeviceAliases(IFolder& folder)
{
    if (auto* device = dynamic_cast<CDriveFolder*>(&folder))
        device->updateParameterAliases();
    for (IFolder* child : folder.getChildren())
        updateDeviceAliases(*child);
}

void updateProxyAliases(IFolder& folder, const std::string& oldPath, const std::string& newPath)
{
    if (auto* parameterFolder = dynamic_cast<CParameterFolder*>(&folder)) {
        for (const auto& parameter : parameterFolder->getParameterList()) {
            auto* proxy = dynamic_cast<CParameterProxy*>(parameter.get());
            if (proxy != nullptr && startsWithPath(proxy->getAlias(), oldPath))
                proxy->renameAlias(newPath + proxy->getAlias().substr(oldPath.size()));
        }
    }
    for (IFolder* child : folder.getChildren())
        updateProxyAliases(*child, oldPath, newPath);
}

} // namespace

void renameAliasesBelow(IFolder& renamed, const std::string& oldPath, IFolder& root)
{
    // Read from the tree, so the folder must already carry its new name here, while oldPath was
    // taken before the rename.
    const std::string newPath = IFolder::getPath(&renamed);
    updateDeviceAliases(renamed);
    updateProxyAliases(root, oldPath, newPath);
}

} // namespace gui

#pragma once

#include <string>
#include <typeindex>
#include <utility>

#include "parameter_group.h"
#include "folder_message.h"

namespace gui {

/// Creates a folder of a class under the folder at a parent path, with a
/// name (empty: the first free default name) and a parameter group that a
/// parameter folder keeps (CFolderTree::notify). The observers receive
/// instead a create message with the class and name actually made and an
/// empty group (number -1).
class CMessageCreateFolder : public CFolderMessage {
public:
    CMessageCreateFolder(const std::type_info& sender, std::type_index folderClass, std::string parentPath,
                         std::string name, persona::CParameterGroup group)
        : CFolderMessage(sender), folderClass_(folderClass), parentPath_(std::move(parentPath)), name_(std::move(name)),
          group_(std::move(group))
    {
    }

    std::type_index getFolderClass() const { return folderClass_; }
    std::string getParentPath() const { return parentPath_; }
    std::string getName() const { return name_; }
    persona::CParameterGroup getParameterGroup() const { return group_; }

private:
    std::type_index folderClass_;
    std::string parentPath_;
    std::string name_;
    persona::CParameterGroup group_;
};

} // namespace gui

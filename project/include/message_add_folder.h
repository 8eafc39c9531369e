#pragma once

#include <string>
#include <utility>

#include "folder_message.h"

namespace gui {

class IFolder;

/// Attaches an already built folder, under a name, to the folder at a parent
/// path (CFolderTree::notify). The message does not own the folder: when the
/// tree applies the message the parent owns it; when the tree refuses it
/// (an exception), the sender still does.
class CMessageAddFolder : public CFolderMessage {
public:
    CMessageAddFolder(const std::type_info& sender, IFolder* folder, std::string parentPath, std::string name)
        : CFolderMessage(sender), folder_(folder), parentPath_(std::move(parentPath)), name_(std::move(name))
    {
    }

    IFolder* getFolder() const { return folder_; }
    std::string getParentPath() const { return parentPath_; }
    std::string getName() const { return name_; }

private:
    IFolder* folder_;
    std::string parentPath_;
    std::string name_;
};

} // namespace gui

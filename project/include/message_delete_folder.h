#pragma once

#include <string>
#include <utility>

#include "folder_message.h"

namespace gui {

/// Destroys the folder at a path with its subtree (CFolderTree::notify). The
/// observers receive the path of a folder that no longer exists.
class CMessageDeleteFolder : public CFolderMessage {
public:
    CMessageDeleteFolder(const std::type_info& sender, std::string path)
        : CFolderMessage(sender), path_(std::move(path))
    {
    }

    std::string getPath() const { return path_; }

private:
    std::string path_;
};

} // namespace gui

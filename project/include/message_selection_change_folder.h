#pragma once

#include <string>
#include <utility>

#include "folder_message.h"

namespace gui {

/// Makes the folder at a path the current folder (CFolderTree::notify).
class CMessageSelectionChangeFolder : public CFolderMessage {
public:
    CMessageSelectionChangeFolder(const std::type_info& sender, std::string path)
        : CFolderMessage(sender), path_(std::move(path))
    {
    }

    std::string getPath() const { return path_; }

private:
    std::string path_;
};

} // namespace gui

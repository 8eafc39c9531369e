#pragma once

#include <string>
#include <utility>

#include "folder_message.h"

namespace gui {

/// Sets the expanded flag of the folder at a path (CFolderTree::notify).
class CMessageExpandFolder : public CFolderMessage {
public:
    CMessageExpandFolder(const std::type_info& sender, std::string path, bool expanded)
        : CFolderMessage(sender), path_(std::move(path)), expanded_(expanded)
    {
    }

    std::string getPath() const { return path_; }
    bool getExpanded() const { return expanded_; }

private:
    std::string path_;
    bool expanded_;
};

} // namespace gui

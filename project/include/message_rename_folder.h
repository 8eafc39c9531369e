/*
 * Carries a folder path and a new name as the message's own strings, set at construction and read
 * back as copies.
 */
#pragma once

#include <string>
#include <utility>

#include "folder_message.h"

namespace gui {

/// Renames the folder at a path (CFolderTree::notify).
class CMessageRenameFolder : public CFolderMessage {
public:
    // Neither string is checked here; an empty path or name is stored as given.
    CMessageRenameFolder(const std::type_info& sender, std::string path, std::string newName)
        : CFolderMessage(sender), path_(std::move(path)), newName_(std::move(newName))
    {
    }

    std::string getPath() const { return path_; }
    std::string getNewName() const { return newName_; }

private:
    std::string path_;
    std::string newName_;
};

} // namespace gui

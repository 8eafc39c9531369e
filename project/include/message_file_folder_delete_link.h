#pragma once

#include <string>
#include <utility>

#include "folder_message.h"

namespace gui {

/// Removes the link to a file from the file folder at a path (CFolderTree::notify).
class CMessageFileFolderDeleteLink : public CFolderMessage {
public:
    CMessageFileFolderDeleteLink(const std::type_info& sender, std::string folderPath, std::string filePath)
        : CFolderMessage(sender), folderPath_(std::move(folderPath)), filePath_(std::move(filePath))
    {
    }

    std::string getPath() const { return folderPath_; }
    std::string getFilePath() const { return filePath_; }

private:
    std::string folderPath_;
    std::string filePath_;
};

} // namespace gui

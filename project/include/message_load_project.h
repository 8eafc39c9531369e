#pragma once

#include <string>
#include <utility>

#include "folder_message.h"

namespace gui {

/// Replaces the project by the contents of a project file
/// (CFolderTree::notify). A file the tree cannot read leaves the project as
/// it was.
class CMessageLoadProject : public CFolderMessage {
public:
    CMessageLoadProject(const std::type_info& sender, std::string filePath)
        : CFolderMessage(sender), filePath_(std::move(filePath))
    {
    }

    std::string getFilePath() const { return filePath_; }

private:
    std::string filePath_;
};

} // namespace gui

#pragma once

#include <string>
#include <utility>

#include "folder_message.h"

namespace gui {

/// Asks the tree to import a file; the tree shows that importing is not
/// provided and passes the message on.
class CMessageImport : public CFolderMessage {
public:
    CMessageImport(const std::type_info& sender, std::string filePath)
        : CFolderMessage(sender), filePath_(std::move(filePath))
    {
    }

    std::string getFilePath() const { return filePath_; }

private:
    std::string filePath_;
};

} // namespace gui

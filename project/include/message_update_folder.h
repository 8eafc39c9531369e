#pragma once

#include "folder_message.h"

namespace gui {

/// Asks the views to redraw; the tree only passes it on.
class CMessageUpdateFolder : public CFolderMessage {
public:
    explicit CMessageUpdateFolder(const std::type_info& sender) : CFolderMessage(sender) {}
};

} // namespace gui

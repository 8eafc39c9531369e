#pragma once

#include "folder_message.h"

namespace gui {

/// The keyboard focus moved between the tree pane and the right pane; the
/// tree only passes it on. The pane value is for the views.
class CMessageSelectionView : public CFolderMessage {
public:
    CMessageSelectionView(const std::type_info& sender, const int& pane) : CFolderMessage(sender), pane_(pane) {}

    int getPane() const { return pane_; }

private:
    int pane_;
};

} // namespace gui

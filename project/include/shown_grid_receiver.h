#pragma once

namespace comm {
class CMessageReceiver;
}

namespace gui {

/// The receiver of the parameter grid window the right pane shows, which
/// gets every transfer response first (it updates the grid and the
/// parameter); null when no grid window is shown. The right pane installs
/// and removes it.
comm::CMessageReceiver* getShownGridReceiver();
void setShownGridReceiver(comm::CMessageReceiver* receiver);

} // namespace gui

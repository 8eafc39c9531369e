#pragma once

#include <functional>

namespace gui {

/// Says that the state of some command may have changed: the document, the
/// current folder or a transfer changed. Whoever shows the commands (the main
/// window's command router) installs the hook and brings its menus and
/// toolbar up to date once the work at hand is done, however many times it
/// was told. With no hook installed the call does nothing.
/// User-interface thread only.
void requestCommandUpdate();

/// Installs what requestCommandUpdate does; an empty function removes it.
void setCommandUpdateHook(std::function<void()> hook);

} // namespace gui

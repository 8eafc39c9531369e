#pragma once

#include <functional>

namespace gui {

/// Marks the open project as changed, so that closing it asks to save it.
/// Model objects call this when they change data that the project file
/// keeps; the document installs the hook that sets its modified flag. With no
/// hook installed (no document open) the call does nothing.
/// User-interface thread only.
void markDocumentModified();

/// Installs what markDocumentModified does; an empty function removes it.
void setDocumentModifiedHook(std::function<void()> hook);

} // namespace gui

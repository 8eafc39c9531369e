/*
 * Holds the one process-wide clipboard, which owns at most one container.
 */
#include "copy_paste_clipboard.h"

#include <utility>

namespace gui {

void CCopyPasteClipboard::replace(std::unique_ptr<ICopyPasteContainer> container)
{
    // The old container is destroyed before the new one moves in.
    clear();
    container_ = std::move(container);
}

void CCopyPasteClipboard::clear()
{
    container_.reset();
}

CCopyPasteClipboard& copyPasteClipboard()
{
    static CCopyPasteClipboard clipboard;
    return clipboard;
}

} // namespace gui

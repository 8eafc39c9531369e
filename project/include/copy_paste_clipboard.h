#pragma once

#include <memory>

#include "copy_paste_container.h"

namespace gui {

/// The program's one clipboard container. The program starts without one;
/// every Copy, of folders or of grid rows, replaces it, and it lives until
/// the next Copy or until the program ends. A Paste reads it and never
/// changes it, so the same content can be pasted many times.
/// User-interface thread only.
class CCopyPasteClipboard {
public:
    CCopyPasteClipboard() = default;
    CCopyPasteClipboard(const CCopyPasteClipboard&) = delete;
    CCopyPasteClipboard& operator=(const CCopyPasteClipboard&) = delete;
    ~CCopyPasteClipboard() = default;

    /// The container, or null when nothing was copied yet.
    ICopyPasteContainer* getContainer() const { return container_.get(); }

    /// Destroys the current container first (a folder container empties its
    /// file then), then holds `container`.
    void replace(std::unique_ptr<ICopyPasteContainer> container);

    /// Destroys the container; nothing is held afterwards.
    void clear();

private:
    std::unique_ptr<ICopyPasteContainer> container_;
};

/// The program's clipboard; tests clear it between cases.
CCopyPasteClipboard& copyPasteClipboard();

} // namespace gui

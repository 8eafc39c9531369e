#pragma once

namespace gui {

/// Marks a nested loop that waits for a device transfer while it runs. Code
/// that must not free a window from inside such a loop (the window's own
/// handler may still be below it on the stack) asks depth() and waits until
/// every loop has returned. User-interface thread only.
class CTransferLoopScope {
public:
    CTransferLoopScope();
    ~CTransferLoopScope();
    CTransferLoopScope(const CTransferLoopScope&) = delete;
    CTransferLoopScope& operator=(const CTransferLoopScope&) = delete;

    /// How many transfer loops are running now, one inside the other.
    static int depth();
};

} // namespace gui

#pragma once

#include <chrono>
#include <string>

struct xcb_connection_t;

namespace e2e {

/// Watches the X display ($DISPLAY) from outside a program, as a window
/// manager does: a top-level window being mapped, and its answer to a
/// _NET_WM_PING, which a Qt program gives from its event loop, so the
/// answer proves the loop turns. Make it before the program starts.
class XWindowWatch {
public:
    struct Result {
        bool shown = false;    ///< a window with the title was mapped
        bool answered = false; ///< it answered the ping
        std::chrono::steady_clock::time_point shownAt;
        std::chrono::steady_clock::time_point answeredAt;
    };

    /// Connects and listens to the root window; throws std::runtime_error
    /// when the display cannot be reached.
    XWindowWatch();
    ~XWindowWatch();
    XWindowWatch(const XWindowWatch&) = delete;
    XWindowWatch& operator=(const XWindowWatch&) = delete;

    /// Waits until a window whose title contains `title` is mapped, pings
    /// it and waits for its answer, all within `timeout`.
    Result waitForAnsweringWindow(const std::string& title, std::chrono::milliseconds timeout);

private:
    unsigned int atom(const char* name);
    std::string titleOf(unsigned int window);

    xcb_connection_t* connection_ = nullptr;
    unsigned int root_ = 0;
};

} // namespace e2e

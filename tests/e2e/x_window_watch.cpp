/*
 * Follows one window from its mapping to its answer to a ping, over a separate xcb connection. The
 * constructor selects events on the root window; windows mapped before that are not reported.
 * waitForAnsweringWindow then reads the event queue in two phases: it looks for a mapped window
 * with a matching title and pings it, then it looks for the client message that carries the ping
 * back. Both moments are taken from the steady clock when the event is read from the queue.
 */
#include "x_window_watch.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace e2e {

using Clock = std::chrono::steady_clock;

XWindowWatch::XWindowWatch()
{
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_) != 0) {
        xcb_disconnect(connection_);
        throw std::runtime_error("XWindowWatch: cannot reach the X display");
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // Map notifications of the root's children, and the ping answers, which
    // are sent to the root with the structure-notify masks.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // The checked form lets xcb_request_check wait for the server's verdict here; an unchecked
    // request would report its error later, among the events.
    xcb_void_cookie_t cookie = xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(xcb_request_check(connection_, cookie),
                                                                     &std::free);
    if (error) {
        // The destructor does not run for a constructor that throws, so the connection is closed
        // before the throw.
        xcb_disconnect(connection_);
        throw std::runtime_error("XWindowWatch: cannot listen to the root window");
    }
}

XWindowWatch::~XWindowWatch()
{
    xcb_disconnect(connection_);
}

unsigned int XWindowWatch::atom(const char* name)
{
    // The 0 (only_if_exists) makes the server create the atom when no client has used the name
    // yet.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection_, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<unsigned int>(XCB_ATOM_NONE);
}

std::string XWindowWatch::titleOf(unsigned int window)
{
    // The length is counted in units of four bytes, so at most 1024 bytes of the title are read.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection_, cookie, nullptr), &std::free);
    if (!reply)
        return {};
    const auto* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
    // The property value has no terminating zero, so its length must be passed.
    return std::string(text, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

XWindowWatch::Result XWindowWatch::waitForAnsweringWindow(const std::string& title, std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    const unsigned int protocols = atom("WM_PROTOCOLS");
    const unsigned int ping = atom("_NET_WM_PING");
    Result result;
    unsigned int pinged = XCB_WINDOW_NONE;
    pollfd watch{xcb_get_file_descriptor(connection_), POLLIN, 0};
    while (!result.answered && Clock::now() < deadline) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(connection_), &std::free);
        if (!event) {
            // A null event means either an empty queue or a broken connection; without this check
            // a lost display would keep the loop going until the deadline.
            if (xcb_connection_has_error(connection_) != 0)
                break;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // The deadline may pass after the loop's test, and a negative timeout would make poll
            // wait without limit, hence at least 1 ms.
            poll(&watch, 1, static_cast<int>(std::max<long>(1, left.count())));
            continue;
        }
        const Clock::time_point now = Clock::now();
        // The high bit marks events made by xcb_send_event, as ping answers are: 161 becomes 33,
        // XCB_CLIENT_MESSAGE.
        const uint8_t type = event->response_type & 0x7f;
        // Only the first matching window is pinged; once pinged is set, later mappings are
        // ignored.
        if (type == XCB_MAP_NOTIFY && pinged == XCB_WINDOW_NONE) {
            const auto* mapped = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
            if (titleOf(mapped->window).find(title) == std::string::npos)
                continue;
            result.shown = true;
            result.shownAt = now;
            pinged = mapped->window;
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = pinged;
            message.type = protocols;
            message.data.data32[0] = ping;
            message.data.data32[1] = XCB_CURRENT_TIME;
            message.data.data32[2] = pinged;
            // With an empty event mask the server delivers the message to the client that created
            // the window.
            xcb_send_event(connection_, 0, pinged, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
            // xcb buffers requests; without the flush the ping could stay here while poll waits
            // for its answer.
            xcb_flush(connection_);
        } else if (type == XCB_CLIENT_MESSAGE && pinged != XCB_WINDOW_NONE) {
            const auto* answer = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            // The answer arrives at the root window, so the pinged window is recognised by
            // data32[2], not by the message's window field.
            if (answer->type == protocols && answer->data.data32[0] == ping && answer->data.data32[2] == pinged) {
                result.answered = true;
                result.answeredAt = now;
            }
        }
    }
    return result;
}

} // namespace e2e

/*
 * Asks the X server, in blocking round trips, whether a window is viewable and where its top-left
 * corner lies on the root; a failed reply counts as not viewable or gives no position.
 */
#include "platform/qt/X11Mapping.h"

#include "platform/qt/XcbPtr.h"

#include <xcb/xcb.h>

#include <thread>

namespace platform::qt {

namespace {

bool viewable(xcb_connection_t* c, xcb_window_t window) {
    XcbPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    // A window that is mapped under an unmapped ancestor is reported as unviewable, so it does not
    // pass.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace

bool awaitViewable(xcb_connection_t* connection, std::uint32_t window,
                   std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        // Asked before the clock is read, so even a zero bound gets one look.
        if (viewable(connection, window)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::optional<RootPoint> rootPosition(xcb_connection_t* connection, std::uint32_t window) {
    XcbPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!geometry) return std::nullopt;
    // The geometry's own x and y are relative to the parent, so only its root is used: a window at
    // (4, 24) in a borderless frame at (100, 50) gives (104, 74).
    XcbPtr<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, geometry->root, 0, 0), nullptr));
    if (!at) return std::nullopt;
    return RootPoint{at->dst_x, at->dst_y};
}

} // namespace platform::qt

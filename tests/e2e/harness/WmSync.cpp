#include "harness/WmSync.h"

#include "harness/Windows.h"
#include "harness/XSession.h"

#include <stdexcept>

namespace quorvel::e2e {
namespace {

// An EWMH request a window manager answers by setting _NET_FRAME_EXTENTS on the (never mapped)
// window it names.
void requestFrameExtents(xcb_connection_t* c, xcb_window_t w) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = w;
    message.type = internAtom(c, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, rootOf(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

} // namespace

void syncWindowManager(const XSession& session) {
    if (!session.windowManagerPid()) return;
    xcb_connection_t* c = session.connection();
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, rootOf(c), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    requestFrameExtents(c, w);
    const bool answered =
        waitUntil([&] { return !cardinalProperty(c, w, "_NET_FRAME_EXTENTS").empty(); }, kPatience);
    xcb_destroy_window(c, w);
    xcb_flush(c);
    if (!answered) throw std::runtime_error("the window manager did not answer");
}

} // namespace quorvel::e2e

#pragma once

#include "support/Xcb.h"

#include <cstdint>

namespace bench {

// Asks the window manager to put the frame's corner of `window` at (x, y), as a pager
// would: the move goes through the manager as a person's drag does.
inline void moveFrame(const Connection& c, xcb_window_t window, int x, int y) {
    static const xcb_atom_t moveResize = c.atom("_NET_MOVERESIZE_WINDOW");
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = moveResize;
    // north-west gravity (the frame's corner), x and y given, from a pager
    event.data.data32[0] = 1u | 1u << 8 | 1u << 9 | 2u << 12;
    event.data.data32[1] = std::uint32_t(x);
    event.data.data32[2] = std::uint32_t(y);
    xcb_send_event(c.get(), 0, c.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c.get());
}

} // namespace bench

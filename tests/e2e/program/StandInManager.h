#pragma once

// What the stand-in window managers of these tests share: each takes the screen, names itself
// as a manager does, and carries out the requests it has no reason of its own to treat
// otherwise.
#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::e2e {

// Redirects the root's children to this connection; false where another manager has them.
bool takeTheScreen(xcb_connection_t* c, xcb_window_t root);
// A check window naming `name`, on the root and on itself, and the root's _NET_SUPPORTED where
// `supported` lists anything.
void advertise(xcb_connection_t* c, xcb_window_t root, const std::string& name,
               const std::vector<std::string>& supported);
// Once the server has carried out everything asked so far: "ready" on stdout.
void announceReady(xcb_connection_t* c);
// Carried out as asked, the fields in the order the request lists them.
void configure(xcb_connection_t* c, const xcb_configure_request_event_t& e);
// WM_STATE, as a manager marks a window it has taken in (1, Normal) or let go (0, Withdrawn).
void setWmState(xcb_connection_t* c, xcb_window_t w, std::uint32_t state);

} // namespace quorvel::e2e

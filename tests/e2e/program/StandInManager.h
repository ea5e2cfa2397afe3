#pragma once

// What the stand-in window managers of these tests share: each takes the screen, names itself
// as a manager does, and carries out the requests it has no reason of its own to treat
// otherwise.
#include "harness/Process.h"
#include "harness/XSession.h"
#include "harness/Xcb.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::e2e {

// Connects to the display, redirects the root's children to itself and names itself `name` on a
// check window, listing `supported` in the root's _NET_SUPPORTED where it lists anything; prints
// "ready" once the server has carried all of it out. Empty, with the reason on stderr, where it
// cannot connect or another manager runs.
Connection manageTheScreen(const std::string& name, const std::vector<std::string>& supported);
// Carried out as asked, the fields in the order the request lists them.
void configure(xcb_connection_t* c, const xcb_configure_request_event_t& e);
// WM_STATE, as a manager marks a window it has taken in (1, Normal) or let go (0, Withdrawn).
void setWmState(xcb_connection_t* c, xcb_window_t w, std::uint32_t state);

// For the tests: a session whose manager is the stand-in `manager`, ready before `program` starts
// on it; throws, with the reason, where the manager ends first or the program's two windows do
// not appear.
struct UnderStandIn {
    UnderStandIn(const std::string& manager, const std::string& program);
    XSession session;
    Process manager;
    Process app;
    xcb_window_t lens = XCB_WINDOW_NONE;
    xcb_window_t main = XCB_WINDOW_NONE;
};

} // namespace quorvel::e2e

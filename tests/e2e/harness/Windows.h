#pragma once

#include "harness/Geometry.h"
#include "harness/Wait.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::e2e {

// Queries about top-level windows as the window manager and a person see them. Under a
// reparenting window manager a client sits inside a frame, so the client and its frame are told
// apart: the client is what the program created, the frame is its ancestor that is a child of the
// root. A window that vanished mid-query reads as empty (no title, empty rect, not viewable).

// Searches the whole tree (frames included) for a window titled `title` (_NET_WM_NAME, else
// WM_NAME), preferring a viewable one.
std::optional<xcb_window_t> findClient(xcb_connection_t* c, const std::string& title);
std::optional<xcb_window_t> waitForClient(xcb_connection_t* c, const std::string& title,
                                          std::chrono::milliseconds bound = kPatience);

std::string windowTitle(xcb_connection_t* c, xcb_window_t w);
// The inside of the window in root coordinates.
Rect clientRect(xcb_connection_t* c, xcb_window_t w);
// The ancestor that is a child of the root: the frame, or the window itself when unmanaged.
xcb_window_t topLevelOf(xcb_connection_t* c, xcb_window_t w);
// topLevelOf(w) in root coordinates, its border included.
Rect frameRect(xcb_connection_t* c, xcb_window_t w);
bool isViewable(xcb_connection_t* c, xcb_window_t w);

// While it lives the server carries out no other client's requests, so what is read meanwhile is
// one instant: two windows' states read one after the other can otherwise straddle a manager's
// mapping of both.
class ServerGrab {
public:
    explicit ServerGrab(xcb_connection_t* c);
    ~ServerGrab();
    ServerGrab(const ServerGrab&) = delete;
    ServerGrab& operator=(const ServerGrab&) = delete;

private:
    xcb_connection_t* c_;
};

// The values of a 32-bit property of any type: CARDINAL, but also WINDOW (_NET_ACTIVE_WINDOW) and
// the like.
std::vector<uint32_t> cardinalProperty(xcb_connection_t* c, xcb_window_t w,
                                       const std::string& name);
std::vector<std::string> atomProperty(xcb_connection_t* c, xcb_window_t w, const std::string& name);
// The raw bytes of an 8-bit property of any type (STRING, UTF8_STRING, ...).
std::string stringProperty(xcb_connection_t* c, xcb_window_t w, const std::string& name);

// The _NET_WM_NAME of the running EWMH window manager, empty if there is none.
std::string windowManagerName(xcb_connection_t* c);

} // namespace quorvel::e2e

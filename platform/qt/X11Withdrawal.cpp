#include "platform/qt/X11Withdrawal.h"

#include "platform/qt/XcbPtr.h"

#include <xcb/xcb.h>

#include <cstring>
#include <thread>

namespace platform::qt {

namespace {

constexpr std::uint32_t kWithdrawnState = 0;
// A manager that keeps up answers within a round trip or two; one far behind is looked at
// often enough that the program ends soon after it catches up.
constexpr std::chrono::milliseconds kLookAgain{2};

xcb_atom_t wmStateAtom(xcb_connection_t* c) {
    const char* name = "WM_STATE";
    const XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool letGo(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply) < 4)
        return true; // gone, or never taken in
    const auto* state = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    return state[0] == kWithdrawnState;
}

// All the windows asked about together: one round trip for each look.
bool allLetGo(xcb_connection_t* c, xcb_atom_t wmState, const std::vector<std::uint32_t>& windows) {
    std::vector<xcb_get_property_cookie_t> cookies;
    for (const std::uint32_t w : windows)
        cookies.push_back(xcb_get_property(c, 0, w, wmState, XCB_ATOM_ANY, 0, 1));
    bool all = true;
    for (const xcb_get_property_cookie_t cookie : cookies) {
        const XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
        all = letGo(reply.get()) && all;
    }
    return all;
}

} // namespace

void awaitWithdrawn(xcb_connection_t* connection, const std::vector<std::uint32_t>& windows,
                    std::chrono::milliseconds bound) {
    if (windows.empty()) return;
    const xcb_atom_t wmState = wmStateAtom(connection);
    if (wmState == XCB_ATOM_NONE) return;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!allLetGo(connection, wmState, windows) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kLookAgain);
}

} // namespace platform::qt

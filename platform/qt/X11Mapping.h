#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace platform::qt {

// Waits, up to `bound`, until the window is on screen. A manager maps a window when it has
// framed and placed it, in an order of its own (mutter maps a batch bottom of the stack first),
// so a form waits for its map to show forms in the order the program shows them.
bool awaitViewable(xcb_connection_t* connection, std::uint32_t window,
                   std::chrono::milliseconds bound);

// Where the window's top-left corner is on the root window, as the server has it now: Qt's own
// geometry is what it last asked for, which a manager may have refused.
struct RootPoint {
    int x = 0;
    int y = 0;
    bool operator==(const RootPoint&) const = default;
};
std::optional<RootPoint> rootPosition(xcb_connection_t* connection, std::uint32_t window);

} // namespace platform::qt

#pragma once

#include <chrono>
#include <cstdint>

struct xcb_connection_t;

namespace platform::qt {

// Waits, up to `bound`, until the window is on screen. A manager maps a window when it has
// framed and placed it, in an order of its own (mutter maps a batch bottom of the stack first),
// so a form waits for its map to show forms in the order the program shows them.
bool awaitViewable(xcb_connection_t* connection, std::uint32_t window,
                   std::chrono::milliseconds bound);

} // namespace platform::qt

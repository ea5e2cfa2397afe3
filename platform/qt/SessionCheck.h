#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace platform::qt {

// In a Wayland session an X11 program runs on Xwayland, which refuses reads of the
// root window or gives back black: the magnifier would show a black view without a
// word. True when that is the case here.
[[nodiscard]] bool screenIsUnreadable(xcb_connection_t* connection, std::uint32_t root);

} // namespace platform::qt

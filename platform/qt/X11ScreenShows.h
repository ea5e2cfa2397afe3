#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace platform::qt {

// Whether the screen shows the window's own pixels over the whole of its rectangle now, read on
// the root: under a compositor that is when the move has been drawn, and the old place repaired
// with it. A window partly off the screen, or of a depth other than the root's 24 bits, is
// taken as shown: there is nothing to compare it with.
[[nodiscard]] bool screenShowsWindow(xcb_connection_t* connection, std::uint32_t window);

} // namespace platform::qt

#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace platform::qt {

// Waits, up to `bound`, until the window manager has let go of each of `windows`, which the
// program has hidden: a manager marks a window it lets go Withdrawn in WM_STATE, or takes
// WM_STATE away, once it has handled everything the client did to the window before. A window
// destroyed meanwhile, or that no manager ever took in, counts as let go.
//
// A manager running behind its clients may still be handling an earlier change of a window's
// properties when the program ends, and mutter then asks the server about a window it has just
// read the name of (the toolkit's user-time window, new after a person's first click) without
// guarding against its being gone: were the windows destroyed under it, mutter would end on the
// X error. Destroyed only once let go, they are never in its way.
void awaitWithdrawn(xcb_connection_t* connection, const std::vector<std::uint32_t>& windows,
                    std::chrono::milliseconds bound);

} // namespace platform::qt

#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace platform::qt {

// A window the program is about to hide, and whether it sits in a frame of the manager's now.
struct ShownWindow {
    std::uint32_t window = 0;
    bool framed = false;
};
// Asked together, before the windows are hidden: one round trip for all of them.
std::vector<ShownWindow> shownWindows(xcb_connection_t* connection,
                                      const std::vector<std::uint32_t>& windows);

// Waits, up to `bound`, until the window manager has let go of each of `windows`, which the
// program has hidden since it looked at them. A manager lets go of a window once it has handled
// everything the client did to it before, and says so by marking it Withdrawn in WM_STATE, by
// taking WM_STATE away, or (fluxbox, which leaves WM_STATE as it was) by putting it back from
// its frame on the root. A window destroyed meanwhile, or that no manager took in, counts as
// let go.
//
// A manager running behind its clients may still be handling an earlier change of a window's
// properties when the program ends, and mutter then asks the server about a window it has just
// read the name of (the toolkit's user-time window, new after a person's first click) without
// guarding against its being gone: were the windows destroyed under it, mutter would end on the
// X error. Destroyed only once let go, they are never in its way.
// `icccmState` is the WM_STATE atom.
void awaitWithdrawn(xcb_connection_t* connection, std::uint32_t icccmState,
                    const std::vector<ShownWindow>& windows, std::chrono::milliseconds bound);

} // namespace platform::qt

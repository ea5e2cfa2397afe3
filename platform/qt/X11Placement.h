#pragma once

#include "platform/qt/X11Hints.h"

#include <chrono>
#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace platform::qt {

// Asks the manager once more, after it has mapped the window, to put its client area at
// (x, y) on the root, and waits, up to `bound` in all, until it is there.
//
// Some managers get a window's first placement wrong and carry out a later request
// exactly: fvwm places a window of static gravity by a provisional title height and
// then grows the title downwards (the client lands 9 pixels low); icewm, taking a
// window kept above into its layer, moves the frame after it has told the client
// where it is, so the toolkit believes a place 19 pixels off and keeps it until the
// window moves. The answer to this request comes after those stale reports, so the
// toolkit ends up knowing the true place. Where a manager's policy keeps the window
// elsewhere the wait ends at the bound and the window stays where the manager put it.
// A window that no manager has taken in a while after its map is mapped again: kwin, on a
// busy machine, now and then takes no notice of a map request, and the window would stay
// off the screen for good.
void placeAgainOnceMapped(xcb_connection_t* connection, std::uint32_t window, int x, int y,
                          std::chrono::milliseconds bound);

// Where a window's top-left pixel is on the root, as the server has it now: the toolkit's own
// geometry is the place it last asked for, which a manager may not have carried out.
struct RootPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const RootPoint&, const RootPoint&) = default;
};
std::optional<RootPoint> rootOrigin(xcb_connection_t* connection, std::uint32_t window);

// The frame a manager has put around a window that draws its own, read from the window it
// holds it in: fvwm frames every window whatever its hints ask, unless its user tells it to
// honour them. None where the window sits straight on the root or in a frame of its own size.
FrameExtents drawnFrame(xcb_connection_t* connection, std::uint32_t window);

} // namespace platform::qt

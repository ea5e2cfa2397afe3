#pragma once

#include "platform/Design.h"

#include <cstdint>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace platform::qt {

// Whether a form draws its own frame instead of the manager: a fixed tool window does (see
// ToolWindowFrame), so no manager's frame and no compositor's shadow of it lie beyond its
// corner; its outer rectangle is then its own window's.
[[nodiscard]] bool framesItself(const FormDesign& design);

// The atoms the program talks to the window manager and the compositor in, asked for together
// at start: one round trip for all of them. The compositor's selection is the one of the
// screen whose root is given.
struct HintAtoms {
    std::uint32_t motifHints = 0;
    std::uint32_t gtkFrameExtents = 0;
    std::uint32_t wmState = 0;
    std::uint32_t skipTaskbar = 0;
    std::uint32_t skipPager = 0;
    std::uint32_t above = 0;
    std::uint32_t frameExtents = 0;
    std::uint32_t requestFrameExtents = 0;
    std::uint32_t supportingWmCheck = 0;
    std::uint32_t supported = 0;
    std::uint32_t frameDrawn = 0;
    std::uint32_t syncRequestCounter = 0;
    std::uint32_t protocols = 0;
    std::uint32_t syncRequest = 0;
    std::uint32_t compositorSelection = 0;
    std::uint32_t icccmState = 0; // WM_STATE, which a manager sets on each window it takes in
};
HintAtoms internHintAtoms(xcb_connection_t* connection, std::uint32_t root);

// A property's 32-bit values; none where it is unset or of another format.
std::vector<std::uint32_t> values32(xcb_connection_t* connection, std::uint32_t window,
                                    std::uint32_t property);

// What the desktop offers every window on a screen alike, asked for together: whether a
// window manager runs (without one there is no frame to wait for), whether it draws frames on
// a client's request (_NET_WM_FRAME_DRAWN, see X11FrameSync) and whether a compositor runs (it
// owns _NET_WM_CM_Sn: the screen then shows a window's move only once it has drawn it).
struct DesktopFacts {
    bool managerRuns = false;
    bool framesDrawn = false;
    bool compositor = false;
    // Whether the server reads the screen's pixels on the root: Xwayland's does not, and there the
    // picture comes from the Wayland compositor, so the root has nothing to wait for.
    bool screenReadable = false;
};
DesktopFacts desktopFacts(xcb_connection_t* connection, const HintAtoms& atoms,
                          std::uint32_t root);

// What a form is, told to the window manager through the standard hints, since the
// manager draws the frames (all but a fixed tool window's, which draws its own): which
// functions and decorations it allows, and whether it stays out of the task bar. Set on
// the native window before it maps.
void setWindowManagerHints(xcb_connection_t* connection, const HintAtoms& atoms,
                           std::uint32_t window, const FormDesign& design);

// Takes every function from a window's frame while another form is modal (the manager then
// offers no move, resize or minimise of it), or gives them back.
void setDisabled(xcb_connection_t* connection, const HintAtoms& atoms, std::uint32_t window,
                 const FormDesign& design, bool disabled);

// Makes a window nobody's transient. Qt makes every tool window transient for its
// group leader when it shows it; GNOME's managers then minimise it with the group.
void dropTransientFor(xcb_connection_t* connection, std::uint32_t window);

// Whether the pointer's first button is down now, as the server has it (not as the events
// read so far say).
bool firstButtonHeld(xcb_connection_t* connection, std::uint32_t window);

// The widths of the frame the manager puts around a window, in pixels.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// Asks the manager which frame it will give a window that is not mapped yet
// (_NET_REQUEST_FRAME_EXTENTS), on the root of the window's screen; it answers by setting
// _NET_FRAME_EXTENTS.
void requestFrameExtents(xcb_connection_t* connection, const HintAtoms& atoms,
                         std::uint32_t root, std::uint32_t window);
// The frame the manager has reported for the window, if it has.
std::optional<FrameExtents> frameExtents(xcb_connection_t* connection, const HintAtoms& atoms,
                                         std::uint32_t window);
// The same for several windows, asked for together: one round trip for all of them.
std::vector<std::optional<FrameExtents>> frameExtents(xcb_connection_t* connection,
                                                      const HintAtoms& atoms,
                                                      const std::vector<std::uint32_t>& windows);

} // namespace platform::qt

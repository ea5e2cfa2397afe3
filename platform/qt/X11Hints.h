#pragma once

#include "platform/Design.h"

#include <cstdint>

struct xcb_connection_t;

namespace platform::qt {

// What a form is, told to the window manager through the standard hints, since the
// manager draws the frames: which functions and decorations it allows, and whether
// it stays out of the task bar. Set on the native window before it maps.
void setWindowManagerHints(xcb_connection_t* connection, std::uint32_t window,
                           const FormDesign& design);

// The atom of _NET_FRAME_EXTENTS, to hear when the manager reports a frame.
std::uint32_t frameExtentsAtom(xcb_connection_t* connection);

} // namespace platform::qt

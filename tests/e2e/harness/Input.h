#pragma once

#include "harness/Geometry.h"

#include <cstdint>
#include <string>

namespace quorvel::e2e {

class XSession;

// Pointer and keyboard input through xdotool (XTEST), so the window manager and the program see
// exactly what a person's mouse and keyboard produce. Each returns once the window manager has seen
// the input (see WmSync.h), one step at a time as from a person's hand, and throws if xdotool
// fails.

void moveMouse(const XSession& session, Point to);
void click(const XSession& session, Point at, int button = 1);
// Button 1 held from `from` to `to`, passing through `steps` evenly spaced points; with a frame's
// caption as `from` the window manager moves the window by to - from.
void drag(const XSession& session, Point from, Point to, int steps = 10);
// An xdotool key combination such as "alt+e", "ctrl+shift+c" or "Escape".
void key(const XSession& session, const std::string& combo);
// What a window manager's close button sends the window's client: WM_DELETE_WINDOW in
// WM_PROTOCOLS.
void askToClose(const XSession& session, std::uint32_t window);

} // namespace quorvel::e2e

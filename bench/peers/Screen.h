#pragma once

#include "support/Xcb.h"

#include <vector>

namespace bench::peers {

struct Point {
    int x = 0;
    int y = 0;
};

// The windows on the screen as another client sees them: the viewable children of
// the root (window manager frames and override-redirect windows), topmost last.
struct TopLevel {
    xcb_window_t window = 0;
    Box box;
};
[[nodiscard]] std::vector<TopLevel> topLevels(const Connection& c);

[[nodiscard]] Point pointer(const Connection& c);
// Moves the pointer as a person's hand would: the server sends the motion to
// whoever is listening, a grabbing client included.
void warpPointer(const Connection& c, Point to);

[[nodiscard]] bool overlaps(const Box& a, const Box& b);

} // namespace bench::peers

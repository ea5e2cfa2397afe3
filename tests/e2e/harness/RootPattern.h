#pragma once

#include <xcb/xcb.h>

#include "harness/Xcb.h"

#include <cstdint>
#include <string>

namespace quorvel::e2e {

// The root background every session shows: each pixel spells its own coordinates, so a magnified
// or copied pixel says where it came from and an off-by-one shows up as a wrong colour.
// R = x & 0xFF, G = y & 0xFF, B = high nibbles of x (low 4 bits) and y (high 4 bits).
constexpr uint32_t patternPixel(int x, int y) {
    const auto ux = static_cast<uint32_t>(x);
    const auto uy = static_cast<uint32_t>(y);
    const uint32_t blue = ((ux >> 8) & 0x0F) | (((uy >> 8) & 0x0F) << 4);
    return (ux & 0xFF) << 16 | (uy & 0xFF) << 8 | blue;
}

// Makes the pattern the root window's background and repaints the root with it.
void paintRootPattern(xcb_connection_t* c);

// The pattern on a desktop-type window over the whole screen, for a window manager that paints
// its own background over the root. It keeps a connection of its own and lives as long as this
// object does.
class PatternDesktop {
public:
    explicit PatternDesktop(const std::string& display);

private:
    Connection connection_;
};

} // namespace quorvel::e2e

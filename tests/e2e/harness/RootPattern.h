#pragma once

#include <xcb/xcb.h>

#include <cstdint>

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

} // namespace quorvel::e2e

#pragma once

#include "support/Xcb.h"

#include <cstdint>

namespace bench {

// The root background: every pixel spells its own coordinates (x and y in the red
// and green bytes, their high nibbles in blue), so a block shifted by even one
// pixel, or taken from the wrong place, never matches.
[[nodiscard]] constexpr std::uint32_t patternAt(int x, int y) {
    const auto ux = std::uint32_t(x);
    const auto uy = std::uint32_t(y);
    return (ux & 0xFFu) << 16 | (uy & 0xFFu) << 8 | ((ux >> 8) & 0x0Fu) << 4 | ((uy >> 8) & 0x0Fu);
}

inline constexpr std::uint32_t kRgbMask = 0x00FFFFFFu;

// What the screen shows at (x, y) when nothing covers the root: black off the screen.
[[nodiscard]] inline std::uint32_t rootPixel(const xcb_screen_t& s, int x, int y) {
    if (x < 0 || y < 0 || x >= s.width_in_pixels || y >= s.height_in_pixels) return 0;
    return patternAt(x, y);
}

// True when `pixels` (packed rows of `width`) show, from their top-left corner, the
// root block at `origin` doubled by nearest neighbour over `shown` columns and rows.
[[nodiscard]] bool showsDoubled(const xcb_screen_t& s, const std::uint32_t* pixels, int width,
                                int originX, int originY, int shownWidth, int shownHeight);

// A screen-sized pixmap of the pattern moved by `shift` pixels along both axes (each
// pixel spells (x + shift, y + shift)), so a change of the screen under a still source
// is told apart from a move of the source. The caller frees it.
[[nodiscard]] xcb_pixmap_t patternPixmap(const Connection& c, int shift = 0);
// Makes `pixmap` the root's background and waits until the server has shown it.
void showOnRoot(const Connection& c, xcb_pixmap_t pixmap);

} // namespace bench

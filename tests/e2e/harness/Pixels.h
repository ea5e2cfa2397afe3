#pragma once

#include "harness/Geometry.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvel::e2e {

// What the screen showed in `area`: 0x00RRGGBB, row-major.
struct Image {
    Rect area;
    std::vector<uint32_t> pixels;

    int width() const { return area.width; }
    int height() const { return area.height; }
    // Root coordinates, which must lie inside `area`.
    uint32_t atRoot(int x, int y) const { return at(x - area.x, y - area.y); }
    uint32_t at(int column, int row) const {
        return pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(area.width) +
                      static_cast<std::size_t>(column)];
    }
};

// The root window's contents, i.e. what a person sees there, windows included. Throws if the
// area is not on the screen.
Image readRoot(xcb_connection_t* c, const Rect& area);
// What a window holds itself over the root's `area`: under a compositor its own pixels, whatever
// the compositor shows of them (an effect, an animation) at the moment.
Image readWindow(xcb_connection_t* c, xcb_window_t w, const Rect& area);

// Colour expected at a root coordinate.
using Expectation = std::function<uint32_t(int x, int y)>;

struct Mismatch {
    Point at; // root coordinates
    uint32_t expected;
    uint32_t actual;
};

struct Comparison {
    Rect area;
    std::size_t checked = 0;
    std::size_t mismatches = 0;
    std::vector<Mismatch> first; // the first few, in row-major order

    bool matches() const { return mismatches == 0; }
    // e.g. "3 of 256 pixels differ in 16x16+0+0, first at (0,0): expected 0x000000, got 0x0000ff"
    std::string describe() const;
};

Comparison compare(const Image& image, const Expectation& expected, std::size_t keep = 5);

// Compares again until the pixels match or the bound has passed; the last comparison says why
// they did not.
Comparison waitForMatch(const std::function<Comparison()>& comparison,
                        std::chrono::milliseconds bound);

} // namespace quorvel::e2e

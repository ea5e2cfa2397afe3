#pragma once

#include "support/Xcb.h"

#include <cstdint>
#include <optional>

namespace bench::peers {

// Pixels read off the screen: packed rows of `width`.
struct Image {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    [[nodiscard]] std::uint32_t at(int x, int y) const {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};

// A picture of the root pattern doubled: the pixel at (i, j) of a region spells the
// root coordinates (x + i / 2, y + j / 2), to within a pixel. A magnifier that
// smooths still fits; one that shows another scale, a stale half or itself does not.
struct Mapping {
    double x = 0;
    double y = 0;
};

// The largest region of `image` that shows a doubled picture of the pattern, grown
// from a few seed points; nothing when none is at least `fewest` pixels each way.
struct View {
    Box region; // in the image's coordinates
    Mapping mapping;
};
[[nodiscard]] std::optional<View> findView(const Image& image, int fewest);

// The mapping `region` of `image` shows, judged on every `step`-th pixel each way;
// nothing when fewer than 95 % of those pixels agree on it (a torn or a wrong frame).
[[nodiscard]] std::optional<Mapping> fit(const Image& image, const Box& region, int step);

// How much of the region an exact nearest-neighbour doubling of `near` explains. Over
// the pattern's smooth runs a smoothing scaler rounds to the same pixels as a doubling,
// so it shows only where the pattern jumps (every 256th column and row): `atEdges` is
// the share there, within two pixels of a jump; `edges` is false when none is in view.
struct Exactness {
    double all = 0;
    double atEdges = 0;
    bool edges = false;
};
[[nodiscard]] Exactness exactness(const Image& image, const Box& region, const Mapping& near);

} // namespace bench::peers

#pragma once

#include "platform/Pixels.h"
#include "platform/qt/wayland/FrameMapping.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform::qt::wayland {

// The part of a block that one output shows: `root` in root coordinates (the
// compositor's logical layout, which Xwayland's root shares), `local` the same
// pixels in the output's own logical coordinates, as a region copy names them.
struct OutputRegion {
    std::size_t output = 0; // index into the outputs given
    Rect local;
    Rect root;
    friend bool operator==(const OutputRegion&, const OutputRegion&) = default;
};

// The regions to copy for `area`: one for each output (by its logical place) that
// the block touches, none for an output that shows the same place as an earlier
// one (a mirror) or for the block's pixels on no output.
[[nodiscard]] std::vector<OutputRegion> regionsOf(std::span<const Rect> outputs, Rect area);

// The byte layout of a shared-memory buffer format (the compositor's four-letter
// codes, little-endian words); nothing for a format the reader cannot take apart.
[[nodiscard]] std::optional<ByteLayout> layoutOfShm(std::uint32_t format);

// A copied region as the block reader takes it: rows from the top, also when the
// compositor wrote them bottom row first.
[[nodiscard]] FrameView frameOf(const std::byte* data, int width, int height,
                                std::ptrdiff_t stride, ByteLayout layout, bool bottomUp);

} // namespace platform::qt::wayland

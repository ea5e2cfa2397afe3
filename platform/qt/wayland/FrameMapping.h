#pragma once

#include "platform/Pixels.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace platform::qt::wayland {

// Where red, green and blue lie in one frame pixel, in bytes from its start.
struct ByteLayout {
    int bytes = 4; // per pixel
    int red = 2;
    int green = 1;
    int blue = 0;
    friend bool operator==(const ByteLayout&, const ByteLayout&) = default;
};

// The layout of a frame format by its name in memory order ("BGRx": blue first);
// nothing for a format this reader cannot take apart. Alpha is ignored: a screen
// is opaque.
[[nodiscard]] std::optional<ByteLayout> layoutOf(std::string_view format);

// One frame of a monitor's stream as it lies in memory.
struct FrameView {
    const std::byte* data = nullptr; // null: no frame has come yet
    int width = 0;                   // in the stream's pixels
    int height = 0;
    std::ptrdiff_t stride = 0; // bytes from one row to the next
    ByteLayout layout;
};

// A monitor as the portal places it: `logical` in the desktop's logical pixels,
// which are Xwayland's root coordinates; its frame may be larger when the monitor
// is scaled.
struct MonitorFrame {
    Rect logical;
    FrameView frame;
};

// Fills `target` with the screen pixels of `area` (root coordinates): each pixel
// from the frame of the monitor it lies on, sampled at its centre when the monitor
// is scaled; pixels on no monitor, or on one with no frame yet, are black.
void readBlock(std::span<const MonitorFrame> monitors, Rect area, PixelView target);

// The frame column (or row) that shows logical column `logical` of a monitor
// `logicalSize` wide whose frame is `frameSize` wide: the one under the centre of
// the logical pixel.
[[nodiscard]] int framePixelOf(int logical, int logicalSize, int frameSize);

} // namespace platform::qt::wayland

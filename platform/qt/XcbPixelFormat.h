#pragma once

#include "platform/Pixels.h"

#include <array>
#include <cstddef>
#include <cstdint>

struct xcb_connection_t;

namespace platform::qt {

// How an X server lays out the pixels of a ZPixmap image: the pixmap format of
// the image's depth (bits per pixel, row padding), the server's byte order, and
// the channel masks of the visual.
struct PixelLayout {
    int depth = 24;
    int bitsPerPixel = 32;
    int scanlinePad = 32;
    bool msbFirst = false;
    std::uint32_t redMask = 0x00FF0000u;
    std::uint32_t greenMask = 0x0000FF00u;
    std::uint32_t blueMask = 0x000000FFu;
};

// The layout of images of `depth` read from a window of visual `visual`, as the
// connection's setup describes it. Throws Failure for a visual with no channel
// masks (a palette screen).
[[nodiscard]] PixelLayout layoutOf(xcb_connection_t* connection, int depth, std::uint32_t visual);

// Turns rows of an X image into buffer pixels (0xFFRRGGBB). Channels narrower
// than 8 bits are scaled to the full range, so white stays white; wider ones keep
// their top 8 bits.
class PixelConverter {
public:
    explicit PixelConverter(const PixelLayout& layout); // throws Failure
    [[nodiscard]] const PixelLayout& layout() const { return layout_; }
    [[nodiscard]] std::size_t stride(int width) const;
    // Whether the image's pixels are the buffer's own but for the pad byte (32-bit
    // 0x??RRGGBB in this machine's byte order), so they can be used where they lie.
    [[nodiscard]] bool isPixelLayout() const { return sameAsPixel_; }
    // The image must hold target.height rows of target.width pixels, each row
    // padded to stride(); throws Failure when it is shorter.
    void convert(const std::uint8_t* data, std::size_t length, PixelView target) const;

private:
    struct Channel {
        std::uint32_t mask = 0;
        int shift = 0;
        int bits = 0;
        std::array<std::uint8_t, 256> scaled{}; // for channels of up to 8 bits
        explicit Channel(std::uint32_t m);
        Channel() = default;
        [[nodiscard]] std::uint32_t to8(std::uint32_t raw) const {
            const std::uint32_t v = (raw & mask) >> shift;
            return bits <= 8 ? scaled[v] : v >> (bits - 8);
        }
    };
    [[nodiscard]] std::uint32_t load(const std::uint8_t* p) const;
    void convertRow(const std::uint8_t* in, Pixel* out, int width) const;

    PixelLayout layout_;
    Channel red_, green_, blue_;
    int bytesPerPixel_;
    bool sameAsPixel_; // 32-bit 0x??RRGGBB in this machine's byte order
};

} // namespace platform::qt

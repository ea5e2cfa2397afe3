#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>

namespace quorvel::e2e {

// How the server lays out root-depth pixels in ZPixmap images, so painting and reading back do not
// assume a byte order or channel order that only happens to hold on one machine.
struct PixelFormat {
    uint8_t depth = 24;
    int bitsPerPixel = 32;
    int scanlinePad = 32;
    bool msbFirst = false;
    int redShift = 16;
    int greenShift = 8;
    int blueShift = 0;
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;

    std::size_t bytesPerPixel() const { return static_cast<std::size_t>(bitsPerPixel / 8); }
    std::size_t stride(int width) const;
    // Channels wider than 8 bits give their top 8 bits, narrower ones are widened by repeating
    // their bits; fromRgb keeps a channel's top bits and widens by repeating too, so
    // toRgb(fromRgb(c)) is c as this depth holds it.
    uint32_t toRgb(uint32_t pixel) const;
    uint32_t fromRgb(uint32_t rgb) const;
    uint32_t quantised(uint32_t rgb) const { return toRgb(fromRgb(rgb)); }
    uint32_t load(const uint8_t* bytes) const;
    void store(uint8_t* bytes, uint32_t pixel) const;
};

// Throws unless the root is TrueColor at 16, 24 or 32 bits a pixel.
PixelFormat rootPixelFormat(xcb_connection_t* c);

} // namespace quorvel::e2e

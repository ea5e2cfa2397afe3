#pragma once

#include <cstdint>

namespace platform {

// A colour value as the forms store it: red in the lowest byte, then green, then
// blue (0x00C0C0FF is red 255, green 192, blue 192).
using OleColor = std::uint32_t;

// Every pixel of every image is 0xFFRRGGBB: opaque, in the layout of Qt's RGB32
// and of a 32-bit TrueColor X image on a little-endian machine. The screen reader
// sets the top byte itself, since a 24-bit screen leaves it as it pleases.
using Pixel = std::uint32_t;

inline constexpr Pixel kOpaque = 0xFF000000u;

[[nodiscard]] constexpr Pixel toPixel(OleColor c) {
    return kOpaque | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

inline constexpr Pixel kBlack = kOpaque;

} // namespace platform

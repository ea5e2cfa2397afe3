#pragma once

#include <cstdint>

namespace platform {

// A colour value as the forms store it: red in the lowest byte, then green, then
// blue (0x00C0C0FF is red 255, green 192, blue 192).
using OleColor = std::uint32_t;

// Pixels in every image are 0xFFRRGGBB, the layout of a 32-bit TrueColor X image
// and of Qt's RGB32 on a little-endian machine, so screen reads copy unchanged.
using Pixel = std::uint32_t;

[[nodiscard]] constexpr Pixel toPixel(OleColor c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

inline constexpr Pixel kBlack = 0xFF000000u;

} // namespace platform

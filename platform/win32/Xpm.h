#pragma once

#include "platform/Pixels.h"

namespace platform::win32 {

// Transparent pixels of a decoded picture; every other pixel is opaque 0xFFRRGGBB.
inline constexpr Pixel kTransparent = 0x00000000u;

// Decodes a picture held as XPM lines (the same source the Linux build shows), one
// character per pixel, colours as #RRGGBB or None. Throws Failure on anything else.
[[nodiscard]] Bitmap decodeXpm(const char* const* lines);

// The picture stretched by nearest neighbour to (width, height), its transparent
// pixels showing `under`.
[[nodiscard]] Bitmap stretchedOver(const Bitmap& picture, int width, int height, Pixel under);

} // namespace platform::win32

#pragma once

#include "platform/Pixels.h"

namespace platform {

// Draws the whole source stretched to destination (x, y, width, height) by nearest
// neighbour, so a doubling is exact: destination pixel (x + i, y + j) takes source
// pixel (i * sw / width, j * sh / height). The part outside the target is dropped.
// Returns the target area that changed.
Rect stretchNearest(ConstPixelView source, PixelView target, Rect destination);

} // namespace platform

#pragma once

#include "platform/Pixels.h"

#include <span>
#include <vector>

namespace platform {

// The pixels of `area` that lie in none of `cut`, as rectangles that do not overlap: the part of
// a window's rectangle another window does not hide, the part of its old extent it has left.
[[nodiscard]] std::vector<Rect> without(const Rect& area, std::span<const Rect> cut);

} // namespace platform

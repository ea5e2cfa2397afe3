#pragma once

#include "platform/Pixels.h"

namespace core {

// The screen pixel just beyond the lens window's outer lower-right corner, from
// its outer rectangle in twips: the block starts there, so the lens never sees
// itself.
[[nodiscard]] platform::Point blockOrigin(double left, double width, double top, double height);

// The sizes of the view and the capture buffer, in pixels, for the main window's
// outer height or width in twips. The frame, caption and menu bar take 47 pixels of
// the height and 8 of the width; the buffer is half the view, and 20 pixels taller
// than half of it, so the doubled picture's bottom rows fall below the view.
namespace layout {
[[nodiscard]] double viewHeight(double outerHeight);
[[nodiscard]] double viewWidth(double outerWidth);
[[nodiscard]] double bufferHeight(double outerHeight);
[[nodiscard]] double bufferWidth(double outerWidth);
} // namespace layout

} // namespace core

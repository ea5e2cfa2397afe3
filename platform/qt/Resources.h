#pragma once

#include "platform/Design.h"

#include <QFont>
#include <QPixmap>

namespace platform::qt {

[[nodiscard]] QPixmap pixmapOf(Resource resource);

// A font at its design size in pixels (points at 96 dpi), so it keeps the size the
// forms were laid out for on every display.
[[nodiscard]] QFont fontOf(const FontDesign& design);

} // namespace platform::qt

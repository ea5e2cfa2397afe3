/*
 * Guards each frame read: the first WaylandFailure marks the screen broken before the handler
 * runs, then goes on up.
 */
#include "platform/qt/wayland/CompositorScreen.h"

namespace platform::qt::wayland {

void CompositorScreen::read(Rect area, PixelView target) {
    if (broken_) throw Failure("the screen can no longer be read");
    try {
        readFrames(area, target);
    } catch (const WaylandFailure& f) {
        broken_ = true;
        fatal_(f);
        throw;
    }
}

} // namespace platform::qt::wayland

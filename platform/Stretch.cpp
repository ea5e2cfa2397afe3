#include "platform/Stretch.h"

#include <cstdint>

namespace platform {

namespace {

// The view is drawn at exactly twice the buffer on every capture; this loop is
// kept simple enough for the compiler to vectorise.
void doubleRow(const Pixel* src, Pixel* dst, int dstX0, int count) {
    for (int i = 0; i < count; ++i)
        dst[i] = src[(dstX0 + i) / 2];
}

} // namespace

Rect stretchNearest(ConstPixelView source, PixelView target, Rect destination) {
    const Rect visible = intersect(destination, {0, 0, target.width, target.height});
    if (visible.empty() || source.width <= 0 || source.height <= 0)
        return {visible.x, visible.y, 0, 0};
    const int dx0 = visible.x - destination.x; // first destination column inside the target
    const int dy0 = visible.y - destination.y;
    const bool doubling =
        destination.width == 2 * source.width && destination.height == 2 * source.height;
    for (int j = 0; j < visible.height; ++j) {
        const int dy = dy0 + j;
        const int sy =
            doubling ? dy / 2 : int(std::int64_t(dy) * source.height / destination.height);
        const Pixel* src = source.row(sy);
        Pixel* dst = target.row(visible.y + j) + visible.x;
        if (doubling) {
            doubleRow(src, dst, dx0, visible.width);
            continue;
        }
        for (int i = 0; i < visible.width; ++i)
            dst[i] = src[std::int64_t(dx0 + i) * source.width / destination.width];
    }
    return visible;
}

} // namespace platform

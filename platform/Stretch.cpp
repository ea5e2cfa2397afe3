#include "platform/Stretch.h"

#include <cstdint>

namespace platform {

namespace {

// The view is drawn at exactly twice the buffer on every capture, so this is the
// hot loop: destination pixel i takes source pixel (dstX0 + i) / 2. Written as one
// source pixel stored twice, four at a time, so that GCC turns each block into one
// load, two shuffles and two stores even at -O2 (an index divided by two is a
// gather it will not vectorise).
void doubleRow(const Pixel* src, Pixel* dst, int dstX0, int count) {
    if (count <= 0) return;
    src += dstX0 / 2;
    if (dstX0 % 2 != 0) { // starts on the second copy of its source pixel
        *dst++ = *src++;
        --count;
    }
    const int pairs = count / 2;
    int k = 0;
    for (; k + 4 <= pairs; k += 4) {
        const Pixel a = src[k], b = src[k + 1], c = src[k + 2], d = src[k + 3];
        Pixel* out = dst + 2 * k;
        out[0] = a;
        out[1] = a;
        out[2] = b;
        out[3] = b;
        out[4] = c;
        out[5] = c;
        out[6] = d;
        out[7] = d;
    }
    for (; k < pairs; ++k)
        dst[2 * k] = dst[2 * k + 1] = src[k];
    if (count % 2 != 0) dst[2 * pairs] = src[pairs];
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

// The doubling path of stretchNearest against its definition, over row lengths long
// enough to reach the four-pixel blocks and every odd or even start and clip: the
// unit tests use short rows, which never leave the tail loop.
#include "platform/Stretch.h"
#include "support/Stats.h"

#include <cstdio>

namespace {

bool agrees(int sourceWidth, int sourceHeight, int destX, int targetWidth) {
    platform::Bitmap source(sourceWidth, sourceHeight, 0);
    for (int y = 0; y < sourceHeight; ++y)
        for (int x = 0; x < sourceWidth; ++x)
            source.view().row(y)[x] = platform::Pixel(y * 4096 + x + 1);
    constexpr platform::Pixel kUntouched = 0xDEADBEEF;
    platform::Bitmap target(targetWidth, 2, kUntouched);
    const platform::Rect destination{destX, 0, 2 * sourceWidth, 2 * sourceHeight};
    platform::stretchNearest(source.view(), target.view(), destination);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < targetWidth; ++x) {
            const int u = x - destX;
            const bool inside = u >= 0 && u < destination.width;
            const platform::Pixel want = inside ? source.at(u / 2, y / 2) : kUntouched;
            if (target.at(x, y) != want) {
                std::fprintf(stderr, "mismatch: source %d, dest x %d, target %d, at %d,%d\n",
                             sourceWidth, destX, targetWidth, x, y);
                return false;
            }
        }
    return true;
}

} // namespace

int main() {
    int cases = 0;
    int failures = 0;
    for (int width = 1; width <= 41; ++width)
        for (int destX = -9; destX <= 9; ++destX)
            for (int targetWidth : {1, 7, 2 * width - 1, 2 * width, 2 * width + 5, 90}) {
                ++cases;
                failures += agrees(width, 1, destX, targetWidth) ? 0 : 1;
            }
    bench::result("stretch_cases", cases);
    bench::result("stretch_failures", failures);
    return failures == 0 ? 0 : 1;
}

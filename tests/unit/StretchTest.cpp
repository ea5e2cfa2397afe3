/*
 * Checks platform::stretchNearest by pixel value: each source pixel carries its own number, so the
 * value found in the target tells which source pixel was picked. Exact doubling is compared with a
 * halved coordinate, with the destination hanging over the target's edges, and one uneven scale is
 * compared with a written-out row.
 */
#include "platform/Stretch.h"

#include <gtest/gtest.h>

using platform::Bitmap;
using platform::Pixel;
using platform::Rect;

namespace {

// The value is y * 1000 + x, so pixel (3, 2) holds 2003; values stay distinct while the width is
// at most 1000.
Bitmap numbered(int w, int h) {
    Bitmap b(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.view().row(y)[x] = Pixel(y * 1000 + x);
    return b;
}

} // namespace

TEST(StretchNearest, DoublingRepeatsEachPixelTwiceEachWayAndClipsAtTheTarget) {
    const Bitmap src = numbered(5, 4);
    struct Case {
        Rect dest;
        int targetW, targetH;
    } cases[] = {{{0, 0, 10, 8}, 10, 8},
                 {{0, 0, 10, 8}, 7, 5},
                 {{3, 1, 10, 8}, 9, 6},
                 {{-3, -1, 10, 8}, 6, 6}};
    for (const Case& c : cases) {
        Bitmap target(c.targetW, c.targetH, 7);
        const Rect changed = platform::stretchNearest(src.view(), target.view(), c.dest);
        EXPECT_EQ(changed, platform::intersect(c.dest, {0, 0, c.targetW, c.targetH}));
        for (int y = 0; y < c.targetH; ++y)
            for (int x = 0; x < c.targetW; ++x) {
                // With the destination at (-3, -1), target pixel (0, 0) is u = 3, v = 1 and
                // expects source (1, 0). Pixels outside the destination must keep the fill of 7.
                const int u = x - c.dest.x, v = y - c.dest.y;
                const bool inside = u >= 0 && v >= 0 && u < c.dest.width && v < c.dest.height;
                const Pixel want = inside ? src.at(u / 2, v / 2) : 7;
                ASSERT_EQ(target.at(x, y), want) << x << "," << y;
            }
    }
}

TEST(StretchNearest, OtherScalesPickTheNearestLowerSourcePixel) {
    const Bitmap src = numbered(4, 4);
    Bitmap target(6, 2, 0);
    platform::stretchNearest(src.view(), target.view(), {0, 0, 6, 2});
    // Column x takes source x * 4 / 6 rounded down, so x = 4 gives 16 / 6 = 2. Downwards 4 rows
    // become 2, so target row 1 takes source row 2, hence the 2000.
    const Pixel row0[] = {0, 0, 1, 2, 2, 3};
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(target.at(x, 0), row0[x]);
        EXPECT_EQ(target.at(x, 1), row0[x] + 2000);
    }
}

// Rows long enough for the doubling's four-at-a-time loop, from every start parity.
TEST(StretchNearest, LongRowsDoubleExactlyFromOddAndEvenStarts) {
    const Bitmap src = numbered(37, 2);
    for (int shift : {0, 1, 2, 3}) {
        Bitmap target(70, 4, 7);
        platform::stretchNearest(src.view(), target.view(), {-shift, 0, 74, 4});
        for (int x = 0; x < 70; ++x)
            ASSERT_EQ(target.at(x, 3), src.at((x + shift) / 2, 1)) << shift << "," << x;
    }
}

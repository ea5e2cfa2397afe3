#include "platform/RectDifference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Rect;

namespace {

struct Difference {
    std::string name;
    Rect area;
    std::vector<Rect> cut;
};

bool inside(const Rect& r, int x, int y) {
    return x >= r.x && y >= r.y && x < r.right() && y < r.bottom();
}

} // namespace

// Every pixel of the area outside the cut rectangles is in exactly one piece, and no other
// pixel is in any: a pixel counted twice would be compared twice, one left out never.
TEST(RectDifference, CoversEachPixelOfTheAreaOutsideTheCutOnceAndNothingElse) {
    const std::vector<Difference> cases{
        {"NothingCut", {1, 2, 6, 5}, {}},
        {"AllCut", {1, 2, 6, 5}, {{0, 0, 12, 12}}},
        {"HoleInTheMiddle", {0, 0, 10, 10}, {{3, 4, 2, 3}}},
        {"CutElsewhere", {0, 0, 4, 4}, {{6, 6, 3, 3}}},
        {"CutAcrossTheCorner", {2, 2, 6, 6}, {{5, -1, 6, 5}}},
        {"OverlappingCuts", {0, 0, 11, 9}, {{1, 1, 5, 4}, {4, 3, 5, 5}, {9, 0, 3, 2}}},
        {"OldExtentBeyondTheNewOne", {0, 0, 11, 10}, {{0, 0, 6, 5}, {7, 1, 2, 2}}},
        {"EmptyArea", {3, 3, 0, 4}, {{0, 0, 1, 1}}},
    };
    for (const Difference& c : cases) {
        const std::vector<Rect> pieces = platform::without(c.area, c.cut);
        for (int y = -2; y < 14; ++y)
            for (int x = -2; x < 14; ++x) {
                bool wanted = inside(c.area, x, y);
                for (const Rect& hole : c.cut)
                    wanted = wanted && !inside(hole, x, y);
                int count = 0;
                for (const Rect& p : pieces)
                    count += inside(p, x, y) ? 1 : 0;
                ASSERT_EQ(count, wanted ? 1 : 0) << c.name << " at " << x << "," << y;
            }
        for (const Rect& p : pieces)
            EXPECT_FALSE(p.empty()) << c.name;
    }
}

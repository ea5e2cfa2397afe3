#include "platform/RectDifference.h"

namespace platform {

namespace {

// The pieces of `r` outside `hole`: the full-width bands above and below it, then the parts of
// its rows to either side.
void keepOutside(const Rect& r, const Rect& hole, std::vector<Rect>& kept) {
    const Rect h = intersect(r, hole);
    if (h.empty()) {
        kept.push_back(r);
        return;
    }
    const Rect pieces[] = {
        {r.x, r.y, r.width, h.y - r.y},
        {r.x, h.bottom(), r.width, r.bottom() - h.bottom()},
        {r.x, h.y, h.x - r.x, h.height},
        {h.right(), h.y, r.right() - h.right(), h.height},
    };
    for (const Rect& p : pieces)
        if (!p.empty()) kept.push_back(p);
}

} // namespace

std::vector<Rect> without(const Rect& area, std::span<const Rect> cut) {
    std::vector<Rect> left;
    if (!area.empty()) left.push_back(area);
    for (const Rect& hole : cut) {
        std::vector<Rect> kept;
        for (const Rect& r : left)
            keepOutside(r, hole, kept);
        left.swap(kept);
    }
    return left;
}

} // namespace platform

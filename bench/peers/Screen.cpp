/*
 * Asks the X server for the visible windows and the pointer's place, and moves the pointer. No
 * state is kept, so each answer holds only for its moment.
 */
#include "peers/Screen.h"

namespace bench::peers {

namespace {

constexpr int kSmallest = 48; // openbox's own helper windows are smaller

} // namespace

std::vector<TopLevel> topLevels(const Connection& c) {
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c.get(), xcb_query_tree(c.get(), c.root()), nullptr));
    std::vector<TopLevel> found;
    if (!tree) return found;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int k = 0; k < xcb_query_tree_children_length(tree.get()); ++k) {
        if (!viewable(c, children[k])) continue;
        const auto box = outerBox(c, children[k]);
        if (box && box->width >= kSmallest && box->height >= kSmallest)
            found.push_back({children[k], *box});
    }
    return found;
}

Point pointer(const Connection& c) {
    const Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(c.get(), xcb_query_pointer(c.get(), c.root()), nullptr));
    // A failed query reads as (0, 0), the same as a pointer in the top-left corner.
    if (!reply) return {};
    return {reply->root_x, reply->root_y};
}

void warpPointer(const Connection& c, Point to) {
    xcb_warp_pointer(c.get(), XCB_NONE, c.root(), 0, 0, 0, 0, std::int16_t(to.x),
                     std::int16_t(to.y));
    // xcb queues requests, so without the flush the move could sit unsent.
    xcb_flush(c.get());
}

bool overlaps(const Box& a, const Box& b) {
    // Touching edges do not overlap: x 0 with width 10 against x 10 fails on 10 < 10.
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

} // namespace bench::peers

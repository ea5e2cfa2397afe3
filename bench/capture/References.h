#pragma once

#include "capture/Block.h"
#include "support/ShmImage.h"
#include "support/Xcb.h"

#include <QImage>

#include <cstdint>
#include <vector>

namespace bench {

// The references a capture tick is held against, each reading the same block and
// leaving it doubled in a view of the same size that stays allocated between runs.

// Plain nearest-neighbour doubling of packed rows into a view, clipped to the view.
void doubleInto(const std::uint32_t* source, int sourceWidth, int sourceHeight, std::uint32_t* view,
                int viewWidth, int viewHeight);

// The least a capture can cost: one MIT-SHM GetImage into a reused segment, doubled
// straight from the segment. On a connection of its own, or on the toolkit's, where
// another thread is reading events from the same socket.
class FloorPath {
public:
    explicit FloorPath(const Connection& c);
    FloorPath(xcb_connection_t* c, const xcb_screen_t& screen);
    void run(const Block& b);
    // The GetImage alone, its pixels left where the server wrote them.
    void read(const Block& b);
    [[nodiscard]] const std::vector<std::uint32_t>& view() const { return view_; }

private:
    ShmImage shm_;
    std::vector<std::uint32_t> view_;
};

// The same through a plain GetImage: the pixels come through the socket.
class PlainPath {
public:
    explicit PlainPath(const Connection& c) : c_(c) {}
    void run(const Block& b);

private:
    const Connection& c_;
    std::vector<std::uint32_t> view_;
};

// What the toolkit offers: QScreen::grabWindow of the block, drawn at twice its size
// with QPainter (no smoothing, so nearest neighbour).
class GrabPath {
public:
    void run(const Block& b);

private:
    QImage view_;
};

} // namespace bench

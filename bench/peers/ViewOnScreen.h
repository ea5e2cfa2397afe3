#pragma once

#include "peers/Mapping.h"
#include "peers/Screen.h"
#include "support/ShmImage.h"
#include "support/Xcb.h"

#include <optional>

namespace bench::peers {

// A magnifier's view as another client sees it: found anywhere on the screen as a
// doubled picture of the pattern, then read back inside the window that holds it,
// wherever that window goes.
class ViewOnScreen {
public:
    // A view that `followsPointer` is a picture drawn around the pointer, inside a
    // window that may stay put; it is looked for there after each move.
    ViewOnScreen(const Connection& c, bool followsPointer);

    // Looks through every window on the screen for a doubled picture at least `fewest`
    // pixels each way; from then on that picture is the view.
    bool locate(int fewest);
    // What the view shows now; nothing while it is torn, covered, off the screen or not
    // a doubled picture of the pattern.
    [[nodiscard]] std::optional<Mapping> shown();
    // How much of what the view shows now an exact nearest-neighbour doubling explains.
    [[nodiscard]] Exactness exactness();

    [[nodiscard]] xcb_window_t window() const { return window_; }
    [[nodiscard]] int width() const { return region_.width; }
    [[nodiscard]] int height() const { return region_.height; }
    // The view's place on the screen now.
    [[nodiscard]] std::optional<Box> box() const;

private:
    [[nodiscard]] std::optional<Image> read(const Box& area);

    const Connection& c_;
    bool followsPointer_;
    ShmImage shm_;
    xcb_window_t window_ = 0;
    Box region_;        // inside the window's outer rectangle
    Point fromPointer_; // the region's corner from the pointer, for a view that follows it
};

} // namespace bench::peers

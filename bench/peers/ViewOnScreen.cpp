/*
 * Finds a magnified picture among the windows on the screen, then reads that place back to tell
 * what it shows. A successful locate() has to come first, as it sets the window and offsets from
 * which box() works out the current place; shown() and exactness() read the pixels there and fit a
 * mapping to them.
 */
#include "peers/ViewOnScreen.h"

#include <algorithm>

namespace bench::peers {

namespace {

constexpr int kStep = 3; // every ninth pixel tells a torn or stale frame well enough

} // namespace

ViewOnScreen::ViewOnScreen(const Connection& c, bool followsPointer)
    : c_(c), followsPointer_(followsPointer),
      shm_(c, std::size_t(c.screen().width_in_pixels) * c.screen().height_in_pixels) {}

std::optional<Image> ViewOnScreen::read(const Box& area) {
    // The Image borrows shm_'s pixels and owns none.
    const std::uint32_t* pixels = shm_.read(area);
    if (!pixels) return std::nullopt;
    return Image{pixels, area.width, area.height};
}

bool ViewOnScreen::locate(int fewest) {
    const Box screen{0, 0, c_.screen().width_in_pixels, c_.screen().height_in_pixels};
    auto windows = topLevels(c_);
    std::reverse(windows.begin(), windows.end()); // the topmost first
    for (const TopLevel& w : windows) {
        // Clipped to the screen: a window at x -10, 100 wide, is read from 0 with width 90.
        const Box area{std::max(w.box.x, 0), std::max(w.box.y, 0),
                       std::min(w.box.right(), screen.width) - std::max(w.box.x, 0),
                       std::min(w.box.bottom(), screen.height) - std::max(w.box.y, 0)};
        if (area.width <= 0 || area.height <= 0) continue;
        const auto image = read(area);
        if (!image) continue;
        const auto view = findView(*image, fewest);
        if (!view) continue;
        window_ = w.window;
        // From the clipped image to the window's own corner: with the window at x -10 and the area
        // at 0, a region at 5 is stored as 15.
        region_ = {view->region.x + area.x - w.box.x, view->region.y + area.y - w.box.y,
                   view->region.width, view->region.height};
        const Point p = pointer(c_);
        fromPointer_ = {view->region.x + area.x - p.x, view->region.y + area.y - p.y};
        return true;
    }
    return false;
}

std::optional<Box> ViewOnScreen::box() const {
    // The offset saved by locate() is added to the pointer's present place; the window's position
    // plays no part.
    if (followsPointer_) {
        const Point p = pointer(c_);
        return Box{p.x + fromPointer_.x, p.y + fromPointer_.y, region_.width, region_.height};
    }
    const auto outer = outerBox(c_, window_);
    if (!outer) return std::nullopt;
    return Box{outer->x + region_.x, outer->y + region_.y, region_.width, region_.height};
}

std::optional<Mapping> ViewOnScreen::shown() {
    const auto where = box();
    if (!where) return std::nullopt;
    const auto image = read(*where);
    if (!image) return std::nullopt;
    return fit(*image, {0, 0, image->width, image->height}, kStep);
}

Exactness ViewOnScreen::exactness() {
    const auto where = box();
    if (!where) return {};
    const auto image = read(*where);
    if (!image) return {};
    const Box all{0, 0, image->width, image->height};
    // Every pixel is fitted here, and the result is where the search for an exact doubling starts.
    const auto m = fit(*image, all, 1);
    return m ? peers::exactness(*image, all, *m) : Exactness{};
}

} // namespace bench::peers

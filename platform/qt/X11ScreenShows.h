#pragma once

#include "platform/Pixels.h"
#include "platform/qt/XcbPtr.h"

#include <cstdint>
#include <span>
#include <vector>

namespace platform::qt {

// Whether the screen shows the window's own pixels over the whole of its rectangle now, read on
// the root: under a compositor that is when the move has been drawn, and the old place repaired
// with it. A window partly off the screen, or of a depth other than the root's 24 bits, is
// taken as shown: there is nothing to compare it with.
[[nodiscard]] bool screenShowsWindow(xcb_connection_t* connection, std::uint32_t window);

// The same for a window the server has at `at` (root coordinates; the toolkit's idea of its
// place and size, which a manager's report can tell before the server carries a change out),
// over the part of it that lies on the screen and outside `leftOut` (the program's other
// windows, which may lie over it). A window elsewhere is not shown yet.
[[nodiscard]] bool screenShowsWindowAt(xcb_connection_t* connection, std::uint32_t window,
                                       const Rect& at, std::span<const Rect> leftOut);

// The root's pixels over some rectangles as read at one moment, to tell when the screen shows
// something else there: a compositor that has drawn a window's new size repaints the old extent
// the window has left. Rectangles off the screen are read as far as they lie on it.
class ScreenPixels {
public:
    ScreenPixels(xcb_connection_t* connection, std::span<const Rect> rects);
    [[nodiscard]] bool changed() const;

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    std::vector<Rect> rects_;
    std::vector<XcbPtr<xcb_get_image_reply_t>> read_;
};

} // namespace platform::qt

#pragma once

#include "support/ShmImage.h"
#include "support/Xcb.h"

#include <optional>
#include <sys/types.h>

namespace bench {

// The magnifier as another client sees it: its main window and lens found by title
// and process, and its view read back off the screen.
class MagnifierOnScreen {
public:
    MagnifierOnScreen(const Connection& c, pid_t pid);

    // Finds both windows; false while either is missing or not yet on the screen.
    bool locate();
    // Whether a look by locate has found the main window, or the lens, on the screen yet.
    [[nodiscard]] bool mainSeen() const { return mainSeen_; }
    [[nodiscard]] bool lensSeen() const { return lensSeen_; }
    [[nodiscard]] xcb_window_t lens() const { return lens_; }
    // The lens frame's outer rectangle on the root, as the window manager placed it.
    [[nodiscard]] std::optional<Box> lensFrame() const;
    // True when the view on the screen shows, doubled, the root block that starts just
    // beyond the lower-right corner of `lensFrame`.
    bool showsBlockBeyond(const Box& lensFrame);
    // The same for the lens frame where it is now, read with the main window's place in one
    // round trip: a poll of the magnifier costs the server no more than one of a bare window.
    bool showsBlockBeyondLens();

private:
    bool shows(const Box& lensFrame, const Box& client, const Box& frame);
    [[nodiscard]] bool matchesAt(const std::uint32_t* pixels, const Box& client, const Box& frame,
                                 const Box& lensFrame, int top) const;

    const Connection& c_;
    pid_t pid_;
    xcb_window_t main_ = 0;
    xcb_window_t mainFrame_ = 0;
    xcb_window_t lens_ = 0;
    xcb_window_t lensFrame_ = 0;
    bool mainSeen_ = false;
    bool lensSeen_ = false;
    std::optional<int> viewTop_; // the view's first row in the main window, below its menu bar
    ShmImage shm_;
};

} // namespace bench

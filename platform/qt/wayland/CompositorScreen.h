#pragma once

#include "platform/Screen.h"
#include "platform/qt/wayland/WaylandFailure.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace platform::qt::wayland {

// A screen that a Wayland compositor hands over in frames, with Xwayland's root as
// its desktop window. The first failure that gives up is told to `fatal` once;
// every read after it fails at once, since the message about it runs an event
// loop in which another capture may come.
class CompositorScreen : public Screen {
public:
    HWND GetDesktopWindow() final { return root_; }

protected:
    CompositorScreen(std::uint32_t root, std::function<void(const WaylandFailure&)> fatal)
        : root_(root), fatal_(std::move(fatal)) {}

    HDC acquire(HWND window) final { return window; }
    void release(HWND, HDC) final {}
    void read(Rect area, PixelView target) final;
    // Copies the block from the compositor's frames; a WaylandFailure thrown from
    // here is the one that gives up.
    virtual void readFrames(Rect area, PixelView target) = 0;

private:
    std::uint32_t root_;
    std::function<void(const WaylandFailure&)> fatal_;
    bool broken_ = false;
};

} // namespace platform::qt::wayland

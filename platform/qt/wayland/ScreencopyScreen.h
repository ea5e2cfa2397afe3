#pragma once

#include "platform/Screen.h"
#include "platform/qt/wayland/WaylandFailure.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform::qt::wayland {

class ScreencopyClient;

// The screen of a wlroots compositor, copied region by region straight from its
// outputs (see ScreencopyClient). A failure is told to `fatal` once; every read
// after it fails.
class ScreencopyScreen final : public Screen {
public:
    // Nothing when the compositor offers no region copies: the desktop's portal
    // is the way then.
    [[nodiscard]] static std::unique_ptr<ScreencopyScreen> offered(
        std::uint32_t root, std::function<void(const WaylandFailure&)> fatal);
    ScreencopyScreen(std::uint32_t root, std::unique_ptr<ScreencopyClient> client,
                     std::function<void(const WaylandFailure&)> fatal);
    ~ScreencopyScreen() override;

    HWND GetDesktopWindow() override { return root_; }

protected:
    HDC acquire(HWND window) override { return window; }
    void release(HWND, HDC) override {}
    void read(Rect area, PixelView target) override;

private:
    std::uint32_t root_;
    std::unique_ptr<ScreencopyClient> client_;
    std::function<void(const WaylandFailure&)> fatal_;
    bool broken_ = false;
};

} // namespace platform::qt::wayland

#pragma once

#include "platform/qt/wayland/CompositorScreen.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform::qt::wayland {

class ScreencopyClient;

// The screen of a wlroots compositor, copied region by region straight from its
// outputs (see ScreencopyClient).
class ScreencopyScreen final : public CompositorScreen {
public:
    // Nothing when the compositor offers no region copies: the desktop's portal
    // is the way then.
    [[nodiscard]] static std::unique_ptr<ScreencopyScreen> offered(
        std::uint32_t root, std::function<void(const WaylandFailure&)> fatal);
    ScreencopyScreen(std::uint32_t root, std::unique_ptr<ScreencopyClient> client,
                     std::function<void(const WaylandFailure&)> fatal);
    ~ScreencopyScreen() override;

protected:
    void readFrames(Rect area, PixelView target) override;

private:
    std::unique_ptr<ScreencopyClient> client_;
};

} // namespace platform::qt::wayland

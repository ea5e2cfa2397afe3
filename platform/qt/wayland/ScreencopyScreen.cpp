#include "platform/qt/wayland/ScreencopyScreen.h"

#include "platform/qt/wayland/ScreencopyClient.h"

namespace platform::qt::wayland {

namespace {

// How long a capture waits for the compositor's next frame: one refresh is
// enough on a live desktop; the rest is for a loaded machine.
constexpr auto kFrameBound = std::chrono::milliseconds(5000);

} // namespace

std::unique_ptr<ScreencopyScreen> ScreencopyScreen::offered(
    std::uint32_t root, std::function<void(const WaylandFailure&)> fatal) {
    auto client = ScreencopyClient::connect();
    if (!client) return nullptr;
    return std::make_unique<ScreencopyScreen>(root, std::move(client), std::move(fatal));
}

ScreencopyScreen::ScreencopyScreen(std::uint32_t root, std::unique_ptr<ScreencopyClient> client,
                                   std::function<void(const WaylandFailure&)> fatal)
    : CompositorScreen(root, std::move(fatal)), client_(std::move(client)) {}

ScreencopyScreen::~ScreencopyScreen() = default;

void ScreencopyScreen::readFrames(Rect area, PixelView target) {
    try {
        client_->capture(area, target, kFrameBound);
    } catch (const WaylandFailure& f) {
        // an output unplugged while its region was being copied: the next capture
        // knows the outputs as they are now
        if (f.cause() != Cause::NoFrame) throw;
        client_->capture(area, target, kFrameBound);
    }
}

} // namespace platform::qt::wayland

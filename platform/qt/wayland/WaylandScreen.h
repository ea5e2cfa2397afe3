#pragma once

#include "platform/qt/wayland/CompositorScreen.h"
#include "platform/qt/wayland/RestoreToken.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform::qt::wayland {

class PortalSession;
class PipeWireCapture;

// The screen of a Wayland desktop, read from the monitors the desktop shares
// through its ScreenCast portal. When the desktop ends the sharing (it restarted,
// a monitor went) a new session is asked for once; if that fails too, the read
// gives up. A new session that works starts the count again.
class WaylandScreen final : public CompositorScreen {
public:
    // Throws WaylandFailure when no session can be had.
    WaylandScreen(std::uint32_t root, RestoreToken token,
                  std::function<void(const WaylandFailure&)> fatal);
    ~WaylandScreen() override;

protected:
    void readFrames(Rect area, PixelView target) override;

private:
    void start();

    RestoreToken token_;
    std::unique_ptr<PortalSession> session_;
    std::unique_ptr<PipeWireCapture> capture_;
    bool restarted_ = false;
};

// Starts the Wayland screen, or tells the user in a message box why it cannot be
// read and gives nothing. A later fatal failure is told the same way and ends the
// event loop with exit code 1.
[[nodiscard]] std::unique_ptr<Screen> startScreen(std::uint32_t root);

} // namespace platform::qt::wayland

#pragma once

#include "platform/Pixels.h"

#include <chrono>
#include <memory>

namespace platform::qt::wayland {

// A connection of the program's own to the Wayland compositor, for wlroots
// compositors (sway and its kin) that let a client copy regions of their outputs
// into its memory: the exact pixels, asked for only when a capture is due, so a
// screen at rest costs nothing, and no portal or dialog is involved.
class ScreencopyClient {
public:
    // The compositor of WAYLAND_DISPLAY when it offers region copies and tells the
    // outputs' logical places; nothing otherwise (no compositor, another kind).
    [[nodiscard]] static std::unique_ptr<ScreencopyClient> connect();
    ~ScreencopyClient();
    ScreencopyClient(const ScreencopyClient&) = delete;
    ScreencopyClient& operator=(const ScreencopyClient&) = delete;

    // Fills `target` with `area` (root coordinates) from frames the compositor
    // makes after this call, black where no output is; waits at most `bound` for
    // them. Throws WaylandFailure: the connection lost, a format that cannot be
    // read, a copy refused or not made in time.
    void capture(Rect area, PixelView target, std::chrono::milliseconds bound);

    struct State;

private:
    explicit ScreencopyClient(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace platform::qt::wayland

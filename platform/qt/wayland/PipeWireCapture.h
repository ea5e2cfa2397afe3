#pragma once

#include "platform/Pixels.h"
#include "platform/qt/wayland/FrameMapping.h"
#include "platform/qt/wayland/PortalSession.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

struct pw_thread_loop;
struct pw_context;
struct pw_core;

namespace platform::qt::wayland {

// The PipeWire streams of the shared monitors, run on their own thread. Each keeps
// only its newest buffer, given back when a newer one comes, so frames that no
// capture asks for cost no copy. Throws WaylandFailure.
class PipeWireCapture {
public:
    PipeWireCapture(int fd, const std::vector<SharedMonitor>& monitors);
    ~PipeWireCapture();
    PipeWireCapture(const PipeWireCapture&) = delete;
    // True when the session's PipeWire daemon takes a connection. Asked before the
    // portal: with the daemon gone the desktop never answers a Start, and the user
    // would wait without a word.
    [[nodiscard]] static bool daemonAnswers();
    PipeWireCapture& operator=(const PipeWireCapture&) = delete;

    // Waits up to `bound` for a frame made after this call on a monitor the block
    // touches (the view must not show the screen from before a lens move), then
    // reads the block from the newest frames. Throws when a stream has ended or
    // sends a format that cannot be read.
    void read(Rect area, PixelView target, std::chrono::milliseconds bound);
    // Waits up to `bound` until every stream has sent a frame; false if one has not.
    bool waitForFirstFrames(std::chrono::milliseconds bound);
    // True once a stream has ended or failed: the session must be asked for anew.
    [[nodiscard]] bool ended() const;

    struct Stream;

private:
    void setUp(int fd, const std::vector<SharedMonitor>& monitors);
    void tearDown();
    void throwIfBroken() const; // under the loop's lock
    [[nodiscard]] std::uint64_t framesSeen(Rect area) const;

    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    std::vector<std::unique_ptr<Stream>> streams_;
};

} // namespace platform::qt::wayland

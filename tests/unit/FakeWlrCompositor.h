#pragma once

// A wlroots-like compositor for the screen-copy reader's tests, running on its own
// thread on a private socket: outputs at logical places and whole scales, each
// showing sceneAt() of its logical pixels, and the region copies into a client's
// shared memory, made well or badly as a test asks.

#include "platform/Pixels.h"

#include "harness/TempDir.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct wl_display;
struct wl_global;

namespace fake {

struct Output {
    platform::Rect logical;
    int scale = 1;
};

enum class Copies {
    Upright,  // rows from the top, XRGB8888
    BottomUp, // rows from the bottom, flagged so
    Rgb565,   // a format the reader cannot take apart
    Never,    // the copy is accepted and never made
};

// The desktop's colour at logical pixel (x, y), also at negative places.
[[nodiscard]] platform::Pixel sceneAt(int x, int y);

class Compositor {
public:
    // Sets WAYLAND_DISPLAY (and XDG_RUNTIME_DIR) of this process to its socket.
    explicit Compositor(std::vector<Output> outputs, bool offersCopies = true);
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    void copiesAre(Copies how) { how_ = how; }
    void refuseNext(int copies) { refusals_ = copies; }
    // The output goes away, as an unplugged monitor does.
    void unplug(std::size_t output);
    // Every client's connection is closed, as when the compositor ends.
    void dropClients();

    [[nodiscard]] int copiesAskedFor() const { return asked_; }
    [[nodiscard]] bool everWithCursor() const { return withCursor_; }

    // for the protocol handlers
    struct Server;

private:
    void onServer(std::function<void()> act); // runs `act` on the compositor's thread
    quorvel::e2e::TempDir runtime_{"quorvel-fake-wl"}; // the socket's, removed last
    wl_display* display_ = nullptr;
    std::vector<Output> outputs_; // never resized: the outputs' resources point into it
    std::vector<bool> gone_;       // on the compositor's thread only
    std::vector<wl_global*> outputGlobals_;
    std::atomic<Copies> how_{Copies::Upright};
    std::atomic<int> refusals_{0};
    std::atomic<int> asked_{0};
    std::atomic<bool> withCursor_{false};
    std::atomic<bool> stop_{false};
    std::mutex pendingLock_;
    std::vector<std::function<void()>> pending_;
    std::thread thread_;
};

} // namespace fake

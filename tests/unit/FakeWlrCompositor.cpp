/*
 * Plays the server side of wl_output, xdg_output and wlr-screencopy for a client in the same
 * process. The constructor opens the socket, publishes the globals and starts a thread that
 * dispatches requests, runs queued acts and flushes events. A client learns each output's place,
 * asks for a region, is told the buffer to provide, and on copy gets sceneAt() colours written
 * into it, or a refusal or silence. Test settings reach the handlers through atomics, while
 * anything that touches the display itself goes through onServer to the compositor's thread.
 */
#include "FakeWlrCompositor.h"

#include "wlr-screencopy-unstable-v1-server-protocol.h"
#include "xdg-output-unstable-v1-server-protocol.h"

#include <wayland-server.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

using platform::Pixel;
using platform::Rect;

namespace fake {

Pixel sceneAt(int x, int y) {
    // Column and row take 12 bits each, shifted by 2048 so that negative places work: (0, 0) gives
    // 0xFF800800 and (-1, 0) gives 0xFF7FF800. Colours repeat every 4096 pixels.
    return 0xFF000000u | (Pixel(x + 2048) & 0xFFFu) << 12 | (Pixel(y + 2048) & 0xFFFu);
}

namespace {

// One region copy asked for.
struct Frame {
    Compositor* compositor;
    std::size_t output;
    Rect region; // the output's logical pixels
    int scale;
};

} // namespace

// Nested in Compositor so that the handlers reach its private members. Requests are dispatched on
// the compositor's thread, which is why outputs_ and gone_ are read here without a lock.
struct Compositor::Server {
    static Compositor& of(wl_resource* r) { return *static_cast<Compositor*>(wl_resource_get_user_data(r)); }

    static void destroyResource(wl_client*, wl_resource* r) { wl_resource_destroy(r); }

    // wl_output: nothing but its identity; the place comes from xdg_output
    static void bindOutput(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
        wl_resource* r = wl_resource_create(client, &wl_output_interface, int(version), id);
        wl_resource_set_implementation(r, nullptr, data, nullptr);
    }
    // The user data that bindOutput attached is the address of an element of outputs_, so the
    // distance from the start of the vector is the index; the third output gives 2.
    static std::size_t outputIndex(Compositor& c, wl_resource* output) {
        const auto* o = static_cast<const Output*>(wl_resource_get_user_data(output));
        return std::size_t(o - c.outputs_.data());
    }

    // zxdg_output_manager_v1
    static void getPlace(wl_client* client, wl_resource* manager, std::uint32_t id, wl_resource* output) {
        wl_resource* r = wl_resource_create(client, &zxdg_output_v1_interface,
                                            wl_resource_get_version(manager), id);
        static const struct zxdg_output_v1_interface kPlace{destroyResource};
        wl_resource_set_implementation(r, &kPlace, nullptr, nullptr);
        const auto* o = static_cast<const Output*>(wl_resource_get_user_data(output));
        // Position and size are sent unasked as soon as the object exists, in logical pixels
        // without the scale; done tells the client that the set is complete.
        zxdg_output_v1_send_logical_position(r, o->logical.x, o->logical.y);
        zxdg_output_v1_send_logical_size(r, o->logical.width, o->logical.height);
        zxdg_output_v1_send_done(r);
    }
    static void bindPlaces(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
        wl_resource* r = wl_resource_create(client, &zxdg_output_manager_v1_interface, int(version), id);
        static const struct zxdg_output_manager_v1_interface kPlaces{destroyResource, getPlace};
        wl_resource_set_implementation(r, &kPlaces, data, nullptr);
    }

    // zwlr_screencopy_manager_v1
    static void captureRegion(wl_client* client, wl_resource* manager, std::uint32_t id,
                              std::int32_t cursor, wl_resource* output, std::int32_t x,
                              std::int32_t y, std::int32_t w, std::int32_t h) {
        Compositor& c = of(manager);
        // Counted when the copy is requested, so copies later refused or never made count too.
        ++c.asked_;
        if (cursor) c.withCursor_ = true;
        const std::size_t index = outputIndex(c, output);
        // The frame belongs to its resource: the destroy callback below deletes it, whether the
        // client destroys the object or its connection ends.
        auto* frame = new Frame{&c, index, {x, y, w, h}, c.outputs_[index].scale};
        wl_resource* r = wl_resource_create(client, &zwlr_screencopy_frame_v1_interface,
                                            wl_resource_get_version(manager), id);
        static const struct zwlr_screencopy_frame_v1_interface kFrame{copy, destroyResource};
        wl_resource_set_implementation(r, &kFrame, frame,
                                       [](wl_resource* f) { delete static_cast<Frame*>(wl_resource_get_user_data(f)); });
        // The buffer is measured in the output's own pixels: a region of 49 x 43 at scale 2 needs
        // 98 x 86. In XRGB8888 its stride is announced as 98 * 4 + 16 = 408 bytes, so a reader
        // that steps by width * 4 gets skewed rows.
        const int pw = w * frame->scale, ph = h * frame->scale;
        if (c.how_ == Copies::Rgb565)
            zwlr_screencopy_frame_v1_send_buffer(r, WL_SHM_FORMAT_RGB565, std::uint32_t(pw),
                                                 std::uint32_t(ph), std::uint32_t(pw * 2));
        else
            zwlr_screencopy_frame_v1_send_buffer(r, WL_SHM_FORMAT_XRGB8888, std::uint32_t(pw),
                                                 std::uint32_t(ph), std::uint32_t(pw * 4 + 16));
    }
    static void captureWhole(wl_client* client, wl_resource* manager, std::uint32_t id,
                             std::int32_t cursor, wl_resource* output) {
        Compositor& c = of(manager);
        const Rect& l = c.outputs_[outputIndex(c, output)].logical;
        // A region is relative to its output, so the whole output starts at 0, 0 wherever it lies
        // on the desktop.
        captureRegion(client, manager, id, cursor, output, 0, 0, l.width, l.height);
    }

    static void copy(wl_client*, wl_resource* r, wl_resource* buffer) {
        auto& f = *static_cast<Frame*>(wl_resource_get_user_data(r));
        Compositor& c = *f.compositor;
        // Neither ready nor failed is sent, which leaves the client waiting.
        if (c.how_ == Copies::Never) return;
        // After refuseNext(2) two copies fail and the third is made. An unplugged output fails
        // without end, since a client may still hold the wl_output it bound earlier.
        if (c.refusals_ > 0 || c.gone_[f.output]) {
            if (c.refusals_ > 0) --c.refusals_;
            zwlr_screencopy_frame_v1_send_failed(r);
            return;
        }
        wl_shm_buffer* shm = wl_shm_buffer_get(buffer);
        if (!shm) {
            wl_resource_post_error(r, ZWLR_SCREENCOPY_FRAME_V1_ERROR_INVALID_BUFFER, "not shared memory");
            return;
        }
        const bool bottomUp = c.how_ == Copies::BottomUp;
        const Rect& at = c.outputs_[f.output].logical;
        const int w = wl_shm_buffer_get_width(shm), h = wl_shm_buffer_get_height(shm);
        const int stride = wl_shm_buffer_get_stride(shm);
        // Between begin and end libwayland guards against the client shrinking its memory pool, so
        // all writes to the buffer stay inside the pair.
        wl_shm_buffer_begin_access(shm);
        auto* bytes = static_cast<std::uint8_t*>(wl_shm_buffer_get_data(shm));
        for (int py = 0; py < h; ++py) {
            // Upside down, the scene's first row goes to the last row of the buffer: with h = 4,
            // py = 0 lands in row 3.
            auto* row = bytes + std::ptrdiff_t(bottomUp ? h - 1 - py : py) * stride;
            for (int px = 0; px < w; ++px) {
                // The output's place plus the region's turns buffer pixels into desktop pixels. At
                // scale 2, px 0 and 1 both show logical column 0, and px 2 and 3 show column 1.
                const Pixel p = sceneAt(at.x + f.region.x + px / f.scale, at.y + f.region.y + py / f.scale);
                const std::uint32_t word = p & 0xFFFFFFu; // the unused byte left 0
                std::memcpy(row + std::ptrdiff_t(px) * 4, &word, 4);
            }
        }
        wl_shm_buffer_end_access(shm);
        // The flags have to precede ready, because ready ends the frame and the client then needs
        // to know the row order.
        zwlr_screencopy_frame_v1_send_flags(r, bottomUp ? ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT : 0);
        zwlr_screencopy_frame_v1_send_ready(r, 0, 0, 0);
    }
    static void bindCopies(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
        wl_resource* r = wl_resource_create(client, &zwlr_screencopy_manager_v1_interface, int(version), id);
        static const struct zwlr_screencopy_manager_v1_interface kCopies{captureWhole, captureRegion,
                                                                         destroyResource};
        wl_resource_set_implementation(r, &kCopies, data, nullptr);
    }
};

Compositor::Compositor(std::vector<Output> outputs, bool offersCopies)
    : outputs_(std::move(outputs)), gone_(outputs_.size(), false) {
    // libwayland puts the socket into XDG_RUNTIME_DIR, so this must be set before the socket is
    // added; WAYLAND_DISPLAY can follow only once the socket has its name.
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    display_ = wl_display_create();
    const char* socket = wl_display_add_socket_auto(display_);
    if (!socket) throw std::runtime_error("no socket for the fake compositor");
    setenv("WAYLAND_DISPLAY", socket, 1);
    wl_display_init_shm(display_);
    // Each global keeps the address of its Output as bind data, and the globals are stored in the
    // order of outputs_, so one index serves both in unplug.
    for (Output& o : outputs_)
        outputGlobals_.push_back(wl_global_create(display_, &wl_output_interface, 1, &o, Server::bindOutput));
    wl_global_create(display_, &zxdg_output_manager_v1_interface, 2, this, Server::bindPlaces);
    if (offersCopies)
        wl_global_create(display_, &zwlr_screencopy_manager_v1_interface, 1, this, Server::bindCopies);
    // Started last, when all globals exist. From here until the join only this thread may use the
    // display, as libwayland's server side is not made for concurrent calls.
    thread_ = std::thread([this] {
        wl_event_loop* loop = wl_display_get_event_loop(display_);
        while (!stop_) {
            wl_event_loop_dispatch(loop, 5);
            std::vector<std::function<void()>> acts;
            {
                std::lock_guard lock(pendingLock_);
                // Swapped out under the lock and run without it, so other threads can queue acts
                // meanwhile.
                acts.swap(pending_);
            }
            for (auto& act : acts) act();
            // Events are only buffered until flushed; without this, replies from the handlers and
            // acts of this round could stay unsent.
            wl_display_flush_clients(display_);
        }
    });
}

Compositor::~Compositor() {
    // The loop sees the flag after its current round. Only after the join may this thread touch
    // the display, and the clients go first because wl_display_destroy does not disconnect them.
    stop_ = true;
    thread_.join();
    wl_display_destroy_clients(display_);
    wl_display_destroy(display_);
}

void Compositor::onServer(std::function<void()> act) {
    // The caller blocks until the act has run, so its effect is in place on return. Calling this
    // from the compositor's own thread would wait for itself until the deadline and throw.
    std::atomic<bool> done{false};
    {
        std::lock_guard lock(pendingLock_);
        pending_.push_back([&] {
            act();
            done = true;
        });
    }
    // the compositor's loop wakes every 5 ms at the latest
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the fake compositor does not answer");
        std::this_thread::yield();
    }
}

void Compositor::unplug(std::size_t output) {
    onServer([this, output] {
        // Destroying the global announces the removal but leaves wl_output objects already bound;
        // this mark makes copies from those fail. An output can be unplugged only once.
        gone_[output] = true;
        wl_global_destroy(outputGlobals_[output]);
    });
}

void Compositor::dropClients() {
    // The display and its socket stay, so a client can connect again afterwards.
    onServer([this] { wl_display_destroy_clients(display_); });
}

} // namespace fake

/*
 * Copies a block of the screen over a private Wayland connection in two waits: first for the
 * buffer each region needs, then for the pixels in it. connect binds the globals and gathers the
 * outputs' places in State; capture splits the area into regions, sends the requests and reads the
 * filled buffers into the target. Listeners run only while events are dispatched, in connect's
 * round trips or in dispatchUntil, so State and the copies change only there. Outputs and buffers
 * last from one capture to the next, copies for one call.
 */
#include "platform/qt/wayland/ScreencopyClient.h"

#include "platform/qt/wayland/ScreencopyRegions.h"
#include "platform/qt/wayland/ShmBuffer.h"
#include "platform/qt/wayland/WaylandFailure.h"

#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace platform::qt::wayland {

namespace {

using Clock = std::chrono::steady_clock;

// One overload for each type lets WlPtr choose the right call at compile time. The display's
// closes the whole connection, the others end one object on it.
struct Destroy {
    void operator()(wl_display* p) const { wl_display_disconnect(p); }
    void operator()(wl_registry* p) const { wl_registry_destroy(p); }
    void operator()(wl_shm* p) const { wl_shm_destroy(p); }
    void operator()(wl_output* p) const { wl_output_destroy(p); }
    void operator()(zxdg_output_manager_v1* p) const { zxdg_output_manager_v1_destroy(p); }
    void operator()(zxdg_output_v1* p) const { zxdg_output_v1_destroy(p); }
    void operator()(zwlr_screencopy_manager_v1* p) const { zwlr_screencopy_manager_v1_destroy(p); }
    void operator()(zwlr_screencopy_frame_v1* p) const { zwlr_screencopy_frame_v1_destroy(p); }
};
template <class T>
using WlPtr = std::unique_ptr<T, Destroy>;

// An output and its place in the compositor's logical layout.
struct Output {
    std::uint32_t name = 0; // the compositor's name for the global
    WlPtr<wl_output> output;
    WlPtr<zxdg_output_v1> place;
    Rect logical;
};

// One region copy under way.
struct Copy {
    Rect root;
    WlPtr<zwlr_screencopy_frame_v1> frame;
    std::uint32_t format = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    bool offered = false; // the compositor said which buffer it needs
    bool bottomUp = false;
    bool ready = false;
    bool failed = false;
    // Borrowed from State::buffers; stays null for a copy that failed before it was given one.
    ShmBuffer* buffer = nullptr;
    [[nodiscard]] bool settled() const { return ready || failed; }
};

// Position and size come as separate events, so the rectangle is whole only after both.
void onLogicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    auto* o = static_cast<Output*>(data);
    o->logical.x = x;
    o->logical.y = y;
}
void onLogicalSize(void* data, zxdg_output_v1*, std::int32_t w, std::int32_t h) {
    auto* o = static_cast<Output*>(data);
    o->logical.width = w;
    o->logical.height = h;
}
// An event whose listener slot is null makes libwayland abort, so events of no interest still need
// a function.
void ignoreDone(void*, zxdg_output_v1*) {}
void ignoreName(void*, zxdg_output_v1*, const char*) {}
constexpr zxdg_output_v1_listener kPlaceListener{onLogicalPosition, onLogicalSize, ignoreDone,
                                                 ignoreName, ignoreName};

// The sizes are in buffer pixels, which on a scaled output differ from the logical region asked
// for.
void onBuffer(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width,
              std::uint32_t height, std::uint32_t stride) {
    auto* c = static_cast<Copy*>(data);
    c->format = format;
    c->width = int(width);
    c->height = int(height);
    c->stride = int(stride);
    c->offered = true;
}
// Sent before the ready event, so the row order is known by the time the pixels are read.
void onFlags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
    static_cast<Copy*>(data)->bottomUp = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
}
void onReady(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {
    static_cast<Copy*>(data)->ready = true;
}
void onFailed(void* data, zwlr_screencopy_frame_v1*) { static_cast<Copy*>(data)->failed = true; }
// These four slots cover version 1 of the protocol, the one the manager is bound at. Later
// versions send further events, whose slots would be null here, so raising the bound version means
// adding handlers first.
constexpr zwlr_screencopy_frame_v1_listener kCopyListener{onBuffer, onFlags, onReady, onFailed};

// StreamEnded rather than NoFrame, because ScreencopyScreen repeats a capture after NoFrame and a
// broken connection cannot carry another one.
[[noreturn]] void lost(const char* what) {
    throw WaylandFailure(Cause::StreamEnded, std::string("the compositor's connection ") + what);
}

} // namespace

// The members go in the reverse of their order here: every object before the
// connection that carries it.
struct ScreencopyClient::State {
    WlPtr<wl_display> display;
    WlPtr<wl_registry> registry;
    WlPtr<wl_shm> shm;
    WlPtr<zxdg_output_manager_v1> places;
    WlPtr<zwlr_screencopy_manager_v1> copier;
    // Held by pointer because the place listener keeps each Output's address, which must not move
    // when the vector grows.
    std::vector<std::unique_ptr<Output>> outputs;
    std::vector<std::unique_ptr<ShmBuffer>> buffers; // one per region slot, kept for the next read

    // The registry may announce an output before or after the manager of places, so this is tried
    // on both occasions and does nothing until both are there. An output that already has its
    // place object is left alone.
    void watch(Output& o) {
        if (o.place || !places) return;
        o.place.reset(zxdg_output_manager_v1_get_xdg_output(places.get(), o.output.get()));
        zxdg_output_v1_add_listener(o.place.get(), &kPlaceListener, &o);
    }

    static void onGlobal(void* data, wl_registry* registry, std::uint32_t name,
                         const char* interface, std::uint32_t version) {
        auto* s = static_cast<State*>(data);
        const std::string_view i(interface);
        // Asking for more than the advertised version is a protocol error, so the lower one wins:
        // a global advertised at 4 and wanted at 2 is bound at 2, one advertised at 1 is bound at
        // 1.
        const auto bind = [&](const wl_interface* of, std::uint32_t v) {
            return wl_registry_bind(registry, name, of, std::min(version, v));
        };
        if (i == wl_shm_interface.name) {
            s->shm.reset(static_cast<wl_shm*>(bind(&wl_shm_interface, 1)));
        } else if (i == zwlr_screencopy_manager_v1_interface.name) {
            s->copier.reset(static_cast<zwlr_screencopy_manager_v1*>(
                bind(&zwlr_screencopy_manager_v1_interface, 1)));
        } else if (i == zxdg_output_manager_v1_interface.name) {
            // the second version says when an output's place is complete; the
            // third drops that again, and the first is all that is needed
            s->places.reset(static_cast<zxdg_output_manager_v1*>(
                bind(&zxdg_output_manager_v1_interface, 2)));
            // Outputs announced before the manager have been waiting for it.
            for (auto& o : s->outputs) s->watch(*o);
        } else if (i == wl_output_interface.name) {
            auto o = std::make_unique<Output>();
            o->name = name;
            o->output.reset(static_cast<wl_output*>(bind(&wl_output_interface, 1)));
            // The listener gets the Output's heap address, which stays the same when the pointer
            // moves into the vector.
            s->watch(*o);
            s->outputs.push_back(std::move(o));
        }
    }
    static void onGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
        auto& outputs = static_cast<State*>(data)->outputs;
        // The compositor gives only a number, for a global of whatever kind; one that is no output
        // matches nothing. The place object goes before its output, being declared after it.
        std::erase_if(outputs, [&](const auto& o) { return o->name == name; });
    }

    // Sends what is queued and waits for the compositor's events until `done`
    // holds or the deadline passes (no wait at all with a deadline now); false at
    // the deadline.
    template <class Done>
    bool dispatchUntil(Done done, Clock::time_point deadline) {
        wl_display* d = display.get();
        for (;;) {
            // Events read earlier may already satisfy `done`, so they are handled before any
            // waiting.
            if (wl_display_dispatch_pending(d) < 0) lost("failed");
            if (done()) return true;
            // Preparing to read succeeds only with an empty event queue, so leftovers are
            // dispatched until it does. Polling with events still queued could wait for something
            // that has already arrived.
            while (wl_display_prepare_read(d) != 0)
                if (wl_display_dispatch_pending(d) < 0) lost("failed");
            // EAGAIN means the socket is full: the rest stays queued and the next turn tries
            // again.
            if (wl_display_flush(d) < 0 && errno != EAGAIN) {
                // A prepared read must be ended by reading or by cancelling, also on the way to a
                // throw.
                wl_display_cancel_read(d);
                lost("broke");
            }
            // Rounded up, so that 0.4 ms left waits 1 ms instead of giving up early. A deadline
            // already past becomes 0, since poll takes a negative time as no limit.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd p{wl_display_get_fd(d), POLLIN, 0};
            const int ready = poll(&p, 1, int(std::max<long long>(left.count(), 0)));
            if (ready > 0) {
                if (wl_display_read_events(d) < 0) lost("broke");
            } else {
                wl_display_cancel_read(d);
                // A signal is no failure: the loop goes round and works out the remaining time
                // anew.
                if (ready < 0 && errno != EINTR) lost("cannot be waited on");
            }
            if (wl_display_dispatch_pending(d) < 0) lost("failed");
            if (done()) return true;
            // Only a poll that found nothing ends the wait. With a deadline of now the loop
            // therefore reads on while input is there and stops at the first empty poll.
            if (ready == 0) return false;
        }
    }

    // Keeps the order of `outputs`, so an index into the result is also an index into them.
    std::vector<Rect> outputPlaces() const {
        std::vector<Rect> out;
        for (const auto& o : outputs) out.push_back(o->logical);
        return out;
    }

    // An unchanged offer gets the same memory again; another format, size or stride replaces the
    // slot's buffer. Growing the vector moves only the pointers, so references handed out for
    // earlier slots stay good.
    ShmBuffer& bufferFor(std::size_t slot, const Copy& c) {
        if (buffers.size() <= slot) buffers.resize(slot + 1);
        auto& b = buffers[slot];
        if (!b || !b->fits(c.format, c.width, c.height, c.stride))
            b = std::make_unique<ShmBuffer>(shm.get(), c.format, c.width, c.height, c.stride);
        return *b;
    }
};

constexpr wl_registry_listener kRegistryListener{ScreencopyClient::State::onGlobal,
                                                 ScreencopyClient::State::onGlobalRemove};

std::unique_ptr<ScreencopyClient> ScreencopyClient::connect() {
    auto s = std::make_unique<State>();
    s->display.reset(wl_display_connect(nullptr));
    if (!s->display) return nullptr;
    s->registry.reset(wl_display_get_registry(s->display.get()));
    // The listener keeps this address for the connection's life. Moving the unique_ptr into the
    // client later leaves State where it is.
    wl_registry_add_listener(s->registry.get(), &kRegistryListener, s.get());
    // the globals, then the outputs' places
    if (wl_display_roundtrip(s->display.get()) < 0 || wl_display_roundtrip(s->display.get()) < 0)
        return nullptr;
    // A missing global gives null, not an exception, so the caller can turn to another way of
    // reading the screen.
    if (!s->shm || !s->copier || !s->places || s->outputs.empty()) return nullptr;
    return std::unique_ptr<ScreencopyClient>(new ScreencopyClient(std::move(s)));
}

ScreencopyClient::ScreencopyClient(std::unique_ptr<State> state) : state_(std::move(state)) {}

ScreencopyClient::~ScreencopyClient() = default;

void ScreencopyClient::capture(Rect area, PixelView target, std::chrono::milliseconds bound) {
    State& s = *state_;
    // One deadline covers both waits: with a bound of 5000 ms, offers that take 2000 leave 3000
    // for the pixels.
    const auto deadline = Clock::now() + bound;
    // outputs that came or went since the last capture, without waiting
    s.dispatchUntil([] { return false; }, Clock::now());
    const std::vector<Rect> places = s.outputPlaces();
    // Only the corner comes from `area`; the size is the target's.
    const std::vector<OutputRegion> regions = regionsOf(places, {area.x, area.y, target.width, target.height});
    // Sized once and never grown, because each frame's listener holds the address of its element.
    std::vector<Copy> copies(regions.size());
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const OutputRegion& r = regions[i];
        copies[i].root = r.root;
        // The 0 leaves the pointer out of the picture. No events are dispatched between taking the
        // places and this loop, so r.output still names the same output.
        copies[i].frame.reset(zwlr_screencopy_manager_v1_capture_output_region(
            s.copier.get(), 0, s.outputs[r.output]->output.get(), r.local.x, r.local.y,
            r.local.width, r.local.height));
        zwlr_screencopy_frame_v1_add_listener(copies[i].frame.get(), &kCopyListener, &copies[i]);
    }
    // True for no copies at all, so an area that touches no output passes both waits and reaches
    // readBlock with no frames.
    const auto all = [&](auto pred) { return std::all_of(copies.begin(), copies.end(), pred); };
    if (!s.dispatchUntil([&] { return all([](const Copy& c) { return c.offered || c.failed; }); },
                         deadline))
        throw WaylandFailure(Cause::NoFrame, "the compositor did not offer a screen copy in time");
    for (std::size_t i = 0; i < copies.size(); ++i) {
        Copy& c = copies[i];
        // It gets no buffer, and the loop after the second wait turns it into the error.
        if (c.failed) continue;
        const auto layout = layoutOfShm(c.format);
        // A row must hold all its pixels: 1920 of 4 bytes need a stride of at least 7680.
        if (!layout || c.stride < c.width * layout->bytes)
            throw WaylandFailure(Cause::BadFormat, "the compositor copies the screen in format " +
                                                       std::to_string(c.format));
        c.buffer = &s.bufferFor(i, c);
        zwlr_screencopy_frame_v1_copy(c.frame.get(), c.buffer->buffer());
    }
    if (!s.dispatchUntil([&] { return all([](const Copy& c) { return c.settled(); }); }, deadline))
        throw WaylandFailure(Cause::NoFrame, "the compositor made no frame in time");
    std::vector<MonitorFrame> frames;
    for (const Copy& c : copies) {
        if (c.failed) throw WaylandFailure(Cause::NoFrame, "the compositor refused a screen copy");
        // The layout is known to exist, as the loop before the copy refused other formats. The
        // frame only points into the shared buffer, which State keeps alive through readBlock.
        frames.push_back({c.root, frameOf(c.buffer->data(), c.width, c.height, c.stride,
                                          *layoutOfShm(c.format), c.bottomUp)});
    }
    readBlock(frames, area, target);
}

} // namespace platform::qt::wayland

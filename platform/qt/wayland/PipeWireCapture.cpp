/*
 * Receives the shared monitors' frames on a PipeWire loop thread and copies blocks of them out on
 * request. Callbacks record each stream's format, newest buffer and failure in its Stream, then
 * signal the loop; readers hold the same loop's lock, wait for a signal and look at those fields
 * again. Setup goes loop, context, connection, streams; teardown stops the thread first and then
 * frees them in the reverse order.
 */
#include "platform/qt/wayland/PipeWireCapture.h"

#include "platform/qt/wayland/StreamFormats.h"
#include "platform/qt/wayland/WaylandFailure.h"

#include <pipewire/pipewire.h>

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <mutex>
#include <string>

namespace platform::qt::wayland {

namespace {

void initOnce() {
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

} // namespace

// What callbacks and readers share about one monitor. The listener holds this object's address, so
// it must not move while the stream lives.
struct PipeWireCapture::Stream {
    pw_thread_loop* loop = nullptr;
    SharedMonitor monitor;
    pw_stream* stream = nullptr;
    spa_hook listener{};
    StreamFormat format;
    pw_buffer* held = nullptr; // the newest frame, kept until a newer one comes
    FrameView frame;
    // Counts the frames kept and never goes down, even when a buffer is taken away; read() uses
    // that to tell a lost picture from one that never came.
    std::uint64_t frames = 0;
    bool badFormat = false;
    bool ended = false;
};

namespace {

void onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char*) {
    auto& s = *static_cast<PipeWireCapture::Stream*>(data);
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
        s.ended = true;
        pw_thread_loop_signal(s.loop, false);
    }
}

void onParamChanged(void* data, uint32_t id, const spa_pod* param) {
    auto& s = *static_cast<PipeWireCapture::Stream*>(data);
    if (id != SPA_PARAM_Format || !param) return;
    const std::optional<StreamFormat> format = formatOf(param);
    if (!format) return;
    s.format = *format;
    // Recorded here and not thrown, since an exception must not pass through PipeWire's C code;
    // throwIfBroken() raises it on the reader's thread.
    s.badFormat = !format->layout;
    std::uint8_t storage[512];
    spa_pod_builder b{};
    spa_pod_builder_init(&b, storage, sizeof storage);
    const spa_pod* params[] = {bufferParams(b)};
    pw_stream_update_params(s.stream, params, 1);
    pw_thread_loop_signal(s.loop, false);
}

void onProcess(void* data) {
    auto& s = *static_cast<PipeWireCapture::Stream*>(data);
    pw_buffer* newest = nullptr;
    // Empties the queue down to its last buffer: with three waiting, two go straight back and the
    // third is used. A buffer that is not queued again is lost to the stream.
    while (pw_buffer* b = pw_stream_dequeue_buffer(s.stream)) {
        if (newest) pw_stream_queue_buffer(s.stream, newest);
        newest = b;
    }
    if (!newest) return;
    const std::optional<FrameView> frame = frameIn(*newest->buffer, s.format);
    if (!frame) {
        pw_stream_queue_buffer(s.stream, newest);
        return;
    }
    // The old frame goes back only after the new one proved readable, so an unreadable buffer
    // leaves the last good picture in place.
    if (s.held) pw_stream_queue_buffer(s.stream, s.held);
    s.held = newest;
    s.frame = *frame;
    ++s.frames;
    pw_thread_loop_signal(s.loop, false);
}

// A buffer the stream takes back (a new size, the stream's end) must not stay
// the frame a read would use.
void onRemoveBuffer(void* data, pw_buffer* b) {
    auto& s = *static_cast<PipeWireCapture::Stream*>(data);
    if (s.held != b) return;
    s.held = nullptr;
    s.frame = {};
}

const pw_stream_events kEvents = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = onStateChanged;
    e.param_changed = onParamChanged;
    e.process = onProcess;
    e.remove_buffer = onRemoveBuffer;
    return e;
}();

// Holds the loop's lock for a scope.
class Locked {
public:
    explicit Locked(pw_thread_loop* loop) : loop_(loop) { pw_thread_loop_lock(loop_); }
    ~Locked() { pw_thread_loop_unlock(loop_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    pw_thread_loop* loop_;
};

// Gives a point in time on the loop's clock, not a length: 250 ms adds 250,000,000 ns to now. A
// wait that wakes early can go on with the same deadline.
timespec deadlineAfter(pw_thread_loop* loop, std::chrono::milliseconds bound) {
    timespec t{};
    pw_thread_loop_get_time(loop, &t, std::int64_t(bound.count()) * SPA_NSEC_PER_MSEC);
    return t;
}

} // namespace

// No destructor runs for a constructor that throws, so what was built is torn down here. Unwinding
// has released setUp()'s lock by then, which stopping the loop thread needs.
PipeWireCapture::PipeWireCapture(int fd, const std::vector<SharedMonitor>& monitors) {
    try {
        setUp(fd, monitors);
    } catch (...) {
        tearDown();
        throw;
    }
}

bool PipeWireCapture::daemonAnswers() {
    initOnce();
    pw_loop* loop = pw_loop_new(nullptr);
    if (!loop) return false;
    pw_context* context = pw_context_new(loop, nullptr, 0);
    pw_core* core = context ? pw_context_connect(context, nullptr, 0) : nullptr;
    const bool answers = core != nullptr;
    if (core) pw_core_disconnect(core);
    if (context) pw_context_destroy(context);
    pw_loop_destroy(loop);
    return answers;
}

void PipeWireCapture::setUp(int fd, const std::vector<SharedMonitor>& monitors) {
    initOnce();
    loop_ = pw_thread_loop_new("quorvel-capture", nullptr);
    if (!loop_) throw WaylandFailure(Cause::NoPipeWire, "cannot make a PipeWire loop");
    context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
    if (!context_ || pw_thread_loop_start(loop_) < 0)
        throw WaylandFailure(Cause::NoPipeWire, "cannot start a PipeWire loop");
    Locked lock(loop_);
    // PipeWire takes over the descriptor it is given and closes it, so it gets a duplicate and the
    // caller's stays open. The lowest number allowed is 3, clear of the standard streams.
    const int own = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    core_ = own < 0 ? nullptr : pw_context_connect_fd(context_, own, nullptr, 0);
    if (!core_) throw WaylandFailure(Cause::NoPipeWire, "cannot connect to PipeWire");
    for (const SharedMonitor& m : monitors) {
        auto s = std::make_unique<Stream>();
        s->loop = loop_;
        s->monitor = m;
        s->stream = pw_stream_new(core_, "quorvel",
                                  pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                                    "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
        if (!s->stream) throw WaylandFailure(Cause::NoPipeWire, "cannot make a PipeWire stream");
        pw_stream_add_listener(s->stream, &s->listener, &kEvents, s.get());
        std::uint8_t storage[1024];
        spa_pod_builder b{};
        spa_pod_builder_init(&b, storage, sizeof storage);
        const spa_pod* params[] = {enumFormat(b)};
        const int res = pw_stream_connect(
            s->stream, PW_DIRECTION_INPUT, m.node,
            pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
        // Stored before the result is checked, so that tearDown() also destroys a stream whose
        // connect failed.
        streams_.push_back(std::move(s));
        if (res < 0)
            throw WaylandFailure(Cause::NoPipeWire,
                                 "cannot connect to stream " + std::to_string(m.node));
    }
}

PipeWireCapture::~PipeWireCapture() {
    tearDown();
}

void PipeWireCapture::tearDown() {
    // Must be called without the loop's lock, as it waits for the thread to finish. After it no
    // callback can touch the streams freed below.
    if (loop_) pw_thread_loop_stop(loop_);
    for (auto& s : streams_) {
        if (!s->stream) continue;
        if (s->held) pw_stream_queue_buffer(s->stream, s->held);
        // Unhooked first, so that destroying the stream calls none of the callbacks above.
        spa_hook_remove(&s->listener);
        pw_stream_destroy(s->stream);
    }
    streams_.clear();
    if (core_) pw_core_disconnect(core_);
    if (context_) pw_context_destroy(context_);
    if (loop_) pw_thread_loop_destroy(loop_);
    core_ = nullptr;
    context_ = nullptr;
    loop_ = nullptr;
}

void PipeWireCapture::throwIfBroken() const {
    for (const auto& s : streams_) {
        if (s->badFormat)
            throw WaylandFailure(Cause::BadFormat, "stream " + std::to_string(s->monitor.node) +
                                                       " sends a format that cannot be read");
        if (s->ended)
            throw WaylandFailure(Cause::StreamEnded,
                                 "stream " + std::to_string(s->monitor.node) + " ended");
    }
}

bool PipeWireCapture::ended() const {
    Locked lock(loop_);
    for (const auto& s : streams_)
        if (s->ended) return true;
    return false;
}

// Needs the loop's lock. The sum changes when any touched monitor gets a frame: counts of 5 and 7
// give 12, and one new frame on either makes 13, which ends the wait in read().
std::uint64_t PipeWireCapture::framesSeen(Rect area) const {
    std::uint64_t n = 0;
    for (const auto& s : streams_)
        if (!intersect(area, s->monitor.logical).empty()) n += s->frames;
    return n;
}

bool PipeWireCapture::waitForFirstFrames(std::chrono::milliseconds bound) {
    Locked lock(loop_);
    timespec deadline = deadlineAfter(loop_, bound);
    for (;;) {
        throwIfBroken();
        bool all = true;
        for (const auto& s : streams_)
            all = all && s->frames > 0;
        if (all) return true;
        // Gives up the lock while it sleeps, so the callbacks can run, and takes it back before
        // returning. Nonzero means the deadline has passed.
        if (pw_thread_loop_timed_wait_full(loop_, &deadline) != 0) return false;
    }
}

void PipeWireCapture::read(Rect area, PixelView target, std::chrono::milliseconds bound) {
    Locked lock(loop_);
    bool onAMonitor = false;
    for (const auto& s : streams_)
        onAMonitor = onAMonitor || !intersect(area, s->monitor.logical).empty();
    const std::uint64_t before = framesSeen(area);
    timespec deadline = deadlineAfter(loop_, bound);
    while (onAMonitor && framesSeen(area) == before) {
        throwIfBroken();
        // Running out of time is no failure here: the newest frame already held is read instead.
        if (pw_thread_loop_timed_wait_full(loop_, &deadline) != 0) break;
    }
    // Also catches a failure that came along with the last frame, or one on a block that needed no
    // wait.
    throwIfBroken();
    // a stream that had frames and has none now was taken away (the desktop's
    // sharing service went): reading on would show black without a word
    for (const auto& s : streams_)
        if (s->frames > 0 && !s->frame.data && !intersect(area, s->monitor.logical).empty())
            throw WaylandFailure(Cause::StreamEnded,
                                 "stream " + std::to_string(s->monitor.node) + " lost its frames");
    std::vector<MonitorFrame> frames;
    frames.reserve(streams_.size());
    for (const auto& s : streams_) {
        Rect place = s->monitor.logical;
        // Without a size from the portal the stream's own size stands in, unscaled: a 1920 by 1080
        // format placed at 0,0 covers root columns 0 to 1919.
        if (place.empty()) place = {place.x, place.y, s->format.width, s->format.height};
        frames.push_back({place, s->frame});
    }
    // Still under the lock: the views point into held buffers, which onProcess() would otherwise
    // hand back in the middle of the copy.
    readBlock(frames, area, target);
}

} // namespace platform::qt::wayland

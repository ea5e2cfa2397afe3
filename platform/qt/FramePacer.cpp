#include "platform/qt/FramePacer.h"

namespace platform::qt {

namespace {

// mutter reports a frame within a refresh or two, and a window it does not show within about
// one; this is several of those, so the view never waits long on a manager that forgot.
constexpr std::chrono::milliseconds kDrawnBound{100};
// A frame counts as shown (the lens's new place with it, and the block beyond the lens is read
// from the screen only then) once the manager says so: on a loaded machine mutter says so well
// after the pacing bound, and a block read then had the lens's old place in it. A manager that
// stays silent this long shows no frames of the window.
constexpr std::chrono::milliseconds kShownBound{1000};
// mutter can lose a frame's contents: it clears a window's damage on another connection than
// the one it reads the pixels on, and on a loaded machine the clearing reaches the server after a
// frame begun once the last was reported drawn (or its bound had passed), so the screen keeps the
// older view (a view wiped for a resize stayed blank). Once the screen shows the last frame and
// the window has been still this long, whatever cleared that frame's damage has long reached the
// server, and the window drawn again is taken in.
constexpr std::chrono::milliseconds kStillBeforeRedraw{50};

} // namespace

FramePacer::FramePacer() {
    bound_.setSingleShot(true);
    bound_.setInterval(kDrawnBound);
    QObject::connect(&bound_, &QTimer::timeout, &bound_, [this] { lastFrameDrawn(); });
    silent_.setSingleShot(true);
    silent_.setInterval(kShownBound);
    QObject::connect(&silent_, &QTimer::timeout, &silent_, [this] {
        if (drawn_) drawn_();
    });
    still_.setSingleShot(true);
    still_.setInterval(kStillBeforeRedraw);
    QObject::connect(&still_, &QTimer::timeout, &still_, [this] {
        changed_ = false;
        if (!redraw_) return;
        redrawWaits_ = true;
        present(redraw_);
    });
}

void FramePacer::attach(std::unique_ptr<X11FrameSync> sync) {
    sync_ = std::move(sync);
}

void FramePacer::present(std::function<void()> paint) {
    if (!sync_) return paint();
    waiting_.push_back(std::move(paint));
    if (!bound_.isActive()) frame();
}

void FramePacer::frame(bool answersRequest) {
    std::vector<std::function<void()>> paints;
    paints.swap(waiting_);
    const bool onlyRedraw = redrawWaits_ && paints.size() == 1;
    redrawWaits_ = false;
    if (!onlyRedraw) changed_ = true;
    still_.stop(); // counted anew once the screen shows this frame
    sync_->begin();
    for (const auto& paint : paints)
        paint();
    sync_->end(answersRequest);
    bound_.start();
    silent_.start();
}

void FramePacer::handle(const xcb_client_message_event_t& message) {
    if (!sync_) return;
    if (sync_->handle(message)) {
        if (!sync_->drawn()) return;
        silent_.stop();
        if (changed_) still_.start();
        if (drawn_) drawn_();
        if (bound_.isActive()) lastFrameDrawn();
        return;
    }
    // The manager holds the window back, and a resize of it, until a frame answers its request:
    // one ends as soon as the toolkit has taken the configure in, with whatever is waiting and
    // without waiting for the last frame to be drawn. The manager reads none of the window
    // while it holds it back, so nothing it reads can change under it.
    if (sync_->requested())
        QMetaObject::invokeMethod(
            &bound_,
            [this] {
                if (sync_->requested()) frame(true);
            },
            Qt::QueuedConnection);
}

void FramePacer::lastFrameDrawn() {
    bound_.stop();
    if (!waiting_.empty()) frame();
}

} // namespace platform::qt

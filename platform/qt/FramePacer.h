#pragma once

#include "platform/qt/X11FrameSync.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace platform::qt {

// Paints a window one frame at a time where the compositing manager draws frames on request
// (X11FrameSync): a frame starts only once the screen shows the one before, so the window
// never changes while the manager is still taking the last frame in. A manager that stays
// silent holds a frame back no longer than a bound. Elsewhere every paint runs at once.
class FramePacer {
public:
    FramePacer();
    void attach(std::unique_ptr<X11FrameSync> sync);
    [[nodiscard]] bool paced() const { return sync_ != nullptr; }
    // `paint` changes the window at once (a synchronous repaint, or nothing but a note of
    // what the frame shows). It runs as a frame now, or with the others waiting as one frame
    // once the last frame is drawn.
    void present(std::function<void()> paint);
    // Called each time the manager reports the screen shows the last frame that ran, or when it
    // has said nothing for long (it shows no frames of a window it keeps off the screen).
    void whenDrawn(std::function<void()> drawn) { drawn_ = std::move(drawn); }
    // Paints the whole window again, as one frame of its own, once the window has been still for
    // a while after frames that changed it.
    void redrawWith(std::function<void()> redraw) { redraw_ = std::move(redraw); }
    // A client message to the window, the manager's reports and requests among them.
    void handle(const xcb_client_message_event_t& message);

private:
    void frame(bool answersRequest = false);
    void lastFrameDrawn();

    std::unique_ptr<X11FrameSync> sync_;
    std::vector<std::function<void()>> waiting_;
    std::function<void()> drawn_;
    std::function<void()> redraw_;
    QTimer bound_; // a frame not reported drawn by then no longer holds the next one back
    QTimer silent_; // a frame not reported drawn by then counts as shown
    QTimer still_; // the window unchanged this long after its last frame is drawn again
    bool redrawWaits_ = false;
    bool changed_ = false; // frames that changed the window ran since it was last drawn again
};

} // namespace platform::qt

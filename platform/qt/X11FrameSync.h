#pragma once

#include "platform/qt/X11Hints.h"

#include <cstdint>
#include <memory>

struct xcb_connection_t;
struct xcb_client_message_event_t;

namespace platform::qt {

// A window's part in the frame protocol of the compositing managers that take a window's new
// contents in when the client says a frame is complete and say when the screen shows it: a
// second ("extended") counter in _NET_WM_SYNC_REQUEST_COUNTER, odd while a frame is drawn and
// even between frames, answered by _NET_WM_FRAME_DRAWN for each frame the manager has drawn.
//
// mutter needs it: it reads a window's pixels on one connection and clears the window's damage
// on another, so a window that changes between the two is never read again until it changes
// once more (the magnified view stayed an intermediate one after a drag). A client that starts
// a frame only once the last one is drawn never changes in that gap.
class X11FrameSync {
public:
    // Set up on a window that is not mapped yet, next to the toolkit's own counter, where the
    // running manager says it draws frames this way (DesktopFacts::framesDrawn); nothing
    // elsewhere.
    static std::unique_ptr<X11FrameSync> offeredFor(xcb_connection_t* connection,
                                                    const HintAtoms& atoms, std::uint32_t window);
    ~X11FrameSync();
    X11FrameSync(const X11FrameSync&) = delete;
    X11FrameSync& operator=(const X11FrameSync&) = delete;

    void begin();
    // Ends the frame. The frame that answers a sync request (drawn once the toolkit has taken the
    // configure in) ends at the value the request asked for; any other ends short of it, so the
    // manager goes on holding the window back until the answer.
    void end(bool answersRequest = false);
    // Whether the screen shows every frame ended so far.
    [[nodiscard]] bool drawn() const { return drawn_ >= value_; }
    // A client message to the window. Returns whether it was the manager's report of a drawn
    // frame; a sync request is noted and left for the toolkit to answer on its own counter too.
    bool handle(const xcb_client_message_event_t& message);
    // Whether a sync request waits for a frame to end.
    [[nodiscard]] bool requested() const { return requested_ != 0; }

private:
    X11FrameSync(xcb_connection_t* connection, std::uint32_t window, std::uint32_t counter,
                 const HintAtoms& atoms);
    void set(std::uint64_t value);

    xcb_connection_t* connection_;
    std::uint32_t window_;
    std::uint32_t counter_;
    HintAtoms atoms_;
    std::uint64_t value_ = 0;     // the counter's value, even between frames
    std::uint64_t drawn_ = 0;     // the last frame the manager reported drawn
    std::uint64_t requested_ = 0; // what the next frame ends at, asked by a sync request
};

} // namespace platform::qt

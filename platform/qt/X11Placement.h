#pragma once

#include "platform/qt/X11Hints.h"
#include "platform/qt/XcbPtr.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace platform::qt {

// Where a window's top-left pixel is on the root, as the server has it now: the toolkit's own
// geometry is the place it last asked for, which a manager may not have carried out.
struct RootPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const RootPoint&, const RootPoint&) = default;
};
// `root` is the root of the window's screen.
std::optional<RootPoint> rootOrigin(xcb_connection_t* connection, std::uint32_t root,
                                    std::uint32_t window);

// The frame a manager has put around a window that draws its own, read from the window it
// holds it in: fvwm frames every window whatever its hints ask, unless its user tells it to
// honour them. None where the window sits straight on the root or in a frame of its own size.
FrameExtents drawnFrame(xcb_connection_t* connection, std::uint32_t window);

// Follows the forms' windows from their map until the manager has put each where the program
// asks, once more, after the map.
//
// Some managers get a window's first placement wrong and carry out a later request
// exactly: fvwm places a window of static gravity by a provisional title height and
// then grows the title downwards (the client lands 9 pixels low); icewm, taking a
// window kept above into its layer, moves the frame after it has told the client
// where it is, so the toolkit believes a place 19 pixels off and keeps it until the
// window moves. The answer to a request made after the map comes after those stale
// reports, so the toolkit ends up knowing the true place. Where a manager's policy keeps
// the window elsewhere the window is let go at its bound and stays where the manager put it.
// A window that no manager has taken in a while after its map is mapped again: kwin, on a
// busy machine, now and then takes no notice of a map request, and the window would stay
// off the screen for good.
//
// The windows' map and configure events arrive on a connection of the program's own (the
// toolkit's reader takes every event of its connection), so a wait wakes when the manager
// acts, not at the next turn of a clock; the place itself is asked for on the toolkit's
// connection, which then hears the answer. Without a connection of its own the server is
// asked at intervals instead.
class Placement {
public:
    // The forms' windows are on the screen whose root is given.
    Placement(xcb_connection_t* toolkit, XcbConnection own, std::uint32_t root,
              std::uint32_t icccmState);
    ~Placement();
    Placement(const Placement&) = delete;
    Placement& operator=(const Placement&) = delete;

    // Before the window's map request: its map and moves are heard from now on.
    void follow(std::uint32_t window, std::chrono::milliseconds bound);
    // Once the followed window is mapped, its client area is asked for at `place` once more;
    // it is followed until it is there or its bound, counted anew from now, has passed.
    void placeOnceMapped(std::uint32_t window, RootPoint place);
    // The window is no longer followed (it was hidden, say).
    void forget(std::uint32_t window);

    [[nodiscard]] bool following(std::uint32_t window) const;
    [[nodiscard]] bool followingAny() const { return !windows_.empty(); }
    // Waits until the window, or every followed window, is in place or past its bound.
    void await(std::uint32_t window);
    void awaitAll();
    // Waits, up to `bound`, for the manager to report the frame of the first of `windows`
    // (woken by the report itself); the others' frames are read along with it. Gives what the
    // last reading found for each.
    std::vector<std::optional<FrameExtents>>
    awaitFrameExtents(const HintAtoms& atoms, const std::vector<std::uint32_t>& windows,
                      std::chrono::milliseconds bound);
    // Takes in what the manager has done so far, without waiting: for the event loop.
    void takeEvents();
    // The descriptor that becomes readable when an event arrives; -1 without a connection
    // of our own.
    [[nodiscard]] int descriptor() const;
    // How soon the windows are looked at again even if no event comes: a manager that moves a
    // frame without telling the client is still seen.
    static constexpr std::chrono::milliseconds kLookAgain{10};

private:
    struct Followed {
        std::uint32_t window = 0;
        std::chrono::milliseconds bound{0};
        std::chrono::steady_clock::time_point deadline;
        std::chrono::steady_clock::time_point mapAsked; // when the window was last asked to map
        std::optional<RootPoint> place; // known once the form has said where it opens
        bool mapped = false;
        bool asked = false; // the place was asked for after the map
    };
    using Clock = std::chrono::steady_clock;

    [[nodiscard]] xcb_connection_t* asking() const;
    bool advance(Followed& f); // true once the window is in place or past its bound
    void mapAgainIfIgnored(Followed& f);
    void advanceAll();
    void letGo(std::uint32_t window);
    bool drainEvents();
    void waitForEvent(Clock::time_point until);
    template <typename Done> void waitUntil(Done done);

    xcb_connection_t* toolkit_;
    XcbConnection own_;
    std::uint32_t root_;
    std::uint32_t icccmState_; // WM_STATE
    std::vector<Followed> windows_;
};

} // namespace platform::qt

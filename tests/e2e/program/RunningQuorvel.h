#pragma once

// The real program on a private X server under the window manager QUORVEL_E2E_WM
// names (openbox by default), found and measured as a person sees it: the lens and
// main windows, the view inside the main window, and the screen block the view
// should show.

#include "harness/Harness.h"
#include "harness/PixelFormat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::e2e {

// Why the running test is expected to see something else under the manager under
// test (the table in harness/WindowManagers.cpp), if it is.
std::optional<std::string> expectedDifferenceHere();

// Ends the running test as skipped, with the table's reason, where that manager is
// expected to differ; first in a test or its fixture's SetUp.
#define SKIP_WHERE_THE_MANAGER_DIFFERS()                                                           \
    if (const auto why = ::quorvel::e2e::expectedDifferenceHere())                                 \
    GTEST_SKIP() << "expected under " << ::quorvel::e2e::managerUnderTest().name << ": " << *why

inline constexpr int kViewClientHeight = 299; // the main window's client area below its menus
inline constexpr int kLensClientWidth = 49;   // the lens's client area, below its caption
inline constexpr int kLensClientHeight = 43;

// What a view at `view` shows when it doubles the block at `origin`: at each root pixel the
// pattern as the screen's depth holds it, black beyond `screen`.
[[nodiscard]] Expectation doubledBlock(const Rect& view, Point origin, const Rect& screen,
                                       const PixelFormat& format);
// The part of the view a person sees in a main window that no window manager framed, whose
// outer size is therefore its client area's.
[[nodiscard]] Rect unframedView(xcb_connection_t* c, xcb_window_t main);
// The screen's size as the server has it now, which xrandr may have changed.
[[nodiscard]] Rect currentScreen(xcb_connection_t* c);

struct RunOptions {
    XSessionOptions session;
    std::filesystem::path binary = QUORVEL_BINARY;
    std::filesystem::path workingDirectory; // empty: the session's own directory
    std::vector<std::string> launcher;      // started through it, e.g. {"prlimit", "--as=N"}
    Environment env;
};

class RunningQuorvel {
public:
    // Starts the program, unless the running test is expected to differ under this
    // manager: it is then skipped at once and nothing is started.
    explicit RunningQuorvel(RunOptions options = {});
    ~RunningQuorvel();

    XSession session;
    std::optional<Process> process;
    xcb_window_t lens = 0;
    xcb_window_t main = 0;

    [[nodiscard]] xcb_connection_t* x() const { return session.connection(); }
    // The outer rectangles as the manager reports them: the client and the frame's
    // extents, which leave out the invisible borders and shadows some managers keep.
    [[nodiscard]] Rect lensFrame() const { return outerRect(lens); }
    [[nodiscard]] Rect mainFrame() const { return outerRect(main); }
    [[nodiscard]] Rect outerRect(xcb_window_t w) const;
    // Where the keyboard's keys go now, for a failure's message.
    [[nodiscard]] std::string focusDescription() const;
    // The whole window, frame and all, centred on the screen (within a pixel of its centre).
    [[nodiscard]] bool centred(xcb_window_t w) const;
    // The lens's client area, where its pink shows: its whole client window where the manager
    // draws the lens's frame, the part inside the border and below the caption where the lens
    // draws its own.
    [[nodiscard]] Rect lensClientArea() const;
    // The client area below the menu bar, in root coordinates.
    [[nodiscard]] Rect centralArea() const;
    // The part of the view a person can see: the view fills the main window's outer
    // size less 8 pixels across and 47 down, cut at the client area.
    [[nodiscard]] Rect visibleView() const;
    // The pixel just beyond the lens frame's outer lower-right corner.
    [[nodiscard]] Point blockOrigin() const;
    // The view on screen against the root pattern, each pixel doubled from `origin`.
    [[nodiscard]] Comparison compareView(Point origin) const;
    // Waits until the view shows the block beyond the lens as it stands now.
    [[nodiscard]] Comparison waitForViewOfBlock(std::chrono::milliseconds bound = kPatience) const;
    // The caption bar of a window's frame, where a person grabs it: the manager's, or the
    // lens's own above its client area.
    [[nodiscard]] Point captionOf(xcb_window_t w) const;
    // Asks the manager to activate the window, as a click on its task bar entry does (which
    // also restores a minimised one), and returns once the manager has handled the request.
    void askToActivate(xcb_window_t w) const;
    // The same, and waits until the window is the active one: for keys meant for it.
    void activate(xcb_window_t w) const;
    [[nodiscard]] std::string xprop(xcb_window_t w) const;
    // Asks the manager, as a pager or a task bar would, to add or take away states of a window
    // (_NET_WM_STATE, by their names: "_NET_WM_STATE_SHADED"; one or two of them).
    void askForStates(xcb_window_t w, bool add, const std::vector<std::string>& states) const;
    [[nodiscard]] std::string output() const;
    // Every viewable window with this title, frames searched through.
    [[nodiscard]] std::vector<xcb_window_t> viewableTitled(const std::string& title) const;
    // Whether a menu of the program's has dropped down on the screen.
    [[nodiscard]] bool menuIsOpen() const;

private:
    int menuHeight_ = 0;
};

// A window as a person sees it: where its client area is (not its frame, since a frame that
// offers no resize may drop its grip meanwhile), and whether it is on the screen, whole, in its
// normal state.
struct Seen {
    Rect client;
    bool normal = false;
    bool operator==(const Seen&) const = default;
};
[[nodiscard]] Seen seen(const RunningQuorvel& q, xcb_window_t w);
std::ostream& operator<<(std::ostream& os, const Seen& s);
// Its frame holds the whole client: not one shrunk mid-way through a manager's animation of an
// iconify or its undoing (openbox), which leaves the client where it was but out of sight.
[[nodiscard]] bool wholeOnScreen(xcb_connection_t* c, xcb_window_t w);

} // namespace quorvel::e2e

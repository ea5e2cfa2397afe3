#include "RunningQuorvel.h"

#include "harness/Xcb.h"

#include <algorithm>
#include <stdexcept>

using namespace quorvel::e2e;

// At start the lens comes first, both client areas sit at their design places
// whatever the frames, and the view shows the doubled block beyond the lens.
TEST(Startup, LensFirstBothWindowsInPlaceAndTheViewShowsTheDoubledBlock) {
    SKIP_WHERE_THE_MANAGER_DIFFERS();
    XSession session;
    Process app = session.launch({QUORVEL_BINARY});
    std::optional<xcb_window_t> lens, main;
    bool lensWasFirst = false;
    ASSERT_TRUE(waitUntil(
        [&] {
            // found at the same instant too: a manager framing a window meanwhile can hide it
            // from a walk of the tree
            const ServerGrab oneInstant(session.connection());
            if (!lens) lens = findClient(session.connection(), " Quorvel");
            if (!main) main = findClient(session.connection(), "Quorvel");
            const bool lensUp = lens && isViewable(session.connection(), *lens);
            const bool mainUp = main && isViewable(session.connection(), *main);
            if (mainUp) lensWasFirst = lensUp;
            return mainUp;
        },
        kPatience))
        << app.stderrText();
    EXPECT_TRUE(lensWasFirst) << "the main window mapped before the lens";
}

// The very first picture the view shows is already the block beyond the lens's
// outer corner: the frame is known before the first capture, not learnt after it.
TEST(Startup, TheFirstViewIsAlreadyTheExactBlock) {
    SKIP_WHERE_THE_MANAGER_DIFFERS();
    XSession session;
    Process app = session.launch({QUORVEL_BINARY});
    xcb_connection_t* c = session.connection();
    std::optional<xcb_window_t> lens, main;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (!lens) lens = findClient(c, " Quorvel");
            if (!main) main = findClient(c, "Quorvel");
            return lens && main && isViewable(c, *main);
        },
        kPatience))
        << app.stderrText();
    // the view's top-left corner, below the menu bar, watched from before the first
    // capture; found again each time, since a manager may still be placing the window; read
    // from the window itself, since a compositor may still be showing the window's map as an
    // effect of its own (mutter zooms a new window in), and what the program painted first is
    // the question
    Image first;
    ASSERT_TRUE(waitUntil(
        [&] {
            const Rect client = clientRect(c, *main);
            try {
                first = readWindow(c, *main,
                                   {client.x, client.y + client.height - kViewClientHeight, 8, 8});
            } catch (const std::runtime_error&) {
                return false; // kwin maps the frame a moment before it is in its place on screen
            }
            // a painted view: pixels doubled, which neither a blank view nor the
            // screen showing through an unpainted window is
            return first.at(0, 0) == first.at(1, 1) && first.at(0, 0) != first.at(2, 2);
        },
        kPatience))
        << "the view stayed blank";
    const std::uint32_t p = first.at(0, 0);
    const Point shown{int((p >> 16) & 0xFF) | int(p & 0x0F) << 8,
                      int((p >> 8) & 0xFF) | int((p >> 4) & 0x0F) << 8};
    // left, right, top, bottom; none where the lens draws its own frame and the manager adds none
    const auto extents = cardinalProperty(c, *lens, "_NET_FRAME_EXTENTS");
    const auto extent = [&](std::size_t i) { return extents.size() == 4 ? int(extents[i]) : 0; };
    const Rect lc = clientRect(c, *lens);
    const Point beyond{lc.x + lc.width + extent(1), lc.y + lc.height + extent(3)};
    EXPECT_EQ(shown, beyond) << "the first view began elsewhere than just beyond the lens";
}

class Started : public ::testing::Test {
protected:
    void SetUp() override { SKIP_WHERE_THE_MANAGER_DIFFERS(); }
    RunningQuorvel q;
};

// Each window's client area sits at its design place whatever the frames (a test for
// each, since some managers' policies move one of them).
TEST_F(Started, TheLensClientAreaSitsAtItsStartPlace) {
    EXPECT_EQ(q.lensClientArea(), (Rect{358, 36, 49, 43}));
}

// Where the window ends up once the manager has mapped it: fvwm and i3 at times first put it
// by a frame they have not finished, and carry out the program's request for its place some
// tens of milliseconds later.
TEST_F(Started, TheMainClientAreaSitsAtItsStartPlace) {
    const Rect start{27, 59, 306, 299};
    EXPECT_TRUE(waitUntil([&] { return q.centralArea() == start; }, kPatience))
        << "the view's area is at " << q.centralArea() << " instead of " << start;
}

// As a person sees it, whoever draws the frame: a client area in the lens's pink, from its
// first row to its last, and a caption bar above it.
TEST_F(Started, TheLensIsAPinkToolWindowWithACaption) {
    constexpr std::uint32_t pink = 0xFFC0C0;
    const Rect client = q.lensClientArea();
    // the part on the screen: a frame a manager adds anyway may reach above its top (fvwm's)
    Rect outer = q.lensFrame();
    const int above = std::max(0, -outer.y);
    outer.y += above;
    outer.height -= above;
    EXPECT_GE(client.y - outer.y, 10) << "no caption above the client area " << client;
    Image seen;
    const bool painted = waitUntil(
        [&] {
            seen = readRoot(q.x(), outer);
            return seen.atRoot(client.x, client.y) == pink;
        },
        kPatience);
    EXPECT_TRUE(painted) << "the client area's first pixel is " << std::hex
                         << seen.atRoot(client.x, client.y);
    EXPECT_EQ(seen.atRoot(client.x + 2, client.bottom() - 1), pink);
    for (int row = outer.y; row < client.y; ++row)
        EXPECT_NE(seen.atRoot(client.x + 2, row), pink) << "the caption is pink at row " << row;
}

TEST_F(Started, TheViewShowsTheBlockBeyondTheLensDoubledPixelForPixel) {
    const Comparison c = q.waitForViewOfBlock();
    EXPECT_TRUE(c.matches()) << c.describe() << "\nblock origin " << q.blockOrigin();
    EXPECT_GT(c.checked, 290u * 290u);
}

TEST_F(Started, TheWindowManagerIsToldWhatEachWindowIs) {
    const std::string lens = q.xprop(q.lens);
    const Rect own = clientRect(q.x(), q.lens);
    const std::string size = std::to_string(own.width) + " by " + std::to_string(own.height);
    for (const std::string& want :
         {std::string("_NET_WM_WINDOW_TYPE_UTILITY"), std::string("_NET_WM_STATE_SKIP_TASKBAR"),
          std::string("_NET_WM_STATE_SKIP_PAGER"),
          // functions: move only; decorations: none, the lens draws its own border and caption
          std::string("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x4, 0x0"),
          "program specified minimum size: " + size, "program specified maximum size: " + size})
        EXPECT_NE(lens.find(want), std::string::npos) << want << " missing in\n" << lens;

    const auto motif = cardinalProperty(q.x(), q.main, "_MOTIF_WM_HINTS");
    ASSERT_EQ(motif.size(), 5u);
    const std::uint32_t resize = 2, minimise = 8, maximise = 16, close = 32;
    EXPECT_EQ(motif[1] & (resize | minimise | close), resize | minimise | close);
    EXPECT_EQ(motif[1] & maximise, 0u);
    EXPECT_EQ(motif[2] & 64u, 0u) << "no maximise button";
}

TEST_F(Started, TheLensRefusesToCloseAndClosingTheMainWindowEndsTheProgram) {
    q.activate(q.lens);
    key(q.session, "alt+F4");
    EXPECT_FALSE(q.process->waitExit(1s)) << "Alt+F4 on the lens ended the program";
    EXPECT_TRUE(isViewable(q.x(), q.lens));

    q.activate(q.main);
    key(q.session, "alt+F4");
    EXPECT_EQ(q.process->waitExit(kPatience), 0) << q.output();
    EXPECT_FALSE(findClient(q.x(), " Quorvel") && isViewable(q.x(), q.lens));
}

// Another client destroying the main window (xdotool windowclose) ends the program as
// closing it does, instead of leaving it running with only the lens.
TEST_F(Started, LosingTheMainWindowToAnotherClientEndsTheProgram) {
    xcb_destroy_window(q.x(), q.main);
    xcb_flush(q.x());
    EXPECT_EQ(q.process->waitExit(kPatience), 0) << q.output();
}


// A window without a maximise button stays unmaximised and a window of fixed size
// keeps its size, also under managers that ignore the hints and do what another
// client asks.
TEST_F(Started, WhatTheHintsForbidStaysUndoneWhereTheManagerIgnoresThem) {
    const Rect main = clientRect(q.x(), q.main);
    // what a pager, a task bar or kwin's double-click on the caption asks of the manager
    q.askForStates(q.main, true, {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
    syncWindowManager(q.session);
    // as a person sees it: the window back at its size (where a manager puts it back
    // is its own choice; kwin may keep half of the maximised state in its bookkeeping)
    const auto unmaximised = [&] {
        const Rect now = clientRect(q.x(), q.main);
        return now.width == main.width && now.height == main.height;
    };
    EXPECT_TRUE(waitUntil(unmaximised, kPatience))
        << "the main window stayed maximised at " << clientRect(q.x(), q.main);

    const Rect lens = clientRect(q.x(), q.lens);
    ASSERT_TRUE(
        q.session.run({"xdotool", "windowsize", std::to_string(q.lens), "120", "100"}).ok());
    syncWindowManager(q.session);
    EXPECT_TRUE(waitUntil([&] { return clientRect(q.x(), q.lens).width == lens.width; }, kPatience))
        << "the lens kept the size another client gave it: " << clientRect(q.x(), q.lens);
    EXPECT_EQ(clientRect(q.x(), q.lens).height, lens.height);
}

// A Wayland session whose X server still serves the screen (a nested real server)
// raises no alarm: the magnifier works as anywhere else.
TEST(WaylandSession, WithAReadableScreenTheMagnifierWorksAsUsual) {
    SKIP_WHERE_THE_MANAGER_DIFFERS();
    RunOptions options;
    options.env = {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}};
    RunningQuorvel q(std::move(options));
    const Comparison c = q.waitForViewOfBlock();
    EXPECT_TRUE(c.matches()) << c.describe();
}

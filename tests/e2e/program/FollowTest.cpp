#include "RunningQuorvel.h"

#include "harness/Xcb.h"

#include <algorithm>

using namespace quorvel::e2e;

namespace {

// The lens dragged by its caption from `grab` by `by`; true once the manager has moved it. A
// person drags again when the lens did not move at all: kwin on a loaded machine at times takes
// no drag from a press. The press again at the same place comes long after the last one, so no
// manager reads the two as a double-click.
bool dragMovesTheLens(const RunningQuorvel& q, Point grab, Point by) {
    const Rect before = q.lensFrame();
    const auto moved = [&] { return q.lensFrame() != before; };
    for (int attempt = 0; attempt < 3 && !moved(); ++attempt) {
        drag(q.session, grab, {grab.x + by.x, grab.y + by.y});
        waitUntil(moved, attempt == 0 ? kPatience : kPatience / 2);
    }
    return moved();
}

} // namespace

class Follow : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WHERE_THE_MANAGER_DIFFERS();
        const Comparison c = q.waitForViewOfBlock();
        ASSERT_TRUE(c.matches()) << c.describe();
    }
    RunningQuorvel q;
};

TEST_F(Follow, DraggingTheLensByItsCaptionMovesTheViewWithIt) {
    int side = 1;
    for (Point by : {Point{220, 160}, Point{-90, 300}, Point{400, -100}}) {
        // never where the last drag let go: a press there soon after reads as a double-click
        // on the caption, which marco takes for a command and moves nothing
        Point grab = q.captionOf(q.lens);
        grab.y += 4 * (side = -side);
        ASSERT_TRUE(dragMovesTheLens(q, grab, by)) << "the window manager did not move the lens";
        const Comparison c = q.waitForViewOfBlock();
        EXPECT_TRUE(c.matches()) << c.describe() << "\nlens frame now " << q.lensFrame().x << ","
                                 << q.lensFrame().y;
    }
}

// Each of many short drags, back and forth, ends with the screen showing the view of the block
// beyond the lens where it now is. Under a compositor both halves of that can go wrong: the view
// painted last must be the one the screen shows, not one painted during the drag, and the block
// must be read from a screen that already shows the lens at its new place, not at the old one
// inside the block.
//
// Each drag aims at one of two places, wherever the last one ended: a manager on a loaded machine
// at times drops a drag's last steps, and drags of a fixed length would then walk the lens over
// the main window, whose own view the block would then hold.
TEST_F(Follow, AfterEachOfManyShortDragsTheScreenShowsTheNewView) {
    const Point start = q.lensFrame().topLeft();
    for (int i = 0; i < 12; ++i) {
        const bool back = i % 2 == 1;
        const Point target = back ? start : start + Point{150, 40};
        const Point by = target - q.lensFrame().topLeft();
        Point grab = q.captionOf(q.lens);
        grab.y += back ? 4 : -4; // never where the last drag let go (a double-click to marco)
        ASSERT_TRUE(dragMovesTheLens(q, grab, by))
            << "the window manager did not move the lens in drag " << i;
        const Comparison c = q.waitForViewOfBlock();
        ASSERT_TRUE(c.matches()) << "after drag " << i << ": " << c.describe() << "\nlens frame "
                                 << q.lensFrame() << ", main window's frame " << q.mainFrame();
    }
}

// A drag the program only reads once the button is already up (it was busy: here it is
// stopped for the whole drag) moves the lens all the same, by the whole drag.
TEST_F(Follow, ADragMadeWhileTheProgramIsBusyStillMovesTheLens) {
    const Rect before = q.lensFrame();
    const Point grab = q.captionOf(q.lens);
    q.process->kill(SIGSTOP);
    drag(q.session, grab, {grab.x + 150, grab.y + 120});
    q.process->kill(SIGCONT);
    const Rect moved{before.x + 150, before.y + 120, before.width, before.height};
    EXPECT_TRUE(waitUntil([&] { return q.lensFrame() == moved; }, kPatience))
        << "the lens is at " << q.lensFrame() << " instead of " << moved;
    const Comparison c = q.waitForViewOfBlock();
    EXPECT_TRUE(c.matches()) << c.describe();
}

TEST_F(Follow, ResizingTheMainWindowLaysOutTheViewAgain) {
    // the lens well away first, so the larger window does not cover the block
    const Point grab = q.captionOf(q.lens);
    drag(q.session, grab, {grab.x + 400, grab.y + 100});
    ASSERT_TRUE(waitUntil([&] { return q.blockOrigin().x > 700; }, kPatience));
    const Rect frame = q.mainFrame();
    // the frame's bottom-right corner is the resize grip; a frame without a bottom border
    // (metacity's, mutter's) keeps it in an invisible border just beyond the corner
    const bool bordered = cardinalProperty(q.x(), q.main, "_NET_FRAME_EXTENTS").at(3) > 0;
    const auto gripOf = [&](const Rect& f) {
        return bordered ? Point{f.right() - 2, f.bottom() - 2}
                        : Point{f.right() + 3, f.bottom() + 3};
    };
    const Point target{gripOf(frame).x + 180, gripOf(frame).y + 120};
    const auto resized = [&] {
        const Rect now = q.mainFrame();
        return now.width >= frame.width + 150 && now.height >= frame.height + 90;
    };
    // A person drags again from where the corner is now when the window stopped short: mutter on
    // a loaded machine at times misses the press or drops the last steps of a drag.
    for (int attempt = 0; attempt < 3 && !resized(); ++attempt) {
        drag(q.session, gripOf(q.mainFrame()), target, 12);
        waitUntil(resized, kPatience / 3);
    }
    ASSERT_TRUE(resized()) << "the window manager did not resize the main window " << frame
                           << " -> " << q.mainFrame();
    const Comparison c = q.waitForViewOfBlock();
    EXPECT_TRUE(c.matches()) << c.describe();
    // the view and the buffer follow the new size: it is the doubled block all over
    EXPECT_GE(c.area.width, frame.width - 8 + 150);
    EXPECT_GE(c.area.height, frame.height - 47 + 90);
}

TEST_F(Follow, MinimisingHidesTheLensAndRestoringShowsItAgain) {
    const Rect frame = q.mainFrame();
    // where it is on screen: a manager may put a window it lets go elsewhere meanwhile
    const Rect lensClient = clientRect(q.x(), q.lens);
    ASSERT_TRUE(q.session.run({"xdotool", "windowminimize", std::to_string(q.main)}).ok());
    EXPECT_TRUE(waitUntil([&] { return !isViewable(q.x(), q.lens); }, 2s))
        << "the lens stayed on screen while the main window was minimised";
    // and it stays hidden: the window's minimised size makes the watcher take the view
    // once more, which shows the lens, and the guard hides it again at its next tick
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(waitUntil([&] { return !isViewable(q.x(), q.lens); }, 2s));
        EXPECT_FALSE(q.process->waitExit(300ms));
    }
    EXPECT_FALSE(isViewable(q.x(), q.lens));

    q.askToActivate(q.main);
    // openbox animates the frame back into place
    ASSERT_TRUE(waitUntil([&] { return q.mainFrame() == frame; }, kPatience));
    EXPECT_TRUE(waitUntil([&] { return isViewable(q.x(), q.lens); }, kPatience));
    EXPECT_EQ(clientRect(q.x(), q.lens), lensClient) << "the lens came back elsewhere";
    const Comparison c = q.waitForViewOfBlock();
    EXPECT_TRUE(c.matches()) << c.describe();
}

// A lens minimised by the manager's own menu (openbox offers Iconify on it; xdotool asks
// the same) is not lost: the capture its new state brings shows it again, in its normal
// state, where it was.
class MinimisedThroughTheManager : public Follow {
protected:
    void SetUp() override {
        Follow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        where = clientRect(q.x(), q.lens);
        ASSERT_TRUE(q.session.run({"xdotool", "windowminimize", std::to_string(q.lens)}).ok());
        // gone for a moment, or never, where the capture is quicker than the manager
        waitUntil([&] { return !normal(); }, 2s);
        ASSERT_TRUE(waitUntil([&] { return normal(); }, kPatience)) << "the lens stayed minimised";
    }
    bool normal() const {
        const auto state = cardinalProperty(q.x(), q.lens, "WM_STATE");
        return isViewable(q.x(), q.lens) && !state.empty() && state[0] == 1;
    }
    Rect where;
};

TEST_F(MinimisedThroughTheManager, ALensComesBackWhereItWas) {
    EXPECT_EQ(clientRect(q.x(), q.lens), where);
}

// The capture that brings the lens back reads the block while the manager may still be
// showing its minimise; the view is the block's own once that is over only where the
// manager draws nothing there (the table's reasons).
TEST_F(MinimisedThroughTheManager, ALensComesBackWithTheViewOfItsBlock) {
    const Comparison c = q.waitForViewOfBlock();
    EXPECT_TRUE(c.matches()) << c.describe();
}

namespace {

// Whether a's frame lies above b's in the root's stacking order (bottom first).
bool stackedAbove(const RunningQuorvel& q, xcb_window_t a, xcb_window_t b) {
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(q.x(), xcb_query_tree(q.x(), q.session.root()), nullptr));
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int n = xcb_query_tree_children_length(tree.get());
    const auto at = [&](xcb_window_t w) {
        return int(std::find(children, children + n, topLevelOf(q.x(), w)) - children);
    };
    return at(a) < n && at(b) < n && at(a) > at(b);
}

} // namespace

// Where the user has put the lens over the main window, a click on the main window
// does not bury it there.
TEST_F(Follow, TheLensStaysAboveTheMainWindowItWasPutOver) {
    const Point grab = q.captionOf(q.lens);
    const Rect main = q.mainFrame();
    drag(q.session, grab, {main.x + main.width - 40, main.y + 60});
    ASSERT_TRUE(waitUntil([&] { return q.lensFrame().x < main.right(); }, kPatience))
        << "the window manager did not move the lens";
    click(q.session, {main.x + 40, main.y + main.height - 40});
    syncWindowManager(q.session);
    EXPECT_TRUE(waitUntil([&] { return stackedAbove(q, q.lens, q.main); }, 2s))
        << "the click on the main window buried the lens";
}

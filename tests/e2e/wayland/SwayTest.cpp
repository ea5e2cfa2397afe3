// The real program on a headless sway desktop (wlroots, software rendering, with
// its Xwayland), started by sway-session.sh around this test. The magnifier runs
// under Xwayland, whose root cannot be read: every pixel it shows was copied
// from sway's outputs. The lens is dragged by its caption with a pointer the
// compositor takes as a mouse (wl-pointer); sway has no input device of its own
// when headless, and XTest input stays inside Xwayland, where sway's moves do
// not start.

#include "WaylandDesktop.h"

#include "harness/Process.h"
#include "harness/RootPattern.h"
#include "harness/Wait.h"
#include "harness/Windows.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <optional>
#include <vector>

using namespace quorvel::e2e;
using namespace quorvel::e2e::wayland;

namespace {

constexpr int kViewClientHeight = 299; // the main window's client area below its menus

// Runs a sway command on X window `w`, waiting (with a bound) until sway has
// taken the window on: it learns of a new window a little after the X server.
void swayOn(xcb_window_t w, const std::string& command) {
    const std::vector<std::string> args{"swaymsg", "[id=" + std::to_string(w) + "] " + command};
    CommandResult last;
    if (!waitUntil([&] { return (last = run(args, kPatience)).ok(); }, kPatience))
        throw std::runtime_error(args[1] + " failed: " + last.err + last.out);
}

class Sway : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(env("SWAYSOCK").empty()) << "run through sway-session.sh";
        x = connectTo(env("DISPLAY"));
        outputs = monitorsOfSession();
        // each pattern is the one tiled window of its output's workspace, so it
        // fills the output; a new window opens on the first output, beside the
        // patterns already there, so all are painted once each is in its place
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            patterns.push_back(std::make_unique<PatternWindow>(x.get(), outputs[i]));
            if (i > 0)
                swayOn(patterns[i]->window(),
                       "move container to output HEADLESS-" + std::to_string(i + 1));
        }
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            ASSERT_TRUE(waitUntil(
                [&] { return clientRect(x.get(), patterns[i]->window()) == outputs[i]; }, kPatience))
                << "sway did not tile the pattern over output " << i + 1;
            patterns[i]->paint();
        }
    }

    void start() {
        program.emplace(std::vector<std::string>{QUORVEL_BINARY},
                        Environment{{"QT_QPA_PLATFORM", "xcb"}});
        const auto mainWindow = waitForClient(x.get(), "Quorvel", 30s);
        const auto lensWindow = waitForClient(x.get(), " Quorvel", 5s);
        ASSERT_TRUE(mainWindow && lensWindow) << program->stderrText();
        main = *mainWindow;
        lens = *lensWindow;
        ASSERT_TRUE(waitUntil([&] { return isViewable(x.get(), main) && isViewable(x.get(), lens); },
                              kPatience));
        // sway centres new floating windows over each other; the session's
        // rule opens the main window in the top-left corner, out of the block's way
        ASSERT_TRUE(waitUntil([&] { return clientRect(x.get(), main).x == 20; }, kPatience));
        menuHeight = clientRect(x.get(), main).height - kViewClientHeight;
    }

    void TearDown() override {
        if (program && program->running()) program->terminate(5s);
    }

    // sway frames nothing in X (no reparenting, no frame extents): the outer
    // rectangle is the client's, its title bar drawn by the compositor above it.
    Rect outerOf(xcb_window_t w) const { return frameRect(x.get(), w); }

    Rect view() const { return viewOf(x.get(), {main, lens, menuHeight}); }
    Point blockOrigin() const { return blockOriginOf(x.get(), {main, lens, menuHeight}); }

    bool onAnOutput(Point p) const {
        for (const Rect& o : outputs)
            if (o.contains(p)) return true;
        return false;
    }

    // The view against the pattern, each pixel doubled from the block beyond the
    // lens; black where the block is on no output.
    Comparison compareView() const {
        const Rect v = view();
        const Point o = blockOrigin();
        return compare(readWindow(x.get(), main, v), [&](int rx, int ry) {
            const Point p{o.x + (rx - v.x) / 2, o.y + (ry - v.y) / 2};
            return onAnOutput(p) ? patternPixel(p.x, p.y) : 0u;
        });
    }

    Comparison waitForExactView() const {
        return waitForMatch([&] { return compareView(); }, kPatience);
    }

    // Drags the lens by its caption so that its client's top-left corner moves to
    // `to`, as a person does with the mouse. The lens draws its caption inside its
    // window, above its 43-pixel-high client area (sway's title bar, where sway
    // draws one, lies above the window).
    void dragLensTo(Point to) {
        tool(lensDrag(to));
        ASSERT_TRUE(waitUntil([&] { return clientRect(x.get(), lens).x == to.x; }, kPatience))
            << "the lens did not follow the drag: at " << clientRect(x.get(), lens).x << ","
            << clientRect(x.get(), lens).y;
    }

    // The pointer's drag from the lens's caption that puts its client's top-left corner at
    // `to`; the pointer holds the button until the lens is there.
    std::vector<std::string> lensDrag(Point to) const {
        const Rect c = clientRect(x.get(), lens);
        const int border = (c.width - 49) / 2;
        const int caption = c.height - 43 - 2 * border;
        const Point grab{c.x + c.width / 2, caption > 0 ? c.y + border + caption / 2 : c.y - 5};
        Rect layout{};
        for (const Rect& o : outputs) layout.width = std::max(layout.width, o.right());
        for (const Rect& o : outputs) layout.height = std::max(layout.height, o.bottom());
        return {QUORVEL_WL_POINTER,
                std::to_string(layout.width),
                std::to_string(layout.height),
                std::to_string(grab.x),
                std::to_string(grab.y),
                std::to_string(grab.x + to.x - c.x),
                std::to_string(grab.y + to.y - c.y),
                std::to_string(lens)};
    }

    Connection x;
    std::vector<Rect> outputs;
    std::vector<std::unique_ptr<PatternWindow>> patterns;
    std::optional<Process> program;
    xcb_window_t main = 0;
    xcb_window_t lens = 0;
    int menuHeight = 0;
};

} // namespace

TEST_F(Sway, TheFirstViewIsTheBlockBeyondTheLensDoubledExactly) {
    start();
    const Comparison c = waitForExactView();
    EXPECT_TRUE(c.matches()) << c.describe() << "\n" << program->stderrText();
}

// The second and third places put the new block over where the lens was just
// before: a copy of a frame from before the move would show the old lens there.
TEST_F(Sway, ALensDraggedByItsCaptionShowsTheNewBlockExactly) {
    start();
    ASSERT_TRUE(matched(waitForExactView(), *program));
    for (const Point to : {Point{800, 420}, Point{760, 380}, Point{700, 330}, Point{420, 500}}) {
        dragLensTo(to);
        const Comparison c = waitForExactView();
        EXPECT_TRUE(c.matches()) << "lens at " << to.x << "," << to.y << ": " << c.describe();
    }
}

// The program sees the press only once the drag is over: it asks sway to move the lens
// while the button is still held, as a person holds it until the lens follows.
TEST_F(Sway, ADragMadeWhileTheProgramIsBusyMovesTheLensOnceItAnswers) {
    start();
    ASSERT_TRUE(matched(waitForExactView(), *program));
    const Point to{760, 380};
    program->kill(SIGSTOP);
    Process hand(lensDrag(to));
    const bool moved =
        waitUntil([&] { return hand.stdoutText().find("moved") != std::string::npos; }, kPatience);
    program->kill(SIGCONT);
    ASSERT_TRUE(moved) << hand.stderrText();
    EXPECT_EQ(hand.waitExit(kPatience), 0) << hand.stderrText();
    EXPECT_EQ(clientRect(x.get(), lens).topLeft(), to);
    const Comparison c = waitForExactView();
    EXPECT_TRUE(c.matches()) << c.describe();
}

TEST_F(Sway, AResizedMainWindowShowsTheLargerBlockExactly) {
    start();
    ASSERT_TRUE(matched(waitForExactView(), *program));
    const Rect was = clientRect(x.get(), main);
    swayOn(main, "resize set width 520 px height 420 px");
    ASSERT_TRUE(waitUntil([&] { return clientRect(x.get(), main).width > was.width; }, kPatience));
    const Comparison c = waitForExactView();
    EXPECT_TRUE(c.matches()) << c.describe();
    EXPECT_GT(view().width, 400);
}

TEST_F(Sway, ABlockAcrossTwoOutputsIsExactOnBothAndBlackOnNeither) {
    if (outputs.size() < 2) GTEST_SKIP() << "a session with one output";
    start();
    ASSERT_TRUE(matched(waitForExactView(), *program));
    // the block starts on the first output and runs past the seam and below the
    // second, shorter one
    const Rect lensNow = outerOf(lens);
    dragLensTo({outputs[1].x - 60 - lensNow.width, outputs[1].bottom() - 50 - lensNow.height});
    const Point o = blockOrigin();
    ASSERT_LT(o.x, outputs[1].x);
    ASSERT_GT(o.x + view().width / 2, outputs[1].x) << "the block must cross the seam";
    ASSERT_GT(o.y + view().height / 2, outputs[1].bottom()) << "and leave the second output";
    const Comparison c = waitForExactView();
    EXPECT_TRUE(c.matches()) << c.describe();
}

TEST_F(Sway, CopyPutsTheViewOnTheClipboardPixelForPixel) {
    start();
    ASSERT_TRUE(matched(waitForExactView(), *program));
    swayOn(main, "focus");
    tool({"xdotool", "key", "--window", std::to_string(main), "alt+e"});
    tool({"xdotool", "key", "c"});
    const QImage pasted = waitForClipboardPng(kPatience);
    ASSERT_FALSE(pasted.isNull()) << "no picture on the clipboard";
    // the picture is the whole view, also the part below the client area's edge
    const Rect v = view();
    ASSERT_EQ(pasted.width(), outerOf(main).width - 8);
    ASSERT_EQ(pasted.height(), outerOf(main).height - 47);
    const Comparison c = compareViewWith(x.get(), main, v, pasted);
    EXPECT_TRUE(c.matches()) << c.describe();
}

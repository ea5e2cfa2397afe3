#include "Probes.h"
#include "RunningQuorvel.h"

#include <xcb/xcb.h>

using namespace quorvel::e2e;

namespace {

// The lens dragged by its caption as a person does, until the view has followed.
Comparison dragLensAndWait(RunningQuorvel& q, Point by) {
    const Rect before = q.lensFrame();
    const Point grab = q.captionOf(q.lens);
    drag(q.session, grab, grab + by);
    waitUntil([&] { return q.lensFrame() != before; }, kPatience);
    return q.waitForViewOfBlock();
}

struct Depth {
    int bits;
    const char* name;
    // The memory the server writes the block into: the picture's own where the screen's
    // pixels are the buffer's, the reader's own where they must be converted.
    const char* readInto;
};

void PrintTo(const Depth& depth, std::ostream* os) {
    *os << depth.name;
}

std::string depthName(const ::testing::TestParamInfo<Depth>& info) {
    return info.param.name;
}

} // namespace

class ScreenDepth : public ::testing::TestWithParam<Depth> {};

// Whatever depth the screen has, the view shows the block beyond the lens: exactly
// where the depth holds 8 bits a channel, exactly as quantised where it holds fewer.
TEST_P(ScreenDepth, TheViewShowsTheBlockBeyondTheLens) {
    RunOptions options;
    options.session.depth = GetParam().bits;
    RunningQuorvel q(options);
    ASSERT_EQ(firstScreen(q.x())->root_depth, GetParam().bits);
    Comparison c = q.waitForViewOfBlock();
    EXPECT_TRUE(c.matches()) << c.describe();
    c = dragLensAndWait(q, {230, 140});
    EXPECT_TRUE(c.matches()) << c.describe() << "\nlens frame " << q.lensFrame();
    const auto shared = sharedMemoryMappedBy(q.session.serverPid());
    ASSERT_EQ(shared.size(), 1u) << describe(shared);
    EXPECT_EQ(shared.front().name, GetParam().readInto);
    EXPECT_TRUE(q.process->running()) << q.output();
}

INSTANTIATE_TEST_SUITE_P(Xvfb, ScreenDepth,
                         ::testing::Values(Depth{15, "Depth15", "quorvel-screen-read"},
                                           Depth{16, "Depth16", "quorvel-screen-read"},
                                           Depth{24, "Depth24", "quorvel-picture"},
                                           Depth{30, "Depth30", "quorvel-screen-read"}),
                         depthName);

namespace {

// The server still holds the picture's image, so the screen is read straight into it.
bool readsStraightIntoThePicture(const RunningQuorvel& q) {
    return countNamed(sharedMemoryMappedBy(q.session.serverPid()), "quorvel-picture") == 1;
}

} // namespace

// The screen shrinks and grows under xrandr while the program runs: what lies beyond the
// screen as it is now reads black, what lies on it is read, and the refused read that the
// shrinking causes does not turn shared memory off.
TEST(ScreenResize, TheViewFollowsTheScreenAsItShrinksAndGrows) {
    RunningQuorvel q;
    ASSERT_TRUE(q.waitForViewOfBlock().matches());
    // a block that crosses x = 800, so both sizes below cut it somewhere else
    moveWindow(q.session, q.lens, {680, 350});
    Comparison c = q.waitForViewOfBlock();
    ASSERT_TRUE(c.matches()) << c.describe();
    ASSERT_TRUE(readsStraightIntoThePicture(q))
        << describe(sharedMemoryMappedBy(q.session.serverPid()));

    const struct {
        const char* name;
        Rect screen;
        Point drag;
    } steps[] = {
        {"shrunk to 800 x 600", {0, 0, 800, 600}, {-20, -10}},
        {"grown back to 1280 x 1024", {0, 0, 1280, 1024}, {40, 20}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const std::string size =
            std::to_string(step.screen.width) + "x" + std::to_string(step.screen.height);
        q.session.run({"xrandr", "--fb", size}); // refuses the monitor, resizes all the same
        ASSERT_TRUE(waitUntil([&] { return currentScreen(q.x()) == step.screen; }, kPatience))
            << currentScreen(q.x());
        c = dragLensAndWait(q, step.drag);
        EXPECT_TRUE(c.matches()) << c.describe() << "\nblock at " << q.blockOrigin();
    }
    EXPECT_TRUE(readsStraightIntoThePicture(q))
        << describe(sharedMemoryMappedBy(q.session.serverPid()));
    EXPECT_TRUE(q.process->running()) << q.output();
}

namespace {

struct ScreenChoice {
    const char* name;
    bool withArgument; // -display :N.0 given as well, which the program ignores
};

void PrintTo(const ScreenChoice& choice, std::ostream* os) {
    *os << choice.name;
}

std::string choiceName(const ::testing::TestParamInfo<ScreenChoice>& info) {
    return info.param.name;
}

// Screen 0's root in one flat colour, so a view read from it cannot pass for screen 1's.
void paintFlat(xcb_connection_t* c) {
    const xcb_window_t root = rootOf(c);
    const uint32_t white = firstScreen(c)->white_pixel;
    xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXEL, &white);
    xcb_clear_area(c, 0, root, 0, 0, 0, 0);
    Reply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // a round trip
}

} // namespace

class SecondScreen : public ::testing::TestWithParam<ScreenChoice> {};

// On a display of two screens, the view shows the block from the screen the program's
// windows are on: the one DISPLAY names, whatever -display says.
TEST_P(SecondScreen, TheViewShowsThatScreensRoot) {
    XSessionOptions options;
    options.windowManager = false; // it would manage screen 0 only
    options.extraXvfbArgs = {"-screen", "1", "900x700x24"};
    XSession session(options);
    paintFlat(session.connection());
    const std::string second = session.display() + ".1";
    const Connection screen1 = connectTo(second);
    xcb_connection_t* x = screen1.get();
    paintRootPattern(x);

    const std::vector<std::string> args =
        GetParam().withArgument
            ? std::vector<std::string>{QUORVEL_BINARY, "-display", session.display() + ".0"}
            : std::vector<std::string>{QUORVEL_BINARY};
    Process app = session.launch(args, {{"DISPLAY", second}});
    const auto lens = waitForClient(x, " Quorvel");
    const auto main = waitForClient(x, "Quorvel");
    ASSERT_TRUE(lens && main) << app.stderrText();
    ASSERT_TRUE(waitUntil([&] { return isViewable(x, *lens) && isViewable(x, *main); }, kPatience));

    const Rect view = unframedView(x, *main);
    const Rect frame = frameRect(x, *lens);
    const Point origin{frame.right(), frame.bottom()};
    const Expectation expected = doubledBlock(view, origin, currentScreen(x), rootPixelFormat(x));
    Comparison c;
    waitUntil([&] { return (c = compare(readRoot(x, view), expected)).matches(); }, kPatience);
    EXPECT_TRUE(c.matches()) << c.describe() << "\nblock origin " << origin;
    EXPECT_TRUE(app.running()) << app.stderrText();
    app.terminate(kPatience);
}

INSTANTIATE_TEST_SUITE_P(Named, SecondScreen,
                         ::testing::Values(ScreenChoice{"InDisplay", false},
                                           ScreenChoice{"DisplayArgumentIgnored", true}),
                         choiceName);

namespace {

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

// A palette screen cannot be turned into colours the view can show: the program says so
// once, however many captures fail after it, and runs on.
TEST(PaletteScreen, TheProgramSaysOnceThatItCannotReadTheScreen) {
    RunOptions options;
    options.session.depth = 8;
    options.session.rootPattern = false;
    RunningQuorvel q(options);
    const std::string message = "quorvel: the screen's depth 8 is a palette, which cannot be read";
    EXPECT_TRUE(waitUntil([&] { return q.output().find(message) != std::string::npos; }, kPatience))
        << q.output();
    // each move is a capture that fails the same way
    for (const Point to : {Point{300, 200}, Point{500, 400}, Point{200, 500}, Point{600, 100}}) {
        const Rect before = q.lensFrame();
        moveWindow(q.session, q.lens, to);
        ASSERT_TRUE(waitUntil([&] { return q.lensFrame() != before; }, kPatience));
    }
    syncWindowManager(q.session);
    EXPECT_EQ(occurrences(q.output(), message), 1u) << q.output();
    EXPECT_TRUE(q.process->running()) << q.output();
}

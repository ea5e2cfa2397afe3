/*
 * Runs the program on X sessions with unusual properties and checks that its view equals the
 * screen block beside the lens, doubled pixel for pixel. The tests share one pattern: start a
 * session, move a window or change a setting, wait for the new state, then compare the view with
 * the picture expected from the screen. The local helpers work out which screen pixels the view
 * needs and how much of them lies on the screen, so a test can prove that a placement really
 * produces the case it names. Waits are bounded by kPatience, and a failed ASSERT ends its test at
 * once.
 */
#include "Probes.h"
#include "RunningQuorvel.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>

using namespace quorvel::e2e;

namespace {

// A failed query gives a null reply and counts as the extension being absent.
bool hasExtension(xcb_connection_t* c, const char* name) {
    const Reply<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(
        c, xcb_query_extension(c, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply && reply->present;
}

enum class Coverage { None, Partly, Whole };

Coverage coverageOf(const Rect& block, const Rect& screen) {
    // Width and height of the overlap. Blocks that merely touch an edge give 0 and count as None:
    // on a screen 7680 wide, a block starting at x 7680 yields 7680 - 7680 = 0.
    const int width = std::min(block.right(), screen.right()) - std::max(block.x, screen.x);
    const int height = std::min(block.bottom(), screen.bottom()) - std::max(block.y, screen.y);
    if (width <= 0 || height <= 0) return Coverage::None;
    return screen.contains(block) ? Coverage::Whole : Coverage::Partly;
}

// The part of the screen the visible view shows, from `origin`.
Rect blockShownBy(const Rect& view, Point origin) {
    // Each screen pixel fills two view pixels, so an odd size rounds up: a view 301 wide needs 151
    // columns, the last one showing only half.
    return {origin.x, origin.y, (view.width + 1) / 2, (view.height + 1) / 2};
}

void expectNoXErrors(const std::string& output) {
    const std::vector<std::string> errors = xErrorLines(output);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.size() << " X error line(s), first: " << errors.front();
}

} // namespace

TEST(WithoutSharedMemory, TheViewIsTheDoubledBlockBeforeAndAfterADrag) {
    RunOptions options;
    options.session.extraXvfbArgs = {"-extension", "MIT-SHM"};
    RunningQuorvel q(options);
    // Without this check a server that still offered the extension would let the test pass without
    // trying the other way of reading the screen.
    ASSERT_FALSE(hasExtension(q.x(), "MIT-SHM"));
    Comparison c = q.waitForViewOfBlock();
    EXPECT_TRUE(c.matches()) << c.describe();

    // Must be read before the drag: the wait below recognises the move by the frame differing from
    // this one.
    const Rect before = q.lensFrame();
    const Point grab = q.captionOf(q.lens);
    drag(q.session, grab, {grab.x + 260, grab.y + 170});
    ASSERT_TRUE(waitUntil([&] { return q.lensFrame() != before; }, kPatience));
    c = q.waitForViewOfBlock();
    EXPECT_TRUE(c.matches()) << c.describe() << "\nlens frame " << q.lensFrame();
    EXPECT_TRUE(sharedMemoryMappedBy(q.session.serverPid()).empty())
        << describe(sharedMemoryMappedBy(q.session.serverPid()));
    EXPECT_TRUE(segmentsOf(q.process->pid()).empty()) << describe(segmentsOf(q.process->pid()));
    EXPECT_TRUE(q.process->running()) << q.output();
    expectNoXErrors(q.output());
}

namespace {

struct Dpi {
    std::string name;
    Environment env;
    int xftDpi; // 0: the server's resources are left alone
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failures instead of
// the raw bytes.
void PrintTo(const Dpi& dpi, std::ostream* os) {
    *os << dpi.name;
}

// Becomes the suffix of the test's name, so the names must be unique and hold only letters, digits
// and underscores.
std::string dpiName(const ::testing::TestParamInfo<Dpi>& info) {
    return info.param.name;
}

} // namespace

class HighDpi : public ::testing::TestWithParam<Dpi> {};

// Every form is laid out in pixels, so a scaled desktop must not move, grow or blur
// anything: the same places, the same menu bar, the block doubled exactly.
TEST_P(HighDpi, WindowsMenuBarAndViewAreAsAtNinetySixDpi) {
    const Dpi& dpi = GetParam();
    const RunningQuorvel plain;
    const Rect plainMain = clientRect(plain.x(), plain.main);

    const TempDir scripts;
    RunOptions options;
    options.env = dpi.env;
    // The resource has to be on this session's own server before the program connects, hence a
    // script that merges it first. The exec then replaces the shell, so the process started is the
    // program itself.
    if (dpi.xftDpi)
        options.binary = writeScript(scripts.path(), "with-dpi",
                                     "echo 'Xft.dpi: " + std::to_string(dpi.xftDpi) +
                                         "' | xrdb -merge\nexec " + shellQuoted(QUORVEL_BINARY));
    const RunningQuorvel q(options);
    if (dpi.xftDpi) {
        const std::string resources = q.session.run({"xrdb", "-query"}).out;
        // xrdb prints a tab after the colon. If the merge had not taken effect, the run would be
        // at the ordinary dpi and prove nothing.
        ASSERT_NE(resources.find("Xft.dpi:\t" + std::to_string(dpi.xftDpi)), std::string::npos)
            << resources;
    }

    const Rect main = clientRect(q.x(), q.main);
    reportFigure("menu bar height at 96 dpi", plainMain.height - kViewClientHeight, "px");
    reportFigure("menu bar height here", main.height - kViewClientHeight, "px");
    EXPECT_EQ(q.lensClientArea(), (Rect{358, 36, 49, 43}));
    EXPECT_EQ(main, plainMain) << "the menu bar or the main window changed size";
    EXPECT_EQ(q.centralArea(), (Rect{27, 59, 306, 299}));
    const Comparison c = q.waitForViewOfBlock();
    EXPECT_TRUE(c.matches()) << c.describe();
    // A match over few pixels would say little, so more than 290 * 250 = 72500 must have been
    // compared.
    EXPECT_GT(c.checked, 290u * 250u);
}

// Scaling comes from Qt's environment alone, from the server's resource alone, then from both
// together.
INSTANTIATE_TEST_SUITE_P(Desktops, HighDpi,
                         ::testing::Values(Dpi{"QtScaleFactor2", {{"QT_SCALE_FACTOR", "2"}}, 0},
                                           Dpi{"XftDpi192", {}, 192},
                                           Dpi{"XftDpi192AndEveryQtScaling",
                                               {{"QT_SCALE_FACTOR", "2"},
                                                {"QT_SCREEN_SCALE_FACTORS", "2"},
                                                {"QT_ENABLE_HIGHDPI_SCALING", "1"},
                                                {"QT_AUTO_SCREEN_SCALE_FACTOR", "1"}},
                                               192}),
                         dpiName);

// An 8K screen, the lens pushed as far as the window manager lets it go: whatever of the
// block lies off the screen shows black, the rest the screen, and the view keeps up.
TEST(LargeScreen, TheViewShowsWhatIsOnTheScreenAndBlackBeyondItsEdges) {
    RunOptions options;
    options.session.width = 7680;
    options.session.height = 4320;
    RunningQuorvel q(options);
    const Comparison first = q.waitForViewOfBlock();
    ASSERT_TRUE(first.matches()) << first.describe();
    // out of the way of a block at the top-left corner
    moveWindow(q.session, q.main, {2000, 1500});
    ASSERT_TRUE(waitUntil([&] { return clientRect(q.x(), q.main).x == 2000; }, kPatience));

    struct Place {
        const char* name;
        Point lens; // asked for the lens's client area
        Coverage coverage;
    };
    // These are requests, which the window manager may alter. (-300, -300) expects Whole because
    // the lens is kept on the screen; the same request in the test without a window manager
    // expects None.
    const Place places[] = {
        {"partly beyond the right edge", {7600, 2000}, Coverage::Partly},
        {"partly beyond the bottom edge", {3000, 4230}, Coverage::Partly},
        {"partly beyond the bottom-right corner", {7600, 4230}, Coverage::Partly},
        {"wholly beyond the right edge", {7700, 2000}, Coverage::None},
        {"wholly beyond the bottom-right corner", {7700, 4400}, Coverage::None},
        {"at the top-left corner", {-300, -300}, Coverage::Whole},
        {"back in the middle", {3800, 2100}, Coverage::Whole},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        moveWindow(q.session, q.lens, place.lens);
        const Rect block = blockShownBy(q.visibleView(), q.blockOrigin());
        // Checks where the block really ended up, so that a placement changed by the window
        // manager cannot quietly test another case.
        ASSERT_EQ(coverageOf(block, q.session.screenRect()), place.coverage)
            << "the window manager put the lens frame at " << q.lensFrame() << ", block " << block;
        const Comparison c = q.waitForViewOfBlock();
        EXPECT_TRUE(c.matches()) << c.describe() << "\nblock " << block;
    }
    EXPECT_TRUE(q.process->running()) << q.output();
    expectNoXErrors(q.output());
}

// Without a window manager nothing keeps the lens on the screen, so the block can begin
// above and left of it, where the read has to start part-way into the buffer.
TEST(NoWindowManager, ABlockStartingOffTheTopLeftShowsBlackThere) {
    XSessionOptions bare;
    bare.windowManager = false;
    XSession session(bare);
    Process app = session.launch({QUORVEL_BINARY});
    xcb_connection_t* x = session.connection();
    // The two titles differ only by the leading space, which marks the lens.
    const auto lens = waitForClient(x, " Quorvel");
    const auto main = waitForClient(x, "Quorvel");
    ASSERT_TRUE(lens && main) << app.stderrText();
    ASSERT_TRUE(waitUntil([&] { return isViewable(x, *lens) && isViewable(x, *main); }, kPatience));
    // Keeps the main window off the blocks: with a 49 by 43 lens and a 306 by 299 view, the last
    // place's block ends near (402, 493).
    moveWindow(session, *main, {700, 500});
    ASSERT_TRUE(waitUntil([&] { return clientRect(x, *main).x == 700; }, kPatience));

    // Read after the move has landed and reused for all places, so the main window must stay put
    // from here on.
    const Rect view = unframedView(x, *main);
    const Rect screen = session.screenRect();
    const PixelFormat format = rootPixelFormat(x);
    // Reads the root afresh on each call, so it can be polled until the view has caught up.
    const auto compareView = [&](Point origin) {
        return compare(readRoot(x, view), doubledBlock(view, origin, screen, format));
    };

    struct Place {
        const char* name;
        Point lens;
        Coverage coverage;
    };
    // With an unframed 49 by 43 lens, (-100, -80) puts the block's origin at (-51, -37), so its
    // first 51 columns and 37 rows are off the screen.
    const Place places[] = {
        {"wholly above and left", {-300, -300}, Coverage::None},
        {"partly above and left", {-100, -80}, Coverage::Partly},
        {"partly left", {-90, 400}, Coverage::Partly},
        {"partly above", {300, -70}, Coverage::Partly},
        {"on the screen", {200, 300}, Coverage::Whole},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        moveWindow(session, *lens, place.lens);
        ASSERT_TRUE(
            waitUntil([&] { return clientRect(x, *lens).topLeft() == place.lens; }, kPatience));
        const Rect frame = frameRect(x, *lens);
        // The block begins at the bottom-right corner of the lens frame.
        const Point origin{frame.right(), frame.bottom()};
        ASSERT_EQ(coverageOf(blockShownBy(view, origin), screen), place.coverage);
        Comparison c;
        // The result is not needed: c keeps the last comparison, which the check below reports if
        // time ran out.
        waitUntil([&] { return (c = compareView(origin)).matches(); }, kPatience);
        EXPECT_TRUE(c.matches()) << c.describe() << "\nblock origin " << origin;
    }
    EXPECT_TRUE(app.running()) << app.stderrText();
    expectNoXErrors(app.stderrText() + app.stdoutText());
    app.terminate(kPatience);
}

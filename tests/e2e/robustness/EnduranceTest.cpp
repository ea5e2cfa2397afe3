#include "Probes.h"
#include "RunningQuorvel.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

using namespace quorvel::e2e;

namespace {

// A place for the lens's client area, different from the one before it, that keeps the
// block on the screen and clear of the main window at its start place.
Point lensPlace(int i) {
    return {650 + (i * 41) % 250, 100 + (i * 29) % 400};
}

} // namespace

// A burst far faster than a hand: the window manager applies every request in turn and the
// program sees some of them; once the burst ends it must settle on where things are.
TEST(RapidUse, AThousandResizesAndAThousandMovesThenTheViewSettles) {
    RunningQuorvel q;
    const Comparison first = q.waitForViewOfBlock();
    ASSERT_TRUE(first.matches()) << first.describe();
    const std::string main = std::to_string(q.main);
    const std::string lens = std::to_string(q.lens);
    constexpr int kEach = 1000;
    constexpr int kPerCall = 100; // pairs of commands per xdotool run
    const int lastWidth = 640;    // the main window's client area at the end
    const int lastHeight = 380;
    const Point lastPlace = lensPlace(kEach - 1);

    const auto start = std::chrono::steady_clock::now();
    for (int from = 0; from < kEach; from += kPerCall) {
        std::vector<std::string> commands;
        for (int i = from; i < from + kPerCall; ++i) {
            const bool final = i == kEach - 1;
            const int width = final ? lastWidth : 200 + (i * 37) % 360;
            const int height = final ? lastHeight : 150 + (i * 53) % 300;
            const Point place = lensPlace(i);
            commands.insert(commands.end(),
                            {"windowsize", main, std::to_string(width), std::to_string(height),
                             "windowmove", lens, std::to_string(place.x), std::to_string(place.y)});
        }
        xdotool(q.session, commands);
    }
    reportFigure("2000 resizes and moves took", millisecondsSince(start), "ms");
    ASSERT_TRUE(q.process->running()) << q.output();

    const auto settling = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitUntil(
        [&] {
            const Rect client = clientRect(q.x(), q.main);
            return client.width == lastWidth && client.height == lastHeight &&
                   clientRect(q.x(), q.lens).topLeft() == lastPlace;
        },
        30s))
        << "main " << clientRect(q.x(), q.main) << ", lens " << clientRect(q.x(), q.lens);
    const Comparison c = q.waitForViewOfBlock(30s);
    reportFigure("settling after the burst took", millisecondsSince(settling), "ms");
    EXPECT_TRUE(c.matches()) << c.describe() << "\nblock origin " << q.blockOrigin();
    EXPECT_GE(c.area.width, lastWidth - 8) << "the view did not take the last size";
    // the picture's image and at most the reader's own memory, for a block across an edge;
    // every image a resize replaced is let go of
    const auto shared = sharedMemoryMappedBy(q.session.serverPid());
    EXPECT_EQ(countNamed(shared, "quorvel-picture"), 1u) << describe(shared);
    EXPECT_LE(shared.size(), 2u) << describe(shared);
    EXPECT_TRUE(xErrorLines(q.output()).empty()) << q.output();
}

// Ten thousand captures, each one seen on the screen before the next move, so none of them
// is folded into another. What the program holds must not grow with them.
TEST(LongRun, TenThousandCapturesWithoutGrowth) {
    RunOptions options;
    // a sanitized build would otherwise hold on to freed memory, which is not growth
    options.env = withSanitizerOptions("quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
    RunningQuorvel q(options);
    const Comparison first = q.waitForViewOfBlock();
    ASSERT_TRUE(first.matches()) << first.describe();
    const pid_t program = q.process->pid();
    xcb_connection_t* x = q.x();
    const Rect view = q.visibleView();
    const Point lens0 = clientRect(x, q.lens).topLeft();
    const Point origin0 = q.blockOrigin();

    // The request xdotool windowmove sends, from the harness's own connection: ten thousand
    // xdotool runs would take longer than the captures themselves.
    const auto moveLens = [&](Point to) {
        const uint32_t values[] = {static_cast<uint32_t>(to.x), static_cast<uint32_t>(to.y)};
        xcb_configure_window(x, q.lens, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        xcb_flush(x);
    };
    // The view's first and last pixels, so the whole of a new picture is up.
    const Point far{view.right() - 1, view.bottom() - 1};
    const Point farSource{(far.x - view.x) / 2, (far.y - view.y) / 2};
    const auto shows = [&](Point origin) {
        return readRoot(x, {view.x, view.y, 1, 1}).at(0, 0) == patternPixel(origin.x, origin.y) &&
               readRoot(x, {far.x, far.y, 1, 1}).at(0, 0) ==
                   patternPixel(origin.x + farSource.x, origin.y + farSource.y);
    };

    constexpr int kWarmUp = 500;
    constexpr int kCaptures = 10000;
    long residentAfterWarmUp = 0;
    int descriptorsAfterWarmUp = 0;
    const pid_t server = q.session.serverPid();
    std::size_t mostShared = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kWarmUp + kCaptures; ++i) {
        const Point place = lensPlace(i);
        moveLens(place);
        const Point origin = origin0 + (place - lens0);
        ASSERT_TRUE(waitUntil([&] { return shows(origin); }, kPatience))
            << "capture " << i << " of the block at " << origin << " never showed; the lens's client "
            << "is at " << clientRect(x, q.lens) << " (moved to " << place << "), the view against "
            << "the block beyond it now: " << q.compareView(q.blockOrigin()).describe();
        if (i == kWarmUp - 1) {
            residentAfterWarmUp = residentKiB(program);
            descriptorsAfterWarmUp = openDescriptors(program);
        }
        if (i % 1000 == 0) mostShared = std::max(mostShared, sharedMemoryMappedBy(server).size());
    }
    const double took = millisecondsSince(start);
    const long growth = residentKiB(program) - residentAfterWarmUp;
    const int descriptors = openDescriptors(program);
    mostShared = std::max(mostShared, sharedMemoryMappedBy(server).size());
    reportFigure("captures after the warm-up", kCaptures, "");
    reportFigure("time per capture, as seen on the screen", took / (kWarmUp + kCaptures), "ms");
    reportFigure("resident memory after warm-up", static_cast<double>(residentAfterWarmUp), "KiB");
    reportFigure("resident memory growth", static_cast<double>(growth), "KiB");
    reportFigure("open descriptors after warm-up", descriptorsAfterWarmUp, "");
    reportFigure("open descriptors at the end", descriptors, "");
    EXPECT_LT(growth, 4 * 1024) << "resident memory grew with the captures";
    EXPECT_LE(std::abs(descriptors - descriptorsAfterWarmUp), 2);
    EXPECT_EQ(mostShared, 1u) << "the picture's own memory serves every read";

    q.activate(q.main);
    key(q.session, "alt+F4");
    ASSERT_TRUE(q.process->waitEnded(kPatience)) << q.output();
    EXPECT_TRUE(segmentsOf(program).empty()) << describe(segmentsOf(program));
    EXPECT_EQ(q.process->waitExit(kPatience), 0) << q.output();
    EXPECT_TRUE(waitUntil([&] { return sharedMemoryMappedBy(server).empty(); }, kPatience))
        << describe(sharedMemoryMappedBy(server));
}

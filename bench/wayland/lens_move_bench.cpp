// From a lens move to the new block in the view, on a headless GNOME Wayland
// desktop (run inside tests/e2e/wayland/gnome-session.sh by bench/wayland/run.sh):
// the lens is moved to a fresh place each time, and the view is read back out of
// the main window until it shows, doubled, the pattern beyond the lens's new
// corner. The reference is the move itself: until the compositor reports the lens
// at its new place. Every view pixel comes through the portal's stream, so the
// figure holds the compositor's frame after the move as well as the program's work.
// Usage: bench_wayland_lens_move QUORVEL MOVES

#include "WaylandDesktop.h"

#include "harness/Process.h"
#include "harness/RootPattern.h"
#include "harness/Wait.h"
#include "harness/Windows.h"
#include "support/Stats.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

using namespace quorvel::e2e;
using namespace quorvel::e2e::wayland;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kBound = std::chrono::seconds(2);

double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

void moveClient(xcb_connection_t* c, xcb_window_t w, Point to) {
    const std::uint32_t xy[] = {std::uint32_t(to.x), std::uint32_t(to.y)};
    xcb_configure_window(c, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, xy);
    xcb_flush(c);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_wayland_lens_move QUORVEL MOVES\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    try {
        const int moves = std::stoi(argv[2]);
        Connection x = connectTo(env("DISPLAY"));
        const std::vector<Rect> monitors = monitorsOfSession();
        const PatternWindow pattern(x.get(), monitors.at(0));
        Process quorvel({argv[1]}, {{"QT_QPA_PLATFORM", "xcb"}});
        const auto found = waitForMagnifier(x.get(), std::chrono::seconds(30));
        if (!found) throw std::runtime_error("the magnifier did not appear: " + quorvel.stderrText());
        const Magnifier m = *found;
        if (!waitForMatch([&] { return compareView(x.get(), m, monitors); }, kPatience).matches())
            throw std::runtime_error("the first view is not the block");

        const Rect screen = monitors[0];
        const Rect mainWindow = outerOf(x.get(), m.main);
        const Rect keepOff{mainWindow.x - 40, mainWindow.y - 40, mainWindow.width + 80,
                           mainWindow.height + 80};
        std::mt19937 random(20261220);
        std::uniform_int_distribution<int> xs(0, screen.width - 1);
        std::uniform_int_distribution<int> ys(0, screen.height - 1);
        std::uniform_int_distribution<int> rest(20, 120); // long enough for the timers to sleep
        std::vector<double> toView, toFrame, polls;
        int missed = 0;
        for (int i = 0; i < moves; ++i) {
            const Rect lens = outerOf(x.get(), m.lens);
            const Rect v = viewOf(x.get(), m);
            // a place where neither the lens nor its block touches the main window
            // and the block stays on the monitor
            Point to{};
            for (;;) {
                to = {xs(random), ys(random)};
                const Rect moved{to.x, to.y, lens.width, lens.height};
                const Rect block{to.x + lens.width, to.y + lens.height, v.width / 2 + 1,
                                 v.height / 2 + 1};
                if (to != Point{lens.x, lens.y} && block.right() < screen.right() &&
                    block.bottom() < screen.bottom() && !overlaps(moved, keepOff) &&
                    !overlaps(block, keepOff))
                    break;
            }
            const Point before = blockOriginOf(x.get(), m);
            const auto sent = Clock::now();
            moveClient(x.get(), m.lens, to);
            std::optional<Clock::time_point> framed, shown;
            waitUntil(
                [&] {
                    if (!framed && blockOriginOf(x.get(), m) != before) framed = Clock::now();
                    if (!framed) return false;
                    const auto start = Clock::now();
                    const bool exact = compareView(x.get(), m, monitors).matches();
                    polls.push_back(msBetween(start, Clock::now()));
                    if (exact) shown = Clock::now();
                    return exact;
                },
                kBound);
            if (!shown || !framed) {
                ++missed;
                toView.push_back(msBetween(sent, Clock::now()));
            } else {
                toView.push_back(msBetween(sent, *shown));
                toFrame.push_back(msBetween(sent, *framed));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(rest(random)));
        }
        for (const double p : {50.0, 90.0, 99.0}) {
            const std::string suffix = "_p" + std::to_string(int(p)) + "_ms";
            bench::result("wl_move_view" + suffix, bench::percentile(toView, p));
            bench::result("wl_move_frame" + suffix, bench::percentile(toFrame, p));
        }
        bench::result("wl_move_poll_median_ms", bench::median(polls));
        bench::result("wl_move_count", double(moves));
        bench::result("wl_move_missed", double(missed));
        quorvel.terminate(std::chrono::seconds(5));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_wayland_lens_move: %s\n", e.what());
        return 1;
    }
}

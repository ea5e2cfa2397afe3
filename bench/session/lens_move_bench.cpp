// From a lens move to the new block on the screen: the lens is moved through the
// window manager to a fresh place each time, and another client reads the view
// back off the screen until it shows, doubled, the root beyond the lens's new
// corner. The reference is the move itself: until the frame stands at its new place.
#include "session/FrameMove.h"
#include "session/MagnifierOnScreen.h"
#include "session/WaitForPicture.h"
#include "support/Child.h"
#include "support/Stats.h"

#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

namespace {

using namespace std::chrono_literals;
using bench::Clock;

// Far enough right that neither the lens nor its block touches the main window,
// and the block stays on a 1920x1200 screen.
constexpr int kLeftMost = 400;
constexpr int kRightMost = 1600;
constexpr int kTopMost = 10;
constexpr int kBottomMost = 950;
constexpr auto kPatience = 2s;
constexpr auto kPause = 200us;

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lens_move_bench QUORVEL MOVES\n");
        return 2;
    }
    try {
        const bench::Connection c;
        const int moves = std::stoi(argv[2]);
        bench::Child quorvel({argv[1]});
        bench::MagnifierOnScreen screen(c, quorvel.pid());
        bench::waitForFirstPicture(screen);
        std::this_thread::sleep_for(1s);
        std::mt19937 random(20240601);
        std::uniform_int_distribution<int> xs(kLeftMost, kRightMost);
        std::uniform_int_distribution<int> ys(kTopMost, kBottomMost);
        std::uniform_int_distribution<int> rest(20, 120); // long enough for the timers to sleep
        std::vector<double> toPixels;
        std::vector<double> toFrame;
        int missed = 0;
        int misplaced = 0;
        for (int i = 0; i < moves; ++i) {
            const auto before = screen.lensFrame();
            if (!before) throw std::runtime_error("the lens is gone");
            int x = xs(random);
            int y = ys(random);
            if (x == before->x && y == before->y) ++x;
            bench::moveFrame(c, screen.lens(), x, y);
            const auto sent = Clock::now();
            std::optional<Clock::time_point> framed;
            std::optional<bench::Box> now;
            const auto shown = bench::pollUntil(
                [&] {
                    now = screen.lensFrame();
                    if (!now || *now == *before) return false;
                    if (!framed) framed = Clock::now();
                    return screen.showsBlockBeyond(*now);
                },
                kPatience, kPause);
            if (now && (now->x != x || now->y != y)) ++misplaced;
            if (!shown || !framed) {
                ++missed;
                toPixels.push_back(bench::millisecondsSince(sent, Clock::now()));
            } else {
                toPixels.push_back(bench::millisecondsSince(sent, *shown));
                toFrame.push_back(bench::millisecondsSince(sent, *framed));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(rest(random)));
        }
        for (const double p : {50.0, 90.0, 99.0}) {
            const std::string suffix = "_p" + std::to_string(int(p)) + "_ms";
            bench::result("move_pixels" + suffix, bench::percentile(toPixels, p));
            bench::result("move_frame" + suffix, bench::percentile(toFrame, p));
        }
        bench::result("move_count", double(moves));
        bench::result("move_missed", double(missed));
        bench::result("move_misplaced", double(misplaced));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lens_move_bench: %s\n", e.what());
        return 1;
    }
}

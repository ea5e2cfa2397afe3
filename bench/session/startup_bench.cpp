// Start-up of the magnifier (exec to its first doubled picture on the screen) and
// its peak resident size, beside a bare Qt window with a menu bar (exec to its
// window painted on the screen), alternating the two so drift hits both alike.
#include "session/Clients.h"
#include "session/MagnifierOnScreen.h"
#include "session/Polling.h"
#include "support/Child.h"
#include "support/Pattern.h"
#include "support/ProcStats.h"
#include "support/ShmImage.h"
#include "support/Stats.h"

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using namespace std::chrono_literals;
using bench::Clock;

constexpr std::uint32_t kBareFill = 0x3C6E9A; // bare_window paints its client area so
constexpr auto kPatience = 30s;
constexpr auto kPause = 1ms;
constexpr auto kSettle = 500ms; // the peak includes what start-up touched just after

struct Start {
    double ms = 0;
    double peakMiB = 0;
    double mappedMs = 0; // when the (main) window was first on the screen, for the log
    double lensMs = 0;
};

double peakMiB(bench::Child& child) {
    const auto hwm = bench::peakResidentKiB(child.pid());
    const double maxrss = double(child.stop().ru_maxrss);
    return double(hwm.value_or(long(maxrss))) / 1024.0;
}

Start magnifier(const bench::Connection& c, const std::string& program) {
    bench::Child child({program});
    bench::MagnifierOnScreen screen(c, child.pid());
    Start s;
    const auto since = [&] { return bench::millisecondsSince(child.started(), Clock::now()); };
    const auto shown = bench::pollUntil(
        [&] {
            // One walk of the manager's list a poll, as for the bare window: the times logged
            // come from the look that finds the windows.
            const bool located = screen.locate();
            if (s.mappedMs == 0 && screen.mainSeen()) s.mappedMs = since();
            if (s.lensMs == 0 && screen.lensSeen()) s.lensMs = since();
            if (!located) return false;
            return screen.showsBlockBeyondLens();
        },
        kPatience, kPause);
    if (!shown) throw std::runtime_error("the magnifier never showed its picture");
    s.ms = bench::millisecondsSince(child.started(), *shown);
    std::this_thread::sleep_for(kSettle);
    s.peakMiB = peakMiB(child);
    return s;
}

bool painted(bench::ShmImage& shm, const bench::Box& client) {
    const std::uint32_t* pixels = shm.read(client);
    if (!pixels) return false;
    // The lower part of the client area is the central widget, below any menu bar.
    for (int y = client.height - 40; y < client.height - 8; ++y)
        for (int x = 8; x < client.width - 8; ++x)
            if ((pixels[std::size_t(y) * std::size_t(client.width) + std::size_t(x)] &
                 bench::kRgbMask) != kBareFill)
                return false;
    return true;
}

Start bare(const bench::Connection& c, bench::ShmImage& shm, const std::string& program) {
    bench::Child child({program});
    Start s;
    std::optional<xcb_window_t> window;
    const auto shown = bench::pollUntil(
        [&] {
            // Looked up until found, then kept, as the magnifier's windows are.
            if (!window) window = bench::findClient(c, child.pid(), "Bare Qt window");
            if (!window) return false;
            if (s.mappedMs == 0)
                s.mappedMs = bench::millisecondsSince(child.started(), Clock::now());
            const auto client = bench::rootBox(c, *window);
            return client && client->x >= 0 && client->y >= 0 && client->height > 48 &&
                   painted(shm, *client);
        },
        kPatience, kPause);
    if (!shown) throw std::runtime_error("the bare window never showed");
    s.ms = bench::millisecondsSince(child.started(), *shown);
    std::this_thread::sleep_for(kSettle);
    s.peakMiB = peakMiB(child);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: startup_bench QUORVEL BARE_WINDOW ROUNDS\n");
        return 2;
    }
    try {
        const bench::Connection c;
        bench::ShmImage shm(c,
                            std::size_t(c.screen().width_in_pixels) * c.screen().height_in_pixels);
        const int rounds = std::stoi(argv[3]);
        std::vector<double> qMs, qMiB, bMs, bMiB;
        for (int round = 0; round <= rounds; ++round) { // round 0 warms the caches, unrecorded
            Start q;
            Start b;
            if (round % 2 == 0) {
                q = magnifier(c, argv[1]);
                b = bare(c, shm, argv[2]);
            } else {
                b = bare(c, shm, argv[2]);
                q = magnifier(c, argv[1]);
            }
            std::fprintf(
                stderr,
                "start-up round %d: quorvel mapped %.1f ms, lens %.1f ms, picture %.1f ms, "
                "%.1f MiB; bare mapped %.1f ms, painted %.1f ms, %.1f MiB\n",
                round, q.mappedMs, q.lensMs, q.ms, q.peakMiB, b.mappedMs, b.ms, b.peakMiB);
            if (round == 0) continue;
            qMs.push_back(q.ms);
            qMiB.push_back(q.peakMiB);
            bMs.push_back(b.ms);
            bMiB.push_back(b.peakMiB);
        }
        bench::result("startup_quorvel_ms", bench::median(qMs));
        bench::result("startup_bare_ms", bench::median(bMs));
        bench::result("rss_quorvel_mib", bench::median(qMiB));
        bench::result("rss_bare_mib", bench::median(bMiB));
        bench::result("startup_rounds", double(rounds));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "startup_bench: %s\n", e.what());
        return 1;
    }
}

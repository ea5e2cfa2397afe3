// CPU used at rest: the magnifier, after start-up has settled and with nothing
// moving, beside a bare Qt program running the same three timers with empty slots,
// both measured over the same seconds; the X server's share of those seconds too.
#include "session/Clients.h"
#include "session/MagnifierOnScreen.h"
#include "session/WaitForPicture.h"
#include "support/Child.h"
#include "support/ProcStats.h"
#include "support/Stats.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

using namespace std::chrono_literals;

struct Sample {
    double scheduled = 0; // nanosecond counts of the scheduler
    double ticks = 0;     // utime + stime
};

Sample sample(pid_t pid) {
    const auto s = bench::cpuSeconds(pid);
    const auto t = bench::cpuSecondsFromTicks(pid);
    if (!s || !t) throw std::runtime_error("process " + std::to_string(pid) + " is gone");
    return {*s, *t};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: idle_bench QUORVEL IDLE_TIMERS XSERVER_PID SECONDS\n");
        return 2;
    }
    try {
        const bench::Connection c;
        const auto server = pid_t(std::stoi(argv[3]));
        const double seconds = std::stod(argv[4]);
        bench::Child quorvel({argv[1]});
        bench::Child timers({argv[2]});
        bench::MagnifierOnScreen screen(c, quorvel.pid());
        bench::waitForFirstPicture(screen);
        if (!bench::pollUntil([&] { return bench::findClient(c, timers.pid(), "Bare Qt timers"); },
                              30s, 1ms))
            throw std::runtime_error("the bare timer program never showed its window");
        std::this_thread::sleep_for(3s); // start-up settles; from here on we stay off the server
        const auto start = bench::Clock::now();
        const Sample q0 = sample(quorvel.pid());
        const Sample t0 = sample(timers.pid());
        const Sample x0 = sample(server);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const Sample q1 = sample(quorvel.pid());
        const Sample t1 = sample(timers.pid());
        const Sample x1 = sample(server);
        const double wall = bench::millisecondsSince(start, bench::Clock::now()) / 1000.0;
        const auto percent = [wall](double a, double b) { return (b - a) / wall * 100.0; };
        bench::result("idle_seconds", wall);
        bench::result("idle_quorvel_pct", percent(q0.scheduled, q1.scheduled));
        bench::result("idle_quorvel_ticks_pct", percent(q0.ticks, q1.ticks));
        bench::result("idle_timers_pct", percent(t0.scheduled, t1.scheduled));
        bench::result("idle_timers_ticks_pct", percent(t0.ticks, t1.ticks));
        bench::result("idle_xserver_pct", percent(x0.scheduled, x1.scheduled));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "idle_bench: %s\n", e.what());
        return 1;
    }
}

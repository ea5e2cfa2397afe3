// The capture tick of the magnifier, run in this process on the current display at
// the default layout and at a large view, beside what the same capture costs at
// the least (MIT-SHM GetImage and a plain doubling loop), through a plain GetImage,
// and through the toolkit's grabWindow and drawImage; then the allocations a tick
// makes once warm.
#include "capture/AllocCount.h"
#include "capture/References.h"
#include "capture/Rounds.h"
#include "capture/RunningProgram.h"
#include "support/Stats.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kWarmTicks = 100;
constexpr int kCountedTicks = 1000;

template <typename Body> bench::alloc::Counts countAllocations(Body body) {
    for (int i = 0; i < kWarmTicks; ++i)
        body();
    bench::alloc::start();
    for (int i = 0; i < kCountedTicks; ++i)
        body();
    return bench::alloc::stop();
}

void report(const std::string& key, const bench::alloc::Counts& counts) {
    bench::result(key + "_new", double(counts.news));
    bench::result(key + "_malloc", double(counts.mallocs));
    bench::result(key + "_other_threads", double(counts.otherThreads));
}

// How the paths are timed; each can be set on the command line as --name=value.
struct Settings {
    int rounds = 101;
    int warmUpRounds = 5;
    long blockMicroseconds = 20000;
    // A round's block taken in turns of 1 ms, so a move of the load between cores falls
    // on every path of the round alike. The large layout's images (6 MB a path) outgrow
    // a core's cache: taken in turns they would be timed refilling it from the other
    // paths' images each time, so they keep one turn a round and are timed warm.
    int slices = 20;     // --slices
    int largeSlices = 1; // --large_slices
    bool countAllocations = true; // --no_alloc_count leaves it out, for profiling the paths
    std::string only;             // --only=tick: that path alone, for profiling it
    bool series = false;          // --series: every round's figures too, in the rounds' order
};

void printSeries(const std::string& key, const std::vector<double>& values) {
    std::fprintf(stderr, "SERIES %s", key.c_str());
    for (const double v : values)
        std::fprintf(stderr, " %.1f", v);
    std::fprintf(stderr, "\n");
}

struct Paths {
    bench::RunningProgram& program;
    bench::FloorPath& floor;
    bench::FloorPath& sharedFloor;
    bench::PlainPath& plain;
    bench::GrabPath& grab;
};

void measure(const std::string& layout, Paths& p, const Settings& settings, int slices) {
    const bench::Block b = p.program.block();
    std::fprintf(stderr, "%s: block %dx%d at (%d,%d), view %dx%d, MIT-SHM %s\n", layout.c_str(),
                 b.bufferWidth, b.bufferHeight, b.x, b.y, b.viewWidth, b.viewHeight,
                 p.program.usesSharedMemory() ? "yes" : "no");
    bench::result(layout + "_buffer_w", b.bufferWidth);
    bench::result(layout + "_buffer_h", b.bufferHeight);
    bench::result(layout + "_view_w", b.viewWidth);
    bench::result(layout + "_view_h", b.viewHeight);
    bench::result(layout + "_shm", p.program.usesSharedMemory() ? 1 : 0);

    bench::Rounds rounds;
    const auto add = [&](const char* name, std::function<void()> body) {
        if (settings.only.empty() || settings.only == name) rounds.add(name, std::move(body));
    };
    add("tick", [&p] { p.program.tick(); });
    add("tick+repaint", [&p] {
        p.program.tick();
        bench::RunningProgram::deliverEvents();
    });
    add("floor", [&p, b] { p.floor.run(b); });
    add("read", [&p, b] { p.program.readBlock(b); });
    add("floor_read", [&p, b] { p.floor.read(b); });
    add("floor_qt_connection", [&p, b] { p.sharedFloor.run(b); });
    add("get_image", [&p, b] { p.plain.run(b); });
    add("grab", [&p, b] { p.grab.run(b); });
    const long paintsBefore = p.program.viewPaints();
    rounds.run(settings.rounds, settings.warmUpRounds,
               std::chrono::microseconds(settings.blockMicroseconds), slices,
               [&p] { p.program.awaitServer(); });
    std::fprintf(stderr, "%s: %d rounds, %ld repaints of the view\n", layout.c_str(),
                 settings.rounds, p.program.viewPaints() - paintsBefore);
    for (const char* name : {"tick", "tick+repaint", "floor", "floor_qt_connection", "get_image",
                             "grab", "read", "floor_read"})
        if (const auto us = rounds.time(name)) {
            std::fprintf(stderr, "%s/%s: median %.1f us, quartiles %.1f-%.1f\n", name,
                         layout.c_str(), us->median, us->lowerQuartile, us->upperQuartile);
            bench::result(layout + "_" + name + "_us", us->median);
            if (settings.series) printSeries(layout + "/" + name, rounds.series(name));
        }
    // Each ratio is taken round by round (the same load for both), then its median.
    const struct {
        const char* key;
        const char* name;
        const char* reference;
    } ratios[] = {{"tick_per_floor", "tick", "floor"},
                  {"grab_per_tick", "grab", "tick"},
                  {"tick_per_get_image", "tick", "get_image"},
                  {"floor_qt_per_floor", "floor_qt_connection", "floor"},
                  {"repaint_per_floor", "tick+repaint", "floor"},
                  {"read_per_floor_read", "read", "floor_read"}};
    for (const auto& r : ratios)
        if (const auto spread = rounds.ratio(r.name, r.reference)) {
            const std::string key = layout + "_" + r.key;
            bench::result(key, spread->median);
            bench::result(key + "_p25", spread->lowerQuartile);
            bench::result(key + "_p75", spread->upperQuartile);
            bench::result(key + "_least", spread->least);
            bench::result(key + "_most", spread->most);
        }

    if (!settings.countAllocations) return;
    bench::result(layout + "_alloc_ticks", kCountedTicks);
    report(layout + "_alloc", countAllocations([&p] { p.program.tick(); }));
    // What xcb itself allocates for one GetImage and its reply, on either connection.
    report(layout + "_floor_alloc", countAllocations([&p, b] { p.floor.run(b); }));
    report(layout + "_floor_qt_alloc", countAllocations([&p, b] { p.sharedFloor.run(b); }));
}

} // namespace

int main(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](const char* name) -> std::optional<long> {
            const std::string prefix = std::string("--") + name + "=";
            if (arg.rfind(prefix, 0) != 0) return std::nullopt;
            return std::stol(arg.substr(prefix.size()));
        };
        if (arg == "--no_alloc_count") settings.countAllocations = false;
        if (arg == "--series") settings.series = true;
        if (arg.rfind("--only=", 0) == 0) settings.only = arg.substr(7);
        if (const auto rounds = value("rounds")) settings.rounds = int(*rounds);
        if (const auto warmUp = value("warm_up_rounds")) settings.warmUpRounds = int(*warmUp);
        if (const auto block = value("block_us")) settings.blockMicroseconds = *block;
        if (const auto slices = value("slices")) settings.slices = int(*slices);
        if (const auto slices = value("large_slices")) settings.largeSlices = int(*slices);
    }
    int count = argc;
    try {
        bench::RunningProgram program(count, argv);
        program.start();
        const bench::Connection connection;
        bench::FloorPath floor(connection);
        bench::FloorPath sharedFloor(program.connection(), connection.screen());
        bench::PlainPath plain(connection);
        bench::GrabPath grab;
        Paths paths{program, floor, sharedFloor, plain, grab};
        measure("default", paths, settings, settings.slices);
        program.resizeViewTo(1200, 1000);
        measure("large", paths, settings, settings.largeSlices);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "capture_bench: %s\n", e.what());
        return 1;
    }
}

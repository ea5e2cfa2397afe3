// The capture tick of the magnifier, run in this process on the current display at
// the default layout and at a large view, beside what the same capture costs at
// the least (MIT-SHM GetImage and a plain doubling loop), through a plain GetImage,
// and through the toolkit's grabWindow and drawImage; then the allocations a tick
// makes once warm.
#include "capture/AllocCount.h"
#include "capture/MedianReporter.h"
#include "capture/References.h"
#include "capture/RunningProgram.h"
#include "support/Stats.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kWarmTicks = 100;
constexpr int kCountedTicks = 1000;

template <typename Body> void add(const std::string& name, Body body) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [body](benchmark::State& state) {
                                     for (auto _ : state)
                                         body();
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime() // the X server's share of the work happens in another process
        ->MinWarmUpTime(0.05);
}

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

struct Paths {
    bench::RunningProgram& program;
    bench::FloorPath& floor;
    bench::FloorPath& sharedFloor;
    bench::PlainPath& plain;
    bench::GrabPath& grab;
};

// Set by --no_alloc_count, for profiling the benchmarks alone.
bool countAllocationsToo = true;

void measure(const std::string& layout, Paths& p, bench::MedianReporter& reporter) {
    const bench::Block b = p.program.block();
    std::fprintf(stderr, "%s: block %dx%d at (%d,%d), view %dx%d, MIT-SHM %s\n", layout.c_str(),
                 b.bufferWidth, b.bufferHeight, b.x, b.y, b.viewWidth, b.viewHeight,
                 p.program.usesSharedMemory() ? "yes" : "no");
    bench::result(layout + "_buffer_w", b.bufferWidth);
    bench::result(layout + "_buffer_h", b.bufferHeight);
    bench::result(layout + "_view_w", b.viewWidth);
    bench::result(layout + "_view_h", b.viewHeight);
    bench::result(layout + "_shm", p.program.usesSharedMemory() ? 1 : 0);

    benchmark::ClearRegisteredBenchmarks();
    add("tick/" + layout, [&p] { p.program.tick(); });
    add("tick+repaint/" + layout, [&p] {
        p.program.tick();
        bench::RunningProgram::deliverEvents();
    });
    add("floor/" + layout, [&p, b] { p.floor.run(b); });
    add("read/" + layout, [&p, b] { p.program.readBlock(b); });
    add("floor_read/" + layout, [&p, b] { p.floor.read(b); });
    add("floor_qt_connection/" + layout, [&p, b] { p.sharedFloor.run(b); });
    add("get_image/" + layout, [&p, b] { p.plain.run(b); });
    add("grab/" + layout, [&p, b] { p.grab.run(b); });
    const long paintsBefore = p.program.viewPaints();
    const std::size_t runs = benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fprintf(stderr, "%s: %zu benchmarks, %ld repaints of the view\n", layout.c_str(), runs,
                 p.program.viewPaints() - paintsBefore);
    for (const char* name : {"tick", "tick+repaint", "floor", "floor_qt_connection", "get_image",
                             "grab", "read", "floor_read"})
        if (const auto us = reporter.time(std::string(name) + "/" + layout))
            bench::result(layout + "_" + name + "_us", us->median);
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
        if (const auto spread = reporter.ratio(std::string(r.name) + "/" + layout,
                                               std::string(r.reference) + "/" + layout)) {
            const std::string key = layout + "_" + r.key;
            bench::result(key, spread->median);
            bench::result(key + "_least", spread->least);
            bench::result(key + "_most", spread->most);
        }

    if (!countAllocationsToo) return;
    bench::result(layout + "_alloc_ticks", kCountedTicks);
    report(layout + "_alloc", countAllocations([&p] { p.program.tick(); }));
    // What xcb itself allocates for one GetImage and its reply, on either connection.
    report(layout + "_floor_alloc", countAllocations([&p, b] { p.floor.run(b); }));
    report(layout + "_floor_qt_alloc", countAllocations([&p, b] { p.sharedFloor.run(b); }));
}

} // namespace

int main(int argc, char** argv) {
    // Defaults for the table; flags given on the command line come later and win.
    std::vector<char*> args{argv[0]};
    std::string repetitions = "--benchmark_repetitions=41";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string minTime = "--benchmark_min_time=0.04";
    for (std::string* flag : {&repetitions, &interleave, &minTime})
        args.push_back(flag->data());
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    for (int i = 1; i < count; ++i)
        if (std::string(args[std::size_t(i)]) == "--no_alloc_count") countAllocationsToo = false;
    try {
        bench::RunningProgram program(count, args.data());
        program.start();
        const bench::Connection connection;
        bench::FloorPath floor(connection);
        bench::FloorPath sharedFloor(program.connection(), connection.screen());
        bench::PlainPath plain(connection);
        bench::GrabPath grab;
        Paths paths{program, floor, sharedFloor, plain, grab};
        bench::MedianReporter reporter;
        measure("default", paths, reporter);
        program.resizeViewTo(1200, 1000);
        measure("large", paths, reporter);
        benchmark::Shutdown();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "capture_bench: %s\n", e.what());
        return 1;
    }
}

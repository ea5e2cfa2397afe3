/*
 * Times competing paths in interleaved slices and keeps one figure per path and round. run() first
 * sizes each path's slice, then plays the warm-up and the kept rounds through runRound(); time(),
 * series() and ratio() read what was kept. Paths have to be added before run(), since one added
 * later has no rounds to report.
 */
#include "capture/Rounds.h"

#include "support/Stats.h"

#include <algorithm>
#include <numeric>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

std::optional<Spread> spreadOf(const std::vector<double>& samples) {
    if (samples.empty()) return std::nullopt;
    const auto [least, most] = std::minmax_element(samples.begin(), samples.end());
    return Spread{median(samples), percentile(samples, 25), percentile(samples, 75), *least, *most};
}

} // namespace

void Rounds::add(std::string name, std::function<void()> body) {
    paths_.push_back({std::move(name), std::move(body), 1, {}});
}

// The clock is read once on each side of the whole slice, so its cost is shared by all the
// iterations.
double Rounds::timeSlice(const Path& path) {
    const auto start = Clock::now();
    for (long i = 0; i < path.iterations; ++i)
        path.body();
    const std::chrono::duration<double, std::micro> took = Clock::now() - start;
    return took.count();
}

// Doubles the slice until it is at least a tenth of the length asked for, then scales it.
void Rounds::size(Path& path, std::chrono::microseconds slice) {
    const double wanted = double(slice.count());
    path.iterations = 1;
    for (;;) {
        const double took = timeSlice(path);
        // With 1000 µs wanted, trials of 1, 2, 4 and 8 iterations stop at the first that takes 100
        // µs or more. If 8 take 125 µs, the slice becomes 1000 * 8 / 125 = 64. The lower bound of
        // 1 keeps a body slower than the whole slice running.
        if (took * 10 >= wanted) {
            path.iterations = std::max(1L, long(wanted * double(path.iterations) / took));
            return;
        }
        path.iterations *= 2;
    }
}

void Rounds::run(int rounds, int warmUpRounds, std::chrono::microseconds block, int slices,
                 const std::function<void()>& settle) {
    // `block` is divided by this below, so it must not be 0.
    slices = std::max(1, slices);
    for (Path& path : paths_) {
        // Figures of an earlier run() are dropped, so that two runs never mix.
        path.rounds.clear();
        settle();
        size(path, block / slices);
    }
    for (int round = 0; round < warmUpRounds + rounds; ++round) {
        const std::vector<Took> took = runRound(slices, settle);
        if (round < warmUpRounds) continue;
        // The round's whole time over its whole count: 20 slices of 64 iterations that took 20480
        // µs give 16 µs per iteration.
        for (std::size_t i = 0; i < paths_.size(); ++i)
            paths_[i].rounds.push_back(took[i].microseconds / double(took[i].iterations));
    }
}

// Each path's time over the round's slices, in the order the paths were added.
std::vector<Rounds::Took> Rounds::runRound(int slices, const std::function<void()>& settle) {
    std::vector<std::size_t> order(paths_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::vector<Took> took(paths_.size());
    for (int slice = 0; slice < slices; ++slice) {
        // Only the order of turns is shuffled; `took` stays indexed by path, which lets run()
        // match it to `paths_`.
        std::shuffle(order.begin(), order.end(), shuffle_);
        for (const std::size_t i : order) {
            settle();
            took[i].microseconds += timeSlice(paths_[i]);
            took[i].iterations += paths_[i].iterations;
        }
    }
    return took;
}

// The first path of that name wins. The pointer goes into `paths_`, so a later add() can
// invalidate it.
const Rounds::Path* Rounds::find(const std::string& name) const {
    const auto it = std::find_if(paths_.begin(), paths_.end(),
                                 [&](const Path& p) { return p.name == name; });
    return it == paths_.end() ? nullptr : &*it;
}

std::optional<Spread> Rounds::time(const std::string& name) const {
    const Path* path = find(name);
    return path ? spreadOf(path->rounds) : std::nullopt;
}

std::vector<double> Rounds::series(const std::string& name) const {
    const Path* path = find(name);
    return path ? path->rounds : std::vector<double>{};
}

std::optional<Spread> Rounds::ratio(const std::string& name, const std::string& reference) const {
    const Path* a = find(name);
    const Path* b = find(reference);
    if (!a || !b) return std::nullopt;
    std::vector<double> samples;
    // Index i is the same round in both paths, as run() appends one figure to each path per round.
    // The shorter length covers a path added since the last run, which has none.
    for (std::size_t i = 0; i < std::min(a->rounds.size(), b->rounds.size()); ++i)
        if (b->rounds[i] > 0) samples.push_back(a->rounds[i] / b->rounds[i]);
    return spreadOf(samples);
}

} // namespace bench

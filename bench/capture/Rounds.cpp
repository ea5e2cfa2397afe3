#include "capture/Rounds.h"

#include "support/Stats.h"

#include <algorithm>
#include <random>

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

double Rounds::timeBlock(Path& path) {
    const auto start = Clock::now();
    for (long i = 0; i < path.iterations; ++i)
        path.body();
    const std::chrono::duration<double, std::micro> took = Clock::now() - start;
    return took.count() / double(path.iterations);
}

// Doubles the block until it is at least a tenth of the length asked for, then scales it.
void Rounds::size(Path& path, std::chrono::microseconds block) {
    const double wanted = double(block.count());
    path.iterations = 1;
    for (;;) {
        const double each = timeBlock(path);
        const double took = each * double(path.iterations);
        if (took * 10 >= wanted) {
            path.iterations = std::max(1L, long(wanted / each));
            return;
        }
        path.iterations *= 2;
    }
}

void Rounds::run(int rounds, int warmUpRounds, std::chrono::microseconds block) {
    for (Path& path : paths_) {
        path.rounds.clear();
        size(path, block);
    }
    std::vector<Path*> order;
    for (Path& path : paths_)
        order.push_back(&path);
    std::mt19937 shuffle(std::random_device{}());
    for (int round = 0; round < warmUpRounds + rounds; ++round) {
        std::shuffle(order.begin(), order.end(), shuffle);
        for (Path* path : order) {
            const double each = timeBlock(*path);
            if (round >= warmUpRounds) path->rounds.push_back(each);
        }
    }
}

const Rounds::Path* Rounds::find(const std::string& name) const {
    const auto it = std::find_if(paths_.begin(), paths_.end(),
                                 [&](const Path& p) { return p.name == name; });
    return it == paths_.end() ? nullptr : &*it;
}

std::optional<Spread> Rounds::time(const std::string& name) const {
    const Path* path = find(name);
    return path ? spreadOf(path->rounds) : std::nullopt;
}

std::optional<Spread> Rounds::ratio(const std::string& name, const std::string& reference) const {
    const Path* a = find(name);
    const Path* b = find(reference);
    if (!a || !b) return std::nullopt;
    std::vector<double> samples;
    for (std::size_t i = 0; i < std::min(a->rounds.size(), b->rounds.size()); ++i)
        if (b->rounds[i] > 0) samples.push_back(a->rounds[i] / b->rounds[i]);
    return spreadOf(samples);
}

} // namespace bench

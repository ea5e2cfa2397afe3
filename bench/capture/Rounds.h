#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace bench {

// The spread of one figure over the rounds: its median, quartiles, least and greatest.
struct Spread {
    double median = 0;
    double lowerQuartile = 0;
    double upperQuartile = 0;
    double least = 0;
    double most = 0;
};

// Paths timed in rounds. A round gives every path about `block` of iterations (sized
// once, after a warm-up), cut into `slices` runs of equal length that take turns: each
// slice runs every path once, in an order shuffled afresh. So two paths' times from
// the same round were taken interleaved, a slice apart at most, under the same load:
// where the scheduler moves the X server, the program or the load between cores every
// few milliseconds, each path of the round sees each placement for as long as the
// others do, and their ratio, taken round by round, cancels what the machine did.
class Rounds {
public:
    void add(std::string name, std::function<void()> body);
    // Warm-up rounds are run the same way and dropped. `settle`, untimed, runs before
    // every slice: what a path left the X server to do is then not charged to the next.
    void run(int rounds, int warmUpRounds, std::chrono::microseconds block, int slices = 1,
             const std::function<void()>& settle = [] {});

    // Microseconds per iteration over the rounds; none for a path not added.
    [[nodiscard]] std::optional<Spread> time(const std::string& name) const;
    // Microseconds per iteration, round after round; empty for a path not added.
    [[nodiscard]] std::vector<double> series(const std::string& name) const;
    // `name`'s time over `reference`'s, round by round.
    [[nodiscard]] std::optional<Spread> ratio(const std::string& name,
                                              const std::string& reference) const;

private:
    struct Path {
        std::string name;
        std::function<void()> body;
        long iterations = 1; // in one slice
        std::vector<double> rounds; // µs per iteration
    };
    struct Took {
        double microseconds = 0;
        long iterations = 0;
    };
    [[nodiscard]] const Path* find(const std::string& name) const;
    static void size(Path& path, std::chrono::microseconds slice);
    // The microseconds one slice of `path` took.
    static double timeSlice(const Path& path);
    [[nodiscard]] std::vector<Took> runRound(int slices, const std::function<void()>& settle);

    std::vector<Path> paths_;
    std::mt19937 shuffle_{std::random_device{}()};
};

} // namespace bench

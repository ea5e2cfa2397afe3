#pragma once

#include <chrono>
#include <functional>
#include <optional>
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

// Paths timed in rounds. Each round runs every path once, in an order shuffled afresh,
// as one block of iterations about `block` long (sized once, after a warm-up), so two
// paths' times from the same round were taken milliseconds apart under the same load
// and their ratio, taken round by round, cancels what the machine did meanwhile.
class Rounds {
public:
    void add(std::string name, std::function<void()> body);
    // Warm-up rounds are run the same way and dropped.
    void run(int rounds, int warmUpRounds, std::chrono::microseconds block);

    // Microseconds per iteration over the rounds; none for a path not added.
    [[nodiscard]] std::optional<Spread> time(const std::string& name) const;
    // `name`'s time over `reference`'s, round by round.
    [[nodiscard]] std::optional<Spread> ratio(const std::string& name,
                                              const std::string& reference) const;

private:
    struct Path {
        std::string name;
        std::function<void()> body;
        long iterations = 1;
        std::vector<double> rounds; // µs per iteration
    };
    [[nodiscard]] const Path* find(const std::string& name) const;
    static void size(Path& path, std::chrono::microseconds block);
    static double timeBlock(Path& path);

    std::vector<Path> paths_;
};

} // namespace bench

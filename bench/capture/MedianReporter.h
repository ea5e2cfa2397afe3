#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// The spread of one figure over the rounds: its median, least and greatest.
struct Spread {
    double median = 0;
    double least = 0;
    double most = 0;
};

// The console output with the aggregates only, and every repetition's time kept for
// the table. With random interleaving each repetition is one round in which every
// benchmark ran once, so two benchmarks' times of the same round were taken under
// the same load, and their ratio round by round is steadier than a ratio of medians.
class MedianReporter final : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(OO_None) {} // plain text: the log is read, not watched

    void ReportRuns(const std::vector<Run>& runs) override;
    // In the benchmark's time unit, over the rounds; none when it did not run.
    [[nodiscard]] std::optional<Spread> time(const std::string& name) const;
    // `name`'s time over `reference`'s in each round both ran.
    [[nodiscard]] std::optional<Spread> ratio(const std::string& name,
                                              const std::string& reference) const;

private:
    std::map<std::string, std::map<long, double>> rounds_; // by repetition
};

} // namespace bench

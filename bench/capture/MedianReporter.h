#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>

namespace bench {

// The console output as usual, and the median of each benchmark's repetitions kept
// for the table.
class MedianReporter final : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(OO_None) {} // plain text: the log is read, not watched

    void ReportRuns(const std::vector<Run>& runs) override;
    // In the benchmark's time unit; none when the benchmark did not run.
    [[nodiscard]] std::optional<double> median(const std::string& name) const;

private:
    std::map<std::string, double> medians_;
};

} // namespace bench

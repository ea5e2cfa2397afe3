/*
 * Gathers the time of each repetition from Google Benchmark and condenses the times into spreads
 * on request. ReportRuns() fills the table as results arrive; time() and ratio() read it
 * afterwards and give nothing when no sample is left.
 */
#include "capture/MedianReporter.h"

#include "support/Stats.h"

#include <algorithm>

namespace bench {

namespace {

std::optional<Spread> spreadOf(const std::vector<double>& samples) {
    if (samples.empty()) return std::nullopt;
    const auto [least, most] = std::minmax_element(samples.begin(), samples.end());
    return Spread{median(samples), *least, *most};
}

} // namespace

void MedianReporter::ReportRuns(const std::vector<Run>& runs) {
    std::vector<Run> aggregates;
    for (const Run& run : runs) {
        // A repetition that failed is not stored, so one benchmark may lack a round that another
        // has.
        if (run.run_type == Run::RT_Aggregate)
            aggregates.push_back(run);
        else if (!run.error_occurred)
            rounds_[run.run_name.function_name][long(run.repetition_index)] =
                run.GetAdjustedRealTime();
    }
    if (!aggregates.empty()) ConsoleReporter::ReportRuns(aggregates);
}

std::optional<Spread> MedianReporter::time(const std::string& name) const {
    const auto it = rounds_.find(name);
    if (it == rounds_.end()) return std::nullopt;
    std::vector<double> samples;
    for (const auto& [round, us] : it->second)
        samples.push_back(us);
    return spreadOf(samples);
}

std::optional<Spread> MedianReporter::ratio(const std::string& name,
                                            const std::string& reference) const {
    const auto a = rounds_.find(name);
    const auto b = rounds_.find(reference);
    if (a == rounds_.end() || b == rounds_.end()) return std::nullopt;
    std::vector<double> samples;
    // Rounds are paired by repetition number, not by position, so a round missing on either side
    // is skipped, as is a reference time of 0. Times of 30 and 20 in round 4 give the sample 1.5.
    for (const auto& [round, us] : a->second)
        if (const auto other = b->second.find(round); other != b->second.end() && other->second > 0)
            samples.push_back(us / other->second);
    return spreadOf(samples);
}

} // namespace bench

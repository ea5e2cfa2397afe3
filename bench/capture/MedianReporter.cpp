#include "capture/MedianReporter.h"

namespace bench {

void MedianReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs)
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
}

std::optional<double> MedianReporter::median(const std::string& name) const {
    const auto it = medians_.find(name);
    if (it == medians_.end()) return std::nullopt;
    return it->second;
}

} // namespace bench

#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

namespace bench {

// Nearest-rank percentile (p in 0..100); 0 for no samples.
[[nodiscard]] inline double percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = std::size_t(std::ceil(p / 100.0 * double(samples.size())));
    return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

[[nodiscard]] inline double median(std::vector<double> samples) {
    return percentile(std::move(samples), 50);
}

// One figure for bench/run.sh, which builds the table from these lines.
inline void result(std::string_view key, double value) {
    std::printf("RESULT %.*s %.6g\n", int(key.size()), key.data(), value);
    std::fflush(stdout);
}

} // namespace bench

#pragma once

#include <chrono>
#include <optional>
#include <thread>

namespace bench {

using Clock = std::chrono::steady_clock;

[[nodiscard]] inline double millisecondsSince(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Asks `done` again and again, with a short pause so the X server is not flooded,
// until it holds or `bound` has passed; returns the moment it first held.
template <typename Done>
[[nodiscard]] std::optional<Clock::time_point> pollUntil(Done done, Clock::duration bound,
                                                         Clock::duration pause) {
    const auto deadline = Clock::now() + bound;
    while (Clock::now() < deadline) {
        if (done()) return Clock::now();
        std::this_thread::sleep_for(pause);
    }
    return std::nullopt;
}

} // namespace bench

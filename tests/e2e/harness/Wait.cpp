/*
 * Polls a condition every 3 ms until it holds or the bound runs out, checking once more after the
 * deadline.
 */
#include "harness/Wait.h"

#include <thread>

namespace quorvel::e2e {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(3ms);
    }
    return true;
}

} // namespace quorvel::e2e

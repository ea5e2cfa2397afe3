#pragma once

#include <chrono>
#include <functional>

namespace quorvel::e2e {

using namespace std::chrono_literals;

// Every wait in the end-to-end tests goes through here: a condition with an upper bound, never a
// fixed sleep, so a fast machine is not slowed down and a loaded one (parallel ctest on two cores)
// only has to meet the bound.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound);

// The default bound for "this should happen promptly"; generous because it only costs time when a
// test is failing anyway.
inline constexpr std::chrono::milliseconds kPatience = 10s;

} // namespace quorvel::e2e

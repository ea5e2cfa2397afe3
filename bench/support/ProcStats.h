#pragma once

#include <optional>
#include <sys/types.h>

namespace bench {

// CPU time a process has used so far, in seconds: the scheduler's nanosecond
// counts summed over its threads (the 10 ms ticks of /proc/PID/stat are too coarse
// for a program that should hardly run at all).
[[nodiscard]] std::optional<double> cpuSeconds(pid_t pid);
// The same from utime + stime of /proc/PID/stat, as a cross-check.
[[nodiscard]] std::optional<double> cpuSecondsFromTicks(pid_t pid);
// The peak resident set so far (VmHWM), in KiB.
[[nodiscard]] std::optional<long> peakResidentKiB(pid_t pid);

} // namespace bench

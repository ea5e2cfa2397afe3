/*
 * Reads a process's CPU time and peak memory from /proc as text. Each function opens its file
 * afresh, so two calls around an interval give the use within it, and gives nullopt when the
 * figure cannot be found, as for a process that has gone.
 */
#include "support/ProcStats.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace bench {

std::optional<double> cpuSeconds(pid_t pid) {
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    double total = 0;
    bool any = false;
    // With ec a missing directory gives an empty loop instead of an exception, and any stays
    // false.
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long runNs = 0;
        if (in >> runNs) {
            total += double(runNs) * 1e-9;
            any = true;
        }
    }
    if (!any) return std::nullopt;
    return total;
}

std::optional<double> cpuSecondsFromTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    // The command name may hold spaces; the fields after it are fixed.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    // i follows the field numbers of proc's stat: the pid and name are cut off, so the first field
    // read is number 3.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

std::optional<long> peakResidentKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (in >> key) {
        if (key == "VmHWM:") {
            long kib = 0;
            if (in >> kib) return kib;
            return std::nullopt;
        }
        // Skips the rest of the line, so that the next word read is again a key.
        in.ignore(4096, '\n');
    }
    return std::nullopt;
}

} // namespace bench

#pragma once

#include "harness/Fd.h"

#include <chrono>
#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quorvel::e2e {

// Variables to set in a child's environment on top of this process's own.
using Environment = std::map<std::string, std::string>;

// How waitExit() reports a death by signal, so it can never be confused with an exit code.
constexpr int killedBy(int signal) {
    return -signal;
}

// A child program in its own process group. Its stdout and stderr go to anonymous in-memory files,
// so a chatty child can never block on a full pipe and its output is still there after it died
// (for failure messages). It also dies with the test process, so a crashed test leaks no X server.
class Process {
public:
    explicit Process(std::vector<std::string> args, const Environment& extraEnv = {});
    Process(Process&& other) noexcept;
    Process& operator=(Process&&) = delete;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    pid_t pid() const { return pid_; }
    const std::vector<std::string>& args() const { return args_; }

    // Whether it is still running; reaps it if not.
    bool running();
    // Exit code, or killedBy(signal); empty if it is still running after `bound`.
    std::optional<int> waitExit(std::chrono::milliseconds bound);
    // Waits, as waitExit does, for it to end, but leaves it unreaped: until waitExit reaps it its
    // pid stays its own, so what the kernel still lists under that pid (shared-memory segments
    // it created or last used) is its doing, not a newer process's that was given the pid.
    bool waitEnded(std::chrono::milliseconds bound);
    // Signals the whole process group, so helpers the child started go too.
    void kill(int signal = SIGKILL);
    // SIGTERM, and SIGKILL if that was not enough within `bound`.
    std::optional<int> terminate(std::chrono::milliseconds bound);

    std::string stdoutText() const;
    std::string stderrText() const;

private:
    bool reap(int flags);

    std::vector<std::string> args_;
    pid_t pid_ = -1;
    std::optional<int> status_;
    Fd out_;
    Fd err_;
};

struct CommandResult {
    std::optional<int> exitCode; // empty: still running after the bound, so it was killed
    std::string out;
    std::string err;
    bool ok() const { return exitCode == 0; }
};

// Runs a short-lived tool (xprop, xclip, xdotool, ...) to completion, stdin from /dev/null.
CommandResult run(std::vector<std::string> args, std::chrono::milliseconds bound,
                  const Environment& extraEnv = {});

} // namespace quorvel::e2e

#pragma once

#include <chrono>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

namespace bench {

// A program we started; it is ended (TERM, then KILL) when this goes out of scope,
// so no run of a benchmark leaves a process behind, however it fails.
class Child {
public:
    explicit Child(const std::vector<std::string>& argv); // throws std::runtime_error
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    [[nodiscard]] pid_t pid() const { return pid_; }
    [[nodiscard]] std::chrono::steady_clock::time_point started() const { return started_; }
    // Ends the program and returns what it used over its whole life (ru_maxrss is its
    // peak resident size in KiB). Later calls return the same figures.
    const rusage& stop();

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    rusage usage_{};
    std::chrono::steady_clock::time_point started_;
};

} // namespace bench

/*
 * Starts a program and ends it: the constructor spawns it and notes the time, stop() reaps it and
 * keeps its usage, and the destructor calls stop() in case nobody has.
 */
#include "support/Child.h"

#include <csignal>
#include <cstring>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace bench {

Child::Child(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawn finds the end of the list by this null; it also takes args[0] as a path, without
    // searching PATH.
    args.push_back(nullptr);
    started_ = std::chrono::steady_clock::now(); // the clock starts before the exec
    const int error = posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), environ);
    if (error != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
}

Child::~Child() {
    stop();
}

const rusage& Child::stop() {
    // Once reaped, the pid may belong to another process, so it must not be signalled again.
    if (reaped_) return usage_;
    kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Zero means still running.
    while (wait4(pid_, &status, WNOHANG, &usage_) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            wait4(pid_, &status, 0, &usage_);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reaped_ = true;
    return usage_;
}

} // namespace bench

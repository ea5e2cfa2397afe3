#pragma once

// What the robustness tests look at besides the screen: the program's footprint in the
// kernel (shared memory, resident memory, descriptors), the files it touches, and figures
// worth keeping for the record.

#include "harness/Harness.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quorvel::e2e {

struct SharedSegment {
    long id = 0;
    pid_t creator = 0;
    pid_t lastUser = 0;
    long attached = 0;
};

// The System V shared-memory segments on the machine that `pid` created or last attached
// or detached. Other tests run in parallel, so only a process's own segments say anything;
// a pid is its only while its process runs or is held unreaped (Process::waitEnded): on a
// busy machine a reaped one soon names another test's process. A segment left by an earlier
// process with the same pid, made and last used before this one started, is not counted.
std::vector<SharedSegment> segmentsOf(pid_t pid);
std::string describe(const std::vector<SharedSegment>& segments);

// A memory file the program made to share with the X server, as one process maps it.
struct SharedMapping {
    std::string name; // "quorvel-picture", ...
    unsigned long inode = 0;
};

// The program's memory files that `pid` (the program, or the X server it shares them
// with) has mapped, one entry per file. Each test has an X server of its own, so what
// that server maps is this test's program's.
std::vector<SharedMapping> sharedMemoryMappedBy(pid_t pid);
std::string describe(const std::vector<SharedMapping>& mappings);
// How many of them are called `name`.
std::size_t countNamed(const std::vector<SharedMapping>& mappings, const std::string& name);

// VmRSS of a running process, in KiB.
long residentKiB(pid_t pid);
int openDescriptors(pid_t pid);

// A server killed outright leaves its lock file and socket behind; they are removed only
// while they still name `server`, which must not have been reaped yet (until then no other
// server can take the display over).
void removeLeftoversOf(const std::string& display, pid_t server);

std::string shellQuoted(const std::string& text);
// An executable /bin/sh script in `dir`.
std::filesystem::path writeScript(const std::filesystem::path& dir, const std::string& name,
                                  const std::string& body);

// Every entry under `root`, relative to it, sorted.
std::vector<std::string> entriesUnder(const std::filesystem::path& root);

// The calls in an `strace -f -e trace=%file` log that created, changed or removed something
// on disk, one "call path..." line each; devices and /proc do not count, /dev/shm does.
std::vector<std::string> fileChanges(const std::string& straceLog);

// Lines of the program's output that tell of an X protocol error.
std::vector<std::string> xErrorLines(const std::string& output);

// xdotool with one or more chained commands, then in step with the window manager; throws
// if xdotool fails.
void xdotool(const XSession& session, const std::vector<std::string>& commands);
// Asks for `w` at `to` the way a program does (XMoveWindow through xdotool): the window
// manager, if any, decides where it really goes.
void moveWindow(const XSession& session, xcb_window_t w, Point to);

// ASAN_OPTIONS as this process has them, plus `more`; only a sanitized build reads them.
Environment withSanitizerOptions(const std::string& more);

// Prints a figure for the record and keeps it in the test's XML report.
void reportFigure(const std::string& name, double value, const std::string& unit);
double millisecondsSince(std::chrono::steady_clock::time_point start);

} // namespace quorvel::e2e

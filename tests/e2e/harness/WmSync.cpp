#include "harness/WmSync.h"

#include "harness/Windows.h"
#include "harness/XSession.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quorvel::e2e {
namespace {

// An EWMH request a window manager answers by setting _NET_FRAME_EXTENTS on the (never mapped)
// window it names.
void requestFrameExtents(xcb_connection_t* c, xcb_window_t w) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = w;
    message.type = internAtom(c, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, rootOf(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

// A process of the group the manager leads, as /proc tells it.
struct Member {
    std::filesystem::path dir;
    std::string command; // "(name)"
    std::string state;   // R, S, D, ...
    std::string cpuTime; // user+system ticks
    int exitStatus = 0;  // as waitpid() will report it, once it has ended
};

std::vector<Member> membersOf(pid_t group) {
    std::vector<Member> members;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string state, skip, utime, stime;
        long ppid = 0, pgrp = 0;
        fields >> state >> ppid >> pgrp;
        if (pgrp != group) continue;
        for (int i = 0; i < 8; ++i)
            fields >> skip;
        fields >> utime >> stime;
        std::string last;
        while (fields >> skip)
            last = skip;
        const auto open = line.find('(');
        members.push_back({entry.path(), line.substr(open, line.rfind(')') + 1 - open), state,
                           utime + "+" + stime, std::atoi(last.c_str())});
    }
    return members;
}

// The CPU time and running state of every process in the group: what tells whether the manager
// is still working on something.
std::string groupActivity(pid_t group) {
    std::string activity;
    for (const Member& m : membersOf(group)) {
        if (m.state == "R") return "running";
        activity += m.dir.filename().string() + ":" + m.cpuTime + " ";
    }
    return activity;
}

// What each process of the group is doing, for the message when the manager does not answer.
std::string groupState(pid_t group) {
    std::string state;
    for (const Member& m : membersOf(group)) {
        std::string wchan;
        std::getline(std::ifstream(m.dir / "wchan"), wchan);
        state += " " + m.dir.filename().string() + " " + m.command + " " + m.state + " in " +
                 wchan + ", " + m.cpuTime + " ticks";
        if (m.state == "Z")
            state += WIFSIGNALED(m.exitStatus)
                         ? ", killed by signal " + std::to_string(WTERMSIG(m.exitStatus))
                         : ", exited with " + std::to_string(WEXITSTATUS(m.exitStatus));
        state += ";";
    }
    return state.empty() ? " none left" : state;
}

// For a manager that answers no question in order: it has caught up once none of its processes
// runs and their CPU time stands still across a short look.
bool waitForIdle(pid_t group, std::chrono::milliseconds bound) {
    std::string last = "running";
    return waitUntil(
        [&] {
            const std::string now = groupActivity(group);
            const bool still = now == last && now != "running";
            last = now;
            return still;
        },
        bound);
}

} // namespace

void syncWindowManager(const XSession& session, std::chrono::milliseconds bound) {
    if (!session.windowManagerPid()) return;
    if (!session.manager().answersFrameRequests) {
        if (!waitForIdle(*session.windowManagerPid(), bound))
            throw std::runtime_error("the window manager did not fall idle");
        return;
    }
    xcb_connection_t* c = session.connection();
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, rootOf(c), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // Asked again each second: mutter and openbox have left a request unanswered now and then
    // on a loaded machine, and a second one is answered at once.
    auto asked = std::chrono::steady_clock::now() - 1h;
    const bool answered = waitUntil(
        [&] {
            if (std::chrono::steady_clock::now() - asked >= 1s) {
                requestFrameExtents(c, w);
                asked = std::chrono::steady_clock::now();
            }
            return !cardinalProperty(c, w, "_NET_FRAME_EXTENTS").empty();
        },
        bound);
    xcb_destroy_window(c, w);
    xcb_flush(c);
    if (!answered)
        throw std::runtime_error("the window manager did not answer within " +
                                 std::to_string(bound.count()) + " ms; its processes:" +
                                 groupState(*session.windowManagerPid()) +
                                 "; its stderr:\n" + session.windowManagerStderr());
}

} // namespace quorvel::e2e

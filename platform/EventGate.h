#pragma once

#include "platform/Activity.h"
#include "platform/Event.h"

#include <set>
#include <string>

namespace platform {

// Every event of the program passes through here: once the program has ended no
// handler runs any more, and a failure that a handler does not catch itself (a
// Failure or any other exception) is written to stderr, once per handler and
// message, and the program carries on.
class EventGate {
public:
    // An event from outside the timers: it counts as activity.
    void deliver(const std::string& source, const Event& handler);
    // A timer tick: not activity by itself (SleepingTimers looks at what it changed).
    void deliverTick(const std::string& source, const Event& handler);
    void end() { ended_ = true; }
    [[nodiscard]] bool ended() const { return ended_; }

    Activity activity;

private:
    void run(const std::string& source, const Event& handler);
    void report(const std::string& source, const char* what) noexcept;
    bool ended_ = false;
    std::set<std::string> reported_;
};

} // namespace platform

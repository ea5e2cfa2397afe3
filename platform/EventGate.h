#pragma once

#include "platform/Event.h"

#include <set>
#include <string>

namespace platform {

// Every event of the program passes through here: once the program has ended no
// handler runs any more, and a failure that a handler does not catch itself is
// written to stderr (once per handler and message) and the program carries on.
class EventGate {
public:
    void deliver(const std::string& source, const Event& handler);
    void end() { ended_ = true; }
    [[nodiscard]] bool ended() const { return ended_; }

private:
    bool ended_ = false;
    std::set<std::string> reported_;
};

} // namespace platform

#include "platform/EventGate.h"

#include <cstdio>
#include <exception>

namespace platform {

void EventGate::deliver(const std::string& source, const Event& handler) {
    if (ended_) return;
    activity.changed();
    run(source, handler);
}

void EventGate::deliverTick(const std::string& source, const Event& handler) {
    if (ended_) return;
    run(source, handler);
}

void EventGate::run(const std::string& source, const Event& handler) {
    if (!handler) return;
    // Nothing may unwind into the toolkit's event loop: whatever a handler lets
    // through is reported and the program carries on with the next event.
    try {
        handler();
    } catch (const std::exception& failure) {
        report(source, failure.what());
    } catch (...) {
        report(source, "an exception of unknown type");
    }
}

// Out of memory, even the report may fail; then it says so in words that need none.
void EventGate::report(const std::string& source, const char* what) noexcept {
    try {
        std::string key = source + ": " + what;
        if (reported_.insert(key).second) std::fprintf(stderr, "quorvel: %s\n", key.c_str());
    } catch (...) {
        std::fputs("quorvel: a handler failed and there was no memory to say which\n", stderr);
    }
}

} // namespace platform

#include "platform/EventGate.h"

#include "platform/Failure.h"

#include <cstdio>

namespace platform {

void EventGate::deliver(const std::string& source, const Event& handler) {
    if (ended_) return;
    activity.changed();
    run(source, handler);
}

bool EventGate::deliverTick(const std::string& source, const Event& handler) {
    if (ended_) return false;
    const std::uint64_t before = activity.epoch();
    run(source, handler);
    return activity.epoch() == before;
}

void EventGate::run(const std::string& source, const Event& handler) {
    if (!handler) return;
    try {
        handler();
    } catch (const Failure& failure) {
        std::string key = source + ": " + failure.what();
        if (reported_.insert(key).second) std::fprintf(stderr, "quorvel: %s\n", key.c_str());
    }
}

} // namespace platform

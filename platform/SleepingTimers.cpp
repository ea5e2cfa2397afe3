#include "platform/SleepingTimers.h"

#include <algorithm>

namespace platform {

SleepingTimer::SleepingTimer(SleepingTimers& timers, const std::string& form, std::string name)
    : timers_(timers), name_(std::move(name)), source_(form + "." + name_ + "_Timer") {
    timers_.timers_.push_back(this);
}

SleepingTimer::~SleepingTimer() {
    std::erase(timers_.timers_, this);
}

void SleepingTimer::start() {
    running_ = true;
    asleep_ = false;
    startNative();
}

void SleepingTimer::stop() {
    running_ = false;
    asleep_ = false;
    stopNative();
}

void SleepingTimer::fired() {
    if (!running_ || asleep_ || timers_.gate_.ended()) return;
    const std::uint64_t before = timers_.gate_.activity.epoch();
    timers_.gate_.deliverTick(source_, Timer_);
    // the tick may have closed its own form, which stopped the timer
    if (running_ && timers_.sleepWhenIdle && timers_.gate_.activity.epoch() == before) fallAsleep();
}

void SleepingTimer::fallAsleep() {
    asleep_ = true;
    sleepNative();
}

// Only a running timer falls asleep and stop() clears the sleep, so a wake never
// starts the timer of a closed form.
void SleepingTimer::wake() {
    if (!asleep_) return;
    asleep_ = false;
    wakeNative();
}

SleepingTimers::SleepingTimers(EventGate& gate, Post post)
    : gate_(gate), post_(std::move(post)), wake_([this] { wakeAll(); }) {
    gate_.activity.onChange([this] { activityChanged(); });
}

void SleepingTimers::activityChanged() {
    if (wakePending_) return; // one wake serves every change before it runs
    wakePending_ = true;
    post_(wake_);
}

void SleepingTimers::wakeAll() {
    wakePending_ = false;
    for (SleepingTimer* t : timers_)
        t->wake();
}

} // namespace platform

#pragma once

#include "platform/Activity.h"
#include "platform/Controls.h"
#include "platform/EventGate.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

class SleepingTimers;

// A form's timer as the sleeping rule sees it. A backend derives its own timer from
// this one and plugs in only what its native timer does; when to tick, to sleep
// and to wake is decided here.
class SleepingTimer : public Timer {
public:
    SleepingTimer(SleepingTimers& timers, const std::string& form, std::string name);
    ~SleepingTimer() override;
    SleepingTimer(const SleepingTimer&) = delete;
    SleepingTimer& operator=(const SleepingTimer&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    // "Form1.Timer1_Timer", made once: a tick allocates nothing
    [[nodiscard]] const std::string& source() const { return source_; }
    [[nodiscard]] bool running() const { return running_; }
    [[nodiscard]] bool asleep() const { return asleep_; }

    // The form loaded: the timer ticks every Interval from now on.
    void start();
    // The form closed: no more ticks, and no wake starts it again.
    void stop();
    // Its native timer fired: the tick, through the event gate.
    void fired();

protected:
    virtual void startNative() = 0;
    virtual void stopNative() = 0;
    // Falling asleep and waking stop and start the native timer unless a backend's
    // clock does it otherwise.
    virtual void sleepNative() { stopNative(); }
    virtual void wakeNative() { startNative(); }

private:
    friend class SleepingTimers;
    void fallAsleep();
    void wake();

    SleepingTimers& timers_;
    std::string name_;
    std::string source_;
    bool running_ = false;
    bool asleep_ = false;
};

// The one home of the rule that keeps an idle program from waking up at all: a tick
// during which nothing counted as activity would find the same world at its next
// tick and do nothing again, so its timer sleeps until the next activity wakes it.
// What counts as activity (every event reaching the program, every change of the
// state the windows share) is counted in Activity; the backend feeds it its event
// sources.
class SleepingTimers {
public:
    // How the backend runs a wake: from its event loop, not from inside the event
    // that caused it. Qt's timers restarted while Qt is still dispatching an X event
    // (a clipboard request) have left the windows deaf to input.
    using Post = std::function<void(const std::function<void()>& wake)>;

    SleepingTimers(EventGate& gate, Post post);
    SleepingTimers(const SleepingTimers&) = delete;
    SleepingTimers& operator=(const SleepingTimers&) = delete;

    // Off, every tick is delivered: the reference that a sleeping run must equal.
    bool sleepWhenIdle = true;

private:
    friend class SleepingTimer;
    void activityChanged();
    void wakeAll();

    EventGate& gate_;
    Post post_;
    std::function<void()> wake_;
    bool wakePending_ = false;
    std::vector<SleepingTimer*> timers_;
};

} // namespace platform

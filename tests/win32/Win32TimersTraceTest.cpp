#include "RandomTrace.h"

#include "platform/win32/Win32Controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

using platform::win32::Win32Timer;
using trace::Desktop;

// One thread's message loop as Windows runs it for the program's timers, on the
// simulated clock: SetTimer sets a timer anew, its period at least USER_TIMER_MINIMUM;
// a due timer has one WM_TIMER waiting however late it is; posted messages (the
// engine's wake) go before every WM_TIMER; a WM_TIMER goes to the timer of its id as
// the form's window procedure hands it on.
class MessageLoop final : public platform::win32::WindowTimers {
public:
    void set(UINT_PTR id, UINT milliseconds) override {
        const long long period = std::max<long long>(milliseconds, USER_TIMER_MINIMUM);
        armed_[id] = {now_ + period, period};
    }
    void kill(UINT_PTR id) override { armed_.erase(id); }

    // The engine posts each wake to its hidden window; the loop runs it next.
    platform::SleepingTimers::Post post() {
        return [this](const std::function<void()>& wake) { posted_.push_back(wake); };
    }

    std::unique_ptr<platform::SleepingTimer> make(platform::SleepingTimers& timers,
                                                  const std::string& form,
                                                  const platform::TimerDesign& design) {
        auto timer = std::make_unique<Win32Timer>(timers, form, design, *this, nextId_++);
        byId_[timer->id()] = timer.get();
        return timer;
    }

    // One millisecond of the simulated desktop, then the messages it brought.
    void advance(sim::SimEngine& sim) {
        sim.advance(1);
        ++now_;
        while (!posted_.empty()) {
            const std::function<void()> wake = posted_.front();
            posted_.pop_front();
            wake();
        }
        for (UINT_PTR id = 1; id < nextId_; ++id) {
            const auto a = armed_.find(id);
            if (a == armed_.end() || a->second.due > now_) continue;
            a->second.due = now_ + a->second.period;
            Win32Timer& timer = *byId_.at(id);
            ++ticks;
            wokenAsleep += timer.asleep();
            timer.fired();
        }
    }

    long long ticks = 0;       // WM_TIMERs delivered
    long long wokenAsleep = 0; // of them, to a sleeping timer: a wake-up for nothing

private:
    struct Armed {
        long long due;
        long long period;
    };
    long long now_ = 0;
    UINT_PTR nextId_ = 1;
    std::map<UINT_PTR, Armed> armed_;
    std::map<UINT_PTR, Win32Timer*> byId_;
    std::deque<std::function<void()>> posted_;
};

// A program whose timers are this backend's, their SetTimer and KillTimer on the loop.
struct Win32Desktop {
    Win32Desktop()
        : run(true, [this](sim::SimEngine& engine) {
              engine.timerFactory = [this](auto& timers, const auto& form, const auto& design) {
                  return loop.make(timers, form, design);
              };
              engine.postWake = loop.post();
          }) {}
    MessageLoop loop;
    Desktop run;
};

// What a user could tell apart once both programs had time to answer the last change.
void expectSameSettledState(Desktop& a, Desktop& b) {
    trace::expectSameWorld(a, b);
    trace::expectSamePixels(a, b);
}

} // namespace

// The random traces on this backend's timer plumbing: SetTimer and KillTimer as the
// sleeping rule calls them, the wake posted to the message loop and ticking at once,
// WM_TIMERs at Windows' pace. These timers do not keep the beat of a timer that never
// slept (a woken one ticks at once, then every period from then), so the two programs
// are compared where both have had the time to answer: after a rest of a few periods.
TEST(Win32SleepingTimers, EndWhereEveryTickDeliveredEndsOnRandomTraces) {
    constexpr int kRestMs = 300; // three periods of the slowest timer
    long long literalTicks = 0, win32Ticks = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Desktop literal(false);
        Win32Desktop win32;
        std::mt19937 rngA(seed), rngB(seed), pace(seed * 7919u);
        const auto both = [&](int ms) {
            for (int i = 0; i < ms; ++i) {
                literal.sim.advance(1);
                win32.loop.advance(win32.run.sim);
            }
        };
        for (int step = 0; step < 60; ++step) {
            const int choice = int(pace() % 12);
            trace::act(rngA, literal, choice);
            trace::act(rngB, win32.run, choice);
            both(1 + int(pace() % 160));
            if (pace() % 3 != 0) continue; // another change before either has answered
            both(kRestMs);
            expectSameSettledState(literal, win32.run);
        }
        literalTicks += literal.sim.ticksDelivered;
        win32Ticks += win32.loop.ticks;
        EXPECT_EQ(win32.loop.wokenAsleep, 0); // a sleeping timer's SetTimer is killed
    }
    // Not a timing: only that the timers slept at all, or the comparison proved nothing.
    EXPECT_LT(win32Ticks * 4, literalTicks);
    std::printf("ticks delivered: every tick %lld, Win32 sleeping timers %lld\n", literalTicks,
                win32Ticks);
}

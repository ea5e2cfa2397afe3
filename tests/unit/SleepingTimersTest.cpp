#include "RandomTrace.h"

#include "platform/SleepingTimers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

using trace::Desktop;

// Everything a user or a later tick could tell apart, cheap enough for every ms.
void expectSameState(Desktop& a, Desktop& b) {
    trace::expectSameWorld(a, b);
    ASSERT_EQ(a.sim.simScreen().reads(), b.sim.simScreen().reads());
    ASSERT_EQ(a.form1().simPictureBox("Picture2").paints,
              b.form1().simPictureBox("Picture2").paints);
    ASSERT_EQ(a.form1().simPictureBox("Picture1").paints,
              b.form1().simPictureBox("Picture1").paints);
}

} // namespace

// Sleeping timers are an optimisation only: whatever happens, at every millisecond
// the program with them is indistinguishable from the one that delivers every tick.
TEST(SleepingTimers, BehaveExactlyAsEveryTickDeliveredOnRandomTraces) {
    long long literalTicks = 0, sleepingTicks = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Desktop literal(false), sleeping(true);
        std::mt19937 rngA(seed), rngB(seed), pace(seed * 7919u);
        for (int step = 0; step < 60; ++step) {
            const int choice = int(pace() % 12);
            trace::act(rngA, literal, choice);
            trace::act(rngB, sleeping, choice);
            const int ms = 1 + int(pace() % 160);
            for (int i = 0; i < ms; ++i) {
                literal.sim.advance(1);
                sleeping.sim.advance(1);
                expectSameState(literal, sleeping);
            }
            trace::expectSamePixels(literal, sleeping);
        }
        literalTicks += literal.sim.ticksDelivered;
        sleepingTicks += sleeping.sim.ticksDelivered;
    }
    // Not a timing: only that sleeping happened at all, or the comparison proved nothing.
    EXPECT_LT(sleepingTicks * 4, literalTicks);
    std::printf("ticks delivered: every tick %lld, sleeping timers %lld\n", literalTicks,
                sleepingTicks);
}

namespace {

// The rule on its own: a backend whose native timer only says whether it ticks, and
// whose event loop is a list of posted wakes the test runs when it likes.
class NativeFlag final : public platform::SleepingTimer {
public:
    using SleepingTimer::SleepingTimer;
    [[nodiscard]] int Interval() const override { return 1; }
    bool ticking = false;

protected:
    void startNative() override { ticking = true; }
    void stopNative() override { ticking = false; }
};

class SleepingTimerRule : public ::testing::Test {
protected:
    // Fires the native timer while it ticks, at most `bound` times; the ticks delivered.
    int fireWhileTicking(int bound) {
        int ticks = 0;
        timer.Timer_ = [&] { ++ticks, onTick(); };
        for (int i = 0; i < bound && timer.ticking; ++i)
            timer.fired();
        return ticks;
    }
    void runEventLoop() {
        auto pending = std::move(posted);
        posted.clear();
        for (const auto& wake : pending)
            wake();
    }

    platform::EventGate gate;
    std::vector<std::function<void()>> posted;
    platform::SleepingTimers timers{gate, [this](const auto& wake) { posted.push_back(wake); }};
    NativeFlag timer{timers, "Form1", "Timer1"};
    platform::Watched<int> shared{gate.activity};
    std::function<void()> onTick = [] {};
};

} // namespace

TEST_F(SleepingTimerRule, ATickThatCountedActivityKeepsItsTimerAwake) {
    int changesLeft = 3;
    onTick = [&] {
        if (changesLeft > 0) shared = changesLeft--;
    };
    timer.start();
    EXPECT_EQ(fireWhileTicking(100), 4); // three that changed something, one that did not
    EXPECT_TRUE(timer.asleep());
    EXPECT_FALSE(timer.ticking);
}

TEST_F(SleepingTimerRule, AChangeWakesTheTimerFromTheEventLoopOnlyAndOnceForMany) {
    timer.start();
    fireWhileTicking(100);
    ASSERT_FALSE(timer.ticking);
    shared = 1;
    gate.deliver("Form1.Form_Resize", [] {});
    shared = 2;
    EXPECT_FALSE(timer.ticking); // not from inside the event that woke it
    EXPECT_EQ(posted.size(), 1u);
    runEventLoop();
    EXPECT_TRUE(timer.ticking);
    EXPECT_FALSE(timer.asleep());
    EXPECT_EQ(fireWhileTicking(100), 1);
    shared = 3; // and the next change posts a wake again
    EXPECT_EQ(posted.size(), 1u);
}

TEST_F(SleepingTimerRule, AWakeDoesNotStartTheTimerOfAClosedForm) {
    int change = 0;
    for (const bool closedByItsOwnTick : {false, true}) {
        SCOPED_TRACE(closedByItsOwnTick ? "closed by its own tick" : "closed while asleep");
        timer.start();
        if (closedByItsOwnTick) {
            onTick = [&] { timer.stop(); };
            fireWhileTicking(1);
            onTick = [] {};
        } else {
            fireWhileTicking(100);
            timer.stop();
        }
        shared = ++change;
        runEventLoop();
        EXPECT_FALSE(timer.ticking);
        EXPECT_EQ(fireWhileTicking(100), 0);
    }
}

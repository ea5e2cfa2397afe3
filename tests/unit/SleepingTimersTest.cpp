#include "platform/SleepingTimers.h"
#include "app/Program.h"
#include "platform/sim/SimEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

// One program on its own simulated desktop, with or without sleeping timers.
struct Desktop {
    explicit Desktop(bool sleep) {
        sim.sleepingTimers().sleepWhenIdle = sleep;
        sim.paintPattern(1280, 1024);
        program = std::make_unique<app::Program>(sim);
        program->run();
    }
    sim::SimForm& form(const std::unique_ptr<platform::Form>& f) {
        return static_cast<sim::SimForm&>(*f);
    }
    sim::SimForm& form1() { return form(program->form1Window); }
    sim::SimForm& form3() { return form(program->form3Window); }

    sim::SimEngine sim;
    std::unique_ptr<app::Program> program;
};

std::uint64_t hashOf(platform::ConstPixelView v) {
    std::uint64_t h =
        1469598103934665603ull ^ std::uint64_t(v.width) << 32 ^ std::uint64_t(v.height);
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x)
            h = (h ^ v.at(x, y)) * 1099511628211ull;
    return h;
}

// Everything a user or a later tick could tell apart, cheap enough for every ms.
void expectSameState(Desktop& a, Desktop& b) {
    const core::Module1& s = a.program->shared;
    const core::Module1& t = b.program->shared;
    ASSERT_EQ(std::int16_t(s.refreshFlag), std::int16_t(t.refreshFlag));
    ASSERT_EQ(std::int32_t(s.lensTop), std::int32_t(t.lensTop));
    ASSERT_EQ(std::int32_t(s.lensLeft), std::int32_t(t.lensLeft));
    ASSERT_EQ(std::int32_t(s.mainHeight), std::int32_t(t.mainHeight));
    ASSERT_EQ(std::int32_t(s.mainWidth), std::int32_t(t.mainWidth));
    ASSERT_EQ(a.sim.simScreen().reads(), b.sim.simScreen().reads());
    ASSERT_EQ(a.sim.simScreen().lastRead(), b.sim.simScreen().lastRead());
    ASSERT_EQ(a.form3().isVisible(), b.form3().isVisible());
    ASSERT_EQ(a.form1().simPictureBox("Picture2").paints,
              b.form1().simPictureBox("Picture2").paints);
    ASSERT_EQ(a.form1().simPictureBox("Picture1").paints,
              b.form1().simPictureBox("Picture1").paints);
}

void expectSamePixels(Desktop& a, Desktop& b) {
    for (const char* box : {"Picture1", "Picture2"})
        ASSERT_EQ(hashOf(a.form1().simPictureBox(box).persistentImage()),
                  hashOf(b.form1().simPictureBox(box).persistentImage()));
    const auto& pa = a.sim.simClipboard().pasted();
    const auto& pb = b.sim.simClipboard().pasted();
    ASSERT_EQ(pa.has_value(), pb.has_value());
    if (pa) {
        ASSERT_EQ(hashOf(pa->view()), hashOf(pb->view()));
    }
}

// What a user and the desktop do to both runs alike. Failures are lasting
// conditions (a value out of range, a screen that refuses reads), started and ended
// by the trace, as the real desktop's are.
template <typename Rng> void act(Rng& rng, Desktop& run, int choice) {
    std::uniform_int_distribution<int> px(-300, 2600);
    const char* failing[] = {"Screen.BitBlt", "Form3.Top",          "Form1.Width",
                             "Screen.GetDC",  "Picture2.setHeight", "Picture1.Image"};
    switch (choice) {
    case 0:
        run.form3().moveTo(run.form3().outerRect().left + 15.0 * (int(rng() % 41) - 20),
                           run.form3().outerRect().top + 15.0 * (int(rng() % 41) - 20));
        break;
    case 1:
        run.form3().moveTo(15.0 * px(rng), 15.0 * px(rng));
        break;
    case 2:
        run.form1().resizeTo(15.0 * int(rng() % 700), 15.0 * int(rng() % 700));
        break;
    case 3:
        run.form1().setWindowState(int(rng() % 3));
        break;
    case 4:
        run.sim.failures.failAlways(failing[rng() % 6]);
        break;
    case 5:
        run.sim.failures.clear();
        break;
    case 6:
        run.form1().clickMenu("mnucopy");
        break;
    default:
        break; // nothing happens for a while
    }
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
            act(rngA, literal, choice);
            act(rngB, sleeping, choice);
            const int ms = 1 + int(pace() % 160);
            for (int i = 0; i < ms; ++i) {
                literal.sim.advance(1);
                sleeping.sim.advance(1);
                expectSameState(literal, sleeping);
            }
            expectSamePixels(literal, sleeping);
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

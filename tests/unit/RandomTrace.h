#pragma once

// The random traces a sleeping-timer test runs: a program on its own simulated
// desktop, what a user and the desktop do to it, and what a user could tell apart.
#include "app/Program.h"
#include "platform/sim/SimEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>

namespace trace {

// One program on its own simulated desktop, with or without sleeping timers.
// `setUp` may give the engine a backend's timers before the program starts.
struct Desktop {
    explicit Desktop(bool sleep, const std::function<void(sim::SimEngine&)>& setUp = {}) {
        if (setUp) setUp(sim);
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

inline std::uint64_t hashOf(platform::ConstPixelView v) {
    std::uint64_t h =
        1469598103934665603ull ^ std::uint64_t(v.width) << 32 ^ std::uint64_t(v.height);
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x)
            h = (h ^ v.at(x, y)) * 1099511628211ull;
    return h;
}

// The state the windows share, the last block read and whether the lens shows.
inline void expectSameWorld(Desktop& a, Desktop& b) {
    const core::Module1& s = a.program->shared;
    const core::Module1& t = b.program->shared;
    ASSERT_EQ(std::int16_t(s.refreshFlag), std::int16_t(t.refreshFlag));
    ASSERT_EQ(std::int32_t(s.lensTop), std::int32_t(t.lensTop));
    ASSERT_EQ(std::int32_t(s.lensLeft), std::int32_t(t.lensLeft));
    ASSERT_EQ(std::int32_t(s.mainHeight), std::int32_t(t.mainHeight));
    ASSERT_EQ(std::int32_t(s.mainWidth), std::int32_t(t.mainWidth));
    ASSERT_EQ(a.sim.simScreen().lastRead(), b.sim.simScreen().lastRead());
    ASSERT_EQ(a.form3().isVisible(), b.form3().isVisible());
}

inline void expectSamePixels(Desktop& a, Desktop& b) {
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

} // namespace trace

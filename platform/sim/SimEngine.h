#pragma once

#include "platform/Engine.h"
#include "platform/EventGate.h"
#include "platform/SleepingTimers.h"
#include "platform/sim/FailurePlan.h"
#include "platform/sim/SimClipboard.h"
#include "platform/sim/SimForm.h"
#include "platform/sim/SimScreen.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sim {

// A deterministic desktop for the handlers: a pixel screen, windows kept in twips,
// a clock the test advances, and failures injected on demand.
class SimEngine final : public platform::Engine {
public:
    SimEngine();

    std::unique_ptr<platform::Form> createForm(const platform::FormDesign& design) override;
    platform::Screen& screen() override { return screen_; }
    platform::Clipboard& clipboard() override { return clipboard_; }
    platform::Activity& activity() override { return gate_.activity; }
    int run(platform::Form& startup) override;
    void End() override;

    // Advances the clock by `ms`, one millisecond at a time, delivering every timer
    // tick that falls due, in the order the forms and their timers were made.
    void advance(int ms);
    [[nodiscard]] long long now() const { return now_; }
    [[nodiscard]] bool ended() const { return gate_.ended(); }

    // Fills the screen with a pattern whose every pixel encodes its own coordinates.
    void paintPattern(int width, int height);
    [[nodiscard]] static platform::Pixel patternPixel(int x, int y);

    // Off here unless a test turns it on: every tick is delivered.
    platform::SleepingTimers& sleepingTimers() { return timers_; }
    // A backend's own timers in place of the simulated ones, for a test that runs the
    // program on that backend's timer plumbing; advance() ticks only simulated timers.
    using TimerFactory = std::function<std::unique_ptr<platform::SleepingTimer>(
        platform::SleepingTimers&, const std::string& form, const platform::TimerDesign&)>;
    TimerFactory timerFactory;
    // How a wake is run; unset, at once (nothing is being dispatched while a handler runs).
    platform::SleepingTimers::Post postWake;
    [[nodiscard]] const long long& clock() const { return now_; }
    long long ticksDelivered = 0;

    Frame frame;
    FailurePlan failures;
    std::vector<std::string> mapped; // forms in the order they became visible
    SimScreen& simScreen() { return screen_; }
    SimClipboard& simClipboard() { return clipboard_; }
    platform::EventGate& gate() { return gate_; }

private:
    friend class SimForm;
    void registerForm(SimForm* form) { forms_.push_back(form); }
    void forget(SimForm* form);

    SimScreen screen_;
    SimClipboard clipboard_;
    platform::EventGate gate_;
    platform::SleepingTimers timers_;
    std::vector<SimForm*> forms_;
    long long now_ = 0;
};

} // namespace sim

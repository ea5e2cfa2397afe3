#include "platform/sim/SimEngine.h"

#include <algorithm>

namespace sim {

// The simulated desktop has no event being dispatched while a handler runs, so a
// wake happens at once unless a test runs it as a backend's event loop would.
SimEngine::SimEngine()
    : screen_(failures), clipboard_(failures),
      timers_(gate_, [this](const std::function<void()>& wake) {
          if (postWake)
              postWake(wake);
          else
              wake();
      }) {
    timers_.sleepWhenIdle = false;
    // A changed failure condition is a change of the world a tick looks at.
    failures.onChange = [this] { gate_.activity.changed(); };
}

std::unique_ptr<platform::Form> SimEngine::createForm(const platform::FormDesign& design) {
    return std::make_unique<SimForm>(design, *this);
}

int SimEngine::run(platform::Form& startup) {
    startup.Show();
    return 0;
}

void SimEngine::End() {
    gate_.end();
    for (SimForm* f : forms_)
        f->close();
}

void SimEngine::forget(SimForm* form) {
    std::erase(forms_, form);
}

void SimEngine::advance(int ms) {
    for (int i = 0; i < ms && !gate_.ended(); ++i) {
        ++now_;
        for (std::size_t f = 0; f < forms_.size(); ++f) { // a tick may load another form
            for (auto& timer : forms_[f]->timers) {
                auto* t = dynamic_cast<SimTimer*>(timer.get());
                if (!t || t->due < 0 || now_ < t->due) continue;
                t->due += t->Interval(); // a sleeping timer keeps its beat
                if (t->asleep()) continue;
                ++ticksDelivered;
                t->fired();
            }
        }
    }
}

platform::Pixel SimEngine::patternPixel(int x, int y) {
    const unsigned b = (unsigned(x >> 8) & 0x0Fu) | ((unsigned(y >> 8) & 0x0Fu) << 4);
    return 0xFF000000u | ((unsigned(x) & 0xFFu) << 16) | ((unsigned(y) & 0xFFu) << 8) | b;
}

void SimEngine::paintPattern(int width, int height) {
    screen_.pixels = platform::Bitmap(width, height, 0);
    platform::PixelView v = screen_.pixels.view();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            v.row(y)[x] = patternPixel(x, y);
}

} // namespace sim

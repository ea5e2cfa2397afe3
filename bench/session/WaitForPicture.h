#pragma once

#include "session/MagnifierOnScreen.h"
#include "session/Polling.h"

#include <stdexcept>

namespace bench {

// Waits until the freshly started magnifier shows its first doubled picture.
inline void waitForFirstPicture(MagnifierOnScreen& screen) {
    using namespace std::chrono_literals;
    const auto shown = pollUntil(
        [&] {
            if (!screen.locate()) return false;
            return screen.showsBlockBeyondLens();
        },
        30s, 1ms);
    if (!shown) throw std::runtime_error("the magnifier never showed its picture");
}

} // namespace bench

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
            const auto lens = screen.lensFrame();
            return lens && screen.showsBlockBeyond(*lens);
        },
        30s, 1ms);
    if (!shown) throw std::runtime_error("the magnifier never showed its picture");
}

} // namespace bench

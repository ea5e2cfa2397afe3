#pragma once

#include "platform/Activity.h"

#include <cstdint>

namespace core {

// The state the two windows share: the lens window's watcher raises refreshFlag,
// the main window's capture lowers it. Only the watcher writes and reads the four
// recorded values, which are twips kept as 32-bit integers, so a lens anywhere on
// a wide or 4K screen (beyond pixel 2184) is still followed.
// The layout raises viewWiped when it wipes the view and the watcher lowers it when it
// records the main window's size: a size that changes and comes back between two of its
// ticks is then still seen, and the wiped view is captured again.
// Every change of them counts as activity, so timers that sleep while nothing
// happens wake when a handler changes what a later tick reads.
struct Module1 {
    explicit Module1(platform::Activity& activity)
        : refreshFlag(activity), lensTop(activity), lensLeft(activity), mainHeight(activity),
          mainWidth(activity), viewWiped(activity) {}
    platform::Watched<std::int16_t> refreshFlag;
    platform::Watched<std::int32_t> lensTop;
    platform::Watched<std::int32_t> lensLeft;
    platform::Watched<std::int32_t> mainHeight;
    platform::Watched<std::int32_t> mainWidth;
    platform::Watched<bool> viewWiped;
};

} // namespace core

#pragma once

#include <cstdint>

namespace core {

// The state the two windows share: the lens window's watcher raises refreshFlag,
// the main window's capture lowers it. Only the watcher writes and reads the four
// recorded values, which are twips kept as 32-bit integers, so a lens anywhere on
// a wide or 4K screen (beyond pixel 2184) is still followed.
struct Module1 {
    std::int16_t refreshFlag = 0;
    std::int32_t lensTop = 0;
    std::int32_t lensLeft = 0;
    std::int32_t mainHeight = 0;
    std::int32_t mainWidth = 0;
};

} // namespace core

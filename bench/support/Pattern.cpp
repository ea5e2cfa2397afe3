#include "support/Pattern.h"

#include <cstddef>

namespace bench {

bool showsDoubled(const xcb_screen_t& s, const std::uint32_t* pixels, int width, int originX,
                  int originY, int shownWidth, int shownHeight) {
    for (int j = 0; j < shownHeight; ++j) {
        const std::uint32_t* row = pixels + std::ptrdiff_t(j) * width;
        for (int i = 0; i < shownWidth; ++i)
            if ((row[i] & kRgbMask) != rootPixel(s, originX + i / 2, originY + j / 2)) return false;
    }
    return true;
}

} // namespace bench

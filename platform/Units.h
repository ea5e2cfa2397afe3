#pragma once

#include <cstdint>

namespace platform {

// Window geometry is kept in twips; one pixel is always 15 of them, whatever the
// display's own resolution says.
inline constexpr int kTwipsPerPixel = 15;

[[nodiscard]] constexpr double pixelsToTwips(int px) {
    return double(px) * kTwipsPerPixel;
}

// Nearest whole number, a half going to the even neighbour (20.5 -> 20, 21.5 -> 22).
[[nodiscard]] double roundHalfEven(double value);

// Rounded conversions into an integer of the target's width; a result outside the
// target's range (or a NaN) is a Failure, never a wrapped value.
[[nodiscard]] std::int16_t toInt16(double value);
[[nodiscard]] std::int32_t toInt32(double value);

} // namespace platform

/*
 * Rounds doubles half to even and narrows them to 16 or 32 bits, checking the range after
 * rounding.
 */
#include "platform/Units.h"

#include "platform/Failure.h"

#include <cmath>
#include <limits>
#include <string>

namespace platform {

double roundHalfEven(double value) {
    const double nearest = std::round(value); // halves go away from zero here
    // 20.5 is halved to 10.25, rounded to 10 and doubled to 20; 21.5 goes through 10.75 and 11 to
    // 22.
    if (std::abs(value - std::trunc(value)) == 0.5) return 2.0 * std::round(value / 2.0);
    return nearest;
}

namespace {

template <typename Int> Int toInt(double value) {
    const double r = roundHalfEven(value);
    // Negated so that a NaN, which fails both comparisons, throws too.
    if (!(r >= double(std::numeric_limits<Int>::min()) &&
          r <= double(std::numeric_limits<Int>::max())))
        throw Failure("overflow converting " + std::to_string(value));
    return static_cast<Int>(r);
}

} // namespace

std::int16_t toInt16(double value) {
    return toInt<std::int16_t>(value);
}
std::int32_t toInt32(double value) {
    return toInt<std::int32_t>(value);
}

} // namespace platform

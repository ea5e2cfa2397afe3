// Fuzzes the rounding conversions and the geometry built on them with arbitrary
// doubles (NaNs, infinities, huge and tiny values): nothing may crash, a conversion
// either fails or returns the nearest whole number with halves to even, and the
// source point agrees with its conversions.
#include "core/Geometry.h"
#include "platform/Failure.h"
#include "platform/Units.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace {

// Input too short for the i-th double yields 0, so 20 bytes give two values and then zeros; memcpy
// copes with unaligned data.
double nth(const std::uint8_t* data, std::size_t size, std::size_t i) {
    double v = 0;
    if ((i + 1) * sizeof v <= size) std::memcpy(&v, data + i * sizeof v, sizeof v);
    return v;
}

void check(bool ok) {
    if (!ok) std::abort();
}

// Only platform::Failure counts as a refusal; any other exception escapes and ends the run.
template <typename F> std::optional<std::int64_t> converted(F convert, double v) {
    try {
        return std::int64_t(convert(v));
    } catch (const platform::Failure&) {
        return std::nullopt;
    }
}

void checkRounding(double v) {
    // Called before the finite test so that NaNs and infinities go through it too, though their
    // result is not judged.
    const double r = platform::roundHalfEven(v);
    if (!std::isfinite(v)) return;
    check(r == std::floor(r));
    check(std::fabs(r - v) <= 0.5);
    // An exact tie must land on the even neighbour: 2.5 on 2, 3.5 on 4.
    if (std::fabs(r - v) == 0.5) check(std::fmod(r, 2.0) == 0.0);
    const auto i32 = converted([](double x) { return platform::toInt32(x); }, v);
    // The range applies after rounding: 2147483647.5 becomes 2147483648 and must fail, while
    // -2147483648.5 becomes -2147483648 and fits.
    const bool fits32 = r >= -2147483648.0 && r <= 2147483647.0;
    check(i32.has_value() == fits32);
    if (i32) check(double(*i32) == r);
    const auto i16 = converted([](double x) { return platform::toInt16(x); }, v);
    check(i16.has_value() == (r >= -32768.0 && r <= 32767.0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const double left = nth(data, size, 0), width = nth(data, size, 1);
    const double top = nth(data, size, 2), height = nth(data, size, 3);
    for (double v : {left, width, top, height, (left + width) / 15, (top + height) / 15})
        checkRounding(v);
    std::optional<platform::Point> origin;
    try {
        origin = core::blockOrigin(left, width, top, height);
    } catch (const platform::Failure&) {
    }
    // Finite inputs can still add up to infinity; a refusal on either axis must make blockOrigin
    // fail as well.
    const auto x = converted([](double v) { return platform::toInt32(v); }, (left + width) / 15);
    const auto y = converted([](double v) { return platform::toInt32(v); }, (top + height) / 15);
    check(origin.has_value() == (x && y));
    // Both conversions hold a value here, since the check above ties them to origin.
    if (origin) check(origin->x == *x && origin->y == *y);
    (void)core::layout::viewHeight(height);
    (void)core::layout::viewWidth(width);
    (void)core::layout::bufferHeight(height);
    (void)core::layout::bufferWidth(width);
    return 0;
}

/*
 * Pins down how the unit conversions round and where they refuse: halves go to the even neighbour,
 * and the range is judged on the rounded value, with a Failure thrown for whatever does not fit,
 * NaN and infinity included.
 */
#include "platform/Units.h"
#include "platform/Failure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::Failure;

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    const struct {
        double in, out;
    } cases[] = {{20.5, 20},  {21.5, 22},  {0.5, 0},   {-0.5, 0}, {-1.5, -2},
                 {2.4999, 2}, {2.5001, 3}, {-2.5, -2}, {7, 7},    {1e15 + 0.5, 1e15}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::roundHalfEven(c.in), c.out) << c.in;
}

TEST(RoundedConversion, OutOfRangeIsAFailureNotAWrap) {
    EXPECT_EQ(platform::toInt16(32767.4), 32767);
    EXPECT_EQ(platform::toInt16(-32768.5), -32768); // a half to the even neighbour
    // The half goes to the even neighbour 32768, one past the 16-bit maximum, whereas 32767.4
    // above rounds down and still fits.
    EXPECT_THROW((void)platform::toInt16(32767.5), Failure);
    EXPECT_THROW((void)platform::toInt16(-32769), Failure);
    EXPECT_EQ(platform::toInt32(32775), 32775);
    EXPECT_EQ(platform::toInt32(2147483647.0), 2147483647);
    EXPECT_THROW((void)platform::toInt32(2147483647.5), Failure);
    EXPECT_THROW((void)platform::toInt32(-2147483649.0), Failure);
    EXPECT_THROW((void)platform::toInt32(std::nan("")), Failure);
    EXPECT_THROW((void)platform::toInt32(std::numeric_limits<double>::infinity()), Failure);
}

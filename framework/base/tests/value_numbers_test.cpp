/*
 * Checks that truncateToInt32 drops the fraction toward zero, clamps values beyond int32_t to the
 * nearer limit, infinities included, and turns NaN into 0. -2147483648.9, for example, gives
 * INT32_MIN.
 */
#include "framework/base/cmnumber.h"

#include <gtest/gtest.h>

#include <limits>

TEST(TruncateToInt32, TruncatesTowardZeroWithinTheRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double in;
        int32_t out;
    } cases[] = {
        { 0.0, 0 },
        { 2.9, 2 },
        { -2.9, -2 },
        { 2147483646.9, 2147483646 },
        { 2147483647.0, INT32_MAX },
        { 1e300, INT32_MAX },
        { inf, INT32_MAX },
        { -2147483648.9, INT32_MIN },
        { -1e300, INT32_MIN },
        { -inf, INT32_MIN },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(truncateToInt32(c.in), c.out) << c.in;
}

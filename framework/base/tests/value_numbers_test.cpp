#include "framework/base/cmfourcharcode.h"
#include "framework/base/cmnumber.h"

#include <gtest/gtest.h>

#include <limits>

TEST(FourCharCode, TheFirstCharacterIsTheHighOrTheLowByte)
{
    static_assert(fourCharCode("RIFF") == 0x52494646u);
    EXPECT_EQ(fourCharCode("BrSm"), 0x4272536Du);
    EXPECT_EQ(fourCharCodeLittleEndian("fmt "), 0x20746D66u);
    // Characters above 127 keep their byte and do not spread their sign.
    EXPECT_EQ(fourCharCode("\xFF" "abc"), 0xFF616263u);
    EXPECT_EQ(fourCharCodeLittleEndian("abc\xFF"), 0xFF636261u);
}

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

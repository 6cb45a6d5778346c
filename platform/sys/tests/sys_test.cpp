#include "platform/sys/clock.h"
#include "platform/sys/uuid.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform::sys;

TEST(Clock, SystemClockIsMonotonic)
{
    int64_t a = systemClock().nowNanos();
    int64_t b = systemClock().nowNanos();
    EXPECT_LE(a, b);
}

TEST(Clock, InstalledTestClockDrivesCurrentTime)
{
    TestClock test(5000000);
    Clock* previous = setCurrentClock(&test);
    EXPECT_EQ(monotonicMillis(), 5);
    test.advanceMillis(10);
    EXPECT_EQ(monotonicMillis(), 15);
    setCurrentClock(previous);
    EXPECT_EQ(&currentClock(), previous ? previous : &systemClock());
}

TEST(Uuid, GeneratesDistinctVersion4Ids)
{
    uint8_t a[16], b[16];
    ASSERT_TRUE(generateUuid(a));
    ASSERT_TRUE(generateUuid(b));
    EXPECT_NE(std::memcmp(a, b, 16), 0);
    EXPECT_EQ(a[6] >> 4, 4);
    EXPECT_EQ(a[8] & 0xC0, 0x80);
}

/*
 * Exercises the clock, UUID, memory, user name and flush-to-zero helpers. Parsers get fixed texts
 * with exact answers, while tests that ask the running machine check only loose bounds. The tests
 * that change the current clock or the floating-point mode also check that it is back as before.
 */
#include "platform/sys/clock.h"
#include "platform/sys/fpmode.h"
#include "platform/sys/memory.h"
#include "platform/sys/user.h"
#include "platform/sys/uuid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
    // The clock counts nanoseconds, so 5000000 reads as 5 ms. It lives on this stack frame and
    // must be uninstalled before the test returns.
    Clock* previous = setCurrentClock(&test);
    EXPECT_EQ(monotonicMillis(), 5);
    test.advanceMillis(10);
    EXPECT_EQ(monotonicMillis(), 15);
    setCurrentClock(previous);
    // A null previous means that no clock had been installed, and then the system clock is the
    // current one.
    EXPECT_EQ(&currentClock(), previous ? previous : &systemClock());
}

TEST(Uuid, GeneratesDistinctVersion4Ids)
{
    uint8_t a[16], b[16];
    ASSERT_TRUE(generateUuid(a));
    ASSERT_TRUE(generateUuid(b));
    EXPECT_NE(std::memcmp(a, b, 16), 0);
    // The high half of byte 6 holds the version, and the top two bits of byte 8 hold the variant,
    // binary 10.
    EXPECT_EQ(a[6] >> 4, 4);
    EXPECT_EQ(a[8] & 0xC0, 0x80);
}

TEST(Memory, ParsesMemInfoFiguresInBytes)
{
    MemoryFigures f;
    ASSERT_TRUE(parseMemInfo("MemTotal:       16000 kB\nMemFree:         4000 kB\nMemAvailable:  9000 kB\n"
                             "Active:   3000 kB\nInactive:        2000 kB\n",
        f));
    EXPECT_EQ(f.total, 16000 * 1024);
    EXPECT_EQ(f.free, 4000 * 1024);
    EXPECT_EQ(f.inactive, 2000 * 1024);
    // Not the Active line's 3000 kB: the figure is total less free less inactive, 16000 - 4000 -
    // 2000 = 10000 kB.
    EXPECT_EQ(f.activeWired, 10000 * 1024);
    EXPECT_FALSE(parseMemInfo("MemFree: 1 kB\n", f));
    EXPECT_FALSE(parseMemInfo("MemTotal: x kB\nMemFree: 1 kB\n", f));
}

TEST(Memory, PhysicalMemoryOfThisMachineIsKnown)
{
    EXPECT_GT(physicalMemoryBytes(), int64_t(1) << 20);
}

TEST(Memory, CacheSizesReadAsTheSystemWritesThem)
{
    // Suffixes scale by powers of 1024 and a final newline is accepted. Text without digits, an
    // unknown suffix, a sign or a space before the suffix gives 0.
    const struct
    {
        const char* text;
        int64_t bytes;
    } cases[] = {{"2048K\n", 2048 * 1024}, {"1M", 1024 * 1024}, {"512", 512}, {"1G\n", int64_t(1) << 30},
        {"", 0}, {"K", 0}, {"12X", 0}, {"-4K", 0}, {"4 K", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(parseCacheSize(c.text), c.bytes) << c.text;
    // This machine's, or the fallback: never nothing.
    EXPECT_GT(coreCacheBytes(12345), 0);
}

TEST(User, FullNameIsNeverEmptyForAUserInThePasswordDatabase)
{
    // Every account has at least a login name, which stands in for a missing
    // full name; nothing after a comma of the comment field is taken.
    std::string name = userFullName();
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.find(','), std::string::npos);
}

TEST(FlushToZeroGuard, FlushesDenormalsWhileAliveAndRestoresTheModeAfter)
{
    ASSERT_FALSE(flushToZeroActive());
    // Volatile keeps the compiler from working out the product itself, so the multiplication runs
    // under the mode in force. The product, about 1e-41, is below the smallest normal float (about
    // 1.18e-38) but still above zero as a denormal.
    volatile float tiny = 1e-38f;
    volatile float factor = 1e-3f;
    {
        FlushToZeroGuard guard;
        EXPECT_TRUE(flushToZeroActive());
        float product = tiny * factor; // a denormal without the guard
        EXPECT_EQ(product, 0.0f);
        {
            FlushToZeroGuard nested;
            EXPECT_TRUE(flushToZeroActive());
        }
        // The end of the inner guard must bring back the mode it found, which was already on,
        // rather than switch flushing off.
        EXPECT_TRUE(flushToZeroActive());
    }
    EXPECT_FALSE(flushToZeroActive());
    float product = tiny * factor;
    EXPECT_GT(product, 0.0f);
}

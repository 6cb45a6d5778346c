/*
 * Tests two helpers around streams: a proxy that shows a window of an inner stream as a stream of
 * its own, and a counter that measures writes without keeping them. The proxy adds its start
 * offset to its own position and cuts transfers at the end of the window. The inner stream holds a
 * known byte pattern, so a wrong offset shows up as a wrong byte. The counter keeps just a
 * position and the furthest point reached.
 */
#include "framework/files/ffiletype.h"
#include "framework/files/fstreamcounter.h"
#include "framework/files/fstreamproxy.h"
#include "framework/files/tests/stream_test_support.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(StreamProxy, WindowWithALength)
{
    RecordingStream inner(patternBytes(100));
    FStreamProxy p(&inner, 10, 20, 1);
    EXPECT_EQ(p.tell(), 0);
    Bytes got(50);
    // The window covers bytes 10 to 29 of the inner stream, so a request for 50 is cut to 20.
    // Seeks are held inside it as well: 5 past the end gives 20, and -5 gives 0.
    EXPECT_EQ(p.readRaw(got.data(), 50), 20);
    got.resize(20);
    Bytes all = patternBytes(100);
    EXPECT_EQ(got, Bytes(all.begin() + 10, all.begin() + 30));
    EXPECT_EQ(p.tell(), 20);
    EXPECT_EQ(p.readRaw(got.data(), 5), 0);
    EXPECT_EQ(p.seek(5, kSeekEnd), 20);
    EXPECT_EQ(p.seek(-5, kSeekSet), 0);
    EXPECT_EQ(p.seek(3, 9), 0); // unknown mode: the start
    EXPECT_EQ(p.readRaw(got.data(), 0), 0);
    EXPECT_EQ(p.readRaw(got.data(), -1), -1);
    EXPECT_EQ(p.getOpenFlags(), 1);
}

TEST(StreamProxy, WritesAreClippedToTheWindow)
{
    RecordingStream inner(Bytes(40, 0));
    FStreamProxy p(&inner, 10, 5, 3);
    EXPECT_EQ(p.writeRaw("abcdefgh", 8), 5);
    Bytes content = contentOf(inner);
    // Bytes 9 and 15 lie just outside the window of 10 to 14 and must keep their zeros. The window
    // is then full, so one more byte answers 0.
    EXPECT_EQ(content[9], 0);
    EXPECT_EQ(content[10], 'a');
    EXPECT_EQ(content[14], 'e');
    EXPECT_EQ(content[15], 0);
    EXPECT_EQ(p.writeRaw("z", 1), 0);
}

TEST(StreamProxy, WindowToTheInnerEnd)
{
    RecordingStream inner(patternBytes(100));
    // A length of 0 means that the window runs to the end of the inner stream, here 90 bytes. Ten
    // back from its end is 80, which is byte 90 of the inner stream.
    FStreamProxy p(&inner, 10, 0, 0);
    EXPECT_EQ(p.seek(-10, kSeekEnd), 80);
    Bytes got(50);
    EXPECT_EQ(p.readRaw(got.data(), 50), 10);
    EXPECT_EQ(got[0], patternBytes(100)[90]);
    p.rewind();
    EXPECT_EQ(p.tell(), 0);
    EXPECT_EQ(p.readRaw(got.data(), 50), 50);
    EXPECT_EQ(got[0], 10);
}

TEST(StreamProxy, TwoProxiesShareOneInnerStream)
{
    RecordingStream inner(patternBytes(100));
    FStreamProxy a(&inner, 0, 50, 1);
    FStreamProxy b(&inner, 50, 50, 1);
    Bytes all = patternBytes(100);
    // The reads alternate, and each one moves the shared inner stream. A proxy must go back to its
    // own place before it reads: after b has read byte 50, a still needs byte 1.
    for (int i = 0; i < 5; ++i) {
        uint8_t x = 0, y = 0;
        ASSERT_TRUE(a.readInt8u(x));
        ASSERT_TRUE(b.readInt8u(y));
        EXPECT_EQ(x, all[i]);
        EXPECT_EQ(y, all[50 + i]);
    }
}

TEST(StreamProxy, TakesTheInnerSwapFlagAndFileType)
{
    RecordingStream inner(patternBytes(8));
    inner.setByteSwap(1);
    inner.setFileType(FFileType("Thing", "THNG", "thg"));
    FStreamProxy p(&inner, 0, 0, 0);
    EXPECT_EQ(p.getByteSwap(), 1);
    EXPECT_STREQ(p.getFileType().getExtension(), "thg");
    int16_t v = 0;
    EXPECT_TRUE(p.readInt16(v));
    // The bytes 0, 1 give 0x0001 with the swap flag on; without it a little-endian machine would
    // read 0x0100.
    EXPECT_EQ(v, 0x0001);
    FStreamProxy none;
    char c;
    // Without an inner stream a read answers -1, not the 0 that marks the end of a window.
    EXPECT_EQ(none.readRaw(&c, 1), -1);
    EXPECT_EQ(none.seek(0, kSeekSet), -1);
    EXPECT_EQ(none.tell(), -1);
}

TEST(StreamCounter, CountsWithoutStoring)
{
    FStreamCounter c;
    // The null pointer is allowed because only the count is used; the data is not read.
    EXPECT_EQ(c.writeRaw(nullptr, 10), 10);
    EXPECT_EQ(c.writeRaw(nullptr, 5), 5);
    EXPECT_EQ(c.tell(), 15);
    EXPECT_EQ(c.seek(3, kSeekSet), 3);
    c.writeRaw(nullptr, 2);
    // Writing 2 bytes at 3 ends at 5, inside the 15 already counted, so the size stays. An offset
    // from the end counts backwards here: 15 - 4 = 11.
    EXPECT_EQ(c.getSize(), 15);
    EXPECT_EQ(c.seek(4, kSeekEnd), 11);
    EXPECT_EQ(c.seek(-100, kSeekCurrent), 0);
    EXPECT_EQ(c.seek(0, 7), -1);
    char buffer[4];
    EXPECT_EQ(c.readRaw(buffer, 4), 0);
    EXPECT_TRUE(c.writeInt64(1));
    EXPECT_EQ(c.tell(), 8);
    c.rewind();
    EXPECT_EQ(c.tell(), 0);
    // rewind clears the size together with the position, so it starts a new count.
    EXPECT_EQ(c.getSize(), 0);
}

} // namespace

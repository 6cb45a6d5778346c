// The block reader against the plain bytes it reads: any mix of small reads,
// reads of whole blocks and seeks either way must deliver exactly the bytes at
// the position.
#include "framework/files/fbufferedstream.h"
#include "framework/files/tests/stream_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// No stretch repeats another, so a byte served from the wrong place shows.
std::vector<uint8_t> blockModelBytes(size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t((uint32_t(i) * 2654435761u) >> 13);
    return bytes;
}

// Whole blocks go straight to the caller; a backward seek after them once
// moved only the counters of the old buffer and handed out its stale bytes.
TEST(StreamBlockReaderModel, BackwardSeekAfterWholeBlocksReadsTheRightBytes)
{
    const std::vector<uint8_t> all = blockModelBytes(1000);
    auto* inner = new RecordingStream(all);
    FBlockStreamReader r(inner, 64);
    inner->release();
    std::vector<uint8_t> got(200);
    ASSERT_EQ(r.readRaw(got.data(), 10), 10);   // buffers bytes 0..63
    ASSERT_EQ(r.readRaw(got.data(), 54), 54);   // drains them: consumed is 64
    ASSERT_EQ(r.readRaw(got.data(), 128), 128); // two whole blocks, straight through
    ASSERT_EQ(r.seek(-20, kSeekCurrent), 172);
    ASSERT_EQ(r.readRaw(got.data(), 20), 20);
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 20),
              std::vector<uint8_t>(all.begin() + 172, all.begin() + 192));
}

// A bounded walk of random reads and seeks, for several block sizes.
TEST(StreamBlockReaderModel, RandomReadsAndSeeksMatchTheBytes)
{
    const std::vector<uint8_t> all = blockModelBytes(5000);
    for (int32_t blockSize : { 0, 1, 16, 64, 100, 4096 }) {
        SCOPED_TRACE(blockSize);
        auto* inner = new RecordingStream(all);
        FBlockStreamReader r(inner, blockSize);
        inner->release();
        std::mt19937 random(uint32_t(blockSize) + 7);
        int64_t at = 0;
        const int32_t span = std::max(blockSize, 8);
        for (int step = 0; step < 3000; ++step) {
            const uint32_t kind = random() % 4;
            if (kind == 0) {
                const int64_t to = int64_t(random() % all.size());
                ASSERT_EQ(r.seek(to, kSeekSet), to);
                at = to;
            } else if (kind == 1) {
                const int64_t back = std::min<int64_t>(at, int64_t(random() % uint32_t(3 * span)));
                ASSERT_EQ(r.seek(-back, kSeekCurrent), at - back);
                at -= back;
            } else {
                const int64_t n = int64_t(random() % uint32_t(3 * span + 1));
                std::vector<uint8_t> got(size_t(n) + 1);
                const int64_t expected = std::min<int64_t>(n, int64_t(all.size()) - at);
                ASSERT_EQ(r.readRaw(got.data(), n), n == 0 ? 0 : expected) << "step " << step;
                ASSERT_TRUE(std::equal(got.begin(), got.begin() + expected, all.begin() + at))
                    << "step " << step << " at " << at;
                at += expected;
            }
            ASSERT_EQ(r.tell(), at);
        }
    }
}

} // namespace

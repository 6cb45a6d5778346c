/*
 * Puts the buffered stream and the block reader over an inner stream that records the reads,
 * writes and seeks reaching it, so a test can assert both the bytes delivered and the calls spent
 * on them. The wrapper holds its own reference to the inner stream; a test keeps its reference as
 * long as it still has to look inside after the wrapper is gone. Clearing the record after
 * construction leaves just the calls under test. One test reads a real file instead and compares
 * the result with what dd cuts out of it.
 */
#include "framework/base/cmbuffer.h"
#include "framework/files/fbufferedstream.h"
#include "framework/files/ffilestream.h"
#include "framework/files/tests/stream_test_support.h"
#include "platform/sys/tests/childwait.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;

TEST(StreamBuffered, ReadAcrossABlockBoundaryLoadsBothBlocks)
{
    auto* inner = new RecordingStream(patternBytes(25000));
    FBufferedStream s(inner, 10240, false);
    inner->clearRecord();
    // With blocks of 10240 bytes, 100 bytes from 10200 take 40 from the first block and 60 from
    // the second. The inner stream therefore sees two reads of a full block each, not one of 100.
    s.seek(10200, kSeekSet);
    Bytes got(100);
    EXPECT_EQ(s.readRaw(got.data(), 100), 100);
    EXPECT_EQ(inner->reads, (std::vector<int64_t> { 10240, 10240 }));
    Bytes all = patternBytes(25000);
    EXPECT_EQ(got, Bytes(all.begin() + 10200, all.begin() + 10300));
    EXPECT_EQ(s.tell(), 10300);

    // Reads inside the cached block cost nothing.
    inner->clearRecord();
    // The position is 10300 and the cached block covers 10240 to 20479, so the bytes up to 10350
    // are already in memory.
    EXPECT_EQ(s.readRaw(got.data(), 50), 50);
    EXPECT_TRUE(inner->reads.empty());

    // At the end a read answers 0, and just before it a short count: from 24995 only 5 of the 10
    // bytes exist.
    s.seek(25000, kSeekSet);
    EXPECT_EQ(s.readRaw(got.data(), 10), 0);
    s.seek(24995, kSeekSet);
    EXPECT_EQ(s.readRaw(got.data(), 10), 5);
    inner->release();
}

TEST(StreamBuffered, LargeReadsPassStraightThrough)
{
    auto* inner = new RecordingStream(patternBytes(25000));
    FBufferedStream s(inner, 10240, false);
    inner->release(); // the buffered stream holds its own reference
    inner->clearRecord();
    Bytes got(20000);
    EXPECT_EQ(s.readRaw(got.data(), 20000), 20000);
    // The request is larger than the block of 10240, so it reaches the inner stream as one read of
    // 20000 instead of being cut into blocks.
    EXPECT_EQ(inner->reads, (std::vector<int64_t> { 20000 }));
    EXPECT_EQ(s.tell(), 20000);
    Bytes all = patternBytes(25000);
    EXPECT_EQ(got, Bytes(all.begin(), all.begin() + 20000));
}

TEST(StreamBuffered, SeekFromTheEndIsNotOffered)
{
    auto* inner = new RecordingStream(patternBytes(100));
    FBufferedStream s(inner, 64, false);
    s.seek(10, kSeekSet);
    // The refused seek answers the unchanged position, 10, and not an error code. The block reader
    // further down answers -1 in the same case.
    EXPECT_EQ(s.seek(-5, kSeekEnd), 10);
    EXPECT_EQ(s.tell(), 10);
    inner->release();
}

TEST(StreamBuffered, CopiesTheInnerSwapFlagAndPosition)
{
    auto* inner = new RecordingStream(patternBytes(100));
    // Flag and position must be set before the buffered stream is made, because it picks them up
    // from the inner stream at construction. The pattern holds 30 at offset 30, so the first byte
    // read proves the position.
    inner->setByteSwap(1);
    inner->seek(30, kSeekSet);
    FBufferedStream s(inner, 64, false);
    EXPECT_EQ(s.getByteSwap(), 1);
    EXPECT_EQ(s.tell(), 30);
    uint8_t b = 0;
    EXPECT_TRUE(s.readInt8u(b));
    EXPECT_EQ(b, 30);
    inner->release();
}

TEST(StreamBuffered, WriteBackWritesTheCollectedBytesAtTheirPlace)
{
    auto* inner = new RecordingStream(Bytes(30000, 0));
    {
        FBufferedStream s(inner, 10240, true);
        s.seek(50, kSeekSet);
        Bytes data = patternBytes(100);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(s.writeRaw(data.data() + i * 10, 10), 10);
        // Ten small writes fill offsets 50 to 149 of one block and stay in memory. The seek to
        // 20000 leaves that block and forces them out as a single write of 100 bytes at 50, not as
        // a whole block.
        EXPECT_TRUE(inner->writes.empty());
        s.seek(20000, kSeekSet);
        ASSERT_EQ(inner->writes.size(), 1u);
        EXPECT_EQ(inner->writes[0].at, 50);
        EXPECT_EQ(inner->writes[0].n, 100);
        Bytes content = contentOf(*inner);
        EXPECT_EQ(Bytes(content.begin() + 50, content.begin() + 150), data);
        // The neighbours on both sides of the written range must still be zero.
        EXPECT_EQ(content[49], 0);
        EXPECT_EQ(content[150], 0);
    }
    inner->release();
}

TEST(StreamBuffered, PendingWritesReachTheInnerStreamBeforeDestruction)
{
    auto* inner = new RecordingStream(Bytes(100, 0));
    {
        FBufferedStream s(inner, 64, true);
        s.seek(5, kSeekSet);
        s.writeRaw("abc", 3);
    }
    // No flush was called: the destructor of the buffered stream wrote the three bytes. The test's
    // own reference keeps the inner stream alive to be inspected.
    Bytes content = contentOf(*inner);
    EXPECT_EQ(content[5], 'a');
    EXPECT_EQ(content[7], 'c');

    // and before the stream lets its inner stream go
    auto* other = new RecordingStream(Bytes(10, 0));
    // The next buffered stream starts at the inner stream's position, so without the rewind "xy"
    // would not land at offset 0.
    inner->rewind();
    FBufferedStream s(inner, 64, true);
    s.writeRaw("xy", 2);
    // Pending bytes belong to the old inner stream and must be written before the switch; written
    // later they would end up in the new one.
    s.setStream(other);
    EXPECT_EQ(contentOf(*inner)[0], 'x');
    EXPECT_EQ(contentOf(*other), Bytes(10, 0));
    other->release();
    inner->release();
}

TEST(StreamBuffered, WriteBackNeverWritesBytesThatWereNotWritten)
{
    auto* inner = new RecordingStream(patternBytes(200));
    {
        FBufferedStream s(inner, 128, true);
        // Two separate ranges of one block are written, 0 to 3 and 60 to 63, then 2 to 3 again.
        // The pattern between them must survive, so the ranges may not be joined into one write of
        // unloaded bytes. The later "CC" replaces the second half of "AAAA", giving "AACC".
        s.writeRaw("AAAA", 4);
        s.seek(60, kSeekSet);
        s.writeRaw("BBBB", 4);
        s.seek(2, kSeekSet);
        s.writeRaw("CC", 2);
    }
    Bytes expected = patternBytes(200);
    memcpy(expected.data(), "AACC", 4);
    memcpy(expected.data() + 60, "BBBB", 4);
    EXPECT_EQ(contentOf(*inner), expected);
    inner->release();
}

TEST(StreamBuffered, LargeWriteIsNotOverwrittenByOlderCollectedBytes)
{
    auto* inner = new RecordingStream(Bytes(1000, 0));
    {
        FBufferedStream s(inner, 128, true);
        // These four bytes are still pending when 300 bytes, more than a block of 128, are written
        // over the same place. If the pending bytes were written out afterwards, "old!" would
        // replace the first four of the new ones.
        s.writeRaw("old!", 4);
        s.seek(0, kSeekSet);
        Bytes large(300, 'N');
        EXPECT_EQ(s.writeRaw(large.data(), 300), 300);
    }
    EXPECT_EQ(contentOf(*inner), [] {
        Bytes b(1000, 0);
        std::fill(b.begin(), b.begin() + 300, 'N');
        return b;
    }());
    inner->release();
}

TEST(StreamBuffered, ReadModeWritesOnlyChangeTheCache)
{
    auto* inner = new RecordingStream(patternBytes(200));
    {
        FBufferedStream s(inner, 64, false);
        s.seek(10, kSeekSet);
        // In read mode the two bytes replace offsets 10 and 11 in the cached block only. Reading
        // from 8 then gives 8, 9, z, z, 12, 13, while neither the flush nor the destructor passes
        // anything on.
        s.writeRaw("zz", 2);
        s.seek(8, kSeekSet);
        uint8_t got[6];
        EXPECT_EQ(s.readRaw(got, 6), 6);
        EXPECT_EQ(got[0], 8);
        EXPECT_EQ(got[2], 'z');
        EXPECT_EQ(got[3], 'z');
        EXPECT_EQ(got[4], 12);
        s.flush();
    }
    EXPECT_EQ(contentOf(*inner), patternBytes(200));
    EXPECT_TRUE(inner->writes.empty());
    inner->release();
}

TEST(StreamBuffered, BlockFromAPoolGoesBack)
{
    // Declared before the streams, so the pool outlives them and can take their blocks back.
    CmBufferPool pool;
    auto* inner = new RecordingStream(patternBytes(50));
    {
        FBufferedStream s(inner, 256, false, &pool);
        EXPECT_TRUE(s.hasBuffer());
        EXPECT_GE(s.getBlockSize(), 256);
    }
    EXPECT_EQ(pool.getCount(), 1);
    {
        // The pool hands out the 256-byte block returned above although 128 were asked for, and
        // the stream works with the size it really got.
        FBufferedStream s(inner, 128, false, &pool);
        EXPECT_EQ(pool.getCount(), 0);
        EXPECT_EQ(s.getBlockSize(), 256); // the pooled block's larger size
    }
    inner->release();
}

TEST(StreamBuffered, FactoryMadeStreamMovesNothing)
{
    // An instance made by class name has no inner stream and no buffer. Reads and writes must
    // answer 0 instead of reaching for either.
    CmObject* made = FClassRegistry::createInstance("FBufferedStream");
    ASSERT_NE(made, nullptr);
    auto* s = cmCast<FBufferedStream>(made);
    ASSERT_NE(s, nullptr);
    char c;
    EXPECT_FALSE(s->hasBuffer());
    EXPECT_EQ(s->readRaw(&c, 1), 0);
    EXPECT_EQ(s->writeRaw(&c, 1), 0);
    made->release();
}

// Runs dd through posix_spawn with an argument vector and answers its output.
Bytes ddBytes(const std::string& file, int64_t skip, int64_t count)
{
    // mkstemp writes the final name into this array, so it cannot be a string literal.
    char outName[] = "/tmp/streams_dd_XXXXXX";
    int out = mkstemp(outName);
    EXPECT_NE(out, -1);
    close(out);
    std::string ifArg = "if=" + file;
    std::string ofArg = std::string("of=") + outName;
    std::string skipArg = "skip=" + std::to_string(skip);
    std::string countArg = "count=" + std::to_string(count);
    // The arguments point into the strings above, which must live until the spawn. With bs=1, skip
    // and count are measured in bytes.
    const char* argv[] = { "dd", ifArg.c_str(), ofArg.c_str(), "bs=1", skipArg.c_str(), countArg.c_str(),
                           "status=none", nullptr };
    pid_t pid;
    EXPECT_EQ(posix_spawnp(&pid, "dd", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    int status = 0;
    // The output file is complete only once dd has exited, so the wait comes before the reading.
    EXPECT_TRUE(childwait::waitFor(pid, status, "dd"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Bytes bytes;
    if (FILE* f = fopen(outName, "rb")) {
        // An int, because EOF must stay distinct from the byte 0xFF.
        int c;
        while ((c = fgetc(f)) != EOF)
            bytes.push_back(uint8_t(c));
        fclose(f);
    }
    unlink(outName);
    return bytes;
}

TEST(StreamBuffered, ReadAcrossABlockBoundaryEqualsDd)
{
    char name[] = "/tmp/streams_file_XXXXXX";
    int fd = mkstemp(name);
    ASSERT_NE(fd, -1);
    Bytes content = patternBytes(25000);
    ASSERT_EQ(write(fd, content.data(), content.size()), ssize_t(content.size()));
    close(fd);

    auto* file = new FFileStream(1);
    file->setFile(fopen(name, "rb"));
    ASSERT_TRUE(file->isOpen());
    FBufferedStream s(file, 4096, false);
    file->release();

    struct
    {
        int64_t at;
        // With blocks of 4096, the first case crosses 4096 and the second crosses 8192 by two
        // bytes. The third runs past the end at 25000, so both sides must yield 100 bytes.
        int64_t n;
    } cases[] = { { 4000, 300 }, { 8190, 4 }, { 24900, 200 } };
    for (auto& c : cases) {
        Bytes got(size_t(c.n));
        s.seek(c.at, kSeekSet);
        int64_t read = s.readRaw(got.data(), c.n);
        got.resize(size_t(read > 0 ? read : 0));
        EXPECT_EQ(got, ddBytes(name, c.at, c.n)) << c.at;
    }
    unlink(name);
}

TEST(StreamBlockReader, ReadsWholeBlocksAhead)
{
    auto* inner = new RecordingStream(patternBytes(10000));
    FBlockStreamReader r(inner, 4096);
    inner->release();
    inner->clearRecord();
    Bytes all = patternBytes(10000);

    Bytes ten(10);
    EXPECT_EQ(r.readRaw(ten.data(), 10), 10);
    EXPECT_EQ(inner->reads, (std::vector<int64_t> { 4096 }));
    EXPECT_EQ(ten, Bytes(all.begin(), all.begin() + 10));

    Bytes more(5000);
    // The first read left 4086 of 4096 bytes in the buffer. Those serve part of the 5000, and the
    // missing 914 cost one more block.
    EXPECT_EQ(r.readRaw(more.data(), 5000), 5000);
    EXPECT_EQ(inner->reads, (std::vector<int64_t> { 4096, 4096 }));
    EXPECT_EQ(more, Bytes(all.begin() + 10, all.begin() + 5010));
    EXPECT_EQ(r.tell(), 5010);

    int32_t seeks = inner->seeks;
    // Offset 4910 lies in the buffered second block, 4096 to 8191, so the seek moves inside the
    // buffer and the inner stream's seek count stays the same.
    EXPECT_EQ(r.seek(-100, kSeekCurrent), 4910);
    EXPECT_EQ(inner->seeks, seeks);
    uint8_t b = 0;
    EXPECT_TRUE(r.readInt8u(b));
    EXPECT_EQ(b, all[4910]);

    Bytes rest(10000);
    EXPECT_EQ(r.readRaw(rest.data(), 10000), 10000 - 4911);
    EXPECT_EQ(r.readRaw(rest.data(), 10), 0);
}

TEST(StreamBlockReader, LargeReadsGoStraightToTheCaller)
{
    auto* inner = new RecordingStream(patternBytes(10000));
    FBlockStreamReader r(inner, 1000);
    inner->release();
    inner->clearRecord();
    Bytes got(2500);
    EXPECT_EQ(r.readRaw(got.data(), 2500), 2500);
    // Two whole blocks cover 2000 bytes; the last 500 still cost a full block of 1000, whose other
    // half stays buffered.
    EXPECT_EQ(inner->reads, (std::vector<int64_t> { 1000, 1000, 1000 }));
    Bytes all = patternBytes(10000);
    EXPECT_EQ(got, Bytes(all.begin(), all.begin() + 2500));
}

TEST(StreamBlockReader, NeverWritesAndSeeksOnlyForward)
{
    auto* inner = new RecordingStream(patternBytes(100));
    FBlockStreamReader r(inner, 32);
    inner->release();
    EXPECT_EQ(r.writeRaw("x", 1), 0);
    EXPECT_EQ(r.seek(0, kSeekEnd), -1);
    EXPECT_EQ(r.seek(0, 5), -1);
    EXPECT_EQ(contentOf(*inner), patternBytes(100));
}

TEST(StreamBlockReader, SeekOutsideTheWindowForgetsTheBuffer)
{
    auto* inner = new RecordingStream(patternBytes(1000));
    FBlockStreamReader r(inner, 64);
    inner->release();
    Bytes all = patternBytes(1000);
    uint8_t b = 0;
    for (int i = 0; i < 10; ++i)
        r.readInt8u(b);
    // The buffer holds offsets 0 to 63. After the jump to 500, the step back to 495 must not be
    // served from those old bytes.
    EXPECT_EQ(r.seek(500, kSeekSet), 500);
    EXPECT_EQ(r.seek(-5, kSeekCurrent), 495);
    EXPECT_TRUE(r.readInt8u(b));
    EXPECT_EQ(b, all[495]);
}

TEST(StreamBlockReader, FlushSkipsWhatWasBufferedButNotDelivered)
{
    auto* inner = new RecordingStream(patternBytes(1000));
    FBlockStreamReader r(inner, 64);
    inner->release();
    uint8_t b = 0;
    r.readInt8u(b);
    // One byte was delivered out of a block of 64. The flush drops the other 63 and the position
    // moves on to 64, where the next read starts.
    r.flush();
    EXPECT_EQ(r.tell(), 64);
    EXPECT_TRUE(r.readInt8u(b));
    EXPECT_EQ(b, patternBytes(1000)[64]);
}

} // namespace

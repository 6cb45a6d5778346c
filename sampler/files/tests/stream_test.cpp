/*
 * Exercises byte streams over memory and over files: byte order, length-prefixed chunks, line
 * reading, seeking, buffering and failure results. Memory streams either own a block that grows or
 * work directly on a caller's block of fixed size. File streams opened for writing leave the old
 * file in place until close, which is why tests read the disk before and after closing. The raw
 * mode and the combined read and write mode are checked by the bytes they leave behind. Tests that
 * swap the shared allocator put it back before going on.
 */
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/files/vstfilestream.h"
#include "sampler/files/vstmemorystream.h"
#include "sampler/files/vstnativefilestream.h"
#include "sampler/files/vstsamplememory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<unsigned char>;

// Copies everything written so far, whatever the current position, so a test can look at the bytes
// without disturbing the stream.
Bytes streamContent(VstMemoryStream& s)
{
    return Bytes(s.getData(), s.getData() + s.getSize());
}

} // namespace

TEST(VstFileStream, IntegersFollowTheStreamsByteOrder)
{
    // A new stream is little-endian until told otherwise.
    VstMemoryStream little;
    little.writeInt32(0x11223344);
    little.writeInt16(0x5566);
    EXPECT_EQ(streamContent(little), (Bytes { 0x44, 0x33, 0x22, 0x11, 0x66, 0x55 }));
    VstMemoryStream big;
    big.setBigEndian(true);
    big.writeInt32(0x11223344);
    big.writeInt16(0x5566);
    big.writeInt64(0x0102030405060708);
    EXPECT_EQ(streamContent(big), (Bytes { 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 1, 2, 3, 4, 5, 6, 7, 8 }));
    // Writing left the position at the end. The reads must follow in the same order and widths as
    // the writes: 4, 2, then 8 bytes.
    big.rewind();
    int32_t v32 = 0;
    int16_t v16 = 0;
    int64_t v64 = 0;
    EXPECT_TRUE(big.readInt32(v32));
    EXPECT_TRUE(big.readInt16(v16));
    EXPECT_TRUE(big.readInt64(v64));
    EXPECT_EQ(v32, 0x11223344);
    EXPECT_EQ(v16, 0x5566);
    EXPECT_EQ(v64, 0x0102030405060708);
    // A failed read stores nothing.
    v32 = 7;
    // All 14 bytes have been read, so nothing is left for a 32-bit value.
    EXPECT_FALSE(big.readInt32(v32));
    EXPECT_EQ(v32, 7);
}

TEST(VstFileStream, ChunkFramesCountTheBodyAndSkipWhatTheReaderLeft)
{
    VstMemoryStream s;
    s.setBigEndian(true);
    s.writeTag(0x42725061); // 'BrPa'
    // The tag is written by the caller; the chunk itself starts with its 4-byte length. That
    // places the length at 4 to 7, the body at 8 to 17 and the position at 18 after endWrite.
    VstChunk chunk(s);
    ASSERT_TRUE(chunk.beginWrite());
    const uint8_t body[10] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    s.writeBytes(body, 10);
    EXPECT_EQ(chunk.endWrite(), 10);
    EXPECT_EQ(s.tell(), 18);
    // A marker right behind the chunk, to show later that skipping lands exactly at the chunk's
    // end.
    s.writeUInt8(0xEE);
    // Offset 7 is the lowest byte of the big-endian length. It reads 10, so endWrite went back to
    // fill it in and then returned to the end.
    EXPECT_EQ(streamContent(s)[7], 10);

    // Past the tag, because beginRead expects to stand on the length.
    s.seek(4, 0);
    VstChunk reader(s);
    ASSERT_TRUE(reader.beginRead());
    uint8_t first = 0;
    s.readUInt8(first);
    EXPECT_EQ(reader.remaining(), 9);
    // One of ten body bytes was read, so this moves on by the other nine, from 9 to 18.
    ASSERT_TRUE(reader.skipToEnd());
    uint8_t after = 0;
    EXPECT_TRUE(s.readUInt8(after));
    EXPECT_EQ(after, 0xEE);

    // Ending a chunk that was never begun must not write a length anywhere, so both the result and
    // the stream's size are checked.
    VstChunk unset(s);
    int64_t size = s.getSize();
    EXPECT_EQ(unset.endWrite(), 0);
    EXPECT_EQ(s.getSize(), size);
}

TEST(VstFileStream, ChunksLargerThanTheStreamAreRefused)
{
    // The length claims 100 bytes while only two follow.
    const Bytes bytes { 0, 0, 0, 100, 1, 2 };
    VstMemoryStream s(bytes.data(), int64_t(bytes.size()));
    s.setBigEndian(true);
    VstChunk chunk(s);
    EXPECT_FALSE(chunk.beginRead());
    // This stream stays little-endian, so the length is 0xFEFFFFFF, which is negative as a signed
    // 32-bit number.
    const Bytes negative { 0xFF, 0xFF, 0xFF, 0xFE };
    VstMemoryStream n(negative.data(), 4);
    VstChunk c2(n);
    EXPECT_FALSE(c2.beginRead());
}

TEST(VstFileStream, ReadLineStopsAtAnyLineEnd)
{
    const char text[] = "ab\r\ncd";
    // The size of 6 leaves out the terminating zero of the literal, so the text ends with the
    // stream.
    VstMemoryStream s(static_cast<const void*>(text), 6);
    char line[16];
    EXPECT_EQ(s.readLine(line, 16), 2);
    EXPECT_STREQ(line, "ab");
    uint8_t next = 0;
    // Only the carriage return is consumed. The line feed stays for the next read, so a caller
    // reading line by line gets an empty line after each CR LF pair.
    s.readUInt8(next);
    EXPECT_EQ(next, '\n');
    s.rewind();
    // The maximum counts the terminating zero: a buffer of 2 takes one character.
    EXPECT_EQ(s.readLine(line, 2), 1);
    EXPECT_STREQ(line, "a");
    s.seek(4, 0);
    EXPECT_TRUE(s.readLineOk(line, 16));
    EXPECT_STREQ(line, "cd");
    // At the end of the stream readLineOk reports false, which lets a loop tell the end from an
    // empty line.
    EXPECT_FALSE(s.readLineOk(line, 16));
}

TEST(VstMemoryStream, GrowsInStepsAndFillsGapsWithZeros)
{
    VstMemoryStream s;
    std::vector<uint8_t> block(20000, 0xAB);
    EXPECT_EQ(s.write(block.data(), 20000), 20000);
    // Capacity runs ahead of the size: 20000 bytes sit in a block of 32768.
    EXPECT_EQ(s.getCapacity(), 32768);
    EXPECT_EQ(s.getSize(), 20000);
    // Seeking past the end is allowed and changes no size by itself; the next write does that.
    EXPECT_EQ(s.seek(30000, 0), 30000);
    const uint8_t one = 1;
    // Written at 30000, this byte makes the size 30001. Bytes 20000 to 29999 were never written
    // and must read as zero, not as whatever the memory held.
    EXPECT_EQ(s.write(&one, 1), 1);
    EXPECT_EQ(s.getSize(), 30001);
    EXPECT_EQ(s.getData()[20000], 0);
    EXPECT_EQ(s.getData()[29999], 0);
    // A position before the start is refused with -1, and the old position stays.
    EXPECT_EQ(s.seek(-1, 0), -1);
    EXPECT_EQ(s.tell(), 30001);
    // Counted from the end, an offset beyond it stops at the end, whereas the seek counted from
    // the start above went past it.
    EXPECT_EQ(s.seek(5, 2), 30001);
    EXPECT_EQ(s.seek(-1, 2), 30000);
}

TEST(VstMemoryStream, CallersBlocksNeverGrow)
{
    uint8_t block[4] = { 1, 2, 3, 4 };
    // The cast picks the constructor for a writable block. Through a const pointer, as further
    // down, the same stream type refuses writes.
    VstMemoryStream s(static_cast<void*>(block), 4);
    s.seek(2, 0);
    const uint8_t in[4] = { 9, 9, 9, 9 };
    // From position 2 only two of the four bytes fit. The short count is the caller's only sign
    // that the rest was dropped.
    EXPECT_EQ(s.write(in, 4), 2);
    EXPECT_EQ(block[3], 9);
    EXPECT_EQ(s.getSize(), 4);
    EXPECT_EQ(s.write(in, 1), 0);
    const uint8_t constant[2] = { 5, 6 };
    VstMemoryStream r(static_cast<const void*>(constant), 2);
    EXPECT_EQ(r.write(in, 1), 0);
    EXPECT_EQ(constant[0], 5);
    uint8_t got[3];
    EXPECT_EQ(r.read(got, 3), 2);
    EXPECT_EQ(r.read(got, 3), 0);
}

TEST(VstMemoryStream, BytesAreTakenWhereTheyLieOrNotAtAll)
{
    const uint8_t block[6] = { 1, 2, 3, 4, 5, 6 };
    VstMemoryStream s(static_cast<const void*>(block), 6);
    // The result points into the block itself, with no copy made, so it is valid only as long as
    // the block is. The position advances as in a read.
    EXPECT_EQ(s.takeInPlace(4), block);
    EXPECT_EQ(s.tell(), 4);
    // Two bytes are left. Too many, none and a negative count are all turned down without moving,
    // unlike read, which would hand out the two.
    for (int64_t count : { int64_t(3), int64_t(0), int64_t(-1) }) {
        EXPECT_EQ(s.takeInPlace(count), nullptr) << count;
        EXPECT_EQ(s.tell(), 4) << count;
    }
    EXPECT_EQ(s.takeInPlace(2), block + 4);
    EXPECT_EQ(s.takeInPlace(1), nullptr);
    // Position 9 lies past the 6 bytes, so the remaining count is negative and must not be taken
    // as room.
    EXPECT_EQ(s.seek(9, 0), 9);
    EXPECT_EQ(s.takeInPlace(1), nullptr);
    EXPECT_EQ(s.tell(), 9);
}

TEST(VstMemoryStream, FailedGrowthFailsTheStreamForGood)
{
    VstMemoryStream s;
    // Written while memory is still available, so the failure below hits a stream that already has
    // content.
    s.writeInt32(1);
    // The allocator is shared by the whole process. It must be reset before anything else asks for
    // sample memory, hence the reset straight after the one failing write.
    gSampleMemory->setAllocator([](size_t) -> void* { return nullptr; });
    std::vector<uint8_t> block(40000);
    EXPECT_EQ(s.write(block.data(), 40000), 0);
    gSampleMemory->setAllocator(nullptr);
    EXPECT_TRUE(gSampleMemory->takeOutOfMemory());
    EXPECT_TRUE(s.hasFailed());
    EXPECT_FALSE(s.isOpen());
    // The four bytes written earlier are gone as well; after a failed growth the stream keeps no
    // partial content.
    EXPECT_EQ(s.getSize(), 0);
    EXPECT_FALSE(s.writeInt32(2));
}

// Each test gets a folder of its own, so tests can count its entries and reuse file names.
class VstFileStreamOnDisk : public ::testing::Test
{
protected:
    FilesTempFolder dir;
};

TEST_F(VstFileStreamOnDisk, BufferedReadsAcrossTheEnd)
{
    filesWriteBytes(dir.file("f"), Bytes(100, 7));
    VstPath p(dir.file("f").c_str());
    VstFileStream s(&p);
    ASSERT_TRUE(s.open(kVstOpenRead));
    s.setBuffered(true);
    std::vector<uint8_t> out(200);
    // Asking a buffered stream for 200 of 100 bytes reports 0. The seek that follows puts the
    // position back to a known place.
    EXPECT_EQ(s.read(out.data(), 200), 0);
    s.seek(0, 0);
    EXPECT_EQ(s.read(out.data(), 100), 100);
    s.seek(0, 0);
    EXPECT_EQ(s.read(out.data(), 10), 10);
    EXPECT_EQ(s.tell(), 10);
    // Inside the buffered bytes: no native seek, same bytes.
    EXPECT_EQ(s.seek(50, 0), 50);
    EXPECT_EQ(s.seek(-40, 1), 10);
    EXPECT_EQ(s.tell(), 10);
    // Ten bytes before the end of 100 is 90, and exactly those ten can be read.
    EXPECT_EQ(s.seek(-10, 2), 90);
    EXPECT_EQ(s.read(out.data(), 10), 10);
}

TEST_F(VstFileStreamOnDisk, BufferedAndPlainReadsAgree)
{
    // The i / 256 term stops the pattern from repeating every 256 bytes: byte 0 is 0 and byte 256
    // is 1. A buffer refilled from the wrong block would therefore show.
    Bytes content(200000);
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = uint8_t(i * 7 + i / 256);
    filesWriteBytes(dir.file("big"), content);
    VstPath p(dir.file("big").c_str());
    VstFileStream s(&p);
    ASSERT_TRUE(s.open(kVstOpenRead));
    s.setBuffered(true);
    Bytes got(content.size());
    size_t at = 0;
    // Small reads, a read larger than the buffer, then small reads again.
    for (int i = 0; i < 1000; ++i, at += 3)
        ASSERT_EQ(s.read(got.data() + at, 3), 3);
    // The small reads stopped at 3000, so this one starts in the middle of buffered data and ends
    // at 73000.
    ASSERT_EQ(s.read(got.data() + at, 70000), 70000);
    at += 70000;
    while (at < content.size()) {
        int64_t n = std::min<int64_t>(5, int64_t(content.size() - at));
        ASSERT_EQ(s.read(got.data() + at, n), n);
        at += size_t(n);
    }
    EXPECT_EQ(got, content);
    EXPECT_EQ(s.tell(), int64_t(content.size()));
}

// A file kept open to be read a page at a time gives its read buffers back
// and reads on from where it stood, on one descriptor as before; a save's
// stream keeps its handle and still replaces its file.
TEST_F(VstFileStreamOnDisk, DroppedReadBuffersReadOnFromThePosition)
{
    Bytes content(100000);
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = uint8_t(i * 13 + i / 512);
    filesWriteBytes(dir.file("pages"), content);
    // Listing the folder needs a descriptor too. It is counted on both occasions, so the two
    // numbers can still be compared.
    auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    for (bool ownBuffer : { false, true }) {
        SCOPED_TRACE(ownBuffer);
        VstPath p(dir.file("pages").c_str());
        VstFileStream s(&p);
        ASSERT_TRUE(s.open(kVstOpenRead));
        s.setBuffered(ownBuffer);
        Bytes got(content.size());
        // A buffered reader may have fetched more than these 10 bytes. Dropping the buffers must
        // bring it back to 10, not to where the fetching stopped.
        ASSERT_EQ(s.read(got.data(), 10), 10);
        const auto descriptors = openDescriptors();
        s.dropReadBuffers();
        EXPECT_EQ(openDescriptors(), descriptors);
        EXPECT_EQ(s.tell(), 10);
        // The reads end at 40010 and then at 40013, crossing from a large read to a small one
        // after the buffers went away.
        ASSERT_EQ(s.read(got.data() + 10, 40000), 40000);
        ASSERT_EQ(s.read(got.data() + 40010, 3), 3);
        EXPECT_EQ(s.seek(40013, 0), 40013);
        ASSERT_EQ(s.read(got.data() + 40013, int64_t(content.size()) - 40013), int64_t(content.size()) - 40013);
        EXPECT_EQ(got, content);
        EXPECT_EQ(s.getSize(), int64_t(content.size()));
        EXPECT_EQ(s.seek(-4, 2), int64_t(content.size()) - 4);
        EXPECT_EQ(s.read(got.data(), 8), 4) << "a read stops at the end";
        EXPECT_TRUE(s.close());
    }

    VstPath saved(dir.file("saved").c_str());
    VstFileStream out(&saved);
    ASSERT_TRUE(out.open(kVstOpenWrite));
    ASSERT_EQ(out.write("abc", 3), 3);
    // On a writing stream the call must lose nothing: "abc" may still be waiting to reach the
    // disk.
    out.dropReadBuffers();
    ASSERT_EQ(out.write("def", 3), 3);
    EXPECT_TRUE(out.close());
    EXPECT_EQ(filesReadBytes(dir.file("saved")), (Bytes { 'a', 'b', 'c', 'd', 'e', 'f' }));
}

// A memory stream reads a line straight from its block: the same text, the
// same bytes taken and the same position as the byte-by-byte reading of any
// stream, at every line end, at a full buffer and at and past the end.
TEST(VstMemoryStream, LinesReadAsByteByByte)
{
    // Holds a CR LF pair, a zero byte inside a line at offset 5, an empty line and a last line
    // without an end. The start offsets 15 and 20 are the end and past it.
    const Bytes content = { 'a', 'b', '\r', '\n', 'c', 0, 'd', 'e', 'f', 'g', 'h', '\n', '\n', 'i', 'j' };
    for (int32_t max : { 0, 1, 2, 3, 4, 16 }) {
        for (int64_t start : { 0, 2, 5, 12, 14, 15, 20 }) {
            VstMemoryStream fast(static_cast<const void*>(content.data()), int64_t(content.size()));
            VstMemoryStream plain(static_cast<const void*>(content.data()), int64_t(content.size()));
            fast.seek(start, 0);
            plain.seek(start, 0);
            for (int32_t line = 0; line < 6; ++line) {
                // No maximum exceeds 16, the size of these arrays. Both begin with the same
                // contents and are compared whole, so bytes behind the text, or an unfilled buffer
                // with maximum 0, must match too.
                char fromFast[16] = { 'x' }, fromPlain[16] = { 'x' };
                SCOPED_TRACE(testing::Message() << "max " << max << " start " << start << " line " << line);
                // The qualified name bypasses the override and calls the base class version on the
                // same kind of stream.
                ASSERT_EQ(fast.readLine(fromFast, max), plain.VstFileStream::readLine(fromPlain, max));
                EXPECT_EQ(std::memcmp(fromFast, fromPlain, sizeof fromFast), 0);
                EXPECT_EQ(fast.tell(), plain.tell());
            }
        }
    }
}

TEST_F(VstFileStreamOnDisk, WritingReplacesTheFileOnlyWhenClosed)
{
    filesWriteBytes(dir.file("preset.xml"), { 'o', 'l', 'd' });
    // The replacement is a new file, so the old permissions have to be carried over to it; this
    // mode makes that visible.
    chmod(dir.file("preset.xml").c_str(), 0640);
    VstPath p(dir.file("preset.xml").c_str());
    {
        VstFileStream s(&p);
        ASSERT_TRUE(s.open(kVstOpenWrite));
        s.writeString("new content", false);
        EXPECT_EQ(filesReadBytes(dir.file("preset.xml")), (Bytes { 'o', 'l', 'd' }));
        // Cuts the pending content to "new" before it ever replaces the old file.
        EXPECT_TRUE(s.truncate(3));
        EXPECT_EQ(s.getSize(), 3);
        EXPECT_TRUE(s.close());
    }
    EXPECT_EQ(filesReadBytes(dir.file("preset.xml")), (Bytes { 'n', 'e', 'w' }));
    struct stat st;
    ASSERT_EQ(stat(dir.file("preset.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    {
        VstFileStream s(&p);
        ASSERT_TRUE(s.open(kVstOpenWrite));
        s.writeString("dropped", false);
        // After discard the stream goes out of scope without a close, and the file keeps its last
        // saved content.
        s.discard();
    }
    EXPECT_EQ(filesReadBytes(dir.file("preset.xml")), (Bytes { 'n', 'e', 'w' }));
    // No temporary file is left behind.
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(VstFileStreamOnDisk, TheFirstSaveIntoAFolderRemovesStaleTemporariesOfOursOnly)
{
    // The age limit comes from the class itself, so the table stays right if the limit changes.
    const int64_t stale = VstNativeFileStream::kStaleTemporarySeconds;
    enum Kind { File, Folder, Link };
    // A leftover is removed only if it is a regular file, has reached the age limit, and is named
    // as a file name, a dot, six letters or digits, and the save suffix. Each entry that stays
    // breaks one of these. The name in front need not be the file being saved: the Kick.wav
    // leftover goes as well.
    const struct
    {
        const char* name;
        Kind kind;
        int64_t age;
        bool stays;
    } cases[] = {
        { "bank.fxb.a1B2c3.brisel-save", File, stale + 600, false },
        { "Kick.wav.q1w2e3.brisel-save", File, stale, false },
        { "bank.fxb.Zz9yy8.brisel-save", File, stale - 120, true }, // a save may still be writing it
        { "bank.fxb.a1B2c3", File, stale + 600, true },
        { "notes.brisel-save", File, stale + 600, true },
        { ".abcdef.brisel-save", File, stale + 600, true },
        { "bank.fxb.a1-2c3.brisel-save", File, stale + 600, true },
        { "bank.fxb.abcdef.brisel-save.txt", File, stale + 600, true },
        { "kit.abcdef.brisel-save", Folder, stale + 600, true },
        { "link.abcdef.brisel-save", Link, stale + 600, true },
    };
    filesWriteBytes(dir.file("target"), { 1 });
    const time_t now = time(nullptr);
    for (const auto& c : cases) {
        const std::string path = dir.file(c.name);
        if (c.kind == File)
            filesWriteBytes(path, { 1, 2 });
        else if (c.kind == Folder)
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        else
            ASSERT_EQ(symlink(dir.file("target").c_str(), path.c_str()), 0);
        const timespec times[2] = { { now - time_t(c.age), 0 }, { now - time_t(c.age), 0 } };
        // Dates are set after the contents, since writing would renew them. Not following links
        // dates the link itself.
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << c.name;
    }
    // The target is made old too, so a cleanup that followed the link would find a stale file
    // there.
    const timespec targetTimes[2] = { { now - time_t(stale + 600), 0 }, { now - time_t(stale + 600), 0 } };
    ASSERT_EQ(utimensat(AT_FDCWD, dir.file("target").c_str(), targetTimes, 0), 0);

    VstPath p(dir.file("bank.fxb").c_str());
    VstFileStream s(&p);
    ASSERT_TRUE(s.open(kVstOpenWrite));
    s.writeString("bank", false);
    EXPECT_TRUE(s.close());
    EXPECT_EQ(filesReadBytes(dir.file("bank.fxb")), (Bytes { 'b', 'a', 'n', 'k' }));
    for (const auto& c : cases) {
        struct stat st;
        // lstat looks at the link itself, so the link counts as present whatever became of its
        // target.
        EXPECT_EQ(lstat(dir.file(c.name).c_str(), &st) == 0, c.stays) << c.name;
    }
    EXPECT_TRUE(std::filesystem::exists(dir.file("target"))) << "a link's target is no temporary file";
}

TEST_F(VstFileStreamOnDisk, ReadAndWriteOnOneFileSwitchDirections)
{
    VstPath p(dir.file("rw").c_str());
    VstFileStream s(&p);
    // The file does not exist yet; opening for both directions creates it.
    ASSERT_TRUE(s.open(kVstOpenRead | kVstOpenWrite));
    s.setBigEndian(true);
    s.writeInt32(1);
    s.writeInt32(2);
    s.seek(0, 0);
    int32_t v = 0;
    ASSERT_TRUE(s.readInt32(v));
    EXPECT_EQ(v, 1);
    // The write follows a read with no seek in between and must land at offset 4, where the reader
    // stood.
    s.writeInt32(3); // replaces the 2
    s.seek(4, 0);
    ASSERT_TRUE(s.readInt32(v));
    EXPECT_EQ(v, 3);
    EXPECT_TRUE(s.close());
    EXPECT_EQ(filesReadBytes(dir.file("rw")), (Bytes { 0, 0, 0, 1, 0, 0, 0, 3 }));
}

TEST_F(VstFileStreamOnDisk, OpeningFailures)
{
    VstPath missing(dir.file("missing").c_str());
    VstFileStream s(&missing);
    EXPECT_FALSE(s.open(kVstOpenRead));
    // A stream that failed to open answers -1 for position and raw writes, but 0 for its size.
    EXPECT_EQ(s.tell(), -1);
    EXPECT_EQ(s.write("x", 1), -1);
    EXPECT_FALSE(s.writeInt32(1));
    EXPECT_EQ(s.getSize(), 0);
    // A pipe would block a reader: it is refused at once.
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    VstPath fp(fifo.c_str());
    VstFileStream f(&fp);
    EXPECT_FALSE(f.open(kVstOpenRead));
    EXPECT_FALSE(f.open(kVstOpenWrite));
    VstPath folder(dir.path.c_str());
    // Linux lets a folder be opened for reading, so refusing it takes a check of the file type.
    VstFileStream d(&folder);
    EXPECT_FALSE(d.open(kVstOpenRead));
}

TEST_F(VstFileStreamOnDisk, RawDescriptorsWorkInPlace)
{
    filesWriteBytes(dir.file("raw"), { 1, 2, 3, 4, 5, 6 });
    VstPath p(dir.file("raw").c_str());
    {
        VstFileStream s(&p);
        // Raw mode writes into the existing file, with no temporary and no replacement. One byte
        // changes, the other five stay, and the scope ends without an explicit close.
        ASSERT_TRUE(s.open(kVstOpenRead | kVstOpenWrite | kVstOpenRaw));
        s.seek(2, 0);
        s.writeUInt8(9);
        EXPECT_EQ(s.getSize(), 6);
    }
    EXPECT_EQ(filesReadBytes(dir.file("raw")), (Bytes { 1, 2, 9, 4, 5, 6 }));
    VstFileStream r(&p);
    ASSERT_TRUE(r.open(kVstOpenRead | kVstOpenRaw));
    uint8_t got[6];
    EXPECT_EQ(r.read(got, 6), 6);
    EXPECT_EQ(got[2], 9);
}

TEST_F(VstFileStreamOnDisk, OffsetsBeyondFourGigabytes)
{
    // A sparse file: the size is set, no blocks are written.
    VstPath p(dir.file("sparse").c_str());
    // 3 GiB is 3221225472, more than a signed 32-bit offset can hold.
    const int64_t size = int64_t(3) << 30;
    {
        int fd = open(dir.file("sparse").c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, off_t(size)), 0);
        ASSERT_EQ(pwrite(fd, "\x12\x34", 2, off_t(size - 2)), 2);
        close(fd);
    }
    VstFileStream s(&p);
    ASSERT_TRUE(s.open(kVstOpenRead));
    EXPECT_EQ(s.getSize(), size);
    EXPECT_EQ(s.seek(size - 2, 0), size - 2);
    EXPECT_EQ(s.tell(), size - 2);
    s.setBigEndian(true);
    uint16_t v = 0;
    EXPECT_TRUE(s.readUInt16(v));
    EXPECT_EQ(v, 0x1234);
    // The read ended at the end of the file. Going back 2.5 GiB leaves 536870912, and the distance
    // itself is also too large for a signed 32-bit number.
    EXPECT_EQ(s.seek(-(int64_t(5) << 29), 1), size - (int64_t(5) << 29));
    s.setBuffered(true);
    // The same end-relative seek once more, now with the stream's own buffer in use.
    EXPECT_EQ(s.seek(-2, 2), size - 2);
    EXPECT_TRUE(s.readUInt16(v));
    EXPECT_EQ(s.tell(), size);
}

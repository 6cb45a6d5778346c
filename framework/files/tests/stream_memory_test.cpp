/*
 * Checks the memory stream and the stream over a CmBuffer, byte by byte and through the archive,
 * attribute, interface and class registry routes. A memory stream either owns a block that grows
 * in steps or is a view of a caller's block with a fixed length. Most tests write first, move the
 * position and then compare the whole content, so size, capacity and position are followed as
 * separate values. The buffer stream tests show where its rules for seeking and for reading at the
 * end differ from those of the memory stream.
 */
#include "framework/base/cmbuffer.h"
#include "framework/files/farchive.h"
#include "framework/files/fbufferstream.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/tests/stream_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Bytes = std::vector<uint8_t>;

// One byte already brings a capacity of 4096. The next 4096 bytes make 4097, one too many for that
// block, so the capacity goes to 8192.
TEST(StreamMemory, GrowsInWholeSteps)
{
    FMemoryStream s;
    uint8_t one = 7;
    EXPECT_EQ(s.writeRaw(&one, 1), 1);
    EXPECT_EQ(s.getCapacity(), 4096);
    EXPECT_EQ(s.getSize(), 1);
    Bytes more(4096, 0x11);
    EXPECT_EQ(s.writeRaw(more.data(), 4096), 4096);
    EXPECT_EQ(s.getCapacity(), 8192);
    EXPECT_EQ(s.getSize(), 4097);
    // Small writes inside the capacity do not reallocate.
    const char* before = s.getData();
    // The size goes from 4097 to 4197, well below 8192, so a data pointer taken before the loop
    // must still hold after it.
    for (int i = 0; i < 100; ++i)
        s.writeInt8u(1);
    EXPECT_EQ(s.getData(), before);
    EXPECT_EQ(s.getCapacity(), 8192);
}

TEST(StreamMemory, SetSizeKeepsThePositionAndZeroFreesAll)
{
    FMemoryStream s;
    s.seek(3, kSeekSet);
    s.setSize(100);
    EXPECT_EQ(s.getCapacity(), 4096);
    EXPECT_EQ(s.getSize(), 100);
    EXPECT_EQ(s.tell(), 3);
    s.setSize(50); // the capacity never shrinks here
    EXPECT_EQ(s.getCapacity(), 4096);
    EXPECT_EQ(s.getSize(), 50);
    // A size of zero is a special case: it drops the block and moves the position to 0, whereas
    // the shrink to 50 kept the capacity.
    s.setSize(0);
    EXPECT_EQ(s.getData(), nullptr);
    EXPECT_EQ(s.getCapacity(), 0);
    EXPECT_EQ(s.getSize(), 0);
    EXPECT_EQ(s.tell(), 0);
}

TEST(StreamMemory, ViewReadsAndOverwritesButNeverGrows)
{
    uint8_t block[10];
    for (int i = 0; i < 10; ++i)
        block[i] = uint8_t(i);
    {
        // The view sits in its own scope so that it is destroyed before block[9] is checked, which
        // also covers what its destructor does to borrowed memory.
        FMemoryStream view(block, 10);
        EXPECT_FALSE(view.ownsMemory());
        uint8_t first[4];
        EXPECT_EQ(view.readRaw(first, 4), 4);
        EXPECT_EQ(first[3], 3);
        uint8_t ab[2] = { 0xAA, 0xBB };
        EXPECT_EQ(view.writeRaw(ab, 2), 2);
        // The read of four bytes left the position at 4, so the two written bytes land in block[4]
        // and block[5].
        EXPECT_EQ(block[4], 0xAA);
        EXPECT_TRUE(view.isValid());
        view.seek(9, kSeekSet);
        // Two bytes at 9 would need 11 and the view has 10. The write is refused whole and not cut
        // to one byte, which is why block[9] still holds 9 at the end. The refusal also marks the
        // stream as failed, so the one-byte write after it is turned down although it would fit.
        EXPECT_EQ(view.writeRaw(ab, 2), 0);
        EXPECT_FALSE(view.isValid());
        EXPECT_EQ(view.writeRaw(ab, 1), 0); // stays failed
        view.rewind();
        EXPECT_EQ(view.readRaw(first, 2), 2); // reads still work
    }
    EXPECT_EQ(block[9], 9); // the caller's block is intact (and not freed)
}

TEST(StreamMemory, SeekFromTheEndStopsAtTheEnd)
{
    FMemoryStream s;
    s.writeRaw("0123456789", 10);
    // A seek counted from the end is held at the size, 10. A seek from the start is not: 20 is
    // accepted further down.
    EXPECT_EQ(s.seek(5, kSeekEnd), 10);
    EXPECT_EQ(s.seek(-3, kSeekEnd), 7);
    char c;
    EXPECT_EQ(s.readRaw(&c, 1), 1);
    EXPECT_EQ(c, '7');
    EXPECT_EQ(s.seek(99, 9), 8); // unknown mode: unchanged
    // Past the end and back: a read there answers 0 and the position falls
    // back to the end; a write there extends the content.
    EXPECT_EQ(s.seek(20, kSeekSet), 20);
    EXPECT_EQ(s.readRaw(&c, 1), 0);
    EXPECT_EQ(s.tell(), 10);
    s.seek(12, kSeekSet);
    // The write at 12 leaves a gap of two bytes after the ten digits, so the size becomes 12 + 2 =
    // 14.
    EXPECT_EQ(s.writeRaw("xy", 2), 2);
    EXPECT_EQ(s.getSize(), 14);
    s.seek(-2, kSeekEnd);
    char xy[2];
    EXPECT_EQ(s.readRaw(xy, 2), 2);
    EXPECT_EQ(memcmp(xy, "xy", 2), 0);
    // The position was 14, so this step leads to before the start. Both transfers must then answer
    // 0.
    s.seek(-100, kSeekCurrent);
    EXPECT_EQ(s.readRaw(&c, 1), 0);
    EXPECT_EQ(s.writeRaw(&c, 1), 0);
}

TEST(StreamMemory, CopyHoldsTheSameBytesAndStandsAtTheEnd)
{
    FMemoryStream s;
    s.setByteSwap(1);
    s.writeRaw("hello", 5);
    s.rewind();
    FMemoryStream copy(s);
    EXPECT_EQ(contentOf(copy), contentOf(s));
    // The source was rewound to 0, yet the copy stands at 5: the position is set to the end of the
    // content and not taken over. The swap flag is taken over.
    EXPECT_EQ(copy.tell(), 5);
    EXPECT_EQ(copy.getByteSwap(), 1);
    EXPECT_NE(copy.getData(), s.getData());

    FMemoryStream assigned;
    assigned.writeRaw("old content", 11);
    // The target held 11 bytes, more than the 5 it receives, so leftovers of the longer content
    // would show in the comparison.
    assigned = s;
    EXPECT_EQ(contentOf(assigned), contentOf(s));
    EXPECT_EQ(assigned.tell(), 5);

    CmObject* clone = s.clone();
    auto* cloned = cmCast<FMemoryStream>(clone);
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(contentOf(*cloned), contentOf(s));
    clone->release();
}

TEST(StreamMemory, TakeMovesEverything)
{
    FMemoryStream a;
    a.writeRaw("abc", 3);
    a.setByteSwap(1);
    FMemoryStream b;
    b.writeRaw("zz", 2);
    // The block, position and swap flag of a replace those of b, and "zz" is gone. The source is
    // left empty but owning its memory, so it can be used again. Taking from itself must change
    // nothing, since emptying the source would lose the content.
    b.take(a);
    EXPECT_EQ(contentOf(b), (Bytes { 'a', 'b', 'c' }));
    EXPECT_EQ(b.tell(), 3);
    EXPECT_EQ(b.getByteSwap(), 1);
    EXPECT_EQ(a.getData(), nullptr);
    EXPECT_EQ(a.getSize(), 0);
    EXPECT_TRUE(a.ownsMemory());
    b.take(b);
    EXPECT_EQ(b.getSize(), 3);
}

TEST(StreamMemory, CompactAndTruncate)
{
    FMemoryStream s;
    s.writeRaw("abcdef", 6);
    // Six bytes had a capacity of 4096; compact brings it down to exactly 6. truncate cuts at the
    // current position, 2, and shrinks the capacity along with the size. A view answers false
    // because its block belongs to the caller.
    EXPECT_TRUE(s.compact());
    EXPECT_EQ(s.getCapacity(), 6);
    s.seek(2, kSeekSet);
    EXPECT_TRUE(s.truncate());
    EXPECT_EQ(s.getSize(), 2);
    EXPECT_EQ(s.getCapacity(), 2);
    uint8_t block[4] = {};
    FMemoryStream view(block, 4);
    EXPECT_FALSE(view.compact());
}

TEST(StreamMemory, CopyToWritesTheContentAtOnce)
{
    FMemoryStream s;
    s.writeRaw("abcdef", 6);
    RecordingStream destination;
    EXPECT_TRUE(s.copyTo(&destination));
    EXPECT_EQ(destination.writes.size(), 1u);
    EXPECT_EQ(contentOf(destination), contentOf(s));
    // The position was 6 after the write and is 0 after the copy, so code that goes on writing to
    // the source must seek first.
    EXPECT_EQ(s.tell(), 0);
}

TEST(StreamMemory, ArchiveForm)
{
    for (bool empty : { false, true }) {
        FMemoryStream stored;
        if (!empty)
            stored.writeRaw("ab", 2);
        FMemoryStream out;
        {
            FNewArchive archive(&out, true);
            EXPECT_TRUE(stored.store(archive));
        }
        // The form is a four-byte length, lowest byte first, followed by the content: "ab" gives
        // 2, 0, 0, 0, 'a', 'b', and an empty stream gives just the four zeros.
        Bytes expected = empty ? Bytes { 0, 0, 0, 0 } : Bytes { 2, 0, 0, 0, 'a', 'b' };
        EXPECT_EQ(contentOf(out), expected);
        out.rewind();
        FMemoryStream loaded;
        FNewArchive reader(&out, false);
        EXPECT_TRUE(loaded.load(reader));
        EXPECT_EQ(contentOf(loaded), contentOf(stored));
        EXPECT_EQ(loaded.tell(), 0);
    }
}

TEST(StreamMemory, ArchiveLoadRefusesLengthsBeyondTheData)
{
    // Only two bytes follow the length. 3 is one too many, -1 is negative, and 0x7FFFFFFF would
    // ask for a huge block. The capacity check shows that the stored length is not allocated
    // before it is compared with the data.
    for (int32_t length : { 3, -1, 0x7FFFFFFF }) {
        FMemoryStream in;
        in.writeInt32(length);
        in.writeRaw("ab", 2);
        in.rewind();
        FMemoryStream loaded;
        FNewArchive reader(&in, false);
        EXPECT_FALSE(loaded.load(reader)) << length;
        EXPECT_LE(loaded.getCapacity(), 4096) << length;
    }
}

TEST(StreamMemory, AnswersItsInterfaces)
{
    // Created with new because the reference count ends its life: the last release below deletes
    // it.
    auto* s = new FMemoryStream;
    void* view = nullptr;
    ASSERT_EQ(s->queryInterface(IMemoryStream::iid, &view), kResultOk);
    // The pointer is compared after a cast to the interface, as a base class may lie at another
    // address than the object. A successful query adds a reference, hence the count of 2 and the
    // release through the same interface; a refused one adds none.
    EXPECT_EQ(view, static_cast<IMemoryStream*>(s));
    EXPECT_EQ(s->getRefCount(), 2);
    static_cast<IMemoryStream*>(view)->release();
    ASSERT_EQ(s->queryInterface(IBStream::iid, &view), kResultOk);
    EXPECT_EQ(view, static_cast<IBStream*>(s));
    static_cast<IBStream*>(view)->release();
    EXPECT_EQ(s->queryInterface(FUID(1, 2, 3, 4), &view), kNoInterface);
    EXPECT_EQ(s->getRefCount(), 1);
    s->release();

    CmObject* made = FClassRegistry::createInstance("FMemoryStream");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isKindOf("FStream"));
    made->release();
}

TEST(StreamBufferStream, ReadsWritesAndSeeksTheByteBuffer)
{
    CmBuffer buffer;
    FBufferStream s(&buffer);
    EXPECT_EQ(s.writeRaw("abcdef", 6), 6);
    EXPECT_EQ(s.tell(), 6);
    // The buffer may hold more than the six bytes written, so the expectations below are worked
    // out from its real size.
    uint32_t size = buffer.getSize();
    EXPECT_GE(size, 6u);
    // Here an offset from the end counts backwards: a positive 4 means size - 4. The memory stream
    // takes a negative offset for that.
    EXPECT_EQ(s.seek(4, kSeekEnd), int64_t(size) - 4);
    s.seek(1, kSeekSet);
    char two[2];
    EXPECT_EQ(s.readRaw(two, 2), 2);
    EXPECT_EQ(memcmp(two, "bc", 2), 0);
    // Reading past the end answers 0 and goes back to the start.
    s.seek(0, kSeekSet);
    s.seek(int64_t(size), kSeekSet);
    EXPECT_EQ(s.readRaw(two, 2), 0);
    EXPECT_EQ(s.tell(), 0);
    // Seeking beyond the buffer grows it.
    EXPECT_EQ(s.seek(int64_t(size) + 10, kSeekSet), int64_t(size) + 10);
    EXPECT_GE(buffer.getSize(), size + 10);
    s.rewind();
    EXPECT_EQ(s.tell(), 0);
}

TEST(StreamBufferStream, WithoutABufferMovesNothing)
{
    FBufferStream s;
    char c = 0;
    EXPECT_EQ(s.writeRaw(&c, 1), 0);
    EXPECT_EQ(s.readRaw(&c, 1), 0);
    EXPECT_EQ(s.seek(3, kSeekSet), 0);
}

} // namespace

#include "framework/xml/fattributes.h"

namespace {

TEST(StreamMemory, AttributeFormRefersToTheContent)
{
    FMemoryStream s;
    s.writeRaw("abc", 3);
    FAttributes list;
    EXPECT_TRUE(s.storeAttributes(list));
    EXPECT_EQ(list.getBinarySize("Data"), 3u);
    // The list holds the address of the stream's own block and no copy. The stream must therefore
    // stay alive and unchanged for as long as the list is read.
    EXPECT_EQ(list.getBinaryData("Data"), static_cast<const void*>(s.getData()));

    FMemoryStream loaded;
    loaded.writeRaw("old", 3);
    EXPECT_TRUE(loaded.loadAttributes(list));
    EXPECT_EQ(contentOf(loaded), contentOf(s));
    EXPECT_EQ(loaded.tell(), 0);

    FAttributes empty;
    FMemoryStream none;
    none.writeRaw("x", 1);
    // A name that is missing from the list is no failure: the answer is true and the old content
    // is dropped.
    EXPECT_TRUE(none.loadFromAttributes("Data", empty));
    EXPECT_EQ(none.getSize(), 0);
}

} // namespace

#include "framework/core/fhostclasses.h"

namespace {

TEST(StreamMemory, IsAHostClassByItsInterfaceId)
{
    // Runs before the lookup, so that the class can be found by its interface id.
    runStartupRegistrations();
    FUnknown* made = FHostClasses::createInstance(IMemoryStream::iid);
    ASSERT_NE(made, nullptr);
    auto* stream = cmCast<FMemoryStream>(made);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getSize(), 0);
    EXPECT_TRUE(stream->ownsMemory());
    made->release();
}

} // namespace

namespace {

TEST(StreamMemory, BytesThatJoinTheContentReadAsZeros)
{
    FMemoryStream s;
    s.writeRaw("abcdef", 6);
    s.seek(2, kSeekSet);
    s.truncate(); // size 2, capacity 2: "ab"
    // Growing from 2 to 5 adds bytes 2 to 4, and the write at 8 adds the gap 5 to 7. These six
    // must be zeros, not remains of "cdef".
    s.setSize(5);
    s.seek(8, kSeekSet);
    s.writeRaw("z", 1);
    EXPECT_EQ(contentOf(s), (Bytes { 'a', 'b', 0, 0, 0, 0, 0, 0, 'z' }));
    s.seek(20, kSeekSet);
    s.writeRaw("y", 1); // a gap inside the capacity
    Bytes content = contentOf(s);
    EXPECT_EQ(content.size(), 21u);
    // "z" was byte 8 and "y" is byte 20, so the gap is bytes 9 to 19, eleven in all. No new block
    // is needed here, so the zeros have to be written into the present one.
    EXPECT_EQ(Bytes(content.begin() + 9, content.begin() + 20), Bytes(11, 0));
}

} // namespace

namespace {

TEST(StreamMemory, WriteAtAPositionNearTheLimitMovesNothing)
{
    FMemoryStream s;
    s.writeRaw("abc", 3);
    // Adding 4 to this position would overflow int64_t, so the sum cannot simply be compared with
    // a limit. Unlike the refused write to a view, this one leaves the stream valid.
    s.seek(INT64_MAX - 1, kSeekSet);
    EXPECT_EQ(s.writeRaw("wxyz", 4), 0);
    EXPECT_EQ(s.getSize(), 3);
    EXPECT_TRUE(s.isValid());
}

} // namespace

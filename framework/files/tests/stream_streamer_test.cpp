/*
 * Checks how FStreamer turns numbers into bytes and back, using a memory stream as the store.
 * Tables pair each typed write with its little-endian bytes, and the tests run them with byte
 * swapping off and on, deriving the big-endian form by reversal. Further tests fix what a short or
 * failed read leaves in the caller's variable, how arrays stop early, and how FStreamBlockLength
 * fills in a length after the data is written. The last ones put IBStreamer over an IBStream, once
 * over one that fails and once over one that works.
 */
#include "framework/files/fmemorystream.h"
#include "framework/files/fstreamer.h"
#include "framework/files/tests/stream_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// One value with its write call, its read check and the bytes it must give. The tests derive the
// swapped bytes from littleEndian, so the table states each value once.
struct TypedCase
{
    const char* name;
    std::function<bool(FStreamer&)> write;
    // Reads back and answers whether the value equals what was written.
    std::function<bool(FStreamer&)> readBack;
    Bytes littleEndian;
    // False for the one-byte types, whose bytes are the same in both orders.
    bool orderMatters;
};

// Binds a read method and the expected value into a check that fails if either the read fails or
// the value differs.
template <class T>
std::function<bool(FStreamer&)> reader(bool (FStreamer::*read)(T&), T expected)
{
    return [read, expected](FStreamer& s) {
        T v {};
        // Compares bits rather than values, so a float must come back with the very pattern that
        // was written.
        return (s.*read)(v) && std::memcmp(&v, &expected, sizeof(T)) == 0;
    };
}

std::vector<TypedCase> typedCases()
{
    // The bytes are written out by hand, low byte first. For example -1000 is 0xFFFFFC18 and gives
    // 18 FC FF FF, and -0.15625f is -1.25 times 2 to the power -3, or 0xBE200000, and gives 00 00
    // 20 BE. A bool takes two bytes, so its order matters as well.
    return {
        { "Int8", [](FStreamer& s) { return s.writeInt8(int8_t(-2)); }, reader(&FStreamer::readInt8, int8_t(-2)),
          { 0xFE }, false },
        { "Int8u", [](FStreamer& s) { return s.writeInt8u(0xA5); }, reader(&FStreamer::readInt8u, uint8_t(0xA5)),
          { 0xA5 }, false },
        { "Int16", [](FStreamer& s) { return s.writeInt16(0x1234); }, reader(&FStreamer::readInt16, int16_t(0x1234)),
          { 0x34, 0x12 }, true },
        { "Int16 negative", [](FStreamer& s) { return s.writeInt16(-2); }, reader(&FStreamer::readInt16, int16_t(-2)),
          { 0xFE, 0xFF }, true },
        { "Int16u", [](FStreamer& s) { return s.writeInt16u(0xBEEF); },
          reader(&FStreamer::readInt16u, uint16_t(0xBEEF)), { 0xEF, 0xBE }, true },
        { "Int32", [](FStreamer& s) { return s.writeInt32(0x01020304); },
          reader(&FStreamer::readInt32, int32_t(0x01020304)), { 0x04, 0x03, 0x02, 0x01 }, true },
        { "Int32 negative", [](FStreamer& s) { return s.writeInt32(-1000); },
          reader(&FStreamer::readInt32, int32_t(-1000)), { 0x18, 0xFC, 0xFF, 0xFF }, true },
        { "Int32u", [](FStreamer& s) { return s.writeInt32u(0xDEADBEEF); },
          reader(&FStreamer::readInt32u, uint32_t(0xDEADBEEF)), { 0xEF, 0xBE, 0xAD, 0xDE }, true },
        { "Int64", [](FStreamer& s) { return s.writeInt64(0x0102030405060708); },
          reader(&FStreamer::readInt64, int64_t(0x0102030405060708)),
          { 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01 }, true },
        { "Int64u", [](FStreamer& s) { return s.writeInt64u(0xF1E2D3C4B5A69788); },
          reader(&FStreamer::readInt64u, uint64_t(0xF1E2D3C4B5A69788)),
          { 0x88, 0x97, 0xA6, 0xB5, 0xC4, 0xD3, 0xE2, 0xF1 }, true },
        { "Float", [](FStreamer& s) { return s.writeFloat(1.0f); }, reader(&FStreamer::readFloat, 1.0f),
          { 0x00, 0x00, 0x80, 0x3F }, true },
        { "Float negative fraction", [](FStreamer& s) { return s.writeFloat(-0.15625f); },
          reader(&FStreamer::readFloat, -0.15625f), { 0x00, 0x00, 0x20, 0xBE }, true },
        { "Double", [](FStreamer& s) { return s.writeDouble(1.0); }, reader(&FStreamer::readDouble, 1.0),
          { 0, 0, 0, 0, 0, 0, 0xF0, 0x3F }, true },
        { "Double pi", [](FStreamer& s) { return s.writeDouble(3.141592653589793); },
          reader(&FStreamer::readDouble, 3.141592653589793), { 0x18, 0x2D, 0x44, 0x54, 0xFB, 0x21, 0x09, 0x40 },
          true },
        { "Bool true", [](FStreamer& s) { return s.writeBool(true); }, reader(&FStreamer::readBool, true),
          { 0x01, 0x00 }, true },
        { "Bool false", [](FStreamer& s) { return s.writeBool(false); }, reader(&FStreamer::readBool, false),
          { 0x00, 0x00 }, true },
    };
}

TEST(StreamStreamer, TypedWritesGiveTheTableBytesInBothByteOrders)
{
    for (const TypedCase& c : typedCases()) {
        for (int16_t swap : { 0, 1 }) {
            SCOPED_TRACE(std::string(c.name) + (swap ? " big-endian" : " little-endian"));
            FMemoryStream s;
            s.setByteSwap(swap);
            ASSERT_TRUE(c.write(s));
            Bytes expected = c.littleEndian;
            // A case holds a single value, so reversing the whole run gives its big-endian form:
            // 34 12 becomes 12 34.
            if (swap && c.orderMatters)
                expected.assign(c.littleEndian.rbegin(), c.littleEndian.rend());
            EXPECT_EQ(contentOf(s), expected);

            s.rewind();
            EXPECT_TRUE(c.readBack(s));
            // The read must use up exactly what the write produced, or the next value in a stream
            // would be read from the wrong place.
            EXPECT_EQ(s.tell(), int64_t(expected.size()));
        }
    }
}

// Reads start from the table's bytes, not from written ones, so a write and a read that share the
// same mistake cannot cancel each other out.
TEST(StreamStreamer, ReadsDecodeTableBytesInBothByteOrders)
{
    for (const TypedCase& c : typedCases()) {
        for (int16_t swap : { 0, 1 }) {
            SCOPED_TRACE(std::string(c.name) + (swap ? " big-endian" : " little-endian"));
            Bytes bytes = c.littleEndian;
            if (swap && c.orderMatters)
                bytes.assign(c.littleEndian.rbegin(), c.littleEndian.rend());
            FMemoryStream s(bytes.data(), int32_t(bytes.size()));
            s.setByteSwap(swap);
            EXPECT_TRUE(c.readBack(s));
        }
    }
}

// The stored flag counts as a whole 16-bit number. Testing only the low byte would take 00 01 in
// little-endian order, which is 0x0100, for false.
TEST(StreamStreamer, BoolReadsAnyNonzeroAsTrue)
{
    struct
    {
        Bytes bytes;
        int16_t swap;
        bool expected;
    } cases[] = {
        { { 0x00, 0x02 }, 1, true },
        { { 0x00, 0x00 }, 1, false },
        { { 0x00, 0x01 }, 0, true }, // 0x0100 little-endian
        { { 0xFF, 0xFF }, 0, true },
    };
    for (auto& c : cases) {
        FMemoryStream s(c.bytes.data(), 2);
        s.setByteSwap(c.swap);
        // Starts as the opposite of the expected answer, so a read that leaves it alone is
        // noticed.
        bool v = !c.expected;
        EXPECT_TRUE(s.readBool(v));
        EXPECT_EQ(v, c.expected);
    }
}

// A multi-byte read that runs out of data fails, yet it still moves past the bytes it found and
// sets the value to zero. Callers can't rely on an earlier default surviving such a read.
TEST(StreamStreamer, ShortWideReadZeroesTheValueAndConsumesTheBytes)
{
    uint8_t two[] = { 0xAA, 0xBB };
    FMemoryStream s(two, 2);
    int32_t v = 77;
    EXPECT_FALSE(s.readInt32(v));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(s.tell(), 2);

    s.rewind();
    double d = 5.0;
    EXPECT_FALSE(s.readDouble(d));
    EXPECT_EQ(d, 0.0);

    s.rewind();
    // Uses up one of the two bytes, so the bool, which needs two, finds only one.
    int8_t skip;
    s.readInt8(skip);
    bool b = true;
    EXPECT_FALSE(s.readBool(b));
    EXPECT_FALSE(b);
}

// Unlike the wider types, the one-byte reads keep the caller's value on failure: 42 and 43 survive
// where a short int32 becomes 0.
TEST(StreamStreamer, FailedByteReadLeavesTheValue)
{
    FMemoryStream s;
    int8_t v = 42;
    uint8_t u = 43;
    EXPECT_FALSE(s.readInt8(v));
    EXPECT_FALSE(s.readInt8u(u));
    EXPECT_EQ(v, 42);
    EXPECT_EQ(u, 43);
}

// With swapping on, the bytes must be reversed in a copy. Reversing them in the caller's array
// would leave 0x04030201 in values[0] after the write.
TEST(StreamStreamer, CallerValueIsNeverSwappedInPlace)
{
    FMemoryStream s;
    s.setByteSwap(1);
    uint32_t values[] = { 0x01020304, 0x05060708 };
    ASSERT_TRUE(s.writeInt32uArray(values, 2));
    EXPECT_EQ(values[0], 0x01020304u);
    EXPECT_EQ(contentOf(s), (Bytes { 1, 2, 3, 4, 5, 6, 7, 8 }));
}

TEST(StreamStreamer, ArraysOfEveryTypeRoundTripInBothOrders)
{
    for (int16_t swap : { 0, 1 }) {
        FMemoryStream s;
        s.setByteSwap(swap);
        int16_t i16[] = { -1, 2, 0x1234 };
        uint16_t u16[] = { 1, 0xFFFF };
        int32_t i32[] = { -7, 0x7FFFFFFF };
        uint32_t u32[] = { 0xFFFFFFFF, 3 };
        float f[] = { 0.5f, -2.25f };
        int64_t i64[] = { -5, 0x7FFFFFFFFFFFFFFF };
        uint64_t u64[] = { 1, 0xFFFFFFFFFFFFFFFF };
        // Negative zero equals zero under ==, so only the byte comparison below would notice a
        // lost sign.
        double d[] = { 1e300, -0.0 };
        ASSERT_TRUE(s.writeInt16Array(i16, 3));
        ASSERT_TRUE(s.writeInt16uArray(u16, 2));
        ASSERT_TRUE(s.writeInt32Array(i32, 2));
        ASSERT_TRUE(s.writeInt32uArray(u32, 2));
        ASSERT_TRUE(s.writeFloatArray(f, 2));
        ASSERT_TRUE(s.writeInt64Array(i64, 2));
        ASSERT_TRUE(s.writeInt64uArray(u64, 2));
        ASSERT_TRUE(s.writeDoubleArray(d, 2));
        // The elements lie end to end with no count or padding: 6 + 4 + 8 + 8 + 8 + 16 + 16 + 16 =
        // 82 bytes.
        EXPECT_EQ(s.getSize(), 3 * 2 + 2 * 2 + 2 * 4 + 2 * 4 + 2 * 4 + 2 * 8 + 2 * 8 + 2 * 8);
        s.rewind();
        // The reads must follow the order of the writes, as nothing in the stream marks where one
        // array ends and the next begins.
        int16_t ri16[3];
        uint16_t ru16[2];
        int32_t ri32[2];
        uint32_t ru32[2];
        float rf[2];
        int64_t ri64[2];
        uint64_t ru64[2];
        double rd[2];
        ASSERT_TRUE(s.readInt16Array(ri16, 3));
        ASSERT_TRUE(s.readInt16uArray(ru16, 2));
        ASSERT_TRUE(s.readInt32Array(ri32, 2));
        ASSERT_TRUE(s.readInt32uArray(ru32, 2));
        ASSERT_TRUE(s.readFloatArray(rf, 2));
        ASSERT_TRUE(s.readInt64Array(ri64, 2));
        ASSERT_TRUE(s.readInt64uArray(ru64, 2));
        ASSERT_TRUE(s.readDoubleArray(rd, 2));
        EXPECT_EQ(0, memcmp(i16, ri16, sizeof i16));
        EXPECT_EQ(0, memcmp(u16, ru16, sizeof u16));
        EXPECT_EQ(0, memcmp(i32, ri32, sizeof i32));
        EXPECT_EQ(0, memcmp(u32, ru32, sizeof u32));
        EXPECT_EQ(0, memcmp(f, rf, sizeof f));
        EXPECT_EQ(0, memcmp(i64, ri64, sizeof i64));
        EXPECT_EQ(0, memcmp(u64, ru64, sizeof u64));
        EXPECT_EQ(0, memcmp(d, rd, sizeof d));
    }
}

struct ArrayCase
{
    const char* name;
    std::function<bool(FStreamer&)> write;
    Bytes littleEndian;
    // Bytes per element, which the test needs to reverse each element on its own.
    int32_t elementSize;
};

TEST(StreamStreamer, ArrayWritesGiveTheTableBytesInBothByteOrders)
{
    // Static storage lets the lambdas in the table use these arrays without capturing them.
    static const int16_t i16[] = { 0x0102, -2 };
    static const uint16_t u16[] = { 0xA0B0, 1 };
    static const int32_t i32[] = { 0x01020304, -1 };
    static const uint32_t u32[] = { 0xDEADBEEF, 2 };
    static const float f[] = { 1.0f, -2.0f };
    static const int64_t i64[] = { 0x0102030405060708, -1 };
    static const uint64_t u64[] = { 1, 0x8000000000000000 };
    static const double d[] = { 1.0, -2.0 };
    // Every array has two different elements, so a wrong step or a wrong element order shows up in
    // the bytes.
    std::vector<ArrayCase> cases = {
        { "Int16Array", [](FStreamer& s) { return s.writeInt16Array(i16, 2); }, { 0x02, 0x01, 0xFE, 0xFF }, 2 },
        { "Int16uArray", [](FStreamer& s) { return s.writeInt16uArray(u16, 2); }, { 0xB0, 0xA0, 0x01, 0x00 }, 2 },
        { "Int32Array", [](FStreamer& s) { return s.writeInt32Array(i32, 2); },
          { 0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF }, 4 },
        { "Int32uArray", [](FStreamer& s) { return s.writeInt32uArray(u32, 2); },
          { 0xEF, 0xBE, 0xAD, 0xDE, 0x02, 0x00, 0x00, 0x00 }, 4 },
        { "FloatArray", [](FStreamer& s) { return s.writeFloatArray(f, 2); },
          { 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0 }, 4 },
        { "Int64Array", [](FStreamer& s) { return s.writeInt64Array(i64, 2); },
          { 8, 7, 6, 5, 4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, 8 },
        { "Int64uArray", [](FStreamer& s) { return s.writeInt64uArray(u64, 2); },
          { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80 }, 8 },
        { "DoubleArray", [](FStreamer& s) { return s.writeDoubleArray(d, 2); },
          { 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0 }, 8 },
    };
    for (const ArrayCase& c : cases) {
        for (int16_t swap : { 0, 1 }) {
            SCOPED_TRACE(std::string(c.name) + (swap ? " big-endian" : " little-endian"));
            FMemoryStream s;
            s.setByteSwap(swap);
            ASSERT_TRUE(c.write(s));
            Bytes expected = c.littleEndian;
            // Swapping reverses the bytes inside each element and keeps the elements in order: 02
            // 01 FE FF becomes 01 02 FF FE, not FF FE 01 02.
            if (swap)
                for (size_t at = 0; at < expected.size(); at += size_t(c.elementSize))
                    std::reverse(expected.begin() + long(at), expected.begin() + long(at) + c.elementSize);
            EXPECT_EQ(contentOf(s), expected);
        }
    }
}

// The first element is whole and reads as 1. The second finds two of its four bytes and becomes 0
// as in a single short read, and the third is never reached and keeps its 9.
TEST(StreamStreamer, ArrayReadStopsAtTheFirstShortElement)
{
    uint8_t bytes[] = { 0x01, 0x00, 0x00, 0x00, 0x02, 0x00 }; // one whole int32, then two bytes
    FMemoryStream s(bytes, sizeof bytes);
    int32_t values[3] = { 9, 9, 9 };
    EXPECT_FALSE(s.readInt32Array(values, 3));
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], 9);
}

// A count of zero or less is a success that touches neither stream nor array, so callers need not
// test for an empty array first.
TEST(StreamStreamer, ArrayWithNoElementsMovesNothing)
{
    FMemoryStream s;
    int32_t v[1] = { 5 };
    for (int32_t count : { 0, -1 }) {
        EXPECT_TRUE(s.writeInt32Array(v, count));
        EXPECT_TRUE(s.readInt32Array(v, count));
    }
    EXPECT_EQ(s.getSize(), 0);
    EXPECT_EQ(v[0], 5);
}

TEST(StreamStreamer, BlockLengthWritesThePlaceholderAndFillsItIn)
{
    for (int16_t swap : { 0, 1 }) {
        FMemoryStream s;
        s.setByteSwap(swap);
        // A byte in front keeps the block from starting at 0, so code that patches the start of
        // the stream instead of the remembered place would overwrite 0xEE.
        s.writeInt8u(0xEE);
        FStreamBlockLength block(s);
        // Answers the size of the length field itself, which is not part of the length stored
        // later.
        EXPECT_EQ(block.beginWrite(), 4);
        const char ten[] = "0123456789";
        s.writeRaw(ten, 10);
        // The length goes back into the field at byte 1, then the position returns to the end: 1 +
        // 4 + 10 = 15. Without that return the next write would land on the block's data.
        EXPECT_EQ(block.endWrite(), 10);
        EXPECT_EQ(s.tell(), 15);
        Bytes expected = { 0xEE, 0x0A, 0x00, 0x00, 0x00 };
        // The length field follows the stream's byte order, while the raw characters after it do
        // not.
        if (swap)
            expected = { 0xEE, 0x00, 0x00, 0x00, 0x0A };
        expected.insert(expected.end(), ten, ten + 10);
        EXPECT_EQ(contentOf(s), expected);
    }
}

// Without a remembered start there is no field to fill in, so endWrite answers 0 and leaves size
// and position as they were.
TEST(StreamStreamer, BlockLengthEndWriteWithoutBeginTouchesNothing)
{
    FMemoryStream s;
    s.writeInt32(7);
    FStreamBlockLength block(s);
    EXPECT_EQ(block.endWrite(), 0);
    EXPECT_EQ(s.getSize(), 4);
    EXPECT_EQ(s.tell(), 4);
}

// The stored length lets a reader skip data it does not know. After the 4-byte field and 3
// characters the position is 7, and endRead moves it to 4 + 10 = 14, where the 0x55 lies.
TEST(StreamStreamer, BlockLengthEndReadSkipsWhatWasLeftUnread)
{
    FMemoryStream s;
    FStreamBlockLength w(s);
    w.beginWrite();
    s.writeRaw("abcdefghij", 10);
    w.endWrite();
    s.writeInt8u(0x55);
    s.rewind();

    FStreamBlockLength r(s);
    EXPECT_EQ(r.beginRead(), 10);
    char three[3];
    s.readRaw(three, 3);
    r.endRead();
    EXPECT_EQ(s.tell(), 14);
    uint8_t after = 0;
    EXPECT_TRUE(s.readInt8u(after));
    EXPECT_EQ(after, 0x55);
}

// An IBStream whose operations fail without touching their outputs.
class FailingStream : public IBStream
{
public:
    int32_t queryInterface(const FUID&, void**) override { return kNoInterface; }
    // Fixed counts that never delete anything, because the test keeps this object on its stack.
    int32_t addRef() override { return 1; }
    int32_t release() override { return 1; }
    int32_t read(void*, int32_t, int32_t*) override { return kResultFalse; }
    int32_t write(const void*, int32_t, int32_t*) override { return kResultFalse; }
    int32_t seek(int64_t, int32_t, int64_t*) override { return kResultFalse; }
    int32_t tell(int64_t*) override { return kResultFalse; }
};

// The interface leaves its output counts and positions unset, so the wrapper has to supply its own
// answers: 0 bytes moved, -1 for a seek and 0 for the position.
TEST(StreamStreamer, IBStreamerOverAFailingInterfaceAnswersNothingMoved)
{
    FailingStream failing;
    IBStreamer s(&failing);
    char buffer[4];
    EXPECT_EQ(s.readRaw(buffer, 4), 0);
    EXPECT_EQ(s.writeRaw(buffer, 4), 0);
    EXPECT_EQ(s.seek(3, kSeekSet), -1);
    EXPECT_EQ(s.tell(), 0);
    int32_t v = 5;
    EXPECT_FALSE(s.readInt32(v));
    // No bytes arrive at all, and the value is still zeroed like after a partial read.
    EXPECT_EQ(v, 0);
}

TEST(StreamStreamer, IBStreamerForwardsToAStreamByInterface)
{
    FMemoryStream* memory = new FMemoryStream;
    // Set on the inner stream only, to show that it has no effect on bytes passing through the
    // interface.
    memory->setByteSwap(1);
    IBStream* raw = memory;
    IBStreamer s(raw);
    EXPECT_EQ(s.getByteSwap(), 0);
    EXPECT_TRUE(s.writeInt32(0x01020304));
    EXPECT_EQ(s.tell(), 4);
    EXPECT_EQ(s.seek(0, kSeekSet), 0);
    int32_t v = 0;
    EXPECT_TRUE(s.readInt32(v));
    EXPECT_EQ(v, 0x01020304);
    // The order is that of the wrapper, whose own swap setting is 0. Had the inner setting
    // counted, the bytes would be 1, 2, 3, 4.
    EXPECT_EQ(contentOf(*memory), (Bytes { 4, 3, 2, 1 }));
    memory->release();
}

} // namespace

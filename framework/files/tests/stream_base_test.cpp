/*
 * Checks what the stream base class offers on top of raw reads and writes: strings, lines,
 * copying, comparing, the IBStream view and class identity. Most tests use a memory stream, while
 * RecordingStream serves where the size of each read or a failing read matters. Besides the
 * result, many tests check the position afterwards, since it decides what the next read gets.
 */
#include "framework/base/cmbuffer.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/tests/stream_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(StreamBase, WriteStringForms)
{
    struct
    {
        const char* text;
        int16_t swap;
        Bytes expected;
    } cases[] = {
        { nullptr, 0, { 0, 0, 0, 0 } },
        { "", 0, { 1, 0, 0, 0, 0 } },
        { "ab", 0, { 3, 0, 0, 0, 'a', 'b', 0 } },
        { "ab", 1, { 0, 0, 0, 3, 'a', 'b', 0 } },
    };
    for (auto& c : cases) {
        FMemoryStream s;
        s.setByteSwap(c.swap);
        EXPECT_TRUE(s.writeString(c.text));
        EXPECT_EQ(contentOf(s), c.expected);
        s.rewind();
        char* back = s.readString();
        if (!c.text) {
            EXPECT_EQ(back, nullptr);
        } else {
            ASSERT_NE(back, nullptr);
            EXPECT_STREQ(back, c.text);
        }
        // readString allocates with new[] and the caller frees the text; deleting null is
        // harmless.
        delete[] back;
        EXPECT_EQ(s.tell(), s.getSize());
    }
    // 4 bytes for the length, 2 characters and the terminator.
    EXPECT_EQ(FStream::getStringStoreSize("ab"), 7);
}

TEST(StreamBase, ReadStringRefusesBadLengths)
{
    for (int32_t length : { 0, -5 }) {
        FMemoryStream s;
        s.writeInt32(length);
        s.writeRaw("xyz", 3);
        s.rewind();
        EXPECT_EQ(s.readString(), nullptr);
        // Only the length has been consumed; the 3 bytes after it are still to be read.
        EXPECT_EQ(s.tell(), 4);
    }
}

TEST(StreamBase, ReadStringLongerThanTheContentFails)
{
    // Small and huge lengths beyond the content: null, and nothing of the
    // length's size is reserved up front.
    for (int32_t length : { 10, 70000, 0x7FFFFFFF }) {
        FMemoryStream s;
        s.writeInt32(length);
        s.writeRaw("abc", 3);
        s.rewind();
        EXPECT_EQ(s.readString(), nullptr) << length;
    }
}

TEST(StreamBase, LongStringRoundTrips)
{
    std::string text(200000, 'q');
    // One different character inside the long run shows up if parts of the text are lost or put
    // back in the wrong place.
    text[12345] = 'Z';
    FMemoryStream s;
    ASSERT_TRUE(s.writeString(text.c_str()));
    s.rewind();
    char* back = s.readString();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back), text);
    delete[] back;
}

TEST(StreamBase, ReadStringTerminatesMalformedText)
{
    // The length is 3 but the third byte is not zero. The reader puts the terminator over the last
    // byte, so "abc" comes back as "ab" and never runs on past its end.
    Bytes bytes = { 3, 0, 0, 0, 'a', 'b', 'c' };
    FMemoryStream s(bytes.data(), int32_t(bytes.size()));
    char* back = s.readString();
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back, "ab");
    delete[] back;
}

std::string readLineOf(const char* input, size_t inputLength, int64_t capacity, int64_t& length, int64_t& position)
{
    FMemoryStream s(const_cast<char*>(input), int32_t(inputLength));
    char buffer[16];
    // Filled with X so that a missing terminator shows up as extra characters. The capacity passed
    // in must not exceed these 16 bytes.
    memset(buffer, 'X', sizeof buffer);
    length = s.readLine(buffer, capacity);
    position = s.tell();
    // With capacity 0 nothing is written, not even a terminator, so the buffer may not be read as
    // text.
    return capacity > 0 ? std::string(buffer) : std::string();
}

TEST(StreamBase, ReadLineCases)
{
    struct
    {
        std::string input;
        int64_t capacity;
        std::string text;
        int64_t position;
    } cases[] = {
        { "ab\r\ncd", 8, "ab", 4 },
        { "ab\ncd", 8, "ab\n", 3 },
        { "abcdefghij", 8, "abcdefg", 8 },
        { "ab", 8, "ab", 2 },
        { std::string("ab\0cd", 5), 8, "ab", 3 },
        { "\r\n", 8, "", 2 },
        { "", 8, "", 0 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.input);
        int64_t length = -1, position = -1;
        std::string text = readLineOf(c.input.data(), c.input.size(), c.capacity, length, position);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(length, int64_t(c.text.size()));
        EXPECT_EQ(position, c.position);
    }
    int64_t length = -1, position = -1;
    readLineOf("abc", 3, 0, length, position);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(position, 0);
}

TEST(StreamBase, ReadTextLineTrimsAndSkipsBlankLines)
{
    const char input[] = "  a b \r\n\r\nn";
    FMemoryStream s(const_cast<char*>(input), int32_t(strlen(input)));
    CmBuffer line;
    ASSERT_TRUE(s.readTextLine(line, true));
    EXPECT_EQ(line.getFillSize(), 3u);
    EXPECT_STREQ(reinterpret_cast<const char*>(line.getData()), "a b");
    // The first line ends at position 8. The blank line after it is passed over in the same call,
    // which gives 10.
    EXPECT_EQ(s.tell(), 10);

    ASSERT_TRUE(s.readTextLine(line, true));
    EXPECT_STREQ(reinterpret_cast<const char*>(line.getData()), "n");
    EXPECT_FALSE(s.readTextLine(line, true));
    // At the end the call answers false and leaves the last line in the buffer, so the answer has
    // to be checked and not the text.
    EXPECT_STREQ(reinterpret_cast<const char*>(line.getData()), "n");
}

TEST(StreamBase, ReadTextLineWithoutTrimKeepsBlanks)
{
    const char input[] = " x \nnext";
    FMemoryStream s(const_cast<char*>(input), int32_t(strlen(input)));
    CmBuffer line;
    ASSERT_TRUE(s.readTextLine(line, false));
    EXPECT_EQ(line.getFillSize(), 3u);
    EXPECT_STREQ(reinterpret_cast<const char*>(line.getData()), " x ");
    EXPECT_EQ(s.tell(), 4);
}

TEST(StreamBase, ReadTextLineOfBlanksGivesEmptyText)
{
    const char input[] = " \t \nz";
    FMemoryStream s(const_cast<char*>(input), int32_t(strlen(input)));
    CmBuffer line;
    ASSERT_TRUE(s.readTextLine(line, true));
    EXPECT_EQ(line.getFillSize(), 0u);
    // The fill size leaves out the terminator, so an empty line has fill size 0 but still needs
    // one byte of room.
    EXPECT_GE(line.getSize(), 1u);
    EXPECT_EQ(line.getData()[0], 0);
    EXPECT_EQ(s.tell(), 4);
}

TEST(StreamBase, CopyToCopiesTheWholeSourceFromItsStart)
{
    RecordingStream source(patternBytes(3000));
    source.seek(1500, kSeekSet);
    FMemoryStream destination;
    // The qualified call runs the base class's own copy even if the stream's class overrides it.
    // The source stands at 1500, and still all 3000 bytes arrive.
    EXPECT_TRUE(source.FStream::copyTo(&destination));
    EXPECT_EQ(contentOf(destination), patternBytes(3000));

    RecordingStream empty;
    FMemoryStream nothing;
    EXPECT_TRUE(empty.FStream::copyTo(&nothing));
    EXPECT_EQ(nothing.getSize(), 0);
}

TEST(StreamBase, CopyFromAFailingSourceAnswersFalse)
{
    RecordingStream source(patternBytes(100));
    source.failReads = true;
    FMemoryStream destination;
    EXPECT_FALSE(destination.copyFrom(&source));
    EXPECT_FALSE(source.FStream::copyTo(&destination));
    EXPECT_EQ(destination.getSize(), 0);
}

TEST(StreamBase, CopyBytesMovesWholeBlocksThenTheRest)
{
    RecordingStream source(patternBytes(3000));
    FMemoryStream destination;
    EXPECT_TRUE(destination.copyBytesFrom(&source, 2500));
    // Data moves in blocks of 1024 bytes and the last read asks only for the rest: 2500 - 2 * 1024
    // = 452.
    EXPECT_EQ(source.reads, (std::vector<int64_t> { 1024, 1024, 452 }));
    Bytes expected = patternBytes(2500);
    EXPECT_EQ(contentOf(destination), expected);

    RecordingStream shortSource(patternBytes(2000));
    FMemoryStream other;
    // The source has 2000 of the 2500 bytes, and a partial copy counts as failure.
    EXPECT_FALSE(shortSource.copyBytesTo(&other, 2500));
}

TEST(StreamBase, SameContentComparesFromTheStart)
{
    RecordingStream a(patternBytes(2048));
    RecordingStream b(patternBytes(2048));
    a.seek(100, kSeekSet);
    EXPECT_TRUE(a.isSameContent(&b));
    Bytes different = patternBytes(2048);
    // Only the very last byte differs, so stopping early would miss it. The stream a is not
    // rewound between the comparisons, because each one starts over by itself.
    different[2047] ^= 1;
    RecordingStream c(different);
    EXPECT_FALSE(a.isSameContent(&c));
    RecordingStream d(patternBytes(2047));
    EXPECT_FALSE(a.isSameContent(&d));
}

TEST(StreamBase, WriteTextWithAndWithoutTerminator)
{
    FMemoryStream s;
    EXPECT_EQ(s.writeText("hi"), 2);
    // The terminator counts in the answer: 2 characters and the zero byte make 3.
    EXPECT_EQ(s.writeText("yo", true), 3);
    EXPECT_EQ(contentOf(s), (Bytes { 'h', 'i', 'y', 'o', 0 }));
}

TEST(StreamBase, IBStreamViewAnswersResultCodes)
{
    auto* s = new FMemoryStream;
    IBStream* view = nullptr;
    int32_t before = s->getRefCount();
    ASSERT_EQ(s->queryInterface(IBStream::iid, reinterpret_cast<void**>(&view)), kResultOk);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(s->getRefCount(), before + 1);
    // Gives back the reference that queryInterface added. The view can still be used below because
    // s keeps the object alive.
    view->release();
    EXPECT_EQ(s->getRefCount(), before);

    int32_t count = 77;
    EXPECT_EQ(view->write("abcd", 4, &count), kResultOk);
    EXPECT_EQ(count, 4);
    char buffer[8];
    count = 77;
    EXPECT_EQ(view->read(buffer, 4, &count), kResultFalse); // at the end
    // A read that gets nothing leaves the count as it was, so callers must look at the result code
    // first.
    EXPECT_EQ(count, 77);
    int64_t position = -1;
    EXPECT_EQ(view->seek(2, 7, &position), kResultOk); // unknown mode: from the start
    EXPECT_EQ(position, 2);
    EXPECT_EQ(view->read(buffer, 4, &count), kResultOk);
    // Two of the four bytes wanted were left. A partial read is still kResultOk, and the count
    // tells how much arrived.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(view->tell(nullptr), kInvalidArgument);
    EXPECT_EQ(view->tell(&position), kResultOk);
    EXPECT_EQ(position, 4);
    // From position 4 this would lead to -6, in front of the start.
    EXPECT_EQ(view->seek(-10, kSeekCurrent, &position), kResultFalse);
    s->release();
}

TEST(StreamBase, ClassIdentity)
{
    auto* s = new FMemoryStream;
    EXPECT_TRUE(s->isKindOf("FMemoryStream"));
    EXPECT_TRUE(s->isKindOf("FStream"));
    EXPECT_TRUE(s->isKindOf("CmObject"));
    EXPECT_FALSE(s->isKindOf("FFileStream"));
    ASSERT_NE(FClassRegistry::findClass("FStream"), nullptr);
    // FStream is registered, so it can be found by name, but no instance can be created from it.
    EXPECT_EQ(FClassRegistry::createInstance("FStream"), nullptr);
    s->release();
}

} // namespace

/*
 * Exercises FFileStream over real temporary files, once on a stdio handle and once on a
 * descriptor, then through its error state and its clone. The fixture makes an empty file for the
 * tests built on it, and those tests open it by path in the mode they need. The last test stands
 * apart from the fixture and opens a folder, so that reads fail in the middle of a copy. Several
 * checks rest on the position left by the call before them, so the order of calls inside a test
 * matters.
 */
#include "framework/core/ftypesstring.h"
#include "framework/files/ffilestream.h"
#include "framework/files/tests/stream_test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

class StreamFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkstemp overwrites the X characters with the chosen name, so this must be a writable
        // array and not a pointer to a literal. The descriptor is closed at once because the tests
        // open the file again by its path.
        char name[] = "/tmp/streams_file_XXXXXX";
        int fd = mkstemp(name);
        ASSERT_NE(fd, -1);
        close(fd);
        path = name;
    }
    void TearDown() override { unlink(path.c_str()); }

    std::string path;
};

TEST_F(StreamFile, HandleAlternatesReadsAndWritesWithoutSeeking)
{
    FFileStream s(3);
    s.setFile(fopen(path.c_str(), "w+b"));
    ASSERT_TRUE(s.isOpen());
    EXPECT_EQ(s.writeRaw("abcdef", 6), 6);
    s.rewind();
    char two[2];
    EXPECT_EQ(s.readRaw(two, 2), 2);
    // C stdio wants a seek or flush between a read and a write on one handle, and the test makes
    // none, so the stream has to. The write starts at 2 where the read stopped, turning "abcdef"
    // into "abXYef", and the next read goes on at 4 with "ef".
    EXPECT_EQ(s.writeRaw("XY", 2), 2);
    EXPECT_EQ(s.readRaw(two, 2), 2);
    EXPECT_EQ(std::string(two, 2), "ef");
    EXPECT_EQ(s.getSize(), 6);
    EXPECT_EQ(s.tell(), 6);
    s.rewind();
    char all[6];
    EXPECT_EQ(s.readRaw(all, 6), 6);
    EXPECT_EQ(std::string(all, 6), "abXYef");
    EXPECT_EQ(s.readRaw(all, 1), 0);
    EXPECT_TRUE(s.isEndOfFile());
    EXPECT_FALSE(s.hasError());
}

TEST_F(StreamFile, DescriptorStreamSeeksAndTruncates)
{
    FFileStream s(0x23);
    s.setDescriptor(open(path.c_str(), O_RDWR));
    ASSERT_TRUE(s.isOpen());
    EXPECT_TRUE(s.writeInt32(0x01020304));
    EXPECT_TRUE(s.writeInt32(5));
    EXPECT_EQ(s.getSize(), 8);
    // Two four-byte integers make 8 bytes, so four back from the end is 4, where the second
    // integer, 5, begins.
    EXPECT_EQ(s.seek(-4, kSeekEnd), 4);
    EXPECT_FALSE(s.isEndOfFile());
    int32_t v = 0;
    EXPECT_TRUE(s.readInt32(v));
    EXPECT_EQ(v, 5);
    EXPECT_TRUE(s.isEndOfFile());
    EXPECT_TRUE(s.truncate(2));
    EXPECT_EQ(s.getSize(), 2);
    s.rewind();
    EXPECT_EQ(s.tell(), 0);
}

TEST_F(StreamFile, ClosedStreamMovesNothing)
{
    FFileStream s;
    char c;
    EXPECT_FALSE(s.isOpen());
    EXPECT_EQ(s.readRaw(&c, 1), 0);
    EXPECT_EQ(s.writeRaw(&c, 1), 0);
    EXPECT_EQ(s.seek(0, kSeekSet), -1);
    EXPECT_EQ(s.tell(), -1);
    EXPECT_EQ(s.getSize(), 0);
    EXPECT_TRUE(s.isEndOfFile());
    EXPECT_FALSE(s.truncate(0));
}

TEST_F(StreamFile, ErrorCodes)
{
    // Pairs a recorded errno with the code the stream reports for it. EPERM and EACCES share
    // -2006, while getErrorCode(true) still tells them apart by giving back the recorded value.
    struct
    {
        int32_t recorded;
        int32_t code;
    } cases[] = { { 0, 0 },           { EPERM, -2006 },       { EACCES, -2006 }, { ENOENT, -2002 },
                  { EIO, -2001 },     { ENOSPC, -2004 },      { ENAMETOOLONG, -2003 }, { EBADF, -2000 } };
    for (auto& c : cases) {
        FFileStream s;
        s.setError(c.recorded);
        EXPECT_EQ(s.getErrorCode(false), c.code);
        EXPECT_EQ(s.getErrorCode(true), c.recorded);
    }
    FFileStream s;
    s.setError(ENOENT);
    s.setError(EIO); // the first error is kept
    EXPECT_EQ(s.getErrorCode(true), ENOENT);
    FTypes::String text("x: ");
    // The message is added behind the text already there: "x: " must survive at the front and the
    // length must pass 3.
    s.getErrorText(text);
    EXPECT_GT(text.length(), 3);
    EXPECT_EQ(text.compareN("x: ", 3, 1), 0);
    s.clearError();
    EXPECT_FALSE(s.hasError());
}

TEST_F(StreamFile, ReadErrorIsRecorded)
{
    FFileStream s;
    s.setFile(fopen(path.c_str(), "wb")); // write-only: reads fail
    char c;
    EXPECT_EQ(s.readRaw(&c, 1), 0);
    // The read answers 0, just as it does at the end of a file, so hasError is what tells the two
    // apart.
    EXPECT_TRUE(s.hasError());
}

TEST_F(StreamFile, CloneNamesTheFileButIsClosed)
{
    FFileStream s(1);
    s.setFile(fopen(path.c_str(), "rb"));
    CmObject* clone = s.clone();
    auto* c = cmCast<FFileStream>(clone);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->isOpen());
    EXPECT_EQ(c->getOpenFlags(), 1);
    // c points to the same object as clone, so the checks on c have to come before this release.
    clone->release();
    EXPECT_TRUE(s.isOpen());
}

} // namespace

namespace {

TEST(StreamFileCopy, ReadErrorOfAHandleIsNotTheEndOfTheCopy)
{
    // A folder opened as a file: every read fails (EISDIR) and moves nothing.
    FFileStream source;
    source.setFile(fopen("/tmp", "rb"));
    ASSERT_TRUE(source.isOpen());
    FMemoryStream destination;
    EXPECT_FALSE(destination.copyFrom(&source));
    // The qualified name calls the FStream version of copyTo directly, whatever FFileStream or
    // another class overrides.
    EXPECT_FALSE(source.FStream::copyTo(&destination));
    EXPECT_TRUE(source.hasError());

    // A descriptor answers -1 itself.
    FFileStream byDescriptor;
    byDescriptor.setDescriptor(open("/tmp", O_RDONLY));
    ASSERT_TRUE(byDescriptor.isOpen());
    EXPECT_FALSE(destination.copyFrom(&byDescriptor));
    EXPECT_EQ(destination.getSize(), 0);
}

} // namespace

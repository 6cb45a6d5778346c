/*
 * Feeds hand-built bytes to UsfStreamGiga and checks the frames that come back, for compressed
 * blocks as well as plain data. A test typically assembles a wave in memory and passes it to the
 * fixture's open, which writes it to a temporary file behind a lead-in, describes it in the shared
 * sample and opens a stream on it. A block size of 0 stands for plain data. A compressed block
 * starts with one mode byte per channel, then two 16-bit start values for a compressed channel,
 * then the frames.
 */
#include "sampler/import/formats/usfstreamgiga.h"
#include "sampler/import/model/usfsamp.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class GigaStreamTest : public ::testing::Test
{
protected:
    // Runs after the test body, so the streams held there as locals are gone before their files
    // are unlinked.
    void TearDown() override
    {
        for (const std::string& p : written)
            ::unlink(p.c_str());
    }

    std::string write(const std::vector<uint8_t>& bytes)
    {
        // mkstemp writes the chosen name over the X characters, so this must be a writable array.
        char path[] = "/tmp/usfgiga-XXXXXX";
        int fd = ::mkstemp(path);
        // The function returns a value, which rules out the ASSERT macros; a failure is recorded
        // and the code runs on.
        EXPECT_GE(fd, 0);
        // The member function of the same name hides the POSIX call, hence the explicit global
        // scope.
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
        written.push_back(path);
        return path;
    }

    // A stream over bytes placed behind a 10-byte lead-in.
    std::unique_ptr<UsfStreamGiga> open(std::vector<uint8_t> bytes, int channels, int bits, int frames, int blockSize,
                                        bool expectOpen = true)
    {
        // The lead-in makes a stream that ignores its start offset of 10 decode 0xEE bytes and
        // fail.
        bytes.insert(bytes.begin(), 10, 0xEE);
        sample.channels = static_cast<uint16_t>(channels);
        sample.bitsPerSample = static_cast<uint16_t>(bits);
        sample.setRange(frames, 0, 0);
        auto stream = std::make_unique<UsfStreamGiga>();
        stream->bind(nullptr, &sample);
        EXPECT_EQ(stream->openFile(write(bytes).c_str(), 10, blockSize), expectOpen);
        return stream;
    }

    // Streams are bound to its address, so it must outlive them; a second open in one test
    // rewrites it for the first stream too.
    UsfSamp sample;
    std::vector<std::string> written;
};

// Low byte first, negative values in two's complement: -2 is stored as FE FF.
void gigaPut16(std::vector<uint8_t>& b, int v)
{
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

TEST_F(GigaStreamTest, MonoCompressedBlockDecodesSecondDifferences)
{
    std::vector<uint8_t> b = {1};
    gigaPut16(b, 100);
    gigaPut16(b, -2);
    for (int8_t c : {0, 1, -3})
        b.push_back(static_cast<uint8_t>(c));
    auto stream = open(b, 1, 16, 3, 3);
    int16_t out[3] = {};
    ASSERT_EQ(stream->readFrames16(out, 3), 3);
    // The second start value is subtracted, so the slope begins at 2. The bytes 0, 1 and -3 change
    // it to 2, 3 and 0, which gives 102, 105 and 105 from 100.
    EXPECT_EQ(out[0], 102);
    EXPECT_EQ(out[1], 105);
    EXPECT_EQ(out[2], 105);
}

TEST_F(GigaStreamTest, StereoBlockWithSecondChannelCompressedTakesThreeBytesPerFrame)
{
    std::vector<uint8_t> b = {0, 5};
    gigaPut16(b, 10);
    gigaPut16(b, 0);
    for (int f = 0; f < 2; ++f) {
        // Two bytes for the plain left channel, one for the right: its slope grows 0, 1, 2, so 10
        // becomes 11 and then 13.
        gigaPut16(b, 1000 + f);
        b.push_back(1);
    }
    // A second, plain block.
    b.push_back(0);
    b.push_back(0);
    gigaPut16(b, -7);
    gigaPut16(b, 7);
    auto stream = open(b, 2, 16, 3, 2);
    int16_t out[6] = {};
    ASSERT_EQ(stream->readFrames16(out, 3), 3);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[1], 11);
    EXPECT_EQ(out[2], 1001);
    EXPECT_EQ(out[3], 13);
    EXPECT_EQ(out[4], -7);
    EXPECT_EQ(out[5], 7);
}

// The slope is 1 for three frames and 0 for the next four, so the wave climbs 3 in each run of 7
// and stays far inside 16 bits.
std::vector<uint8_t> gigaRampBlock(int frames)
{
    std::vector<uint8_t> b = {1};
    gigaPut16(b, 0);
    gigaPut16(b, 0);
    for (int i = 0; i < frames; ++i)
        b.push_back(static_cast<uint8_t>(i % 7 == 0 ? 1 : i % 7 == 3 ? -1 : 0));
    return b;
}

TEST_F(GigaStreamTest, ReadsContinueInsideABlockAndSeeksDecodeFromTheStart)
{
    std::vector<uint8_t> b = gigaRampBlock(2048);
    auto whole = open(b, 1, 16, 2048, 2048);
    std::vector<int16_t> all(2000);
    ASSERT_EQ(whole->readFrames16(all.data(), 2000), 2000);

    auto stream = open(b, 1, 16, 2048, 2048);
    std::vector<int16_t> parts(2000);
    ASSERT_EQ(stream->readFrames16(parts.data(), 1000), 1000);
    ASSERT_EQ(stream->readFrames16(parts.data() + 1000, 1000), 1000);
    EXPECT_EQ(parts, all);

    std::vector<int16_t> again(100);
    // Frame 500 depends on the sums of the frames before it, so a seek must rebuild them from the
    // block's start.
    stream->setPosition(500);
    ASSERT_EQ(stream->readFrames16(again.data(), 100), 100);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), all.begin() + 500));
}

TEST_F(GigaStreamTest, CompressedFloatsComeFromShorts)
{
    std::vector<uint8_t> b = {1};
    gigaPut16(b, 32767);
    gigaPut16(b, 0);
    b.push_back(0);
    auto stream = open(b, 1, 16, 1, 1);
    float out[1] = {};
    // The direct float read answers -1 for compressed data and consumes nothing: the single frame
    // is still there for the next call.
    EXPECT_EQ(stream->ReadFloats(out, 1), -1);
    ASSERT_EQ(stream->readFramesFloat(out, 1), 1);
    EXPECT_EQ(out[0], 1.0f);
}

TEST_F(GigaStreamTest, PlainTwentyFourBitKeepsTheUpperBytes)
{
    auto stream = open({0x01, 0x02, 0x03}, 1, 24, 1, 0);
    int16_t s = 0;
    ASSERT_EQ(stream->readFrames16(&s, 1), 1);
    EXPECT_EQ(s, 0x0302);
    // The wave has one frame, already consumed by the 16-bit read.
    stream->setPosition(0);
    float f = 0;
    ASSERT_EQ(stream->readFramesFloat(&f, 1), 1);
    EXPECT_EQ(f, float(3 * 65536 + 2 * 256 + 1) * float(1.0 / 8388607.0));
}

TEST_F(GigaStreamTest, PlainSixteenBitFloats)
{
    std::vector<uint8_t> b;
    gigaPut16(b, 32767);
    gigaPut16(b, -32768);
    auto stream = open(b, 2, 16, 1, 0);
    float f[2] = {};
    ASSERT_EQ(stream->readFramesFloat(f, 1), 1);
    EXPECT_EQ(f[0], 1.0f);
    // -32768 / 32767 is about -1.00003, just below -1.
    EXPECT_LT(f[1], -1.0f);
    EXPECT_GT(f[1], -1.0001f);
}

TEST_F(GigaStreamTest, ShortFileGivesTheFramesReallyRead)
{
    std::vector<uint8_t> b;
    for (int i = 0; i < 5; ++i)
        gigaPut16(b, i);
    auto stream = open(b, 1, 16, 100, 0);
    int16_t out[100];
    EXPECT_EQ(stream->ReadShorts(out, 100), 5);
    // The block is declared with 64 frames but the file holds 10.
    auto compressed = open(gigaRampBlock(10), 1, 16, 100, 64);
    EXPECT_EQ(compressed->ReadShorts(out, 100), 10);
}

TEST_F(GigaStreamTest, OversizedBlocksAndWideCompressedWavesAreRefused)
{
    // A plain stereo block of 4096 frames needs 16384 bytes.
    std::vector<uint8_t> b = {0, 0};
    b.resize(2 + 16384, 0x11);
    // Opening succeeds here; the block is refused when it is read. The three-channel compressed
    // wave below already fails to open.
    auto stream = open(b, 2, 16, 4096, 4096);
    int16_t out[8];
    EXPECT_EQ(stream->ReadShorts(out, 4), 0);
    open(gigaRampBlock(8), 3, 16, 8, 8, false);
}

TEST_F(GigaStreamTest, StreamWithoutFileReadsNothing)
{
    sample.channels = 1;
    sample.bitsPerSample = 16;
    sample.setRange(10, 0, 0);
    UsfStreamGiga stream;
    stream.bind(nullptr, &sample);
    EXPECT_FALSE(stream.openFile("/nonexistent/x.gig", 0, 0));
    int16_t out[10];
    float f[10];
    EXPECT_EQ(stream.ReadShorts(out, 10), 0);
    EXPECT_EQ(stream.ReadFloats(f, 10), 0);
}

} // namespace

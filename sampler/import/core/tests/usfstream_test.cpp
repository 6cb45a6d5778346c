/*
 * Checks the two sample streams: one pulls frames from an importer, the other reads them straight
 * from a file. A stream is bound to a sample, which supplies the frame count, channels and bit
 * depth, and the file stream must also be opened at a data offset. Reads move a frame position
 * forward, return the number of frames really delivered and fill the rest of the buffer with
 * zeros. Buffers are preset to nonzero values in several tests so that this filling is visible.
 */
#include "sampler/import/core/usfstream.h"

#include "sampler/import/core/tests/usftesthelp.h"
#include "sampler/import/core/usfimportadv.h"
#include "sampler/import/model/usfsamp.h"

#include <cstring>
#include <vector>

namespace {

// Serves frame f of channel c as f * 10 + c, recording what was asked.
class UsfCountingImport : public UsfImportAdv
{
public:
    // The data encodes its origin: frame 90 of channel 0 is 900, and frame 99 of channel 1 is 991.
    // The returned count can be made to disagree with the frames written, to imitate a misbehaving
    // importer.
    int32_t ReadSampleData(UsfSamp* sample, int16_t* buffer, int32_t startFrame, int32_t frames) override
    {
        ++calls;
        int32_t given = std::min(frames, limit);
        for (int32_t f = 0; f < given; ++f) {
            for (int32_t c = 0; c < sample->channels; ++c)
                buffer[f * sample->channels + c] = static_cast<int16_t>(fixed ? value : (startFrame + f) * 10 + c);
        }
        // An answer of -1000 or more replaces the true count; the default of -10000 lies below
        // that and leaves it alone.
        return answer >= -1000 ? answer : given;
    }
    int32_t calls = 0;
    // The most frames written in one call; the default is far above what the tests request.
    int32_t limit = 1 << 30;
    // When set, each item written is value, whatever its frame and channel.
    bool fixed = false;
    int32_t value = 0;
    int32_t answer = -10000;
};

// Sets what the streams need to know of a sample. Frames count per channel, so a read buffer needs
// frames times channels items.
void usfStreamShape(UsfSamp& s, int32_t frames, int32_t channels, int32_t bits)
{
    s.frameCount = frames;
    s.channels = static_cast<uint16_t>(channels);
    s.bitsPerSample = static_cast<uint16_t>(bits);
}

// From frame 90 of 100, a request for 20 delivers 10. In stereo these fill items 0 to 19, and
// items 20 to 39 become zero.
TEST(UsfStreamClamp, ReadsPastTheEndGiveTheRestAndZeros)
{
    UsfCountingImport importer;
    UsfSamp sample;
    usfStreamShape(sample, 100, 2, 16);
    UsfStreamDisk stream;
    stream.bind(&importer, &sample);
    stream.setPosition(90);
    std::vector<int16_t> buffer(40, 7);
    EXPECT_EQ(stream.readFrames16(buffer.data(), 20), 10);
    EXPECT_EQ(stream.getPosition(), 100);
    EXPECT_EQ(buffer[0], 900);
    EXPECT_EQ(buffer[19], 991);
    for (size_t i = 20; i < 40; ++i)
        EXPECT_EQ(buffer[i], 0) << i;
    EXPECT_EQ(stream.readFrames16(buffer.data(), 20), 0);
    // The second read starts at the end and returns 0 without asking the importer again.
    EXPECT_EQ(importer.calls, 1);
}

TEST(UsfStreamClamp, ShortAnswersOfTheImporterAreZeroFilledAndBounded)
{
    UsfCountingImport importer;
    importer.limit = 3;
    UsfSamp sample;
    usfStreamShape(sample, 1000, 1, 16);
    UsfStreamDisk stream;
    stream.bind(&importer, &sample);
    std::vector<int16_t> buffer(8, 7);
    EXPECT_EQ(stream.readFrames16(buffer.data(), 8), 3);
    EXPECT_EQ(buffer[2], 20);
    EXPECT_EQ(buffer[3], 0);
    // The position moves by the 3 frames delivered, not by the 8 requested.
    EXPECT_EQ(stream.getPosition(), 3);
    // An importer that claims more than asked is held to what was asked.
    importer.answer = 50;
    importer.limit = 8;
    EXPECT_EQ(stream.readFrames16(buffer.data(), 8), 8);
    // A negative answer is an error code and must come out as 0 frames, not as a count.
    importer.answer = -4;
    EXPECT_EQ(stream.readFrames16(buffer.data(), 8), 0);
}

TEST(UsfStreamFloat, DiskStreamsConvertSixteenBitValues)
{
    UsfCountingImport importer;
    importer.fixed = true;
    importer.value = 16384;
    UsfSamp sample;
    usfStreamShape(sample, 10, 2, 16);
    UsfStreamDisk stream;
    stream.bind(&importer, &sample);
    std::vector<float> buffer(8, 9.0f);
    EXPECT_EQ(stream.readFramesFloat(buffer.data(), 4), 4);
    // The divisor is 32767, so 16384 becomes slightly more than one half.
    for (float v : buffer)
        EXPECT_FLOAT_EQ(v, 0.50001526f);
    importer.value = -32768;
    EXPECT_EQ(stream.readFramesFloat(buffer.data(), 1), 1);
    // -32768 / 32767 lies just below -1 and is not clamped.
    EXPECT_LT(buffer[0], -1.0f);
}

using UsfStreamFileTest = UsfTempFolder;

TEST_F(UsfStreamFileTest, TwentyFourBitSamplesGiveTheirUpperBytesOrTheWholeValue)
{
    // The explicit length of 12 is needed because the data contains zero bytes. Three header bytes
    // come first, which is why the file is opened at offset 3.
    std::string path = write("s24", std::string("HDR" "\x56\x34\x12" "\xFF\xFF\xFF" "\x00\x00\x80", 12));
    UsfSamp sample;
    usfStreamShape(sample, 3, 1, 24);
    UsfStreamFile stream;
    stream.bind(nullptr, &sample);
    ASSERT_TRUE(stream.openFile(path.c_str(), 3));
    int16_t shorts[3];
    ASSERT_EQ(stream.readFrames16(shorts, 2), 2);
    // The bytes 56 34 12 are little-endian 0x123456. Sixteen-bit reads drop the lowest byte and
    // keep 0x1234.
    EXPECT_EQ(shorts[0], 0x1234);
    EXPECT_EQ(shorts[1], -1);
    stream.setPosition(0);
    float floats[3];
    ASSERT_EQ(stream.readFramesFloat(floats, 3), 3);
    // 0x123456 is 1193046. The comparison is exact, so the expected value multiplies by the
    // rounded float reciprocal; a division could differ in the last bit.
    EXPECT_EQ(floats[0], 1193046.0f * float(1.0 / 8388607.0));
    EXPECT_EQ(floats[1], -1.0f * float(1.0 / 8388607.0));
    EXPECT_EQ(floats[2], -8388608.0f * float(1.0 / 8388607.0));
}

TEST_F(UsfStreamFileTest, SixteenBitFloatsAndShorts)
{
    std::string bytes;
    for (int16_t v : {int16_t(16384), int16_t(-32768), int16_t(1), int16_t(32767)}) {
        // Low byte first, the order in which the file stream expects its samples.
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>((v >> 8) & 0xFF);
    }
    std::string path = write("s16", bytes);
    UsfSamp sample;
    usfStreamShape(sample, 2, 2, 16);
    UsfStreamFile stream;
    stream.bind(nullptr, &sample);
    ASSERT_TRUE(stream.openFile(path.c_str(), 0));
    float floats[4];
    ASSERT_EQ(stream.readFramesFloat(floats, 2), 2);
    EXPECT_FLOAT_EQ(floats[0], 0.50001526f);
    EXPECT_LT(floats[1], -1.0f);
    EXPECT_FLOAT_EQ(floats[3], 1.0f);
    // In stereo, frame 1 begins at the third value, so the next read gives 1 and 32767.
    stream.setPosition(1);
    int16_t shorts[2];
    ASSERT_EQ(stream.readFrames16(shorts, 1), 1);
    EXPECT_EQ(shorts[0], 1);
    EXPECT_EQ(shorts[1], 32767);
}

TEST_F(UsfStreamFileTest, ConsecutiveReadsDoNotSeek)
{
    std::string path = write("long", usfCountingBytes(16 + 256 * 4));
    UsfSamp sample;
    usfStreamShape(sample, 256, 2, 16);
    UsfStreamFile stream;
    stream.bind(nullptr, &sample);
    ASSERT_TRUE(stream.openFile(path.c_str(), 16));
    std::vector<int16_t> buffer(128);
    ASSERT_EQ(stream.readFrames16(buffer.data(), 64), 64);
    ASSERT_EQ(stream.readFrames16(buffer.data(), 64), 64);
    // Neither the start at offset 16 nor the second read counts as a seek, since the file already
    // stands at the right byte.
    EXPECT_EQ(stream.getSeekCount(), 0);
    // Frame 64 begins at byte 16 + 64 * 4 = 272.
    EXPECT_EQ(buffer[0], int16_t(0x1110));
    // The stream stood at frame 128, so going back costs one seek. Frame 1 begins at byte 16 + 4 =
    // 20, which holds 0x14 and 0x15.
    stream.setPosition(1);
    ASSERT_EQ(stream.readFrames16(buffer.data(), 1), 1);
    EXPECT_EQ(stream.getSeekCount(), 1);
    EXPECT_EQ(buffer[0], int16_t(0x1514));
}

TEST_F(UsfStreamFileTest, AShortFileGivesTheFramesThereAreThenZeros)
{
    // The sample claims 100 frames; the file holds 2.5.
    std::string path = write("short", std::string("\x01\x00\x02\x00\x03", 5));
    UsfSamp sample;
    usfStreamShape(sample, 100, 1, 16);
    UsfStreamFile stream;
    stream.bind(nullptr, &sample);
    ASSERT_TRUE(stream.openFile(path.c_str(), 0));
    std::vector<int16_t> buffer(10, 7);
    // Five bytes hold two whole 16-bit frames; the odd byte is dropped and not passed on as half a
    // sample.
    EXPECT_EQ(stream.readFrames16(buffer.data(), 10), 2);
    EXPECT_EQ(buffer[1], 2);
    for (size_t i = 2; i < 10; ++i)
        EXPECT_EQ(buffer[i], 0) << i;
    EXPECT_EQ(stream.getPosition(), 2);
    std::vector<float> floats(4, 7.0f);
    // One whole frame is left from here, so the float read returns 1 and clears the other three
    // items.
    stream.setPosition(1);
    EXPECT_EQ(stream.readFramesFloat(floats.data(), 4), 1);
    EXPECT_EQ(floats[1], 0.0f);
    EXPECT_EQ(floats[3], 0.0f);
}

TEST_F(UsfStreamFileTest, OnlyTwoAndThreeByteSamplesOpen)
{
    std::string path = write("bytes", usfCountingBytes(64));
    // Sample and stream are new in each pass, so one refused open cannot influence the next.
    // Reading after a refusal returns 0 frames.
    for (int bits : {8, 32, 0}) {
        UsfSamp sample;
    usfStreamShape(sample, 8, 1, bits);
        UsfStreamFile stream;
        stream.bind(nullptr, &sample);
        EXPECT_FALSE(stream.openFile(path.c_str(), 0)) << bits;
        int16_t buffer[8];
        EXPECT_EQ(stream.readFrames16(buffer, 8), 0) << bits;
    }
    // This sample has an accepted bit depth, so the refusals below come from the path being a
    // folder and from the negative offset.
    UsfSamp sample;
    usfStreamShape(sample, 8, 1, 16);
    UsfStreamFile stream;
    stream.bind(nullptr, &sample);
    EXPECT_FALSE(stream.openFile(folder.c_str(), 0));
    EXPECT_FALSE(stream.openFile(path.c_str(), -2));
}

TEST_F(UsfStreamFileTest, ASecondOpenKeepsTheFirstFile)
{
    std::string first = write("first", std::string("\x11\x11", 2));
    std::string second = write("second", std::string("\x22\x22", 2));
    UsfSamp sample;
    usfStreamShape(sample, 1, 1, 16);
    UsfStreamFile stream;
    stream.bind(nullptr, &sample);
    ASSERT_TRUE(stream.openFile(first.c_str(), 0));
    // Opening again reports success but does not switch files. The value read below is 0x1111 from
    // the first file, not 0x2222.
    EXPECT_TRUE(stream.openFile(second.c_str(), 0));
    int16_t value = 0;
    ASSERT_EQ(stream.readFrames16(&value, 1), 1);
    EXPECT_EQ(value, 0x1111);
}

// The count is in items, not bytes: two 16-bit items turn 1 2 3 4 into 2 1 4 3. For two 32-bit
// items swap32 returns 2, and each group of four is reversed on its own.
TEST(UsfStreamSwaps, BytesOfItemsAreReversed)
{
    uint8_t words[4] = {1, 2, 3, 4};
    UsfStream::swap16(words, 2);
    EXPECT_EQ(words[0], 2);
    EXPECT_EQ(words[3], 3);
    uint8_t longs[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(UsfStream::swap32(longs, 2), 2);
    EXPECT_EQ(longs[0], 4);
    EXPECT_EQ(longs[4], 8);
}

} // namespace

/*
 * Checks what a sample loader reads from WAV, AIFF and Akai files whose bytes the helpers build
 * field by field. Fixture tests work in a fresh folder, load by path and compare the loader's
 * public fields, so the expected numbers follow from the arguments given to the helpers. Where one
 * loader serves several loads, the test also shows that values of an earlier file do not linger.
 * The last two tests need no folder: one converts 80-bit rates directly, the other compares an
 * installed file with sox.
 */
#include "platform/sys/tests/childwait.h"
#include "sampler/import/formats/usfsamploader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sstream>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Bytes of a test file, little- or big-endian.
struct SampBytes
{
    std::vector<uint8_t> b;
    // Set it before the first multi-byte write, since it affects only what is appended later;
    // content passed in as bytes keeps its own order.
    bool big = false;

    SampBytes& text(const char* t)
    {
        b.insert(b.end(), t, t + std::strlen(t));
        return *this;
    }
    SampBytes& u8(uint32_t v)
    {
        b.push_back(uint8_t(v));
        return *this;
    }
    SampBytes& u16(uint32_t v)
    {
        if (big)
            return u8(v >> 8).u8(v);
        return u8(v).u8(v >> 8);
    }
    SampBytes& u32(uint32_t v)
    {
        if (big)
            return u16(v >> 16).u16(v);
        return u16(v).u16(v >> 16);
    }
    SampBytes& zeros(size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
    SampBytes& raw(const std::vector<uint8_t>& more)
    {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    // A chunk: id, size, content and a pad byte for odd sizes.
    SampBytes& chunk(const char* id, const std::vector<uint8_t>& content)
    {
        // The size leaves out the pad: seven bytes of content store 7 but take 8 + 7 + 1 = 16
        // bytes.
        text(id).u32(uint32_t(content.size())).raw(content);
        if (content.size() & 1)
            u8(0);
        return *this;
    }
};

std::vector<uint8_t> waveFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    SampBytes f;
    // Byte rate and frame size are derived: 44100 Hz, two channels and 16 bits give 176400 and 4.
    // The content is 16 bytes, so the whole chunk takes 24.
    f.u16(tag).u16(channels).u32(rate).u32(rate * channels * bits / 8).u16(channels * bits / 8).u16(bits);
    return f.b;
}

// Takes finished chunks and adds none, so a test can leave one out or pass a malformed one. The
// RIFF size counts "WAVE" and pad bytes but not the first eight bytes.
std::vector<uint8_t> waveFile(const std::vector<SampBytes>& chunks)
{
    SampBytes body;
    body.text("WAVE");
    for (const auto& c : chunks)
        body.raw(c.b);
    SampBytes file;
    file.text("RIFF").u32(uint32_t(body.b.size())).raw(body.b);
    return file.b;
}

SampBytes waveChunk(const char* id, const std::vector<uint8_t>& content)
{
    SampBytes c;
    c.chunk(id, content);
    return c;
}

std::vector<uint8_t> smplChunk(uint32_t unity, const std::vector<std::pair<uint32_t, uint32_t>>& loops)
{
    SampBytes s;
    s.zeros(12).u32(unity).u32(0).zeros(8).u32(uint32_t(loops.size())).u32(0);
    for (auto [first, last] : loops)
        s.u32(1).u32(0).u32(first).u32(last).u32(0).u32(0);
    return s.b;
}

// 80-bit extended big-endian for a whole rate.
std::vector<uint8_t> extendedRate(uint32_t rate)
{
    // Starts as if the rate's top bit were bit 31, then shifts the highest set bit up to bit 63
    // and lowers the exponent by one each time. 44100 has its top bit at 15, so 16 shifts give
    // 16414 - 16 = 16398. The rate must not be zero, as the loop ends only when a set bit arrives.
    int exponent = 16383 + 31;
    uint64_t mantissa = uint64_t(rate) << 32;
    while ((mantissa & (uint64_t(1) << 63)) == 0) {
        mantissa <<= 1;
        --exponent;
    }
    SampBytes e;
    e.big = true;
    e.u16(uint32_t(exponent)).u32(uint32_t(mantissa >> 32)).u32(uint32_t(mantissa));
    return e.b;
}

struct AiffMarker
{
    uint16_t id;
    uint32_t position;
    std::string name;
};

std::vector<uint8_t> aiffFile(const char* form, uint16_t channels, uint32_t frames, uint32_t rate,
                              const std::vector<AiffMarker>& markers, int playMode, uint16_t beginId, uint16_t endId)
{
    SampBytes comm;
    comm.big = true;
    comm.u16(channels).u32(frames).u16(16).raw(extendedRate(rate));
    SampBytes ssnd;
    ssnd.big = true;
    ssnd.u32(0).u32(0).zeros(size_t(frames) * channels * 2);
    SampBytes body;
    body.big = true;
    body.text(form);
    body.chunk("COMM", comm.b);
    if (!markers.empty()) {
        SampBytes mark;
        mark.big = true;
        mark.u16(uint16_t(markers.size()));
        for (const auto& m : markers) {
            // Length byte, name and pad together take an even number of bytes, so it is the even
            // name that needs a pad: "end!" takes 1 + 4 + 1, "start" 1 + 5.
            mark.u16(m.id).u32(m.position).u8(uint32_t(m.name.size())).text(m.name.c_str());
            if (m.name.size() % 2 == 0)
                mark.u8(0);
        }
        body.chunk("MARK", mark.b);
    }
    // A negative playMode leaves the chunk out, while 0 writes it with the loop switched off.
    if (playMode >= 0) {
        SampBytes inst;
        inst.big = true;
        inst.u8(uint32_t(int8_t(64))).u8(0).u8(0).u8(127).u8(1).u8(127).u16(0);
        inst.u16(uint32_t(playMode)).u16(beginId).u16(endId).u16(0).u16(0).u16(0);
        body.chunk("INST", inst.b);
    }
    body.chunk("SSND", ssnd.b);
    SampBytes file;
    file.big = true;
    file.text("FORM").u32(uint32_t(body.b.size())).raw(body.b);
    return file.b;
}

std::vector<uint8_t> akaiFile(uint8_t bandwidth, uint8_t root, uint16_t tuneWord, uint32_t frames, uint16_t rate,
                              uint8_t loopCount, uint8_t loopMode, uint32_t loopPoint, uint32_t loopLength)
{
    // The header adds up to 150 bytes: tune word at 20, frame count at 26 and again at 34, loop
    // point at 38, loop length at 44, rate at 138. Frames follow at two bytes each, so a frame
    // count of zero gives a bare header.
    SampBytes a;
    a.u8(3).u8(bandwidth).u8(root).zeros(12).u8(0).u8(loopCount).u8(0).u8(0).u8(loopMode).u16(tuneWord).zeros(4);
    a.u32(frames).u32(0).u32(frames).u32(loopPoint).u16(0).u32(loopLength).u16(0).zeros(84).u16(0).u16(0);
    a.u16(rate).u8(0).zeros(9);
    a.zeros(size_t(frames) * 2);
    return a.b;
}

class UsfSampLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/usfsamploaderXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + folder + "'";
        ASSERT_EQ(childwait::shell(command), 0);
    }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::string path = folder + "/" + name;
        // Truncates a file of the same name, which lets a test reuse one path for many cases. The
        // stream closes on return, so the bytes are written out before the loader opens the file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    std::string folder;
    UsfSampLoader loader;
};

TEST_F(UsfSampLoaderTest, WaveStereoDataGivesFramesFormatAndDataStart)
{
    auto path = write("a.wav", waveFile({waveChunk("fmt ", waveFormat(1, 2, 44100, 16)),
                                         waveChunk("data", std::vector<uint8_t>(400, 7))}));
    ASSERT_TRUE(loader.load(path.c_str()));
    EXPECT_EQ(loader.storage, kUsfStoreWave);
    EXPECT_EQ(loader.frameCount, 100);
    EXPECT_EQ(loader.end, 99);
    EXPECT_EQ(loader.channels, 2);
    EXPECT_EQ(loader.bitsPerSample, 16);
    EXPECT_EQ(loader.sampleRate, 44100u);
    // 12 bytes for the RIFF head, 24 for the format chunk and 8 for the data chunk's own head.
    EXPECT_EQ(loader.headerSize, 44);
    EXPECT_EQ(loader.rootKey, 60);
    EXPECT_EQ(loader.loopType, kUsfLoopNone);
}

TEST_F(UsfSampLoaderTest, WaveSamplerChunkGivesFirstLoopAndUnityNote)
{
    auto path = write("b.wav", waveFile({waveChunk("fmt ", waveFormat(1, 1, 22050, 16)),
                                         waveChunk("smpl", smplChunk(48, {{10, 90}, {20, 30}})),
                                         waveChunk("data", std::vector<uint8_t>(200, 0))}));
    ASSERT_TRUE(loader.load(path.c_str()));
    EXPECT_EQ(loader.rootKey, 48);
    EXPECT_EQ(loader.loopStart, 10);
    // Taken as stored, so the end is the loop's last frame; an AIFF end marker comes out one lower
    // instead.
    EXPECT_EQ(loader.loopEnd, 90);
    EXPECT_EQ(loader.loopType, kUsfLoopForward);

    // The next load starts afresh.
    auto plain = write("c.wav", waveFile({waveChunk("fmt ", waveFormat(1, 1, 22050, 16)),
                                          waveChunk("data", std::vector<uint8_t>(200, 0))}));
    ASSERT_TRUE(loader.load(plain.c_str()));
    EXPECT_EQ(loader.rootKey, 60);
    EXPECT_EQ(loader.loopType, kUsfLoopNone);
}

TEST_F(UsfSampLoaderTest, WaveLoopOutsideTheDataIsNotTaken)
{
    // The 100 frames end at 99, so a loop end of 5000 costs the file its loop but not the load.
    auto path = write("d.wav", waveFile({waveChunk("fmt ", waveFormat(1, 1, 22050, 16)),
                                         waveChunk("smpl", smplChunk(60, {{10, 5000}})),
                                         waveChunk("data", std::vector<uint8_t>(200, 0))}));
    ASSERT_TRUE(loader.load(path.c_str()));
    EXPECT_EQ(loader.frameCount, 100);
    EXPECT_EQ(loader.loopType, kUsfLoopNone);
}

TEST_F(UsfSampLoaderTest, OddChunkBeforeDataIsSkippedWithItsPad)
{
    auto path = write("e.wav", waveFile({waveChunk("fmt ", waveFormat(1, 1, 8000, 8)),
                                         waveChunk("note", {'a', 'b', 'c', 'd', 'e', 'f', 'g'}),
                                         waveChunk("data", std::vector<uint8_t>(33, 0x80))}));
    ASSERT_TRUE(loader.load(path.c_str()));
    // The 16 is the odd chunk: 8 + 7 + 1. Without counting its pad, the data chunk's head would be
    // sought one byte early.
    EXPECT_EQ(loader.headerSize, 12 + 24 + 16 + 8);
    // The pad byte after odd data is not a frame.
    EXPECT_EQ(loader.frameCount, 33);
}

TEST_F(UsfSampLoaderTest, LastChunkWithoutPadByteIsRead)
{
    auto bytes = waveFile({waveChunk("fmt ", waveFormat(1, 1, 8000, 8)), waveChunk("data", std::vector<uint8_t>(33, 1))});
    // Drops the pad after the 33 data bytes. 77 bytes remain, so the RIFF size becomes 69 and fits
    // the one byte patched here.
    bytes.pop_back();
    bytes[4] = uint8_t(bytes.size() - 8);
    auto path = write("f.wav", bytes);
    ASSERT_TRUE(loader.load(path.c_str()));
    EXPECT_EQ(loader.frameCount, 33);
}

TEST_F(UsfSampLoaderTest, UnusableFilesAreRefused)
{
    auto good = waveFile({waveChunk("fmt ", waveFormat(1, 2, 44100, 16)), waveChunk("data", std::vector<uint8_t>(400, 0))});
    auto cutData = good;
    cutData.resize(good.size() - 100);
    SampBytes shortFormat;
    // Eight bytes hold tag, channels and rate but end before the bits per sample.
    shortFormat.chunk("fmt ", {1, 0, 2, 0, 0x44, 0xAC, 0, 0});
    // Has the same chunks as a readable AIFF; only the form type differs, so that alone has to
    // cause the refusal.
    auto aifc = aiffFile("AIFC", 1, 10, 44100, {}, -1, 0, 0);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"float", waveFile({waveChunk("fmt ", waveFormat(3, 1, 44100, 32)), waveChunk("data", std::vector<uint8_t>(8, 0))})},
        {"no format", waveFile({waveChunk("data", std::vector<uint8_t>(8, 0))})},
        {"four bits", waveFile({waveChunk("fmt ", waveFormat(1, 1, 44100, 4)), waveChunk("data", std::vector<uint8_t>(8, 0))})},
        {"no channels", waveFile({waveChunk("fmt ", waveFormat(1, 0, 44100, 16)), waveChunk("data", std::vector<uint8_t>(8, 0))})},
        {"short format", waveFile({shortFormat, waveChunk("data", std::vector<uint8_t>(8, 0))})},
        {"cut data", cutData},
        {"aifc", aifc},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        auto path = write("refused.wav", c.bytes);
        EXPECT_FALSE(loader.load(path.c_str())) << c.name;
    }
}

TEST_F(UsfSampLoaderTest, OnlyRegularFilesAreOpened)
{
    std::string fifo = folder + "/pipe.wav";
    // Nothing opens the write end, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(loader.load(fifo.c_str()));
    EXPECT_FALSE(loader.load(folder.c_str()));
    EXPECT_FALSE(loader.load("/dev/null"));
    EXPECT_FALSE(loader.load((folder + "/missing.wav").c_str()));
}

TEST_F(UsfSampLoaderTest, AiffGivesRateChannelsAndDataStart)
{
    auto path = write("a.aif", aiffFile("AIFF", 2, 50, 48000, {}, -1, 0, 0));
    ASSERT_TRUE(loader.load(path.c_str()));
    EXPECT_EQ(loader.storage, kUsfStoreAiff);
    EXPECT_EQ(loader.sampleRate, 48000u);
    EXPECT_EQ(loader.channels, 2);
    EXPECT_EQ(loader.bitsPerSample, 16);
    EXPECT_EQ(loader.frameCount, 50);
    // FORM head, COMM with its 18 bytes of content, then the SSND head with its two 32-bit words
    // before the first frame.
    EXPECT_EQ(loader.headerSize, 12 + 26 + 16);
    EXPECT_EQ(loader.loopType, kUsfLoopNone);
}

TEST_F(UsfSampLoaderTest, AiffSustainLoopFollowsPlayMode)
{
    std::vector<AiffMarker> markers = {{1, 100, "start"}, {2, 5000, "end!"}};
    auto forward = write("f.aif", aiffFile("AIFF", 1, 6000, 44100, markers, 1, 1, 2));
    ASSERT_TRUE(loader.load(forward.c_str()));
    EXPECT_EQ(loader.rootKey, 64);
    EXPECT_EQ(loader.loopStart, 100);
    // The end marker lies just behind the loop's last frame, so 5000 gives 4999.
    EXPECT_EQ(loader.loopEnd, 4999);
    EXPECT_EQ(loader.loopType, kUsfLoopForward);

    auto none = write("n.aif", aiffFile("AIFF", 1, 6000, 44100, markers, 0, 1, 2));
    ASSERT_TRUE(loader.load(none.c_str()));
    EXPECT_EQ(loader.loopType, kUsfLoopNone);
    EXPECT_EQ(loader.loopEnd, 0);
}

TEST_F(UsfSampLoaderTest, AiffMarkersPastTheTableAreIgnored)
{
    std::vector<AiffMarker> markers;
    // Marker i sits at frame 10 * i. One- and two-letter names alternate, so a reader that
    // mishandled the pad would lose its place long before marker 20.
    for (uint16_t i = 1; i <= 25; ++i)
        markers.push_back({i, uint32_t(i) * 10, i % 2 ? "m" : "mk"});
    auto inside = write("i.aif", aiffFile("AIFF", 1, 1000, 44100, markers, 1, 3, 20));
    ASSERT_TRUE(loader.load(inside.c_str()));
    EXPECT_EQ(loader.loopStart, 30);
    EXPECT_EQ(loader.loopEnd, 199);

    // Marker 22 lies at 220, well inside the 1000 frames, so its place in the list is what drops
    // the loop. The file still loads.
    auto past = write("p.aif", aiffFile("AIFF", 1, 1000, 44100, markers, 1, 3, 22));
    ASSERT_TRUE(loader.load(past.c_str()));
    EXPECT_EQ(loader.loopType, kUsfLoopNone);
}

TEST_F(UsfSampLoaderTest, AiffFramesBeyondTheSoundDataAreRefused)
{
    auto bytes = aiffFile("AIFF", 1, 100, 44100, {}, -1, 0, 0);
    // COMM's frame count sits after FORM head, COMM head and the channel word.
    size_t at = 12 + 8 + 2;
    // Writes a big-endian 256, while the sound data still holds 100 frames.
    bytes[at] = 0;
    bytes[at + 1] = 0;
    bytes[at + 2] = 1;
    bytes[at + 3] = 0;
    auto path = write("big.aif", bytes);
    EXPECT_FALSE(loader.load(path.c_str()));
}

TEST_F(UsfSampLoaderTest, AkaiSampleGivesTuneRateOffsetAndLoop)
{
    auto path = write("piano.s", akaiFile(0, 57, 0x0180, 1000, 22050, 1, 1, 0x1F7, 400));
    ASSERT_TRUE(loader.load(path.c_str()));
    EXPECT_EQ(loader.storage, kUsfStoreAkaiFile);
    // The tune word counts 1/256 of a semitone and the result is in cents: 0x0180 is 384, and 384
    // * 100 / 256 = 150.
    EXPECT_EQ(loader.tune, 150);
    EXPECT_EQ(loader.tuneOffset, 0);
    EXPECT_EQ(loader.rootKey, 57);
    EXPECT_EQ(loader.sampleRate, 22050u);
    EXPECT_EQ(loader.channels, 1);
    EXPECT_EQ(loader.bitsPerSample, 16);
    EXPECT_EQ(loader.frameCount, 1000);
    EXPECT_EQ(loader.headerSize, 150);
    // The loop point's low bits are cleared, 0x1F7 to 0x1F0 (496), and the length of 400 counts
    // back from there with both ends included: 97 to 496.
    EXPECT_EQ(loader.loopEnd, 0x1F0);
    EXPECT_EQ(loader.loopStart, 0x1F0 - 400 + 1);

    auto negative = write("neg.S", akaiFile(1, 60, uint16_t(-0x0180), 10, 44100, 0, 0, 0, 0));
    ASSERT_TRUE(loader.load(negative.c_str()));
    EXPECT_EQ(loader.tune, -150);
    // 44100 is past a signed word's range and still the rate.
    EXPECT_EQ(loader.sampleRate, 44100u);
    EXPECT_EQ(loader.tuneOffset, 0);
    // With a loop count of zero no loop is read, and the end left by the first file is gone.
    EXPECT_EQ(loader.loopEnd, 0);
}

TEST_F(UsfSampLoaderTest, AkaiNameIsReadAsAkaiWhateverItHolds)
{
    // Bytes 26 to 29, where akaiFile puts the frame count, fall here on parts of the rate and byte
    // rate. They read as 0x58880000, far more frames than the file could hold.
    auto wave = waveFile({waveChunk("fmt ", waveFormat(1, 1, 44100, 16)), waveChunk("data", std::vector<uint8_t>(400, 0))});
    auto path = write("looks.S", wave);
    EXPECT_FALSE(loader.load(path.c_str())) << "a 460-byte file has no room for its Akai frames";
    // The name alone picks the format, with no second try as WAVE.
    EXPECT_NE(loader.storage, kUsfStoreWave);

    auto shortHeader = akaiFile(0, 60, 0, 0, 22050, 0, 0, 0, 0);
    shortHeader.resize(149);
    auto cut = write("cut.s", shortHeader);
    EXPECT_FALSE(loader.load(cut.c_str()));

    auto missingFrames = akaiFile(0, 60, 0, 100, 22050, 0, 0, 0, 0);
    missingFrames.resize(missingFrames.size() - 2);
    auto lost = write("lost.s", missingFrames);
    EXPECT_FALSE(loader.load(lost.c_str()));

    auto noRate = write("zero.s", akaiFile(0, 60, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_FALSE(loader.load(noRate.c_str()));
}

TEST(UsfSampLoaderExtended, ConvertsRatesAndClamps)
{
    // Besides plain rates, a zero or an all-ones exponent gives 0, and a value past 32 bits gives
    // the largest one: exponent 0x4040 is 65 above the bias of 16383, so 2^65 becomes 4294967295.
    struct Case
    {
        std::vector<uint8_t> bytes;
        uint32_t expected;
    } cases[] = {
        {extendedRate(44100), 44100},
        {extendedRate(48000), 48000},
        {extendedRate(8000), 8000},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {{0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0},
        {{0x40, 0x40, 0x80, 0, 0, 0, 0, 0, 0, 0}, 4294967295u},
        {{0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UsfSampLoader::extendedToUInt(c.bytes.data()), c.expected);
}

// A real file from alsa-utils, against what sox reads from it.
TEST(UsfSampLoaderPackaged, FrontCenterMatchesSox)
{
    const char* path = "/usr/share/sounds/alsa/Front_Center.wav";
    struct stat st{};
    if (::stat(path, &st) != 0 || ::access("/usr/bin/sox", X_OK) != 0)
        GTEST_SKIP() << "alsa-utils or sox not installed";
    auto soxValue = [&](const char* option) {
        std::string command = std::string("/usr/bin/sox --i ") + option + " " + path;
        std::istringstream said(childwait::shellOutput(command));
        long value = -1;
        // A failed extraction can store 0, so -1 is set again; no field of a loaded file should
        // match it.
        if (!(said >> value))
            value = -1;
        return value;
    };
    UsfSampLoader loader;
    ASSERT_TRUE(loader.load(path));
    EXPECT_EQ(loader.channels, soxValue("-c"));
    EXPECT_EQ(long(loader.sampleRate), soxValue("-r"));
    EXPECT_EQ(loader.frameCount, soxValue("-s"));
    EXPECT_EQ(loader.bitsPerSample, soxValue("-b"));
}

} // namespace

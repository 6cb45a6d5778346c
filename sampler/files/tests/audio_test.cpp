/*
 * Checks the WAVE and AIFF handlers behind AudioFile from both sides. In the writing direction
 * audioCreate produces a file whose raw bytes are compared at fixed header offsets, and often the
 * file is opened again to compare what comes back. In the reading direction audioWave, audioAiff
 * or a hand-built AudioBytes fixture is written to the test's own folder, then AudioOpened opens
 * it. A null handler is how AudioFile reports that it found no usable format, so tests look at
 * getHandler() before they rely on frames or samples. Several expected numbers are sums of chunk
 * sizes and change together when a header layout changes.
 */
#include "sampler/files/aifffilehandler.h"
#include "sampler/files/audiofile.h"
#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/wavefilehandler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Bytes = std::vector<unsigned char>;

// An AudioFile opened for reading, released at the end.
struct AudioOpened
{
    // Mode 1 leaves the file open for reading. Mode 0 reads the header and closes, so the frame
    // count is known but reads fail until open() is called.
    explicit AudioOpened(const std::string& path, int32_t mode = 1)
    {
        VstPath p(path.c_str());
        // On the heap because the destructor gives the object back with release() and not with
        // delete.
        file = new AudioFile(&p, mode);
    }
    ~AudioOpened() { file->release(); }
    AudioFile* operator->() const { return file; }
    // Owned here. A copy of this struct would release the same file twice, so pass the raw pointer
    // on instead, as the calls to audioReadAll do.
    AudioFile* file;
};

// Writes frames as a new file with the given format.
bool audioCreate(const std::string& path, int32_t channels, int32_t bits, int32_t format, float rate, void* frames,
    int64_t count, const AudioFileInstrument* instrument = nullptr)
{
    VstPath p(path.c_str());
    auto* f = new AudioFile(&p, 1);
    // The name ending picks the handler here, not AudioFile: for a path that does not exist yet
    // AudioFile supplies an AIFF handler even when the name ends in .wav. The size check keeps
    // size() - 4 from wrapping below zero on very short names.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".wav") == 0)
        f->setHandler(new WaveFileHandler(*f));
    else if (!f->getHandler() || f->getFileType() != AudioFile::kTypeAiff)
        f->setHandler(new AIFFFileHandler(*f));
    // The whole format and the instrument are set before create().
    f->setChannels(channels);
    f->setBitsPerSample(bits);
    // Bits are rounded up to whole bytes per sample: 24 bits in mono give 1 * (31 / 8) = 3, and 12
    // bits in stereo give 2 * (19 / 8) = 4.
    f->setFrameSize(channels * ((bits + 7) / 8));
    f->setSampleRate(rate);
    f->setSampleFormat(format);
    // Assigned by value into the file's own instrument, so the caller's object is not changed and
    // need not outlive the call.
    if (instrument)
        *f->getInstrument() = *instrument;
    // The chain stops at the first failure, and a short write counts as one. The release below
    // runs in either case, so a failed step does not leak the file.
    bool ok = f->create() && f->writeFrames(count, frames) == count && f->close();
    f->release();
    return ok;
}

// Returns all samples interleaved, frames times channels of them: 2 stereo frames give 4 floats. A
// short read shortens the result, and a failed read (-1) gives an empty vector, so a comparison
// with the expected values fails instead of seeing leftover zeros.
std::vector<float> audioReadAll(AudioFile* f)
{
    std::vector<float> out(size_t(f->getFrames() * f->getChannels()));
    if (!out.empty()) {
        // Rewinds first, so that the result does not depend on what was read from the file before.
        f->seekFrame(0);
        int64_t got = f->readFloat(f->getFrames(), out.data());
        out.resize(got > 0 ? size_t(got * f->getChannels()) : 0);
    }
    return out;
}

} // namespace

// GoogleTest makes a new fixture object for each test, so each has its own folder member, and the
// file names used in one test need not differ from those in another.
class AudioFiles : public ::testing::Test
{
protected:
    FilesTempFolder dir;
};

// An 80-bit extended number has a sign bit, a 15-bit exponent biased by 16383 and a 64-bit
// mantissa whose leading one is stored. For 44100 the exponent is 0x400E - 16383 = 15, as 2^15 <=
// 44100 < 2^16, and the top 16 mantissa bits are then 44100 itself, 0xAC44.
TEST_F(AudioFiles, ExtendedRatesHaveTheirKnownBytes)
{
    uint8_t b[10];
    AIFFFileHandler::doubleToExtended(44100, b);
    EXPECT_EQ(Bytes(b, b + 10), (Bytes { 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0 }));
    AIFFFileHandler::doubleToExtended(48000, b);
    EXPECT_EQ(Bytes(b, b + 10), (Bytes { 0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0 }));
    // Both mantissa and exponent are wider than those of a double, so each of these must come back
    // unchanged, including the fraction of 11025.5, zero, a negative value and one far below the
    // range of a float.
    for (double v : { 44100.0, 22050.0, 96000.0, 11025.5, 1.0, 0.0, -8000.0, 1e-300 }) {
        AIFFFileHandler::doubleToExtended(v, b);
        EXPECT_DOUBLE_EQ(AIFFFileHandler::extendedToDouble(b), v);
    }
    AIFFFileHandler::doubleToExtended(INFINITY, b);
    EXPECT_TRUE(std::isinf(AIFFFileHandler::extendedToDouble(b)));
}

// The offsets follow from the chunk sizes. AIFF has 12 bytes of FORM header, 8 + 18 of COMM and 8
// + 8 before the samples in SSND, 54 in all. WAVE has 12 of RIFF header, 8 + 16 of fmt and 8 of
// data header, 44 in all.
TEST_F(AudioFiles, NewFilesHaveTheHeaderSizesTheFormatsFix)
{
    std::vector<int16_t> frames(2000, 0x1234);
    ASSERT_TRUE(audioCreate(dir.file("s.aif"), 2, 16, AudioFile::kSignedInteger, 44100, frames.data(), 1000));
    Bytes aiff = filesReadBytes(dir.file("s.aif"));
    ASSERT_EQ(aiff.size(), 54u + 4000u);
    // The outer size leaves out its own tag and size field: 4054 - 8 = 4046.
    EXPECT_EQ(audioBe32(aiff, 4), 4046u);
    EXPECT_EQ(audioBe32(aiff, 22), 1000u); // COMM frames
    EXPECT_EQ(Bytes(aiff.begin() + 28, aiff.begin() + 38), (Bytes { 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0 }));
    // Counts the offset and block size fields with the samples: 8 + 4000.
    EXPECT_EQ(audioBe32(aiff, 42), 4008u); // SSND size
    EXPECT_EQ(audioBe32(aiff, 46), 0u); // SSND offset
    // The high byte of 0x1234 comes first in AIFF, while the WAVE below starts with 0x34.
    EXPECT_EQ(aiff[54], 0x12);

    // A new buffer instead of the first one, because audioCreate takes a non-const pointer and
    // nothing here relies on the contents after a write.
    std::vector<int16_t> again(2000, 0x1234);
    ASSERT_TRUE(audioCreate(dir.file("s.wav"), 2, 16, AudioFile::kSignedInteger, 44100, again.data(), 1000));
    Bytes wave = filesReadBytes(dir.file("s.wav"));
    ASSERT_EQ(wave.size(), 44u + 4000u);
    EXPECT_EQ(audioLe32(wave, 4), 4036u);
    EXPECT_EQ(audioLe32(wave, 40), 4000u);
    EXPECT_EQ(wave[20], 1);
    EXPECT_EQ(wave[44], 0x34);

    // Two loops make the smpl body 36 + 2 * 24 = 84 bytes. The chunk follows fmt at 36, so its
    // body starts at 44, the loop records at 80 and the data chunk at 44 + 84 = 128.
    AudioFileInstrument loops;
    loops.writeLoops = 1;
    loops.sustainLoopMode = 1;
    loops.sustainLoopStart = 100;
    // Loop ends are exclusive in AudioFileInstrument and inclusive in the smpl chunk, so 200 is
    // stored as 199.
    loops.sustainLoopEnd = 200;
    loops.releaseLoopMode = 2;
    loops.releaseLoopStart = 300;
    loops.releaseLoopEnd = 400;
    std::vector<int16_t> mono(1000, 7);
    ASSERT_TRUE(audioCreate(dir.file("l.wav"), 1, 16, AudioFile::kSignedInteger, 44100, mono.data(), 1000, &loops));
    Bytes looped = filesReadBytes(dir.file("l.wav"));
    EXPECT_EQ(audioLe32(looped, 40), 84u); // smpl size
    EXPECT_EQ(audioLe32(looped, 128), uint32_t('d' | 'a' << 8 | 't' << 16 | 'a' << 24));
    EXPECT_EQ(looped.size(), 136u + 2000u);
    EXPECT_EQ(audioLe32(looped, 44 + 36 + 8), 100u); // first loop start
    EXPECT_EQ(audioLe32(looped, 44 + 36 + 12), 199u); // its inclusive end
    // The second record begins 24 bytes after the first and has its type at offset 4. Mode 2 in
    // the instrument becomes type 1 in the file.
    EXPECT_EQ(audioLe32(looped, 44 + 36 + 24 + 4), 1u); // alternating
}

// Each field has a value of its own where possible, so that two swapped fields are noticed on the
// way back. Negative detune and gain show that both keep their sign.
TEST_F(AudioFiles, AiffKeepsTheOwnersInstrumentData)
{
    AudioFileInstrument in;
    in.writeLoops = 1;
    in.rootKey = 64;
    in.detune = -12;
    in.lowKey = 60;
    in.highKey = 70;
    in.lowVelocity = 10;
    in.highVelocity = 100;
    in.gain = -3;
    in.sustainLoopMode = 2;
    in.sustainLoopStart = 10;
    in.sustainLoopEnd = 90;
    std::vector<int16_t> frames(100);
    // The values run from -15000 to 14700, so both signs occur and a wrong byte order would change
    // them.
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = int16_t(i * 300 - 15000);
    // Copied before the write, since audioCreate gets the buffer through a non-const pointer and
    // its contents afterwards are not relied on.
    std::vector<int16_t> expected = frames;
    ASSERT_TRUE(audioCreate(dir.file("k.aif"), 1, 16, AudioFile::kSignedInteger, 48000, frames.data(), 100, &in));
    Bytes b = filesReadBytes(dir.file("k.aif"));
    // The plain header has 54 bytes, so 70 more hold the instrument and loop data. The 100 frames
    // of 2 bytes follow.
    EXPECT_EQ(b.size(), 124u + 200u);
    AudioOpened f(dir.file("k.aif"));
    ASSERT_NE(f->getHandler(), nullptr);
    EXPECT_EQ(f->getFileType(), AudioFile::kTypeAiff);
    EXPECT_EQ(f->getSampleRate(), 48000.0f);
    const AudioFileInstrument& back = *f->getInstrument();
    EXPECT_EQ(back.rootKey, 64);
    EXPECT_EQ(back.detune, -12);
    EXPECT_EQ(back.lowKey, 60);
    EXPECT_EQ(back.highKey, 70);
    EXPECT_EQ(back.lowVelocity, 10);
    EXPECT_EQ(back.highVelocity, 100);
    EXPECT_EQ(back.gain, -3);
    EXPECT_EQ(back.sustainLoopMode, 2);
    EXPECT_EQ(back.sustainLoopStart, 10);
    EXPECT_EQ(back.sustainLoopEnd, 90);
    EXPECT_EQ(back.releaseLoopMode, 0); // only a sustain loop was written
    std::vector<int16_t> raw(100);
    f->seekFrame(0);
    ASSERT_EQ(f->readFrames(100, raw.data()), 100);
    EXPECT_EQ(raw, expected);
}

// WAVE marks float samples with format tag 3. Plain AIFF has no field for this, so a float file is
// written as AIFC with the compression type fl32.
TEST_F(AudioFiles, FloatFilesAreMarkedAsFloat)
{
    std::vector<float> frames { 0.5f, -0.25f, 1.0f, -1.0f };
    ASSERT_TRUE(audioCreate(dir.file("f.wav"), 2, 32, AudioFile::kFloat, 44100, frames.data(), 2));
    Bytes wave = filesReadBytes(dir.file("f.wav"));
    EXPECT_EQ(wave[20], 3); // format tag
    {
        AudioOpened f(dir.file("f.wav"));
        ASSERT_NE(f->getHandler(), nullptr);
        EXPECT_EQ(f->getSampleFormat(), AudioFile::kFloat);
        EXPECT_EQ(audioReadAll(f.file), (std::vector<float> { 0.5f, -0.25f, 1.0f, -1.0f }));
    }
    std::vector<float> more { 0.5f, -0.25f, 1.0f, -1.0f };
    ASSERT_TRUE(audioCreate(dir.file("f.aif"), 2, 32, AudioFile::kFloat, 44100, more.data(), 2));
    Bytes aifc = filesReadBytes(dir.file("f.aif"));
    ASSERT_EQ(aifc.size(), 80u + 16u);
    EXPECT_EQ(std::string(aifc.begin() + 8, aifc.begin() + 12), "AIFC");
    // COMM starts right behind the 12-byte FORM header. Its sample size is therefore at 12 + 8 + 2
    // + 4 = 26, and the compression type follows the 18 fixed bytes, at 38.
    EXPECT_EQ(audioBe16(aifc, 26), 32); // the real sample size
    EXPECT_EQ(std::string(aifc.begin() + 38, aifc.begin() + 42), "fl32");
    AudioOpened f(dir.file("f.aif"));
    ASSERT_NE(f->getHandler(), nullptr);
    EXPECT_EQ(f->getSampleFormat(), AudioFile::kFloat);
    EXPECT_EQ(audioReadAll(f.file), (std::vector<float> { 0.5f, -0.25f, 1.0f, -1.0f }));
}

TEST_F(AudioFiles, TwentyFourBitWritesPackTheUpperBytes)
{
    std::vector<float> values { 1.0f, -1.0f, 0.5f, 2.0f };
    ASSERT_TRUE(audioCreate(dir.file("t.wav"), 1, 24, AudioFile::kSignedInteger, 44100, values.data(), 4));
    Bytes b = filesReadBytes(dir.file("t.wav"));
    EXPECT_EQ(Bytes(b.begin() + 44, b.begin() + 56),
        (Bytes { 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0x00, 0x00, 0x40, 0xFF, 0xFF, 0x7F }));
    std::vector<float> big { 1.0f, -1.0f };
    ASSERT_TRUE(audioCreate(dir.file("t.aif"), 1, 24, AudioFile::kSignedInteger, 44100, big.data(), 2));
    Bytes a = filesReadBytes(dir.file("t.aif"));
    EXPECT_EQ(Bytes(a.begin() + 54, a.begin() + 60), (Bytes { 0x7F, 0xFF, 0xFF, 0x80, 0x00, 0x00 }));
}

// Integers are divided by half their range, so the lowest value gives exactly -1.0 and the highest
// stays just below 1.0. Eight-bit WAVE samples are unsigned around 128 and AIFF ones are signed,
// which is why byte 0x80 is 0.0 in u8.wav and -1.0 in s8.aif.
TEST_F(AudioFiles, SampleValuesBecomeFloats)
{
    const struct
    {
        const char* name;
        Bytes file;
        // Two mono frames per case. The 24-bit maximum, 1 - 2^-23, fits a float exactly; 0xC00000
        // is -4194304 / 8388608 = -0.5.
        float expected[2];
    } cases[] = {
        { "u8.wav", audioWave(1, 1, 8000, 8, { 0x80, 0xFF }), { 0.0f, 127.0f / 128.0f } },
        { "s8.aif", audioAiff(1, 2, 8, { 0x80, 0x7F }), { -1.0f, 127.0f / 128.0f } },
        { "s16.wav", audioWave(1, 1, 8000, 16, { 0x00, 0x80, 0xFF, 0x7F }), { -1.0f, 32767.0f / 32768.0f } },
        { "s16.aif", audioAiff(1, 2, 16, { 0x80, 0x00, 0x40, 0x00 }), { -1.0f, 0.5f } },
        { "s24.wav", audioWave(1, 1, 8000, 24, { 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80 }),
            { float(1.0 - std::ldexp(1.0, -23)), -1.0f } },
        { "s24.aif", audioAiff(1, 2, 24, { 0x7F, 0xFF, 0xFF, 0xC0, 0x00, 0x00 }),
            { float(1.0 - std::ldexp(1.0, -23)), -0.5f } },
        { "s32.wav", audioWave(1, 1, 8000, 32, { 0, 0, 0, 0x80, 0, 0, 0, 0x40 }), { -1.0f, 0.5f } },
    };
    for (const auto& c : cases) {
        // Adds the case name to failure messages. The ASSERT lines below leave the whole test, so
        // cases after a failing one are not run.
        SCOPED_TRACE(c.name);
        filesWriteBytes(dir.file(c.name), c.file);
        AudioOpened f(dir.file(c.name));
        ASSERT_NE(f->getHandler(), nullptr);
        ASSERT_EQ(f->getFrames(), 2);
        float out[2];
        ASSERT_EQ(f->readFloat(2, out), 2);
        EXPECT_FLOAT_EQ(out[0], c.expected[0]);
        EXPECT_FLOAT_EQ(out[1], c.expected[1]);
    }
}

// The stereo frames are (0.5, -0.5) and (0.25, -0.25). Channels count from 0, so channel 1 picks
// the second sample of each frame.
TEST_F(AudioFiles, OneChannelOfSeveral)
{
    filesWriteBytes(dir.file("st.wav"), audioWave(1, 2, 8000, 16, { 0x00, 0x40, 0x00, 0xC0, 0x00, 0x20, 0x00, 0xE0 }));
    AudioOpened f(dir.file("st.wav"));
    float out[2];
    ASSERT_EQ(f->readFloatChannel(2, out, 1), 2);
    EXPECT_FLOAT_EQ(out[0], -0.5f);
    EXPECT_FLOAT_EQ(out[1], -0.25f);
    // Channel 2 does not exist in a stereo file, and a request for zero frames is also an error:
    // both answer -1 and not 0.
    EXPECT_EQ(f->readFloatChannel(2, out, 2), -1);
    EXPECT_EQ(f->readFloatChannel(0, out, 0), -1);
}

TEST_F(AudioFiles, TheFormatIsFoundByNameThenByTrying)
{
    // The ending suggests WAVE but the content is AIFF, so the content has the last word.
    filesWriteBytes(dir.file("Loop.WAV"), audioAiff(1, 2, 16, { 0, 1, 0, 2 }));
    AudioOpened aiffNamedWave(dir.file("Loop.WAV"));
    ASSERT_NE(aiffNamedWave->getHandler(), nullptr);
    EXPECT_EQ(aiffNamedWave->getFileType(), AudioFile::kTypeAiff);
    // This ending gets no handler even though the bytes are a valid WAVE.
    filesWriteBytes(dir.file("bank.fxb"), audioWave(1, 1, 8000, 16, { 0, 1 }));
    AudioOpened bank(dir.file("bank.fxb"));
    EXPECT_EQ(bank->getHandler(), nullptr);
    // An ending that names neither format leaves the choice to the content.
    filesWriteBytes(dir.file("raw.snd"), audioWave(1, 1, 8000, 16, { 0, 1 }));
    AudioOpened untyped(dir.file("raw.snd"));
    EXPECT_EQ(untyped->getFileType(), AudioFile::kTypeWave);
    // An empty file that exists is refused, unlike the missing one below.
    filesWriteBytes(dir.file("empty.wav"), {});
    AudioOpened empty(dir.file("empty.wav"));
    EXPECT_EQ(empty->getHandler(), nullptr);
    // A path without a file still gets a handler, so that a new file can be written, and it is the
    // AIFF one in spite of the .wav name. Opening for reading fails, as there is nothing to read.
    AudioOpened missing(dir.file("new.wav"));
    ASSERT_NE(missing->getHandler(), nullptr);
    EXPECT_EQ(missing->getFileType(), AudioFile::kTypeAiff);
    EXPECT_FALSE(missing->open(1));
    // Mode 0 reads the header and closes.
    AudioOpened header(dir.file("raw.snd"), 0);
    EXPECT_EQ(header->getFrames(), 1);
    EXPECT_FALSE(header->getState() & AudioFile::kStateOpen);
}

TEST_F(AudioFiles, WaveChunksInAnyOrderAndInstrumentData)
{
    Bytes data(400, 0);
    // The data chunk stands before fmt, so the frame count can be worked out only after both
    // chunks were seen.
    filesWriteBytes(dir.file("late.wav"), audioWave(1, 2, 8000, 16, data, true));
    AudioOpened late(dir.file("late.wav"));
    ASSERT_NE(late->getHandler(), nullptr);
    EXPECT_EQ(late->getFrames(), 100); // 400 bytes of 4-byte frames

    AudioBytes smpl;
    // The body has nine 32-bit fields: manufacturer, product, sample period in nanoseconds, unity
    // note, pitch fraction, SMPTE format and offset, loop count and extra data size. The fraction
    // counts in 1/2^32 of a semitone, so 0x80000000 is half of one and reads as a detune of 50
    // cents.
    smpl.tag("smpl")
        .le32(36 + 24)
        .le32(0)
        .le32(0)
        .le32(22675)
        .le32(200)
        .le32(0x80000000u)
        .le32(0)
        .le32(0)
        .le32(1)
        .le32(0);
    // One loop record: identifier, type 0 for forward, start, inclusive end, fraction and play
    // count. End 199 reads back as 200, and type 0 as mode 1.
    smpl.le32(0).le32(0).le32(100).le32(199).le32(0).le32(0);
    Bytes w = audioWave(1, 1, 44100, 16, Bytes(1000, 0));
    // Position 36 is 12 bytes of RIFF header plus 24 of fmt chunk, so smpl lands between fmt and
    // data.
    w.insert(w.begin() + 36, smpl.b.begin(), smpl.b.end());
    // The RIFF size has to grow with the inserted 68 bytes: 1044 + 68 - 8 = 1104. That fits the
    // two low bytes, and the upper two are already 0.
    w[4] = uint8_t(w.size() - 8);
    w[5] = uint8_t((w.size() - 8) >> 8);
    filesWriteBytes(dir.file("smpl.wav"), w);
    AudioOpened f(dir.file("smpl.wav"));
    ASSERT_NE(f->getHandler(), nullptr);
    const AudioFileInstrument& in = *f->getInstrument();
    EXPECT_EQ(in.rootKey, 36); // unity note 200 is no key
    EXPECT_EQ(in.detune, 50);
    EXPECT_EQ(in.sustainLoopMode, 1);
    EXPECT_EQ(in.sustainLoopStart, 100);
    EXPECT_EQ(in.sustainLoopEnd, 200);
    EXPECT_TRUE(in.hasInstrument);
}

TEST_F(AudioFiles, WaveFormatsReadAndRefused)
{
    // Extensible: float by its sub-format, integers otherwise.
    auto extensible = [](uint16_t subFormat) {
        AudioBytes f;
        // The size covers the WAVE tag, a fmt chunk of 8 + 40 bytes and a data chunk of 8 + 8.
        f.tag("RIFF").le32(4 + 48 + 16).tag("WAVE");
        // Tag 0xFFFE says that the real format is in the sub-format, whose first two bytes are the
        // argument. The other 14 bytes are filled with zeros.
        f.tag("fmt ").le32(40).le16(0xFFFE).le16(1).le32(8000).le32(32000).le16(4).le16(32);
        f.le16(22).le16(32).le32(4).le16(subFormat).fill(14, 0);
        // The same bytes serve both readings. As floats they are 1.0 and 2.0; as 32-bit integers
        // the second is 0x40000000 / 2^31 = 0.5.
        f.tag("data").le32(8).bytes({ 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40 });
        return f.b;
    };
    filesWriteBytes(dir.file("xf.wav"), extensible(3));
    AudioOpened xf(dir.file("xf.wav"));
    ASSERT_NE(xf->getHandler(), nullptr);
    EXPECT_EQ(xf->getSampleFormat(), AudioFile::kFloat);
    EXPECT_EQ(audioReadAll(xf.file)[0], 1.0f);
    filesWriteBytes(dir.file("xi.wav"), extensible(1));
    AudioOpened xi(dir.file("xi.wav"));
    ASSERT_NE(xi->getHandler(), nullptr);
    EXPECT_EQ(xi->getSampleFormat(), AudioFile::kSignedInteger);
    EXPECT_FLOAT_EQ(audioReadAll(xi.file)[1], 0.5f);

    // A 12-bit sample occupies two bytes, so the file reads as 16 bits with 2 * 2 = 4 bytes per
    // frame.
    filesWriteBytes(dir.file("12.wav"), audioWave(1, 2, 8000, 12, Bytes(8, 0)));
    AudioOpened twelve(dir.file("12.wav"));
    ASSERT_NE(twelve->getHandler(), nullptr);
    EXPECT_EQ(twelve->getBitsPerSample(), 16);
    EXPECT_EQ(twelve->getFrameSize(), 4);

    const struct
    {
        const char* name;
        // Each file fails for one reason: a sample width of 64 or 40 bits, format tag 7, seven
        // channels, or a fmt chunk with no data chunk after it.
        Bytes file;
    } refused[] = {
        { "64.wav", audioWave(1, 1, 8000, 64, Bytes(16, 0)) },
        { "40.wav", audioWave(1, 1, 8000, 40, Bytes(10, 0)) },
        { "ulaw.wav", audioWave(7, 1, 8000, 8, Bytes(4, 0)) },
        { "7ch.wav", audioWave(1, 7, 8000, 16, Bytes(14, 0)) },
        { "nodata.wav",
            Bytes { 'R', 'I', 'F', 'F', 28, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
                0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0 } },
    };
    for (const auto& c : refused) {
        filesWriteBytes(dir.file(c.name), c.file);
        AudioOpened f(dir.file(c.name));
        EXPECT_EQ(f->getHandler(), nullptr) << c.name;
    }
}

TEST_F(AudioFiles, CountsAreCheckedAgainstTheFilesLength)
{
    Bytes w = audioWave(1, 1, 8000, 16, Bytes(20, 0));
    // The stated size becomes 0xFFFFFF, but only 20 bytes follow, which is 10 frames of 2 bytes.
    w[40] = 0xFF; // data size far beyond the file
    w[41] = 0xFF;
    w[42] = 0xFF;
    filesWriteBytes(dir.file("long.wav"), w);
    AudioOpened f(dir.file("long.wav"));
    ASSERT_NE(f->getHandler(), nullptr);
    EXPECT_EQ(f->getFrames(), 10);

    // Here COMM states a million frames while SSND holds 20 bytes, so the count again comes from
    // what is there.
    Bytes a = audioAiff(1, 1000000, 16, Bytes(20, 0));
    filesWriteBytes(dir.file("long.aif"), a);
    AudioOpened g(dir.file("long.aif"));
    ASSERT_NE(g->getHandler(), nullptr);
    EXPECT_EQ(g->getFrames(), 10);
}

TEST_F(AudioFiles, FramesWiderThanTheFrameSizeFieldAreRefused)
{
    // Channels times bytes per sample beyond 16 bits once wrapped to 0 (a
    // division by zero) or to a negative size (a negative frame count).
    const struct
    {
        uint16_t channels;
        uint16_t bits;
        // The limit is 32767, the largest signed 16-bit value. 16384 * 4 = 65536 would wrap to 0,
        // 32767 * 4 = 131068 to -4 and 10923 * 3 = 32769 to -32767. 25 bits count as 4 bytes. The
        // last three rows are at or just below the limit and must open.
        int32_t frameSize; // 0: refused
    } rows[] = {
        { 16384, 32, 0 },
        { 16384, 25, 0 },
        { 32767, 32, 0 },
        { 8192, 32, 0 },
        { 10923, 24, 0 },
        { 8191, 32, 32764 },
        { 32767, 8, 32767 },
        { 16383, 16, 32766 },
    };
    for (const auto& r : rows) {
        const std::string name = std::to_string(r.channels) + "x" + std::to_string(r.bits) + ".aif";
        // The data holds two frames although COMM states four, so accepted rows report 2. Refused
        // rows have no frame size to multiply, and max() gives them 2 bytes instead of none.
        filesWriteBytes(dir.file(name), audioAiff(r.channels, 4, r.bits, Bytes(size_t(std::max(r.frameSize, 1)) * 2, 0)));
        AudioOpened f(dir.file(name));
        if (r.frameSize == 0) {
            EXPECT_EQ(f->getHandler(), nullptr) << name;
            continue;
        }
        ASSERT_NE(f->getHandler(), nullptr) << name;
        EXPECT_EQ(f->getFrameSize(), r.frameSize) << name;
        EXPECT_EQ(f->getFrames(), 2) << name;
    }

    // A WAVE without a format tag takes its sample width from the block
    // align, which must not wrap into a width it can read.
    const struct
    {
        // The width is the block align in bits for this mono file: 4 * 8 = 32 opens. 8196 * 8 =
        // 65568 would be 32 again in 16 bits, and 8200 * 8 = 65600 would be 64.
        uint16_t blockAlign;
        bool opens;
    } waves[] = { { 8196, false }, { 8200, false }, { 32767, false }, { 4, true } };
    for (const auto& w : waves) {
        AudioBytes f;
        f.tag("RIFF").le32(4 + 24 + 8 + 8).tag("WAVE");
        f.tag("fmt ").le32(16).le16(0).le16(1).le32(8000).le32(8000u * w.blockAlign).le16(w.blockAlign).le16(0);
        f.tag("data").le32(8).fill(8, 0);
        const std::string name = "align" + std::to_string(w.blockAlign) + ".wav";
        filesWriteBytes(dir.file(name), f.b);
        AudioOpened opened(dir.file(name));
        EXPECT_EQ(opened->getHandler() != nullptr, w.opens) << name;
        if (w.opens) {
            EXPECT_EQ(opened->getBitsPerSample(), 32) << name;
        }
    }
}

TEST_F(AudioFiles, AiffChunkOrderPaddingMarkersAndCompression)
{
    filesWriteBytes(dir.file("order.aif"), audioAiff(1, 2, 16, { 0, 1, 0, 2 }, true));
    AudioOpened order(dir.file("order.aif"));
    ASSERT_NE(order->getHandler(), nullptr);
    EXPECT_EQ(order->getFrames(), 2);

    AudioBytes odd;
    // The length 3 leaves out the pad byte. A reader that does not skip it is one byte off for
    // COMM and SSND, which follow.
    odd.tag("ANNO").be32(3).bytes({ 'a', 'b', 'c', 0 });
    filesWriteBytes(dir.file("odd.aif"), audioAiff(1, 2, 16, { 0, 1, 0, 2 }, false, odd.b));
    AudioOpened padded(dir.file("odd.aif"));
    ASSERT_NE(padded->getHandler(), nullptr);
    int16_t raw[2];
    ASSERT_EQ(padded->readFrames(2, raw), 2);
    EXPECT_EQ(raw[1], 2);

    // Markers beyond the last frame come back as the last frame.
    AudioBytes loops;
    // Two markers of 8 bytes each: number, 32-bit position and an empty name. Marker 2 points at
    // frame 5000 of a file with 4 frames, so it is pulled back to frame 3.
    loops.tag("MARK").be32(2 + 2 * 8).be16(2).be16(1).be32(1).bytes({ 0, 0 }).be16(2).be32(5000).bytes({ 0, 0 });
    // Base note, detune, key range and velocity range take 6 bytes, then come the gain and two
    // loops of mode, begin marker and end marker. The sustain loop runs from marker 1 to marker 2,
    // and the release loop is off.
    loops.tag("INST").be32(20).bytes({ 60, 0, 0, 127, 1, 127 }).be16(0).be16(1).be16(1).be16(2).be16(0).be16(0).be16(0);
    filesWriteBytes(dir.file("mark.aif"), audioAiff(1, 4, 16, Bytes(8, 0), false, loops.b));
    AudioOpened marked(dir.file("mark.aif"));
    ASSERT_NE(marked->getHandler(), nullptr);
    EXPECT_EQ(marked->getInstrument()->sustainLoopStart, 1);
    EXPECT_EQ(marked->getInstrument()->sustainLoopEnd, 3);
    EXPECT_EQ(marked->getInstrument()->rootKey, 60);

    // A compressed AIFC is no AIFF.
    AudioBytes c;
    // The sizes are consistent, so the compression type sowt is what gets the file refused and not
    // a broken header.
    c.tag("FORM").be32(4 + 8 + 24 + 16 + 4).tag("AIFC");
    c.tag("COMM").be32(24).be16(1).be32(2).be16(16).bytes({ 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0 });
    c.tag("sowt").bytes({ 0, 0 });
    c.tag("SSND").be32(12).be32(0).be32(0).bytes({ 1, 0, 2, 0 });
    filesWriteBytes(dir.file("sowt.aif"), c.b);
    AudioOpened sowt(dir.file("sowt.aif"));
    EXPECT_EQ(sowt->getHandler(), nullptr);
}

TEST_F(AudioFiles, SlicesOfASlicedLoopRoundTrip)
{
    VstPath p(dir.file("sliced.aif").c_str());
    auto* f = new AudioFile(&p, 1);
    // The cast relies on AudioFile giving a path without a file an AIFF handler.
    auto* aiff = static_cast<AIFFFileHandler*>(f->getHandler());
    ASSERT_NE(aiff, nullptr);
    aiff->setHasSlices(true);
    aiff->getSliceInfo().tempo = 97.5;
    // Start, length and position. The slices join up to cover all 300 frames, and position 2 is
    // left out to show that positions are stored and not counted.
    aiff->getSliceInfo().slices = { { 0, 100, 0 }, { 100, 150, 1 }, { 250, 50, 3 } };
    f->setChannels(1);
    f->setBitsPerSample(16);
    f->setFrameSize(2);
    std::vector<int16_t> frames(300, 5);
    ASSERT_TRUE(f->create());
    ASSERT_EQ(f->writeFrames(300, frames.data()), 300);
    ASSERT_TRUE(f->close());
    f->release();
    Bytes b = filesReadBytes(dir.file("sliced.aif"));
    // The " REX" chunk after COMM: size 1020 + 12 per slice.
    EXPECT_EQ(std::string(b.begin() + 38, b.begin() + 42), "APPL");
    EXPECT_EQ(audioBe32(b, 42), 1020u + 36u);
    // Plain header, APPL chunk header, its body of 1020 + 3 * 12 = 1056 bytes, and 300 frames of 2
    // bytes.
    EXPECT_EQ(b.size(), 54u + 8u + 1056u + 600u);

    AudioOpened back(dir.file("sliced.aif"));
    ASSERT_NE(back->getHandler(), nullptr);
    EXPECT_EQ(back->getFileType(), AudioFile::kTypeAiffSlices);
    auto* handler = static_cast<AIFFFileHandler*>(back->getHandler());
    EXPECT_DOUBLE_EQ(handler->getSliceInfo().tempo, 97.5);
    ASSERT_EQ(handler->getSliceInfo().slices.size(), 3u);
    EXPECT_EQ(handler->getSliceInfo().slices[2].start, 250);
    EXPECT_EQ(handler->getSliceInfo().slices[2].length, 50);
    EXPECT_EQ(handler->getSliceInfo().slices[2].position, 3);
    EXPECT_EQ(back->getFrames(), 300);
}

TEST_F(AudioFiles, ReadingWithoutAHandlerOrWhenClosedFails)
{
    filesWriteBytes(dir.file("c.wav"), audioWave(1, 1, 8000, 16, { 1, 0, 2, 0 }));
    AudioOpened f(dir.file("c.wav"), 0);
    float out[2];
    // Mode 0 left the file closed, so reading and writing answer -1. The same object can still be
    // opened afterwards and read from the start.
    EXPECT_EQ(f->readFloat(2, out), -1);
    EXPECT_EQ(f->writeFrames(1, out), -1);
    ASSERT_TRUE(f->open(1));
    EXPECT_EQ(f->readFloat(2, out), 2);
    EXPECT_FLOAT_EQ(out[1], 2.0f / 32768.0f);
    EXPECT_TRUE(f->close());
    // Closing a file that is already closed reports false.
    EXPECT_FALSE(f->close());
}

TEST_F(AudioFiles, ChunksAfterTheSampleDataAreNoFrames)
{
    Bytes w = audioWave(1, 1, 8000, 16, { 1, 0, 2, 0 });
    // The extra chunk takes 16 bytes, which would pass for 8 more frames if reading ran to the end
    // of the file.
    AudioBytes list;
    list.tag("LIST").le32(8).tag("INFO").bytes({ 0x11, 0x22, 0x33, 0x44 });
    w.insert(w.end(), list.b.begin(), list.b.end());
    filesWriteBytes(dir.file("tail.wav"), w);
    AudioOpened f(dir.file("tail.wav"));
    ASSERT_EQ(f->getFrames(), 2);
    float out[8];
    EXPECT_EQ(f->readFloat(8, out), 2);
    // At the end of the samples a read answers 0, which is different from the -1 of a failure.
    EXPECT_EQ(f->readFloat(8, out), 0);
}

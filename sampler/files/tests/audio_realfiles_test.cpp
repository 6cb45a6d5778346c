// Sample files from Debian packages (alsa-utils, puredata-doc,
// supercollider-common, python3-scipy), read by us and decoded by sox; files
// we write, read by sox and sndfile-info. Each test skips what is not installed.
#include "sampler/files/aifffilehandler.h"
#include "sampler/files/audiofile.h"
#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/wavefilehandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

const std::string kScipyData = "/usr/lib/python3/dist-packages/scipy/io/tests/data/";

// sox's decoding as 32-bit floats; false when sox cannot decode the file.
bool realSoxFloats(const std::string& path, std::vector<float>& out)
{
    std::string raw;
    // Asks sox for headerless little-endian 32-bit floats on standard output, with -V0 to keep its
    // messages quiet. The bytes are copied into floats as they stand, which fits a little-endian
    // machine.
    if (!audioRun({ "sox", "-V0", path, "-t", "raw", "-e", "floating-point", "-b", "32", "-L", "-" }, raw))
        return false;
    out.resize(raw.size() / 4);
    if (out.empty()) return false; // sox could not decode it (12- and 20-bit data)
    memcpy(out.data(), raw.data(), out.size() * 4);
    return true;
}

// Holds the reference to an AudioFile for one scope, so that it is also released when a failed
// ASSERT returns early. It must not be copied, or the file would be released twice.
struct RealOpened
{
    explicit RealOpened(const std::string& path)
    {
        VstPath p(path.c_str());
        file = new AudioFile(&p, 1);
    }
    ~RealOpened() { file->release(); }
    AudioFile* file;
};

std::vector<float> realReadAll(AudioFile* f)
{
    std::vector<float> out(size_t(f->getFrames() * f->getChannels()));
    f->seekFrame(0);
    int64_t got = out.empty() ? 0 : f->readFloat(f->getFrames(), out.data());
    // Cut down to what was delivered, so a short read shows up as a different size and a failed
    // one as an empty result, not as trailing zeros.
    out.resize(got > 0 ? size_t(got * f->getChannels()) : 0);
    return out;
}

// What a file should report once opened. `bits` is the stored width and not the number of bits in
// use: the 12-bit file reports 16, the 20-bit one 24 and the 5-bit one 8. With `opens` false the
// other numbers are not looked at.
struct RealCase
{
    std::string path;
    bool opens;
    int32_t channels;
    int32_t bits;
    int32_t format;
};

void realCompareWithSox(const RealCase& c)
{
    SCOPED_TRACE(c.path);
    RealOpened f(c.path);
    if (!c.opens) {
        // A refused file still gives an AudioFile object; the missing handler is the sign that no
        // format accepted it.
        EXPECT_EQ(f.file->getHandler(), nullptr);
        return;
    }
    ASSERT_NE(f.file->getHandler(), nullptr);
    EXPECT_EQ(f.file->getChannels(), c.channels);
    EXPECT_EQ(f.file->getBitsPerSample(), c.bits);
    EXPECT_EQ(f.file->getSampleFormat(), c.format);
    std::vector<float> ours = realReadAll(f.file);
    std::vector<float> theirs;
    // Where sox cannot decode the data, the header checks above are all that is done for the file.
    if (!realSoxFloats(c.path, theirs)) return;
    // Has to stop here on a difference, because the loop below uses the indexes of one vector for
    // both.
    ASSERT_EQ(ours.size(), theirs.size());
    // One least significant bit of the stored width (floats: of a float).
    const double lsb = c.format == AudioFile::kFloat ? 1e-7 : std::ldexp(1.0, -(std::min(c.bits, 24) - 1));
    size_t worst = 0;
    double worstDiff = 0;
    // Keeps only the largest difference, so a bad file gives one message with its position and not
    // one for each sample.
    for (size_t i = 0; i < ours.size(); ++i) {
        double d = std::fabs(double(ours[i]) - double(theirs[i]));
        if (d > worstDiff) {
            worstDiff = d;
            worst = i;
        }
    }
    // For 16 bits the bound is 2^-15, about 0.00003, and for 8 bits 2^-7. Wider integers stop at
    // 2^-23, because a float has 24 significant bits and cannot hold a 32-bit sample exactly.
    EXPECT_LE(worstDiff, lsb) << "at sample " << worst;
}

} // namespace

TEST(RealAudioFiles, PackageFilesMatchSox)
{
    if (!audioHaveProgram("sox")) GTEST_SKIP() << "sox is not installed";
    const RealCase cases[] = {
        { "/usr/share/sounds/alsa/Front_Center.wav", true, 1, 16, AudioFile::kSignedInteger },
        { "/usr/share/sounds/alsa/Noise.wav", true, 1, 16, AudioFile::kSignedInteger },
        { "/usr/share/puredata/doc/sound/bell.aiff", true, 1, 16, AudioFile::kSignedInteger },
        { "/usr/share/puredata/doc/sound/voice.wav", true, 1, 16, AudioFile::kSignedInteger },
        { "/usr/share/SuperCollider/sounds/SinedPink.aiff", true, 2, 32, AudioFile::kFloat },
        { "/usr/share/SuperCollider/sounds/a11wlk01-44_1.aiff", true, 1, 16, AudioFile::kSignedInteger },
        { "/usr/share/SuperCollider/sounds/a11wlk01.wav", true, 1, 16, AudioFile::kSignedInteger },
        { kScipyData + "test-44100Hz-2ch-32bit-float-le.wav", true, 2, 32, AudioFile::kFloat },
        { kScipyData + "test-44100Hz-le-1ch-4bytes.wav", true, 1, 32, AudioFile::kSignedInteger },
        { kScipyData + "test-8000Hz-le-2ch-1byteu.wav", true, 2, 8, AudioFile::kUnsigned8 },
        { kScipyData + "test-8000Hz-le-3ch-5S-24bit.wav", true, 3, 24, AudioFile::kSignedInteger },
        { kScipyData + "test-8000Hz-le-4ch-9S-12bit.wav", true, 4, 16, AudioFile::kSignedInteger },
        { kScipyData + "test-8000Hz-le-1ch-10S-20bit-extra.wav", true, 1, 24, AudioFile::kSignedInteger },
        { kScipyData + "test-8000Hz-le-5ch-9S-5bit.wav", true, 5, 8, AudioFile::kUnsigned8 },
        // More than four bytes per sample, other encodings, big-endian RIFX
        // and files without sample data are refused.
        { kScipyData + "test-8000Hz-le-3ch-5S-36bit.wav", false, 0, 0, 0 },
        { kScipyData + "test-8000Hz-le-3ch-5S-45bit.wav", false, 0, 0, 0 },
        { kScipyData + "test-8000Hz-le-3ch-5S-53bit.wav", false, 0, 0, 0 },
        { kScipyData + "test-8000Hz-le-3ch-5S-64bit.wav", false, 0, 0, 0 },
        { kScipyData + "test-48000Hz-2ch-64bit-float-le-wavex.wav", false, 0, 0, 0 },
        { kScipyData + "test-8000Hz-le-1ch-1byte-ulaw.wav", false, 0, 0, 0 },
        { kScipyData + "test-44100Hz-2ch-32bit-float-be.wav", false, 0, 0, 0 },
        { kScipyData + "test-8000Hz-be-3ch-5S-24bit.wav", false, 0, 0, 0 },
        { kScipyData + "test-44100Hz-le-1ch-4bytes-early-eof-no-data.wav", false, 0, 0, 0 },
    };
    int checked = 0;
    for (const RealCase& c : cases) {
        // Packages are installed independently of each other, so absent files are passed over. The
        // test counts as skipped only when not one of them was there.
        if (!std::filesystem::exists(c.path)) continue;
        realCompareWithSox(c);
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "no package sample file is installed";
}

namespace {

// Writes 1000 stereo frames with both loops and instrument data.
std::vector<float> realWriteLooped(const std::string& path, int32_t bits, int32_t format)
{
    // Returns the samples a reader should get, or an empty vector when creating, writing or
    // closing failed.
    VstPath p(path.c_str());
    auto* f = new AudioFile(&p, 1);
    // Only the .wav names get their handler here; for the others create() is called without one
    // having been set.
    if (path.find(".wav") != std::string::npos) f->setHandler(new WaveFileHandler(*f));
    f->setChannels(2);
    f->setBitsPerSample(bits);
    // Bytes for one sample of both channels: 4 at 16 bits and 8 at 32 bits.
    f->setFrameSize(2 * bits / 8);
    f->setSampleRate(44100);
    f->setSampleFormat(format);
    AudioFileInstrument& in = *f->getInstrument();
    in.writeLoops = 1;
    in.rootKey = 64;
    in.detune = 10;
    in.lowKey = 60;
    in.highKey = 70;
    in.lowVelocity = 5;
    in.highVelocity = 120;
    in.gain = -2;
    in.sustainLoopMode = 1;
    in.sustainLoopStart = 100;
    // The loop ends are exclusive: the sustain loop covers the frames 100 to 899. The AIFF file
    // marks it with 900, while the WAVE file stores 899.
    in.sustainLoopEnd = 900;
    in.releaseLoopMode = 2;
    in.releaseLoopStart = 200;
    in.releaseLoopEnd = 800;
    std::vector<float> expected(2000);
    std::vector<int16_t> ints(2000);
    std::vector<float> floats(2000);
    for (size_t i = 0; i < 2000; ++i) {
        // Runs from -29000 at the first sample to 28971 at the last, which stays inside 16 bits.
        ints[i] = int16_t(int(i) * 29 - 29000);
        // Dividing by a power of two keeps these values exact, from about -0.977 to 0.976. The
        // 16-bit samples divided by 32768 are exact too, which is what lets the test below compare
        // for equality.
        floats[i] = float(int(i) - 1000) / 1024.0f;
        expected[i] = bits == 16 ? float(ints[i]) / 32768.0f : floats[i];
    }
    // The 1000 frames are 2000 samples, left and right in turn. Each step runs only if the one
    // before succeeded, and close() counts as well, since other programs read the file afterwards.
    bool ok = f->create() && f->writeFrames(1000, bits == 16 ? static_cast<void*>(ints.data()) : floats.data()) == 1000
        && f->close();
    f->release();
    return ok ? expected : std::vector<float>();
}

} // namespace

TEST(RealAudioFiles, WrittenFilesAreReadBySoxAndSndfileInfo)
{
    if (!audioHaveProgram("sox")) GTEST_SKIP() << "sox is not installed";
    FilesTempFolder dir;
    const struct
    {
        const char* name;
        int32_t bits;
        int32_t format;
        const char* encoding;
    } cases[] = {
        { "looped.aif", 16, AudioFile::kSignedInteger, "16-bit Signed Integer PCM" },
        { "looped.wav", 16, AudioFile::kSignedInteger, "16-bit Signed Integer PCM" },
        { "float.aif", 32, AudioFile::kFloat, "32-bit Floating Point PCM" },
        { "float.wav", 32, AudioFile::kFloat, "32-bit Floating Point PCM" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.file(c.name);
        // The path carries the choice of format, by its extension; the width and sample format
        // come from the table.
        std::vector<float> expected = realWriteLooped(path, c.bits, c.format);
        ASSERT_FALSE(expected.empty());
        std::string info;
        ASSERT_TRUE(audioRun({ "sox", "--i", path }, info));
        EXPECT_NE(info.find("Channels       : 2"), std::string::npos) << info;
        EXPECT_NE(info.find("Sample Rate    : 44100"), std::string::npos) << info;
        EXPECT_NE(info.find(c.encoding), std::string::npos) << info;
        EXPECT_NE(info.find("= 1000 samples"), std::string::npos) << info;
        std::vector<float> decoded;
        ASSERT_TRUE(realSoxFloats(path, decoded));
        // No tolerance is needed here, unlike for the package files, because all the written
        // values are exact in a float.
        EXPECT_EQ(decoded, expected);

        // Goes on to the next file instead of skipping, so the results of sox still count where
        // sndfile-info is not installed.
        if (!audioHaveProgram("sndfile-info")) continue;
        std::string dump;
        audioRun({ "sndfile-info", path }, dump);
        // The four positions are the start and end markers of the two loops. The lines are looked
        // for anywhere in the output, so their order is not checked.
        const char* const aiffLines[] = {
            "INST : 20",
            "Base Note : 64",
            "Low  Note : 60",
            "High Note : 70",
            "Low  Vel. : 5",
            "High Vel. : 120",
            "Gain (dB) : -2",
            "=> forward",
            "=> backward",
            "Position : 100",
            "Position : 900",
            "Position : 200",
            "Position : 800",
        };
        // The 84 bytes are 36 for the fixed part of the smpl chunk and 24 for each of the two
        // loops. The ends are one less than those set, 899 for 900 and 799 for 800, and so are the
        // types: mode 1 becomes 0 and mode 2 becomes 1.
        const char* const waveLines[] = {
            "smpl : 84",
            "Midi Note    : 64",
            "Loop Count   : 2",
            "Type :  0  Start :   100  End :   899",
            "Type :  1  Start :   200  End :   799",
        };
        bool aiff = std::string(c.name).find(".aif") != std::string::npos;
        // The two arrays differ in length and so in type, and ?: needs one type for both sides;
        // hence the vectors.
        for (const char* line : aiff ? std::vector<const char*>(std::begin(aiffLines), std::end(aiffLines))
                                     : std::vector<const char*>(std::begin(waveLines), std::end(waveLines)))
            EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
    }
}

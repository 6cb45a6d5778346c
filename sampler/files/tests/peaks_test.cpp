/*
 * Checks the peak overview an audio file builds for display, and the cached peak file behind it.
 * The fixture points the cache at a temporary folder, writes small WAVE files from sample
 * functions and restores the environment afterwards. Tests set the sample's date by hand, because
 * comparing it with the peak file's date decides whether cached peaks are served or computed anew.
 * Where a test reads the peak file's bytes, the offsets it uses pin down the layout on disk.
 */
#include "platform/fs/folders.h"
#include "sampler/files/audiofile.h"
#include "sampler/files/tests/audio_testsupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Bytes = std::vector<unsigned char>;

// Peak files go to a cache folder of the test's own.
class PeakFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The value is copied into a string at once, because the setenv below may invalidate the
        // pointer getenv returned.
        const char* old = getenv("XDG_CACHE_HOME");
        hadCache = old != nullptr;
        savedCache = old ? old : "";
        setenv("XDG_CACHE_HOME", dir.file("cache").c_str(), 1);
    }
    void TearDown() override
    {
        // An unset variable and an empty one are different states, so the flag decides which of
        // them comes back.
        if (hadCache)
            setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
    }

    // A mono or stereo 16-bit WAVE whose samples come from the function.
    std::string sample(const char* name, int channels, int frames, int16_t (*value)(int frame, int channel))
    {
        Bytes data;
        // Frames are interleaved, low byte first. The cast to uint16_t keeps the bit pattern of
        // negative samples: -3000 becomes 0xF448 and is stored as 0x48, 0xF4.
        for (int f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c) {
                uint16_t v = uint16_t(value(f, c));
                data.push_back(uint8_t(v));
                data.push_back(uint8_t(v >> 8));
            }
        std::string path = dir.file(name);
        filesWriteBytes(path, audioWave(1, uint16_t(channels), 44100, 16, data));
        return path;
    }

    FilesTempFolder dir;
    bool hadCache = false;
    std::string savedCache;
};

// Repeats every ten frames, from 0 to 27000 on channel 0 and mirrored below zero on the others.
// With 1000 frames and 100 peaks, each peak covers one whole ramp, so all peaks of a channel are
// alike.
int16_t peaksRamp(int frame, int channel)
{
    return int16_t(channel == 0 ? (frame % 10) * 3000 : -(frame % 10) * 3000);
}

// Holds one reference for the length of a scope. A copy would release the same object twice, so
// pass it by reference.
struct PeaksOpened
{
    explicit PeaksOpened(const std::string& path)
    {
        VstPath p(path.c_str());
        file = new AudioFile(&p, 0);
    }
    ~PeaksOpened() { file->release(); }
    AudioFile* file;
};

// Sets the access and modification times together. Call it after writing the sample, since every
// write moves the date to now.
void peaksBackdate(const std::string& path, time_t seconds)
{
    struct timespec times[2] = { { seconds, 0 }, { seconds, 0 } };
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

} // namespace

TEST_F(PeakFiles, FewFramesGiveOnePeakPerFrameAndNoFile)
{
    std::string path = sample("short.wav", 1, 100, [](int f, int) { return int16_t(f < 50 ? 32767 : 0); });
    PeaksOpened f(path);
    // The 9 is a filler that no expected result equals, so an entry left unwritten would show.
    std::vector<uint8_t> lo(200, 9), hi(200, 9);
    ASSERT_TRUE(f.file->getPeaks(lo.data(), hi.data(), 200, 0));
    EXPECT_EQ(hi[0], 254); // 32767 / 32768 * 255, truncated
    EXPECT_EQ(lo[0], 0);
    EXPECT_EQ(hi[50], 0);
    EXPECT_EQ(hi[150], 0); // beyond the frames: cleared
    EXPECT_FALSE(std::filesystem::exists(f.file->peakFilePath().getCString()));
}

TEST_F(PeakFiles, APeakFileIsWrittenAndServesTheNextRequest)
{
    std::string path = sample("ramp.wav", 1, 1000, peaksRamp);
    // A date far in the past makes the sample older than the peak file about to be written.
    peaksBackdate(path, 1000000000);
    std::vector<uint8_t> lo(100), hi(100);
    std::string peakPath;
    {
        PeaksOpened f(path);
        ASSERT_TRUE(f.file->getPeaks(lo.data(), hi.data(), 100, 0));
        peakPath = f.file->peakFilePath().getCString();
    }
    EXPECT_EQ(peakPath.rfind(dir.file("cache/"), 0), 0u);
    // 27000 / 32768 * 255 is 210.1, stored as 210. The ramp never goes below zero, so the low side
    // stays 0.
    EXPECT_EQ(hi[0], uint8_t(27000.0 / 32768 * 255));
    EXPECT_EQ(lo[0], 0);
    Bytes file = filesReadBytes(peakPath);
    // A 64-byte header, then one low and one high byte for each of 100 peaks of the single
    // channel.
    ASSERT_EQ(file.size(), 64u + 200u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "PIFF");
    EXPECT_EQ(audioLe32(file, 4), 100u);
    EXPECT_EQ(audioLe32(file, 12), 1u);
    EXPECT_EQ(audioLe32(file, 16), 100u);
    // 1000 frames spread over 100 peaks give 10 frames per peak.
    EXPECT_EQ(audioLe32(file, 20), 10u);
    EXPECT_EQ(audioLe32(file, 24), 0xFFFFFFFFu);

    // The sample changes behind the cache's back, its date kept: the second
    // request is served by the peak file, not by the sample.
    sample("ramp.wav", 1, 1000, [](int, int) { return int16_t(0); });
    peaksBackdate(path, 1000000000);
    std::vector<uint8_t> lo2(100), hi2(100);
    {
        PeaksOpened f(path);
        ASSERT_TRUE(f.file->getPeaks(lo2.data(), hi2.data(), 100, 0));
    }
    EXPECT_EQ(hi2, hi);
    EXPECT_EQ(lo2, lo);

    // A later sample date rebuilds the file from the (now silent) sample.
    peaksBackdate(path, time(nullptr) + 10);
    {
        // Ten seconds ahead puts the sample's date past that of the peak file written moments ago.
        PeaksOpened f(path);
        ASSERT_TRUE(f.file->getPeaks(lo2.data(), hi2.data(), 100, 0));
    }
    EXPECT_EQ(hi2, std::vector<uint8_t>(100, 0));
    EXPECT_EQ(lo2, std::vector<uint8_t>(100, 0));
}

TEST_F(PeakFiles, ComputingAgainWritesTheSameBytes)
{
    std::string path = sample("again.wav", 2, 4000, peaksRamp);
    peaksBackdate(path, 1000000000);
    std::vector<uint8_t> lo(100), hi(100);
    std::string peakPath;
    {
        PeaksOpened f(path);
        ASSERT_TRUE(f.file->getPeaks(lo.data(), hi.data(), 100, 1));
        peakPath = f.file->peakFilePath().getCString();
    }
    Bytes first = filesReadBytes(peakPath);
    // Without the removal the second request could be served from the file, and the comparison
    // would prove nothing about computing.
    std::filesystem::remove(peakPath);
    {
        PeaksOpened f(path);
        ASSERT_TRUE(f.file->getPeaks(lo.data(), hi.data(), 100, 1));
    }
    EXPECT_EQ(filesReadBytes(peakPath), first);
}

TEST_F(PeakFiles, EveryChannelOrOne)
{
    std::string path = sample("stereo.wav", 2, 1000, peaksRamp);
    peaksBackdate(path, 1000000000);
    PeaksOpened f(path);
    // A first request for the second channel; the file serves both later.
    std::vector<uint8_t> lo(100), hi(100);
    ASSERT_TRUE(f.file->getPeaks(lo.data(), hi.data(), 100, 1));
    // Channel 1 only goes down, so its high side is 0 and the low side holds the size of the dip
    // as a positive number.
    EXPECT_EQ(hi[0], 0);
    EXPECT_EQ(lo[0], uint8_t(27000.0 / 32768 * 255));
    // Channel -1 asks for all channels, one block of 100 peaks after another, so two channels need
    // room for 200.
    std::vector<uint8_t> lo2(200), hi2(200);
    ASSERT_TRUE(f.file->getPeaks(lo2.data(), hi2.data(), 100, -1));
    EXPECT_EQ(hi2[0], uint8_t(27000.0 / 32768 * 255)); // channel 0 first
    EXPECT_EQ(lo2[0], 0);
    EXPECT_EQ(hi2[100], 0);
    EXPECT_EQ(lo2[100], uint8_t(27000.0 / 32768 * 255));
    // Channel numbers stop at 1 in a stereo file, and a request for zero peaks is refused too.
    EXPECT_FALSE(f.file->getPeaks(lo.data(), hi.data(), 100, 2));
    EXPECT_FALSE(f.file->getPeaks(lo.data(), hi.data(), 0, 0));
}

TEST_F(PeakFiles, AnOlderFileWithFewerChannelsIsRebuilt)
{
    std::string path = sample("old.wav", 2, 1000, peaksRamp);
    peaksBackdate(path, 1000000000);
    std::string peakPath;
    {
        PeaksOpened f(path);
        peakPath = f.file->peakFilePath().getCString();
    }
    // A file holding channel 0 only, as a single-channel request once wrote.
    AudioBytes old;
    // Tag, six numbers and 36 zeros make up the 64-byte header; the number at offset 12 is the
    // channel count, here 1. The body of 7s would be recognised if it were ever served.
    old.tag("PIFF").le32(100).le32(64).le32(1).le32(100).le32(10).le32(0xFFFFFFFFu).fill(36, 0).fill(200, 7);
    filesWriteBytes(peakPath, old.b);
    PeaksOpened f(path);
    std::vector<uint8_t> lo(100), hi(100);
    // The peak file is newer than the sample, so only the missing second channel can cause the
    // rebuild.
    ASSERT_TRUE(f.file->getPeaks(lo.data(), hi.data(), 100, 1));
    EXPECT_EQ(lo[0], uint8_t(27000.0 / 32768 * 255));
    EXPECT_EQ(audioLe32(filesReadBytes(peakPath), 12), 2u);
}

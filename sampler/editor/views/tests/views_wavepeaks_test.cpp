#include "sampler/editor/views/vswavexscaleview.h"
#include "sampler/editor/views/wavepeakcache.h"
#include "sampler/files/audiofile.h"
#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/files/vstpath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The peak files go to a cache folder of the test's own.
class PeakFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* old = std::getenv("XDG_CACHE_HOME");
        hadCache = old != nullptr;
        if (old)
            oldCache = old;
        setenv("XDG_CACHE_HOME", folder.file("cache").c_str(), 1);
    }
    void TearDown() override
    {
        if (hadCache)
            setenv("XDG_CACHE_HOME", oldCache.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
    }

    // A mono or stereo 16-bit file of the given samples (interleaved).
    std::string writeWave(const char* name, const std::vector<int16_t>& samples, uint16_t channels = 1)
    {
        std::vector<unsigned char> data;
        for (int16_t s : samples) {
            data.push_back(uint8_t(uint16_t(s) & 0xFF));
            data.push_back(uint8_t(uint16_t(s) >> 8));
        }
        const std::string path = folder.file(name);
        filesWriteBytes(path, audioWave(1, channels, 44100, 16, data));
        return path;
    }

    FilesTempFolder folder;
    bool hadCache = false;
    std::string oldCache;
};

// An uneven signal: a decaying sine with a DC step, so upward and downward
// peaks differ from column to column.
std::vector<int16_t> fixtureSignal(int32_t frames)
{
    std::vector<int16_t> out;
    for (int32_t f = 0; f < frames; ++f) {
        const double v = 30000.0 * std::exp(-f / 900.0) * std::sin(f * 0.37) + (f < frames / 2 ? 1500.0 : -2500.0);
        out.push_back(int16_t(std::lround(std::max(-32768.0, std::min(32767.0, v)))));
    }
    return out;
}

// Peaks worked out from the samples alone: per run of frames the largest
// positive and negative excursion scaled to 0..255 and truncated.
void referencePeaks(const std::vector<int16_t>& s, int32_t run, int32_t columns, std::vector<uint8_t>& up,
                    std::vector<uint8_t>& down)
{
    up.assign(size_t(columns), 0);
    down.assign(size_t(columns), 0);
    for (int32_t c = 0; c < columns; ++c) {
        float hi = -1, lo = 1;
        for (int32_t f = c * run; f < (c + 1) * run; ++f) {
            hi = std::max(hi, float(s[size_t(f)]) / 32768.0f);
            lo = std::min(lo, float(s[size_t(f)]) / 32768.0f);
        }
        up[size_t(c)] = hi <= 0 ? 0 : uint8_t(hi * 255);
        down[size_t(c)] = lo >= 0 ? 0 : uint8_t(-lo * 255);
    }
}

TEST_F(PeakFiles, LoadFileGivesThePeaksOfEachRunOfFrames)
{
    const std::vector<int16_t> samples = fixtureSignal(4000);
    VstPath path(writeWave("a.wav", samples).c_str());
    std::vector<uint8_t> up, down;
    referencePeaks(samples, 16, 250, up, down);

    // Twice: the second time the peaks come from the peak file just written.
    for (int32_t pass = 0; pass < 2; ++pass) {
        WavePeakCache cache;
        ASSERT_TRUE(cache.loadFile(&path, 0, 16)) << "pass " << pass;
        EXPECT_TRUE(cache.isValid());
        ASSERT_EQ(cache.getPeakCount(), 250);
        EXPECT_EQ(cache.getFramesPerColumn(), 16);
        EXPECT_EQ(cache.getSampleRate(), 44100.0f);
        EXPECT_EQ(std::vector<uint8_t>(cache.getMaxPeaks(), cache.getMaxPeaks() + 250), up) << "pass " << pass;
        EXPECT_EQ(std::vector<uint8_t>(cache.getMinPeaks(), cache.getMinPeaks() + 250), down) << "pass " << pass;
    }
}

TEST_F(PeakFiles, TheChannelAskedForIsTheOneLoaded)
{
    std::vector<int16_t> stereo;
    for (int32_t f = 0; f < 320; ++f) {
        stereo.push_back(int16_t(f % 2 ? 16384 : -16384)); // left: half scale both ways
        stereo.push_back(int16_t(f % 2 ? 32767 : 0));     // right: up only
    }
    VstPath path(writeWave("s.wav", stereo, 2).c_str());
    WavePeakCache cache;
    ASSERT_TRUE(cache.loadFile(&path, 1, 16));
    ASSERT_EQ(cache.getPeakCount(), 20);
    for (int32_t c = 0; c < 20; ++c) {
        EXPECT_EQ(cache.getMaxPeaks()[c], 254);
        EXPECT_EQ(cache.getMinPeaks()[c], 0);
    }
    ASSERT_TRUE(cache.loadFile(&path, 0, 16));
    EXPECT_EQ(cache.getMaxPeaks()[0], 127);
    EXPECT_EQ(cache.getMinPeaks()[0], 127);
}

TEST_F(PeakFiles, AboveTheColumnLimitTheRunsAreStretched)
{
    const int32_t frames = 16383 * 16 + 5000;
    std::vector<int16_t> samples(size_t(frames), 0);
    // One loud frame in the last run of the stretched layout.
    const int32_t run = frames / 16383;
    samples[size_t(16382 * run + 3)] = 32767;
    VstPath path(writeWave("long.wav", samples).c_str());
    WavePeakCache cache;
    ASSERT_TRUE(cache.loadFile(&path, 0, 16));
    EXPECT_EQ(cache.getPeakCount(), 16383);
    EXPECT_EQ(cache.getFramesPerColumn(), run);
    EXPECT_EQ(cache.getFramesPerPeak(), double(run));
    EXPECT_EQ(cache.getMaxPeaks()[16382], 254);
    EXPECT_EQ(cache.getMaxPeaks()[16381], 0);
}

TEST_F(PeakFiles, AMissingOrBrokenFileLeavesTheCacheEmpty)
{
    WavePeakCache cache;
    VstPath good(writeWave("g.wav", fixtureSignal(400)).c_str());
    ASSERT_TRUE(cache.loadFile(&good, 0, 16));

    VstPath missing(folder.file("none.wav").c_str());
    EXPECT_FALSE(cache.loadFile(&missing, 0, 16));
    EXPECT_FALSE(cache.isValid());
    EXPECT_EQ(cache.getPeakCount(), 0);

    filesWriteBytes(folder.file("junk.wav"), { 'R', 'I', 'F', 'F', 1, 2, 3 });
    VstPath junk(folder.file("junk.wav").c_str());
    EXPECT_FALSE(cache.loadFile(&junk, 0, 16));
    EXPECT_EQ(cache.getPeakCount(), 0);

    // Fewer frames than one column.
    VstPath tiny(writeWave("t.wav", fixtureSignal(10)).c_str());
    EXPECT_FALSE(cache.loadFile(&tiny, 0, 16));
    EXPECT_FALSE(cache.loadFile(nullptr, 0, 16));
}

TEST_F(PeakFiles, AveragePeakTakesTheMeanOverAPixelsColumns)
{
    std::vector<int16_t> samples;
    // Columns of 16 frames whose upward peaks are 0, 51, 102, 153, 204, 255 bytes.
    for (int32_t c = 0; c < 6; ++c)
        for (int32_t f = 0; f < 16; ++f)
            samples.push_back(f == 7 ? int16_t(std::min(32767.0, c * 0.2 * 32768.0 + 64)) : 0);
    VstPath path(writeWave("steps.wav", samples).c_str());
    WavePeakCache cache;
    ASSERT_TRUE(cache.loadFile(&path, 0, 16));
    const uint8_t* up = cache.getMaxPeaks();
    // One column per pixel (and below 1.5) takes the column's own byte.
    EXPECT_FLOAT_EQ(cache.averagePeak(up, 2, 1.0), up[2] / 255.0f);
    EXPECT_FLOAT_EQ(cache.averagePeak(up, 2, 1.4), up[2] / 255.0f);
    // Two columns per pixel: columns 2, 3 and 4 summed, divided by two (the
    // range includes its end).
    EXPECT_FLOAT_EQ(cache.averagePeak(up, 2, 2.0), (up[2] + up[3] + up[4]) / 255.0f / 2.0f);
    // Cut at the last column.
    EXPECT_FLOAT_EQ(cache.averagePeak(up, 4, 4.0), (up[4] + up[5]) / 255.0f / 4.0f);
    EXPECT_FLOAT_EQ(cache.averagePeak(up, 6, 1.0), 0.0f) << "beyond the columns";
}

// The ruler's ticks as "x:length:label" words.
std::string describeTicks(const std::vector<VsWaveXScaleView::Tick>& ticks)
{
    std::string out;
    for (const auto& t : ticks)
        out += std::string(out.empty() ? "" : " ") + std::to_string(t.x) + ":" + std::to_string(t.length) + ":" + t.label;
    return out;
}

TEST(WaveRuler, FineRulersTickEveryTenthAndLabelWholeAndHalfSeconds)
{
    // 600 pixels over two seconds: 300 pixels per second, a tick every 30.
    const auto ticks = VsWaveXScaleView::computeTicks(600, 0, 88200, 0, 44100.0f);
    ASSERT_GE(ticks.size(), 21u);
    for (size_t i = 0; i < 21; ++i)
        EXPECT_NEAR(ticks[i].x, int32_t(i) * 30, 1) << i;
    EXPECT_EQ(describeTicks({ ticks.begin(), ticks.begin() + 7 }), "0:5:0 30:2: 60:2: 90:2: 120:2: 150:4:0.5 180:2:");
    EXPECT_EQ(ticks[10].label, "1");
    EXPECT_EQ(ticks[10].length, 5);
    EXPECT_EQ(ticks[15].label, "1.5");
    EXPECT_EQ(ticks[20].label, "2");
}

TEST(WaveRuler, TicksKeepFifteenPixelsApart)
{
    // 100 pixels per second: tenths would stand 10 apart, so every other one
    // is dropped.
    const auto ticks = VsWaveXScaleView::computeTicks(300, 0, 3 * 44100, 0, 44100.0f);
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_GE(ticks[i].x - ticks[i - 1].x, 15) << i;
    EXPECT_EQ(ticks[0].label, "0");
}

TEST(WaveRuler, CoarseRulersLabelEverySecondAndMinutesAboveSixty)
{
    // 20 pixels per second from 55 s on.
    const auto ticks = VsWaveXScaleView::computeTicks(200, 55 * 1000, 65 * 1000, 0, 1000.0f);
    ASSERT_EQ(ticks.size(), 11u);
    std::vector<std::string> labels;
    for (const auto& t : ticks) {
        labels.push_back(t.label);
        EXPECT_EQ(t.length, 5);
    }
    EXPECT_EQ(labels, (std::vector<std::string> { "55", "56", "57", "58", "59", "60", "1\xB4" "1", "1\xB4" "2",
                                                  "1\xB4" "3", "1\xB4" "4", "1\xB4" "5" }));
    EXPECT_EQ(VsWaveXScaleView::secondsLabel(60), "60");
    EXPECT_EQ(VsWaveXScaleView::secondsLabel(125), "2\xB4" "5");
}

TEST(WaveRuler, TimesBeforeTheSampleStartCountBackwards)
{
    // The sample starts 3 s into a 10 s view at 20 pixels per second.
    const auto ticks = VsWaveXScaleView::computeTicks(200, 0, 10000, 3000, 1000.0f);
    std::string before;
    for (const auto& t : ticks)
        if (!t.label.empty() && t.label[0] == '-')
            before += t.label + "@" + std::to_string(t.x) + " ";
    EXPECT_EQ(before, "-1@40 -2@20 -3@0 ");
    EXPECT_EQ(ticks[0].x, 60);
    EXPECT_EQ(ticks[0].label, "0");
}

TEST(WaveRuler, NoTicksWithoutASpanOrARate)
{
    EXPECT_TRUE(VsWaveXScaleView::computeTicks(200, 100, 100, 0, 44100.0f).empty());
    EXPECT_TRUE(VsWaveXScaleView::computeTicks(200, 100, 50, 0, 44100.0f).empty());
    EXPECT_TRUE(VsWaveXScaleView::computeTicks(200, 0, 1000, 0, 0.0f).empty());
    EXPECT_TRUE(VsWaveXScaleView::computeTicks(200, 0, 1000, 0, -5.0f).empty());
}

TEST(WaveRuler, AFarAwaySampleStartStaysCheap)
{
    // Time 0 lies 45351.47 s before the view (50 pixels per second): the
    // first tick is second 45352, 0.53 s in.
    const int32_t left = 2000000000;
    const auto ticks = VsWaveXScaleView::computeTicks(500, left, left + 441000, 0, 44100.0f);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().x, 26) << describeTicks(ticks);
    EXPECT_EQ(ticks.front().label, "755\xB4" "52");
}

} // namespace

/*
 * Feeds the console blocks of samples by hand and checks its meters: process() takes each output's
 * peak, updateMeters() moves the shown level to it, and makeMeterView() builds one bar per output.
 * The output names fix the number of meters, so they are set first. The last test does this with
 * the sine instrument on a scripted device, where setDisplay ties the console to the audio object;
 * that tie must be undone before the console is destroyed.
 */
#include "asiotesthost.h"
#include "framework/core/fdefaults.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uview.h"
#include "player/app/quendrixaudio.h"
#include "player/app/quendrixconsole.h"
#include "player/devicesui/ubarscale.h"
#include "quendrixtestplug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// An empty vector becomes a null pointer, an output without a buffer. The frame count comes from
// buffers[0] alone and is at least 1, so no other non-empty buffer may be shorter than the first.
void meterOnce(QuendrixConsole& console, std::vector<std::vector<float>> buffers)
{
    std::vector<float*> pointers;
    for (auto& b : buffers)
        pointers.push_back(b.empty() ? nullptr : b.data());
    int32_t frames = buffers.empty() ? 0 : int32_t(std::max(buffers[0].size(), size_t(1)));
    console.process(0.0, pointers.data(), frames, int32_t(pointers.size()));
}

} // namespace

TEST(QuendrixConsole, PeaksArePositiveAndCutToOne)
{
    QuendrixConsole console;
    EXPECT_EQ(QuendrixConsole::getCurrent(), &console);
    const FString names[3] = { FString("L"), FString("R"), FString("Aux") };
    console.setOutputNames(names, 3);
    ASSERT_EQ(console.countMeters(), 3);
    // Output 0 has only negative samples and gives 0, not 0.9, because the sign counts. Output 1
    // reaches 1.5 and is cut to 1.
    meterOnce(console, { { -0.9f, -0.2f }, { 0.3f, 1.5f }, {} });
    EXPECT_FLOAT_EQ(console.getPeak(0), 0.f);
    EXPECT_FLOAT_EQ(console.getPeak(1), 1.f);
    EXPECT_FLOAT_EQ(console.getPeak(2), 0.f); // an absent buffer
    console.updateMeters();
    EXPECT_FLOAT_EQ(console.getLevel(1), 1.f); // instant rise
    // 256 / 44100 s is about 5.8 ms, which is rounded to 6 and not cut to 5.
    console.setBufferDuration(256.0 / 44100.0);
    EXPECT_EQ(console.getBufferMilliseconds(), 6);
}

TEST(QuendrixConsole, LevelsFallTwoHundredthsPerUpdateDownToThePeak)
{
    QuendrixConsole console;
    const FString name("L");
    console.setOutputNames(&name, 1);
    meterOnce(console, { { 0.5f } });
    console.updateMeters();
    ASSERT_FLOAT_EQ(console.getLevel(0), 0.5f);
    meterOnce(console, { { 0.2f } });
    std::vector<float> levels;
    // levels[14] comes after fifteen updates: 0.5 - 15 * 0.02 = 0.2. No new block arrives in this
    // loop, so the peak must outlast an update.
    for (int32_t i = 0; i < 17; i++) {
        console.updateMeters();
        levels.push_back(console.getLevel(0));
    }
    EXPECT_NEAR(levels[0], 0.48f, 1e-5);
    EXPECT_NEAR(levels[1], 0.46f, 1e-5);
    EXPECT_NEAR(levels[14], 0.2f, 1e-5);
    EXPECT_NEAR(levels[16], 0.2f, 1e-5); // it stops at the peak
    // A peak below 0.0001 counts as silence.
    meterOnce(console, { { 0.00005f } });
    for (int32_t i = 0; i < 20; i++)
        console.updateMeters();
    EXPECT_FLOAT_EQ(console.getLevel(0), 0.f);
}

TEST(QuendrixConsole, OneBarPerOutputAtTheSchemesSpacing)
{
    QuendrixConsole console;
    const FString names[3] = { FString("L"), FString("R"), FString("C") };
    console.setOutputNames(names, 3);
    UView* view = console.makeMeterView();
    int32_t s = UScheme::getCurrent()->getMetric(0);
    ASSERT_EQ(view->getSubviewCount(), 3);
    const std::vector<UView*>& bars = *view->getSubviews();
    // Bar n starts at (n + 1) * s + n * 16: a gap of s, then 16 for each bar before it.
    EXPECT_EQ(bars[0]->getFrame().left, s);
    EXPECT_EQ(bars[1]->getFrame().left, 2 * s + 16);
    EXPECT_EQ(bars[2]->getFrame().left, 3 * s + 32);
    EXPECT_EQ(bars[2]->getFrame().getHeight(), 120);
    EXPECT_STREQ(bars[1]->getName(), "R");
    EXPECT_TRUE(bars[0]->isKindOf("UBarScale"));
    EXPECT_EQ(QuendrixConsole::drawBar(2, nullptr, nullptr, FTypes::Rect()), 1);
    EXPECT_EQ(QuendrixConsole::drawBar(7, nullptr, nullptr, FTypes::Rect()), 6);
    view->release();
}

namespace {

class QuendrixConsoleAudio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(gDefaultPool, nullptr);
        ASSERT_NE(sine.plug, nullptr);
        gDefaultPool->removeDefaults(QuendrixAudio::kGroup, 0);
    }
    void TearDown() override
    {
        // A failed ASSERT leaves the test before its own setDisplay(nullptr), with the console
        // already destroyed, so the display is cleared here too, ahead of the stop.
        if (QuendrixAudio* audio = QuendrixAudio::getInstance())
            audio->setDisplay(nullptr);
        stopPlayerAudio();
        gDefaultPool->removeDefaults(QuendrixAudio::kGroup, 0);
    }
    QuendrixTestPlug sine;
    AsioTestDevices devices;
};

} // namespace

TEST_F(QuendrixConsoleAudio, MeterBarsFollowTheSineInstrumentsPeaks)
{
    platform::audio::ScriptedDevice::Script script;
    script.name = "Stereo";
    script.outputs = 2;
    platform::audio::ScriptedDevice* device = devices.add(script);
    devices.install();
    QuendrixTestNote note;
    QuendrixAudioStart start = startPlayerAudio(sine.plug, nullptr);
    ASSERT_TRUE(start.started);
    QuendrixAudio* audio = QuendrixAudio::getInstance();
    ASSERT_NE(audio, nullptr);
    QuendrixConsole console;
    audio->setDisplay(&console);
    ASSERT_GE(console.countMeters(), 2);
    ASSERT_TRUE(device->cycle());
    ASSERT_TRUE(device->cycle());
    float* const* out = audio->getOutputBuffers();
    float expected = 0.f;
    for (int32_t i = 0; i < audio->getBlockSize(); i++)
        expected = std::max(expected, out[0][i]);
    // Rules out silence, on which a level of 0 would match as well.
    ASSERT_GT(expected, 0.1f);
    console.updateMeters();
    EXPECT_FLOAT_EQ(console.getLevel(0), std::min(expected, 1.f));
    audio->setDisplay(nullptr);
}

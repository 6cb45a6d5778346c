// The ALSA query against PCMs that alsa-lib's configuration defines and
// that need no kernel module: "null", and PCMs of our own over it.
#include "platform/audio/alsadevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::audio;

namespace {

// Six channels each way (a "multi" over null fixes the count); one that
// only plays; one that names a card nobody has.
const char* const kAlsaTestConfig =
    "pcm.six { type multi; slaves.a { pcm \"null\"; channels 6 }\n"
    "  bindings { 0 { slave a; channel 0 } 1 { slave a; channel 1 } 2 { slave a; channel 2 }\n"
    "             3 { slave a; channel 3 } 4 { slave a; channel 4 } 5 { slave a; channel 5 } } }\n"
    "pcm.playonly { type asym; playback.pcm \"null\" }\n"
    "pcm.nocard { type hw; card 31 }\n";

class AlsaQuery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!AlsaDevice::available())
            GTEST_SKIP() << "built without ALSA";
        config = AlsaConfig::fromText(kAlsaTestConfig);
        ASSERT_NE(config, nullptr);
    }

    std::shared_ptr<const AlsaConfig> config;
};

} // namespace

TEST_F(AlsaQuery, ThePcmsAnswerWhatTheyTake)
{
    struct Case
    {
        const char* name;
        bool opens;
        uint32_t playback;
        uint32_t capture;
    };
    // A PCM that takes any count runs as a stereo device; one with a fixed
    // count runs with it.
    const Case cases[] = {
        { "null", true, 2, 2 },
        { "six", true, 6, 6 },
        { "playonly", true, 2, 0 },
        { "nocard", false, 0, 0 },
        { "nosuchpcm", false, 0, 0 },
    };
    for (const Case& c : cases) {
        AlsaPcmInfo info;
        EXPECT_EQ(AlsaDevice::query(c.name, info, config.get()), c.opens) << c.name;
        if (!c.opens)
            continue;
        EXPECT_EQ(info.key, c.name);
        EXPECT_EQ(info.openName, c.name) << "only hardware goes through plughw";
        EXPECT_EQ(info.playbackChannels, c.playback) << c.name;
        EXPECT_EQ(info.captureChannels, c.capture) << c.name;
        EXPECT_EQ(info.rate, 44100.0) << c.name;
        const std::vector<double> rates { 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000 };
        EXPECT_EQ(info.rates, rates) << c.name;
        // null takes any period size: the query holds it to our range.
        EXPECT_EQ(info.minFrames, kAlsaMinFrames) << c.name;
        EXPECT_EQ(info.maxFrames, kAlsaMaxFrames) << c.name;
        EXPECT_EQ(info.frames, kAlsaDefaultFrames) << c.name;
    }
}

TEST_F(AlsaQuery, ADeviceOffersEachRateWithItsChannels)
{
    AlsaPcmInfo info;
    ASSERT_TRUE(AlsaDevice::query("six", info, config.get()));
    info.displayName = "Six Test";
    AlsaDevice device(info, config);
    StreamFormat formats[16];
    uint32_t size = sizeof formats;
    ASSERT_EQ(device.getProperty(Scope::Output, prop::kPhysicalFormats, size, formats), kNoError);
    ASSERT_EQ(size / sizeof(StreamFormat), info.rates.size());
    for (uint32_t i = 0; i < size / sizeof(StreamFormat); ++i) {
        EXPECT_EQ(formats[i].sampleRate, info.rates[i]);
        EXPECT_EQ(formats[i].channelsPerFrame, 6u);
        EXPECT_EQ(formats[i].formatId, kFormatLinearPcm);
    }
    StreamFormat current;
    size = sizeof current;
    ASSERT_EQ(device.getProperty(Scope::Input, prop::kPhysicalFormat, size, &current), kNoError);
    EXPECT_EQ(current.sampleRate, 44100.0);
    EXPECT_EQ(current.channelsPerFrame, 6u);
    char name[64] = {};
    size = sizeof name;
    ASSERT_EQ(device.getProperty(Scope::Global, prop::kName, size, name), kNoError);
    EXPECT_STREQ(name, "Six Test");
    EXPECT_EQ(device.key(), "six");
    double range[2] = {};
    size = sizeof range;
    ASSERT_EQ(device.getProperty(Scope::Global, prop::kBufferFrameRange, size, range), kNoError);
    EXPECT_EQ(range[0], double(kAlsaMinFrames));
    EXPECT_EQ(range[1], double(kAlsaMaxFrames));
}

TEST_F(AlsaQuery, TextThatDoesNotParseGivesNoConfiguration)
{
    EXPECT_EQ(AlsaConfig::fromText("pcm.broken { type "), nullptr);
}

// The hardware of this machine, where it has any: every listed PCM answers
// a name and a direction that opens.
TEST(AlsaList, EveryListedPcmOpensOneWayAtLeast)
{
    if (!AlsaDevice::available())
        GTEST_SKIP() << "built without ALSA";
    const std::vector<AlsaPcmInfo> list = AlsaDevice::listPcms();
    if (list.empty())
        GTEST_SKIP() << "no ALSA device here (no cards in /dev/snd, no default PCM)";
    for (const AlsaPcmInfo& info : list) {
        EXPECT_FALSE(info.displayName.empty()) << info.key;
        EXPECT_GT(info.playbackChannels + info.captureChannels, 0u) << info.key;
        if (info.key.compare(0, 3, "hw:") == 0) {
            EXPECT_EQ(info.openName, "plug" + info.key);
        }
    }
}

#include "sampler/engine/tests/voiceengine_testsupport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace plugintest {

namespace {

constexpr const char* kSampleName = "briseldef.wav";
constexpr double kRate = 44100.0;

std::string builtBankFolder() { return std::string(brisel_binary_dir()) + "/deliverables/plugin"; }

// The bank the build made, copied with its sample into a bundle's Contents
// folder: opening the instrument loads it as its default bank.
class DefaultBank : public VoiceEngineFixture
{
protected:
    void SetUp() override
    {
        contents = bundle.bundle + "/Contents";
        for (const char* name : { VstSampler::kDefaultBankName, kSampleName })
            ASSERT_TRUE(std::filesystem::copy_file(builtBankFolder() + "/" + name, contents + "/" + name)) << name;
        VoiceEngineFixture::SetUp();
    }

    // Key down for `held` frames (whole blocks), then up; the louder of the
    // two channels of the first output, `total` frames from the note-on.
    std::vector<float> play(int32_t key, int32_t held, int32_t total)
    {
        std::vector<float> out;
        EXPECT_EQ(host.sendMidi(0x90, uint8_t(key), 100, 0), 0);
        for (int32_t at = 0; at < total; at += kBlock) {
            if (at == held) {
                EXPECT_EQ(host.sendMidi(0x80, uint8_t(key), 64, 0), 0);
            }
            EXPECT_EQ(host.render(kBlock), 0);
            const std::vector<float>& left = host.output(0, 0);
            const std::vector<float>& right = host.output(0, 1);
            for (int32_t f = 0; f < kBlock; ++f)
                out.push_back(std::max(std::fabs(left[size_t(f)]), std::fabs(right[size_t(f)])));
        }
        return out;
    }

    // The first zone of program 1, its audio in the streaming cache.
    VstSample* loadedZone()
    {
        VstSample* zone = program->getSampleCount() == 1 ? program->getSample(0) : nullptr;
        if (zone && zone->isLoaded())
            waitForAudio(zone);
        return zone;
    }

    static int32_t frames(double seconds) { return int32_t(std::lround(seconds * kRate)); }
    // Whole blocks of at least `seconds`.
    static int32_t blocksOf(double seconds) { return (frames(seconds) + kBlock - 1) / kBlock * kBlock; }

    std::string contents;
};

float peak(const std::vector<float>& v, int32_t from, int32_t to)
{
    float most = 0.0f;
    for (int32_t f = std::max(from, 0); f < std::min(to, int32_t(v.size())); ++f)
        most = std::max(most, v[size_t(f)]);
    return most;
}

} // namespace

TEST_F(DefaultBank, ItsProgramOneMapsTheSampleFoundBesideTheBankOverEveryKey)
{
    ASSERT_TRUE(sampler->loadDefaultBank());
    VstSample* zone = loadedZone();
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(zone->isLoaded());
    EXPECT_FALSE(sampler->getSamplePool()->getMissingSamplesFlag());
    ASSERT_NE(zone->getSamplePath(), nullptr);
    EXPECT_EQ(std::string(zone->getSamplePath()->getCString()), contents + "/" + kSampleName);
    EXPECT_EQ(zone->keyLow, 0);
    EXPECT_EQ(zone->keyHigh, 127);
    EXPECT_LE(zone->velocityLow, 1);
    EXPECT_EQ(zone->velocityHigh, 127);
    EXPECT_EQ(zone->rootKey, 60);
    // The bank names no folder of the build, so a bundle built anywhere
    // finds the sample only beside it.
    std::ifstream in(contents + "/" + VstSampler::kDefaultBankName, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find(builtBankFolder()), std::string::npos);
}

TEST_F(DefaultBank, ANoteSoundsWhileItPlaysAndFallsSilentAfterItsRelease)
{
    ASSERT_NE(loadedZone(), nullptr);
    // The tone lasts one second at its root and half that an octave up.
    const struct
    {
        const char* what;
        int32_t key;
        double held;
        double soundsUntil;
        double silentFrom; // the release, or the tone's end, and a little more
    } cases[] = {
        { "short note", 60, 0.25, 0.25, 0.25 + 0.3 + 0.01 },
        { "short note two octaves up", 84, 0.25, 0.1, 0.25 + 0.01 },
        { "held past the tone", 60, 1.5, 0.9, 1.0 + 0.01 },
        { "an octave down, held past the tone", 48, 2.5, 1.5, 2.0 + 0.01 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t held = blocksOf(c.held);
        const std::vector<float> out = play(c.key, held, blocksOf(c.silentFrom + 0.5));
        EXPECT_GT(peak(out, 0, frames(0.05)), 0.1f);
        EXPECT_GT(peak(out, frames(c.soundsUntil - 0.05), frames(c.soundsUntil)), 0.001f);
        EXPECT_LT(peak(out, frames(c.silentFrom), int32_t(out.size())), 1e-6f);
        EXPECT_EQ(voices->getActiveCount(), 0);
    }
    // Let go, the note fades over its release of 0.3 s.
    const int32_t held = blocksOf(0.1);
    const std::vector<float> out = play(60, held, blocksOf(0.6));
    EXPECT_GT(peak(out, held + frames(0.2), held + frames(0.25)), 0.001f);
    EXPECT_LT(peak(out, held + frames(0.31), int32_t(out.size())), 1e-6f);
}

TEST_F(DefaultBank, ThePitchFollowsTheKeyFromMiddleC)
{
    ASSERT_NE(loadedZone(), nullptr);
    for (const int32_t key : { 48, 60, 67, 72 }) {
        SCOPED_TRACE(key);
        // Rising zero crossings of the left channel over 0.2 s.
        EXPECT_EQ(host.sendMidi(0x90, uint8_t(key), 100, 0), 0);
        std::vector<float> left;
        for (int32_t at = 0; at < blocksOf(0.3); at += kBlock) {
            EXPECT_EQ(host.render(kBlock), 0);
            left.insert(left.end(), host.output(0, 0).begin(), host.output(0, 0).begin() + kBlock);
        }
        EXPECT_EQ(host.sendMidi(0x80, uint8_t(key), 64, 0), 0);
        for (int32_t b = 0; b < blocksOf(0.4) / kBlock; ++b)
            EXPECT_EQ(host.render(kBlock), 0);
        int32_t rising = 0;
        for (int32_t f = frames(0.05); f < frames(0.25); ++f)
            if (left[size_t(f) - 1] < 0.0f && left[size_t(f)] >= 0.0f)
                ++rising;
        const double expected = 261.6255653005986 * std::pow(2.0, (key - 60) / 12.0);
        EXPECT_NEAR(rising / 0.2, expected, expected * 0.03);
    }
}

} // namespace plugintest

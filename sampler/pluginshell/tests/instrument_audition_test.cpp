/*
 * Plays zone previews through an opened instrument and checks the rendered output sample by
 * sample. The fixture opens a host around the instrument, while the zones live in a separate pool
 * with their own root patch and read small WAVE files written for the test. Sample values follow
 * from frame and channel, so a wrong offset, loop point or gain shows up as a wrong number. A test
 * builds a zone, starts the preview, renders a block and compares it with computed values. The
 * host has to be open and initialised before a preview can be rendered.
 */
#include "plugin_test_support.h"

#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/model/tests/model_testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plugintest {

namespace {

// Sample f of channel c of the test files: distinct for every frame.
int16_t auditionTestSample(int32_t frame, int32_t channel) { return int16_t((frame % 3000) * 10 + channel * 5); }

// Maps the 16-bit value to the float scale of the output: frame 5 of channel 0 is 50, so 50 /
// 32768. The remainder in the integer formula keeps values at or below 29,995, inside the 16-bit
// range for long files too.
float auditionTestFloat(int32_t frame, int32_t channel)
{
    return float(auditionTestSample(frame, channel)) * (1.0f / 32768.0f);
}

// An opened instrument, and zones of a program of a pool of their own whose
// samples are small WAVE files of a temporary folder.
class InstrumentAudition : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(host.open(), 0);
        // The largest block rendered below is 512 frames, so this limit is set before the host is
        // initialised.
        ASSERT_EQ(host.setMaxFrames(512), 0);
        ASSERT_EQ(host.initialize(), 0);
        sampler = instrumentOf(host);
        root = new VstSamplerPatch(&zoneHost, &pool, nullptr, "ROOT PATCH");
        zoneHost.root = root;
        pool.setRootPatch(root);
        program = root->newFolder();
    }
    void TearDown() override
    {
        // The preview ends before the root patch, and with it the zones it was started from, is
        // released.
        sampler->auditionStop();
        if (root)
            root->release();
    }

    // Writes interleaved 16-bit little-endian frames at 44,100 Hz and returns the path. A name
    // used twice in one test names the same file, as in the loop cases.
    std::string wave(const char* name, int32_t frames, uint16_t channels)
    {
        std::vector<unsigned char> data;
        data.reserve(size_t(frames) * channels * 2);
        for (int32_t f = 0; f < frames; ++f)
            for (int32_t c = 0; c < channels; ++c) {
                const uint16_t v = uint16_t(auditionTestSample(f, c));
                data.push_back(uint8_t(v & 0xFF));
                data.push_back(uint8_t(v >> 8));
            }
        const std::string path = folder.file(name);
        filesWriteBytes(path, audioWave(1, channels, 44100, 16, data));
        return path;
    }

    // Adds a zone that names the file but has not loaded it; the file need not exist. The position
    // is the count before the zone is added, so the first zone gets 0.
    VstSample* zoneOn(const std::string& path)
    {
        VstSample* zone = pool.newSample(program);
        zone->position = program->getSampleCount();
        program->addSample(zone);
        VstPath p(path.c_str());
        zone->setSamplePath(&p);
        return zone;
    }

    // What the first output should hold over a block when the preview starts
    // at file frame first with the given loop.
    static std::vector<float> expectedLeft(int32_t frames, int32_t first, int32_t length, bool looping,
        int32_t loopStart, int32_t loopEnd, float gain)
    {
        std::vector<float> out;
        int32_t position = 0;
        for (int32_t f = 0; f < frames; ++f) {
            // Positions count from the preview's first frame, not the file's. Wrapping before the
            // read makes the loop end exclusive: with a loop from 20 to 30, position 29 is
            // followed by 20.
            if (looping && position >= loopEnd)
                position = loopStart;
            out.push_back(position < length ? auditionTestFloat(first + position, 0) * gain : 0.0f);
            ++position;
        }
        return out;
    }

    // Members are destroyed in reverse order, so the bundle outlives the host, and the zone host
    // outlives the pool that holds its address.
    Bundle bundle;
    aukit::TestHost host { &VstSamplerEditEntry, description() };
    VstSamplerEdit* sampler = nullptr;
    FilesTempFolder folder;
    ModelTestHost zoneHost;
    VstSamplesPoolMock pool { &zoneHost };
    VstSamplerPatch* root = nullptr;
    VstSamplerPatch* program = nullptr;
};

} // namespace

TEST_F(InstrumentAudition, AZonePreviewPlaysItsRangeWithTheGainAndEndsSilent)
{
    VstSample* zone = zoneOn(wave("mono.wav", 1000, 1));
    // The end offset is exclusive: 10 to 50 gives 40 frames. The first output is file frame 10,
    // 100 / 32768 * 0.5, and frames 40 to 63 of the block are silent.
    zone->sampleStart = 10;
    zone->sampleEnd = 50;
    ASSERT_TRUE(sampler->auditionZone(zone, 0.5f, false));
    EXPECT_TRUE(sampler->isAuditionPlaying());
    EXPECT_EQ(sampler->getAuditionLength(), 40);
    EXPECT_EQ(sampler->getAuditionChannels(), 1);
    ASSERT_EQ(host.render(64, 0.0f), 0);
    const std::vector<float> want = expectedLeft(64, 10, 40, false, 0, 40, 0.5f);
    for (uint32_t f = 0; f < 64; ++f) {
        ASSERT_FLOAT_EQ(host.output(0, 0)[f], want[f]) << f;
        ASSERT_FLOAT_EQ(host.output(0, 1)[f], want[f]) << f; // mono feeds both sides
    }
    EXPECT_TRUE(sampler->isAuditionPlaying()); // silent until stopped
    sampler->auditionStop();
    EXPECT_FALSE(sampler->isAuditionPlaying());
}

TEST_F(InstrumentAudition, AStereoZoneFeedsLeftAndRight)
{
    VstSample* zone = zoneOn(wave("stereo.wav", 300, 2));
    ASSERT_TRUE(sampler->auditionZone(zone, 1.0f, false));
    EXPECT_EQ(sampler->getAuditionChannels(), 2);
    // The end offset the load leaves is the last frame.
    EXPECT_EQ(sampler->getAuditionLength(), 299);
    ASSERT_EQ(host.render(32, 0.0f), 0);
    // The channels differ by 5 steps in every frame, so swapped or mixed sides would fail here.
    for (int32_t f = 0; f < 32; ++f) {
        ASSERT_FLOAT_EQ(host.output(0, 0)[uint32_t(f)], auditionTestFloat(f, 0)) << f;
        ASSERT_FLOAT_EQ(host.output(0, 1)[uint32_t(f)], auditionTestFloat(f, 1)) << f;
    }
}

TEST_F(InstrumentAudition, APreviewHoldsAtMostTenSecondsAtTheHostRate)
{
    VstSample* zone = zoneOn(wave("minute.wav", 60 * 44100, 1));
    ASSERT_TRUE(sampler->auditionZone(zone, 1.0f, false));
    // The file holds 2,646,000 frames; the preview is held to 10 * 44,100.
    EXPECT_EQ(sampler->getAuditionLength(), 441000);

    // An end offset beyond the file plays up to the file's end.
    VstSample* shortZone = zoneOn(wave("short.wav", 500, 1));
    ASSERT_TRUE(shortZone->loadAudio(false));
    shortZone->sampleStart = 100;
    shortZone->sampleEnd = 9000;
    ASSERT_TRUE(sampler->auditionZone(shortZone, 1.0f, false));
    // The end is taken as 500 instead of 9000, and 500 - 100 leaves 400 frames.
    EXPECT_EQ(sampler->getAuditionLength(), 400);
}

// A continuous loop is used when it has a length and does not begin before the start offset;
// otherwise the whole preview repeats. Loop points move with the start offset: 20 to 30 after an
// offset of 10 becomes 10 to 20 in the buffer. With an offset of 50 the same loop would begin at
// -30, so all 140 frames repeat.
TEST_F(InstrumentAudition, TheZonesFirstLoopLoopsThePreviewWhenContinuous)
{
    struct Case
    {
        const char* what;
        double start;
        double loopStart, loopEnd;
        int32_t mode;
        int32_t wantStart, wantEnd; // in the buffer
    } cases[] = {
        { "continuous", 0, 20, 30, 1, 20, 30 },
        { "after a start offset", 10, 20, 30, 1, 10, 20 },
        { "single", 0, 20, 30, 2, 0, 190 },
        { "empty", 0, 25, 25, 1, 0, 190 },
        { "before the start offset", 50, 20, 30, 1, 0, 140 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VstSample* zone = zoneOn(wave("loop.wav", 400, 1));
        ASSERT_TRUE(zone->loadAudio(false));
        zone->sampleStart = c.start;
        zone->sampleEnd = 190;
        zone->loops[0] = modelLoop(c.loopStart, c.loopEnd, 0, 0, 0, 0, 0, c.mode);
        ASSERT_TRUE(sampler->auditionZone(zone, 2.0f, true));
        const int32_t length = 190 - int32_t(c.start);
        ASSERT_EQ(sampler->getAuditionLength(), length);
        // The longest preview here is 190 frames, so a block of 512 passes the loop end at least
        // twice.
        ASSERT_EQ(host.render(512, 0.0f), 0);
        const std::vector<float> want =
            expectedLeft(512, int32_t(c.start), length, true, c.wantStart, c.wantEnd, 2.0f);
        for (uint32_t f = 0; f < 512; ++f)
            ASSERT_FLOAT_EQ(host.output(0, 0)[f], want[f]) << f;
    }
}

// A zone that was not loaded is loaded for the preview and let go before the call returns, without
// being marked missing. The render afterwards still yields its frames, so the preview does not
// depend on the zone's stream. A zone that was already loaded keeps its stream.
TEST_F(InstrumentAudition, AZoneLoadedOnlyForThePreviewIsLetGoAndALoadedOneKept)
{
    VstSample* idle = zoneOn(wave("idle.wav", 200, 1));
    ASSERT_FALSE(idle->isLoaded());
    ASSERT_TRUE(sampler->auditionZone(idle, 1.0f, false));
    EXPECT_FALSE(idle->isLoaded());
    EXPECT_EQ(idle->getStream(), nullptr);
    EXPECT_FALSE(idle->isMissing());
    ASSERT_EQ(host.render(8, 0.0f), 0);
    EXPECT_FLOAT_EQ(host.output(0, 0)[5], auditionTestFloat(5, 0));

    VstSample* playing = zoneOn(wave("playing.wav", 200, 1));
    ASSERT_TRUE(playing->loadAudio(false));
    ASSERT_TRUE(sampler->auditionZone(playing, 1.0f, false));
    EXPECT_TRUE(playing->isLoaded());
    EXPECT_NE(playing->getStream(), nullptr);
}

TEST_F(InstrumentAudition, AZoneWithoutAudioLeavesThePlayerIdle)
{
    const float frames[] = { 0.5f, 0.5f };
    // A looping preview runs first, so that the refused request can be seen to stop it rather than
    // merely start nothing.
    ASSERT_TRUE(sampler->auditionData(frames, 1, 0, 0, 2, 1.0f, true));
    EXPECT_FALSE(sampler->auditionZone(nullptr, 1.0f, false));
    EXPECT_FALSE(sampler->isAuditionPlaying());

    ASSERT_TRUE(sampler->auditionData(frames, 1, 0, 0, 2, 1.0f, true));
    VstSample* missing = zoneOn(folder.file("absent.wav"));
    EXPECT_FALSE(sampler->auditionZone(missing, 1.0f, false));
    EXPECT_FALSE(sampler->isAuditionPlaying());
    // Stopping also rewinds the position, so nothing of the earlier preview carries over.
    EXPECT_EQ(sampler->getAuditionPosition(), 0);

    // This zone has no sample path at all, unlike the one above whose file is absent.
    VstSample* empty = pool.newSample(program);
    program->addSample(empty);
    EXPECT_FALSE(sampler->auditionZone(empty, 1.0f, false));
    ASSERT_EQ(host.render(16, 0.0f), 0);
    for (uint32_t f = 0; f < 16; ++f)
        ASSERT_EQ(host.output(0, 0)[f], 0.0f);
}

} // namespace plugintest

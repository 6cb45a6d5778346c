/*
 * Loads small wave files, written to a temporary folder, into zones and checks what loading and
 * the zone's setters make of them. Most tests put a zone on a file with zoneOn, set fields, then
 * call loadAudio, after which the file's length, channels and rate bound or decide the zone's
 * offsets, loops, kernel group and rate ratio. One test uses a bare zone without audio for the
 * rules of key ranges, fades, shaper and modulation rows.
 */
#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/tests/model_testsupport.h"
#include "sampler/streaming/sampleaudiofilenewds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string zoneAudioWave(const FilesTempFolder& folder, const char* name, int32_t frames, uint16_t channels)
{
    std::vector<unsigned char> data(size_t(frames) * channels * 2, 0);
    // Sets only the low byte of each 16-bit sample, which gives a quiet ramp that starts again
    // after 256 samples: sample 300 holds 44.
    for (size_t i = 0; i < data.size(); i += 2)
        data[i] = uint8_t(i / 2);
    const std::string path = folder.file(name);
    filesWriteBytes(path, audioWave(1, channels, 44100, 16, data));
    return path;
}

struct ZoneAudioFixture : ::testing::Test
{
    ZoneAudioFixture()
    {
        root = new VstSamplerPatch(&host, &pool, nullptr, "ROOT PATCH");
        host.root = root;
        pool.setRootPatch(root);
        program = root->newFolder();
    }
    ~ZoneAudioFixture() override
    {
        root->release();
    }
    // Adds a zone to the program and gives it its path but does not load it, so a test can still
    // set loops or filter fields that loading has to take into account.
    VstSample* zoneOn(const std::string& path)
    {
        VstSample* zone = pool.newSample(program);
        // Taken before the zone is added, so the count is the index it is about to get: 0 for the
        // first zone, 1 for the next.
        zone->position = program->getSampleCount();
        program->addSample(zone);
        VstPath p(path.c_str());
        zone->setSamplePath(&p);
        return zone;
    }

    FilesTempFolder folder;
    ModelTestHost host;
    VstSamplesPoolMock pool { &host };
    VstSamplerPatch* root = nullptr;
    VstSamplerPatch* program = nullptr;
};

using ZoneAudio = ZoneAudioFixture;

} // namespace

TEST_F(ZoneAudio, LoadingClampsStartEndAndLoopsToTheFile)
{
    VstSample* zone = zoneOn(zoneAudioWave(folder, "thousand.wav", 1000, 1));
    // All of this is set before the load, which corrects it against the last frame, 999. A start
    // past the end of the file falls back to 0 and not to 999, so the loop 1500..1800 becomes
    // 0..999, while 100..1200 keeps its start and only has its end cut.
    zone->sampleStart = 2000;
    zone->sampleEnd = 0;
    zone->loops[0] = modelLoop(1500, 1800, 0, 0, 0, 0, 0, 1);
    zone->loops[1] = modelLoop(100, 1200, 0, 0, 0, 0, 0, 1);
    ASSERT_TRUE(zone->loadAudio(false));
    EXPECT_TRUE(zone->isLoaded());
    EXPECT_EQ(zone->channelCount, 1);
    EXPECT_EQ(zone->sampleStart, 0);
    EXPECT_EQ(zone->sampleEnd, 999);
    EXPECT_EQ(zone->loops[0].start, 0);
    EXPECT_EQ(zone->loops[0].end, 999);
    EXPECT_EQ(zone->loops[1].start, 100);
    EXPECT_EQ(zone->loops[1].end, 999);
    EXPECT_DOUBLE_EQ(zone->rateRatio, 1.0);
    // Loop ends past the file are kept inside it.
    zone->setLoopEnd(0, 5000);
    EXPECT_EQ(zone->loops[0].end, 999);
    zone->unloadAudio(true);
    EXPECT_FALSE(zone->isLoaded());
    EXPECT_EQ(zone->getStream(), nullptr);
    EXPECT_TRUE(zone->isUnloadedOnRequest());
    EXPECT_EQ(zone->kernelGroup, 0);
}

TEST_F(ZoneAudio, AMissingFileLeavesTheZoneMissing)
{
    // The path is only put together, no file is written, so the load fails and the pool counts the
    // zone as missing.
    VstSample* zone = zoneOn(folder.file("absent.wav"));
    EXPECT_FALSE(zone->loadAudio(false));
    EXPECT_TRUE(zone->isMissing());
    EXPECT_EQ(zone->getStream(), nullptr);
    EXPECT_EQ(pool.countMissingSamples(program), 1);
    EXPECT_TRUE(pool.programMissesSamples(program));
    EXPECT_TRUE(pool.anySampleMissing(true));
}

TEST_F(ZoneAudio, TheKernelGroupFollowsChannelsAndFilter)
{
    struct Case
    {
        uint16_t channels;
        bool bypass;
        int32_t vendor;
        float slope;
        int32_t group;
    };
    // Each channel count has its own set of groups, and the order of the tests matters. Bypass
    // wins over the vendor (2 channels, vendor 1: group 3), vendor 1 wins over the slope (4
    // channels, slope 1: group 9), then a slope of 1 picks its own group (8). What remains, vendor
    // 2 included, gets the plain filter group (7).
    const Case cases[] = {
        { 1, true, 0, 0, 0 }, { 1, false, 0, 1, 2 }, { 1, false, 1, 0, 11 }, { 1, false, 0, 0, 1 },
        { 2, true, 1, 0, 3 }, { 2, false, 0, 1, 5 }, { 2, false, 1, 0, 10 }, { 2, false, 0, 0, 4 },
        { 4, true, 0, 0, 6 }, { 4, false, 0, 1, 8 }, { 4, false, 1, 1, 9 }, { 4, false, 2, 0, 7 },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string name = std::string("k") + std::to_string(n++) + ".wav";
        VstSample* zone = zoneOn(zoneAudioWave(folder, name.c_str(), 200, c.channels));
        // Group 0 is also that of a loaded mono zone with the filter bypassed, so the number alone
        // does not tell whether a zone is loaded.
        EXPECT_EQ(zone->kernelGroup, 0) << "not loaded";
        zone->setParameter(13, c.bypass ? 1.0f : 0.0f);
        zone->filterVendor = c.vendor;
        zone->filterSlope = c.slope;
        ASSERT_TRUE(zone->loadAudio(false));
        EXPECT_EQ(zone->kernelGroup, c.group);
    }
}

TEST_F(ZoneAudio, AReverseSustainLoopReloadsOnceAndPlaysBackwards)
{
    VstSample* zone = zoneOn(zoneAudioWave(folder, "rev.wav", 3000, 1));
    zone->loops[0] = modelLoop(100, 2000, 0, 0, 0, 0, 0, 1);
    ASSERT_TRUE(zone->loadAudio(false));
    SampleAudioFileNewDs* stream = zone->getStream();
    // Mode 4 needs the audio read backwards, so changing to it reloads the zone. The stream object
    // has to survive this, as the pointer taken above is compared with it.
    zone->setLoopMode(0, 4);
    EXPECT_TRUE(zone->state & VstSample::kStateReverse);
    EXPECT_EQ(zone->getStream(), stream) << "a reload keeps the stream";
    EXPECT_TRUE(zone->getStream()->isBackward());
    // Setting the same mode again must not flip the direction back; only a change to a forward
    // mode, as below, clears the reverse state.
    zone->setLoopMode(0, 4);
    EXPECT_TRUE(zone->state & VstSample::kStateReverse);
    zone->setLoopMode(0, 1);
    EXPECT_FALSE(zone->state & VstSample::kStateReverse);
    EXPECT_FALSE(zone->getStream()->isBackward());
}

TEST_F(ZoneAudio, SetSampleFileMapsOneKeyOrKeepsTheRanges)
{
    const std::string path = zoneAudioWave(folder, "Kick Drum.wav", 500, 1);
    VstSample* zone = pool.newSample(program);
    program->addSample(zone);
    VstPath p(path.c_str());
    VstZoneRanges ranges;
    // A low key of -1 leaves the choice to the zone, which maps the sample to the single key 36
    // and writes that key back into the ranges for the caller.
    ranges.keyLow = -1;
    ranges.velocityLow = 10;
    ranges.velocityHigh = 90;
    ASSERT_TRUE(zone->setSampleFile(&p, ranges, false, true));
    EXPECT_EQ(ranges.keyLow, 36);
    EXPECT_EQ(zone->keyLow, 36);
    EXPECT_EQ(zone->keyHigh, 36);
    EXPECT_EQ(zone->rootKey, 36);
    EXPECT_EQ(zone->velocityLow, 10);
    EXPECT_STREQ(zone->name, "Kick Drum");
    EXPECT_TRUE(zone->isSelected());
    zone->setKeyRange(20, 30);
    VstZoneRanges keep;
    // With -2 the zone keeps the keys it has, here 20 to 30, instead of being mapped anew.
    keep.keyLow = -2;
    ASSERT_TRUE(zone->setSampleFile(&p, keep, true, false));
    EXPECT_EQ(zone->keyLow, 20);
    EXPECT_EQ(zone->keyHigh, 30);
    VstPath none(folder.file("none.wav").c_str());
    EXPECT_FALSE(zone->setSampleFile(&none, keep, false, false));
    EXPECT_STREQ(zone->name, "none") << "path and name are already the new ones";
}

TEST_F(ZoneAudio, OffsetsStayInsideTheFileAndTheRangeBelowTheOldEnd)
{
    VstSample* zone = zoneOn(zoneAudioWave(folder, "off.wav", 1000, 1));
    ASSERT_TRUE(zone->loadAudio(false));
    zone->setOffsets(10, 5000, 100);
    EXPECT_EQ(zone->sampleStart, 10);
    EXPECT_EQ(zone->sampleEnd, 999);
    // A start of 900 above an end of 800 is no usable pair, so the zone falls back to the whole
    // file, 0 to 999. The range of 2000 is cut to 999 as well.
    zone->setOffsets(900, 800, 2000);
    EXPECT_EQ(zone->sampleStart, 0);
    EXPECT_EQ(zone->sampleEnd, 999);
    EXPECT_EQ(zone->startRange, 999);
    zone->setStartRange(100000);
    EXPECT_EQ(zone->startRange, 999);
}

TEST(ZoneModel, RangesCrossFadesAndFatnessFollowTheirRules)
{
    ModelTestPool pool;
    VstSample* zone = pool.newSample(nullptr);
    zone->setKeyRange(60, 72);
    // The range is 12 keys wide, and 120 + 12 would pass 127. The move therefore stops at 115..127
    // and keeps the width; a negative target, as below, is ignored.
    zone->moveKeyRange(120);
    EXPECT_EQ(zone->keyLow, 115);
    EXPECT_EQ(zone->keyHigh, 127);
    zone->moveKeyRange(-1);
    EXPECT_EQ(zone->keyLow, 115);
    // The fade cannot begin below the zone's lowest key, so 100 is raised to 115, while 120 lies
    // inside the range and stays.
    zone->setKeyCrossFade(100, 120);
    EXPECT_EQ(zone->keyCrossFadeLow, 115);
    EXPECT_EQ(zone->keyCrossFadeHigh, 120);
    EXPECT_TRUE(zone->state & VstSample::kStateCrossFade);
    // A fade that ends before it begins is removed: both keys go to 0 and the state bit is
    // cleared.
    zone->setKeyCrossFade(10, 5);
    EXPECT_EQ(zone->keyCrossFadeLow, 0);
    EXPECT_EQ(zone->keyCrossFadeHigh, 0);
    EXPECT_FALSE(zone->state & VstSample::kStateCrossFade);
    // A high key below the low one is raised to it, which leaves a zone of one key.
    zone->setKeyRange(50, 40);
    EXPECT_EQ(zone->keyHigh, 50);

    ASSERT_NE(zone->setFatness(0.5f), nullptr);
    const float* table = zone->shaperTable;
    EXPECT_TRUE(zone->modulationMask & VstSample::kModFatness);
    EXPECT_LT(table[0], 0.0f);
    EXPECT_GT(table[4095], 0.0f);
    // So small an amount counts as off. Only the mask bit goes; the table stays allocated, so the
    // pointer taken above remains valid.
    zone->setFatness(0.0005f);
    EXPECT_FALSE(zone->modulationMask & VstSample::kModFatness);
    EXPECT_EQ(zone->shaperTable, table) << "the table is kept";

    EXPECT_EQ(zone->activeRowCount, 0) << "rows 0 and 1 have sources but no destination";
    // Row 2 is the first active row, and its constant 0.3 lands in modValues[0]: constants are
    // packed in order of use, not stored by row number.
    zone->setModRow(2, 22, 0.3f, 1, 0.0f, 21);
    EXPECT_EQ(zone->activeRowCount, 1);
    EXPECT_EQ(zone->activeConstantCount, 1);
    EXPECT_FLOAT_EQ(zone->modValues[0], 0.3f);
    EXPECT_EQ(zone->modulationMask & (VstSample::kModLfo1 | VstSample::kModSampleStart),
        uint32_t(VstSample::kModLfo1 | VstSample::kModSampleStart));
    // The bypass clears the LFO's bit although row 2 still uses it as a source, so the mask tells
    // what has to be computed and not just what is connected.
    zone->setParameter(234, 1.0f);
    EXPECT_FALSE(zone->modulationMask & VstSample::kModLfo1) << "LFO Bypass";
    zone->setModSource(2, 35);
    EXPECT_EQ(zone->modSource[2], 22) << "sources above 34 are ignored";
    EXPECT_EQ(zone->getModCurve(13, true), nullptr);
    EXPECT_FALSE(zone->setModCurveTable(3, true)) << "no curve on the row";
    uint8_t keys[128] = {};
    zone->triggerController[1] = 122;
    zone->triggerCondition[2] = 6;
    // The limits are fractions of the key scale: 0.5 to 1 marks the upper half, so key 64 is the
    // first one in and 63 just misses.
    zone->triggerLow[1] = 0.5f;
    zone->triggerHigh[1] = 1.0f;
    zone->markTriggerKeys(keys);
    EXPECT_EQ(keys[63], 0);
    EXPECT_EQ(keys[64], 1);
    EXPECT_EQ(keys[127], 1);
    pool.deleteSample(zone);
}

TEST_F(ZoneAudio, ThePoolHandsRateAndPreloadTimeToItsZones)
{
    VstSample* zone = zoneOn(zoneAudioWave(folder, "rate.wav", 2000, 2));
    ASSERT_TRUE(zone->loadAudio(false));
    pool.setSampleRate(44100);
    EXPECT_DOUBLE_EQ(zone->hostSampleRate, 44100);
    pool.setSampleRate(88200);
    EXPECT_DOUBLE_EQ(zone->hostSampleRate, 88200);
    // The ratio is the file's rate over the host's: 44100 / 88200 = 0.5.
    EXPECT_DOUBLE_EQ(zone->rateRatio, 0.5);
    EXPECT_TRUE(zone->isLoaded()) << "reloaded for the new preload length";
    EXPECT_DOUBLE_EQ(pool.setPreloadTime(0.35, false), 0.35);
    EXPECT_DOUBLE_EQ(zone->getPreloadSeconds(), 0.35);
    // Setting the time it already has must give the same answer as the first call.
    EXPECT_DOUBLE_EQ(pool.setPreloadTime(0.35, false), 0.35);
    pool.setBlockSize(64);
    EXPECT_EQ(zone->blockSize, 64);
    // 2000 frames of two channels with two bytes each make 8000 bytes.
    EXPECT_EQ(program->getAudioSize(true), 2000 * 4);
    FTypes::String status;
    // Whether there is a status text depends on the machine, so both outcomes pass. If there is
    // one, rfind from position 0 checks that it starts with the expected words.
    if (pool.appendStatusText(status))
        EXPECT_EQ(std::string(status.text()).rfind(" - Detected ", 0), 0u);
    else
        EXPECT_TRUE(status.isEmpty());
}

TEST_F(ZoneAudio, InfoTextListsRangesFileAndPath)
{
    VstSample* zone = zoneOn(zoneAudioWave(folder, "info.wav", 44100, 2));
    ASSERT_TRUE(zone->loadAudio(false));
    // With equal low and high keys the text names a single key.
    zone->setKeyRange(60, 60);
    zone->velocityLow = 1;
    zone->velocityHigh = 127;
    FTypes::String text;
    zone->getInfoText(&text, true, true);
    const std::string s = text.text();
    EXPECT_NE(s.find("\n-TKey C  3  (60)"), std::string::npos) << s;
    EXPECT_NE(s.find("\n-TLow Velocity 1 - High Velocity 127"), std::string::npos) << s;
    EXPECT_NE(s.find("\n-TRoot Key "), std::string::npos);
    // 44100 frames at 44100 Hz last exactly one second.
    EXPECT_NE(s.find("\n-TWave File - 1.00 sec - "), std::string::npos) << s;
    EXPECT_NE(s.find("\n-TStereo - 44100 Hz - 16 bits"), std::string::npos) << s;
    EXPECT_NE(s.find("info.wav"), std::string::npos);
    // A null target is accepted; the call only has to return.
    zone->getInfoText(nullptr, true, true);
}

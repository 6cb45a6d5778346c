/*
 * Checks what a zone keeps when it is written to a chunk and read back, or copied, and how reading
 * treats older, changed and damaged chunks. A typical test sets up the fixture's zone a, turns it
 * into bytes with modelZoneChunk, may patch those bytes, and reads them into b or a further zone.
 * A patch has to use the byte order the chunk was written in. Whole zones are compared with
 * expectSameZone; where a read should change or refuse something, single fields are checked. Zones
 * a test takes from the pool itself go back before it ends.
 */
#include "sampler/files/vstpath.h"
#include "sampler/model/tests/model_testsupport.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Every parameter at a value of its own, plus what parameters do not reach.
void zoneChunkFill(VstSample& zone)
{
    // The values are hundredths that start over after 101 indices: index 3 gives 111 % 101 = 10,
    // so 0.10. The fields below are set after the parameters so that no parameter overwrites them.
    for (int32_t index = 0; index <= 256; ++index)
        zone.setParameter(index, float((index * 37) % 101) / 100.0f);
    VstPath path("/samples/strings/violin A3.wav");
    zone.setSamplePath(&path);
    zone.setName("Violin A3");
    zone.keyLow = 40;
    zone.keyHigh = 70;
    zone.velocityLow = 20;
    zone.velocityHigh = 100;
    zone.rootKey = 57;
    zone.channelCount = 2;
    zone.loops[0] = modelLoop(100, 900, 0.25, 1.5, 7, 8, 64, 1);
    zone.loops[1] = modelLoop(200, 800, 0, 0, 0, 0, 0, 2);
    zone.loops[2] = modelLoop(10, 20, 0, 0, 0, 0, 5, 4);
    // Reading lifts a loop start to the sample start and replaces an end of 0 by the largest loop
    // end. With 0 and 4000 neither happens, so the loops starting at 100, 200 and 10 come back as
    // written; a start of 150 would change loops 0 and 2.
    zone.sampleStart = 0;
    zone.sampleEnd = 4000;
    zone.startRange = 300;
    zone.setKeyCrossFade(45, 60);
    zone.setVelocityCrossFade(30, 90);
    zone.getModCurve(2, true)->setPoint(1, 30, 40000, true);
    zone.setModCurveTable(2, true);
    zone.getModCurve(12, true);
    zone.setSend(1, 0.5f);
    zone.setSend(3, 0.25f);
    zone.voiceMode = 3;
    zone.mode2 = 7;
    zone.state |= VstSample::kStateUnloaded;
    zone.setLegatoMode(2);
    zone.setOverlapCount(12);
    zone.muteWord = VstSample::kMuteMuted | VstSample::kMuteExcludeFromAutomation;
}

struct ZoneChunkFixture : ::testing::Test
{
    ZoneChunkFixture()
    {
        a = pool.newSample(nullptr);
        b = pool.newSample(nullptr);
    }
    ~ZoneChunkFixture() override
    {
        // Runs before the members are destroyed, so the pool is still there to take the zones
        // back.
        pool.deleteSample(a);
        pool.deleteSample(b);
    }
    void expectSameZone(VstSample& x, VstSample& y)
    {
        for (int32_t index = 0; index <= 256; ++index)
            EXPECT_FLOAT_EQ(x.getParameter(index), y.getParameter(index)) << "index " << index;
        EXPECT_STREQ(x.name, y.name);
        // Fails when just one zone has a path and leaves this helper, so the lines below do not
        // follow a null pointer. The calling test goes on.
        ASSERT_EQ(x.getSamplePath() == nullptr, y.getSamplePath() == nullptr);
        if (x.getSamplePath()) {
            EXPECT_STREQ(x.getSamplePath()->getCString(), y.getSamplePath()->getCString());
        }
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(x.loops[i].start, y.loops[i].start);
            EXPECT_EQ(x.loops[i].end, y.loops[i].end);
            EXPECT_EQ(x.loops[i].mode, y.loops[i].mode);
            EXPECT_EQ(x.loops[i].fade, y.loops[i].fade);
            EXPECT_EQ(x.loops[i].tune, y.loops[i].tune);
        }
        EXPECT_EQ(x.sampleStart, y.sampleStart);
        EXPECT_EQ(x.sampleEnd, y.sampleEnd);
        EXPECT_EQ(x.startRange, y.startRange);
        EXPECT_EQ(x.channelCount, y.channelCount);
        EXPECT_EQ(x.keyCrossFadeLow, y.keyCrossFadeLow);
        EXPECT_EQ(x.velocityCrossFadeHigh, y.velocityCrossFadeHigh);
        EXPECT_EQ(x.state, y.state);
        EXPECT_EQ(x.muteWord, y.muteWord);
        EXPECT_EQ(x.voiceMode, y.voiceMode);
        EXPECT_EQ(x.mode2, y.mode2);
        EXPECT_EQ(x.legatoMode, y.legatoMode);
        EXPECT_EQ(x.overlapCount, y.overlapCount);
        for (int32_t i = 0; i < VstSample::kSends; ++i)
            EXPECT_EQ(x.getSend(i), y.getSend(i));
        for (int32_t row = 0; row < VstSample::kCurveRows; ++row) {
            // Passing false gives null for a missing curve instead of creating one, so comparing
            // adds no curves. Only presence is compared here, not the points.
            EXPECT_EQ(x.getModCurve(row, false) != nullptr, y.getModCurve(row, false) != nullptr) << row;
            EXPECT_EQ(x.modCurveTableExists(row), y.modCurveTableExists(row)) << row;
        }
        EXPECT_EQ(x.modulationMask, y.modulationMask);
        EXPECT_EQ(x.activeRowCount, y.activeRowCount);
        EXPECT_EQ(x.effectiveGain, y.effectiveGain);
    }

    ModelTestPool pool;
    VstSample* a = nullptr;
    VstSample* b = nullptr;
};

using ZoneChunk = ZoneChunkFixture;

size_t zoneChunkFind(const std::vector<uint8_t>& bytes, const void* what, size_t n, size_t from = 0)
{
    // Written as i + n because size - n would wrap for a pattern longer than the chunk. The first
    // match wins, even in the middle of another field, so the pattern must be distinctive.
    for (size_t i = from; i + n <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, what, n) == 0) return i;
    return std::string::npos;
}

void zoneChunkPut32(std::vector<uint8_t>& bytes, size_t at, int32_t v, bool big)
{
    // at() throws when the offset lies past the end, so a wrong offset fails the test and writes
    // nothing outside the vector. 4104 is 0x1008, in little-endian order 08 10 00 00.
    for (int i = 0; i < 4; ++i)
        bytes.at(at + size_t(i)) = uint8_t(uint32_t(v) >> (big ? 24 - 8 * i : 8 * i));
}

} // namespace

TEST_F(ZoneChunk, WritesReadsAndWritesAgainByteIdenticalInBothByteOrders)
{
    zoneChunkFill(*a);
    for (bool big : { false, true }) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const std::vector<uint8_t> first = modelZoneChunk(*a, big);
        ASSERT_GT(first.size(), 8u);
        // The tag is written as one 32-bit value in the stream's byte order, so its first letter
        // is byte 0 in big-endian and byte 3 in little-endian.
        EXPECT_EQ(first[big ? 0 : 3], 'B');
        VstSample* c = pool.newSample(nullptr);
        ASSERT_TRUE(modelReadZone(*c, first, big));
        expectSameZone(*a, *c);
        // Catches what expectSameZone does not look at, such as curve points: a written field lost
        // in reading would come out differently the second time.
        EXPECT_EQ(modelZoneChunk(*c, big), first);
        pool.deleteSample(c);
    }
    // The same zone in the other order reads to the same values.
    ASSERT_TRUE(modelReadZone(*b, modelZoneChunk(*a, true), true));
    VstSample* c = pool.newSample(nullptr);
    ASSERT_TRUE(modelReadZone(*c, modelZoneChunk(*a, false), false));
    expectSameZone(*b, *c);
    pool.deleteSample(c);
}

TEST_F(ZoneChunk, TheSizeFieldCountsTheBytesAfterIt)
{
    const std::vector<uint8_t> bytes = modelZoneChunk(*a, true);
    const uint32_t size = uint32_t(bytes[4]) << 24 | uint32_t(bytes[5]) << 16 | uint32_t(bytes[6]) << 8 | bytes[7];
    EXPECT_EQ(size, bytes.size() - 8);
    EXPECT_EQ(bytes[11], 4128 & 0xFF);
}

TEST_F(ZoneChunk, AZoneWithoutPathReadsBackWithoutPath)
{
    const std::vector<uint8_t> bytes = modelZoneChunk(*a, false);
    // The path text starts at byte 16; a lone "/" stands for no path.
    EXPECT_EQ(bytes[16], '/');
    EXPECT_EQ(bytes[17], 0);
    VstPath old("/x/old.wav");
    b->setSamplePath(&old);
    ASSERT_TRUE(modelReadZone(*b, bytes, false));
    EXPECT_EQ(b->getSamplePath(), nullptr);
}

TEST_F(ZoneChunk, WrongTagOrOldVersionLeavesTheZoneAlone)
{
    zoneChunkFill(*a);
    std::vector<uint8_t> bytes = modelZoneChunk(*a, false);
    std::vector<uint8_t> wrongTag = bytes;
    wrongTag[0] ^= 1;
    EXPECT_FALSE(modelReadZone(*b, wrongTag, false));
    std::vector<uint8_t> old = bytes;
    zoneChunkPut32(old, 8, 4104, false);
    EXPECT_FALSE(modelReadZone(*b, old, false));
    // Both refusals came before a name or path was stored, though the chunk carries both. This is
    // checked ahead of the cut chunk, so it says nothing about that one.
    EXPECT_STREQ(b->name, "");
    EXPECT_EQ(b->getSamplePath(), nullptr);
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 100);
    EXPECT_FALSE(modelReadZone(*b, cut, false)) << "a frame past the end of the stream";
}

TEST_F(ZoneChunk, Version4112TurnsTheStartRangeIntoAModulationRow)
{
    // Rows 0 to 2 are taken, so the row made from the start range has to land in row 3, the first
    // free one.
    for (int32_t row = 0; row < 3; ++row) {
        a->setModSource(row, 1);
        a->setModAmountSource(row, 2);
        a->setModDestination(row, 3);
    }
    a->startRange = 500;
    a->muteWord = 1;
    std::vector<uint8_t> bytes = modelZoneChunk(*a, true);
    zoneChunkPut32(bytes, 8, 4112, true);
    ASSERT_TRUE(modelReadZone(*b, bytes, true));
    EXPECT_EQ(b->modSource[3], 3);
    EXPECT_EQ(b->modAmountSource[3], 32);
    EXPECT_EQ(b->modDestination[3], 21);
    EXPECT_FLOAT_EQ(b->modValues[3], 1.0f);
    EXPECT_FLOAT_EQ(b->modValueLow[3], 0.0f);
    EXPECT_FLOAT_EQ(b->modValueHigh[3], 1.0f);
    EXPECT_EQ(b->startRange, 500);
    EXPECT_EQ(b->muteWord, 0u) << "older chunks carry no mute word";
    EXPECT_EQ(b->modulationMask & VstSample::kModSampleStart, uint32_t(VstSample::kModSampleStart));
}

TEST_F(ZoneChunk, AMissingEndBecomesTheLargestLoopEnd)
{
    // The loop ends are 1000 and 4000, so the end written as 0 becomes 4000. Loop 0 starts at 10,
    // before the sample start of 50, and is lifted to it.
    a->loops[0] = modelLoop(10, 1000, 0, 0, 0, 0, 0, 1);
    a->loops[1] = modelLoop(500, 4000, 0, 0, 0, 0, 0, 1);
    a->sampleStart = 50;
    a->sampleEnd = 0;
    ASSERT_TRUE(modelReadZone(*b, modelZoneChunk(*a, false), false));
    EXPECT_EQ(b->sampleEnd, 4000);
    EXPECT_EQ(b->loops[0].start, 50) << "loops start at the sample start or later";
}

TEST_F(ZoneChunk, ACurveOfAnUnknownRowIsReadAndDropped)
{
    a->getModCurve(12, true)->setPoint(1, 20, 1000, true);
    a->triggerLogic = 3;
    a->setSelected(true);
    std::vector<uint8_t> bytes = modelZoneChunk(*a, true);
    // The curve list holds one entry: count 1, row 12, no table.
    const uint8_t entry[6] = { 0, 1, 0, 12, 0, 0 };
    const size_t at = zoneChunkFind(bytes, entry, sizeof entry, 16);
    ASSERT_NE(at, std::string::npos);
    // at + 3 is the low byte of the big-endian row number, so row 12 becomes 20, which the zone
    // does not know. The read must still consume the curve's points, or it would take them for the
    // fields that follow.
    bytes[at + 3] = 20;
    ASSERT_TRUE(modelReadZone(*b, bytes, true));
    EXPECT_EQ(b->getModCurve(12, false), nullptr);
    EXPECT_EQ(b->triggerLogic, 3) << "the fields after the curve stay aligned";
    EXPECT_TRUE(b->isSelected());
}

TEST_F(ZoneChunk, ParametersOnlyKeepsPathNameLoopsAndRanges)
{
    zoneChunkFill(*a);
    VstPath own("/mine.wav");
    b->setSamplePath(&own);
    b->setName("Mine");
    b->loops[0] = modelLoop(1, 2, 0, 0, 0, 0, 0, 1);
    b->keyLow = 10;
    b->keyHigh = 11;
    b->velocityLow = 3;
    b->velocityHigh = 4;
    b->rootKey = 12;
    ASSERT_TRUE(modelReadZone(*b, modelZoneChunk(*a, false), false, true));
    EXPECT_STREQ(b->getSamplePath()->getCString(), "/mine.wav");
    EXPECT_STREQ(b->name, "Mine");
    EXPECT_EQ(b->loops[0].end, 2);
    EXPECT_EQ(b->keyLow, 10);
    EXPECT_EQ(b->keyHigh, 11);
    EXPECT_EQ(b->velocityHigh, 4);
    EXPECT_EQ(b->rootKey, 12);
    EXPECT_FLOAT_EQ(b->cutoff, a->cutoff) << "the sound settings are taken";
}

TEST_F(ZoneChunk, CopiesAndClonesCarryEverySetting)
{
    zoneChunkFill(*a);
    b->copyFrom(*a, false);
    expectSameZone(*a, *b);
    VstSample* c = a->clone();
    ASSERT_NE(c, nullptr);
    expectSameZone(*a, *c);
    EXPECT_EQ(c->getSamplePath(), a->getSamplePath()) << "one shared path";
    // By now a, b and c all use the path, so a count of 1 covers copyFrom as well as clone.
    EXPECT_EQ(pool.getPathCount(), 1);
    pool.deleteSample(c);
}

TEST_F(ZoneChunk, OutputsWrapAtTheChannelCountAndAHugeGroupEndsTheBody)
{
    ModelTestHost host;
    host.outputs = 10;
    pool.setSampler(&host);
    // With ten outputs, 13 wraps to 13 - 10 = 3.
    a->output = 13;
    a->triggerLogic = 2;
    ASSERT_TRUE(modelReadZone(*b, modelZoneChunk(*a, true), true));
    EXPECT_EQ(b->output, 3);
    EXPECT_EQ(b->triggerLogic, 2);
    VstSample* c = pool.newSample(nullptr);
    // The group lies between cutoff and triggerLogic in the body. The read stops there but still
    // answers true, leaving the group and triggerLogic at the new zone's defaults.
    a->voiceGroup = 2000000;
    a->setParameter(7, 0.25f);
    ASSERT_TRUE(modelReadZone(*c, modelZoneChunk(*a, true), true));
    EXPECT_FLOAT_EQ(c->cutoff, 0.25f) << "what came before is kept";
    EXPECT_EQ(c->voiceGroup, 0);
    EXPECT_EQ(c->triggerLogic, 0) << "the rest of a damaged body is skipped";
    pool.deleteSample(c);
    // host is a local and is gone before the fixture's destructor returns a and b to the pool, so
    // the pool must let go of it first.
    pool.setSampler(nullptr);
}

TEST_F(ZoneChunk, LegacyChunksReadIntoTheCurrentFields)
{
    for (bool big : { false, true }) {
        for (int32_t version : { 4106, 4107, 4109, 4110 }) {
            SCOPED_TRACE(version);
            VstSample* c = pool.newSample(nullptr);
            // Set beforehand so that the 0 checked below shows the read resetting this send.
            c->setSend(0, 0.5f);
            std::vector<uint8_t> bytes = modelLegacyChunk(big, version, 8000);
            bytes.push_back(0x5A); // whatever follows the chunk
            VstMemoryStream s(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
            s.setBigEndian(big);
            EXPECT_TRUE(c->read(s, false));
            EXPECT_EQ(s.tell(), int64_t(bytes.size() - 1)) << "the stream stops behind the last field";
            EXPECT_STREQ(c->name, "Legacy");
            ASSERT_NE(c->getSamplePath(), nullptr);
            EXPECT_STREQ(c->getSamplePath()->getCString(), "/legacy/a.wav");
            EXPECT_EQ(c->keyLow, 40);
            EXPECT_EQ(c->keyHigh, 50);
            EXPECT_EQ(c->rootKey, 45);
            EXPECT_EQ(c->octave, 6);
            EXPECT_EQ(c->coarse, -2);
            EXPECT_EQ(c->voiceGroup, 2);
            EXPECT_FLOAT_EQ(c->cutoff, 0.25f);
            // By that rule 0.7 is stored as 0.6, and reading undoes it: (0.6 - 0.5) * 2 + 0.5 =
            // 0.7.
            EXPECT_FLOAT_EQ(c->filterEnvAmount, 0.7f) << "stored as (v - 0.5) / 2 + 0.5";
            EXPECT_EQ(c->filterVendor, 0);
            EXPECT_EQ(c->sampleEnd, 900);
            EXPECT_EQ(c->controllers[3], 23);
            EXPECT_EQ(c->modSource[2], 1);
            EXPECT_EQ(c->modDestination[2], 3);
            EXPECT_EQ(c->activeRowCount, 1);
            EXPECT_FLOAT_EQ(c->shaping[0].range, 1.0f) << "old revisions: a range of 0 means 1";
            EXPECT_FLOAT_EQ(c->shaping[0].offset, 0.5f);
            EXPECT_EQ(c->getFilterEnvelope()->getPoints()[0].curve, 1.0) << "curves are clamped";
            EXPECT_TRUE(c->flags & VstSample::kFlagCtrlInRelease);
            EXPECT_TRUE(c->isSelected());
            EXPECT_EQ(c->getSend(0), 0.0f);
            EXPECT_EQ(c->muteWord, 0u);
            // The controller comes out as 32 from version 4107 on, and boost as 0.5 only from
            // 4109; earlier versions give 11 and 0.
            if (version >= 4107) {
                EXPECT_EQ(c->triggerController[2], 32);
                EXPECT_EQ(c->triggerBool[1], 2);
            } else {
                EXPECT_EQ(c->triggerController[2], 11);
            }
            EXPECT_EQ(c->triggerBool[2], 0);
            EXPECT_FLOAT_EQ(c->boost, version >= 4109 ? 0.5f : 0.0f);
            pool.deleteSample(c);
        }
    }
}

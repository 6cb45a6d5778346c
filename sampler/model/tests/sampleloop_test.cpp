/*
 * Checks how a VstSampleLoop is stored and how a zone's parameter block gets its defaults. The
 * loop tests send a record through a memory stream, read it back and look at what reading clamps,
 * keeps or refuses. The parameter tests create a minimal zone on the heap and let go of it with
 * release().
 */
#include "sampler/files/vstmemorystream.h"
#include "sampler/model/vstsampleloop.h"
#include "sampler/model/vstsampleparameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> sampleLoopBytes(VstMemoryStream& s)
{
    std::vector<uint8_t> out(size_t(s.getSize()));
    // Writing leaves the position behind the last byte, so without the rewind the read would find
    // nothing.
    s.rewind();
    s.read(out.data(), int64_t(out.size()));
    return out;
}

// Lets the tests create a parameter block with no audio behind it: getStream answers null.
class SampleLoopTestZone : public VstSampleParameters
{
public:
    SampleAudioFileNewDs* getStream() override { return nullptr; }
};

} // namespace

TEST(SampleLoop, WritesFortyEightBytesThatReadBackAndWriteAgainIdentical)
{
    for (bool big : { false, true }) {
        VstSampleLoop loop;
        loop.start = 1000;
        loop.end = 5000;
        loop.tune = -0.25;
        loop.reserved1 = 3.5;
        loop.reserved2 = -7;
        loop.reserved3 = 9;
        loop.fade = 1000;
        loop.mode = 2;
        EXPECT_EQ(loop.getStoreSize(), 48);
        VstMemoryStream first;
        first.setBigEndian(big);
        ASSERT_TRUE(loop.write(&first));
        ASSERT_EQ(first.getSize(), 48);
        std::vector<uint8_t> bytes = sampleLoopBytes(first);

        VstMemoryStream in(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
        // The byte order is a setting of each stream, so the reader has to be told the same one as
        // the writer.
        in.setBigEndian(big);
        VstSampleLoop back;
        ASSERT_TRUE(back.read(&in));
        EXPECT_EQ(back.start, 1000);
        EXPECT_EQ(back.end, 5000);
        EXPECT_EQ(back.tune, -0.25);
        EXPECT_EQ(back.reserved2, -7);
        EXPECT_EQ(back.fade, 1000);
        EXPECT_EQ(back.mode, 2);
        VstMemoryStream second;
        second.setBigEndian(big);
        ASSERT_TRUE(back.write(&second));
        // Comparing the bytes also covers reserved1 and reserved3, which are not compared one by
        // one above.
        EXPECT_EQ(sampleLoopBytes(second), bytes) << "big-endian " << big;
    }
}

TEST(SampleLoop, ReadClampsNegativePositionsAndReservedThreeButKeepsNegativeFade)
{
    VstSampleLoop src;
    src.start = -5.0;
    src.end = -1.0;
    src.reserved1 = -2.0;
    src.reserved2 = -4;
    src.reserved3 = -3;
    src.fade = -10;
    src.mode = 1;
    VstMemoryStream s;
    ASSERT_TRUE(src.write(&s));
    s.rewind();
    VstSampleLoop loop;
    ASSERT_TRUE(loop.read(&s));
    EXPECT_EQ(loop.start, 0);
    EXPECT_EQ(loop.end, 0);
    EXPECT_EQ(loop.reserved1, 0);
    EXPECT_EQ(loop.reserved2, -4);
    EXPECT_EQ(loop.reserved3, 0);
    EXPECT_EQ(loop.fade, -10);
}

TEST(SampleLoop, ShortRecordFailsAndLeavesTheLoopUnchanged)
{
    VstSampleLoop src;
    src.start = 10;
    src.end = 20;
    src.mode = 1;
    VstMemoryStream s;
    ASSERT_TRUE(src.write(&s));
    std::vector<uint8_t> bytes = sampleLoopBytes(s);
    // One byte short of the 48 a record takes. The read must notice this before it stores
    // anything: start keeps its 7 instead of becoming 10, and mode stays at the 0 of a new loop.
    VstMemoryStream cut(static_cast<const void*>(bytes.data()), 47);
    VstSampleLoop loop;
    loop.start = 7;
    EXPECT_FALSE(loop.read(&cut));
    EXPECT_EQ(loop.start, 7);
    EXPECT_EQ(loop.mode, 0);
}

TEST(SampleLoop, ActiveOnlyForLoopingModesWithLength)
{
    struct Case { double start, end; int32_t mode; bool active; };
    // A loop runs only in mode 1 or 2 and with its end above its start, so 0..10 in mode 3 is
    // inactive, as are the empty 10..10 and the reversed 10..5.
    const Case cases[] = { { 0, 10, 1, true }, { 0, 10, 2, true }, { 0, 10, 3, false }, { 0, 10, 4, false },
                           { 0, 10, 0, false }, { 10, 10, 1, false }, { 10, 5, 2, false } };
    for (const Case& c : cases) {
        VstSampleLoop loop;
        loop.start = c.start;
        loop.end = c.end;
        loop.mode = c.mode;
        EXPECT_EQ(loop.isActive(), c.active) << c.start << ".." << c.end << " mode " << c.mode;
    }
}

TEST(SampleParameters, DefaultZoneHasSourcesInTwoRowsButNoActiveRow)
{
    auto* zone = new SampleLoopTestZone;
    EXPECT_EQ(zone->flags, 0u);
    zone->setDefaults();
    EXPECT_EQ(zone->modSource[0], 4);
    EXPECT_EQ(zone->modAmountSource[0], 22);
    EXPECT_EQ(zone->modSource[1], 5);
    for (int32_t row = 0; row < VstSampleParameters::kModRows; ++row)
        EXPECT_FALSE(zone->isModRowActive(row)) << row;
    EXPECT_EQ(zone->flags, uint32_t(VstSampleParameters::kFlagCtrlInRelease));
    EXPECT_EQ(zone->rootKey, 36);
    EXPECT_FLOAT_EQ(zone->effectiveGain, 1.0f);
    zone->boost = 0.5f;
    zone->volume = 0.5;
    // Boost and volume are written straight to their fields, so the gain derived from them has to
    // be recomputed by hand. With both at 0.5 it becomes 0.5 * 33 = 16.5.
    zone->updateEffectiveGain();
    EXPECT_FLOAT_EQ(zone->effectiveGain, 0.5f * 33.0f);
    zone->release();
}

TEST(SampleParameters, NameIsCutToSixtyThreeCharacters)
{
    auto* zone = new SampleLoopTestZone;
    std::string longName(100, 'x');
    zone->setName(longName.c_str());
    EXPECT_EQ(std::strlen(zone->name), 63u);
    // A null name clears the old one instead of leaving it in place.
    zone->setName(nullptr);
    EXPECT_STREQ(zone->name, "");
    zone->release();
}

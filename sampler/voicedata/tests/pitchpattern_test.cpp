/*
 * Drives a pitch pattern through key mapping, key switches, releases and its stored record, then
 * checks three neighbouring kinds of voice data: program source text, sample facets and ratio
 * records. A pattern carries state between calls: a mapped key uses the offset at the current
 * position and then moves the position on, and the pair kept for that key is what a later release
 * looks up. The order of calls inside a test is therefore part of what it checks.
 */
#include "enginetesthelpers.h"
#include "sampler/voicedata/pitchpattern.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(PitchPattern, MapKeyCases)
{
    PitchPattern p;
    p.setOffset(0, 5);
    p.setOffset(1, -3);
    p.setEnd(0, 1);
    EXPECT_EQ(p.mapKey(60), 65);
    EXPECT_EQ(p.mapKey(61), 58);
    // The range covers positions 0 and 1, so the third key wraps to offset 5: 62 + 5 = 67.
    EXPECT_EQ(p.mapKey(62), 67);

    PitchPattern q;
    EXPECT_TRUE(q.selectByKey(27));
    EXPECT_EQ(q.getPosition(), 1);
    q.mapKey(60);
    EXPECT_EQ(q.getPosition(), 0);
    q.mapKey(60);
    EXPECT_EQ(q.getPosition(), 1);

    PitchPattern c;
    c.setOffset(0, 7);
    c.restart();
    // Results are held to 0..127: 125 + 7 would be 132, and 2 - 5 further down would be -3.
    EXPECT_EQ(c.mapKey(125), 127);
    c.setOffset(0, -5);
    c.setOffset(1, -5);
    EXPECT_EQ(c.mapKey(2), 0);
}

TEST(PitchPattern, ReleaseFindsTheMappedKeyAndFullTableRecordsNothing)
{
    PitchPattern p;
    p.setOffset(0, 12);
    p.setOffset(1, 12);
    p.restart();
    // Without a recorded pair the key comes back unshifted.
    EXPECT_EQ(p.releaseKey(40), 40);
    for (int32_t k = 0; k < 128; ++k) p.mapKey(k);
    EXPECT_EQ(p.getPairCount(), 128);
    EXPECT_EQ(p.releaseKey(5), 17);
    EXPECT_EQ(p.getPairCount(), 127);
    p.mapKey(5);
    PitchPattern full;
    full.setOffset(0, 1);
    full.setOffset(1, 1);
    for (int32_t k = 0; k < 128; ++k) full.mapKey(k);
    // With 128 pairs held the key is still shifted, 72 + 1, but the count does not grow.
    EXPECT_EQ(full.mapKey(200 - 128), 73);
    EXPECT_EQ(full.getPairCount(), 128);
}

TEST(PitchPattern, SelectByKeyThatIsNoSwitchChangesNothing)
{
    PitchPattern p;
    p.selectByKey(26);
    int32_t current = p.getCurrent(), position = p.getPosition();
    EXPECT_FALSE(p.selectByKey(60));
    EXPECT_EQ(p.getCurrent(), current);
    EXPECT_EQ(p.getPosition(), position);
}

TEST(PitchPattern, RecordRoundTripsAndBadEnabledIsRefusedInPlace)
{
    PitchPattern p;
    p.setEnabled(true);
    p.setOffset(2, -7);
    p.setSwitchKey(3, 40);
    std::unique_ptr<VstMemoryStream> s(bigEndianStream());
    ASSERT_TRUE(p.write(*s));
    EXPECT_EQ(s->getSize(), 22);
    s->rewind();
    PitchPattern back;
    ASSERT_TRUE(back.read(*s));
    EXPECT_TRUE(back.isEnabled());
    EXPECT_EQ(back.getOffset(2), -7);
    EXPECT_EQ(back.getSwitchKey(3), 40);

    for (int16_t enabled : { int16_t(2), int16_t(-1) }) {
        std::unique_ptr<VstMemoryStream> bad(bigEndianStream());
        bad->writeInt32(99);
        bad->writeInt32(1);
        bad->writeInt16(enabled);
        bad->writeBytes("0123456789abcdef", 16);
        // The record starts behind a 4-byte prefix, so a refused read must return to offset 4, not
        // to the stream's start. The enabled flag does not survive the refusal: it was true and
        // ends false.
        bad->seek(4, 0);
        PitchPattern r;
        r.setEnabled(true);
        EXPECT_FALSE(r.read(*bad));
        EXPECT_EQ(bad->tell(), 4);
        EXPECT_FALSE(r.isEnabled());
    }
}

TEST(VstProgram, WriteSourceBreaksLinesEveryEightValues)
{
    VstProgram prog(9);
    for (int32_t i = 0; i < 9; ++i) prog.setEntry(i, 0.5f, "a", "b");
    VstMemoryStream s;
    prog.writeSource(s);
    std::string text(reinterpret_cast<const char*>(s.getData()), size_t(s.getSize()));
    std::string line = " 0.50000000f,";
    std::string eight;
    for (int32_t i = 0; i < 8; ++i) eight += line;
    EXPECT_EQ(text, "  {\n    " + eight + "\n    " + line + "\n  },\n");

    uint8_t record[48 + 9 * 4] = { 'N', 'a', 'm', 'e' };
    float v = 0.25f;
    // Values follow a 48-byte name block, four bytes each, so entry 8 sits at byte 80 and the full
    // record is 84 bytes.
    memcpy(record + 48 + 8 * 4, &v, 4);
    EXPECT_FALSE(prog.load(record, sizeof record - 1));
    ASSERT_TRUE(prog.load(record, sizeof record));
    EXPECT_STREQ(prog.getName(), "Name");
    EXPECT_FLOAT_EQ(prog.getEntry(8).value, 0.25f);
}

TEST(OverlapSampleFacet, IdentityAndDuplicates)
{
    OverlapSampleFacet a(40, 60, 1, 127, true), b(40, 60, 1, 127, true), c(40, 61, 1, 127, true);
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&c));
    EXPECT_STREQ(a.getClassName(), "OverlapSampleFacet");
    EXPECT_TRUE(a.isKindOf("CmObject"));
    EXPECT_FALSE(a.isTypeOf("CmObject"));
    std::unique_ptr<OverlapSampleFacet> d(a.clone());
    EXPECT_TRUE(d->isEqual(&a));
}

TEST(VsRatioRecord, RatioIsLimited)
{
    struct Case
    {
        double n, d, ratio;
    };
    // 1/5 is 0.2 yet gives 0, while 1/2 passes through as 0.5.
    for (Case c : { Case { 1, 5, 0 }, Case { 4, 1, 4 }, Case { 0, 3, 0 }, Case { 1, 2, 0.5 } }) {
        VsRatioRecord r;
        r.numerator = c.n;
        r.denominator = c.d;
        r.extra1 = 9;
        updateRatio(r);
        EXPECT_DOUBLE_EQ(r.ratio, c.ratio);
        EXPECT_EQ(r.extra1, 0.0);
    }
}

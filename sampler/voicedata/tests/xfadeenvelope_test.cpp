/*
 * Checks the crossfade envelope, the parameter curve and the set of eight user controls. Each is
 * changed through its setters, then stored as text elements or in a big-endian stream and read
 * into a fresh object for comparison. Small lookup and dependent classes take the place of the
 * engine where programs are resolved.
 */
#include "enginetesthelpers.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

TEST(XFadeEnvelope, FillTableOfPresetTwo)
{
    XFadeEnvelope c(4);
    c.setPreset(2);
    uint16_t t[128];
    c.fillTable(t);
    // Full level in the table is 32767, half of the 65535 that the points use.
    for (int32_t p = 0; p <= 30; ++p) EXPECT_EQ(t[p], 32767) << p;
    EXPECT_LT(t[60], 32767);
    EXPECT_GT(t[60], 0);
    EXPECT_EQ(t[109], 0);
    for (int32_t p = 110; p < 128; ++p) EXPECT_EQ(t[p], 0) << p;
    uint8_t t7[128];
    c.fillTable7(t7);
    // 32767 >> 9 is 63, the value this table has at full level.
    EXPECT_EQ(t7[0], 32767 >> 9);
}

TEST(XFadeEnvelope, SetPointKeepsOrderAndSharesHoldLevel)
{
    XFadeEnvelope c(4);
    c.setPreset(2);
    c.setPoint(1, 100, -1, true);
    // Point 1 may not pass point 2, so both end at 100. Point 3 at 110 is already further right
    // and stays.
    EXPECT_EQ(c.getX(0), 0);
    EXPECT_EQ(c.getX(1), 100);
    EXPECT_EQ(c.getX(2), 100);
    EXPECT_EQ(c.getX(3), 110);
    c.setPoint(2, 10, 1000, true); // pulls points 1 and 0 down
    EXPECT_EQ(c.getX(1), 10);
    EXPECT_EQ(c.getX(0), 0);
    // The level was given to point 2 and is read from point 1, because the two share it.
    EXPECT_EQ(c.getY(1), 1000);
    c.setPoint(3, 200, -1, false);
    // 200 is limited to the last position, 127.
    EXPECT_EQ(c.getX(3), 127);
}

TEST(XFadeEnvelope, EvaluateBendsAndRounds)
{
    XFadeEnvelope c(4); // 0 -> 65535 falling ramp of kind 0 runs 0..65535 between points 2 and 3
    // 65535 * 0.5 is 32767.5, which rounds up to 32768.
    EXPECT_EQ(c.evaluate(false, 0.5f), 32768);
    c.setCurves(0.0f, 0.25f); // t^2
    // 16383.75 + 0.5 is cut to 16384.
    EXPECT_EQ(c.evaluate(false, 0.5f), int32_t(65535 * 0.25 + 0.5));
    c.setCurves(0.0f, -0.25f); // 1 - (1-t)^2
    // 49151.25 + 0.5 is cut to 49151, so the fraction here rounds down.
    EXPECT_EQ(c.evaluate(false, 0.5f), int32_t(65535 * 0.75 + 0.5));
}

TEST(VsParamCurve, ValueAndInverseAgree)
{
    VsParamCurve c;
    // The result goes through a whole number from 0 to 65535, so a half comes back as slightly
    // more than 0.5.
    EXPECT_FLOAT_EQ(c.value(0.5f), float(32768) / 65535.0f);
    c.setCurves(0.5f, 0.0f);
    // One whole step is about 0.000015, so an exact match cannot be expected after going there and
    // back.
    for (float v : { 0.1f, 0.5f, 0.9f }) EXPECT_NEAR(c.value(c.inverse(v)), v, 1e-4);
}

TEST(XFadeEnvelope, TextAndBinaryFormsRoundTrip)
{
    XFadeEnvelope c(4);
    c.setPreset(5);
    RecordingPresetWriter w;
    c.store(w);
    ASSERT_EQ(w.elements.size(), 1u);
    EXPECT_EQ(w.elements[0].name, "XFadeEnvelope");
    XFadeEnvelope back(4);
    replayPreset(back, w.elements);
    EXPECT_TRUE(back.equals(c));

    std::unique_ptr<VstMemoryStream> s(bigEndianStream());
    c.write(*s);
    // 24 bytes in all; a change to the stored layout shows up here even if write and read still
    // agree.
    EXPECT_EQ(s->getSize(), 4 + 4 * 3 + 8);
    s->rewind();
    XFadeEnvelope bin(4);
    ASSERT_TRUE(bin.read(*s));
    EXPECT_TRUE(bin.equals(c));
}

namespace {

// Knows one program, under the url "ok". Its pointer is really the address of an int inside this
// object: good for comparing, never to be dereferenced, and valid only while the lookup lives.
struct QcLookup : IVsProgramLookup
{
    VstSamplerPatch* findProgram(const char* url) override
    {
        return std::string(url) == "ok" ? reinterpret_cast<VstSamplerPatch*>(&found) : nullptr;
    }
    bool getProgramUrl(VstSamplerPatch*, char* buffer, int32_t size) override
    {
        vsCopyText(buffer, size, "renamed");
        return true;
    }
    bool contains(VstSamplerPatch* outer, VstSamplerPatch* inner) override { return outer == inner; }
    int found = 0;
};

// Adds index + 1 so that a call for control 0 counts as well.
struct QcDependent : VsUserParamSet::Dependent
{
    void quickControlChanged(VsUserParamSet*, int32_t index) override { calls += index + 1; }
    int32_t calls = 0;
};

} // namespace

TEST(VsUserParamSet, DefaultsAndReset)
{
    VsUserParamSet set;
    set.setDefaults();
    EXPECT_EQ(set.getControl(0).target, 7);
    EXPECT_STREQ(set.getControl(6).name, "DCA Release");
    EXPECT_EQ(set.getControl(7).target, 2);
    // With true the curve is created if the control has none; with false the call only looks and
    // may give null.
    set.getCurve(3, true)->setCurves(0.5f, 0.0f);
    set.resetControl(3);
    EXPECT_EQ(set.getControl(3).target, -1);
    EXPECT_EQ(set.getControl(3).kind, 257);
    EXPECT_STREQ(set.getControl(3).name, "DCA Attack"); // the name stays
    // A reset keeps the curve object and puts it back to the default shape.
    ASSERT_NE(set.getCurve(3, false), nullptr);
    EXPECT_TRUE(set.getCurve(3, false)->equals(VsParamCurve()));
}

TEST(VsUserParamSet, PresetIndexesAreLimitedAndMissingTargetUnassigns)
{
    VsUserParamSet set;
    set.setDefaults();
    // Index 9 is limited to 7 and -3 to 0, so both elements still land on a control. The first one
    // names no target, which unassigns control 7 even though the defaults gave it one.
    std::vector<RecordedElement> elements {
        { "Param", { { "idx", "9" }, { "name", "Nine" } } },
        { "ParamCurve", { { "idx", "-3" }, { "y1", "100" } } },
    };
    replayPreset(set, elements);
    EXPECT_EQ(set.getControl(7).target, -1);
    EXPECT_STREQ(set.getControl(7).name, "Nine");
    EXPECT_EQ(set.getControl(7).kind, 0);
    ASSERT_NE(set.getCurve(0, false), nullptr);
    EXPECT_EQ(set.getCurve(0, false)->getY(1), 100);
}

TEST(VsUserParamSet, TextFormRoundTrips)
{
    VsUserParamSet set;
    set.setDefaults();
    set.setPath(2, "some/program");
    set.getCurve(2, true)->setCurves(-0.25f, 0.0f);
    set.getCurve(5, true); // with a target: written
    set.setTarget(5, -1);  // without: not written
    RecordingPresetWriter w;
    set.store(w);
    // Eight controls and one curve. The curve of control 5 is left out because its target is -1
    // when the set is stored.
    EXPECT_EQ(w.elements.size(), 9u);
    VsUserParamSet back;
    replayPreset(back, w.elements);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(back.getControl(i).target, set.getControl(i).target);
        EXPECT_EQ(back.getControl(i).kind, set.getControl(i).kind);
        EXPECT_STREQ(back.getControl(i).name, set.getControl(i).name);
        EXPECT_STREQ(back.getControl(i).path, set.getControl(i).path);
    }
    ASSERT_NE(back.getCurve(2, false), nullptr);
    EXPECT_TRUE(back.getCurve(2, false)->equals(*set.getCurve(2, false)));
    EXPECT_EQ(back.getCurve(5, false), nullptr);
}

TEST(VsUserParamSet, ChunkRoundTripsByteForByteWithLongestTexts)
{
    VsUserParamSet set;
    set.setDefaults();
    // Texts of 128 and 1024 characters have to come back without losing their last one.
    std::string name(128, 'q');
    std::string path(1024, 'p');
    set.setName(1, name.c_str());
    set.setPath(1, path.c_str());
    set.getCurve(1, true)->setPoint(1, 100, 40000, false);
    std::unique_ptr<VstMemoryStream> s(bigEndianStream());
    ASSERT_TRUE(set.writeChunk(*s));
    EXPECT_EQ(memcmp(s->getData(), "VsQC", 4), 0);
    s->rewind();
    VsUserParamSet back;
    ASSERT_TRUE(back.readChunk(*s));
    EXPECT_EQ(s->tell(), s->getSize());
    EXPECT_EQ(std::string(back.getControl(1).name), name);
    EXPECT_EQ(std::string(back.getControl(1).path), path);
    // Defaults were set on the first object alone, so this 9 has travelled through the chunk.
    EXPECT_EQ(back.getControl(2).target, 9);
    std::unique_ptr<VstMemoryStream> again(bigEndianStream());
    back.writeChunk(*again);
    EXPECT_EQ(streamBytes(*s), streamBytes(*again));
}

TEST(VsUserParamSet, ChunkWithTenRecordsKeepsEight)
{
    std::unique_ptr<VstMemoryStream> s(bigEndianStream());
    s->writeTag(vsTag("VsQC"));
    VstChunk chunk(*s);
    chunk.beginWrite();
    s->writeInt32(1);
    s->writeInt32(10);
    for (int32_t i = 0; i < 10; ++i) {
        s->writeInt32(100 + i);
        s->writeInt16(1);
        s->writeString("n", true);
        s->writeString("", true);
        // This number says whether a curve follows. Only the last record has one, and that record
        // is beyond the eight kept, so the reader must still get past it to reach the number
        // behind the chunk.
        s->writeInt16(i == 9 ? 1 : 0);
        if (i == 9) VsParamCurve().write(*s);
    }
    chunk.endWrite();
    s->writeInt32(0x12345678); // after the chunk
    s->rewind();
    VsUserParamSet set;
    ASSERT_TRUE(set.readChunk(*s));
    // Control 7 holds the eighth record, 100 + 7.
    EXPECT_EQ(set.getControl(7).target, 107);
    int32_t after = 0;
    ASSERT_TRUE(s->readInt32(after));
    EXPECT_EQ(after, 0x12345678);

    s->rewind();
    // Overwrites the tag in place. The rest of the chunk is as before, so the tag alone causes the
    // refusal.
    s->writeTag(vsTag("VsQX"));
    s->rewind();
    EXPECT_FALSE(set.readChunk(*s));
}

TEST(VsUserParamSet, ResolveClearsPathWithoutRootAndTellsDependents)
{
    VsUserParamSet set;
    QcDependent dep;
    set.addDependent(&dep);
    set.setPath(0, "ok");
    set.setPath(1, "missing");
    QcLookup lookup;
    set.resolveAll(&lookup);
    EXPECT_NE(set.getControl(0).program, nullptr);
    // A path that the lookup does not know is cleared, not kept for a later try.
    EXPECT_STREQ(set.getControl(1).path, "");
    // 1 + 2 + ... + 8 = 36: one call for each of the eight controls, also for those without a
    // path.
    EXPECT_EQ(dep.calls, 36);
    // The path is replaced by the url the lookup now gives for that program.
    set.refreshPaths(set.getControl(0).program, lookup);
    EXPECT_STREQ(set.getControl(0).path, "renamed");
    // Without a lookup nothing can be found, so both path and program are dropped.
    set.resolveProgram(0, nullptr);
    EXPECT_STREQ(set.getControl(0).path, "");
    EXPECT_EQ(set.getControl(0).program, nullptr);
    // dep is declared after the set and destroyed before it, so it has to leave the list first.
    set.removeDependent(&dep);
    EXPECT_FALSE(set.hasDependents());
}

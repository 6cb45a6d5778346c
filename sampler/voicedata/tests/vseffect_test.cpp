/*
 * Drives effects through creation by name, presets, audio processing and chunks. Tests that create
 * TestGain by name call registerTestEffects first, since the global registry is shared by the
 * whole run. Stored forms are written, rewound and read into a second object; writing that object
 * again and comparing the bytes also catches differences that single checks would miss. Ownership
 * is checked through the count of living effects, compared with its value at the start of the
 * test.
 */
#include "enginetesthelpers.h"
#include "sampler/voicedata/vseffect.h"
#include "sampler/voicedata/vseffectpreset.h"
#include "vseffecttesthelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A stereo buffer in the two-pointer form that the processing calls take. ptr addresses the
// struct's own vectors, so a copied FxPair would still point at the samples of the one it was
// copied from.
struct FxPair
{
    explicit FxPair(float value, int32_t n = 8) : left(size_t(n), value), right(size_t(n), value)
    {
        ptr[0] = left.data();
        ptr[1] = right.data();
    }
    std::vector<float> left, right;
    float* ptr[2];
};

// A preset store over one flat list. The first argument is ignored, so the same items appear
// whatever number is asked for. The list holds plain pointers, so the presets must outlive it, and
// getPreset expects a position within the list.
struct FxRow : IVsPresetStore
{
    int32_t getEntryCount(int32_t) override { return int32_t(items.size()); }
    CPresetObject* getPreset(int32_t, int32_t position) override { return items[size_t(position)]; }
    std::vector<CPresetObject*> items;
};

// Keeps the last code alone, so a test can see that a change was reported but not how often.
struct FxEditor : IVsEffectEditor
{
    void effectChanged(VsEffect*, int32_t code) override { last = code; }
    int32_t last = 0;
};

} // namespace

TEST(VsEffectRegistry, RegistersUpToAHundredAndCreatesByName)
{
    VsEffectRegistry r;
    // A refused registration must not use up a place, because a hundred more have to succeed after
    // it.
    EXPECT_FALSE(r.registerEffect("x", nullptr, 0, 0));
    for (int32_t i = 0; i < 100; ++i)
        ASSERT_TRUE(r.registerEffect(("fx" + std::to_string(i)).c_str(), createTestGain, i, i % 3));
    EXPECT_FALSE(r.registerEffect("one too many", createTestGain, 0, 0));
    // Indexes run from 0 to 99, so 100 is one past the end; it gives an empty text, not null,
    // while a category out of range gives -1.
    EXPECT_STREQ(r.getEffectName(100), "");
    EXPECT_EQ(r.getEffectCategory(-1), -1);
    // Registered with 5 % 3 = 2.
    EXPECT_EQ(r.getEffectCategory(5), 2);
    EXPECT_EQ(r.createEffectByName(""), nullptr);
    EXPECT_EQ(r.createEffectByName("nothing"), nullptr);
    VsEffect* e = r.createEffectByName("fx42");
    ASSERT_NE(e, nullptr);
    // Both sides are character pointers, so EXPECT_EQ compares addresses; a copy with equal text
    // would fail.
    EXPECT_EQ(e->getName(), r.getEffectName(42)); // shared, not copied
    e->release();
}

TEST(VsEffect, BaseTextsAndReferenceCount)
{
    // The count is static and runs across all tests, so only the difference from this value means
    // anything.
    int32_t before = TestGainEffect::alive;
    auto* e = new TestGainEffect;
    char text[64] = "unchanged";
    e->getParameterName(1, text);
    // Indexes start at 0 but the text counts from 1, so index 1 reads as 2.
    EXPECT_STREQ(text, "Parameter 2");
    e->getParameterDisplay(0, text);
    // The value 0.5 is shown as 0.5 * 100 without decimals.
    EXPECT_STREQ(text, "50");
    // Index 3 is one past the last of the three parameters, and the buffer must then stay as the
    // caller left it.
    strcpy(text, "unchanged");
    e->getParameterName(3, text);
    EXPECT_STREQ(text, "unchanged");
    e->addRef();
    // A new effect starts with one reference and addRef made it two, so this release leaves it
    // alive and the next one destroys it.
    e->release();
    EXPECT_EQ(TestGainEffect::alive, before + 1);
    e->release();
    EXPECT_EQ(TestGainEffect::alive, before);
}

TEST(VsEffectPreset, ApplyStoreAndFindMatching)
{
    registerTestEffects();
    VsEffect* e = VsEffectRegistry::global().createEffectByName("TestGain");
    ASSERT_NE(e, nullptr);
    FxEditor editor;
    e->setListener(&editor);
    VsEffectPreset p("TestGain", 3);
    p.setValue(0, 0.9f);
    EXPECT_TRUE(VsEffectRegistry::applyPreset(e, p));
    EXPECT_EQ(editor.last, 100);
    EXPECT_FLOAT_EQ(e->getParameter(0), 0.9f);
    // The effect has three parameters. A preset with another count is refused as a whole, so
    // parameter 0 keeps the 0.9 from the preset before.
    VsEffectPreset wrongCount("TestGain", 2);
    EXPECT_FALSE(VsEffectRegistry::applyPreset(e, wrongCount));
    EXPECT_FLOAT_EQ(e->getParameter(0), 0.9f);

    VsEffectPreset other("Other", 3), stored, same;
    // Takes name and values from the effect, which makes this the one preset in the row that
    // matches it.
    VsEffectRegistry::storePreset(e, same);
    FxRow row;
    row.items = { &other, &stored, &same };
    VsEffectRegistry r;
    r.setPresetStore(&row, 4);
    r.registerEffect("TestGain", createTestGain, 7, 2);
    EXPECT_EQ(r.findMatchingPreset(e), 2);
    VsEffectPresetList list("TestGain", &row, 4);
    EXPECT_EQ(list.count(), 1); // "stored" has an empty name
    EXPECT_EQ(list.presetAt(0), &same);
    // The list numbers its own matches, so its entry 0 stands at position 2 of the store. One past
    // its end gives -1.
    EXPECT_EQ(list.storePositionOf(0), 2);
    EXPECT_EQ(list.storePositionOf(1), -1);
    e->release();
}

TEST(VsEffectPreset, TextFormCarriesThirtyOneValues)
{
    VsEffectPreset p("Delay", 32);
    for (int32_t i = 0; i < 32; ++i) p.setValue(i, i / 32.0f);
    RecordingPresetWriter w;
    p.store(w);
    // The 32 values give 33 elements. On reading, the element at index 31 is still accepted and
    // the one at index 32 is refused, which leaves 31 values with the last at index 30.
    ASSERT_EQ(w.elements.size(), 33u);
    VsEffectPreset back;
    std::vector<bool> results = replayPreset(back, w.elements);
    EXPECT_TRUE(results[31]);
    EXPECT_FALSE(results[32]);
    EXPECT_STREQ(back.getName(), "Delay");
    EXPECT_EQ(back.getCount(), 31);
    EXPECT_NEAR(back.getValue(30), 30 / 32.0f, 1e-6);
}

TEST(VsEffectPreset, RecordRoundTripsAndFortyValuesFillThirtyTwo)
{
    // A name of 128 characters has to come back whole, or equals fails below.
    VsEffectPreset p(std::string(128, 'e').c_str(), 5);
    p.setValue(4, 0.75f);
    std::unique_ptr<VstMemoryStream> s(bigEndianStream());
    ASSERT_TRUE(p.writeRecord(*s));
    s->rewind();
    VsEffectPreset back;
    ASSERT_TRUE(back.readRecord(*s));
    EXPECT_TRUE(back.equals(p));
    std::unique_ptr<VstMemoryStream> again(bigEndianStream());
    back.writeRecord(*again);
    EXPECT_EQ(streamBytes(*s), streamBytes(*again));

    std::unique_ptr<VstMemoryStream> big(bigEndianStream());
    big->writeTag(vsTag("Prst"));
    big->writeString("Big", true);
    // The record announces 40 values and carries all of them. The reader keeps 32 but must still
    // read past the other eight, or the 77 written behind the record would not be the next number.
    big->writeInt32(40);
    for (int32_t i = 0; i < 40; ++i) big->writeFloat(0.5f);
    big->writeInt32(77);
    big->rewind();
    ASSERT_TRUE(back.readRecord(*big));
    EXPECT_EQ(back.getCount(), 32);
    int32_t after = 0;
    big->readInt32(after);
    EXPECT_EQ(after, 77);
}

TEST(VsEffectSlots, EmptySlotPassesInputAndInactiveEffectAddsNothing)
{
    registerTestEffects();
    VsEffectSlots bank(4, 0);
    FxPair in(1.0f), out(0.0f);
    // With no effect in the slot the input reaches the output unchanged, 1.0 into a buffer of 0.0.
    bank.processSlot(0, in.ptr, out.ptr, 8, 120.0, 0.0);
    EXPECT_FLOAT_EQ(out.left[3], 1.0f);
    bank.setEffect(1, VsEffectRegistry::global().createEffectByName("TestGain"));
    FxPair in2(1.0f), out2(0.0f);
    // An effect that is not switched on leaves the output at 0.0, unlike an empty slot, and does
    // not touch the input.
    bank.processSlot(1, in2.ptr, out2.ptr, 8, 120.0, 0.0);
    EXPECT_FLOAT_EQ(out2.left[3], 0.0f);
    EXPECT_FLOAT_EQ(in2.left[3], 1.0f);
    EXPECT_FALSE(bank.isEffectActive());
    bank.getEffect(1)->setActive(true);
    bank.setAllActive(true);
    EXPECT_TRUE(bank.isEffectActive());
    // The output starts at 0.5 so that adding and overwriting give different results, 1.5 against
    // 1.0.
    FxPair in3(1.0f), out3(0.5f);
    bank.process(in3.ptr, out3.ptr, 8, 120.0, 0.0);
    EXPECT_FLOAT_EQ(out3.right[7], 1.5f); // gain 2 * 0.5 added to 0.5
}

TEST(VsEffectSlots, FillingAnOccupiedSlotReleasesTheOldEffectOnce)
{
    registerTestEffects();
    int32_t before = TestGainEffect::alive;
    {
        // The inner block ends the bank's life before the last check, so the effect still in slot
        // 0 has to be gone by then.
        VsEffectSlots bank(4, 4);
        VsEffect* first = VsEffectRegistry::global().createEffectByName("TestGain");
        first->addRef(); // a page still shows it
        // The bank takes over the reference that creation gave, so no release follows here. With
        // the extra one the count is 2, and replacing the effect brings it to 1.
        bank.setEffect(0, first);
        bank.setEffect(0, VsEffectRegistry::global().createEffectByName("TestGain"));
        EXPECT_EQ(first->getRefCount(), 1);
        EXPECT_EQ(bank.getEffectCount(), 1);
        first->release();
        EXPECT_EQ(TestGainEffect::alive, before + 1);
        // Slot 7 is outside the four slots; passing null leaves no effect to release after the
        // refusal.
        EXPECT_FALSE(bank.setEffect(7, nullptr));
    }
    EXPECT_EQ(TestGainEffect::alive, before);
}

TEST(VsEffectSlots, ChunkRoundTripsByteForByte)
{
    registerTestEffects();
    VsEffectSlots bank(4, 4);
    VsEffect* e = VsEffectRegistry::global().createEffectByName("TestGain");
    e->setParameter(1, 0.625f);
    bank.setEffect(2, e);
    // The bank owns the effect now, but the pointer stays good as long as the effect sits in its
    // slot.
    e->setActive(true);
    bank.setOutput(2, 3);
    bank.setSendLevel(1, 0.5f);
    bank.setExtraValue(11);
    std::unique_ptr<VstMemoryStream> s(bigEndianStream());
    ASSERT_TRUE(bank.writeChunk(*s));
    // The big-endian stream puts the four tag characters down in reading order.
    EXPECT_EQ(memcmp(s->getData(), "VsFx", 4), 0);
    s->rewind();
    // Built with no send levels, so the level count of 4 checked below has to come from the chunk.
    VsEffectSlots back(4, 0);
    ASSERT_TRUE(back.readChunk(*s));
    // The reader has to stop exactly at the end, neither short of the chunk nor beyond it.
    EXPECT_EQ(s->tell(), s->getSize());
    ASSERT_NE(back.getEffect(2), nullptr);
    EXPECT_FLOAT_EQ(back.getEffect(2)->getParameter(1), 0.625f);
    EXPECT_TRUE(back.getEffect(2)->isActive());
    EXPECT_EQ(back.getOutput(2), 3);
    // Slot 0 was never given an output, and that state has to survive the round trip too.
    EXPECT_EQ(back.getOutput(0), VsEffectSlots::kUnassigned);
    EXPECT_TRUE(back.isSendActive());
    EXPECT_EQ(back.getLevelCount(), 4);
    std::unique_ptr<VstMemoryStream> again(bigEndianStream());
    back.writeChunk(*again);
    EXPECT_EQ(streamBytes(*s), streamBytes(*again));
}

namespace {

// Writes a "VsFx" chunk of n slot records, each naming the given effect.
void fxWriteSlots(VstMemoryStream& s, int32_t n, const char* name, int32_t presetCount)
{
    s.writeTag(vsTag("VsFx"));
    VstChunk chunk(s);
    chunk.beginWrite();
    s.writeInt32(1);
    s.writeInt32(n);
    for (int32_t i = 0; i < n; ++i) {
        s.writeInt32(1);
        s.writeString(name, true);
        s.writeInt32(1);
        // The preset carries the same name as the slot; presetCount lets a caller make it disagree
        // with the effect's own parameter count.
        VsEffectPreset p(name, presetCount);
        p.setValue(0, 0.25f);
        p.writeRecord(s);
        // Each record gets its own output number, 10 for the first, so a test can tell which
        // record reached which slot.
        s.writeInt32(10 + i);
    }
    s.writeInt32(0);
    s.writeInt32(0);
    s.writeInt32(0);
    chunk.endWrite();
    // Lies behind the chunk. It reads back correctly only if the reader leaves the stream at the
    // chunk's end.
    s.writeInt32(0x0badf00d);
}

} // namespace

TEST(VsEffectSlots, ChunkWithSixRecordsFillsFourSlots)
{
    registerTestEffects();
    std::unique_ptr<VstMemoryStream> s(bigEndianStream());
    fxWriteSlots(*s, 6, "TestGain", 3);
    s->rewind();
    VsEffectSlots bank(4, 4);
    ASSERT_TRUE(bank.readChunk(*s));
    EXPECT_EQ(bank.getEffectCount(), 4);
    // Slot 3 holds the fourth record, 10 + 3 = 13. The last two records are dropped, yet the
    // stream still ends up behind the chunk.
    EXPECT_EQ(bank.getOutput(3), 13);
    EXPECT_FLOAT_EQ(bank.getEffect(0)->getParameter(0), 0.25f);
    int32_t after = 0;
    s->readInt32(after);
    EXPECT_EQ(after, 0x0badf00d);
}

TEST(VsEffectSlots, UnknownNamesAndMismatchedPresetsAndWrongTags)
{
    registerTestEffects();
    std::unique_ptr<VstMemoryStream> s(bigEndianStream());
    fxWriteSlots(*s, 2, "Unregistered", 3);
    s->rewind();
    VsEffectSlots bank(4, 4);
    ASSERT_TRUE(bank.readChunk(*s));
    EXPECT_EQ(bank.getEffectCount(), 0);
    // An unknown name leaves the slot empty but does not stop the reading: the output number of
    // the second record, 10 + 1, still arrives.
    EXPECT_EQ(bank.getOutput(1), 11);

    std::unique_ptr<VstMemoryStream> m(bigEndianStream());
    fxWriteSlots(*m, 1, "TestGain", 2); // wrong parameter count: defaults stay
    m->rewind();
    ASSERT_TRUE(bank.readChunk(*m));
    ASSERT_NE(bank.getEffect(0), nullptr);
    // The record held 0.25, so 0.5 shows that the effect was created but its preset refused.
    EXPECT_FLOAT_EQ(bank.getEffect(0)->getParameter(0), 0.5f);

    std::unique_ptr<VstMemoryStream> w(bigEndianStream());
    // Differs from the right tag only in the case of its last letter.
    w->writeTag(vsTag("VsFX"));
    w->rewind();
    EXPECT_FALSE(bank.readChunk(*w));
    EXPECT_EQ(bank.getEffectCount(), 0); // emptied before the tag was read
}

TEST(VsEffectSlots, LongestNameReadsBackWhole)
{
    std::string name(128, 'L');
    VsEffectRegistry::global().registerEffect(name.c_str(), createTestGain, 9, 0);
    VsEffectSlots bank(4, 0);
    bank.setEffect(0, VsEffectRegistry::global().createEffectByName(name.c_str()));
    ASSERT_NE(bank.getEffect(0), nullptr);
    std::unique_ptr<VstMemoryStream> s(bigEndianStream());
    bank.writeChunk(*s);
    s->rewind();
    // Reading looks the name up in the global registry again, so a name cut short in the stream
    // would leave slot 0 empty.
    VsEffectSlots back(4, 0);
    ASSERT_TRUE(back.readChunk(*s));
    ASSERT_NE(back.getEffect(0), nullptr);
    EXPECT_EQ(std::string(back.getEffect(0)->getName()), name);
    std::unique_ptr<VstMemoryStream> again(bigEndianStream());
    back.writeChunk(*again);
    EXPECT_EQ(streamBytes(*s), streamBytes(*again));
}

/*
 * Exercises the effect base through a probe subclass, then the factory, the note and random
 * helpers and the building blocks of delay lines. The base keeps a kind and a value per slot: the
 * kind chooses the name and display text, while the value stays raw and is limited only for
 * showing. A posted value can be read at once but reaches setParameter later, when process or
 * applyPostedParameters takes it. The factory is called with and without a name buffer, because
 * that decides whether it describes an effect or builds one.
 */
#include "sampler/effects/fx.h"
#include "sampler/effects/fxhelpers.h"
#include "sampler/effects/vsrandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace {

// A bare effect to reach the base behaviour.
class FXBaseProbe : public FX
{
public:
    // Fills one slot directly, so a test can try kinds the constructor does not assign, such as 12
    // or -3.
    void setKind(int32_t index, FXParamKind kind, float value) { setSlot(index, kind, value); }
    // Counts calls of setParameter whatever their index, which tells a posted value that is merely
    // stored from one that has been applied.
    int32_t applied = 0;
    void setParameter(int32_t index, float value) override
    {
        FX::setParameter(index, value);
        ++applied;
    }
};

std::string fxBaseDisplay(const FX& fx, int32_t index)
{
    char text[kFXTextSize];
    fx.getParameterDisplay(index, text, sizeof text);
    return text;
}

std::string fxBaseName(const FX& fx, int32_t index)
{
    char text[kFXTextSize];
    fx.getParameterName(index, text, sizeof text);
    return text;
}

} // namespace

TEST(FXBase, ConstructionGivesTheFourDefaultSlots)
{
    FXBaseProbe fx;
    const FXParamKind kinds[kFXNumParams] = { 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0 };
    const float values[kFXNumParams] = { 0.5f, 0, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0 };
    for (int32_t i = 0; i < kFXNumParams; ++i) {
        EXPECT_EQ(fx.getKind(i), kinds[i]) << i;
        EXPECT_EQ(fx.getParameter(i), values[i]) << i;
    }
    EXPECT_EQ(fx.getSampleRate(), 44100.0f);
    EXPECT_EQ(fx.getDenormal(), 1e-8f);
    EXPECT_EQ(fxBaseName(fx, 1), "Sync");
    EXPECT_EQ(fxBaseDisplay(fx, 1), "OFF");
}

TEST(FXBase, KindsGiveTheirDefaultNamesAndDisplays)
{
    struct Case
    {
        FXParamKind kind;
        float value;
        const char* name;
        const char* display;
    };
    // Rate follows 20^(2v - 1) Hz and is shown as a period up to 1 Hz: 0.75 gives 20^0.5 = 4.47
    // Hz, 0 gives 1/20 Hz and so 20.00 s. Gain runs linearly from -18 to 18 dB. HF Damp shows the
    // complement, 0.75 as 25 %. Kinds without an entry fall back to an empty name and a plain
    // percentage.
    const Case cases[] = {
        { 0, 0.25f, "", "25 %" },
        { 1, 0.5f, "Mix", "50 %" },
        { 2, 0.5f, "Sync", "OFF" },
        { 2, 0.51f, "Sync", "ON" },
        { 3, 0.5f, "Rate", "1.00 s" },
        { 3, 1.0f, "Rate", "20.00 Hz" },
        { 3, 0.0f, "Rate", "20.00 s" },
        { 3, 0.75f, "Rate", "4.47 Hz" },
        { 4, 1.0f, "Depth", "100 %" },
        { 5, 0.5f, "Delay", "10.0 ms" },
        { 6, 0.0f, "Gain", "-18.0 dB" },
        { 6, 1.0f, "Gain", "18.0 dB" },
        { 7, 0.3f, "Feedback", "30 %" },
        { 8, 0.25f, "Phase", "90\xA1" },
        { 9, 0.75f, "HF Damp", "25 %" },
        { 12, 0.4f, "", "40 %" },
        { -3, 0.4f, "", "40 %" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " at " + std::to_string(c.value));
        FXBaseProbe fx;
        // Slot 5 has kind 0 after construction, so the texts below can come only from the kind set
        // here.
        fx.setKind(5, c.kind, c.value);
        EXPECT_EQ(fxBaseName(fx, 5), c.name);
        EXPECT_EQ(fxBaseDisplay(fx, 5), c.display);
    }
}

TEST(FXBase, StrayValuesAreStoredAsSetButShownWithinRange)
{
    FXBaseProbe fx;
    fx.setParameter(0, 1e30f);
    EXPECT_EQ(fx.getParameter(0), 1e30f);
    EXPECT_EQ(fxBaseDisplay(fx, 0), "100 %");
    fx.setParameter(0, std::nanf(""));
    // NaN compares unequal to itself, so EXPECT_EQ could not confirm that it was stored.
    EXPECT_TRUE(std::isnan(fx.getParameter(0)));
    EXPECT_EQ(fxBaseDisplay(fx, 0), "0 %");
    fx.setParameter(0, -4.0f);
    EXPECT_EQ(fxBaseDisplay(fx, 0), "0 %");
}

TEST(FXBase, IndicesOutsideTheSlotsAreIgnored)
{
    FXBaseProbe fx;
    fx.setParameter(12, 0.7f);
    fx.setParameter(-1, 0.7f);
    // The posting path needs its own range check: the index must be refused when posted or when
    // applied, not just in a direct setParameter.
    fx.postParameter(40, 0.7f);
    fx.applyPostedParameters();
    EXPECT_EQ(fx.getParameter(12), 0.0f);
    EXPECT_EQ(fx.getParameter(-1), 0.0f);
    EXPECT_EQ(fxBaseName(fx, 12), "");
    EXPECT_EQ(fxBaseDisplay(fx, -2), "");
    EXPECT_EQ(fx.getKind(99), 0);
}

TEST(FXBase, TextsNeverPassTheGivenSize)
{
    FXBaseProbe fx;
    char text[4];
    std::memset(text, 'x', sizeof text);
    // The size includes the terminator: 2 leaves room for "M" alone, and the untouched 'x' behind
    // it proves that nothing was written past the limit.
    fx.getParameterName(0, text, 2);
    EXPECT_STREQ(text, "M");
    EXPECT_EQ(text[2], 'x');
    fx.getParameterDisplay(3, text, 3);
    EXPECT_STREQ(text, "50");
}

TEST(FXBase, PostedParameterIsStoredAtOnceAndAppliedBeforeTheNextBlock)
{
    FXBaseProbe fx;
    fx.postParameter(3, 0.25f);
    // A second post to the same slot replaces the first. Slots 3 and 7 are then pending, so the
    // next process applies two values, not three.
    fx.postParameter(3, 0.75f);
    fx.postParameter(7, 0.5f);
    EXPECT_EQ(fx.getParameter(3), 0.75f);
    EXPECT_EQ(fx.applied, 0);
    float l = 0, r = 0;
    float* pair[2] = { &l, &r };
    fx.process(pair, 1, 0.0, nullptr);
    EXPECT_EQ(fx.applied, 2);
    // Nothing is pending any more, so the count must stay at 2; a flag left set would apply the
    // old values again in each block.
    fx.process(pair, 1, 0.0, nullptr);
    EXPECT_EQ(fx.applied, 2);
    EXPECT_EQ(fx.getParameter(3), 0.75f);
}

TEST(FXFactory, ListsEveryEffectInIdOrderWithNameAndCategory)
{
    struct Row
    {
        int32_t id;
        const char* name;
        int32_t category;
        bool built;
        // The effect's own short name where it differs from the menu's.
        const char* shortName = nullptr;
    };
    const Row rows[] = {
        { 1, "Hall Reverb", 0, true }, { 5, "Non-Linear Reverb", 0, true }, { 6, "Early Reflections", 0, true },
        { 10, "Delay", 1, true }, { 11, "Stereo Delay", 1, true }, { 12, "Long Delay", 1, true },
        { 13, "Tape Delay", 1, true }, { 20, "Chorus", 3, true }, { 23, "Ensemble", 3, true },
        { 30, "Flanger", 3, true }, { 40, "Phaser", 3, true }, { 50, "Pan / Tremolo", 3, true },
        { 51, "Stereo Width", 3, true }, { 55, "Rotary Speaker", 1, true, "Rotary" }, { 71, "Wah Pedal", 2, true },
        { 72, "TalkBox", 2, true }, { 80, "Shelf EQ", 2, true }, { 81, "Parametric EQ", 2, true },
        { 85, "Enhancer", 5, true }, { 90, "Limiter", 5, true }, { 91, "Compressor", 5, true },
        { 92, "Multiband", 5, true, "Multiband Comp" }, { 95, "Gate", 5, true }, { 100, "Distortion", 4, true },
        { 101, "Overdrive", 4, true }, { 102, "Bit Reduction", 4, true }, { 103, "Amp Simulator", 4, true },
        { 110, "Modulate L/R", 4, true, "Modulate L->R" },
    };
    std::set<int32_t> named;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        named.insert(row.id);
        char name[kFXTextSize] = "unchanged";
        int32_t category = -1;
        // With a name buffer the factory only describes: it fills name and category and returns
        // null even for a known id. A null name asks for the effect itself.
        EXPECT_EQ(createEffect(row.id, name, sizeof name, &category), nullptr);
        EXPECT_STREQ(name, row.name);
        EXPECT_EQ(category, row.category);

        // Reset so that the second call has to write the category again and cannot pass on the
        // value left by the first.
        category = -1;
        std::unique_ptr<FX> fx = createEffect(row.id, nullptr, 0, &category);
        EXPECT_EQ(category, row.category);
        EXPECT_EQ(fx != nullptr, row.built);
        if (fx) {
            char shortName[kFXTextSize];
            // Index -1 asks for the effect's own name, unlike other indices outside the slots,
            // which give an empty text.
            fx->getParameterName(-1, shortName, sizeof shortName);
            EXPECT_STREQ(shortName, row.shortName ? row.shortName : row.name);
        }
    }
    for (int32_t id = -2; id <= 112; ++id) {
        if (named.count(id))
            continue;
        SCOPED_TRACE(id);
        char name[kFXTextSize] = "unchanged";
        // Matches no category in the table, so a write for an unknown id would show.
        int32_t category = 77;
        EXPECT_EQ(createEffect(id, name, sizeof name, &category), nullptr);
        EXPECT_EQ(createEffect(id, nullptr, 0, &category), nullptr);
        EXPECT_STREQ(name, "unchanged");
        EXPECT_EQ(category, 77);
    }
}

TEST(FXNotes, NoteValuesAndNamesFollowTheTable)
{
    struct Case
    {
        float x;
        float factor;
        const char* text;
    };
    // The factor is the reciprocal of the note's length in quarters: 8/4 lasts eight, giving
    // 0.125. A triplet lasts two thirds, so 4/4T gives 1 / (4 * 2/3) = 0.375; a dotted note lasts
    // one and a half times, so 1/16D gives 1 / (0.25 * 1.5) = 2.667.
    const Case cases[] = {
        { 0.0f, 0.125f, "8/4" },       { 0.05f, 0.142857f, "7/4" },  { 0.3f, 0.375f, "4/4T" },
        { 0.5f, 1.0f, "1/4" },         { 0.67f, 2.6666667f, "1/16D" }, { 0.91f, 8.0f, "1/32" },
        { 0.957f, 16.0f, "1/64" },     { 1.0f, 16.0f, "1/64" },
        // Outside 0..1 the value is limited, NaN counting as 0.
        { -5.0f, 0.125f, "8/4" },      { 7.0f, 16.0f, "1/64" },       { std::nanf(""), 0.125f, "8/4" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_FLOAT_EQ(noteValue(c.x), c.factor);
        char text[kFXTextSize];
        noteName(text, sizeof text, c.x);
        EXPECT_STREQ(text, c.text);
    }
    char tiny[3];
    noteName(tiny, sizeof tiny, 0.67f);
    EXPECT_STREQ(tiny, "1/");
}

TEST(FXNotes, MidiNoteNames)
{
    struct Case
    {
        int32_t note;
        bool nameOnly;
        const char* text;
    };
    // The octave is the note divided by 12, rounded down, minus 2: 60 gives 5 - 2 = 3. Rounding
    // down matters below zero, where -1 becomes B of octave -3. From 128 the text is OFF unless
    // only the name is wanted: 128 % 12 = 8, G#.
    const Case cases[] = { { 60, false, "C3" }, { 61, false, "C#3" }, { 0, false, "C-2" }, { 127, false, "G8" },
                           { 128, false, "OFF" }, { 128, true, "G#" }, { 70, true, "A#" }, { -1, false, "B-3" } };
    for (const Case& c : cases) {
        char text[kFXTextSize];
        midiNoteName(text, sizeof text, c.note, c.nameOnly);
        EXPECT_STREQ(text, c.text) << c.note;
    }
}

TEST(VsRandom, SameSeedGivesTheSameSequenceWithinTheRanges)
{
    VsRandom a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 100000; ++i) {
        uint64_t x = a.next64();
        EXPECT_EQ(x, b.next64());
        differs |= x != c.next64();
        int32_t r = a.next();
        float u = a.unit(), p = a.bipolar();
        ASSERT_GE(r, 0);
        ASSERT_TRUE(u >= 0.0f && u < 1.0f);
        ASSERT_TRUE(p >= -1.0f && p < 1.0f);
        // Draws the same three values as a did, so that both generators stand at the same place
        // when next64 is compared again.
        b.next();
        b.unit();
        b.bipolar();
    }
    EXPECT_TRUE(differs);
}

TEST(VsRandom, SharedGeneratorIsSeedableAndSplitsIntoOwnGenerators)
{
    VsSharedRandom& shared = VsSharedRandom::instance();
    shared.seed(99);
    // The two draws happen in the order written, and the replay below must repeat it, since each
    // draw moves the shared state.
    float u1 = randomUnit(), p1 = randomBipolar();
    VsRandom own1 = shared.split();
    shared.seed(99);
    EXPECT_EQ(randomUnit(), u1);
    EXPECT_EQ(randomBipolar(), p1);
    // Split after the same seed and the same two draws as own1, so both must start alike. A draw
    // more or less before it would change the result.
    VsRandom own2 = shared.split();
    EXPECT_EQ(own1.next64(), own2.next64());
    // A split generator does not walk the shared one's sequence.
    shared.seed(99);
    VsRandom plain(99);
    EXPECT_EQ(shared.next64(), plain.next64());
}

TEST(FXHelpers, UnitLimitsAndFlush)
{
    EXPECT_EQ(fxUnit(0.3f), 0.3f);
    EXPECT_EQ(fxUnit(-0.1f), 0.0f);
    EXPECT_EQ(fxUnit(1e30f), 1.0f);
    EXPECT_EQ(fxUnit(std::nanf("")), 0.0f);
    EXPECT_EQ(fxUnit(-INFINITY), 0.0f);
    // The limit lies near 1e-8 on both sides of zero: 9e-9 becomes 0, while 1.1e-8 passes
    // unchanged.
    EXPECT_EQ(fxFlush(9e-9f), 0.0f);
    EXPECT_EQ(fxFlush(-9e-9f), 0.0f);
    EXPECT_EQ(fxFlush(1.1e-8f), 1.1e-8f);
    EXPECT_EQ(fxWrap(-1, 10), 9);
    EXPECT_EQ(fxWrap(25, 10), 5);
    // Steps an index down by one and wraps at 0, the direction in which the write position moves
    // in the tap test.
    EXPECT_EQ(fxDown(0, 10), 9);
}

TEST(FXHelpers, BufferGrowsOnlyAndKeepsItsGuard)
{
    FXBuffer b;
    ASSERT_TRUE(b.prepare(8, 1));
    float* first = b.get();
    for (int32_t i = 0; i < 8; ++i)
        b[i] = float(i + 1);
    // Copies the first element behind the last, so that reading between index 7 and 8 wraps
    // without a test: a quarter of the way from 8 to 1 is 6.25.
    b.copyGuard();
    EXPECT_EQ(b[8], 1.0f);
    EXPECT_FLOAT_EQ(b.readLinear(7, 0.25f), 8.0f + 0.25f * (1.0f - 8.0f));
    ASSERT_TRUE(b.prepare(4, 1));
    // A smaller size keeps the storage but clears it, including the guard at index 4; size() does
    // not count the guard.
    EXPECT_EQ(b.get(), first);
    EXPECT_EQ(b.size(), 4);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(b[i], 0.0f);
    ASSERT_TRUE(b.prepare(1000));
    EXPECT_EQ(b.size(), 1000);
}

TEST(FXHelpers, ControlCounterFiresFirstThenEveryPeriod)
{
    FXControlCounter counter(4);
    counter.reset();
    std::string fired;
    for (int i = 0; i < 10; ++i)
        fired += counter.tick() ? '1' : '0';
    EXPECT_EQ(fired, "1000100010");
}

TEST(FXHelpers, MovingTapReachesItsTargetInOnePeriod)
{
    const int32_t length = 100, period = 32;
    FXMovingTap tap;
    int32_t write = 50;
    tap.position = 60; // 10 behind
    // The delay must grow by 4.5 in 32 samples while the write position falls by 32, so the tap
    // falls by 27.5: from 60 to 32.5, with write then at 18, which is 14.5 behind.
    tap.aim(14.5f, write, length, period);
    for (int i = 0; i < period; ++i) {
        tap.step(length);
        write = fxDown(write, length);
    }
    // Either position may have wrapped at 0, so the difference can be negative and is brought back
    // into the line's length before the fraction is added.
    float delay = float(fxWrap(int64_t(tap.position) - write, length)) + tap.fraction;
    EXPECT_NEAR(delay, 14.5f, 1e-4f);
    // A target further than one period can reach holds the tap still.
    tap.aim(delay + 2.0f * period, write, length, period);
    EXPECT_EQ(tap.speed, 0.0f);
}

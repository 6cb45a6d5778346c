/*
 * Checks how envelopes turn raw levels and times of several source formats into levels from 0 to 1
 * and seconds, and how stages are stored and read back. A stage holds its starting level; addStage
 * takes that level directly, while addStageTo takes the level to reach, which becomes the start of
 * the following stage. An envelope holds seven stages plus one final level in slot 7. Further
 * tests cover shapes, similarity, key scales and the copying of modulation sources.
 */
#include "sampler/import/model/usfenv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(UsfEnv, SoundFontAttackBelowTenMillisecondsIsNone)
{
    UsfEnv env(kUsfEnvSoundFont, 0);
    // The answer is the stage count, so the stage is kept and only its time becomes 0. Raw times
    // are milliseconds here: 5 gives 0, 20 gives 0.02 s.
    EXPECT_EQ(env.addStage(kUsfStageAttack, 0, 5), 1);
    EXPECT_FLOAT_EQ(env.getTime(0), 0.0f);
    UsfEnv other(kUsfEnvSoundFont, 0);
    other.addStage(kUsfStageAttack, 0, 20);
    EXPECT_FLOAT_EQ(other.getTime(0), 0.02f);
}

TEST(UsfEnv, LevelConversionsLimitToOne)
{
    struct Case
    {
        int32_t scheme;
        double raw;
        double expected;
        double tolerance;
    };
    // Results stay within 0 to 1: 250 percent gives 1, -3 gives 0, and NaN gives 0 as well. The
    // pair 89.99 and 90 pins a jump in the curve from about 0.40 to 0.545. A tolerance of 0 asks
    // for the exact value.
    const Case cases[] = {
        { kUsfEnvAkai, 99, 1.0, 0 },
        { kUsfEnvAkai, 0, 0.00112, 1e-6 },
        { kUsfEnvEmu3, 127, 1.0, 1e-6 },
        { kUsfEnvEmu3, 89.99, 0.40, 0.01 },
        { kUsfEnvEmu3, 90, 0.545, 0.01 },
        { kUsfEnvKurzweil, 50, 0.5, 1e-6 },
        { kUsfEnvKurzweil, 250, 1.0, 0 },
        { kUsfEnvSoundFont, -3, 0.0, 0 },
        { 18, 63, 1.0, 1e-6 },
        { kUsfEnvSoundFont, std::nan(""), 0.0, 0 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(UsfEnv::convertLevel(c.scheme, c.raw), c.expected, c.tolerance) << c.scheme << " " << c.raw;
}

TEST(UsfEnv, TimeConversionsFollowTheSchemeAndStageType)
{
    struct Case
    {
        int32_t scheme;
        int32_t type;
        double raw;
        int32_t extra;
        bool first;
        double expected;
    };
    // The stage type can change the formula within one scheme: an Akai hold of 250 is plain
    // milliseconds, while a release of 20 follows a power curve to about 0.0104 s. Raw 400 ends at
    // the same 21 s as 255, 247.5 lies between two whole steps, and a negative time gives 0.
    const Case cases[] = {
        { kUsfEnvAkai, kUsfStageDecay, 0, 0, false, 0.0 },
        { kUsfEnvAkai, kUsfStageHold, 250, 0, false, 0.25 },
        { kUsfEnvAkai, kUsfStageRelease, 20, 0, false, (std::pow(10.0, 0.9) * 1.5 - 1.5) / 1000 },
        { 2, kUsfStageRelease, 20, 0, false, (std::pow(10.0, 1.24) * 1.5 - 1.5) / 1000 },
        { kUsfEnvKurzweil, kUsfStageAttack, 30, 0, true, 0.54 },
        { kUsfEnvKurzweil, kUsfStageDecay, 255, 0, false, 21.0 },
        { kUsfEnvKurzweil, kUsfStageDecay, 400, 0, false, 21.0 },
        { kUsfEnvKurzweil, kUsfStageDecay, 247.5, 0, true, 38.5 },
        { kUsfEnvEmu4, kUsfStageRelease, 35, 0, false, 7.0 / 30 },
        { kUsfEnvKontakt, kUsfStageHold, 1500, 0, false, 1.5 },
        { kUsfEnvGiga, kUsfStageDecay, 100, 0, false, 60.0 },
        { 20, kUsfStageAttack, 0, 1, false, 1.0 / 60000 },
        { 20, kUsfStageAttack, 0, 0, false, 1.0 / 6000000 },
        { kUsfEnvExs, kUsfStageDecay, -1, 0, false, 0.0 },
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(UsfEnv::convertTime(c.scheme, c.type, c.raw, c.extra, c.first), c.expected, 1e-6)
            << c.scheme << " " << c.type << " " << c.raw;
    }
}

TEST(UsfEnv, KurzweilFirstStageReadsTheLongTableLaterStagesTheShort)
{
    UsfEnv env(kUsfEnvKurzweil, 0);
    // No flag is passed here: the envelope itself has to notice that this is its first stage. Raw
    // 30 gives 0.54 s, and 255 in the second stage gives 21 s.
    env.addStage(kUsfStageAttack, 100, 30);
    env.addStage(kUsfStageDecay, 50, 255);
    EXPECT_NEAR(env.getTime(0), 0.54, 1e-6);
    EXPECT_NEAR(env.getTime(1), 21.0, 1e-6);
    EXPECT_NEAR(env.getLevel(0), 1.0, 1e-6);
    EXPECT_NEAR(env.getLevel(1), 0.5, 1e-6);
}

TEST(UsfEnv, AnEighthStageChangesNothing)
{
    UsfEnv env(kUsfEnvGiga, 0);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(env.addStage(kUsfStageDecay, 1.0 - i * 0.1, 1), i + 1);
    // A full envelope answers its unchanged count of 7 instead of an error, so a caller sees the
    // refusal only by comparing counts.
    EXPECT_EQ(env.addStage(kUsfStageRelease, 0.2, 2), 7);
    EXPECT_EQ(env.getStageCount(), 7);
    EXPECT_EQ(env.getStageType(6), kUsfStageDecay);
    EXPECT_EQ(env.addStageTo(kUsfStageRelease, 2, 0, 0), 7);
    // The refused addStageTo must not touch the final level either.
    EXPECT_FLOAT_EQ(env.getLevel(7), 0.0f);
}

TEST(UsfEnv, ARepeatedInstantStageIsDropped)
{
    UsfEnv env(kUsfEnvGiga, 0);
    env.addStage(kUsfStageDecay, 0.5, 0.0005);
    // Type and level equal those of the stage before, whose time is only 0.0005, so the count
    // stays 1 although the new time is 1. Level 0.4 differs and makes a second stage.
    EXPECT_EQ(env.addStage(kUsfStageDecay, 0.5, 1), 1);
    EXPECT_EQ(env.addStage(kUsfStageDecay, 0.4, 1), 2);

    UsfEnv to(kUsfEnvGiga, 0);
    to.addStageTo(kUsfStageAttack, 0.5, 1.0, 0);
    to.addStageTo(kUsfStageDecay, 0.5, 0.5, 0);
    // Same type, ends where it starts, no length: nothing to add.
    EXPECT_EQ(to.addStageTo(kUsfStageDecay, 0.0, 0.5, 0), 2);
    EXPECT_EQ(to.addStageTo(kUsfStageRelease, 1.0, 0.0, 0), 3);
    // Targets 1.0, 0.5 and 0.0 appear one slot later, as the level where the next stage starts;
    // slot 0 keeps the initial 0.
    EXPECT_FLOAT_EQ(to.getLevel(0), 0.0f);
    EXPECT_FLOAT_EQ(to.getLevel(1), 1.0f);
    EXPECT_FLOAT_EQ(to.getLevel(2), 0.5f);
    EXPECT_FLOAT_EQ(to.getLevel(3), 0.0f);
}

TEST(UsfEnv, SeventhStageTargetIsTheFinalLevel)
{
    UsfEnv env(kUsfEnvGiga, 0);
    for (int i = 0; i < 7; ++i)
        env.addStageTo(kUsfStageDecay, 1, 0.9 - i * 0.1, 0);
    // The sixth target, 0.9 - 0.5 = 0.4, is where stage 6 starts; the seventh, 0.3, has no stage
    // after it and lands in slot 7.
    EXPECT_NEAR(env.getLevel(6), 0.4, 1e-6);
    EXPECT_NEAR(env.getLevel(7), 0.3, 1e-6);
}

TEST(UsfEnv, ShapeLettersScanForwardByStageType)
{
    auto shape = [](const std::vector<int32_t>& types, const char* letters) {
        UsfEnv env(kUsfEnvGiga, 0);
        // Stage i gets level 0.1 * (i + 1) and time 0.5 * (i + 1), so each resulting pair shows
        // which stage it came from.
        for (size_t i = 0; i < types.size(); ++i)
            env.addStage(types[i], 0.1 * double(i + 1), 0.5 * double(i + 1));
        float levels[8] = {};
        float times[8] = {};
        int32_t n = env.getShape(letters, levels, times);
        std::vector<std::pair<float, float>> out;
        for (int32_t i = 0; i < n; ++i)
            out.emplace_back(levels[i], times[i]);
        return out;
    };
    using P = std::vector<std::pair<float, float>>;
    // delay, attack, hold, decay, release: H comes after D and finds nothing.
    EXPECT_EQ(shape({ 0, 1, 2, 3, 4 }, "ADHR"), (P { { 0.2f, 1.0f }, { 0.4f, 2.0f }, { 0.4f, 0.0f }, { 0.5f, 2.5f } }));
    // H finds no hold after the decay, so it repeats the decay's level 0.2 with time 0, and R
    // still finds its release.
    EXPECT_EQ(shape({ 1, 3, 4 }, "ADHR"), (P { { 0.1f, 0.5f }, { 0.2f, 1.0f }, { 0.2f, 0.0f }, { 0.3f, 1.5f } }));
    // A leading delay, and two decays in a row that count as one.
    EXPECT_EQ(shape({ 0, 1, 3, 3, 4 }, "WADR"),
              (P { { 0.1f, 0.5f }, { 0.2f, 1.0f }, { 0.3f, 1.5f + 2.0f }, { 0.5f, 2.5f } }));
    // The unknown letter adds no entry. R finds no release and repeats the level of the last
    // match, 0.1 from the attack, not that of the decay passed over.
    EXPECT_EQ(shape({ 1, 3 }, "AxR"), (P { { 0.1f, 0.5f }, { 0.1f, 0.0f } }));
    EXPECT_EQ(shape({}, "WR"), (P { { 0.0f, 0.0f }, { 0.0f, 0.0f } }));
}

TEST(UsfEnv, SustainStageIsTheFirstReleaseElseTheLast)
{
    UsfEnv adr(kUsfEnvGiga, 0);
    adr.addStage(kUsfStageAttack, 0, 1);
    adr.addStage(kUsfStageDecay, 1, 1);
    // Without a release the last stage counts, index 1; once a release is added, its own index 2
    // is answered.
    EXPECT_EQ(adr.getSustainStage(), 1);
    adr.addStage(kUsfStageRelease, 0.5, 1);
    EXPECT_EQ(adr.getSustainStage(), 2);
    EXPECT_FLOAT_EQ(adr.getTimeOfType(kUsfStageHold), 0.0f);
    // A missing type answers full level but no time.
    EXPECT_FLOAT_EQ(adr.getLevelOfType(kUsfStageHold), 1.0f);
    EXPECT_FLOAT_EQ(adr.getLevelOfType(kUsfStageRelease), 0.5f);
    UsfEnv none(kUsfEnvGiga, 0);
    EXPECT_EQ(none.getSustainStage(), -1);
}

TEST(UsfEnv, SimilarityComparesLogTimesAndFourthPowerLevels)
{
    UsfEnv a(kUsfEnvGiga, 0);
    UsfEnv b(kUsfEnvGiga, 0);
    a.addStage(kUsfStageAttack, 0.5, 1.0);
    b.addStage(kUsfStageAttack, 0.5, 1.1);
    // Times 1.0 and 1.1 pass at 0.05 and fail at 0.01. A different number of stages fails below
    // even with a tolerance of 1.0.
    EXPECT_TRUE(a.isSimilar(b, 0.05));
    EXPECT_FALSE(a.isSimilar(b, 0.01));
    b.addStage(kUsfStageRelease, 0, 1);
    EXPECT_FALSE(a.isSimilar(b, 1.0));
}

TEST(UsfEnv, KeyScalesNeedAPositiveAmountAndASource)
{
    UsfEnv env(kUsfEnvGiga, 0);
    env.addKeyScale(kUsfCtlVelocity, 1, 0.5);
    env.addKeyScale(0xFFFF, 1, 0.5);
    env.addKeyScale(kUsfCtlKeyNumber, 1, 0.0);
    // Only the first call counts: 0xFFFF stands for no source, and an amount of 0 has no effect.
    EXPECT_EQ(env.getKeyScaleCount(), 1);
    for (int i = 0; i < 10; ++i)
        env.addKeyScale(kUsfCtlKeyNumber, 2, 1.0);
    // Of the ten further scales five find room, since an envelope holds six.
    EXPECT_EQ(env.getKeyScaleCount(), 6);

    // Starts with another scheme, another kind and a stage, so the checks show that copyFrom
    // replaces what was there and does not add to it.
    UsfEnv copy(kUsfEnvAkai, 1);
    copy.addStage(kUsfStageAttack, 0, 0);
    copy.copyFrom(env);
    EXPECT_EQ(copy.getKeyScaleCount(), 6);
    EXPECT_EQ(copy.getKind(), 0);
    EXPECT_EQ(copy.getStageCount(), 0);
    copy.setOutputScheme(3);
    copy.reset();
    EXPECT_EQ(copy.getKeyScaleCount(), 0);
    EXPECT_EQ(copy.getOutputScheme(), 0);
    // reset clears the scales and the output scheme but keeps the scheme, here the one taken over
    // by copyFrom.
    EXPECT_EQ(copy.getScheme(), kUsfEnvGiga);
}

TEST(UsfLfoAndMod, DefaultsAndCopies)
{
    UsfLfo lfo;
    EXPECT_FLOAT_EQ(lfo.getRate(), 3.0f);
    EXPECT_EQ(lfo.getWaveform(), 1);
    lfo.setRate(0.25f, true);
    lfo.setKeyTrigger(true);
    UsfLfo other;
    other.copyFrom(lfo);
    EXPECT_TRUE(other.isSync());
    EXPECT_TRUE(other.isKeyTrigger());
    EXPECT_FLOAT_EQ(other.getRate(), 0.25f);

    UsfMod mod(1, 2);
    // -1 means that no controller is set.
    EXPECT_EQ(mod.getController(), -1);
    mod.setController(kUsfCtlModWheel);
    mod.setControllerAmount(0.5f);
    UsfMod copy(0, 0);
    copy.copyFrom(mod);
    EXPECT_EQ(copy.getSource(), 1);
    EXPECT_EQ(copy.getDestination(), 2);
    EXPECT_EQ(copy.getController(), 1);
}

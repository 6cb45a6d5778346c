/*
 * Checks the ADSR envelope's time curve and tables, its player's phases, and the recent-value list
 * with its pitch helpers. The player test needs an envelope set before start, then pulls blocks
 * until the state changes.
 */
#include "sampler/voicedata/adsr.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ADSR, TimeCurveAndTables)
{
    ADSR env(64, 44100.0);
    EXPECT_FLOAT_EQ(env.timeCurve(1.0f), 10.0f);
    EXPECT_EQ(env.timeCurve(0.0005f), 0.0f);
    EXPECT_NEAR(ADSR::riseAt(0), 0.0f, 1e-6);
    EXPECT_NEAR(ADSR::riseAt(4095), 1.0f, 1e-4);
    // An index past the last entry gives the last entry's value.
    EXPECT_EQ(ADSR::riseAt(4096), ADSR::riseAt(4095));
    // Defaults: no attack; decay and release from knob 0.2.
    EXPECT_EQ(env.getAttackSamples(), 0);
    int32_t expected = int32_t(double(env.timeCurve(0.2f)) * 44100.0);
    EXPECT_EQ(env.getDecaySamples(), expected);
    EXPECT_EQ(env.getReleaseSamples(), expected);
}

TEST(ADSR, PlayerRunsThroughItsPhases)
{
    ADSR env(256, 1000.0);
    env.setBlockSize(256);
    env.setAttack(0.5f);
    env.setSustain(0.5f);
    ADSRProcessor p;
    // Without an envelope process returns false, even with null outputs.
    EXPECT_FALSE(p.process(nullptr, nullptr, 64, true));
    p.setEnvelope(&env);
    p.start();
    float* buf = nullptr;
    double level = 0;
    // Caps the loops, so a phase that never ends fails the state check instead of hanging the
    // test.
    int32_t guard = 0;
    while (p.getState() == ADSRProcessor::kAttackDecay && guard++ < 10000) p.process(&buf, &level, 256, true);
    EXPECT_EQ(p.getState(), ADSRProcessor::kSustain);
    p.process(&buf, &level, 16, true);
    EXPECT_NEAR(level, 0.5, 1e-6);
    EXPECT_FLOAT_EQ(buf[3], 0.5f);
    p.release(false);
    guard = 0;
    while (p.getState() == ADSRProcessor::kRelease && guard++ < 10000) p.process(&buf, &level, 256, true);
    EXPECT_EQ(p.getState(), ADSRProcessor::kOff);
}

TEST(ADSR, RecentListMovesTheHeadToTheEnd)
{
    VsRecentNodePool pool;
    VsRecentList list(&pool);
    EXPECT_EQ(list.setValue(1, 10.0), -1);
    ASSERT_TRUE(list.addNode());
    EXPECT_EQ(list.setValue(2, 20.0), 1); // the head (id 1) takes it and moves last
    // The head is now the added node, which still holds its initial value.
    EXPECT_EQ(list.getHead()->value, 4800.0);
    EXPECT_EQ(list.setValue(3, 30.0), -1);
    EXPECT_EQ(list.getHead()->id, 2);
    EXPECT_NEAR(noteFrequency(0.0), 8.1757982601, 1e-12);
    // The argument counts octaves: key 69 is 5.75 octaves above 8.1757982601 Hz.
    EXPECT_NEAR(noteFrequency(69.0 / 12.0), 440.0, 1e-4); // the constant has ten decimals
    EXPECT_GT(vsCurveTable(-1.0)[10], vsCurveTable(1.0)[10]);
}

/*
 * Recomputes the first noise samples from the seed, checks the range and mean of the white table,
 * and follows a reader through its back-and-forth walk. Comparisons with table entries are exact,
 * so a change to the seed, scaling or filter arithmetic shows up here.
 */
#include "sampler/effects/vsnoisetables.h"
#include "sampler/effects/vsrandom.h"

#include <gtest/gtest.h>

#include <vector>

TEST(VsNoiseTables, FirstSamplesComeFromTheSeededGeneratorAndTheOnePoleFilter)
{
    VsNoiseReader reader;
    VsRandom random(VsNoiseTables::kSeed);
    double r0 = double(random.next());
    double r1 = double(random.next());
    // About 2 / (2^31 - 1), so draws from 0 to 2^31 - 1 map onto -1 to 1.
    const double scale = 1.0 / 1073741824.0 + 1.0 / 2305843009213693952.0;
    const float w0 = float(r0 * scale - 1.0);
    const float w1 = float(r1 * scale - 1.0);
    EXPECT_EQ(VsNoiseTables::white()[0], w0);
    EXPECT_EQ(VsNoiseTables::white()[1], w1);
    // The filter starts from 0, so its first output has no feedback term.
    EXPECT_EQ(VsNoiseTables::filtered()[0], 0.45f * w0);
    EXPECT_EQ(VsNoiseTables::filtered()[1], 0.75f * (0.45f * w0) + 0.45f * w1);
}

TEST(VsNoiseTables, WhiteTableSpansMinusOneToOneWithMeanNearZero)
{
    const float* w = VsNoiseTables::white();
    double sum = 0;
    float lo = 1, hi = -1;
    for (int32_t i = 0; i < VsNoiseTables::kSize; ++i) {
        ASSERT_GE(w[i], -1.0f);
        // Holds for this seed's draws; a draw of 2^31 - 1 would scale to 1.
        ASSERT_LT(w[i], 1.0f);
        sum += w[i];
        lo = std::min(lo, w[i]);
        hi = std::max(hi, w[i]);
    }
    // The mean of 16384 uniform samples has a standard deviation near 0.0045, so 0.03 is a wide
    // margin.
    EXPECT_NEAR(sum / VsNoiseTables::kSize, 0.0, 0.03);
    EXPECT_LT(lo, -0.99f);
    EXPECT_GT(hi, 0.99f);
}

TEST(VsNoiseReader, WalksDownThenUpThenDownAgainAndASecondReaderLeavesTheTablesAlone)
{
    VsNoiseReader reader;
    std::vector<float> before(VsNoiseTables::white(), VsNoiseTables::white() + VsNoiseTables::kSize);
    VsNoiseReader second;
    second.setFiltered(true);
    EXPECT_EQ(second.getTable(), VsNoiseTables::filtered());
    EXPECT_EQ(reader.getTable(), VsNoiseTables::white());
    EXPECT_EQ(std::vector<float>(VsNoiseTables::white(), VsNoiseTables::white() + VsNoiseTables::kSize), before);

    const float* w = VsNoiseTables::white();
    const int32_t n = VsNoiseTables::kSize;
    for (int32_t i = n - 1; i >= 0; --i) ASSERT_EQ(reader.next(), w[i]) << i;
    EXPECT_TRUE(reader.isReversed());
    // The turn repeats the end sample: w[0] is read last going down and first going up, and w[n -
    // 1] likewise at the other end.
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(reader.next(), w[i]) << i;
    EXPECT_FALSE(reader.isReversed());
    EXPECT_EQ(reader.next(), w[n - 1]);
}

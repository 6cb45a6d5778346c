/*
 * Checks bit for bit that the interpolation routines agree across their forms: one sample at a
 * time or four lanes at once, summed in double or single precision, with constants spread per use
 * or prepared beforehand. Both tests draw windows from vsGridWindow, either exact 16-bit values or
 * values nudged off that grid, and compare results through vsGridSame. The first takes the double
 * sum as its reference and also counts where single precision departs from it off the grid. The
 * second compares the two ways of passing constants, then both against the one-sample routine.
 */
#include "sampler/kernels/vskernelframe.h"
#include "sampler/kernels/vskernelstages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Compares bits because == would accept 0.0 against -0.0 and would reject a NaN against an
// identical one.
bool vsGridSame(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// A window of 131 frames of 16-bit values, the extremes among them.
std::vector<float> vsGridWindow(std::mt19937& random, bool onGrid)
{
    // Positions start at 126 at the latest, which leaves five values from there to the end for the
    // interpolation to read.
    std::vector<float> w(131);
    for (size_t k = 0; k < w.size(); ++k) {
        const int32_t n = int32_t(random() % 65536u) - 32768;
        // Dividing by 32768 is exact in a float, so the first form lies on the 16-bit grid. The
        // other adds up to about 0.0001, some three grid steps, which generally lands between
        // them.
        w[k] = onGrid ? float(n) / 32768.0f : float(n) / 32768.0f + float(random() % 1000u) * 1.0e-7f;
    }
    // Four neighbours alternate between the lowest and highest value, giving the steepest swings a
    // 16-bit window can hold.
    w[5] = -1.0f;
    w[6] = 32767.0f / 32768.0f;
    w[7] = -1.0f;
    w[8] = 32767.0f / 32768.0f;
    return w;
}

} // namespace

// Catmull-Rom sums in single precision on a window of 16-bit samples: every
// partial sum is exact there, so the sample and four-lane forms give the
// bits of the double sums; off the grid they would not.
TEST(VsKernelGrid, CatmullRomInSinglePrecisionOnSixteenBitWindowsIsTheDoubleSum)
{
    std::mt19937 random(108u);
    int32_t differOffGrid = 0;
    for (int32_t round = 0; round < 400; ++round) {
        const bool onGrid = round % 4 != 3;
        const std::vector<float> w = vsGridWindow(random, onGrid);
        const float guard = round % 2 ? 1e-9f : -1e-9f;
        for (int32_t s = 0; s < 32; ++s) {
            float at[4];
            // A whole part up to 126 takes 7 bits and the fraction 16, which fit a float's 24. The
            // position is exact, and so is t after the whole part is subtracted.
            for (float& p : at)
                p = float(random() % 127u) + float(random() % 65536u) / 65536.0f;
            // Makes sure every round hits the run of extremes at its first value, with a fraction
            // of exactly 0.
            if (s == 0)
                at[0] = 5.0f;
            const VsStageFloat4 pos {at[0], at[1], at[2], at[3]};
            const VsStageFloat4 wide = vsStageInterpolateMono4<2, 128>(w.data(), pos, guard);
            const VsStageFloat4 narrow = vsStageInterpolateMono4<2, 128, true>(w.data(), pos, guard);
            for (int32_t lane = 0; lane < 4; ++lane) {
                const int32_t i = int32_t(at[lane]);
                const float t = at[lane] - float(i);
                const float sum = vsKernelInterpolate<2>(w.data() + i, 1, t, guard);
                const float single = vsKernelInterpolate<2, true>(w.data() + i, 1, t, guard);
                // The four-lane double form must match on every window; only the single-precision
                // forms depend on the grid.
                ASSERT_TRUE(vsGridSame(wide[lane], sum)) << round;
                if (onGrid) {
                    ASSERT_TRUE(vsGridSame(single, sum)) << round << " " << at[lane] << ": " << single << " " << sum;
                    ASSERT_TRUE(vsGridSame(narrow[lane], sum)) << round << " lane " << lane;
                } else {
                    differOffGrid += vsGridSame(single, sum) ? 0 : 1;
                }
            }
        }
    }
    // If no sum differed off the grid, the test could not tell the two precisions apart and its
    // on-grid equality would prove little.
    EXPECT_GT(differOffGrid, 0);
}

// The splats a kernel builds once and passes in give, at every quality, on
// and off the grid, the bits of the forms that splat the constants and the
// guard at each use.
TEST(VsKernelGrid, SplatsPassedInGiveTheBitsOfSplatsAtEachUse)
{
#if defined(BRISEL_FUSED_ARITHMETIC)
    // A fused multiply-add rounds once instead of twice, so two forms fused in different places
    // may differ in their last bits.
    GTEST_SKIP() << "this build fuses multiplies and adds wherever the compiler finds them";
#endif
    std::mt19937 random(6108u);
    for (int32_t round = 0; round < 200; ++round) {
        const bool onGrid = round % 2 == 0;
        const std::vector<float> w = vsGridWindow(random, onGrid);
        // Cycles through no guard, a positive one and a negative one. As the grid alternates every
        // round, six rounds cover each guard both on and off it.
        const float guard = round % 3 == 0 ? 0.0f : (round % 3 == 1 ? 1e-9f : -1e-9f);
        const VsStageSplats splats = vsStageSplats(guard);
        for (int32_t s = 0; s < 16; ++s) {
            int32_t i[4];
            float t[4];
            for (int32_t lane = 0; lane < 4; ++lane) {
                i[lane] = int32_t(random() % 127u);
                t[lane] = float(random() % 65536u) / 65536.0f;
            }
            const float* w0 = w.data() + i[0];
            const float* w1 = w.data() + i[1];
            const float* w2 = w.data() + i[2];
            const float* w3 = w.data() + i[3];
            const VsStageFloat4 f {t[0], t[1], t[2], t[3]};
            // The first index is the form: 0 to 2 are the interpolation qualities, and 3 is
            // quality 2 summed in single precision. The second is 0 for the plain guard and 1 for
            // the prepared splats.
            const VsStageFloat4 pairs[4][2] = {
                {vsStageInterpolateRows4<0>(w0, w1, w2, w3, f, guard),
                    vsStageInterpolateRows4<0>(w0, w1, w2, w3, f, splats)},
                {vsStageInterpolateRows4<1>(w0, w1, w2, w3, f, guard),
                    vsStageInterpolateRows4<1>(w0, w1, w2, w3, f, splats)},
                {vsStageInterpolateRows4<2>(w0, w1, w2, w3, f, guard),
                    vsStageInterpolateRows4<2>(w0, w1, w2, w3, f, splats)},
                {vsStageInterpolateRows4<2, true>(w0, w1, w2, w3, f, guard),
                    vsStageInterpolateRows4<2, true>(w0, w1, w2, w3, f, splats)},
            };
            for (int32_t form = 0; form < 4; ++form) {
                for (int32_t lane = 0; lane < 4; ++lane) {
                    ASSERT_TRUE(vsGridSame(pairs[form][0][lane], pairs[form][1][lane]))
                        << "round " << round << " form " << form << " lane " << lane;
                    // And the sample loop's sums, lane for lane.
                    const float* rows[4] = {w0, w1, w2, w3};
                    const float one = form == 0 ? vsKernelInterpolate<0>(rows[lane], 1, t[lane], guard)
                                      : form == 1 ? vsKernelInterpolate<1>(rows[lane], 1, t[lane], guard)
                                      : form == 2 || !onGrid
                                          ? vsKernelInterpolate<2>(rows[lane], 1, t[lane], guard)
                                          : vsKernelInterpolate<2, true>(rows[lane], 1, t[lane], guard);
                    // Off the grid form 3 is skipped, because there the value above comes from the
                    // double sum, which single precision need not reproduce.
                    if (form < 3 || onGrid) {
                        ASSERT_TRUE(vsGridSame(pairs[form][1][lane], one)) << "round " << round << " form " << form;
                    }
                }
            }
        }
    }
}

// What the filter, dynamics and distortion effects share, over all of them.
#include "sampler/effects/fx.h"
#include "sampler/effects/fxdistortion.h"
#include "sampler/effects/tests/fxtesthelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Tells the shared tests where an effect departs from the rest, so that one loop can serve them
// all.
struct FXCommonMoreEffect
{
    int32_t id;
    // Slot 0 is a Mix whose 0 leaves the buffers alone.
    bool mixInSlotZero;
    // Adds the alternating offset into its filters (at 44.1 kHz).
    bool usesDenormal;
};

const FXCommonMoreEffect fxCommonMoreEffects[] = {
    { 71, true, true },    { 72, false, true },   { 80, false, true },   { 81, false, true },  { 85, false, true },
    { 90, false, false },  { 91, false, false },  { 92, false, true },   { 95, false, false }, { 100, true, true },
    { 101, true, false },  { 102, true, false },  { 103, true, true },
};

// Returns the menu name for failure traces. Nothing is built, because a name buffer is passed. The
// id must be one the factory knows: for others it leaves the buffer unwritten.
std::string fxCommonMoreName(int32_t id)
{
    char name[kFXTextSize];
    createEffect(id, name, sizeof name, nullptr);
    return name;
}

// Compares bits, not values, so 0 and -0 count as different. Both signals must have the same
// length, as only that of a is used.
bool fxCommonMoreSame(const FXTestSignal& a, const FXTestSignal& b)
{
    return std::memcmp(a.left.data(), b.left.data(), a.size() * sizeof(float)) == 0 &&
           std::memcmp(a.right.data(), b.right.data(), a.size() * sizeof(float)) == 0;
}

} // namespace

TEST(FXCommonMore, BeforeTheFirstRateTheAudioPassesUnchanged)
{
    for (const FXCommonMoreEffect& e : fxCommonMoreEffects) {
        SCOPED_TRACE(fxCommonMoreName(e.id));
        std::unique_ptr<FX> fx = createEffect(e.id, nullptr, 0, nullptr);
        FXTestSignal s = FXTestSignal::impulseAndBurst(4000, 2);
        const FXTestSignal original = s;
        fxTestRender(*fx, s, 256);
        // Neither NaN nor 0 may count as a first rate; the second render has to pass the audio
        // through just as the first did.
        fx->setSampleRate(NAN);
        fx->setSampleRate(0.0f);
        fxTestRender(*fx, s, 256);
        EXPECT_TRUE(fxCommonMoreSame(s, original));
    }
}

TEST(FXCommonMore, MixZeroLeavesTheAudioBitIdentical)
{
    for (const FXCommonMoreEffect& e : fxCommonMoreEffects) {
        if (!e.mixInSlotZero)
            continue;
        SCOPED_TRACE(fxCommonMoreName(e.id));
        std::unique_ptr<FX> fx = createEffect(e.id, nullptr, 0, nullptr);
        fx->setSampleRate(48000.0f);
        // The second argument is the tempo in beats per sample: 120 / (60 * 48000) = 1/24000.
        fx->setTempo(120.0f, 120.0f / (60.0f * 48000.0f));
        for (int32_t i = 1; i < kFXNumParams; ++i)
            fx->setParameter(i, 0.8f);
        // The other slots are set well away from 0 first, so only Mix can be what keeps the audio
        // unchanged.
        fx->setParameter(0, 0.0f);
        FXTestSignal s = FXTestSignal::impulseAndBurst(20000, 17);
        for (size_t i = 0; i < s.size(); ++i)
            s.left[i] += 0.01f;
        const FXTestSignal original = s;
        fxTestRender(*fx, s, 333);
        EXPECT_TRUE(fxCommonMoreSame(s, original));
        // The waveshapers do nothing at all with Mix 0.
        if (e.id >= 100) {
            // 20000 samples in blocks of 333 make 61 blocks. An odd number of sign changes would
            // leave -1e-8, so the positive value shows that none took place.
            EXPECT_EQ(fx->getDenormal(), 1e-8f);
        }
    }
}

TEST(FXCommonMore, TheDenormalOffsetAlternatesInTheEffectsThatUseIt)
{
    for (const FXCommonMoreEffect& e : fxCommonMoreEffects) {
        SCOPED_TRACE(fxCommonMoreName(e.id));
        std::unique_ptr<FX> fx = createEffect(e.id, nullptr, 0, nullptr);
        fx->setSampleRate(44100.0f);
        // Three blocks, because the sign changes once per block: an even number would end at +1e-8
        // again and look like no change.
        FXTestSignal s(64 * 3);
        fxTestRender(*fx, s, 64);
        EXPECT_EQ(fx->getDenormal(), e.usesDenormal ? -1e-8f : 1e-8f);
    }
}

TEST(FXCommonMore, StrayParameterValuesKeepTheOutputFinite)
{
    const float stray[] = { NAN, 1e30f, -1e30f, INFINITY, -INFINITY, 2.0f, -0.5f };
    for (const FXCommonMoreEffect& e : fxCommonMoreEffects) {
        SCOPED_TRACE(fxCommonMoreName(e.id));
        for (float v : stray) {
            std::unique_ptr<FX> fx = createEffect(e.id, nullptr, 0, nullptr);
            // Set before the rate, so the first calculation that depends on the rate already meets
            // the stray values.
            for (int32_t i = 0; i < kFXNumParams; ++i)
                fx->setParameter(i, v);
            fx->setSampleRate(44100.0f);
            fx->setTempo(120.0f, 120.0f / (60.0f * 44100.0f));
            FXTestSignal s = FXTestSignal::impulseAndBurst(20000, 4);
            fxTestRender(*fx, s, 500, [&](int32_t block) {
                // The negated values arrive in the middle of the audio, when filters and lines are
                // filled. NaN stays NaN, while -0.5 becomes the valid 0.5.
                if (block == 10)
                    for (int32_t i = 0; i < kFXNumParams; ++i)
                        fx->postParameter(i, -v);
            });
            for (size_t i = 0; i < s.size(); ++i)
                ASSERT_TRUE(std::isfinite(s.left[i]) && std::isfinite(s.right[i])) << v << " at " << i;
        }
    }
}

TEST(FXCommonMore, EverySettingStaysBoundedAtEveryRate)
{
    // Full-scale noise through random and extreme settings: nothing grows
    // without bound (the highest gain is the equaliser's 60 dB).
    const float rates[] = { 4000.0f, 8000.0f, 22050.0f, 32000.0f, 34000.0f, 44100.0f, 96000.0f, 192000.0f };
    for (const FXCommonMoreEffect& e : fxCommonMoreEffects) {
        SCOPED_TRACE(fxCommonMoreName(e.id));
        // Seeded by the effect's id, so its random settings repeat from run to run and do not
        // depend on its place in the table.
        VsRandom random(uint64_t(e.id));
        for (float rate : rates) {
            for (int32_t setting = 0; setting < 5; ++setting) {
                std::unique_ptr<FX> fx = createEffect(e.id, nullptr, 0, nullptr);
                // Setting 0 puts all slots at 0, setting 1 all at 1, and 2 to 4 draw each slot at
                // random.
                for (int32_t i = 0; i < kFXNumParams; ++i)
                    fx->setParameter(i, setting == 0 ? 0.0f : setting == 1 ? 1.0f : random.unit());
                fx->setSampleRate(rate);
                fx->setTempo(140.0f, 140.0f / (60.0f * rate));
                FXTestSignal s(8192);
                // Depends on the setting alone, so all effects and rates receive the same noise
                // for it.
                VsRandom noise(uint64_t(setting) + 11);
                for (size_t i = 0; i < s.size(); ++i) {
                    s.left[i] = noise.bipolar();
                    s.right[i] = noise.bipolar();
                }
                int32_t block = 0;
                for (size_t at = 0; at < s.size(); at += 128, ++block) {
                    int32_t n = int32_t(std::min<size_t>(128, s.size() - at));
                    float* pair[2] = { s.left.data() + at, s.right.data() + at };
                    // The blocks are driven by hand here to pass a time that advances by 0.01 with
                    // each one.
                    fx->process(pair, n, double(block) * 0.01, nullptr);
                }
                float peak = 0.0f;
                for (size_t i = 0; i < s.size(); ++i)
                    peak = std::max({ peak, std::fabs(s.left[i]), std::fabs(s.right[i]) });
                // 60 dB is a factor of 1000, so the bound leaves five times that for peaks.
                EXPECT_LT(peak, 5000.0f) << "rate " << rate << " setting " << setting;
            }
        }
    }
}

TEST(FXCommonMore, ProcessAllocatesNothingAlsoAfterALowerRateOnTheRenderThread)
{
    for (const FXCommonMoreEffect& e : fxCommonMoreEffects) {
        SCOPED_TRACE(fxCommonMoreName(e.id));
        std::unique_ptr<FX> fx = createEffect(e.id, nullptr, 0, nullptr);
        // The highest rate comes first and outside the counting, so the buffers get their largest
        // size here and later rates have only to reuse it.
        fx->setSampleRate(96000.0f);
        fx->setTempo(120.0f, 120.0f / (60.0f * 96000.0f));
        FXTestSignal s = FXTestSignal::impulseAndBurst(40000, 6);
        fxTestCountAllocations(true);
        fxTestRender(*fx, s, 256, [&](int32_t block) {
            // The rate drops between two blocks with counting on, so a buffer allocated anew for
            // the shorter length would be noticed.
            if (block == 20) {
                fx->setSampleRate(44100.0f);
                fx->setTempo(120.0f, 120.0f / (60.0f * 44100.0f));
            }
            // Posts in blocks 3, 10, 17 and so on with values from 0 to 1 in quarters, such as
            // 0.75 in block 3, so applying parameters is covered as well.
            if (block % 7 == 3)
                for (int32_t i = 0; i < kFXNumParams; ++i)
                    fx->postParameter(i, float(block % 5) * 0.25f);
        });
        // Counting ends before the check, which keeps allocations by the test framework out of the
        // result.
        fxTestCountAllocations(false);
        EXPECT_EQ(fxTestAllocationCount(), 0);
    }
}

TEST(FXCommonMore, TheAmpSimulatorSizesItsBuffersByRateAndReusesTheLargestStorage)
{
    FX_AmpSim amp;
    fxTestCountAllocations(true);
    amp.setSampleRate(96000.0f);
    fxTestCountAllocations(false);
    EXPECT_EQ(fxTestAllocationCount(), 3);
    // The lengths are 5 ms and 50 ms of samples: 96000 * 0.005 = 480 and 96000 * 0.05 = 4800.
    EXPECT_EQ(amp.getCabinetLength(), 480);
    EXPECT_EQ(amp.getFeedbackLength(), 4800);
    // Back to 44.1 kHz, as the reduced-rate render does on the render thread.
    fxTestCountAllocations(true);
    amp.setSampleRate(44100.0f);
    fxTestCountAllocations(false);
    // Counting starts from zero each time it is switched on, so the three allocations above are
    // not included.
    EXPECT_EQ(fxTestAllocationCount(), 0);
    // 44100 * 0.005 is 220.5, and the fraction is dropped.
    EXPECT_EQ(amp.getCabinetLength(), 220);
    EXPECT_EQ(amp.getFeedbackLength(), 2205);
    // Rates below 18 kHz are taken as 18 kHz.
    amp.setSampleRate(8000.0f);
    EXPECT_EQ(amp.getSampleRate(), 18000.0f);
    EXPECT_EQ(amp.getCabinetLength(), 90);
    EXPECT_EQ(amp.getFeedbackLength(), 900);
}

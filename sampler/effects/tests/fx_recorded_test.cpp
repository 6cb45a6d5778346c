// Every effect the factory makes against digests recorded from the code when
// the test was written: its output and displays over three rates, parameters
// set directly and posted (some outside 0..1), noise input and a tempo.
#include "sampler/effects/fx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct FXRecordedDigest
{
    // The 64-bit FNV-1a starting value. The digest depends on the order of all bytes added, and
    // floats go in as their bit patterns, so a change in the last bit of one sample, or -0 in
    // place of 0, gives another digest.
    uint64_t h = 0xcbf29ce484222325ull;
    void add(const void* data, size_t n)
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 0x100000001b3ull;
        }
    }
};

// One generator feeds parameters and noise in turn, so an extra draw, slot or round shifts
// everything drawn after it and changes the digests. The effect is not rebuilt between rates: what
// it still holds from one rate is part of what is recorded at the next.
uint64_t fxRecordedRun(FX& fx)
{
    FXRecordedDigest d;
    uint32_t seed = 1;
    auto rnd = [&]() {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly, so the result is at least 0 and below 1 without
        // rounding.
        return float(seed >> 8) / float(1 << 24);
    };
    for (float rate : { 8000.0f, 44100.0f, 96000.0f }) {
        fx.setSampleRate(rate);
        fx.setTempo(120.0f, 2.0f / rate);
        for (int32_t round = 0; round < 6; ++round) {
            for (int32_t i = 0; i < kFXNumParams; ++i) {
                if (round % 2)
                    fx.postParameter(i, rnd());
                else
                    fx.setParameter(i, rnd() * 1.2f - 0.1f);
                // Read before the next block runs, so after a post the digest holds what is shown
                // while the change may still be waiting.
                char text[64];
                fx.getParameterDisplay(i, text, sizeof text);
                d.add(text, std::strlen(text));
            }
            std::vector<float> left(300), right(300);
            for (size_t i = 0; i < left.size(); ++i) {
                left[i] = rnd() * 2.0f - 1.0f;
                right[i] = rnd() * 2.0f - 1.0f;
            }
            float* pair[2] = { left.data(), right.data() };
            fx.process(pair, 300, 1000.0 * round, nullptr);
            d.add(left.data(), left.size() * sizeof(float));
            d.add(right.data(), right.size() * sizeof(float));
        }
    }
    return d.h;
}

} // namespace

TEST(FXRecordedOutputs, EveryEffectRendersAndShowsAsRecorded)
{
#if defined(BRISEL_FUSED_ARITHMETIC)
    // The skip returns from the test here. A fused multiply-add rounds once instead of twice,
    // which alters last bits and with them the digest.
    GTEST_SKIP() << "the digests are those of the portable build; this one fuses multiplies and adds";
#endif
    static const struct
    {
        int32_t id;
        uint64_t digest;
    } kEffects[] = {
        { 1, 0xcbfc0061ac2dce90ull },
        { 5, 0x6148c1b8b1de9e46ull },
        { 6, 0xcc0ab1a9789a4c9bull },
        { 10, 0x4631d2fabc40d85cull },
        { 11, 0x280570d6111be424ull },
        { 12, 0xbd56a8ba1d87b7ffull },
        { 13, 0x374cca89be154fc0ull },
        { 20, 0xb6a9b28b86f05561ull },
        { 23, 0x56e458050135a101ull },
        { 30, 0xfec78e423793a6fbull },
        { 40, 0xf5bda888846c9962ull },
        { 50, 0xf6b7ee26149d465cull },
        { 51, 0x2f527a52d1580a27ull },
        { 55, 0x9392999c6106b54bull },
        { 71, 0x6c7323498082c2e0ull },
        { 72, 0x59088ad04f8d5c46ull },
    };
    for (const auto& [id, digest] : kEffects) {
        SCOPED_TRACE(id);
        int32_t category = 0;
        std::unique_ptr<FX> fx = createEffect(id, nullptr, 0, &category);
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fxRecordedRun(*fx), digest);
    }
}

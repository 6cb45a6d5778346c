// Behaviour every effect of the layer shares, checked over all of them.
#include "sampler/effects/fxchorus.h"
#include "sampler/effects/fxdelays.h"
#include "sampler/effects/fxphasers.h"
#include "sampler/effects/fxpitch.h"
#include "sampler/effects/fxreverbs.h"
#include "sampler/effects/tests/fxtesthelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>

namespace {

// Gates the counting in the replaced operator new below. It is atomic because an allocation can
// come from any thread while a test switches it.
std::atomic<bool> fxCommonCounting { false };
std::atomic<int64_t> fxCommonAllocations { 0 };

// Recipe for one effect under test. make returns a fresh instance, so no check inherits state from
// another, and the three flags say which of the shared checks apply to it.
struct FXCommonMaker
{
    std::string name;
    std::function<std::unique_ptr<FX>()> make;
    // Mix 0 gives the input back bit for bit.
    bool keepsAtMixZero = true;
    // Without buffers until the first rate, so the audio passes unchanged.
    bool waitsForRate = true;
    bool flipsDenormal = true;
};

// Behaviour flags of an effect for the shared tests.
enum FXCommonFlags
{
    kFXCommonKeeps = 1,
    kFXCommonWaits = 2,
    kFXCommonFlips = 4,
    kFXCommonAll = 7,
};

// Unpacks the flag bits into the three bools: kFXCommonKeeps | kFXCommonWaits is 3 and gives true,
// true, false.
FXCommonMaker fxCommonMaker(const std::string& name, std::function<std::unique_ptr<FX>()> make, int flags)
{
    return { name, std::move(make), (flags & kFXCommonKeeps) != 0, (flags & kFXCommonWaits) != 0,
             (flags & kFXCommonFlips) != 0 };
}

std::vector<FXCommonMaker> fxCommonEffects()
{
    std::vector<FXCommonMaker> makers;
    for (int32_t id : { 1, 5, 6, 10, 11, 12, 13 }) {
        char name[kFXTextSize];
        // This instance is made only to get the name and is destroyed at the end of the statement;
        // the lambda below makes the ones under test.
        createEffect(id, name, sizeof name, nullptr);
        // With only two initialisers the three flags keep their default of true.
        makers.push_back({ name, [id] { return createEffect(id, nullptr, 0, nullptr); } });
    }
    makers.push_back({ "Reverb", [] { return std::unique_ptr<FX>(new FX_Reverb); } });
    // The phaser adds its offset to the dry signal and Stereo Width has no
    // Mix; the effects without buffers process before their first rate.
    const std::pair<int32_t, int> modulation[] = {
        { 20, kFXCommonKeeps | kFXCommonWaits }, { 23, kFXCommonKeeps | kFXCommonWaits }, { 30, kFXCommonAll },
        { 40, kFXCommonFlips },                  { 50, kFXCommonKeeps },                  { 51, kFXCommonWaits | kFXCommonFlips },
        { 55, kFXCommonAll },                    { 110, kFXCommonKeeps | kFXCommonFlips },
    };
    for (const auto& [id, flags] : modulation) {
        char name[kFXTextSize];
        createEffect(id, name, sizeof name, nullptr);
        // The init capture makes an ordinary copy of id, since a structured binding cannot be
        // captured directly before C++20.
        makers.push_back(fxCommonMaker(name, [id = id] { return createEffect(id, nullptr, 0, nullptr); }, flags));
    }
    makers.push_back(fxCommonMaker("Quad Chorus", [] { return std::unique_ptr<FX>(new FX_QuadChorus); },
                                   kFXCommonKeeps | kFXCommonWaits));
    makers.push_back(fxCommonMaker("Space Chorus", [] { return std::unique_ptr<FX>(new FX_SpaceChorus); },
                                   kFXCommonKeeps | kFXCommonWaits));
    makers.push_back(fxCommonMaker("Deep Phaser", [] { return std::unique_ptr<FX>(new FX_DeepPhaser); }, kFXCommonKeeps));
    makers.push_back(fxCommonMaker("Detune", [] { return std::unique_ptr<FX>(new FX_Detune); },
                                   kFXCommonKeeps | kFXCommonWaits));
    makers.push_back(fxCommonMaker("Pitch Shift", [] { return std::unique_ptr<FX>(new FX_Pitch); },
                                   kFXCommonKeeps | kFXCommonWaits));
    return makers;
}

// Compares bits, not values: 0.0 and -0.0 differ here although == calls them equal. The length is
// taken from a, so b must be at least as long.
bool fxCommonSame(const FXTestSignal& a, const FXTestSignal& b)
{
    return std::memcmp(a.left.data(), b.left.data(), a.size() * sizeof(float)) == 0 &&
           std::memcmp(a.right.data(), b.right.data(), a.size() * sizeof(float)) == 0;
}

} // namespace

// Counts allocations while a test asks for it.
void* operator new(size_t size)
{
    // Relaxed order is enough, because only the count itself has to be right and no other data is
    // published through it.
    if (fxCommonCounting.load(std::memory_order_relaxed))
        fxCommonAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc may return null for size 0, which would be mistaken for a failure here, so at least
    // one byte is requested.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](size_t size)
{
    // Forwarding to the single-object form counts an array once.
    return operator new(size);
}

// Counts like the throwing form, but hands a null from malloc back to the caller, as nothrow new
// requires.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    if (fxCommonCounting.load(std::memory_order_relaxed))
        fxCommonAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

// The replaced deletes all end in free because the replaced news take their memory from malloc;
// leaving one form to the library could pair malloc with a different release.
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}

// Switching on clears the total before counting begins, and switching off keeps it for
// fxTestAllocationCount: on, three allocations, off reads 3.
void fxTestCountAllocations(bool on)
{
    if (on)
        fxCommonAllocations = 0;
    fxCommonCounting = on;
}

int64_t fxTestAllocationCount()
{
    return fxCommonAllocations.load();
}

TEST(FXCommon, MixZeroLeavesTheAudioBitIdentical)
{
    for (const FXCommonMaker& m : fxCommonEffects()) {
        SCOPED_TRACE(m.name);
        if (!m.keepsAtMixZero)
            continue;
        std::unique_ptr<FX> fx = m.make();
        fx->setParameter(0, 0.0f);
        fx->setParameter(3, 0.9f);
        fx->setSampleRate(48000.0f);
        fx->setTempo(120.0f, 120.0f / (60.0f * 48000.0f));
        FXTestSignal s = FXTestSignal::impulseAndBurst(48000, 17);
        // Lifts zero samples to 0.01, where neighbouring floats lie about 9e-10 apart, so even a
        // leftover offset of 1e-8 would change the bits.
        for (size_t i = 0; i < s.size(); ++i)
            s.left[i] += 0.01f;
        const FXTestSignal original = s;
        fxTestRender(*fx, s, 333);
        EXPECT_TRUE(fxCommonSame(s, original));
    }
}

TEST(FXCommon, BeforeTheFirstRateTheAudioPassesUnchanged)
{
    for (const FXCommonMaker& m : fxCommonEffects()) {
        SCOPED_TRACE(m.name);
        if (!m.waitsForRate)
            continue;
        std::unique_ptr<FX> fx = m.make();
        // Full mix, so that any processed signal would show in the output.
        fx->setParameter(0, 1.0f);
        FXTestSignal s = FXTestSignal::impulseAndBurst(4000, 2);
        const FXTestSignal original = s;
        fxTestRender(*fx, s, 256);
        EXPECT_TRUE(fxCommonSame(s, original));
        // A refused rate does not prepare anything either.
        fx->setSampleRate(NAN);
        fx->setSampleRate(-44100.0f);
        // Renders the output of the first pass again, which the check above compared with the
        // original.
        fxTestRender(*fx, s, 256);
        EXPECT_TRUE(fxCommonSame(s, original));
    }
}

TEST(FXCommon, DenormalOffsetAlternatesFromBlockToBlock)
{
    for (const FXCommonMaker& m : fxCommonEffects()) {
        SCOPED_TRACE(m.name);
        if (!m.flipsDenormal)
            continue;
        std::unique_ptr<FX> fx = m.make();
        fx->setSampleRate(44100.0f);
        // Three blocks, an odd number on purpose: from +1e-8 the sign goes minus, plus, minus,
        // while after two blocks it would look as if nothing had flipped.
        FXTestSignal s(64 * 3);
        fxTestRender(*fx, s, 64);
        EXPECT_EQ(fx->getDenormal(), -1e-8f);
    }
}

TEST(FXCommon, StrayParameterValuesKeepTheOutputFinite)
{
    const float stray[] = { NAN, 1e30f, -1e30f, INFINITY, -INFINITY, 2.0f, -0.5f };
    for (const FXCommonMaker& m : fxCommonEffects()) {
        SCOPED_TRACE(m.name);
        for (float v : stray) {
            // A new instance for each value, so a state spoiled by one value cannot hide or cause
            // a failure under the next.
            std::unique_ptr<FX> fx = m.make();
            for (int32_t i = 0; i < kFXNumParams; ++i)
                fx->setParameter(i, v);
            fx->setSampleRate(44100.0f);
            fx->setTempo(120.0f, 120.0f / (60.0f * 44100.0f));
            FXTestSignal s = FXTestSignal::impulseAndBurst(20000, 4);
            // A quarter of the way through the 40 blocks all parameters jump to -v: infinity
            // changes sign, -0.5 becomes the valid 0.5 and NAN stays NAN.
            fxTestRender(*fx, s, 500, [&](int32_t block) {
                if (block == 10)
                    for (int32_t i = 0; i < kFXNumParams; ++i)
                        fx->postParameter(i, -v);
            });
            for (size_t i = 0; i < s.size(); ++i)
                ASSERT_TRUE(std::isfinite(s.left[i]) && std::isfinite(s.right[i])) << v << " at " << i;
        }
    }
}

TEST(FXCommon, ProcessAllocatesNothingAlsoAfterALowerRateOnTheRenderThread)
{
    for (const FXCommonMaker& m : fxCommonEffects()) {
        SCOPED_TRACE(m.name);
        std::unique_ptr<FX> fx = m.make();
        fx->setSampleRate(96000.0f);
        fx->setTempo(120.0f, 120.0f / (60.0f * 96000.0f));
        FXTestSignal s = FXTestSignal::impulseAndBurst(40000, 6);
        // Counting starts only after the effect, its first rate and the signal are set up. From
        // here on the callback counts too, so nothing added to it may allocate.
        fxCommonAllocations = 0;
        fxCommonCounting = true;
        fxTestRender(*fx, s, 256, [&](int32_t block) {
            if (block == 20) {
                // Half the first rate, so the buffers made for 96 kHz are long enough and have to
                // be reused.
                fx->setSampleRate(48000.0f);
                fx->setTempo(120.0f, 120.0f / (60.0f * 48000.0f));
            }
            // Hits blocks 3, 10, 17, 24 and 31 with the values 0.75, 0, 0.5, 1 and 0.25, then
            // repeats that pattern.
            if (block % 7 == 3)
                for (int32_t i = 0; i < kFXNumParams; ++i)
                    fx->postParameter(i, float(block % 5) * 0.25f);
        });
        // Off before the check, because the test framework may allocate as well.
        fxCommonCounting = false;
        EXPECT_EQ(fxCommonAllocations.load(), 0);
    }
}

TEST(FXCommon, TheAllocationCounterSeesAllocations)
{
    // Proves that the zero in the test above means something: the effect object and at least one
    // more allocation must be counted.
    fxCommonAllocations = 0;
    fxCommonCounting = true;
    std::unique_ptr<FX> fx = createEffect(10, nullptr, 0, nullptr);
    fx->setSampleRate(44100.0f);
    fxCommonCounting = false;
    EXPECT_GE(fxCommonAllocations.load(), 2);
}

TEST(FXCommon, ALowerRateReusesTheBuffersAtTheShorterLength)
{
    // The delay after a rate change behaves as a fresh one at that rate.
    FX_Delay reused, fresh;
    for (FX_Delay* d : { &reused, &fresh }) {
        d->setParameter(0, 1.0f);
        d->setParameter(2, 0.3f);
    }
    reused.setSampleRate(96000.0f);
    FXTestSignal noise = FXTestSignal::impulseAndBurst(5000, 8);
    // Fills the long line with old signal. 5000 frames in blocks of 100 are 50 sign flips of the
    // denormal offset, an even number, so its sign ends where it began and cannot upset the
    // bitwise comparison.
    fxTestRender(reused, noise, 100);
    reused.setSampleRate(22050.0f);
    fresh.setSampleRate(22050.0f);
    FXTestSignal a = FXTestSignal::impulseAndBurst(30000, 1), b = a;
    fxTestRender(reused, a, 100);
    fxTestRender(fresh, b, 100);
    EXPECT_TRUE(fxCommonSame(a, b));
}

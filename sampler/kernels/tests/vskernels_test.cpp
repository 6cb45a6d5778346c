/*
 * Renders short in-memory samples through the sampler voice's kernels and compares the output, the
 * voice's state and the stream's read count with values worked out in the tests. Most tests follow
 * one path: set up the zone, engine and sample, kill any running voice, start it, which chooses
 * its render kernel, then render blocks and look at the results. Settings that steer the choice of
 * kernel must be in place before the start, and send buffers are bound between start and render.
 * The program also replaces the global new and delete, so that two tests can count heap
 * allocations made while rendering. That count is one atomic shared by the process, gated by a
 * flag that each thread holds for itself.
 */
#include "sampler/kernels/vskernelsmulti.h"
#include "sampler/engine/tests/allocationcount.h"
#include "sampler/engine/tests/vstsamplervoicetesthelpers.h"
#include "sampler/engine/vskernels.h"
#include "sampler/engine/vstsamplervoice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

// Counting operator new for this test program: the render path must not
// allocate. Counting is switched on per thread around the render calls only.
namespace {
// Off by default, so allocations made by gtest and by the tests' own vectors go uncounted until a
// thread switches its own flag on.
thread_local bool tVsKernelsCounting = false;
std::atomic<int32_t> gVsKernelsAllocations {0};
} // namespace

// Switching on clears the count first, so a reading covers just the latest counted stretch.
// Switching off leaves the count in place, to be read afterwards.
void engineTestCountAllocations(bool on)
{
    if (on)
        gVsKernelsAllocations.store(0);
    tVsKernelsCounting = on;
}

int32_t engineTestAllocations() { return gVsKernelsAllocations.load(); }

namespace {

// The shared base of the four operator new forms: it counts and allocates but reports failure as
// null, so that each form can either throw or pass the null on.
void* vsKernelsTestNew(size_t bytes) noexcept
{
    if (tVsKernelsCounting)
        gVsKernelsAllocations.fetch_add(1);
    // malloc(0) may return null, which the callers would take for an exhausted heap. Asking for
    // one byte keeps a zero-size new returning a real pointer.
    return std::malloc(bytes ? bytes : 1);
}
} // namespace

void* operator new(size_t bytes)
{
    if (void* p = vsKernelsTestNew(bytes))
        return p;
    // The throwing forms must not return null, because callers of a plain new don't test for it.
    throw std::bad_alloc();
}
void* operator new[](size_t bytes)
{
    if (void* p = vsKernelsTestNew(bytes))
        return p;
    throw std::bad_alloc();
}
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return vsKernelsTestNew(bytes); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return vsKernelsTestNew(bytes); }
// The replacements pair new with malloc and delete with free; inlined into a
// caller, delete's free looks mismatched to GCC's check of pairs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
// The sized forms ignore the size, as free needs just the pointer. They are replaced together with
// the others so that each delete matches the malloc behind new.
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// Pitch counts in octaves, so the exact ratio would be 2 to the power of the pitch. The expected
// values sit slightly off it because they are table entries: one octave gives 1.9999154, not 2.
TEST(VsKernelPitch, OctavesBecomeTableRatiosThatSaturate)
{
    VstSamplerRenderData data(44100.0, 2);
    const float* up = data.getPitchUpTable();
    const float* down = data.getPitchDownTable();
    struct Case
    {
        float pitch;
        double ratio;
        // A tolerance of 0 asks for the exact value, used where the result must be precisely 1.
        double tolerance;
    };
    // The range ends at 12 octaves either way: 12.5 gives the same ratio as 12, and infinity gives
    // the top entry. NaN gives ratio 1, so a broken pitch plays at the unmodified rate instead of
    // indexing outside the tables.
    const Case cases[] = {
        {0.0f, 1.0, 0.0},
        {-0.0001f, 1.0, 0.0}, // below one table step: entry 0 of the down table
        {1.0f, 1.9999154, 1e-6},
        {-1.0f, 0.50002116, 1e-7},
        {1.0f / 12.0f, 1.0594481, 1e-6},
        {12.0f, 4095.4802, 1e-3},
        {12.5f, 4095.4802, 1e-3},
        {-12.5f, 1.0 / 4095.4802, 1e-9},
        {std::numeric_limits<float>::quiet_NaN(), 1.0, 0.0},
        {std::numeric_limits<float>::infinity(), 4095.4802, 1e-3},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(octavesToRatio(c.pitch, up, down), c.ratio, c.tolerance) << "pitch " << c.pitch;
}

// Groups and blocks are numbered differently. Blocks run in fours, one channel at 0 to 3, two at 4
// to 7 and more at 8 to 11, whereas groups 10 and 11 stand for the vendor filter in stereo and
// mono and map back to blocks 7 and 3.
TEST(VsKernelTable, GroupsMapToTheirBlocksAndPicksPlayTheFamilyTheVoicePrepared)
{
    EXPECT_EQ(kernelTableBlock(0), 0);
    EXPECT_EQ(kernelTableBlock(1), 1);
    EXPECT_EQ(kernelTableBlock(3), 4);
    EXPECT_EQ(kernelTableBlock(6), 8);
    EXPECT_EQ(kernelTableBlock(10), 7);
    EXPECT_EQ(kernelTableBlock(11), 3);
    // Groups outside 0 to 11 give -1, which callers must test before using the result as a block.
    EXPECT_EQ(kernelTableBlock(12), -1);
    EXPECT_EQ(kernelTableBlock(-1), -1);
    // The row count runs from 0 up to and including the maximum, because a voice without rows has
    // a member of its own in each block.
    for (int32_t block = 0; block < kVsKernelBlocks; ++block) {
        for (int32_t r = 0; r <= kVoiceMaxRows; ++r) {
            ASSERT_NE(kernelTable(block, r), nullptr) << block << " " << r;
            if (r > 0) {
                EXPECT_NE(kernelTable(block, r), kernelTable(block, r - 1)) << "one member per count";
            }
        }
    }
    // One row too many, or one block too many, gives null rather than a read past the table.
    EXPECT_EQ(kernelTable(0, 13), nullptr);
    EXPECT_EQ(kernelTable(12, 0), nullptr);

    struct Case
    {
        VsSpecialKernel special;
        int32_t group;
        uint32_t bits;
        int32_t channels;
        int32_t block; // -1: nothing plays
    };
    // The block is the channel family's start (0, 4 or 8) plus the filter kind: 0 for off, 1 for
    // on, 2 for 24 dB, 3 for the vendor filter. Two channels with the vendor filter give 4 + 3 =
    // 7. Nine channels exceed the largest family, so no kernel plays.
    const Case cases[] = {
        {VsSpecialKernel::none, 0, 0, 1, 0},
        {VsSpecialKernel::none, 1, kVoiceFilterOn, 1, 1},
        {VsSpecialKernel::none, 2, kVoiceFilterOn | kVoice24dB, 1, 2},
        {VsSpecialKernel::none, 11, kVoiceFilterOn | kVoiceVendorFilter, 1, 3},
        {VsSpecialKernel::none, 3, 0, 2, 4},
        {VsSpecialKernel::none, 4, kVoiceFilterOn, 2, 5},
        {VsSpecialKernel::none, 5, kVoiceFilterOn | kVoice24dB, 2, 6},
        {VsSpecialKernel::none, 10, kVoiceFilterOn | kVoiceVendorFilter, 2, 7},
        {VsSpecialKernel::none, 0, 0, 2, 4}, // a stale mono group never reads stereo frames
        {VsSpecialKernel::none, 6, 0, 6, 8},
        {VsSpecialKernel::none, 7, kVoiceFilterOn, 8, 9},
        {VsSpecialKernel::none, 8, kVoiceFilterOn | kVoice24dB, 3, 10},
        {VsSpecialKernel::none, 9, kVoiceFilterOn | kVoiceVendorFilter, 7, 11},
        {VsSpecialKernel::none, 6, 0, 9, -1},
    };
    for (const Case& c : cases) {
        VsKernelPick pick;
        pick.special = c.special;
        pick.group = c.group;
        pick.rows = 2;
        // A block of -1 stands for no kernel at all, so it is turned into null here and not passed
        // to the table.
        const VsRenderKernel expected = c.block < 0 ? nullptr : kernelTable(c.block, 2);
        EXPECT_EQ(vsRenderKernelFor(pick, c.bits, c.channels, 2), expected)
            << "group " << c.group << " channels " << c.channels;
    }

    // Every special pick plays its own kernel, whatever the group says.
    struct SpecialCase
    {
        VsSpecialKernel special;
        uint32_t bits;
        int32_t channels;
        VsRenderKernel kernel;
    };
    const SpecialCase specials[] = {
        {VsSpecialKernel::rawPlay, 0, 1, &renderRawPlay},
        {VsSpecialKernel::rawPlaySends, 0, 2, &renderRawPlaySends},
        {VsSpecialKernel::singleModRow, 0, 3, &renderSingleModRow},
        {VsSpecialKernel::singleModRowSends, 0, 8, &renderSingleModRowSends},
        {VsSpecialKernel::fast12dB, kVoiceFilterOn, 1, &renderFast12dB},
        {VsSpecialKernel::fast12dBSends, kVoiceFilterOn, 6, &renderFast12dBSends},
        {VsSpecialKernel::fast24dB, kVoiceFilterOn | kVoice24dB, 1, &renderFast24dB},
        {VsSpecialKernel::fastVendorFilter, kVoiceFilterOn | kVoiceVendorFilter, 2, &renderFastVendorFilter},
        {VsSpecialKernel::fastVendorFilter, kVoiceFilterOn | kVoiceVendorFilter, 8, &renderFastVendorFilter},
    };
    for (const SpecialCase& c : specials) {
        VsKernelPick pick;
        pick.special = c.special;
        // Group 0 is the mono group without a filter, at odds with the channels or bits of most of
        // these cases, so a lookup that went by the group would return a different kernel.
        pick.group = 0;
        pick.rows = 1;
        EXPECT_EQ(vsRenderKernelFor(pick, c.bits, c.channels, 1), c.kernel)
            << int32_t(c.special) << " channels " << c.channels;
    }
}

// The voice fixture with blocks of any length up to 1024 and helpers for
// sample content, rows and the filter.
class VsKernelFixture : public VoiceFixture
{
public:
    // The block limit must cover the longest render call in the tests, the 1024 frames of the
    // allocation tests, and is set before any voice starts.
    VsKernelFixture() { render.setSampleRate(44100.0, 1024); }

    // Takes interleaved frames and needs at least one. The end is the index of the last frame, so
    // 300 mono frames give 299. It also puts the kernel group back to the unfiltered one for the
    // channel count, so a test that wants the filter must call filterOn, or set the group, after
    // this.
    void setSample(const std::vector<float>& frames, int32_t channels = 1)
    {
        sample = frames;
        stream->channels = channels;
        zone->channelCount = channels;
        zone->sampleEnd = double(frames.size() / size_t(channels)) - 1;
        kernelGroup = channels == 1 ? -1 : (channels == 2 ? 3 : 6);
    }

    // The loop end lies one past the last frame, 300 for a sample of 300, so the last frame is
    // part of the loop. It is taken from the zone's sample end, so call this after setSample. A
    // looped voice can render for longer than its sample lasts.
    void loopWholeSample()
    {
        zone->loops[0].mode = 1;
        zone->loops[0].start = 0;
        zone->loops[0].end = zone->sampleEnd + 1;
    }

    void setQuality(int32_t quality)
    {
        engine.quality = quality;
        // The margin is how far past the current frame the interpolation reads: the line needs
        // frame i + 1, the parabola i + 2 and the cubic i + 3. Quality and margin must change
        // together, or a window could run out of frames before it is refilled.
        engine.margin = quality == 0 ? 1 : (quality == 1 ? 2 : 3);
    }

    // Selects the plain two-integrator filter by clearing the bypass flag, the vendor choice and
    // the slope. The group it leaves is the mono one, so stereo tests set theirs afterwards, and
    // tests of another filter set vendor or slope again after this call.
    void filterOn()
    {
        zone->flags &= ~uint32_t(VstSample::kFlagDcfBypass);
        zone->filterVendor = 0;
        zone->filterSlope = 0;
        kernelGroup = 1;
    }

    // Row r: source, amount, destination; Amount k values come from setAmount.
    void setRow(int32_t r, int32_t source, int32_t amount, int32_t destination)
    {
        zone->setModSource(r, source);
        zone->setModAmountSource(r, amount);
        zone->setModDestination(r, destination);
    }
    // k counts from 0, so k = 0 is the value behind kSourceAmount1 and k = 1 the one behind
    // kSourceAmount1 + 1. The range is reset to 0 to 1 along with the value, so no earlier range
    // carries over.
    void setAmount(int32_t k, float value)
    {
        zone->modValueLow[k] = 0.0f;
        zone->modValueHigh[k] = 1.0f;
        zone->modValues[k] = value;
    }

    // One render call of n frames into fresh outputs, appended.
    void renderCall(std::vector<float>& left, std::vector<float>& right, int32_t n)
    {
        // At least one element, so that data() is a usable pointer even in a call of zero frames.
        std::vector<float> l(size_t(n > 0 ? n : 1), 0.0f);
        std::vector<float> r(size_t(n > 0 ? n : 1), 0.0f);
        float* outs[2] = {l.data(), r.data()};
        // A voice that has ended is not rendered again. Its call appends silence, which keeps the
        // output's length equal to the frames asked for.
        if (voice->state == Voice::kActive)
            voice->render(nullptr, outs, n, 0);
        left.insert(left.end(), l.begin(), l.begin() + n);
        right.insert(right.end(), r.begin(), r.begin() + n);
    }
};

TEST_F(VsKernelFixture, HigherQualitiesAtWholePositionsReturnTheirWindowFrame)
{
    // At the root key every position is whole: linear and three-point give
    // frame j, the cubic frame j + 1.
    struct Case
    {
        int32_t quality;
        int32_t offset;
    };
    std::vector<float> linear;
    std::vector<float> ignored;
    setQuality(0);
    ASSERT_TRUE(startVoice(60, 1.0));
    renderBlocks(linear, ignored, 5);
    // The quality 0 render is the reference. Quality 4 is expected to give frame j as well, unlike
    // quality 2, whose curve runs between the second and third frames of its window.
    for (const Case c : {Case {1, 0}, Case {2, 1}, Case {4, 0}}) {
        std::vector<float> left;
        std::vector<float> right;
        voice->kill();
        setQuality(c.quality);
        ASSERT_TRUE(startVoice(60, 1.0));
        renderBlocks(left, right, 5);
        // The bound keeps each window inside the sample. With 300 frames the cubic is checked up
        // to j = 296, whose window is frames 296 to 299.
        for (int32_t j = 0; j + c.offset < kFrames - 2; ++j)
            ASSERT_NEAR(left[j], linear[j + c.offset], 1e-7) << "quality " << c.quality << " frame " << j;
    }
}

// Recomputes each output sample in double from the sample's own frames. One semitone up the step
// is about 1.0594, so output 1 lies at frame 1 with t = 0.0594, and t drifts through the whole
// range between frames as j grows.
TEST_F(VsKernelFixture, BetweenFramesEachQualityFollowsItsCurve)
{
    for (const int32_t quality : {0, 1, 2}) {
        setQuality(quality);
        voice->kill();
        ASSERT_TRUE(startVoice(61, 1.0)); // one semitone up: fractional positions
        std::vector<float> left;
        std::vector<float> right;
        renderBlocks(left, right, 2);
        // Read after rendering, because a block sets the step it plays at.
        const double step = voice->positionStep;
        for (int32_t j = 1; j < 100; ++j) {
            const double p = j * step;
            const int32_t i = int32_t(p);
            const double t = p - i;
            const double p0 = sample[i], p1 = sample[i + 1], p2 = sample[i + 2], p3 = sample[i + 3];
            // Halfway between frames the parabola weighs its three frames 0.375, 0.75 and -0.125,
            // and the cubic its four -0.0625, 0.5625, 0.5625 and -0.0625. Both sets add up to 1,
            // so a constant sample passes unchanged at any quality.
            double y;
            if (quality == 0) // the line through frames i and i + 1
                y = p0 + (p1 - p0) * t;
            else if (quality == 1) // the parabola through frames i, i + 1, i + 2
                y = p0 * (t - 1) * (t - 2) / 2 - p1 * t * (t - 2) + p2 * t * (t - 1) / 2;
            else // Catmull-Rom between frames i + 1 and i + 2
                y = p1 + 0.5 * t * (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
            ASSERT_NEAR(left[j], y * leftGain(), 2e-5) << "quality " << quality << " frame " << j;
        }
    }
}

TEST_F(VsKernelFixture, GlideReachesTheNewKeyInThreeTimesTheGlideTime)
{
    loopWholeSample();
    zone->glide = 0.005f; // 15 ms: 661.5 samples at 44.1 kHz
    // The previous key is what the glide starts from: 48 to 60 is one octave, so the ramp runs
    // from 0 to 1 on top of a base pitch of -1.
    engine.lastKey[0] = 48;
    ASSERT_TRUE(startVoice(60, 1.0));
    // There are no modulation rows here, so the glide by itself must mark the pitch as modulated.
    // Without that mark the kernel would hold one step for the block.
    ASSERT_NE(voice->modUsage & VstSample::kModPitch, 0u);
    std::vector<float> left;
    std::vector<float> right;
    renderCall(left, right, 661);
    // A reference on purpose: it follows the live value through the later render calls, while the
    // copy taken further down keeps the value at the moment of arrival.
    const float& glide = voice->mod.source(VsVoiceModMatrix::kSourceGlide);
    EXPECT_LT(glide, 1.0f) << "still gliding after 661 samples";
    EXPECT_GT(glide, 0.99f);
    renderCall(left, right, 1);
    EXPECT_GE(glide, 1.0f) << "at the new key after 662 samples";
    // The ramp may pass 1 by less than one step. At about 1/661.5 per sample it stands near 0.9992
    // after 661 samples and near 1.0008 after 662.
    EXPECT_LT(glide, 1.0f + voice->glideStep);
    const float reached = glide;
    renderCall(left, right, 64);
    EXPECT_EQ(glide, reached) << "the ramp stops";
    EXPECT_EQ(voice->mod.target(VsVoiceModMatrix::kTargetPitch), reached);
    // Key 48 (one octave below the root) plus the ramp: the root key's
    // step, but for the ramp's overshoot of less than one step.
    EXPECT_FLOAT_EQ(voice->basePitch, -1.0f);
    const float reachedStep = octavesToRatio(voice->basePitch + reached, render.getPitchUpTable(),
        render.getPitchDownTable());
    EXPECT_NEAR(reachedStep, std::exp2(double(reached) - 1.0), 2e-4);
}

// A voice whose only row bends its pitch by the wheel renders through the
// kernels without rows, its bend taken once a block: the same samples as the
// per-sample rows give, which a second row that adds nothing (LFO 1 at
// amount 0.5) keeps the voice on. At full wheel the pitch is two semitones
// up, at the bottom two down.
TEST_F(VsKernelFixture, AWheelRowPlaysAsThePerSampleRowsWouldThroughTheKernelsWithoutRows)
{
    using M = VsVoiceModMatrix;
    // Index 0 is the centre, 1 the top, 3 the bottom and 6 the centre again, which the step checks
    // at the end rely on. The repeated 1 covers a block in which the wheel doesn't move.
    const float wheel[] = { 0.0f, 1.0f, 1.0f, -1.0f, 0.37f, -0.6f, 0.0f, 0.25f };
    // The two channels carry different waves, so exchanging them or filtering one with the other's
    // state would change the result.
    std::vector<float> stereo;
    for (int32_t i = 0; i < kFrames; ++i) {
        stereo.push_back(float(std::sin(i * 0.05) * 0.8));
        stereo.push_back(float(std::cos(i * 0.031) * 0.6));
    }
    const std::vector<float> mono = sample;
    for (const int32_t channels : { 1, 2 })
    for (const bool filtered : { false, true }) {
        SCOPED_TRACE(std::string(filtered ? "filter on, " : "filter off, ") + std::to_string(channels) + " channels");
        setSample(channels == 1 ? mono : stereo, channels);
        loopWholeSample();
        std::vector<float> renders[2];
        std::vector<float> steps[2];
        // Form 0 has the wheel row alone and form 1 adds the idle second row. Both passes start
        // from cleared rows and a bypassed filter, because the zone is shared and would otherwise
        // keep the previous pass's settings.
        for (int32_t form = 0; form < 2; ++form) {
            voice->kill();
            for (int32_t r = 0; r < 12; ++r)
                setRow(r, 0, 0, 0);
            zone->flags |= VstSample::kFlagDcfBypass;
            kernelGroup = channels == 1 ? -1 : 3;
            if (filtered) {
                filterOn();
                kernelGroup = channels == 1 ? 1 : 4;
            }
            // A row adds its source times (2 x amount - 1), so 7/12 gives 2 x 7/12 - 1 = 1/6 of an
            // octave, the two semitones at full wheel.
            setAmount(0, 7.0f / 12.0f);
            setRow(0, M::kSourcePitchWheel, M::kSourceAmount1, M::kTargetPitch);
            if (form == 1) {
                setAmount(1, 0.5f);
                setRow(1, M::kSourceLfo1, M::kSourceAmount1 + 1, M::kTargetPitch);
            }
            voice->setPitchBend(0.0);
            ASSERT_TRUE(startVoice(60, 1.0));
            // The lone wheel row is no longer counted among the per-sample rows but as a block
            // pitch row. With the second row present both stay per-sample rows and no block pitch
            // row is left.
            EXPECT_EQ(voice->rowCount, form == 0 ? 0 : 2);
            EXPECT_EQ(voice->blockPitchRows, form == 0 ? 1 : 0);
            // The engine may play it in a group of voices.
            EXPECT_EQ(voice->groupedKernel != nullptr, form == 0 && channels == 1);
            for (const float x : wheel) {
                voice->setPitchBend(x);
                // Both outputs go into the same vector, so the single comparison below covers left
                // and right.
                renderBlocks(renders[form], renders[form], 1);
                steps[form].push_back(form == 0 ? voice->positionStep : 0.0f);
            }
        }
        ASSERT_EQ(renders[0].size(), renders[1].size());
        // Exact equality, not a tolerance: which of the two ways a voice is rendered must not be
        // audible in even the last bit.
        for (size_t i = 0; i < renders[0].size(); ++i)
            ASSERT_EQ(renders[0][i], renders[1][i]) << "sample " << i;
        const double centre = steps[0][0];
        // 1200 cents make an octave, so 1/6 of an octave is 200 cents. The half cent of tolerance
        // leaves room for the pitch tables' steps.
        EXPECT_NEAR(1200.0 * std::log2(steps[0][1] / centre), 200.0, 0.5);
        EXPECT_NEAR(1200.0 * std::log2(steps[0][3] / centre), -200.0, 0.5);
        EXPECT_EQ(steps[0][6], steps[0][0]);
    }
}

// A bend of 6 semitones up and 2 down as the import writes it: the first
// wheel's row whose amount is the second wheel, shaped in a line to range
// (u - d) / 4 and offset (3 + (u + d) / 2) / 4 for u and d in octaves.
TEST_F(VsKernelFixture, AWheelRowWhoseAmountIsTheSecondWheelBendsFurtherUpThanDown)
{
    using M = VsVoiceModMatrix;
    loopWholeSample();
    // Up is 6/12 and down 2/12 of an octave. The row's amount must therefore be 0.75 at the top,
    // as 2 x 0.75 - 1 = 0.5, and 7/12 at the bottom, where -1 x (2 x 7/12 - 1) = -1/6. One line
    // through both points serves the whole travel of the wheel.
    const double u = 0.5, d = 2.0 / 12.0;
    zone->setParameter(187, 0.0f);
    zone->setParameter(186, float((u - d) / 4));
    zone->setParameter(185, float((3 + (u + d) / 2) / 4));
    setRow(0, M::kSourcePitchWheel, M::kSourcePitchWheel2, M::kTargetPitch);
    const struct
    {
        float wheel;
        double cents;
    } cases[] = { { 0.0f, 0 }, { 1.0f, 600 }, { -1.0f, -200 }, { 0.0f, 0 } };
    voice->setPitchBend(0.0);
    ASSERT_TRUE(startVoice(60, 1.0));
    EXPECT_EQ(voice->blockPitchRows, 1);
    std::vector<float> left, right;
    // A block at wheel centre comes first, as its step is the reference that the cents of each
    // case are measured from.
    renderBlocks(left, right, 1);
    const double centre = voice->positionStep;
    for (const auto& c : cases) {
        voice->setPitchBend(c.wheel);
        renderBlocks(left, right, 1);
        EXPECT_NEAR(1200.0 * std::log2(voice->positionStep / centre), c.cents, 1.0) << c.wheel;
    }
}

TEST_F(VsKernelFixture, TwoIntegratorFilterSettlesAtTheInputTimesItsDamping)
{
    // A constant, looped input is a steady signal, which lets the filter come to rest at a value
    // that can be stated exactly.
    setSample(std::vector<float>(300, 0.5f));
    loopWholeSample();
    filterOn();
    // With three rows that add nothing the voice takes the group's member 3;
    // without rows the fast path, which filters the same way.
    for (const int32_t rows : {0, 3}) {
        for (int32_t r = 0; r < rows; ++r) {
            setRow(r, VsVoiceModMatrix::kSourceAmount1, VsVoiceModMatrix::kSourceAmount1 + 1,
                r == 0 ? VsVoiceModMatrix::kTargetCutoff
                       : (r == 1 ? VsVoiceModMatrix::kTargetResonance : VsVoiceModMatrix::kTargetVolume));
        }
        setAmount(0, 1.0f);
        // Amount 2 is the amount of all three rows, and at 0.5 each adds 2 x 0.5 - 1 = 0 times its
        // source. The kernel runs its rows but must sound as it does without them.
        setAmount(1, 0.5f);
        voice->kill();
        ASSERT_TRUE(startVoice(60, 1.0));
        if (rows == 3) {
            EXPECT_EQ(voice->getKernelPick().special, VsSpecialKernel::none);
            EXPECT_EQ(voice->getKernelPick().group, 1);
            EXPECT_EQ(voice->getKernelPick().rows, 3);
        }
        EXPECT_EQ(voice->renderKernel, rows == 0 ? &renderFast12dB : kernelTable(1, rows));
        // Written into the voice once it has started, so the filter works at known values whatever
        // the zone holds.
        voice->cutoffBase = 0.5f;
        voice->resonanceBase = 0.5f;
        std::vector<float> left;
        std::vector<float> right;
        renderBlocks(left, right, 8);
        EXPECT_FLOAT_EQ(voice->filterFrequency, 0.5f);
        EXPECT_FLOAT_EQ(voice->filterDamping, 0.5f);
        ASSERT_GT(voice->smoothGainLeft, 0.0f);
        // Dividing by the smoothed gain leaves the filter's own output: input 0.5 times damping
        // 0.5 = 0.25. At rest the band integrator is empty.
        EXPECT_NEAR(left.back() / voice->smoothGainLeft, 0.5 * 0.5, 1e-5) << rows << " rows";
        EXPECT_NEAR(voice->svf[0].band, 0.0, 1e-5);
    }
}

TEST_F(VsKernelFixture, TwoIntegratorCoefficientsAreHeldInsideTheirRanges)
{
    setSample(std::vector<float>(300, 0.5f));
    filterOn();
    struct Case
    {
        float cutoff;
        float resonance;
        float frequency;
        float damping;
    };
    // Frequency is the cutoff held to 0 to 1.2, and damping is 1 - resonance held to 0 to 1, so
    // resonance 0.25 gives 0.75 and 1.5 gives 0. A NaN cutoff ends at 0. Had it got through, it
    // would stay in the integrators and spoil later samples too.
    const Case cases[] = {
        {0.5f, 0.25f, 0.5f, 0.75f},
        {5.0f, 0.25f, 1.2f, 0.75f},
        {-1.0f, 0.25f, 0.0f, 0.75f},
        {0.5f, 1.5f, 0.5f, 0.0f},
        {0.5f, -1.0f, 0.5f, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.25f, 0.0f, 0.75f},
    };
    for (const Case& c : cases) {
        voice->kill();
        ASSERT_TRUE(startVoice(60, 1.0));
        voice->cutoffBase = c.cutoff;
        voice->resonanceBase = c.resonance;
        std::vector<float> left;
        std::vector<float> right;
        renderCall(left, right, 16);
        EXPECT_EQ(voice->filterFrequency, c.frequency) << c.cutoff;
        EXPECT_EQ(voice->filterDamping, c.damping) << c.resonance;
    }
    // Damping 0: nothing reaches the integrators; the notch passes the input.
    zone->filterType = 3;
    voice->kill();
    ASSERT_TRUE(startVoice(60, 1.0));
    voice->cutoffBase = 0.5f;
    voice->resonanceBase = 1.0f;
    std::vector<float> left;
    std::vector<float> right;
    renderCall(left, right, 64);
    EXPECT_EQ(voice->svf[0].low, 0.0f);
    EXPECT_EQ(voice->svf[0].band, 0.0f);
    EXPECT_NEAR(left.back() / voice->smoothGainLeft, 0.5, 1e-6);
}

TEST_F(VsKernelFixture, StealingLevelIsTheLargestMagnitudeEvenInShortBlocks)
{
    // The sample is negative throughout, so a level taken as the largest signed value would miss
    // it. The magnitude is what counts.
    setSample(std::vector<float>(300, -0.5f));
    loopWholeSample();
    for (const bool filtered : {false, true}) {
        if (filtered)
            filterOn();
        voice->kill();
        ASSERT_TRUE(startVoice(60, 1.0));
        std::vector<float> left;
        std::vector<float> right;
        renderCall(left, right, 16);
        double largest = 0;
        for (size_t j = 0; j < left.size(); ++j)
            largest = std::max({largest, std::fabs(double(left[j])), std::fabs(double(right[j]))});
        // Guards against a silent render, for which the comparison below would hold without
        // proving anything.
        ASSERT_GT(largest, 0.01);
        EXPECT_DOUBLE_EQ(voice->level, largest) << (filtered ? "filtered" : "unfiltered");
    }
}

TEST_F(VsKernelFixture, PitchStepsBeyondTheWindowAreLimitedToIt)
{
    loopWholeSample();
    // Each ratio is far beyond the limit on its own terms: 67 semitones are a factor of about 48,
    // so even 16 asks for a step of roughly 767 against the 128 allowed.
    for (const double ratio : {16.0, 200.0, 16384.0}) {
        zone->rateRatio = ratio;
        voice->kill();
        ASSERT_TRUE(startVoice(127, 1.0)); // and 67 semitones up
        std::vector<float> left;
        std::vector<float> right;
        renderCall(left, right, 100);
        EXPECT_EQ(voice->positionStep, 128.0f) << ratio;
        // Sample 0 reads the first window; every later one refills once.
        EXPECT_EQ(voice->fetchPosition, engine.margin + 128 * 99) << ratio;
    }
    // A pitch-modulated step is limited too.
    zone->glide = 0.001f;
    // Key 0 to 127 gives a wide glide, which sends the step through the per-sample pitch path. The
    // zone still holds the last rate ratio of 16384 from the loop above, so that path has to apply
    // the limit as well.
    engine.lastKey[0] = 0;
    voice->kill();
    ASSERT_TRUE(startVoice(127, 1.0));
    std::vector<float> left;
    std::vector<float> right;
    renderCall(left, right, 100);
    EXPECT_EQ(voice->fetchPosition, engine.margin + 128 * 99);
}

TEST_F(VsKernelFixture, EachBlockStepsAtTheRateAndLoopTuneItFinds)
{
    // The key holds while the zone's rate or the stream's loop tune moves
    // between blocks: each block steps at the pitch of its own start,
    // including one that goes back to an earlier setting.
    loopWholeSample();
    zone->rateRatio = 0.5;
    ASSERT_TRUE(startVoice(60, 1.0));
    std::vector<float> left;
    std::vector<float> right;
    struct Case
    {
        double rate;
        double tune;
    };
    // The list changes the rate alone, the tune alone, then each back in turn, and ends with a
    // repeat. A step cached under just one of the two settings would come out wrong in one of
    // these blocks.
    const Case cases[] = {{0.5, 0.0}, {1.0, 0.0}, {1.0, 0.25}, {0.5, 0.25}, {0.5, 0.0}, {0.5, 0.0}};
    for (const Case& c : cases) {
        zone->rateRatio = c.rate;
        stream->loopTune = c.tune;
        renderCall(left, right, 16);
        // Compared for exact equality, so the sum is formed in double and narrowed once before the
        // table lookup, and the rate product is narrowed once too. Another grouping could differ
        // in the last bit.
        const float expected = octavesToRatio(float(double(voice->keyPitch) + render.globalTune + c.tune),
                                   render.getPitchUpTable(), render.getPitchDownTable()) *
                               float(render.pitchRateFactor * c.rate);
        EXPECT_EQ(voice->positionStep, expected) << "rate " << c.rate << " tune " << c.tune;
    }
}

TEST_F(VsKernelFixture, ZeroFrameBlockAddsNothingButEndsAVoiceWhoseStreamEnded)
{
    ASSERT_TRUE(startVoice(60, 1.0));
    std::vector<float> left;
    std::vector<float> right;
    renderCall(left, right, 0);
    EXPECT_EQ(voice->state, Voice::kActive);
    EXPECT_EQ(voice->windowPosition, 0.0f);
    // Set by hand so that the end of the stream is seen by a call that has no samples to render.
    // The voice must still be finished, or it would hold its place with nothing left to play.
    stream->finished = true;
    renderCall(left, right, 0);
    EXPECT_EQ(voice->state, Voice::kFinished);
    EXPECT_TRUE(left.empty());
}

TEST_F(VsKernelFixture, VoiceEndsAfterTheBlockInWhichTheStreamRanOut)
{
    // 300 frames, margin 1: refills at samples 128, 256 and 384; the last
    // one starts past the end and ends the voice after its block.
    ASSERT_TRUE(startVoice(60, 1.0));
    std::vector<float> left;
    std::vector<float> right;
    // Twelve calls of 32 cover samples 0 to 383, so the refill at sample 384 falls into the call
    // after the loop.
    for (int32_t j = 0; j < 384; j += 32) {
        renderCall(left, right, 32);
        ASSERT_EQ(voice->state, Voice::kActive) << j;
    }
    renderCall(left, right, 32);
    EXPECT_EQ(voice->state, Voice::kFinished);
    // The first window, read before any sample is rendered, plus the three refills.
    EXPECT_EQ(stream->reads, 4);
}

TEST_F(VsKernelFixture, SendsReceiveEachLevelTimesTheOutput)
{
    zone->setSend(0, 0.5f);
    zone->setSend(3, 0.25f);
    ASSERT_TRUE(startVoice(60, 1.0));
    // The bound length must be the frame count of the render call, since the right half of a send
    // is found that many samples after its left half.
    voice->bindSendBuffers(kBlock);
    std::vector<float> left;
    std::vector<float> right;
    renderCall(left, right, kBlock);
    // Sends 1 and 2 were left unset, and their buffers must hold zeros.
    const float levels[4] = {0.5f, 0.0f, 0.0f, 0.25f};
    for (int32_t s = 0; s < 4; ++s) {
        const float* l = render.getSendLeft(s);
        const float* r = l + kBlock;
        for (int32_t j = 0; j < kBlock; ++j) {
            ASSERT_EQ(l[j], levels[s] * left[j]) << "send " << s << " frame " << j;
            ASSERT_EQ(r[j], levels[s] * right[j]) << "send " << s << " frame " << j;
        }
    }
}

// Rows over the "Volume" factor: each case lists (source, amount, target)
// rows with Amount 1 = 1, Amount 2 = a2, Amount 3 = 1, and the gain factor
// they give.
TEST_F(VsKernelFixture, RowsScaleTheGainAsTheirAmountsSay)
{
    using M = VsVoiceModMatrix;
    struct Row
    {
        int32_t source;
        int32_t amount;
        int32_t target;
    };
    struct Case
    {
        const char* name;
        float amount2;
        std::vector<Row> rows;
        double factor;
    };
    const int32_t a1 = M::kSourceAmount1;
    const int32_t a2 = M::kSourceAmount1 + 1;
    const int32_t a3 = M::kSourceAmount1 + 2;
    // A volume factor is 1 plus the sum of its rows, each source x (2 x amount - 1). Two rows at
    // amount 1 give 1 + 1 + 1 = 3, while rows on the two volume targets multiply, 2 x 2 = 4. In
    // the last case the factor 0 is what amount 0 gives: row 1 gets neither the stored 1 nor what
    // row 2 writes.
    const Case cases[] = {
        {"amount 0.5 adds nothing", 0.5f, {{a1, a2, M::kTargetVolume}}, 1.0},
        {"amount 0 adds minus the source: silence", 0.0f, {{a1, a2, M::kTargetVolume}}, 0.0},
        {"amount 1 adds the source", 1.0f, {{a1, a2, M::kTargetVolume}}, 2.0},
        {"both volumes multiply", 1.0f, {{a1, a2, M::kTargetVolume}, {a1, a2, M::kTargetVolume2}}, 4.0},
        {"two rows on one target add", 1.0f, {{a1, a2, M::kTargetVolume}, {a1, a2, M::kTargetVolume}}, 3.0},
        {"row 1 writes Amount 2 for row 2", 0.0f, {{a1, a3, M::kTargetAmount1 + 1}, {a1, a2, M::kTargetVolume}},
            2.0},
        {"row 2 writes Amount 2 too late for row 1", 1.0f,
            {{a1, a2, M::kTargetVolume}, {a1, a3, M::kTargetAmount1 + 1}}, 0.0},
    };
    for (const Case& c : cases) {
        // The zone keeps its rows from case to case, so all twelve are cleared before the new ones
        // are set. A leftover row would change both the row count and the gain.
        for (int32_t r = 0; r < 12; ++r)
            setRow(r, 0, 0, 0);
        for (size_t r = 0; r < c.rows.size(); ++r)
            setRow(int32_t(r), c.rows[r].source, c.rows[r].amount, c.rows[r].target);
        setAmount(0, 1.0f);
        setAmount(1, c.amount2);
        setAmount(2, 1.0f);
        voice->kill();
        ASSERT_TRUE(startVoice(60, 1.0));
        ASSERT_EQ(voice->rowCount, c.rows.size()) << c.name;
        // One Volume row picks the single-row kernel; the table's member is
        // what this test is about.
        if (voice->getKernelPick().special != VsSpecialKernel::none)
            voice->renderKernel = kernelTable(0, voice->rowCount);
        std::vector<float> left;
        std::vector<float> right;
        renderCall(left, right, 64);
        for (int32_t j = 1; j < 64; ++j)
            ASSERT_NEAR(left[j], sample[j] * leftGain() * c.factor, 1e-6) << c.name << " frame " << j;
    }
}

// The row adds 1 to the pan, which carries the whole signal to the right: the left factor becomes
// 0 and the right one 2.
TEST_F(VsKernelFixture, PanRowMovesTheGainsAcrossAndVolumeMinusOneSilences)
{
    using M = VsVoiceModMatrix;
    setRow(0, M::kSourceAmount1, M::kSourceAmount1 + 1, M::kTargetPan);
    setAmount(0, 1.0f);
    setAmount(1, 1.0f);
    ASSERT_TRUE(startVoice(60, 1.0));
    std::vector<float> left;
    std::vector<float> right;
    renderCall(left, right, 64);
    for (int32_t j = 1; j < 64; ++j) {
        ASSERT_NEAR(left[j], 0.0, 1e-9) << j;
        ASSERT_NEAR(right[j], sample[j] * rightGain() * 2.0, 1e-6) << j;
    }
}

TEST_F(VsKernelFixture, GainSmoothingMovesTowardANewTarget)
{
    using M = VsVoiceModMatrix;
    // A Volume row driven by Amount 1: the first block starts at its target;
    // a jump of the amount then slews.
    setRow(0, M::kSourceAmount1, M::kSourceAmount1 + 1, M::kTargetVolume);
    // Amount 1 is the row's source here, not its amount. At 0 the row adds nothing, so the voice
    // starts at its plain gain, and changing this one value later moves the target.
    setAmount(0, 0.0f);
    setAmount(1, 1.0f);
    setSample(std::vector<float>(300, 1.0f));
    loopWholeSample();
    ASSERT_TRUE(startVoice(60, 1.0));
    std::vector<float> left;
    std::vector<float> right;
    renderCall(left, right, 16);
    const float start = voice->smoothGainLeft;
    EXPECT_FLOAT_EQ(start, float(leftGain()));
    voice->gainSlew = 0.01f;
    // Dividing by the gain cancels the multiplication by it, so the target moves by 1 whatever the
    // voice's pan and volume are.
    zone->modValues[0] = 1.0f / float(leftGain()); // the target rises by 1 absolute
    renderCall(left, right, 2);
    EXPECT_NEAR(voice->smoothGainLeft - start, 0.0202465, 1e-6);
    // A jump above 1.2857 moves by 0.1 per sample.
    zone->modValues[0] = 3.0f / float(leftGain());
    // The gain has covered about 0.02 of its way, so roughly 2.98 is left to the new target, well
    // above the bound.
    const float before = voice->smoothGainLeft;
    renderCall(left, right, 1);
    EXPECT_NEAR(voice->smoothGainLeft - before, 0.1, 1e-6);
}

TEST_F(VsKernelFixture, ShaperIndexWrapsThroughTheTable)
{
    // Entries marked with their own index: the shaper's integrator then
    // holds the entry the first sample read.
    struct Case
    {
        float input;
        int32_t entry;
    };
    // The entries fit an index of 2047 + 2046 x input, wrapped at 4096. Input 1.5 gives 5116,
    // which wraps to 1020, and 1.002 gives just over 4097, which wraps to 1. An input louder than
    // full scale thus stays inside the table.
    const Case cases[] = {{-1.0f, 1}, {0.0f, 2047}, {1.0f, 4093}, {1.002f, 1}, {1.5f, 1020}};
    zone->flags &= ~uint32_t(VstSample::kFlagDcfBypass); // the shaper runs only with the filter switched on
    zone->filterType = 3; // the notch passes a voice's first sample as it is
    for (const Case& c : cases) {
        // Must come before the markers: the shaper table has to exist when the loop writes to it.
        ASSERT_NE(zone->setFatness(0.5f), nullptr);
        for (int32_t k = 0; k < VstSample::kShaperSize; ++k)
            zone->shaperTable[k] = float(k);
        setSample(std::vector<float>(300, c.input));
        // setSample has just put the group back to the unfiltered one, so the filtered mono group
        // is set again here.
        kernelGroup = 1;
        voice->kill();
        ASSERT_TRUE(startVoice(60, 1.0));
        EXPECT_EQ(voice->renderKernel, kernelTable(1, 0));
        std::vector<float> left;
        std::vector<float> right;
        renderCall(left, right, 1);
        EXPECT_EQ(voice->shaperState[0], float(c.entry)) << "input " << c.input;
        // Dry 0.5 x input, wet 0.25 x (0.0125 x state + entry).
        const double y = 0.5 * c.input + 0.25 * (0.0125 * c.entry + 1.0 * c.entry);
        // With entries up to 4093 the output reaches about 1036 times the gain, so the tolerance
        // grows with the value. The small constant covers results near zero.
        EXPECT_NEAR(left[0], y * leftGain(), 1e-4 * std::fabs(y * leftGain()) + 1e-6) << "input " << c.input;
    }
    // At 0.001 the shaper is off.
    zone->setFatness(0.001f);
    // The sample is still the last case's constant 1.5, so with the shaper off the first output is
    // simply 1.5 times the gain.
    voice->kill();
    ASSERT_TRUE(startVoice(60, 1.0));
    std::vector<float> left;
    std::vector<float> right;
    renderCall(left, right, 1);
    EXPECT_NEAR(left[0], 1.5f * leftGain(), 1e-6);
}

TEST_F(VsKernelFixture, VoiceEndsAfterTheBlockInWhichItsAmplitudeEnvelopeWentOff)
{
    // A long sample that outlasts the envelope's fast release of 10 ms.
    setSample(std::vector<float>(44100, 0.5f));
    zone->flags &= ~uint32_t(VstSample::kFlagEnv2Bypass);
    ASSERT_TRUE(startVoice(60, 1.0));
    ASSERT_NE(voice->bits() & kVoiceAmpEnvelope, 0u);
    std::vector<float> left;
    std::vector<float> right;
    renderCall(left, right, 64);
    ASSERT_EQ(voice->state, Voice::kActive);
    voice->fadeOut();
    int32_t blocks = 0;
    // The limit of 100 blocks stops the test from hanging if the envelope never ends. It comes to
    // 6400 frames, far short of the sample's 44100, so the stream can't be what ends the voice.
    while (voice->state == Voice::kActive && blocks < 100) {
        renderCall(left, right, 64);
        ++blocks;
    }
    EXPECT_EQ(voice->state, Voice::kFinished);
    EXPECT_FALSE(stream->finished) << "the stream still had data";
    // 10 ms are 441 samples, and 441 / 64 is 6 in whole numbers: the release spans six full blocks
    // and ends within the seventh. Two extra blocks are allowed for.
    EXPECT_GE(blocks, 441 / 64) << "not before the release's 10 ms";
    EXPECT_LE(blocks, 441 / 64 + 2);
    EXPECT_LT(std::fabs(left.back()), 0.01f) << "faded to silence";
}

TEST_F(VsKernelFixture, StereoVoiceAtUnitStepPlaysItsFramesWithAnAlternatingOffset)
{
    // The ramps differ in slope and sign between the channels, so exchanged channels or a shifted
    // frame would show at once.
    std::vector<float> frames;
    // The first four frames are silent: there the offset shows.
    for (int32_t i = 0; i < 400; ++i) {
        frames.push_back(i < 4 ? 0.0f : float(i) / 512.0f);
        frames.push_back(i < 4 ? 0.0f : -float(i) / 1024.0f);
    }
    setSample(frames, 2);
    ASSERT_TRUE(startVoice(60, 1.0));
    EXPECT_EQ(voice->renderKernel, kernelTable(4, 0));
    std::vector<float> left;
    std::vector<float> right;
    // Taken after the start, which has already read the first window, so sample 0 counts as no
    // refill.
    int32_t readsBefore = stream->reads;
    for (int32_t j = 0; j < 300; ++j) {
        renderCall(left, right, 1);
        const bool refilled = stream->reads != readsBefore;
        readsBefore = stream->reads;
        ASSERT_EQ(refilled, j == 128 || j == 256) << "sample " << j;
    }
    // One-frame blocks: the offset's sign flips every frame.
    for (int32_t j = 0; j < 4; ++j) {
        const double offset = (j % 2 == 0 ? 1e-9 : -1e-9);
        ASSERT_NEAR(left[j], offset * leftGain(), 1e-15) << j;
        ASSERT_NEAR(right[j], offset * rightGain(), 1e-15) << j;
    }
    for (int32_t j = 4; j < 300; ++j) {
        // The tolerance of 1e-7 is wide enough to take in the offset, which was checked on its own
        // over the silent frames.
        ASSERT_NEAR(left[j], frames[2 * j] * leftGain(), 1e-7) << j;
        ASSERT_NEAR(right[j], frames[2 * j + 1] * rightGain(), 1e-7) << j;
    }
}

TEST_F(VsKernelFixture, MultichannelVoicePutsEachChannelOnItsOwnOutput)
{
    constexpr int32_t kChannels = 6;
    // Channels start 0.1 apart and rise by less than 0.08 over the 300 frames, so their ranges
    // never overlap and a value tells which channel it came from.
    std::vector<float> frames;
    for (int32_t i = 0; i < 300; ++i)
        for (int32_t c = 0; c < kChannels; ++c)
            frames.push_back(float(c + 1) * 0.1f + float(i) / 4096.0f);
    setSample(frames, kChannels);
    engine.outputCount = 8;
    zone->setSend(1, 0.5f);
    ASSERT_TRUE(startVoice(60, 1.0));
    EXPECT_EQ(voice->renderKernel, kernelTable(8, 0));
    voice->bindSendBuffers(kBlock);
    // Eight outputs for six channels, rendered directly because renderCall supplies just two. The
    // voice's own output index says where each channel went.
    std::vector<std::vector<float>> outs(8, std::vector<float>(kBlock, 0.0f));
    float* ptrs[8];
    for (int32_t k = 0; k < 8; ++k)
        ptrs[k] = outs[k].data();
    voice->render(nullptr, ptrs, kBlock, 0);
    for (int32_t c = 0; c < kChannels; ++c)
        for (int32_t j = 0; j < kBlock; ++j)
            ASSERT_NEAR(outs[voice->outputIndex[c]][j], frames[j * kChannels + c] * leftGain(), 1e-7)
                << "channel " << c << " frame " << j;
    // A send stays stereo even for six channels: its two halves carry the outputs of the first two
    // channels, after their gain.
    const float* sendLeft = render.getSendLeft(1);
    for (int32_t j = 0; j < kBlock; ++j) {
        ASSERT_FLOAT_EQ(sendLeft[j], 0.5f * outs[voice->outputIndex[0]][j]);
        ASSERT_FLOAT_EQ(sendLeft[kBlock + j], 0.5f * outs[voice->outputIndex[1]][j]);
    }
    // kBlock x kChannels - 1 is the last channel of the last rendered frame.
    EXPECT_FLOAT_EQ(voice->mod.source(VsVoiceModMatrix::kSourceOutput), frames[kBlock * kChannels - 1])
        << "Output holds the last channel before its gain";
}

TEST_F(VsKernelFixture, RenderingAllocatesNothing)
{
    using M = VsVoiceModMatrix;
    filterOn();
    loopWholeSample();
    zone->glide = 0.01f;
    engine.lastKey[0] = 40;
    // All twelve rows are in use, with noise and LFO 1 in turn as sources and three neighbouring
    // targets in rotation, so a long and mixed row path is rendered along with the filter and the
    // glide.
    for (int32_t r = 0; r < 12; ++r)
        setRow(r, r % 2 ? M::kSourceLfo1 : M::kSourceNoise, M::kSourceAmount1 + r, M::kTargetCutoff + r % 3);
    ASSERT_TRUE(startVoice(60, 1.0));
    std::vector<float> left(1024);
    std::vector<float> right(1024);
    float* outs[2] = {left.data(), right.data()};
    // The output vectors are made before this point, so that counting covers nothing but the
    // render and release calls.
    gVsKernelsAllocations.store(0);
    tVsKernelsCounting = true;
    for (int32_t b = 0; b < 20 && voice->state == Voice::kActive; ++b)
        voice->render(nullptr, outs, 1024, 0);
    // The second run renders the release, as a voice takes other paths there than while it is
    // held.
    voice->release();
    for (int32_t b = 0; b < 20 && voice->state == Voice::kActive; ++b)
        voice->render(nullptr, outs, 1024, 0);
    // Switched off before the check, since gtest may allocate while it reports.
    tVsKernelsCounting = false;
    EXPECT_EQ(gVsKernelsAllocations.load(), 0);
}

TEST_F(VsKernelFixture, SpecialKernelsAllocateNothing)
{
    using M = VsVoiceModMatrix;
    loopWholeSample();
    std::vector<float> left(1024);
    std::vector<float> right(1024);
    float* outs[2] = {left.data(), right.data()};
    // Indexed by kind in the loop below, whose branches depend on this order: 0, 3 and 4 use the
    // filter, 1 the single row and 2 raw play.
    const VsRenderKernel kernels[5] = {
        &renderFast12dBSends, &renderSingleModRowSends, &renderRawPlay, &renderFast24dB, &renderFastVendorFilter};
    for (int32_t kind = 0; kind < 5; ++kind) {
        voice->kill();
        for (int32_t r = 0; r < 12; ++r)
            setRow(r, 0, 0, 0);
        zone->filterVendor = kind == 4 ? 1 : 0;
        zone->filterSlope = kind == 3 ? 1.0f : 0.0f;
        // Each kind begins from the same flags, so that what an earlier kind set, such as raw
        // play, can't steer the choice of kernel for the next one.
        zone->flags &= ~uint32_t(VstSample::kFlagRawPlay | VstSample::kFlagEnv1Bypass | VstSample::kFlagEnv2Bypass);
        zone->flags |= VstSample::kFlagDcfBypass;
        zone->setSend(0, 0.5f);
        if (kind == 0 || kind >= 3) { // fast path: two rows, LFO 1, both envelopes
            filterOn();
            // filterOn has just cleared vendor and slope, so both are set again. Without this,
            // kinds 3 and 4 would get the plain 12 dB filter.
            zone->filterVendor = kind == 4 ? 1 : 0;
            zone->filterSlope = kind == 3 ? 1.0f : 0.0f;
            setRow(0, M::kSourceLfo1, M::kSourceAmount1, M::kTargetCutoff);
            setRow(1, M::kSourceFilterEnvelope, M::kSourceAmount1 + 1, M::kTargetPitch);
        } else if (kind == 1) { // one Volume row
            zone->flags |= VstSample::kFlagEnv1Bypass;
            setRow(0, M::kSourceAmount1, M::kSourceAmount1 + 1, M::kTargetVolume);
        } else {
            zone->flags |= VstSample::kFlagRawPlay;
        }
        ASSERT_TRUE(startVoice(60, 1.0));
        // Confirms the kernel before measuring, or a zero count could belong to a different one.
        ASSERT_EQ(voice->renderKernel, kernels[kind]) << kind;
        // Bound before counting starts, which keeps the preparation of the send buffers out of the
        // count.
        voice->bindSendBuffers(1024);
        gVsKernelsAllocations.store(0);
        tVsKernelsCounting = true;
        for (int32_t b = 0; b < 10 && voice->state == Voice::kActive; ++b)
            voice->render(nullptr, outs, 1024, 0);
        voice->release();
        for (int32_t b = 0; b < 10 && voice->state == Voice::kActive; ++b)
            voice->render(nullptr, outs, 1024, 0);
        tVsKernelsCounting = false;
        EXPECT_EQ(gVsKernelsAllocations.load(), 0) << kind;
    }
}

} // namespace

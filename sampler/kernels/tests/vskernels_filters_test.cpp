// The filtered kernel families: when their controls reach the filter, what
// each filter does to a known input, and the voices that sit between two
// families (vendor 2, more channels than vendor stages).
#include "sampler/engine/tests/vstsamplervoicetesthelpers.h"
#include "sampler/engine/vskernelfilters.h"
#include "sampler/engine/vskernels.h"
#include "sampler/engine/vstsamplervoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The value indexes kNames in vsFilterFamilyName, so a new kind needs a name at the same position
// there and a case in setFilter.
enum class VsFilterKind { twoPole, ladder, vendor };

struct VsFilterFamily
{
    int32_t channels;
    VsFilterKind kind;
    int32_t group; // the zone's kernel group
};

// Every filtered family of the table.
constexpr VsFilterFamily kVsFilterFamilies[] = {
    {1, VsFilterKind::twoPole, 1}, {1, VsFilterKind::ladder, 2}, {1, VsFilterKind::vendor, 11},
    {2, VsFilterKind::twoPole, 4}, {2, VsFilterKind::ladder, 5}, {2, VsFilterKind::vendor, 10},
    {3, VsFilterKind::twoPole, 7}, {3, VsFilterKind::ladder, 8}, {3, VsFilterKind::vendor, 9},
};

std::string vsFilterFamilyName(const VsFilterFamily& f)
{
    static const char* const kNames[3] = {"12 dB", "24 dB", "vendor"};
    return std::to_string(f.channels) + " channels " + kNames[int32_t(f.kind)];
}

// A zone of any channel count on eight outputs; three rows that add nothing
// keep the voice on its table kernel.
class VsFilterFixture : public VoiceFixture
{
public:
    VsFilterFixture()
    {
        render.setSampleRate(44100.0, 1024);
        engine.outputCount = 8;
    }

    // Stores the frames interleaved, so channel c of frame i sits at i x channels + c, which is
    // how the tests index the sample later. The loop spans the whole sample and lets a run outlast
    // it: 1536 frames can be rendered from a sample of 256.
    void setSample(int32_t channels, int32_t frames, float (*at)(int32_t frame, int32_t channel))
    {
        sample.clear();
        for (int32_t i = 0; i < frames; ++i)
            for (int32_t c = 0; c < channels; ++c)
                sample.push_back(at(i, c));
        stream->channels = channels;
        zone->channelCount = channels;
        // The sample end names the last frame, while the loop end below is one past it: 299 and
        // 300 for a sample of 300 frames.
        zone->sampleEnd = frames - 1;
        zone->loops[0].mode = 1;
        zone->loops[0].start = 0;
        zone->loops[0].end = frames;
    }

    // Only the kind and the group are read from the family. An entry listed for 3 channels
    // therefore also serves a zone of 4 or 6, as setSample alone decides the channel count.
    void setFilter(const VsFilterFamily& f, int32_t type = 0)
    {
        zone->flags &= ~uint32_t(VstSample::kFlagDcfBypass);
        zone->filterVendor = f.kind == VsFilterKind::vendor ? 1 : 0;
        // A vendor zone gets slope 0 here. The vendor comparison overwrites it afterwards to
        // choose the variant, so that write has to follow this call.
        zone->filterSlope = f.kind == VsFilterKind::ladder ? 1.0f : 0.0f;
        zone->filterType = type;
        // The group must agree with the vendor, slope and channel count set on the zone, because
        // start() asserts that the voice picked the kernel of exactly this group.
        kernelGroup = f.group;
    }

    void addSilentRows()
    {
        for (int32_t r = 0; r < 3; ++r) {
            zone->setModSource(r, VsVoiceModMatrix::kSourceAmount1);
            zone->setModAmountSource(r, VsVoiceModMatrix::kSourceAmount1 + 1);
            zone->setModDestination(r, VsVoiceModMatrix::kTargetPan);
        }
        zone->modValueLow[1] = 0.0f;
        zone->modValueHigh[1] = 1.0f;
        zone->modValues[1] = 0.5f; // (2 x 0.5 - 1) x source: nothing
    }

    // Starts the voice with the filter bases set as given (in the units of
    // the voice's filter).
    void start(float cutoff, float resonance)
    {
        // Tests call start() many times on one voice, so the previous run is ended first.
        voice->kill();
        ASSERT_TRUE(startVoice(60, 1.0));
        // These two checks pin the voice to the plain table kernel for its group and row count.
        // Without them a test could pass while a special kernel did the rendering.
        ASSERT_EQ(voice->getKernelPick().special, VsSpecialKernel::none);
        ASSERT_EQ(voice->renderKernel, kernelTable(kernelTableBlock(kernelGroup), voice->rowCount));
        // The bases are written after the voice has started, so the first render call sees exactly
        // these values whatever the zone's own cutoff and resonance are.
        voice->cutoffBase = cutoff;
        voice->resonanceBase = resonance;
        voice->antiDenormal = 1e-9f; // runs compared with each other start alike
    }

    // One call of n frames; appends each channel's output.
    void renderCall(std::vector<std::vector<float>>& out, int32_t n)
    {
        // The buses are new and zeroed for each call, so nothing from an earlier block can leak
        // into the result. At least one frame per bus is allocated, which keeps the eight pointers
        // distinct even for n = 0.
        std::vector<float> buffers(size_t(8 * (n > 0 ? n : 1)), 0.0f);
        float* outs[8];
        for (int32_t k = 0; k < 8; ++k)
            outs[k] = buffers.data() + k * (n > 0 ? n : 1);
        const int32_t channels = zone->channelCount;
        out.resize(size_t(channels));
        // A voice that is no longer active is not rendered, but n zeros per channel are still
        // appended. The output therefore keeps one entry per requested frame, and frame numbers
        // stay valid across calls.
        if (voice->state == Voice::kActive)
            voice->render(nullptr, outs, n, 0);
        // Channels are looked up through the voice's output index, as channel c need not play on
        // bus c.
        for (int32_t c = 0; c < channels; ++c)
            out[size_t(c)].insert(out[size_t(c)].end(), outs[voice->outputIndex[c]], outs[voice->outputIndex[c]] + n);
    }

    // The gain channel c's output carries.
    float gainOf(int32_t c) const
    {
        // Only the second channel of a pair has the right gain; mono and every channel of a wider
        // zone carry the left one. The value is the one the last render call left behind, so
        // dividing older frames by it relies on a gain that has stopped moving.
        return zone->channelCount == 2 && c == 1 ? voice->smoothGainRight : voice->smoothGainLeft;
    }
};

float vsFilterTestSine(int32_t i, int32_t c)
{
    // Each channel is shifted by one radian, so a kernel that mixed up its channels would give a
    // visibly different result.
    return float(0.6 * std::sin(0.05 * i + c));
}

// Renders each case twice from the same start, once with a steady cutoff and once with a step from
// 0.3 to 0.6, and looks for the first frame that differs. The comparison is exact, so both runs
// must use the same block sizes and the same starting guard.
TEST_F(VsFilterFixture, ACutoffChangeReachesEveryFamilyOnlyOnItsRefreshSamples)
{
    addSilentRows();
    struct Blocks
    {
        int32_t size;
        int32_t count;
    };
    for (const VsFilterFamily& family : kVsFilterFamilies) {
        setSample(family.channels, 2000, vsFilterTestSine);
        setFilter(family);
        // The sizes place the refresh samples differently against the block edges. Blocks of 16
        // are shorter than the 33 frames between refreshes, so some contain none, while the block
        // of 64 starting at frame 64 contains two, 65 and 98.
        for (const Blocks blocks : {Blocks {40, 4}, Blocks {16, 8}, Blocks {64, 3}}) {
            // The output with the cutoff left alone.
            std::vector<std::vector<float>> steady;
            start(0.3f, 0.2f);
            for (int32_t b = 0; b < blocks.count; ++b)
                renderCall(steady, blocks.size);
            // The cutoff moves before block m: the first sample it changes
            // is the voice's first refresh sample (32, 65, 98, ...) at or
            // after the block's start.
            for (int32_t m = 1; m < blocks.count; ++m) {
                SCOPED_TRACE(vsFilterFamilyName(family) + ", blocks of " + std::to_string(blocks.size) +
                             ", change before block " + std::to_string(m));
                std::vector<std::vector<float>> moved;
                start(0.3f, 0.2f);
                for (int32_t b = 0; b < blocks.count; ++b) {
                    if (b == m)
                        voice->cutoffBase = 0.6f;
                    renderCall(moved, blocks.size);
                }
                // Walks the refresh samples up to the changed block. For blocks of 40 and m = 2
                // the change comes at frame 80, so 32 and 65 are passed over and 98 is expected.
                int32_t expected = 32;
                while (expected < m * blocks.size)
                    expected += 33;
                // Takes the earliest frame at which any channel differs; -1 means that the two
                // runs are identical.
                int32_t first = -1;
                for (int32_t j = 0; j < blocks.count * blocks.size && first < 0; ++j)
                    for (int32_t c = 0; c < family.channels; ++c)
                        if (moved[size_t(c)][size_t(j)] != steady[size_t(c)][size_t(j)])
                            first = j;
                // A change can come too late to be heard. With eight blocks of 16 and m = 7 it is
                // made at frame 112, the next refresh is 131, and only 128 frames are rendered, so
                // no difference may appear.
                EXPECT_EQ(first, expected < blocks.count * blocks.size ? expected : -1);
            }
        }
    }
}

TEST_F(VsFilterFixture, TwoIntegratorTapsSettleAsTheLoopDoesInEveryLayout)
{
    addSilentRows();
    struct Tap
    {
        int32_t type;
        double settle; // output over input at rest, with damping 0.5
    };
    for (const int32_t channels : {1, 2, 3}) {
        setSample(channels, 256, [](int32_t, int32_t c) { return 0.25f + 0.125f * float(c); });
        for (const Tap tap : {Tap {0, 0.5}, Tap {1, 0.0}, Tap {2, 0.0}, Tap {3, 1.0}}) {
            // Entries 0, 3 and 6 of the table are the two-pole families for 1, 2 and 3 channels.
            // The ladder follows each at + 1 and the vendor filter at + 2, so reordering the table
            // breaks these picks throughout the tests.
            setFilter(kVsFilterFamilies[channels == 1 ? 0 : (channels == 2 ? 3 : 6)], tap.type);
            start(0.4f, 0.5f);
            std::vector<std::vector<float>> out;
            // Six blocks give 1536 frames for the start-up transient to die away before the last
            // frame is read.
            for (int32_t b = 0; b < 6; ++b)
                renderCall(out, 256);
            EXPECT_FLOAT_EQ(voice->filterFrequency, 0.4f);
            EXPECT_FLOAT_EQ(voice->filterDamping, 0.5f);
            for (int32_t c = 0; c < channels; ++c) {
                const double x = 0.25 + 0.125 * c;
                EXPECT_NEAR(out[size_t(c)].back() / gainOf(c), tap.settle * x, 1e-5)
                    << channels << " channels, type " << tap.type << ", channel " << c;
            }
        }
    }
}

TEST_F(VsFilterFixture, TwoIntegratorCoefficientsStayInRangeForPairsAndWiderZones)
{
    addSilentRows();
    for (const int32_t channels : {2, 6}) {
        setSample(channels, 256, vsFilterTestSine);
        setFilter(kVsFilterFamilies[channels == 2 ? 3 : 6]);
        // Each row holds cutoff base, resonance base, expected frequency and expected damping. The
        // frequency is held within 0 to 1.2, and the damping is 1 less the resonance, held within
        // 0 to 1: resonance -2 gives 1, 2 gives 0, and 0.1 gives 0.9.
        const float cases[][4] = {{3.0f, -2.0f, 1.2f, 1.0f}, {-3.0f, 2.0f, 0.0f, 0.0f}, {0.7f, 0.1f, 0.7f, 0.9f}};
        for (const auto& c : cases) {
            start(c[0], c[1]);
            std::vector<std::vector<float>> out;
            renderCall(out, 100);
            EXPECT_FLOAT_EQ(voice->filterFrequency, c[2]) << channels;
            EXPECT_FLOAT_EQ(voice->filterDamping, c[3]) << channels;
        }
    }
}

TEST_F(VsFilterFixture, LadderFirstFrameIsTheGainToTheFourthOfTheInputLessTheFeedback)
{
    addSilentRows();
    struct Case
    {
        int32_t channels;
        // Mono and pair kernels start with 1/3 in the feedback tap, so feedback is already
        // subtracted from their first frame. The wider kernel starts from zero and subtracts
        // nothing.
        bool preset; // the 1/3 preset of the feedback tap
    };
    for (const Case c : {Case {1, true}, Case {2, true}, Case {3, false}}) {
        setSample(c.channels, 256, [](int32_t, int32_t ch) { return 0.5f - 0.25f * float(ch); });
        setFilter(kVsFilterFamilies[c.channels == 1 ? 1 : (c.channels == 2 ? 4 : 7)]);
        start(0.5f, 0.5f);
        std::vector<std::vector<float>> out;
        // One frame only, because from the second frame on the stages' own state would enter the
        // result and the simple product would no longer hold.
        renderCall(out, 1);
        EXPECT_NEAR(voice->ladderFeedback, 1.1187561, 1e-6);
        EXPECT_NEAR(voice->ladderPole, 0.3, 1e-7);
        // The gain is (1 - pole) / 1.3, about 0.538, and its fourth power is about 0.0841. Mono
        // with x = 0.5 loses 0.3729 to the feedback and gives about 0.0107; the first of three
        // channels loses nothing and gives about 0.0420.
        const double g = 0.7 / 1.3;
        EXPECT_NEAR(voice->ladderGain, g, 1e-7);
        for (int32_t ch = 0; ch < c.channels; ++ch) {
            const double x = 0.5 - 0.25 * ch;
            const double fed = c.preset ? 1.1187561 / 3.0 : 0.0;
            EXPECT_NEAR(out[size_t(ch)][0] / gainOf(ch), g * g * g * g * (x - fed), 1e-6)
                << c.channels << " channels, channel " << ch;
        }
    }
}

// The tests here divide the output by the voice's smoothed gain; that gain is
// the voice's gain chain, settled.
TEST_F(VsFilterFixture, TheGainOutputsAreDividedByIsTheVoicesGainChain)
{
    addSilentRows();
    for (const int32_t channels : {1, 2, 4}) {
        setSample(channels, 256, [](int32_t, int32_t c) { return 0.3f + 0.1f * float(c); });
        setFilter(kVsFilterFamilies[channels == 1 ? 1 : (channels == 2 ? 4 : 7)]);
        start(1.0f, 0.0f);
        std::vector<std::vector<float>> out;
        // The 8192 frames let the smoothed gain reach its target, which is what the formula below
        // computes.
        for (int32_t b = 0; b < 32; ++b)
            renderCall(out, 256);
        const VstSample& z = *zone;
        const float g0 = float(double(voice->velocityGain) * voice->getMasterVolume() * double(z.effectiveGain)) *
                         voice->gainTrim;
        // Velocity acts by its square: at velocity 1 the factor is 1 whatever the amount, and with
        // amount 1 a velocity of 0.5 would leave a quarter of the gain.
        const float g = float(double(g0) * (1.0 - double(z.velocityAmount) * (1.0 - voice->velocity * voice->velocity)));
        const float left = float(double(g * voice->panGainLeft) * (1.0 - z.pan));
        const float right = float(double(voice->panGainRight * g) * z.pan);
        EXPECT_GT(g, 0.0f);
        EXPECT_NEAR(gainOf(0), left, 1e-4 * std::fabs(left)) << channels << " channels";
        // For four channels gainOf(1) is the left gain again, so only a pair can be checked
        // against the right one.
        if (channels == 2) {
            EXPECT_NEAR(gainOf(1), right, 1e-4 * std::fabs(right));
        }
    }
}

TEST_F(VsFilterFixture, LadderWithoutResonancePassesAConstantUnchanged)
{
    addSilentRows();
    for (const int32_t channels : {1, 2, 4}) {
        setSample(channels, 256, [](int32_t, int32_t c) { return 0.3f + 0.1f * float(c); });
        setFilter(kVsFilterFamilies[channels == 1 ? 1 : (channels == 2 ? 4 : 7)]);
        // With the feedback at exactly 0 the resting level is decided by the four stages alone,
        // and it must equal the input at every cutoff, including 1.0, where the pole is negative
        // (-0.4).
        for (const float cutoff : {0.2f, 0.6f, 1.0f}) {
            start(cutoff, 0.0f);
            std::vector<std::vector<float>> out;
            for (int32_t b = 0; b < 8; ++b)
                renderCall(out, 256);
            EXPECT_EQ(voice->ladderFeedback, 0.0f);
            for (int32_t c = 0; c < channels; ++c)
                EXPECT_NEAR(out[size_t(c)].back() / gainOf(c), 0.3 + 0.1 * c, 1e-5)
                    << channels << " channels, cutoff " << cutoff;
        }
    }
}

// Calls the coefficient function directly on a voice that was never started, so only the two bases
// written here and the force argument vary.
TEST_F(VsFilterFixture, LadderCoefficientsFollowTheLimitedControlsOnlyWhenTheyChange)
{
    struct Case
    {
        float cutoff;
        float resonance;
        float f;
        float r;
        double pole;
        double feedback;
    };
    // The cutoff is held within 0 to 1 and the resonance to at most 0.875. The pole is 1 - 1.4 x
    // f, so f = 0.25 gives 0.65, and with f = 0 the feedback is 4.5 x r, so r = 0.5 gives 2.25.
    const Case cases[] = {
        {0.0f, 0.5f, 0.0f, 0.5f, 1.0, 2.25},
        {-2.0f, 2.0f, 0.0f, 0.875f, 1.0, 3.9375},
        {3.0f, 0.875f, 1.0f, 0.875f, -0.4, 0.7845708},
        {1.0f, 0.1f, 1.0f, 0.1f, -0.4, 0.0}, // the fifth-power term outweighs: no feedback
        {0.25f, 0.25f, 0.25f, 0.25f, 0.65, 0.787},
    };
    for (const Case& c : cases) {
        voice->cutoffBase = c.cutoff;
        voice->resonanceBase = c.resonance;
        computeLadderCoefficients(*voice, 0.0f, 1.0f, true);
        EXPECT_EQ(voice->ladderCutoff, c.f);
        EXPECT_EQ(voice->ladderResonance, c.r);
        EXPECT_NEAR(voice->ladderPole, c.pole, 1e-7) << c.cutoff << " " << c.resonance;
        EXPECT_NEAR(voice->ladderFeedback, c.feedback, 1e-3) << c.cutoff << " " << c.resonance;
        EXPECT_NEAR(voice->ladderGain * 1.3, 1.0 - voice->ladderPole, 1e-6);
    }
    // Same limited controls without force: the coefficients are left alone.
    voice->cutoffBase = 0.5f;
    voice->resonanceBase = 0.5f;
    computeLadderCoefficients(*voice, 0.0f, 1.0f, true);
    // 42 is a marker that no recomputation would produce here. It survives as long as the limited
    // controls match those stored by the forced call, and disappears once the resonance moves to
    // 0.6.
    voice->ladderFeedback = 42.0f;
    voice->resonanceBase = 0.5f;
    computeLadderCoefficients(*voice, 0.0f, 1.0f, false);
    EXPECT_EQ(voice->ladderFeedback, 42.0f);
    voice->resonanceBase = 0.6f;
    computeLadderCoefficients(*voice, 0.0f, 1.0f, false);
    EXPECT_NE(voice->ladderFeedback, 42.0f);
}

TEST_F(VsFilterFixture, LadderFeedsALoudFourthStageBackAsExactlyOneTwoFramesLater)
{
    voice->cutoffBase = 1.0f;
    voice->resonanceBase = 0.875f;
    computeLadderCoefficients(*voice, 0.0f, 1.0f, true);
    const float k = voice->ladderFeedback;
    ASSERT_GT(k, 0.5f);
    for (const float sign : {1.0f, -1.0f}) {
        // Clears the feedback tap along with the stages, so the first frame has no feedback and
        // the negative pass starts like the positive one.
        std::memset(voice->fourPoleState, 0, sizeof(voice->fourPoleState));
        const float y0 = processLadderSample(*voice, 0, 40.0f * sign);
        ASSERT_GT(std::fabs(y0), 1.0f);
        // The next frame feeds back the output from before its own update.
        processLadderSample(*voice, 0, 0.0f);
        // The fourth stage went beyond 1, yet the tap holds exactly 1 or -1, so the limit is a
        // hard one and not a curve that merely approaches it.
        EXPECT_EQ(voice->fourPoleState[VstSamplerVoice::kLadderFeedbackTap][0], sign);
        processLadderSample(*voice, 0, 0.25f);
        // With k about 0.785 the first stage receives about -0.535 after a positive peak and 1.035
        // after a negative one. The test can compare exactly because it evaluates the same
        // single-precision expression.
        EXPECT_EQ(voice->fourPoleState[VstSamplerVoice::kLadderIn][0], 0.25f - k * sign) << "stage 1's input";
        EXPECT_EQ(voice->fourPoleState[VstSamplerVoice::kLadderFeedbackTap][1], 0.0f) << "channels keep apart";
    }
}

// What a vendor stage driven directly makes of channel c of the sample, with
// the controls of the voice's bases taken on the voice's refresh samples.
std::vector<float> vsFilterVendorExpected(const std::vector<float>& sample, int32_t channels, int32_t c,
    int32_t type, int32_t variant, const std::vector<int32_t>& blocks, const std::vector<float>& cutoffs,
    float resonance)
{
    VsVoiceFilter f;
    f.init(44100.0f, float(1.0 / 44100.0));
    f.setType(type);
    f.setVariant(variant);
    // The control is cubed on its way to hertz: 0.5 gives 2250 and 1.0 gives 18000.
    auto hz = [](float x) { return x * 18000.0f * x * x; };
    f.setCutoff(hz(cutoffs[0]));
    f.setResonance(resonance);
    f.clear();
    std::vector<float> out;
    // Mirrors the voice's small offset, which start() sets to the same value and which changes
    // sign after every render call. The block list must therefore match the calls made on the
    // voice.
    float guard = 1e-9f;
    int32_t frame = 0;
    for (size_t b = 0; b < blocks.size(); ++b) {
        for (int32_t j = 0; j < blocks[b]; ++j, ++frame) {
            // New controls are taken only on frames 32, 65, 98 and so on. The cutoff given for the
            // block starting at frame 40 is first used at 65; the block covering frames 80 to 96
            // has no refresh at all.
            if (frame >= 32 && (frame - 32) % 33 == 0) {
                f.setCutoff(hz(cutoffs[b]));
                f.setResonance(resonance);
                f.snapCoefficients();
            }
            float x = sample[size_t((frame % (int32_t(sample.size()) / channels)) * channels + c)] + guard;
            f.processSample(&x);
            out.push_back(x);
        }
        guard = -guard;
    }
    return out;
}

TEST_F(VsFilterFixture, VendorChannelsMatchAStageDrivenDirectlyWithTheSameSamples)
{
    addSilentRows();
    const std::vector<int32_t> blocks = {40, 40, 17, 64, 100};
    const std::vector<float> cutoffs = {0.5f, 0.7f, 0.7f, 0.35f, 0.35f}; // the base during each block
    // The counts rise so that stages 1 and 2 first run in the three-channel round. State found in
    // them during the mono and pair rounds could not be a leftover from a wider zone.
    for (const int32_t channels : {1, 2, 3}) {
        for (const int32_t variant : {0, 1}) {
            for (const int32_t type : {0, 1, 2, 3}) {
                setSample(channels, 300, vsFilterTestSine);
                setFilter(kVsFilterFamilies[channels == 1 ? 2 : (channels == 2 ? 5 : 8)], type);
                zone->filterSlope = float(variant);
                start(cutoffs[0], 0.3f);
                std::vector<std::vector<float>> out;
                for (size_t b = 0; b < blocks.size(); ++b) {
                    voice->cutoffBase = cutoffs[b];
                    renderCall(out, blocks[b]);
                    if (b == 0) {
                        EXPECT_FLOAT_EQ(voice->vendorCutoff, 2250.0f);
                    }
                }
                for (int32_t c = 0; c < channels; ++c) {
                    const std::vector<float> expected =
                        vsFilterVendorExpected(sample, channels, c, type, variant, blocks, cutoffs, 0.3f);
                    for (size_t j = 0; j < expected.size(); ++j)
                        ASSERT_NEAR(out[size_t(c)][j] / gainOf(c), expected[j], 1e-6)
                            << channels << " channels, variant " << variant << ", type " << type << ", channel "
                            << c << ", frame " << j;
                }
                // Channel k of a wider zone runs through stage k; the rest
                // are left as they were built.
                for (int32_t k = 1; k < 6; ++k) {
                    bool touched = false;
                    for (float s : voice->filterStages[k].channelState[0])
                        touched = touched || s != 0.0f;
                    // Both channels of a pair run through stage 0, so a second stage is touched
                    // only from three channels on.
                    EXPECT_EQ(touched, k < channels && channels > 2) << "stage " << k;
                }
            }
        }
    }
}

TEST_F(VsFilterFixture, VendorFullCutoffIsHeldAtTheStageLimitAt32kHz)
{
    render.setSampleRate(32000.0, 1024);
    addSilentRows();
    setSample(1, 256, vsFilterTestSine);
    setFilter(kVsFilterFamilies[2]);
    start(1.0f, 0.0f);
    std::vector<std::vector<float>> out;
    renderCall(out, 64);
    // The voice itself keeps the full 18000 Hz; the limit is applied inside the stage. The stage
    // is therefore compared with one that was given 13120 Hz directly.
    EXPECT_EQ(voice->vendorCutoff, 18000.0f);
    VsVoiceFilter limit;
    limit.init(32000.0f, float(1.0 / 32000.0));
    limit.setCutoff(13120.0f);
    EXPECT_FLOAT_EQ(voice->filterStages[0].target, limit.target);
    EXPECT_FLOAT_EQ(voice->filterStages[0].F, limit.target) << "the first block snaps onto it";
}

TEST_F(VsFilterFixture, VendorSilentChannelStaysSilentWhateverTheOthersDo)
{
    addSilentRows();
    setSample(3, 300, [](int32_t i, int32_t c) { return c == 1 ? 0.0f : float(0.9 * std::sin(0.3 * i + c)); });
    setFilter(kVsFilterFamilies[8]);
    zone->setParameter(8, 1.0f); // loud resonance on every stage
    start(0.6f, 0.95f);
    std::vector<std::vector<float>> out;
    for (int32_t b = 0; b < 10; ++b)
        renderCall(out, 97);
    double loud = 0;
    for (size_t j = 0; j < out[1].size(); ++j) {
        // The bound is not zero because the offset of 1e-9 added to the input still passes through
        // a resonant stage.
        ASSERT_LT(std::fabs(out[1][j]), 1e-6f) << "frame " << j;
        loud = std::max(loud, double(std::fabs(out[0][j])));
    }
    // Shows that a neighbouring channel really sounded; a voice that rendered nothing would pass
    // the loop above.
    EXPECT_GT(loud, 0.05);
}

TEST_F(VsFilterFixture, FilterVendorTwoAboveHalfRendersAsTheTwelveDbFilter)
{
    addSilentRows();
    for (const int32_t channels : {1, 2, 3}) {
        setSample(channels, 300, vsFilterTestSine);
        // Does not use start(), since that would overwrite the bases. Here cutoff and resonance
        // have to come from the zone's parameters, so that the shaping for the chosen filter is
        // part of the comparison.
        auto run = [&](int32_t vendor, float db, int32_t group) {
            zone->flags &= ~uint32_t(VstSample::kFlagDcfBypass);
            zone->filterVendor = vendor;
            zone->filterSlope = db;
            zone->filterType = 1;
            zone->setParameter(7, 0.4f);
            zone->setParameter(8, 0.8f); // shaped for the 12 dB filter, not for the 24 dB one
            kernelGroup = group;
            voice->kill();
            // An ASSERT would not compile here, because it returns without a value and this lambda
            // returns the output.
            EXPECT_TRUE(startVoice(60, 0.8));
            voice->antiDenormal = 1e-9f;
            std::vector<std::vector<float>> out;
            for (int32_t b = 0; b < 5; ++b)
                renderCall(out, 70);
            return out;
        };
        const int32_t twelve = channels == 1 ? 1 : (channels == 2 ? 4 : 7);
        const int32_t twentyFour = channels == 1 ? 2 : (channels == 2 ? 5 : 8);
        const auto vendorTwo = run(2, 0.6f, twelve);
        // The bits and the kernel describe the latest run, so they are read before the voice is
        // started again.
        EXPECT_EQ(voice->bits() & (kVoice24dB | kVoiceVendorFilter), 0u);
        EXPECT_EQ(voice->renderKernel, kernelTable(kernelTableBlock(twelve), 3));
        const auto vendorZero = run(0, 0.4f, twelve);
        EXPECT_EQ(voice->bits() & kVoice24dB, 0u) << "\"Filter dB\" 0.4 is the 12 dB filter, as the zone's group says";
        EXPECT_EQ(vendorTwo, vendorZero) << channels << " channels";
        // This third run shows that the equality above means something: the same zone on the other
        // filter does give different output.
        EXPECT_NE(vendorTwo, run(0, 0.6f, twentyFour)) << "the 24 dB filter sounds different";
    }
}

TEST_F(VsFilterFixture, SevenChannelVendorZoneFiltersSixChannelsAndPassesTheSeventh)
{
    addSilentRows();
    setSample(7, 400, [](int32_t i, int32_t c) { return float(0.5 * std::sin(0.9 * i + c)); });
    // The table has no seven-channel entry, so a family is made up on the spot with the group used
    // for wide vendor zones.
    setFilter({7, VsFilterKind::vendor, 9});
    start(0.2f, 0.3f);
    std::vector<std::vector<float>> out;
    for (int32_t b = 0; b < 4; ++b)
        renderCall(out, 64);
    float guard = 1e-9f;
    for (int32_t j = 0; j < 256; ++j) {
        if (j > 0 && j % 64 == 0)
            guard = -guard;
        // Channel 6 of frame j sits at j x 7 + 6. The 256 frames stay within the sample's 400, so
        // no loop wrap has to be followed.
        const float raw = sample[size_t(j * 7 + 6)] + guard;
        ASSERT_FLOAT_EQ(out[6][size_t(j)], raw * voice->smoothGainLeft) << "frame " << j;
    }
    for (int32_t c = 0; c < 6; ++c) {
        // Sums the deviation from the dry input over 256 frames. An unfiltered channel would leave
        // only the tiny offset and rounding, far below 1.
        double difference = 0;
        for (int32_t j = 0; j < 256; ++j)
            difference += std::fabs(out[size_t(c)][size_t(j)] / voice->smoothGainLeft - sample[size_t(j * 7 + c)]);
        EXPECT_GT(difference, 1.0) << "channel " << c << " is filtered";
    }
}

} // namespace

// The table kernels against a plain reference voice: one straightforward
// routine with a runtime row loop and per-layout code written out, run on a
// twin voice with the same zone and a scripted stream of the same frames.
// A fixed-seed matrix of layouts, row sets, qualities, shaper, glide,
// releases and block lengths must give the same outputs, sends, level, end
// block and voice state.
#include "sampler/engine/tests/vstsamplervoicetesthelpers.h"
#include "sampler/engine/vskernels.h"
#include "sampler/engine/vstsamplervoice.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/stepenvelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// The first index from `from` on where the two differ by more than `near`
// (as ASSERT_NEAR takes it, NaN included), or their size: a plain loop over
// the outputs, so that the assertion runs only where it may fail.
size_t vsRefFirstApart(const std::vector<float>& a, const std::vector<float>& b, size_t from, double near)
{
    const float* x = a.data();
    const float* y = b.data();
    // The negated comparison is what catches NaN: a NaN difference fails "<= near", so its index
    // is returned. The loop is bounded by a alone, so b must be at least as long. A result of
    // a.size() means no such index was found; callers resume at k + 1.
    for (size_t k = from; k < a.size(); ++k)
        if (!(std::fabs(double(x[k]) - double(y[k])) <= near))
            return k;
    return a.size();
}

// Turns a pitch offset into a playback ratio by table lookup. Each table has 65536 entries for 12
// units of pitch, one table per direction: p = 1 reads entry 5461 of the up table, p = -3 entry
// 16384 of the down table. Anything 12 or more units away, infinities included, stays on the last
// entry.
float vsRefRatio(float p, const VstSamplerRenderData& rd)
{
    // NaN has to leave before the index is formed, since converting it to an integer is undefined.
    // A modulated pitch can become NaN when a self-feeding row runs off to infinity.
    if (std::isnan(p))
        return 1.0f;
    const float scale = float(65536.0 / 12.0);
    const float* table = p >= 0.0f ? rd.getPitchUpTable() : rd.getPitchDownTable();
    const float x = p >= 0.0f ? p * scale : p * -scale;
    return x >= 65536.0f ? table[65535] : table[int32_t(x)];
}

// Bounds the read step to 0..128 frames. The upper bound is the window length: a position below
// 128 plus one step stays below 256, so the single refill per frame in vsReferenceKernel is enough
// to bring it back into the window.
float vsRefLimitStep(float s)
{
    // Written as a negated test so that NaN gives 0 along with the negative steps.
    if (!(s >= 0.0f))
        return 0.0f;
    return s > 128.0f ? 128.0f : s;
}

// Both row forms in plain loops.
void vsRefRowsBlock(VsVoiceModMatrix& m)
{
    // All targets are cleared before any row runs, so rows that share a target add up instead of
    // overwriting one another.
    for (int32_t i = 0; i < m.rowCount; ++i)
        *m.rowTarget[i] = 0.0f;
    // An amount of 0..1 becomes a factor of -1..1: 0.75 gives 0.5, 0.5 switches the row off, 0.25
    // gives -0.5. Rows run in order through pointers, so a row whose source or amount points at an
    // earlier row's target sees the value just written there.
    for (int32_t i = 0; i < m.rowCount; ++i)
        *m.rowTarget[i] = ((*m.rowAmount[i] + *m.rowAmount[i]) - 1.0f) * *m.rowSource[i] + *m.rowTarget[i];
}

// The per-frame form. It differs from the block form in row 0, whose target is not cleared up
// front: if row 0 reads its own target, it sees the previous frame's value, where the block form
// would see zero. The state comparison depends on keeping this difference.
void vsRefRowsSample(VsVoiceModMatrix& m)
{
    if (m.rowCount == 0)
        return;
    // Starts at row 1 on purpose. If a later row shares row 0's target, that target is still
    // cleared here, before row 0 reads anything.
    for (int32_t i = 1; i < m.rowCount; ++i)
        *m.rowTarget[i] = 0.0f;
    for (int32_t i = 0; i < m.rowCount; ++i) {
        // The term is computed before the target is written, because source, amount and target may
        // be the same memory. Row 0 then assigns while the others add, which makes up for the
        // clear it did not get.
        const float term = ((*m.rowAmount[i] + *m.rowAmount[i]) - 1.0f) * *m.rowSource[i];
        *m.rowTarget[i] = i == 0 ? term : term + *m.rowTarget[i];
    }
}

// Moves a gain one frame towards its target. Within k of the target it lands on it exactly;
// further away it takes a step that depends on the distance d. With d = 0.5 and k = 0.01 the step
// is 0.5 * (4.5 - 1.75) * 0.01 = 0.01375.
float vsRefSlew(float target, float current, float k)
{
    // Also covers two equal infinities, whose difference would be NaN further down.
    if (target == current)
        return current;
    if (target > current + k) {
        const float d = target - current;
        // The factor 4.5 - 3.5 d reaches zero at d = 9/7, about 1.2857, and would turn the step
        // backwards beyond it. Larger distances therefore take a fixed step of 0.1.
        return double(d) > 1.2857 ? float(double(current) + 0.1)
                                  : float(double(current) + double(d) * ((4.5 - 3.5 * double(d)) * double(k)));
    }
    if (target < current - k) {
        const float d = current - target;
        return double(d) > 1.2857 ? float(double(current) - 0.1)
                                  : float(double(current) - double(d) * ((4.5 - 3.5 * double(d)) * double(k)));
    }
    // Reached inside the band of k around the target, and for a NaN target, which fails both
    // comparisons and is passed on.
    return target;
}

// Reads one channel of the interleaved window between frames. Frame i + k of a channel lies at (i
// + k) * stride + channel, so the highest frame touched is i + 1, i + 2 or i + 3 depending on q.
// The window needs that many frames past index 127.
float vsRefInterpolate(const VstSamplerVoice& v, int32_t i, int32_t stride, int32_t channel, float t, int32_t q)
{
    auto at = [&](int32_t k) { return v.readBuffer[(i + k) * stride + channel]; };
    float y;
    // Quality 0 is a straight line over two frames and quality 2 a cubic over four; other values,
    // 1 and 4 in these tests, share the three-frame parabola.
    if (q == 0) {
        y = (at(1) - at(0)) * t + at(0);
    } else if (q == 2) {
        const float p0 = at(0), p1 = at(1), p2 = at(2), p3 = at(3);
        const float a = (p2 - p0) * 0.5f;
        const float b = float(double(p0) + double(p1) * -2.5 + double(p2) * 2.0 + double(p3) * -0.5);
        const float c = float(double(p3 - p0) * 0.5 + double(p1 - p2) * 1.5);
        // At t = 0 this gives p1 and at t = 1 it gives p2. The cubic therefore sounds one frame
        // later in the window than the other two forms, which start from p0.
        y = ((c * t + b) * t + a) * t + p1;
    } else {
        const float p0 = at(0), p1 = at(1), p2 = at(2);
        const float s = (t - 1.0f) * 0.5f;
        const float n = t - 2.0f;
        // The parabola through p0, p1 and p2 at t = 0, 1 and 2. At t = 0 it is -2 * -0.5 * p0 =
        // p0; at t = 1, s is zero and n is -1, which leaves p1.
        y = n * s * p0 + (s * p2 - n * p1) * t;
    }
    return y + v.antiDenormal;
}

// The order is part of the contract: the matrix test compares these values as integers with
// VsKernelRefCase::filter, 0 to 3.
enum class VsRefFilter { none, twoPole, ladder, vendor };

// The filter a table group carries (groups by channel class: none, 12 dB,
// 24 dB, vendor = 0 1 2 11, 3 4 5 10, 6 7 8 9).
VsRefFilter vsRefFilterOf(int32_t group)
{
    switch (group) {
    case 1:
    case 4:
    case 7: return VsRefFilter::twoPole;
    case 2:
    case 5:
    case 8: return VsRefFilter::ladder;
    case 9:
    case 10:
    case 11: return VsRefFilter::vendor;
    default: return VsRefFilter::none;
    }
}

// The 24 dB controls and, when they changed or when forced, its coefficients.
void vsRefLadderControls(VstSamplerVoice& v, float depth, float scale, bool force)
{
    using M = VsVoiceModMatrix;
    // Base, row target and envelope share are summed before scaling and clamping, so modulation
    // may pass the limits on the way. NaN, which a runaway row can produce, is turned into 0 for
    // both controls.
    float f = (v.cutoffBase + v.mod.target(M::kTargetCutoff) + depth * v.mod.source(M::kSourceFilterEnvelope)) * scale;
    f = std::isnan(f) ? 0.0f : std::min(1.0f, std::max(0.0f, f));
    float r = v.resonanceBase + v.mod.target(M::kTargetResonance);
    r = std::isnan(r) ? 0.0f : std::min(0.875f, std::max(0.0f, r));
    v.ladderCutoff = f;
    v.ladderResonance = r;
    // An exact comparison suffices because both values have been clamped and are never NaN here.
    // The first block passes force, so that a new note gets coefficients whatever the last
    // controls were.
    if (!force && f == v.lastCutoff && r == v.lastResonance)
        return;
    v.lastCutoff = f;
    v.lastResonance = r;
    // For f = 0.5 and r = 0.5: pole 0.3, gain 0.7 / 1.3 = 0.538, p = 0.362, and feedback 0.5 *
    // (4.5 - 2.25) - 0.006 = 1.119. The factor 0.769 is 1 / 1.3, which cancels the 1 + 0.3 input
    // weights in vsRefLadderSample, so each section passes a constant input at unity gain for f
    // above 0.
    const float a = float(1.0 - 1.4 * double(f));
    const float b = float((1.0 - double(a)) * 0.7692307692307692);
    const float p = float(double(f) * 0.7246376811594204);
    const float p5 = p * p * p * p * p;
    const float k = float(double(r) * (6.75 / (1.0 + double(f)) - 2.25) - double(p5));
    v.ladderPole = a;
    v.ladderGain = b;
    // Without resonance only -p5 is left, so the floor at zero keeps the feedback from changing
    // sign.
    v.ladderFeedback = std::max(0.0f, k);
}

// Runs one sample of channel c through four one-pole sections in series, with a clipped feedback
// from the last one. All state lives in fourPoleState, so the test can compare it field by field
// after each block.
float vsRefLadderSample(VstSamplerVoice& v, int32_t c, float input)
{
    float* w[4];
    float* y[4];
    // For each section, w points at its previous input and y at its previous output.
    for (int32_t n = 0; n < 4; ++n) {
        w[n] = &v.fourPoleState[VstSamplerVoice::kLadderIn + n][c];
        y[n] = &v.fourPoleState[VstSamplerVoice::kLadderOut + 1 + n][c];
    }
    float& tap = v.fourPoleState[VstSamplerVoice::kLadderFeedbackTap][c];
    float x = input - v.ladderFeedback * tap;
    // Taken before the sections run. The tap stored below is thus the output of the frame before,
    // and it is read only on the next frame, so feedback reaches the input two frames after it was
    // produced.
    const float y4old = *y[3];
    for (int32_t n = 0; n < 4; ++n) {
        // The mix of float products and double sums is deliberate arithmetic to keep: the state
        // recirculates, so a different rounding would feed back into later frames. The old input
        // *w[n] must be used here before it is replaced by x.
        const double sum = double(v.ladderPole * *y[n]) + double(v.ladderGain) * (double(x) + 0.3 * double(*w[n]));
        *w[n] = x;
        *y[n] = float(sum);
        // The fresh output of this section is the input of the next one within the same frame.
        x = *y[n];
    }
    tap = std::min(1.0f, std::max(-1.0f, y4old));
    return *y[3];
}

// The vendor stages' controls: 18000 c^3 Hz and the resonance sum.
void vsRefVendorControls(VstSamplerVoice& v, float depth, float scale)
{
    using M = VsVoiceModMatrix;
    // Unlike the two other filters, nothing is clamped here. With c = 0.5 the cutoff comes to 2250
    // Hz. The order of the float operations matters, as the test compares vendorCutoff and
    // vendorResonance for exact equality.
    const float c =
        ((v.cutoffBase + v.mod.target(M::kTargetCutoff)) + depth * v.mod.source(M::kSourceFilterEnvelope)) * scale;
    v.vendorCutoff = c * 18000.0f * c * c;
    v.vendorResonance = v.resonanceBase + v.mod.target(M::kTargetResonance);
}

// The reference kernel: every table family in one routine.
void vsReferenceKernel(VstSamplerVoice& v, float** outputs, int32_t frames)
{
    using M = VsVoiceModMatrix;
    // The twin uses the same engine, render data and zone as the voice under test. What differs is
    // the voice state and the stream, so this routine may write to the voice and to scratch
    // buffers but must leave the zone alone.
    VstSamplerVoiceEngine& e = *v.engine;
    const VstSamplerRenderData& rd = *e.render;
    VstSample& z = *v.zone;
    M& m = v.mod;
    const int32_t n = frames < 0 ? 0 : frames;
    const int32_t channels = v.channels;
    // The family the voice's pick stands for.
    const VsRefFilter kind = vsRefFilterOf(renderableKernelGroup(v.getKernelPick(), v.bits(), channels));
    const bool filtered = kind != VsRefFilter::none;
    // Mono and stereo need one vendor stage, since a pair shares it. Larger layouts take one stage
    // per channel up to six; with 8 channels, channels 6 and 7 go past the vendor filter
    // unfiltered.
    const int32_t stages = channels <= 2 ? 1 : std::min(channels, 6);
    const uint32_t usage = v.modUsage;
    const bool shaper = z.fatness > 0.001f && !(z.flags & VstSample::kFlagDcfBypass) && z.shaperTable;
    v.basePitch = float(double(v.keyPitch) + rd.globalTune + v.getStreamPitchOffset());
    v.rateRatio = float(rd.pitchRateFactor * z.rateRatio);
    // The step for voices without pitch modulation, worked out once per block. With kModPitch set,
    // the end of the frame loop computes a step per frame instead.
    v.positionStep = vsRefLimitStep(vsRefRatio(v.basePitch, rd) * v.rateRatio);
    const float fat = z.fatness;
    // The shaper's mix factors. For fatness 0.4: fbA 0.01, dryC 0.6, directD 1.1 and wetB 0.2, so
    // a frame becomes 0.6 * dry + 0.2 * (0.01 * state + 1.1 * shaped).
    const float fbA = float(double(fat) * 0.025), dryC = 1.0f - fat, directD = (1.0f - fat) + 0.5f, wetB = 0.5f * fat;
    // Maps an amount of 0..1 to a signed depth of -1..1, so 0.5 means no envelope on the cutoff
    // and 0.75 a depth of 0.5.
    const float depth = float(2.0 * double(z.filterEnvAmount) - 1.0);
    const float cutoffScale = float(rd.cutoffScale);
    float pos = v.windowPosition;
    // Neutral values for voices without envelopes: 0 adds nothing to the cutoff and 1 leaves the
    // gain as it is. Voices with envelopes overwrite them frame by frame.
    m.source(M::kSourceFilterEnvelope) = 0.0f;
    m.source(M::kSourceAmpEnvelope) = 1.0f;
    const double rate = rd.renderRatio * rd.sampleRate;
    const double tempo = v.getTempo();
    float* noise = rd.getScratch(VstSamplerRenderData::kScratchNoise);
    float* lfo1 = rd.getScratch(VstSamplerRenderData::kScratchLfo1);
    float* lfo2 = rd.getScratch(VstSamplerRenderData::kScratchLfo2);
    float* step = rd.getScratch(VstSamplerRenderData::kScratchStepEnvelope);
    // A voice without an envelope gets a constant buffer, zeros here and ones for the amplitude.
    // The process calls below are guarded by the same bits, so those constant buffers are only
    // read.
    float* dcf = rd.getScratch((v.bits() & kVoiceFilterEnvelope) ? VstSamplerRenderData::kScratchFilterEnvelope
                                                                   : VstSamplerRenderData::kScratchZeros);
    float* dca = rd.getScratch((v.bits() & kVoiceAmpEnvelope) ? VstSamplerRenderData::kScratchAmpEnvelope
                                                               : VstSamplerRenderData::kScratchOnes);
    if (usage & VstSample::kModNoise)
        v.noise.read(noise, n);
    VsLFO* lfos[2] = {&v.lfo1, &v.lfo2};
    const float syncs[2] = {z.lfo1Sync, z.lfo2Sync};
    const float freqs[2] = {z.lfo1Frequency, z.lfo2Frequency};
    float* lfoRuns[2] = {lfo1, lfo2};
    for (int32_t k = 0; k < 2; ++k) {
        if (!(usage & (k == 0 ? VstSample::kModLfo1 : VstSample::kModLfo2)))
            continue;
        // A synced LFO takes its rate from the tempo through setRate, with the control reversed. A
        // free one scales the control directly, by 30 for LFO 1 and 10 for LFO 2: 0.5 gives 15 or
        // 5, before the pitch rate factor.
        if (syncs[k] != 0.0f) {
            lfos[k]->setRate(1.0 - freqs[k], tempo, rate);
        } else {
            lfos[k]->rate = double(freqs[k]) * (k == 0 ? 30.0 : 10.0) * rd.pitchRateFactor;
            lfos[k]->tempo = 0;
            lfos[k]->increment = lfos[k]->rate * lfos[k]->tableStep;
        }
        lfos[k]->process(lfoRuns[k], n);
    }
    if (usage & VstSample::kModStepEnvelope) {
        v.stepEnvelope->setTempo(tempo);
        v.stepEnvelope->setSampleRate(rate);
        v.stepEnvelope->process(step, n);
    }
    if (v.bits() & kVoiceFilterEnvelope) {
        v.filterEnvelope->setTempo(tempo);
        v.filterEnvelope->setSampleRate(rate);
        v.filterEnvelope->process(dcf, n);
    }
    if (v.bits() & kVoiceAmpEnvelope) {
        v.ampEnvelope->setTempo(tempo);
        v.ampEnvelope->setSampleRate(rate);
        // A note-off is applied here, at the start of a block, and the bit is cleared so that it
        // happens once. The rows run first when they modulate the release, because the release
        // scale must be set before release() is called. The envelope is processed afterwards, so
        // this block already contains the release.
        if (v.bits() & kVoiceReleasePending) {
            v.voiceBits.fetch_and(~uint32_t(kVoiceReleasePending));
            if (usage & VstSample::kModRelease) {
                vsRefRowsBlock(m);
                v.ampEnvelope->setReleaseScale(m.target(M::kTargetRelease));
            }
            v.ampEnvelope->release(false);
            // The gain smoothing follows the release when that is shorter than the engine's
            // smoothing time. A length of 0.01 at 44100 Hz gives a slew of 1 / 441 per frame.
            const float length = std::min(float(v.ampEnvelope->getReleaseLength()), rd.gainSmoothingTime);
            v.gainSlew = 1.0f / float(double(length) * rd.sampleRate);
        }
        // On the first block the envelope has to wait, because its attack scale comes from rows
        // that have not run yet. The first-block branch processes it instead.
        if (!(v.bits() & kVoiceFirstBlock))
            v.ampEnvelope->process(dca, n);
    }
    const float g0 = float(double(v.velocityGain) * v.getMasterVolume() * double(z.effectiveGain)) * v.gainTrim;
    // Velocity acts by its square, weighted by the amount: amount 0.6 and velocity 0.8 give 1 -
    // 0.6 * (1 - 0.64) = 0.784. With amount 0 the velocity drops out of this factor.
    const float g = float(double(g0) * (1.0 - double(z.velocityAmount) * (1.0 - v.velocity * v.velocity)));
    const float ampLeft = float(double(g * v.panGainLeft) * (1.0 - z.pan));
    const float ampRight = float(double(v.panGainRight * g) * z.pan);
    // Blends the row amounts between their low and high values before any frame runs: low -0.25,
    // high 1.25 and value 0.5 give 0.5. Only the entries listed in usedAmounts are refreshed.
    for (int32_t k = 0; k < v.usedAmountCount; ++k) {
        const int32_t x = v.usedAmounts[k];
        m.modAmounts[x] = z.modValueLow[x] + (z.modValueHigh[x] - z.modValueLow[x]) * z.modValues[x];
    }
    // The 12 dB filter's two controls: frequency held to 0..1.2, and damping as one minus the
    // resonance, held to 0..1. NaN becomes 0 in both, so a runaway row cannot poison the filter
    // state through them.
    auto coefficients = [&]() {
        const float f = (v.cutoffBase + m.target(M::kTargetCutoff) + depth * m.source(M::kSourceFilterEnvelope)) *
                        cutoffScale;
        v.filterFrequency = std::isnan(f) ? 0.0f : std::min(1.2f, std::max(0.0f, f));
        const float d = 1.0f - (v.resonanceBase + m.target(M::kTargetResonance));
        v.filterDamping = std::isnan(d) ? 0.0f : std::min(1.0f, std::max(0.0f, d));
    };
    // The first block settles gains and filter controls from frame 0 before the frame loop starts.
    // Without it the gains would glide in from whatever the voice held before, and the filter
    // would run on old coefficients for its first 32 frames.
    if (v.bits() & kVoiceFirstBlock) {
        v.voiceBits.fetch_and(~uint32_t(kVoiceFirstBlock));
        if (usage & VstSample::kModNoise)
            m.source(M::kSourceNoise) = noise[0];
        m.source(M::kSourceLfo1) = (usage & VstSample::kModLfo1) ? lfo1[0] : 0.0f;
        m.source(M::kSourceLfo2) = (usage & VstSample::kModLfo2) ? lfo2[0] : 0.0f;
        if (v.bits() & kVoiceFilterEnvelope)
            m.source(M::kSourceFilterEnvelope) = dcf[0];
        if (usage & VstSample::kModStepEnvelope)
            m.source(M::kSourceStepEnvelope) = step[0];
        // The volume targets are cleared by hand since the rows clear only the targets they own.
        // With no volume row the value would otherwise keep the 1 added below from the previous
        // pass.
        m.target(M::kTargetVolume2) = 0.0f;
        m.target(M::kTargetVolume) = 0.0f;
        vsRefRowsBlock(m);
        if (v.bits() & kVoiceAmpEnvelope) {
            // Attack and release scales come from the rows just evaluated, so they must be set
            // before start and process. A voice already in release is not restarted, which would
            // undo its note-off.
            if (usage & VstSample::kModAttack)
                v.ampEnvelope->setAttackScale(m.target(M::kTargetAttack));
            if (usage & VstSample::kModRelease)
                v.ampEnvelope->setReleaseScale(m.target(M::kTargetRelease));
            if (v.ampEnvelope->getState() != MPEProcessor::kReleasing)
                v.ampEnvelope->start(0);
            v.ampEnvelope->process(dca, n);
            m.source(M::kSourceAmpEnvelope) = dca[0];
            // A second pass, because a row may read the amplitude envelope and its first value
            // exists only now. The block form clears its targets first, so nothing is added twice.
            vsRefRowsBlock(m);
        }
        // Volume rows act around 1, so a target of 0 leaves the level alone and -1 silences it.
        // The two volume targets are then multiplied.
        m.target(M::kTargetVolume) += 1.0f;
        m.target(M::kTargetVolume2) += 1.0f;
        const float amp = m.target(M::kTargetVolume2) * m.target(M::kTargetVolume);
        // Assigned directly, without vsRefSlew: a new note begins at its own gain.
        v.smoothGainLeft = float(double(amp * ampLeft) * (1.0 - double(m.target(M::kTargetPan))));
        v.smoothGainRight = float(double(amp * ampRight) * (1.0 + double(m.target(M::kTargetPan))));
        if (filtered)
            v.peakCounter = 0;
        if (kind == VsRefFilter::twoPole)
            coefficients();
        if (kind == VsRefFilter::ladder)
            vsRefLadderControls(v, depth, cutoffScale, true);
        if (kind == VsRefFilter::vendor) {
            vsRefVendorControls(v, depth, cutoffScale);
            for (int32_t k = 0; k < stages; ++k) {
                v.filterStages[k].setCutoff(v.vendorCutoff);
                v.filterStages[k].setResonance(v.vendorResonance);
                // The stage memory is cleared on a new note only; the periodic update in the frame
                // loop keeps it, so the sound runs on through a control change.
                v.filterStages[k].clear();
            }
        }
    }
    const bool sends = (usage & VstSample::kModSends) != 0;
    for (int32_t j = 0; j < n; ++j) {
        // Moves the window on by 128 frames. The margin frames at its end are copied to the front
        // before the fetch overwrites them, and new frames go in behind. For stereo with margin 2,
        // floats 256 to 259 move to 0 to 3 and the fetch writes from float 4.
        if (pos >= 128.0f) {
            const int32_t margin = std::min(3, std::max(0, e.margin));
            v.fetchPosition += 128;
            for (int32_t k = 0; k < margin * channels; ++k)
                v.readBuffer[k] = v.readBuffer[128 * channels + k];
            v.fetchSamples(v.readBuffer + margin * channels, v.fetchPosition, 128);
            pos -= 128.0f;
        }
        const int32_t i = std::min(127, int32_t(pos));
        if (usage & VstSample::kModNoise)
            m.source(M::kSourceNoise) = noise[j];
        m.source(M::kSourceLfo1) = (usage & VstSample::kModLfo1) ? lfo1[j] : 0.0f;
        m.source(M::kSourceLfo2) = (usage & VstSample::kModLfo2) ? lfo2[j] : 0.0f;
        if (v.bits() & kVoiceFilterEnvelope)
            m.source(M::kSourceFilterEnvelope) = dcf[j];
        if (v.bits() & kVoiceAmpEnvelope)
            m.source(M::kSourceAmpEnvelope) = dca[j];
        if (usage & VstSample::kModStepEnvelope)
            m.source(M::kSourceStepEnvelope) = step[j];
        // Cleared here because glide and the +1 offsets below add to these targets even when no
        // row drives them; without this they would grow from frame to frame.
        m.target(M::kTargetVolume2) = 0.0f;
        m.target(M::kTargetVolume) = 0.0f;
        m.target(M::kTargetPitch) = 0.0f;
        vsRefRowsSample(m);
        // The glide distance is tested before the step is added, so the last step may pass it:
        // from 0 with distance 1 and step 0.3 the value ends near 1.2 and stays there. This comes
        // after the rows, so a row reading the glide source sees the previous frame's value.
        if (v.glideStep != 0.0f) {
            float& glide = m.source(M::kSourceGlide);
            if (glide < v.glideDistance)
                glide += v.glideStep;
            m.target(M::kTargetPitch) += glide * v.glideDirection;
        }
        m.target(M::kTargetVolume) += 1.0f;
        m.target(M::kTargetVolume2) += 1.0f;
        const float amp = m.target(M::kTargetVolume2) * m.target(M::kTargetVolume);
        const float pan = m.target(M::kTargetPan);
        v.smoothGainLeft = vsRefSlew(float(double(amp * ampLeft) * (1.0 - double(pan))), v.smoothGainLeft, v.gainSlew);
        v.smoothGainRight =
            vsRefSlew(float(double(amp * ampRight) * (1.0 + double(pan))), v.smoothGainRight, v.gainSlew);
        // The envelope multiplies the smoothed gain and is not smoothed itself, so a fast attack
        // is not slowed by gainSlew.
        const float gl = v.smoothGainLeft * m.source(M::kSourceAmpEnvelope);
        const float gr = v.smoothGainRight * m.source(M::kSourceAmpEnvelope);
        if (filtered) {
            // The test uses the value before the increment. After a reset to 0, the next 32 frames
            // see 0 to 31 and the 33rd sees 32, so filter controls are renewed every 33 frames.
            // The counter is kept in the voice and carries over block borders, which makes the
            // update frames independent of how the blocks are cut.
            if (v.peakCounter++ > 31) {
                v.peakCounter = 0;
                if (kind == VsRefFilter::twoPole)
                    coefficients();
                if (kind == VsRefFilter::ladder)
                    vsRefLadderControls(v, depth, cutoffScale, false);
                if (kind == VsRefFilter::vendor) {
                    vsRefVendorControls(v, depth, cutoffScale);
                    for (int32_t k = 0; k < stages; ++k) {
                        v.filterStages[k].setCutoff(v.vendorCutoff);
                        v.filterStages[k].setResonance(v.vendorResonance);
                        v.filterStages[k].snapCoefficients();
                    }
                }
            }
        }
        const float t = pos - float(i);
        // Channels are interpolated and shaped into ys first and filtered afterwards, because the
        // stereo vendor stage needs both channels of the frame at once.
        float ys[8];
        for (int32_t c = 0; c < channels; ++c) {
            float y = vsRefInterpolate(v, i, channels, c, t, e.quality);
            if (shaper) {
                // Maps -1..1 to table entries 1..4093, with silence at 2047. The mask wraps louder
                // input instead of clamping it: 1.1 gives 4297, which wraps to entry 201.
                const int32_t k = int32_t(float((double(y) + 1.0) * 2046.0 + 1.0)) & 4095;
                const float s = z.shaperTable[k];
                // A leaky sum of the shaped signal, kept per channel across blocks. It is updated
                // before the mix, so the current sample already counts in it.
                v.shaperState[c] = float(double(s) + double(v.shaperState[c]) * 0.996);
                y = dryC * y + wetB * (fbA * v.shaperState[c] + directD * s);
            }
            ys[c] = y;
        }
        // A pair shares stage 0 on its two channel states.
        if (kind == VsRefFilter::vendor && channels == 2)
            v.filterStages[0].processPair(&ys[0], &ys[1]);
        for (int32_t c = 0; c < channels; ++c) {
            float y = ys[c];
            if (kind == VsRefFilter::twoPole) {
                // The order of these four updates defines the filter: notch and high use the old
                // band and low, and low then uses the band just updated. The output is chosen by
                // filterTapValue from this state.
                v.svf[c].notch = y - v.svf[c].band;
                v.svf[c].high = v.svf[c].notch * v.filterDamping - v.svf[c].low;
                v.svf[c].band += v.svf[c].high * v.filterFrequency;
                v.svf[c].low += v.svf[c].band * v.filterFrequency;
                y = v.filterTapValue(c);
            }
            if (kind == VsRefFilter::ladder)
                y = vsRefLadderSample(v, c, y);
            if (kind == VsRefFilter::vendor && channels != 2 && c < 6)
                v.filterStages[c].processSample(&y);
            // Feeds the output back as a row source for the next frame. Stereo keeps the first
            // channel; with more than two channels each one overwrites the last, so the highest
            // channel remains.
            if (channels > 2 || c == 0)
                m.source(M::kSourceOutput) = y;
            // One channel plays on both sides; two on their own; more on
            // their own outputs, all with the left gain.
            if (channels == 1) {
                const float l = y * gl;
                const float r = y * gr;
                outputs[v.outputIndex[0]][j] += l;
                outputs[v.outputIndex[1]][j] += r;
                v.level = std::max({v.level, std::fabs(double(l)), std::fabs(double(r))});
                // Send s owns the buffer pair 2s and 2s + 1. The sends take the signal after gain
                // and pan, and like the outputs they are added to, so the caller has to clear
                // them.
                for (int32_t s = 0; s < 4 && sends; ++s) {
                    v.sendOut[2 * s][j] += z.sends[s] * l;
                    v.sendOut[2 * s + 1][j] += z.sends[s] * r;
                }
            } else {
                const float o = y * (channels == 2 && c == 1 ? gr : gl);
                outputs[v.outputIndex[c]][j] += o;
                v.level = std::max(v.level, std::fabs(double(o)));
                // Layouts beyond stereo feed the sends from their first two channels only.
                for (int32_t s = 0; s < 4 && sends && c < 2; ++s)
                    v.sendOut[2 * s + c][j] += z.sends[s] * o;
            }
        }
        if (usage & VstSample::kModPitch)
            pos += vsRefLimitStep(vsRefRatio(v.basePitch + m.target(M::kTargetPitch), rd) * v.rateRatio);
        else
            pos += v.positionStep;
    }
    // The position must be stored before the end check. An end is acted on once per block, after
    // all frames have been rendered.
    v.windowPosition = pos;
    if (v.isStreamAtEnd() || v.ampEnvelope->isOff())
        v.endOfSample();
}

// Equal within tol; a self-feeding Amount row may run off to the same
// infinity (or not-a-number) in both voices, which is equal too.
::testing::AssertionResult vsRefSame(double a, double b, double tol)
{
    // The first test accepts equal infinities, whose difference is NaN and would fail the
    // tolerance.
    if (a == b || (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " vs " << b;
}

// Two voices on one zone, each with its own stream of the same frames.
class VsKernelReferenceFixture : public VoiceFixture
{
public:
    VsKernelReferenceFixture()
    {
        // 1024 frames is the longest block the tests render, and each output gets that much room.
        render.setSampleRate(44100.0, 1024);
        twinStream = new VoiceTestStream(&sample);
        twinStream->addRef();
        // The twin shares the fixture's engine but has its own stream, so reading ahead in one
        // voice cannot move the other. The fixture owns both objects; the destructor deletes the
        // twin before giving up the stream it was built on.
        twin = new VstSamplerVoice(&engine, twinStream);
    }
    ~VsKernelReferenceFixture() override
    {
        delete twin;
        twinStream->release();
    }

    void setQualityFor(int32_t quality)
    {
        engine.quality = quality;
        // The number of frames kept past the 128-frame window. It has to cover the interpolator's
        // reach: one for the line, two for the parabola, three for the cubic. Quality 4 also gets
        // three, although the reference reads two.
        engine.margin = quality == 0 ? 1 : (quality == 1 ? 2 : 3);
    }

    VoiceTestStream* twinStream = nullptr;
    VstSamplerVoice* twin = nullptr;
};

// One drawn case of the matrix. The struct holds the choices that select a kernel or a branch; the
// remaining zone values are drawn later and do not appear in describe().
struct VsKernelRefCase
{
    int32_t channels = 1;
    int32_t rows = 0;
    int32_t quality = 0;
    int32_t filter = 0; // 0 none, 1 12 dB, 2 24 dB, 3 vendor
    // Together with slope this names the filter in the zone. The matrix uses vendor 0 with slope
    // 0, or vendor 2 with any slope, for 12 dB; vendor 0 with slope 1 for 24 dB; and vendor 1 for
    // the vendor stages.
    int32_t vendor = 0; // "Filter Vendor"
    float slope = 0;    // "Filter dB"
    bool dcfEnvelope = false;
    bool shaper = false;
    bool glide = false;
    bool ampEnvelope = false;
    bool loop = false;
    int32_t release = -1; // block index of the note-off; -2 fade-out at block 2
    std::string describe() const
    {
        return "channels " + std::to_string(channels) + " rows " + std::to_string(rows) + " quality " +
               std::to_string(quality) + " filter " + std::to_string(filter) + " vendor " + std::to_string(vendor) +
               " dB " + std::to_string(slope) + (dcfEnvelope ? " dcf" : "") + (shaper ? " shaper" : "") +
               (glide ? " glide" : "") + (ampEnvelope ? " envelope" : "") + (loop ? " loop" : "") + " release " +
               std::to_string(release);
    }
};

TEST_F(VsKernelReferenceFixture, EveryMemberMatchesThePlainReferenceVoice)
{
    // All choices are drawn from this one sequence. Adding, removing or moving a draw changes the
    // cases after it, and with them the counts checked at the end.
    std::mt19937 random(20261217u);
    auto pick = [&](int32_t n) { return int32_t(random() % uint32_t(n)); };
    auto unit = [&]() { return float(random() % 10001u) / 10000.0f; };
    static constexpr int32_t kChannelChoices[5] = {1, 2, 3, 6, 8};
    static constexpr int32_t kQualities[4] = {0, 1, 2, 4};
    // Chosen for their edges: an empty block, a single frame, the 33 frames between filter
    // updates, and the full buffer.
    static constexpr int32_t kBlocks[6] = {0, 1, 16, 33, 64, 1024};
    // Sources and destinations the rows draw from (no sample start).
    static constexpr int32_t kSources[] = {1, 2, 3, 4, 5, 11, 12, 13, 14, 16, 17, 19, 22, 23, 24, 25, 26, 34};
    static constexpr int32_t kTargets[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 19, 20};
    int32_t runs = 0;
    int32_t sounding = 0; // runs whose output reached 0.01
    int32_t ended = 0;    // runs whose voice ended within the blocks
    // Each block's outputs and sends, cleared before it.
    std::vector<float> outA(8 * 1024), outB(8 * 1024), sendA(8 * 1024), sendB(8 * 1024);
    for (int32_t layout = 0; layout < 5; ++layout) {
        for (int32_t rows = 0; rows <= 12; ++rows) {
            // Every filter kind with every release variant: each member of
            // every family, three times.
            for (int32_t run = 0; run < 12; ++run) {
                // Splits the 12 runs into 4 filters by 3 release variants: run 7 is filter 2 with
                // variant 1, a 24 dB voice with a note-off before one of blocks 0 to 3.
                const int32_t variant = run % 3;
                VsKernelRefCase c;
                c.channels = kChannelChoices[layout];
                c.rows = rows;
                c.quality = kQualities[pick(4)];
                c.filter = run / 3;
                // The shaper runs only with the filter on.
                c.shaper = c.filter != 0 && pick(3) == 0;
                if (c.filter == 1) {
                    // "Filter Vendor" 2 is the 12 dB filter on both sides of 0.5.
                    c.vendor = pick(2) == 0 ? 0 : 2;
                    c.slope = c.vendor == 2 && pick(2) == 0 ? 1.0f : 0.0f;
                } else if (c.filter == 2) {
                    c.slope = 1.0f;
                } else if (c.filter == 3) {
                    c.vendor = 1;
                    c.slope = pick(2) == 0 ? 1.0f : 0.0f;
                }
                c.dcfEnvelope = c.filter != 0 && pick(2) == 0;
                c.glide = pick(3) == 0;
                c.ampEnvelope = pick(2) == 0;
                c.loop = pick(2) == 0;
                c.release = variant == 0 ? -1 : (variant == 1 ? pick(4) : -2);
                SCOPED_TRACE(c.describe());

                // The zone.
                std::vector<float> frames;
                const int32_t length = 200 + pick(400);
                // i counts floats, not frames, so the channels carry different values and a mix-up
                // between them shows.
                for (int32_t i = 0; i < length * c.channels; ++i)
                    // Low and high partials: every filter type lets some through.
                    frames.push_back(float(std::sin(i * 0.07 + layout) * 0.6 + std::sin(i * 1.3 + layout) * 0.3));
                // Assigned into the fixture's own vector, because the twin's stream was built with
                // its address.
                sample = frames;
                stream->channels = twinStream->channels = c.channels;
                zone->channelCount = c.channels;
                zone->sampleEnd = length - 1;
                zone->loops[0].mode = c.loop ? 1 : 0;
                zone->loops[0].start = 0;
                zone->loops[0].end = length;
                stream->wrap = twinStream->wrap = c.loop ? length : 0;
                // The zone is reused from run to run. All three bypass bits are set first, and the
                // lines below clear just those this case needs.
                zone->flags |= VstSample::kFlagDcfBypass | VstSample::kFlagEnv1Bypass | VstSample::kFlagEnv2Bypass;
                if (c.filter != 0 || c.shaper)
                    zone->flags &= ~uint32_t(VstSample::kFlagDcfBypass);
                if (c.dcfEnvelope)
                    zone->flags &= ~uint32_t(VstSample::kFlagEnv1Bypass);
                if (c.ampEnvelope)
                    zone->flags &= ~uint32_t(VstSample::kFlagEnv2Bypass);
                // Either well above the 0.001 at which the reference turns the shaper on, or
                // exactly zero.
                if (c.shaper)
                    zone->setFatness(0.2f + 0.7f * unit());
                else
                    zone->setFatness(0.0f);
                zone->glide = c.glide ? 0.001f + 0.01f * unit() : 0.0f;
                zone->pan = unit();
                zone->velocityAmount = unit();
                zone->filterType = pick(4);
                zone->filterVendor = c.vendor;
                zone->filterSlope = c.slope;
                // Mostly open filters, an envelope that opens them further:
                // the matrix is to compare sound.
                zone->cutoff = 0.7f + 0.3f * unit();
                zone->resonance = unit();
                zone->filterVelocity = 0.3f * unit();
                zone->filterEnvAmount = 0.5f + 0.5f * unit();
                // One send per run is set and the others keep what earlier runs gave them, so
                // later runs usually play several sends at once.
                zone->setSend(pick(4), unit());
                // Rows from the case's count upward are written as 0 to remove what the previous
                // run left there. The check of rowCount after the start relies on this.
                for (int32_t r = 0; r < 12; ++r) {
                    zone->setModSource(r, r < rows ? kSources[pick(int32_t(std::size(kSources)))] : 0);
                    zone->setModAmountSource(r, r < rows ? kSources[pick(int32_t(std::size(kSources)))] : 0);
                    zone->setModDestination(r, r < rows ? kTargets[pick(int32_t(std::size(kTargets)))] : 0);
                }
                // A self-referencing Amount row now and then.
                if (rows > 0 && pick(2) == 0) {
                    // Row 0 is used since its target is the one the per-frame row form does not
                    // clear up front, so its feedback can carry from one frame to the next.
                    zone->setModSource(0, 22 + 2);
                    zone->setModDestination(0, 6 + 2);
                }
                for (int32_t k = 0; k < 12; ++k) {
                    // Low lies in -0.5..0.5 and high in 0.5..1.5, so amounts can leave 0..1 and
                    // drive a row harder than its full range.
                    zone->modValueLow[k] = unit() - 0.5f;
                    zone->modValueHigh[k] = unit() + 0.5f;
                    zone->modValues[k] = unit();
                }
                {
                    // Zone groups by channel class; columns none, 24 dB, vendor, 12 dB.
                    static constexpr int32_t kGroups[3][4] = {{0, 2, 11, 1}, {3, 5, 10, 4}, {6, 8, 9, 7}};
                    static constexpr int32_t kColumn[4] = {0, 3, 1, 2};
                    // Picks the row by layout and the column by filter: stereo with filter 2 takes
                    // row 1, column 1, which is group 5, a 24 dB group in vsRefFilterOf.
                    const int32_t row = c.channels == 1 ? 0 : (c.channels == 2 ? 1 : 2);
                    kernelGroup = kGroups[row][kColumn[c.filter]];
                }
                setQualityFor(c.quality);
                engine.outputCount = 8;
                engine.lastKey[0] = uint8_t(50 + pick(20));

                const int32_t key = 48 + pick(24);
                // A held, looped voice can still be playing from the previous run, so both are
                // stopped before they start again.
                voice->kill();
                twin->kill();
                ASSERT_TRUE(startVoice(key, 0.3 + 0.7 * unit()));
                // startVoice handles only the voice under test. The twin is put into the same
                // state by hand and started with the velocity the first voice ended up with, so
                // both derive equal gains.
                twin->state = Voice::kActive;
                twin->released = false;
                twin->start(key, voice->velocity, 0);
                ASSERT_EQ(twin->state, Voice::kActive);
                ASSERT_EQ(voice->rowCount, rows);
                // The table member of the voice's group; a voice that took a
                // special kernel is made to play it.
                const int32_t group = renderableKernelGroup(voice->getKernelPick(), voice->bits(), c.channels);
                const VsRenderKernel member = kernelTable(kernelTableBlock(group), rows);
                if (voice->getKernelPick().special != VsSpecialKernel::none)
                    voice->renderKernel = member;
                ASSERT_EQ(voice->renderKernel, member);
                // Guards the setup itself: if the pick led to another filter than the case asked
                // for, both voices could agree and the intended kernel would go untested.
                ASSERT_EQ(int32_t(vsRefFilterOf(group)), c.filter) << "group " << group;
                // Set after start, which chooses a kernel of its own. The twin's pick stays as it
                // was, and the reference reads its filter kind from it.
                twin->renderKernel = &vsReferenceKernel;

                double loudest = 0;
                for (int32_t b = 0; b < 12; ++b) {
                    if (c.release == b) {
                        voice->release();
                        twin->release();
                    }
                    if (c.release == -2 && b == 2) {
                        voice->fadeOut();
                        twin->fadeOut();
                    }
                    const int32_t n = kBlocks[pick(6)];
                    // Needed before each block because the kernels add to their outputs.
                    std::memset(outA.data(), 0, outA.size() * sizeof(float));
                    std::memset(outB.data(), 0, outB.size() * sizeof(float));
                    float* pa[8];
                    float* pb[8];
                    for (int32_t k = 0; k < 8; ++k) {
                        pa[k] = outA.data() + 1024 * k;
                        pb[k] = outB.data() + 1024 * k;
                    }
                    // Each voice gets freshly cleared send buffers.
                    std::memset(sendA.data(), 0, sendA.size() * sizeof(float));
                    std::memset(sendB.data(), 0, sendB.size() * sizeof(float));
                    const bool aActive = voice->state == Voice::kActive;
                    const bool bActive = twin->state == Voice::kActive;
                    // Both voices must end in the same block. Once they have, there is nothing
                    // more to render and the run is counted below.
                    ASSERT_EQ(aActive, bActive) << "block " << b;
                    if (!aActive)
                        break;
                    voice->bindSendBuffers(1024);
                    voice->render(nullptr, pa, n, 0);
                    // Both voices send into the same render buffers, so the first voice's sends
                    // are copied out before the twin binds them again. Each copy takes 2048 floats
                    // from the left pointer, both sides of the send.
                    for (int32_t s = 0; s < 4; ++s)
                        std::memcpy(sendA.data() + 2048 * s, render.getSendLeft(s), sizeof(float) * 2048);
                    twin->bindSendBuffers(1024);
                    twin->render(nullptr, pb, n, 0);
                    for (int32_t s = 0; s < 4; ++s)
                        std::memcpy(sendB.data() + 2048 * s, render.getSendLeft(s), sizeof(float) * 2048);
                    for (const float* x = outA.data(); x != outA.data() + outA.size(); ++x)
                        if (std::fabs(double(*x)) > loudest)
                            loudest = std::fabs(double(*x));
                    // Index 2500 is reported as output 2, frame 452. All eight outputs are
                    // compared in full, so a write past the block or to a wrong output also fails.
                    for (size_t k = vsRefFirstApart(outA, outB, 0, 1e-6); k < outA.size();
                         k = vsRefFirstApart(outA, outB, k + 1, 1e-6))
                        ASSERT_NEAR(outA[k], outB[k], 1e-6) << "block " << b << " output " << k / 1024 << " frame "
                                                            << k % 1024;
                    for (size_t k = vsRefFirstApart(sendA, sendB, 0, 1e-6); k < sendA.size();
                         k = vsRefFirstApart(sendA, sendB, k + 1, 1e-6))
                        ASSERT_NEAR(sendA[k], sendB[k], 1e-6) << "block " << b << " send float " << k;
                    ASSERT_NEAR(voice->level, twin->level, 1e-6) << "block " << b;
                    ASSERT_EQ(voice->state, twin->state) << "block " << b;
                    ASSERT_EQ(voice->fetchPosition, twin->fetchPosition) << "block " << b;
                    ASSERT_NEAR(voice->windowPosition, twin->windowPosition, 1e-6) << "block " << b;
                    ASSERT_NEAR(voice->smoothGainLeft, twin->smoothGainLeft, 1e-6) << "block " << b;
                    ASSERT_NEAR(voice->smoothGainRight, twin->smoothGainRight, 1e-6) << "block " << b;
                    // A tighter tolerance than the rest, since a slew is itself small, around
                    // 0.002 for a time of 0.01.
                    ASSERT_NEAR(voice->gainSlew, twin->gainSlew, 1e-9) << "block " << b;
                    // Rows that feed themselves can leave infinity or NaN in here, which
                    // ASSERT_NEAR would reject even when both voices agree.
                    for (int32_t s = 0; s < VsVoiceModMatrix::kSources; ++s)
                        ASSERT_TRUE(vsRefSame(voice->mod.source(s), twin->mod.source(s), 1e-6)) << "source " << s;
                    for (int32_t t = 0; t < VsVoiceModMatrix::kTargets; ++t)
                        ASSERT_TRUE(vsRefSame(voice->mod.target(t), twin->mod.target(t), 1e-6)) << "target " << t;
                    for (int32_t k = 0; k < 8; ++k)
                        ASSERT_NEAR(voice->shaperState[k], twin->shaperState[k], 1e-6);
                    for (int32_t k = 0; k < 8; ++k) {
                        ASSERT_NEAR(voice->svf[k].low, twin->svf[k].low, 1e-6);
                        ASSERT_NEAR(voice->svf[k].band, twin->svf[k].band, 1e-6);
                        for (int32_t a = 0; a < 10; ++a)
                            ASSERT_NEAR(voice->fourPoleState[a][k], twin->fourPoleState[a][k], 1e-6) << a << " " << k;
                    }
                    // Exact equality from here on: these controls are computed from the same
                    // inputs in the same float steps, so the kernels must keep the order of
                    // operations, not just the formula.
                    ASSERT_EQ(voice->filterFrequency, twin->filterFrequency);
                    ASSERT_EQ(voice->filterDamping, twin->filterDamping);
                    ASSERT_EQ(voice->ladderPole, twin->ladderPole);
                    ASSERT_EQ(voice->ladderGain, twin->ladderGain);
                    ASSERT_EQ(voice->ladderFeedback, twin->ladderFeedback);
                    ASSERT_EQ(voice->vendorCutoff, twin->vendorCutoff);
                    ASSERT_EQ(voice->vendorResonance, twin->vendorResonance);
                    // Compares the first channel state of each stage. The second channel of a
                    // stereo pair is covered through the outputs.
                    for (int32_t k = 0; k < 6; ++k)
                        for (int32_t a = 0; a < 8; ++a)
                            ASSERT_NEAR(voice->filterStages[k].channelState[0][a],
                                twin->filterStages[k].channelState[0][a], 1e-6);
                }
                ++runs;
                if (loudest > 0.01)
                    ++sounding;

                if (voice->state != Voice::kActive)
                    ++ended;
            }
        }
    }
    // The matrix must exercise sound and endings, not compare silence.
    EXPECT_GT(sounding, runs * 3 / 4) << sounding;
    EXPECT_GT(ended, runs / 4) << ended;
    EXPECT_LT(ended, runs) << ended;
}

// Unfiltered mono voices without rows take the kernel's short loop: every
// quality, with and without the amplitude envelope, with and without a
// filter envelope that moves on every frame (a source nothing reads there),
// looped or not, held, released or faded, over blocks that start and end
// anywhere in a window. Outputs, level, position, gains, the sources and
// targets the block leaves and the filter envelope's value must be the
// reference voice's.
TEST_F(VsKernelReferenceFixture, UnfilteredMonoVoicesWithoutRowsMatchThePlainReferenceVoice)
{
    static constexpr int32_t kQualities[4] = {0, 1, 2, 4};
    static constexpr int32_t kBlocks[8] = {1, 16, 33, 127, 128, 129, 64, 1024};
    int32_t sounding = 0;
    int32_t cases = 0;
    MultiPointEnvelope* dcf = zone->getFilterEnvelope();
    ASSERT_NE(dcf, nullptr);
    const MpePoint rise {0.002, 0.0, 0, 0.5}, fall {0.003, 1.0, 0, -0.3}, hold {0.0005, 0.4, 0, -1.0};
    dcf->setPoint(0, &rise);
    dcf->setPoint(1, &fall);
    dcf->setPoint(2, &hold);
    dcf->setSustainPoint(2);
    for (int32_t quality : kQualities) {
        // The variant number encodes the case: bit 0 the amplitude envelope, bit 1 the loop, the
        // group of four within twelve the release, and the upper half the filter envelope. Variant
        // 17 has both envelopes, no loop and a note-off before block 3.
        for (int32_t variant = 0; variant < 24; ++variant) {
            const bool ampEnvelope = (variant & 1) != 0;
            const bool loop = (variant & 2) != 0;
            const int32_t release = variant % 12 / 4 == 0 ? -1 : (variant % 12 / 4 == 1 ? 3 : -2);
            const bool filterEnvelope = variant >= 12;
            SCOPED_TRACE("quality " + std::to_string(quality) + (ampEnvelope ? " envelope" : "") +
                         (filterEnvelope ? " filter envelope" : "") + (loop ? " loop" : "") + " release " +
                         std::to_string(release));
            std::vector<float> frames;
            const int32_t length = 700 + 37 * variant;
            for (int32_t i = 0; i < length; ++i)
                frames.push_back(float(std::sin(i * 0.05 + variant) * 0.7 + std::sin(i * 0.9) * 0.2));
            sample = frames;
            stream->channels = twinStream->channels = 1;
            zone->channelCount = 1;
            zone->sampleEnd = length - 1;
            zone->loops[0].mode = loop ? 1 : 0;
            zone->loops[0].start = 0;
            zone->loops[0].end = length;
            stream->wrap = twinStream->wrap = loop ? length : 0;
            zone->flags |= VstSample::kFlagDcfBypass | VstSample::kFlagEnv1Bypass | VstSample::kFlagEnv2Bypass;
            if (ampEnvelope)
                zone->flags &= ~uint32_t(VstSample::kFlagEnv2Bypass);
            if (filterEnvelope)
                zone->flags &= ~uint32_t(VstSample::kFlagEnv1Bypass);
            // Shaper, glide and rows must all be off here, as each of them would need work that
            // this plain path does not include.
            zone->setFatness(0.0f);
            zone->glide = 0.0f;
            zone->pan = 0.3f;
            zone->velocityAmount = 0.6f;
            zone->setSend(0, 0.0f);
            for (int32_t r = 0; r < 12; ++r) {
                zone->setModSource(r, 0);
                zone->setModAmountSource(r, 0);
                zone->setModDestination(r, 0);
            }
            kernelGroup = 0;
            setQualityFor(quality);
            engine.outputCount = 8;
            engine.lastKey[0] = 60;

            // Keys run from 50 to 123, so the cases cover a wide range of read steps and the
            // window borders fall on different frames.
            const int32_t key = 50 + 3 * variant + quality;
            voice->kill();
            twin->kill();
            ASSERT_TRUE(startVoice(key, 0.8));
            twin->state = Voice::kActive;
            twin->released = false;
            twin->start(key, voice->velocity, 0);
            ASSERT_EQ(voice->rowCount, 0);
            // Installed directly, so the table member for group 0 without rows is tested whatever
            // kernel the start picked.
            voice->renderKernel = kernelTable(kernelTableBlock(0), 0);
            twin->renderKernel = &vsReferenceKernel;
            double loudest = 0;
            for (int32_t b = 0; b < 8; ++b) {
                if (release == b) {
                    voice->release();
                    twin->release();
                }
                if (release == -2 && b == 2) {
                    voice->fadeOut();
                    twin->fadeOut();
                }
                // Checked after the release or fade-out, so a state change made by those calls
                // must match too.
                ASSERT_EQ(voice->state, twin->state) << "block " << b;
                if (voice->state != Voice::kActive)
                    break;
                // The lengths are used in this order. 127, 128 and 129 sit around the window
                // length; the blocks start at frames 0, 1, 17, 50, 177, 305, 434 and 498.
                const int32_t n = kBlocks[b];
                std::vector<float> outA(8 * 1024, 0.0f), outB(8 * 1024, 0.0f);
                float* pa[8];
                float* pb[8];
                for (int32_t k = 0; k < 8; ++k) {
                    pa[k] = outA.data() + 1024 * k;
                    pb[k] = outB.data() + 1024 * k;
                }
                voice->render(nullptr, pa, n, 0);
                twin->render(nullptr, pb, n, 0);
                for (size_t k = 0; k < outA.size(); ++k) {
                    loudest = std::max(loudest, std::fabs(double(outA[k])));
                    ASSERT_NEAR(outA[k], outB[k], 1e-6) << "block " << b << " output " << k / 1024 << " frame "
                                                        << k % 1024;
                }
                ASSERT_NEAR(voice->level, twin->level, 1e-6) << "block " << b;
                ASSERT_EQ(voice->fetchPosition, twin->fetchPosition) << "block " << b;
                ASSERT_NEAR(voice->windowPosition, twin->windowPosition, 1e-6) << "block " << b;
                ASSERT_NEAR(voice->smoothGainLeft, twin->smoothGainLeft, 1e-6) << "block " << b;
                ASSERT_NEAR(voice->smoothGainRight, twin->smoothGainRight, 1e-6) << "block " << b;
                for (int32_t s = 0; s < VsVoiceModMatrix::kSources; ++s)
                    ASSERT_TRUE(vsRefSame(voice->mod.source(s), twin->mod.source(s), 1e-6)) << "source " << s;
                for (int32_t t = 0; t < VsVoiceModMatrix::kTargets; ++t)
                    ASSERT_TRUE(vsRefSame(voice->mod.target(t), twin->mod.target(t), 1e-6)) << "target " << t;
                // Nothing in this path reads the filter envelope, yet it has to advance all the
                // same. Its value and state must match exactly, or a kernel that skips it would go
                // unnoticed.
                ASSERT_EQ(voice->filterEnvelope->getValue(), twin->filterEnvelope->getValue()) << "block " << b;
                ASSERT_EQ(voice->filterEnvelope->getState(), twin->filterEnvelope->getState()) << "block " << b;
            }
            ++cases;
            if (loudest > 0.01)
                ++sounding;
        }
    }
    // Stricter than the matrix: with no filter and no rows, nothing may silence a voice, so all 96
    // cases have to sound.
    EXPECT_EQ(sounding, cases);
}

} // namespace

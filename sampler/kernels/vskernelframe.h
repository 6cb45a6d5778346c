#pragma once
// The one frame every table kernel runs: block set-up, then per sample the
// window refill, sources, rows, glide, gain smoothing, interpolation, shaper,
// filter and output, then the end-of-block test. One template over the
// channel layout, the filter and the row count; only the kernel sources
// include it, each instantiating its families.
#include "sampler/engine/vskernelfilters.h"
#include "sampler/engine/vskernels.h"
#include "sampler/engine/vstsamplerrenderdata.h"
#include "sampler/engine/vstsamplervoice.h"
#include "sampler/kernels/vskernelstages.h"
#include "sampler/model/vstsample.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/stepenvelope.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

enum class VsKernelLayout : int32_t { mono, stereo, multi };
// The filter kinds: the two-integrator 12 dB filter, the 24 dB stage and
// the voice's vendor stages.
enum class VsKernelFilter : int32_t { none, twoPole, ladder, vendor };

// What the block set-up hands to the sample loop.
struct VsKernelBlock
{
    float* out[VstSamplerVoice::kMaxChannels] = {}; // per channel (mono and stereo: left, right)
    const float* noise = nullptr;
    const float* lfo1 = nullptr;
    const float* lfo2 = nullptr;
    const float* step = nullptr;
    const float* dcf = nullptr;
    const float* dca = nullptr;
    const float* up = nullptr;
    const float* down = nullptr;
    const float* shaperTable = nullptr;
    const float* sendLevels = nullptr;
    float shaperA = 0; // integrator mix
    float shaperB = 0; // wet gain
    float shaperC = 1; // dry gain
    float shaperD = 0; // table mix
    float ampLeft = 0;
    float ampRight = 0;
    float refillAt = float(VstSamplerVoice::kWindowLength);
    float depth = 0;
    float cutoffScale = 1;
    int32_t quality = 0;
    int32_t channels = 1;
    int32_t stages = 0; // vendor stages in use
    bool shaperOn = false;
    bool sends = false;
};

// One frame to two outputs, its levels to the peak: a float where a loop
// keeps the peak in registers, else a double.
template <typename Level>
__attribute__((always_inline)) inline void vsKernelAddTwo(
    float* outLeft, float* outRight, int32_t j, float left, float right, Level& peak)
{
    // Magnitudes: a loud voice with negative samples is not quiet.
    const Level levelLeft = std::fabs(Level(left));
    const Level levelRight = std::fabs(Level(right));
    if (levelLeft > peak)
        peak = levelLeft;
    if (levelRight > peak)
        peak = levelRight;
    outLeft[j] += left;
    outRight[j] += right;
}

// A float read that another thread may write meanwhile (zone values, the
// filter bases): one untorn load, no ordering.
inline float vsKernelRelaxed(float& value)
{
    return std::atomic_ref<float>(value).load(std::memory_order_relaxed);
}

inline float vsKernelClampStep(float step)
{
    // Not a number reads as no movement.
    return step >= 0.0f ? (step <= float(kVsKernelMaxStep) ? step : float(kVsKernelMaxStep)) : 0.0f;
}

// Truncates toward zero; values no table index could come from read as 0.
inline int32_t vsKernelTruncIndex(float x)
{
    return x > -1.0e9f && x < 1.0e9f ? int32_t(x) : 0;
}

inline float smoothGain(float target, float current, float step)
{
    if (target == current)
        return current;
    if (target > current + step) {
        const float d = target - current;
        if (double(d) > 1.2857)
            return float(double(current) + 0.1);
        return float(double(current) + double(d) * ((-3.5 * double(d) + 4.5) * double(step)));
    }
    if (target < current - step) {
        const float d = current - target;
        if (double(d) > 1.2857)
            return float(double(current) - 0.1);
        return float(double(current) - double(d) * ((-3.5 * double(d) + 4.5) * double(step)));
    }
    return target;
}

// One channel at fraction t between window frames; w points at frame i of
// that channel, stride floats per frame. Quality 0 is linear, 1 the
// three-point curve, 2 Catmull-Rom.
// Grid: the window holds 16-bit samples (VstSamplerVoice::windowOnGrid),
// where the Catmull-Rom sums are exact in single precision: the same floats.
template <int32_t Quality, bool Grid = false>
inline float vsKernelInterpolate(const float* w, int32_t stride, float t, float guard)
{
    const float p0 = w[0];
    const float p1 = w[stride];
    if constexpr (Quality == 0) {
        return (p1 - p0) * t + p0 + guard;
    } else if constexpr (Quality == 2) {
        const float p2 = w[2 * stride];
        const float p3 = w[3 * stride];
        const float a = (p2 - p0) * 0.5f;
        // b and c in double: a single-precision sum differs from it by more
        // than the kernels may at large sample values (off the grid).
        float b;
        float c;
        if constexpr (Grid) {
            b = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
            c = (p3 - p0) * 0.5f + (p1 - p2) * 1.5f;
        } else {
            b = float(double(p0) - 2.5 * double(p1) + 2.0 * double(p2) - 0.5 * double(p3));
            c = float(double(p3 - p0) * 0.5 + double(p1 - p2) * 1.5);
        }
        return ((c * t + b) * t + a) * t + p1 + guard;
    } else {
        const float p2 = w[2 * stride];
        const float r = (t - 1.0f) * 0.5f;
        const float q = t - 2.0f;
        return q * r * p0 + (r * p2 - q * p1) * t + guard;
    }
}

inline float interpolateFrame(const float* w, int32_t stride, float t, int32_t quality, float guard)
{
    if (quality == 0)
        return vsKernelInterpolate<0>(w, stride, t, guard);
    if (quality == 2)
        return vsKernelInterpolate<2>(w, stride, t, guard);
    return vsKernelInterpolate<1>(w, stride, t, guard);
}

inline float applyFatness(float x, float& state, const VsKernelBlock& b)
{
    // The index wraps through the mask: input past full scale reads the
    // other end of the curve.
    const int32_t k = vsKernelTruncIndex(float((double(x) + 1.0) * 2046.0 + 1.0)) & 4095;
    const float w = b.shaperTable[k];
    state = float(double(w) + double(state) * 0.996);
    return b.shaperC * x + (b.shaperA * state + b.shaperD * w) * b.shaperB;
}

inline float vsKernelRowTerm(const VsVoiceModMatrix& m, int32_t i)
{
    const float a = *m.rowAmount[i];
    return (a + a - 1.0f) * *m.rowSource[i];
}

// The block form: every destination cleared, then every row added in order.
inline void evaluateModRows(VsVoiceModMatrix& m)
{
    const int32_t n = m.rowCount;
    for (int32_t i = 0; i < n; ++i)
        *m.rowTarget[i] = 0.0f;
    for (int32_t i = 0; i < n; ++i)
        *m.rowTarget[i] = vsKernelRowTerm(m, i) + *m.rowTarget[i];
}

// The sample form, unrolled: rows 2.. cleared, row 1 stores, rows 2.. add.
template <size_t... I>
inline void vsKernelRowsUnrolled(VsVoiceModMatrix& m, std::index_sequence<I...>)
{
    ((*m.rowTarget[I + 1] = 0.0f), ...);
    *m.rowTarget[0] = vsKernelRowTerm(m, 0);
    ((*m.rowTarget[I + 1] = vsKernelRowTerm(m, int32_t(I + 1)) + *m.rowTarget[I + 1]), ...);
}

template <int32_t Rows>
inline void vsKernelRowsSample(VsVoiceModMatrix& m)
{
    if constexpr (Rows > 0)
        vsKernelRowsUnrolled(m, std::make_index_sequence<size_t(Rows - 1)>());
}

inline void vsKernelLfo(VsLFO& lfo, float sync, float frequency, double freeScale, double tempo, double renderRate,
    double pitchRate)
{
    if (sync != 0.0f) {
        lfo.setRate(1.0 - double(frequency), tempo, renderRate);
    } else {
        lfo.rate = double(frequency) * freeScale * pitchRate;
        lfo.tempo = 0;
        lfo.increment = lfo.rate * lfo.tableStep;
    }
}

// A row of four frames from a window's last one (vsStageInterpolateRows4,
// the group loops' rows) reads up to three values past the frames its taps
// use: the windows read in place and the frames held where they lie have
// that much behind them, and a voice's own window room for the frames of
// the widest margin.
static_assert(SampleAudioStream::ISampleAudioStream::kSlackValues >= 3);

// The frames a window keeps from the one before.
inline int32_t vsKernelMargin(const VstSamplerVoice& v)
{
    return v.engine->margin < 0 ? 0 : (v.engine->margin > 3 ? 3 : v.engine->margin);
}

inline void advanceReadWindow(VstSamplerVoice& v, int32_t channels)
{
    constexpr int32_t kLength = VstSamplerVoice::kWindowLength;
    const int32_t margin = vsKernelMargin(v);
    if (v.fetchPosition <= std::numeric_limits<int32_t>::max() - kLength)
        v.fetchPosition += kLength;
    // The stream gave this window with the last one, its kept frames ahead.
    if (v.nextWindow && v.nextKept == margin) {
        v.readWindow = v.nextWindow;
        v.nextWindow = nullptr;
        v.noteWindowGrid(channels, v.fetchedOnGrid || margin == 0);
        return;
    }
    // The kept frames go first: a read in place may refill the window they
    // are in. At most three frames, behind the voice's buffer's start or in
    // another buffer: copied forward here, not through a library call.
    const float* keptFrames = v.readWindow + kLength * channels;
    for (int32_t i = 0; i < margin * channels; ++i)
        v.readBuffer[i] = keptFrames[i];
    const bool kept = v.fetchedOnGrid || margin == 0;
    if (!v.fetchInPlace(v.fetchPosition, kLength, margin)) {
        v.fetchSamples(v.readBuffer + margin * channels, v.fetchPosition, kLength);
        v.readWindow = v.readBuffer;
    }
    v.noteWindowGrid(channels, kept);
}

// The two-integrator filter's controls from the block's envelope depth and
// cutoff scale, all a block of that filter reads.
inline void vsKernelTwoPoleCoefficients(VstSamplerVoice& v, float depth, float cutoffScale, float cutoff,
    float resonance, float envelope)
{
    float f = (vsKernelRelaxed(v.cutoffBase) + cutoff + depth * envelope) * cutoffScale;
    f = f > 0.0f ? (f < 1.2f ? f : 1.2f) : 0.0f;
    float d = 1.0f - (vsKernelRelaxed(v.resonanceBase) + resonance);
    d = d > 0.0f ? (d < 1.0f ? d : 1.0f) : 0.0f;
    v.filterFrequency = f;
    v.filterDamping = d;
}

inline void vsKernelTwoPoleCoefficients(VstSamplerVoice& v, const VsKernelBlock& b, float cutoff, float resonance,
    float envelope)
{
    vsKernelTwoPoleCoefficients(v, b.depth, b.cutoffScale, cutoff, resonance, envelope);
}

// The two-integrator filter following its controls.
inline void vsKernelTwoPoleControls(VstSamplerVoice& v, float depth, float cutoffScale)
{
    using M = VsVoiceModMatrix;
    vsKernelTwoPoleCoefficients(v, depth, cutoffScale, v.mod.target(M::kTargetCutoff),
        v.mod.target(M::kTargetResonance), v.mod.source(M::kSourceFilterEnvelope));
}

inline float vsKernelTwoPole(VstSamplerVoice& v, int32_t c, float x)
{
    VstSamplerVoice::SvfState& f = v.svf[c];
    f.notch = x - f.band;
    f.high = f.notch * v.filterDamping - f.low;
    f.band = f.band + f.high * v.filterFrequency;
    f.low = f.low + f.band * v.filterFrequency;
    return v.filterTapValue(c);
}

// The pitch wheel's reach without a row: a sixth of an octave either way.
constexpr double kVsKernelWheelOctaves = double(1.0f / 6.0f);

inline void vsKernelRefreshAmounts(VstSamplerVoice& v, VstSample& z);

// The rows the voice's start took out of the per-sample rows, summed as the
// sample form sums rows into one destination: the first row's term, then
// each next one's added. The constants are this block's.
__attribute__((always_inline)) inline float vsKernelBlockPitchRows(VstSamplerVoice& v)
{
    vsKernelRefreshAmounts(v, *v.zone);
    const VsVoiceModMatrix& m = v.mod;
    float pitch = vsKernelRowTerm(m, 0);
    for (int32_t i = 1; i < v.blockPitchRows; ++i)
        pitch = vsKernelRowTerm(m, i) + pitch;
    return pitch;
}

// Pitch once per block; wheel adds the wheel's own term, for the kernels
// without a pitch row. The step is the one the per-sample rows would take
// on every sample of the block: the rows' pitch added to the base in single
// precision, as they add it. Inlined, as vsKernelAmpRun.
__attribute__((always_inline)) inline void vsKernelBlockPitch(VstSamplerVoice& v, const VstSamplerRenderData& rd, const float* up, const float* down,
    bool wheel)
{
    double p = (double(v.keyPitch) + rd.globalTune) + v.getStreamPitchOffset();
    if (wheel)
        p += v.pitchBend * kVsKernelWheelOctaves;
    v.basePitch = float(p);
    v.rateRatio = float(rd.pitchRateFactor * v.zone->rateRatio);
    const float pitch = v.blockPitchRows > 0 ? v.basePitch + vsKernelBlockPitchRows(v) : v.basePitch;
    if (pitch != v.blockStepPitch || v.rateRatio != v.blockStepRate) {
        v.blockStepPitch = pitch;
        v.blockStepRate = v.rateRatio;
        v.blockStep = vsKernelClampStep(octavesToRatio(pitch, up, down) * v.rateRatio);
    }
    v.positionStep = v.blockStep;
}

// An envelope player's run for the block.
template <class Envelope>
inline void vsKernelEnvelopeRun(Envelope& envelope, double tempo, double renderRate, float* run, int32_t n)
{
    envelope.setTempo(tempo);
    envelope.setSampleRate(renderRate);
    envelope.process(run, n);
}

// A pending release turns into the player's release with the release slew;
// rows: whether rows may scale the release. Returns the bits without the
// pending release. Once a note, so off the block's common path.
__attribute__((noinline, cold)) inline uint32_t vsKernelRelease(VstSamplerVoice& v, const VstSamplerRenderData& rd,
    uint32_t bits, bool rows)
{
    v.voiceBits.fetch_and(~uint32_t(kVoiceReleasePending), std::memory_order_acq_rel);
    bits &= ~uint32_t(kVoiceReleasePending);
    if (rows && (v.modUsage & VstSample::kModRelease)) {
        evaluateModRows(v.mod);
        v.ampEnvelope->setReleaseScale(v.mod.target(VsVoiceModMatrix::kTargetRelease));
    }
    v.ampEnvelope->release(false);
    float length = float(v.ampEnvelope->getReleaseLength());
    if (length > rd.gainSmoothingTime)
        length = rd.gainSmoothingTime;
    v.gainSlew = 1.0f / float(double(length) * rd.sampleRate);
    return bits;
}

// The amplitude envelope's run for the block, a pending release applied
// first. rows: whether rows may scale the release and the start; with rows
// the first block's run waits for vsKernelFirstBlockRows. With `flat`, a
// block that holds one value is not written: the value goes to *flat and
// the call returns true. Inlined: the set-up's values stay in registers.
__attribute__((always_inline)) inline bool vsKernelAmpRun(VstSamplerVoice& v, const VstSamplerRenderData& rd,
    uint32_t& bits, double tempo, double renderRate, float* run, int32_t n, bool rows, float* flat = nullptr)
{
    MPEProcessor& amp = *v.ampEnvelope;
    amp.setTempo(tempo);
    amp.setSampleRate(renderRate);
    if (bits & kVoiceReleasePending)
        bits = vsKernelRelease(v, rd, bits, rows);
    if (rows && (bits & kVoiceFirstBlock))
        return false;
    if (flat && amp.processFlat(*flat, n))
        return true;
    amp.process(run, n);
    return false;
}

struct VsKernelGains
{
    float left;
    float right;
};

// The block gains: note level, master and zone volume, velocity response and
// the two pans. Inlined, as vsKernelAmpRun.
__attribute__((always_inline)) inline VsKernelGains vsKernelBlockGains(VstSamplerVoice& v, VstSample& z)
{
    const float g0 = float(double(v.velocityGain) * v.getMasterVolume() * double(vsKernelRelaxed(z.effectiveGain))) *
                     v.gainTrim;
    const double velocity = v.velocity;
    const float g = float(double(g0) * (1.0 - double(vsKernelRelaxed(z.velocityAmount)) * (1.0 - velocity * velocity)));
    const double zonePan = std::atomic_ref<double>(z.pan).load(std::memory_order_relaxed);
    VsKernelGains out;
    out.left = float(double(g * vsKernelRelaxed(v.panGainLeft)) * (1.0 - zonePan));
    out.right = float(double(vsKernelRelaxed(v.panGainRight) * g) * zonePan);
    return out;
}

// The amounts the rows read, from the zone's values.
inline void vsKernelRefreshAmounts(VstSamplerVoice& v, VstSample& z)
{
    for (int32_t k = 0; k < v.usedAmountCount; ++k) {
        const int32_t x = v.usedAmounts[k];
        if (x < 0 || x >= VsVoiceModMatrix::kRows)
            continue;
        const float lo = vsKernelRelaxed(z.modValueLow[x]);
        const float hi = vsKernelRelaxed(z.modValueHigh[x]);
        v.mod.modAmounts[x] = lo + (hi - lo) * vsKernelRelaxed(z.modValues[x]);
    }
}

// The first block's rows: evaluated once, and again once the amplitude
// envelope has started on the scales they give it.
inline void vsKernelFirstBlockRows(VstSamplerVoice& v, uint32_t bits, float* dcaRun, int32_t n)
{
    using M = VsVoiceModMatrix;
    M& m = v.mod;
    MPEProcessor& amp = *v.ampEnvelope;
    evaluateModRows(m);
    if (bits & kVoiceAmpEnvelope) {
        if (v.modUsage & VstSample::kModAttack)
            amp.setAttackScale(m.target(M::kTargetAttack));
        if (v.modUsage & VstSample::kModRelease)
            amp.setReleaseScale(m.target(M::kTargetRelease));
        // A release before the first block has already been applied.
        if (amp.getState() != MPEProcessor::kReleasing)
            amp.start(0);
        amp.process(dcaRun, n);
        m.source(M::kSourceAmpEnvelope) = dcaRun[0];
        evaluateModRows(m);
    }
}

// Each channel's output bus (mono and stereo: left, right).
template <VsKernelLayout Layout>
inline void vsKernelOutputs(const VstSamplerVoice& v, float** outputs, int32_t channels, float** out)
{
    if constexpr (Layout == VsKernelLayout::multi) {
        for (int32_t c = 0; c < channels; ++c)
            out[c] = outputs[v.outputIndex[c]];
    } else {
        out[0] = outputs[v.outputIndex[0]];
        out[1] = outputs[v.outputIndex[1]];
    }
}

// The voice sends when its rows ask for it and every send bus is bound.
inline bool vsKernelSendsReady(const VstSamplerVoice& v)
{
    if (!(v.modUsage & VstSample::kModSends))
        return false;
    for (int32_t k = 0; k < 8; ++k)
        if (!v.sendOut[k])
            return false;
    return true;
}

inline void vsKernelSend(VstSamplerVoice& v, const float* levels, int32_t side, int32_t j, float x)
{
    for (int32_t s = 0; s < 4; ++s)
        v.sendOut[2 * s + side][j] += levels[s] * x;
}

// The filter: its coefficients at the first block and at each refresh, and
// one channel's sample. The vendor stages: one or two channels share stage 0
// (a pair on its two channel states); more channels use stage k for channel
// k, and channels past the sixth play unfiltered.
template <VsKernelFilter Filter>
inline void vsKernelFilterControls(VstSamplerVoice& v, const VsKernelBlock& b, int32_t stages, bool first)
{
    using M = VsVoiceModMatrix;
    if constexpr (Filter == VsKernelFilter::twoPole)
        vsKernelTwoPoleCoefficients(v, b, v.mod.target(M::kTargetCutoff), v.mod.target(M::kTargetResonance),
            v.mod.source(M::kSourceFilterEnvelope));
    if constexpr (Filter == VsKernelFilter::ladder)
        computeLadderCoefficients(v, b.depth, b.cutoffScale, first);
    if constexpr (Filter == VsKernelFilter::vendor) {
        computeVendorFilterControls(v, b.depth, b.cutoffScale);
        if (first)
            startVendorFilterStages(v, stages);
        else
            snapVendorFilterStages(v, stages);
    }
}

template <VsKernelFilter Filter>
inline float vsKernelFilterSample(VstSamplerVoice& v, int32_t c, int32_t stages, float x)
{
    if constexpr (Filter == VsKernelFilter::twoPole)
        return vsKernelTwoPole(v, c, x);
    if constexpr (Filter == VsKernelFilter::ladder)
        return processLadderSample(v, c, x);
    if constexpr (Filter == VsKernelFilter::vendor) {
        if (c < stages)
            v.filterStages[c].processSample(&x);
        return x;
    }
    return x;
}

// The block's end: level and position kept, the note ended when its stream
// or its amplitude envelope has.
inline void vsKernelEndBlock(VstSamplerVoice& v, float pos, double peak)
{
    v.level = peak;
    v.windowPosition = pos;
    if (v.isStreamAtEnd() || v.ampEnvelope->isOff())
        v.endOfSample();
}

// The loop of an unfiltered mono voice with no rows, shaper, sends or
// glide: the frame's sample loop with its block constants taken once and the
// gains, position and window in locals, so that the output stores cannot
// make them reload. The same operations in the same order as the frame's.
template <int32_t Quality>
inline float vsKernelPlainMonoLoop(VstSamplerVoice& v, const VsKernelBlock& b, const float* dca, int32_t n,
    float step, float targetLeft, float targetRight, float& pos, double& peak)
{
    const float guard = v.antiDenormal;
    const float slew = v.gainSlew;
    const float refillAt = b.refillAt;
    float gainLeft = v.smoothGainLeft;
    float gainRight = v.smoothGainRight;
    float* const outLeft = b.out[0];
    float* const outRight = b.out[1];
    float p = pos;
    double most = peak;
    float x = 0.0f;
    // Gains at their targets (a note's first block, and most blocks after
    // it): four samples at a time while they lie inside the window, lane
    // for lane the sums of the sample loop below.
    const bool steady = gainLeft == targetLeft && gainRight == targetRight;
    const VsStageSplats splats = vsStageSplats(guard);
    const VsStageFloat4 fourLeft = vsStageSplat(gainLeft);
    const VsStageFloat4 fourRight = vsStageSplat(gainRight);
    for (int32_t j = 0; j < n;) {
        if (p >= refillAt) {
            advanceReadWindow(v, 1);
            p -= refillAt;
        }
        // Up to the next refill no call: the loop's values stay in
        // registers (a call would take them all).
        const float* const window = v.readWindow;
        if (steady) {
            VsStageFloat4 level = vsStageSplat(0.0f);
            for (; j + 4 <= n; j += 4) {
                const float p1 = p + step;
                const float p2 = p1 + step;
                const float p3 = p2 + step;
                // Below the refill, every frame lies inside the window.
                if (!(p3 < refillAt))
                    break;
                const VsStageFloat4 at {p, p1, p2, p3};
                const VsStageInt4 whole = __builtin_convertvector(at, VsStageInt4);
                const VsStageFloat4 y = vsStageInterpolateRows4<Quality>(window + whole[0], window + whole[1],
                    window + whole[2], window + whole[3], vsStageFraction(at), splats);
                const VsStageFloat4 amp = dca ? vsStageLoad(dca + j) : vsStageSplat(1.0f);
                const VsStageFloat4 left = y * (fourLeft * amp);
                const VsStageFloat4 right = y * (fourRight * amp);
                level = vsStageMax(vsStageMagnitude(left), level);
                level = vsStageMax(vsStageMagnitude(right), level);
                // Left before right: the two may be one output.
                vsStageStore(outLeft + j, vsStageLoad(outLeft + j) + left);
                vsStageStore(outRight + j, vsStageLoad(outRight + j) + right);
                x = y[3];
                p = p3 + step;
            }
            for (int32_t lane = 0; lane < 4; ++lane)
                if (double(level[lane]) > most)
                    most = double(level[lane]);
            // At the window's end: its refill first.
            if (j == n || p >= refillAt)
                continue;
        }
        do {
            int32_t i = int32_t(p);
            if (i > VstSamplerVoice::kWindowLength - 1)
                i = VstSamplerVoice::kWindowLength - 1;
            const float amp = dca ? dca[j] : 1.0f;
            if (gainLeft != targetLeft || gainRight != targetRight) [[unlikely]] {
                gainLeft = smoothGain(targetLeft, gainLeft, slew);
                gainRight = smoothGain(targetRight, gainRight, slew);
            }
            const float t = p - float(i);
            x = vsKernelInterpolate<Quality>(window + i, 1, t, guard);
            vsKernelAddTwo(outLeft, outRight, j, x * (gainLeft * amp), x * (gainRight * amp), most);
            p += step;
            ++j;
        } while (j < n && p < refillAt);
    }
    pos = p;
    peak = most;
    v.smoothGainLeft = gainLeft;
    v.smoothGainRight = gainRight;
    return x;
}

// The shaper runs when the zone is fat enough and its filter section is on.
inline bool vsKernelShaperOn(VstSample& z, float fatness)
{
    return fatness > 0.001f && !(z.flags & VstSample::kFlagDcfBypass) && z.shaperTable;
}

// Whether a block of an unfiltered mono voice without rows takes the short
// loop: frames to play, no shaper, sends or glide.
inline bool vsKernelPlainMonoTakes(VstSamplerVoice& v, int32_t frames)
{
    VstSample& z = *v.zone;
    return frames > 0 && !vsKernelShaperOn(z, vsKernelRelaxed(z.fatness)) && !vsKernelSendsReady(v) &&
           v.glideStep == 0.0f;
}

// A block of such a voice set up and handed back instead of played, for a
// group's loop: what the short loop reads. The sources and targets the
// block leaves are written, but for the output source (its last sample).
struct VsKernelPlainDeferred
{
    float* out[2];
    // The amplitude run; null: dcaValue holds all block.
    const float* dca;
    float dcaValue;
    float step;
    float targetLeft;
    float targetRight;
    float pos;
    double peak;
    int32_t frames;
    int32_t quality;
};

// Defer: the caller has checked vsKernelPlainMonoTakes (an edit racing the
// check takes effect a block later); the amplitude run goes to scratch run
// `ampScratch`, and a block that holds one amplitude writes none.
template <VsKernelLayout Layout, VsKernelFilter Filter, int32_t Rows, bool Defer = false>
void vsRenderKernelBlock(VstSamplerVoice& v, float** outputs, int32_t frames,
    [[maybe_unused]] VsKernelPlainDeferred* defer = nullptr,
    int32_t ampScratch = VstSamplerRenderData::kScratchAmpEnvelope)
{
    static_assert(!Defer || (Layout == VsKernelLayout::mono && Filter == VsKernelFilter::none && Rows == 0));
    using M = VsVoiceModMatrix;
    VstSamplerVoiceEngine& e = *v.engine;
    const VstSamplerRenderData& rd = *e.render;
    VstSample& z = *v.zone;
    M& m = v.mod;
    const int32_t n = frames > 0 ? frames : 0;
    uint32_t bits = v.bits();
    const uint32_t usage = v.modUsage;
    VsKernelBlock b;
    b.channels = Layout == VsKernelLayout::mono ? 1 : (Layout == VsKernelLayout::stereo ? 2 : v.channels);

    // Pitch, step and shaper for the block.
    b.shaperTable = z.shaperTable;
    const float fatness = vsKernelRelaxed(z.fatness);
    b.shaperOn = vsKernelShaperOn(z, fatness);
    b.up = rd.getPitchUpTable();
    b.down = rd.getPitchDownTable();
    vsKernelBlockPitch(v, rd, b.up, b.down, false);
    if (b.shaperOn) {
        b.shaperA = float(double(fatness) * 0.025);
        b.shaperC = 1.0f - fatness;
        b.shaperD = (1.0f - fatness) + 0.5f;
        b.shaperB = 0.5f * fatness;
    }
    if constexpr (Filter != VsKernelFilter::none) {
        b.depth = float(2.0 * double(vsKernelRelaxed(z.filterEnvAmount)) - 1.0);
        b.cutoffScale = float(rd.cutoffScale);
    }
    if constexpr (Filter == VsKernelFilter::vendor)
        b.stages = vendorFilterStageCount(b.channels);
    float pos = v.windowPosition;
    float& srcNoise = m.source(M::kSourceNoise);
    float& srcLfo1 = m.source(M::kSourceLfo1);
    float& srcLfo2 = m.source(M::kSourceLfo2);
    float& srcDcf = m.source(M::kSourceFilterEnvelope);
    float& srcDca = m.source(M::kSourceAmpEnvelope);
    float& srcStep = m.source(M::kSourceStepEnvelope);
    float& srcGlide = m.source(M::kSourceGlide);
    float& srcOutput = m.source(M::kSourceOutput);
    float& modVolume = m.target(M::kTargetVolume);
    float& modVolume2 = m.target(M::kTargetVolume2);
    float& modPitch = m.target(M::kTargetPitch);
    float& modPan = m.target(M::kTargetPan);
    srcDcf = 0.0f;
    srcDca = 1.0f;

    // The block's modulator runs.
    float* noiseRun = rd.getScratch(VstSamplerRenderData::kScratchNoise);
    float* lfo1Run = rd.getScratch(VstSamplerRenderData::kScratchLfo1);
    float* lfo2Run = rd.getScratch(VstSamplerRenderData::kScratchLfo2);
    float* stepRun = rd.getScratch(VstSamplerRenderData::kScratchStepEnvelope);
    float* dcfRun = (bits & kVoiceFilterEnvelope) ? rd.getScratch(VstSamplerRenderData::kScratchFilterEnvelope)
                                                   : rd.getScratch(VstSamplerRenderData::kScratchZeros);
    float* dcaRun = (bits & kVoiceAmpEnvelope) ? rd.getScratch(Defer ? ampScratch : VstSamplerRenderData::kScratchAmpEnvelope)
                                                : rd.getScratch(VstSamplerRenderData::kScratchOnes);
    const double renderRate = rd.renderRatio * rd.sampleRate;
    const double tempo = v.getTempo();
    if (usage & VstSample::kModNoise)
        v.noise.read(noiseRun, n);
    if (usage & VstSample::kModLfo1) {
        vsKernelLfo(v.lfo1, vsKernelRelaxed(z.lfo1Sync), vsKernelRelaxed(z.lfo1Frequency), 30.0, tempo, renderRate,
            rd.pitchRateFactor);
        v.lfo1.process(lfo1Run, n);
    }
    if (usage & VstSample::kModLfo2) {
        vsKernelLfo(v.lfo2, vsKernelRelaxed(z.lfo2Sync), vsKernelRelaxed(z.lfo2Frequency), 10.0, tempo, renderRate,
            rd.pitchRateFactor);
        v.lfo2.process(lfo2Run, n);
    }
    if (usage & VstSample::kModStepEnvelope)
        vsKernelEnvelopeRun(*v.stepEnvelope, tempo, renderRate, stepRun, n);
    // The short loop below reads the filter envelope's run at the block's
    // first and last frames only (a source no row and no filter reads).
    const bool sendsReady = vsKernelSendsReady(v);
    constexpr bool kPlainLayout = Layout == VsKernelLayout::mono && Filter == VsKernelFilter::none && Rows == 0;
    const bool plainLoop =
        kPlainLayout && (Defer || (!b.shaperOn && !sendsReady && v.glideStep == 0.0f && n > 0));
    if (bits & kVoiceFilterEnvelope) {
        if (plainLoop) {
            v.filterEnvelope->setTempo(tempo);
            v.filterEnvelope->setSampleRate(renderRate);
            v.filterEnvelope->processEvery(dcfRun, n, 0, n);
        } else {
            vsKernelEnvelopeRun(*v.filterEnvelope, tempo, renderRate, dcfRun, n);
        }
    }
    [[maybe_unused]] bool ampFlat = false;
    [[maybe_unused]] float ampValue = 1.0f;
    if (bits & kVoiceAmpEnvelope)
        ampFlat = vsKernelAmpRun(v, rd, bits, tempo, renderRate, dcaRun, n, true, Defer ? &ampValue : nullptr);

    // Gains and the amounts the rows read.
    const VsKernelGains gains = vsKernelBlockGains(v, z);
    b.ampLeft = gains.left;
    b.ampRight = gains.right;
    // Rows taken into the pitch refreshed their amounts with it.
    if (v.blockPitchRows == 0)
        vsKernelRefreshAmounts(v, z);

    vsKernelOutputs<Layout>(v, outputs, b.channels, b.out);
    b.sendLevels = z.sends;
    b.sends = sendsReady;
    b.quality = e.quality;

    // First block: sources from the runs, rows, the envelope's start, and
    // the gains start at their targets.
    if (bits & kVoiceFirstBlock) {
        v.voiceBits.fetch_and(~uint32_t(kVoiceFirstBlock), std::memory_order_acq_rel);
        bits &= ~uint32_t(kVoiceFirstBlock);
        if (usage & VstSample::kModNoise)
            srcNoise = noiseRun[0];
        srcLfo1 = (usage & VstSample::kModLfo1) ? lfo1Run[0] : 0.0f;
        srcLfo2 = (usage & VstSample::kModLfo2) ? lfo2Run[0] : 0.0f;
        if (bits & kVoiceFilterEnvelope)
            srcDcf = dcfRun[0];
        if (usage & VstSample::kModStepEnvelope)
            srcStep = stepRun[0];
        modVolume2 = 0.0f;
        modVolume = 0.0f;
        vsKernelFirstBlockRows(v, bits, dcaRun, n);
        modVolume += 1.0f;
        modVolume2 += 1.0f;
        const float ampMod = modVolume2 * modVolume;
        v.smoothGainLeft = float(double(ampMod * b.ampLeft) * (1.0 - double(modPan)));
        v.smoothGainRight = float(double(ampMod * b.ampRight) * (1.0 + double(modPan)));
        if constexpr (Filter != VsKernelFilter::none)
            v.peakCounter = 0;
        vsKernelFilterControls<Filter>(v, b, b.stages, true);
    }

    double peak = v.level;
    if constexpr (kPlainLayout) {
        if (plainLoop) {
            // Nothing in the loop writes the sources, targets or steps:
            // they hold for the block, and are left as the last sample
            // would leave them.
            modVolume2 = 0.0f;
            modVolume = 0.0f;
            modPitch = 0.0f;
            const float step = (usage & VstSample::kModPitch)
                                   ? vsKernelClampStep(octavesToRatio(v.basePitch + modPitch, b.up, b.down) * v.rateRatio)
                                   : v.positionStep;
            modVolume += 1.0f;
            modVolume2 += 1.0f;
            const float ampMod = modVolume2 * modVolume;
            const float targetLeft = float(double(ampMod * b.ampLeft) * (1.0 - double(modPan)));
            const float targetRight = float(double(ampMod * b.ampRight) * (1.0 + double(modPan)));
            const float* dca = (bits & kVoiceAmpEnvelope) && !ampFlat ? dcaRun : nullptr;
            const int32_t last = n - 1;
            if (usage & VstSample::kModNoise)
                srcNoise = noiseRun[last];
            srcLfo1 = (usage & VstSample::kModLfo1) ? lfo1Run[last] : 0.0f;
            srcLfo2 = (usage & VstSample::kModLfo2) ? lfo2Run[last] : 0.0f;
            if (bits & kVoiceFilterEnvelope)
                srcDcf = dcfRun[last];
            srcDca = dca ? dca[last] : ampValue;
            if (usage & VstSample::kModStepEnvelope)
                srcStep = stepRun[last];
            if constexpr (Defer) {
                defer->out[0] = b.out[0];
                defer->out[1] = b.out[1];
                defer->dca = dca;
                defer->dcaValue = ampValue;
                defer->step = step;
                defer->targetLeft = targetLeft;
                defer->targetRight = targetRight;
                defer->pos = pos;
                defer->peak = peak;
                defer->frames = n;
                defer->quality = b.quality;
                return;
            }
            float x;
            if (b.quality == 0)
                x = vsKernelPlainMonoLoop<0>(v, b, dca, n, step, targetLeft, targetRight, pos, peak);
            else if (b.quality == 2)
                x = vsKernelPlainMonoLoop<2>(v, b, dca, n, step, targetLeft, targetRight, pos, peak);
            else
                x = vsKernelPlainMonoLoop<1>(v, b, dca, n, step, targetLeft, targetRight, pos, peak);
            srcOutput = x;
            vsKernelEndBlock(v, pos, peak);
            return;
        }
    }
    const float guard = v.antiDenormal;
    for (int32_t j = 0; j < n; ++j) {
        if (pos >= b.refillAt) {
            advanceReadWindow(v, b.channels);
            pos -= b.refillAt;
        }
        // A step of exactly the window's length can round onto its end.
        int32_t i = int32_t(pos);
        if (i > VstSamplerVoice::kWindowLength - 1)
            i = VstSamplerVoice::kWindowLength - 1;

        if (usage & VstSample::kModNoise)
            srcNoise = noiseRun[j];
        srcLfo1 = (usage & VstSample::kModLfo1) ? lfo1Run[j] : 0.0f;
        srcLfo2 = (usage & VstSample::kModLfo2) ? lfo2Run[j] : 0.0f;
        if (bits & kVoiceFilterEnvelope)
            srcDcf = dcfRun[j];
        if (bits & kVoiceAmpEnvelope)
            srcDca = dcaRun[j];
        if (usage & VstSample::kModStepEnvelope)
            srcStep = stepRun[j];
        modVolume2 = 0.0f;
        modVolume = 0.0f;
        modPitch = 0.0f;
        vsKernelRowsSample<Rows>(m);
        if (v.glideStep != 0.0f) {
            if (srcGlide < v.glideDistance)
                srcGlide = srcGlide + v.glideStep;
            modPitch = modPitch + srcGlide * v.glideDirection;
        }
        modVolume += 1.0f;
        modVolume2 += 1.0f;
        const float ampMod = modVolume2 * modVolume;
        const float targetLeft = float(double(ampMod * b.ampLeft) * (1.0 - double(modPan)));
        const float targetRight = float(double(ampMod * b.ampRight) * (1.0 + double(modPan)));
        v.smoothGainLeft = smoothGain(targetLeft, v.smoothGainLeft, v.gainSlew);
        v.smoothGainRight = smoothGain(targetRight, v.smoothGainRight, v.gainSlew);
        const float gainLeft = v.smoothGainLeft * srcDca;
        const float gainRight = v.smoothGainRight * srcDca;
        // The filter follows its controls on every 33rd sample of the voice.
        if constexpr (Filter != VsKernelFilter::none) {
            const uint8_t c = v.peakCounter;
            v.peakCounter = uint8_t(c + 1);
            if (c > 31) {
                v.peakCounter = 0;
                vsKernelFilterControls<Filter>(v, b, b.stages, false);
            }
        }
        const float t = pos - float(i);

        if constexpr (Layout == VsKernelLayout::multi) {
            const int32_t channels = b.channels;
            const float* w = v.readWindow + i * channels;
            float x = 0.0f;
            for (int32_t c = 0; c < channels; ++c) {
                x = interpolateFrame(w + c, channels, t, b.quality, guard);
                if (b.shaperOn)
                    x = applyFatness(x, v.shaperState[c], b);
                x = vsKernelFilterSample<Filter>(v, c, b.stages, x);
                srcOutput = x;
                x = x * gainLeft;
                const double level = std::fabs(double(x));
                if (level > peak)
                    peak = level;
                b.out[c][j] += x;
                if (b.sends && c < 2)
                    vsKernelSend(v, b.sendLevels, c, j, x);
            }
        } else {
            float xl;
            float xr;
            if constexpr (Layout == VsKernelLayout::mono) {
                xl = interpolateFrame(v.readWindow + i, 1, t, b.quality, guard);
                if (b.shaperOn)
                    xl = applyFatness(xl, v.shaperState[0], b);
                xl = vsKernelFilterSample<Filter>(v, 0, b.stages, xl);
                xr = xl;
            } else {
                const float* w = v.readWindow + 2 * i;
                xl = interpolateFrame(w, 2, t, b.quality, guard);
                xr = interpolateFrame(w + 1, 2, t, b.quality, guard);
                if (b.shaperOn) {
                    xl = applyFatness(xl, v.shaperState[0], b);
                    xr = applyFatness(xr, v.shaperState[1], b);
                }
                if constexpr (Filter == VsKernelFilter::vendor) {
                    v.filterStages[0].processPair(&xl, &xr);
                } else {
                    xl = vsKernelFilterSample<Filter>(v, 0, b.stages, xl);
                    xr = vsKernelFilterSample<Filter>(v, 1, b.stages, xr);
                }
            }
            srcOutput = xl;
            const float left = xl * gainLeft;
            const float right = xr * gainRight;
            vsKernelAddTwo(b.out[0], b.out[1], j, left, right, peak);
            if (b.sends) {
                for (int32_t s = 0; s < 4; ++s) {
                    const float level = b.sendLevels[s];
                    v.sendOut[2 * s][j] += level * left;
                    v.sendOut[2 * s + 1][j] += level * right;
                }
            }
        }

        if (usage & VstSample::kModPitch)
            pos += vsKernelClampStep(octavesToRatio(v.basePitch + modPitch, b.up, b.down) * v.rateRatio);
        else
            pos += v.positionStep;
    }
    vsKernelEndBlock(v, pos, peak);
}

template <VsKernelLayout Layout, VsKernelFilter Filter, int32_t Rows>
void vsRenderKernel(VstSamplerVoice& v, float** outputs, int32_t frames)
{
    vsRenderKernelBlock<Layout, Filter, Rows>(v, outputs, frames);
}

template <VsKernelLayout Layout, VsKernelFilter Filter, size_t... R>
constexpr std::array<VsRenderKernel, sizeof...(R)> vsKernelFamily(std::index_sequence<R...>)
{
    return {{&vsRenderKernel<Layout, Filter, int32_t(R)>...}};
}


// The kernels voice start picks outside the table: Raw Play, the voice whose
// only row drives the volume, and the fast path for lightly modulated voices
// with the two-integrator filter, the 24 dB stage or the vendor stages. Each
// serves every channel count through three loops (one, two, more channels)
// and keeps `antiDenormal`'s sign from block to block: it negates the offset
// once more after the block.
#include "platform/sys/fpmode.h"
#include "sampler/kernels/vskernelframe.h"
#include "sampler/kernels/vskernelsmulti.h"
#include "sampler/kernels/vskernelsspecialshared.h"
#include "sampler/kernels/vskernelstages.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <array>
#include <atomic>
#include <limits>
#include <type_traits>
#include <utility>

using namespace vskernelsspecial;

namespace {

// The window frame of a position: the index wraps at the window's length,
// so no step can read past its 131 frames.
inline int32_t vsSpecialFrame(float pos)
{
    return vsKernelTruncIndex(pos) & (VstSamplerVoice::kWindowLength - 1);
}

// One frame of one or two channels to the buses, the sends (levels, when
// sending) and the peak.
inline void vsSpecialPair(VstSamplerVoice& v, float* const* out, int32_t j, float left, float right,
    const float* levels, double& peak)
{
    vsKernelAddTwo(out[0], out[1], j, left, right, peak);
    if (levels != nullptr) {
        vsKernelSend(v, levels, 0, j, left);
        vsKernelSend(v, levels, 1, j, right);
    }
}

// The matrix's sources and targets a fast block feeds and reads.
struct VsSpecialSlots
{
    using M = VsSpecialMatrix;
    explicit VsSpecialSlots(M& m)
        : srcLfo1(m.source(M::kSourceLfo1))
        , srcDcf(m.source(M::kSourceFilterEnvelope))
        , srcDca(m.source(M::kSourceAmpEnvelope))
        , srcStep(m.source(M::kSourceStepEnvelope))
        , srcOutput(m.source(M::kSourceOutput))
        , modVolume(m.target(M::kTargetVolume))
        , modVolume2(m.target(M::kTargetVolume2))
        , modPitch(m.target(M::kTargetPitch))
        , modPan(m.target(M::kTargetPan))
    {
    }
    float& srcLfo1;
    float& srcDcf;
    float& srcDca;
    float& srcStep;
    float& srcOutput;
    float& modVolume;
    float& modVolume2;
    float& modPitch;
    float& modPan;
};

// One channel's sample of a frame of more than two to its bus, the sends
// (only the first two channels send) and the peak.
inline void vsSpecialAddOne(VstSamplerVoice& v, float* const* out, int32_t c, int32_t j, float x, bool sends,
    const float* levels, double& peak)
{
    const double level = std::fabs(double(x));
    if (level > peak)
        peak = level;
    out[c][j] += x;
    if (sends && c < 2)
        vsKernelSend(v, levels, c, j, x);
}

inline void vsSpecialEndBlock(VstSamplerVoice& v, float pos, double peak)
{
    v.antiDenormal = -v.antiDenormal;
    vsKernelEndBlock(v, pos, peak);
}

// Raw Play and the single volume row: pitch per block, the amplitude
// envelope and the block gains, no filter. `Row` adds the row's volume factor.
template <VsKernelLayout Layout, bool Sends, bool Row>
void vsSpecialPlain(VstSamplerVoice& v, float** outputs, int32_t frames)
{
    VstSamplerVoiceEngine& e = *v.engine;
    const VstSamplerRenderData& rd = *e.render;
    VstSample& z = *v.zone;
    const int32_t n = frames > 0 ? frames : 0;
    uint32_t bits = v.bits();
    const int32_t channels = Layout == VsKernelLayout::mono ? 1 : (Layout == VsKernelLayout::stereo ? 2 : v.channels);
    float pos = v.windowPosition;
    const double tempo = v.getTempo();
    const double renderRate = rd.renderRatio * rd.sampleRate;

    float* dcaRun = (bits & kVoiceAmpEnvelope) ? rd.getScratch(VstSamplerRenderData::kScratchAmpEnvelope)
                                                : rd.getScratch(VstSamplerRenderData::kScratchOnes);
    if (bits & kVoiceAmpEnvelope)
        vsKernelAmpRun(v, rd, bits, tempo, renderRate, dcaRun, n, false);
    const VsKernelGains block = vsKernelBlockGains(v, z);
    if (bits & kVoiceFirstBlock) {
        v.voiceBits.fetch_and(~uint32_t(kVoiceFirstBlock), std::memory_order_acq_rel);
        v.smoothGainLeft = block.left;
        v.smoothGainRight = block.right;
    }
    if constexpr (Row)
        vsKernelRefreshAmounts(v, z);
    vsKernelBlockPitch(v, rd, rd.getPitchUpTable(), rd.getPitchDownTable(), true);

    float* out[VstSamplerVoice::kMaxChannels] = {};
    vsKernelOutputs<Layout>(v, outputs, channels, out);
    const bool sends = Sends && vsKernelSendsReady(v);
    const float* levels = z.sends;
    const int32_t quality = e.quality;
    const float guard = v.antiDenormal;
    const float step = v.positionStep;
    const VsSpecialSlots slots(v.mod);
    double peak = v.level;

    for (int32_t j = 0; j < n; ++j) {
        if (pos >= float(VstSamplerVoice::kWindowLength)) {
            advanceReadWindow(v, channels);
            pos -= float(VstSamplerVoice::kWindowLength);
        }
        const int32_t i = vsSpecialFrame(pos);
        const float env = dcaRun[j];
        float targetLeft = block.left;
        float targetRight = block.right;
        if constexpr (Row) {
            slots.srcDca = env;
            slots.modVolume2 = 0.0f;
            slots.modVolume = 0.0f;
            *v.mod.rowTarget[0] = vsKernelRowTerm(v.mod, 0);
            const float f = (1.0f + slots.modVolume2) * (1.0f + slots.modVolume);
            targetLeft = f * block.left;
            targetRight = f * block.right;
        }
        v.smoothGainLeft = smoothGain(targetLeft, v.smoothGainLeft, v.gainSlew);
        const float gainLeft = v.smoothGainLeft * env;
        const float t = pos - float(vsKernelTruncIndex(pos));

        if constexpr (Layout == VsKernelLayout::multi) {
            const float* w = v.readWindow + i * channels;
            for (int32_t c = 0; c < channels; ++c)
                vsSpecialAddOne(v, out, c, j, interpolateFrame(w + c, channels, t, quality, guard) * gainLeft,
                    sends, levels, peak);
        } else {
            v.smoothGainRight = smoothGain(targetRight, v.smoothGainRight, v.gainSlew);
            const float gainRight = v.smoothGainRight * env;
            float xl;
            float xr;
            if constexpr (Layout == VsKernelLayout::mono) {
                xl = interpolateFrame(v.readWindow + i, 1, t, quality, guard);
                xr = xl;
            } else {
                const float* w = v.readWindow + 2 * i;
                xl = interpolateFrame(w, 2, t, quality, guard);
                xr = interpolateFrame(w + 1, 2, t, quality, guard);
            }
            vsSpecialPair(v, out, j, xl * gainLeft, xr * gainRight, sends ? levels : nullptr, peak);
        }
        pos += step;
    }
    vsSpecialEndBlock(v, pos, peak);
}

// filter on its low tap: the filter's state, the gains, the peak and the
// refresh counter live in registers for the block and are written back
// once; the interpolation is chosen by the template. Without rows the
// sources and gain targets are block constants. The caller has checked
// that the position starts inside twice the window, so each sample's frame
// needs no range test.
template <VsKernelLayout Layout, int32_t Rows, bool Sends, int32_t Quality>
void vsSpecialFastLoop(VstSamplerVoice& v, const VsSpecialFastBlock& k, float& position, double& level)
{
    constexpr int32_t kLength = VstSamplerVoice::kWindowLength;
    constexpr bool kStereo = Layout == VsKernelLayout::stereo;
    const VsSpecialSlots slots(v.mod);
    const int32_t n = k.frames;
    const bool dcf = (k.bits & kVoiceFilterEnvelope) != 0;
    const bool dca = (k.bits & kVoiceAmpEnvelope) != 0;
    const bool pitchRows = (v.modUsage & VstSample::kModPitch) != 0;
    const float slew = v.gainSlew;
    const float guard = k.guard;
    // Without rows a pitch target holds still: its step is the same each sample.
    const float stepFixed =
        Rows == 0 && pitchRows
            ? vsKernelClampStep(octavesToRatio(v.basePitch + slots.modPitch, k.up, k.down) * v.rateRatio)
            : v.positionStep;
    float* const outLeft = k.out[0];
    float* const outRight = k.out[1];
    const float* window = v.readWindow;

    float pos = position;
    float gainL = v.smoothGainLeft;
    float gainR = v.smoothGainRight;
    uint8_t counter = v.peakCounter;
    float frequency = v.filterFrequency;
    float damping = v.filterDamping;
    float notch0 = v.svf[0].notch, high0 = v.svf[0].high, band0 = v.svf[0].band, low0 = v.svf[0].low;
    float notch1 = v.svf[1].notch, high1 = v.svf[1].high, band1 = v.svf[1].band, low1 = v.svf[1].low;
    float dcfNow = slots.srcDcf;
    float dcaNow = slots.srcDca;
    float lastLeft = slots.srcOutput;
    float peak = 0.0f;

    // Without rows nothing changes the gain targets within the block.
    const float panNow = slots.modPan;
    const float fixedLeft = float(double(1.0f * k.gains.left) * (1.0 - double(panNow)));
    const float fixedRight = float(double(1.0f * k.gains.right) * (1.0 + double(panNow)));

    for (int32_t j = 0; j < n; ++j) {
        if (pos >= float(kLength)) {
            advanceReadWindow(v, kStereo ? 2 : 1);
            window = v.readWindow;
            pos -= float(kLength);
        }
        // Without rows the filter envelope is read only where the filter
        // follows it and at the end.
        if (Rows > 0 && dcf)
            dcfNow = k.dcfRun[j];
        if (dca)
            dcaNow = k.dcaRun[j];
        float targetLeft = fixedLeft;
        float targetRight = fixedRight;
        if constexpr (Rows > 0) {
            slots.srcDcf = dcfNow;
            slots.srcDca = dcaNow;
            slots.modVolume2 = 0.0f;
            slots.modVolume = 0.0f;
            slots.srcLfo1 = k.lfo1 ? k.lfo1Run[j] : 0.0f;
            if (k.step)
                slots.srcStep = k.stepRun[j];
            vsKernelRowsSample<Rows>(v.mod);
            const float f = (slots.modVolume + 1.0f) * (slots.modVolume2 + 1.0f);
            const double pan = double(slots.modPan);
            targetLeft = float(double(f * k.gains.left) * (1.0 - pan));
            targetRight = float(double(f * k.gains.right) * (1.0 + pan));
        }
        gainL = smoothGain(targetLeft, gainL, slew);
        const float gainLeft = gainL * dcaNow;
        const int32_t whole = int32_t(pos);
        const int32_t i = whole & (kLength - 1);
        const float t = pos - float(whole);
        const uint8_t c = counter;
        counter = uint8_t(c + 1);
        if (c > 31) {
            counter = 0;
            if constexpr (Rows == 0) {
                if (dcf)
                    dcfNow = k.dcfRun[j];
                slots.srcDcf = dcfNow;
            }
            vsKernelTwoPoleControls(v, k.depth, k.cutoffScale);
            frequency = v.filterFrequency;
            damping = v.filterDamping;
        }
        float xl;
        float xr;
        if constexpr (kStereo) {
            xl = vsKernelInterpolate<Quality>(window + 2 * i, 2, t, guard);
            xr = vsKernelInterpolate<Quality>(window + 2 * i + 1, 2, t, guard);
        } else {
            xl = vsKernelInterpolate<Quality>(window + i, 1, t, guard);
        }
        notch0 = xl - band0;
        high0 = notch0 * damping - low0;
        band0 = band0 + high0 * frequency;
        low0 = low0 + band0 * frequency;
        xl = low0;
        if constexpr (kStereo) {
            notch1 = xr - band1;
            high1 = notch1 * damping - low1;
            band1 = band1 + high1 * frequency;
            low1 = low1 + band1 * frequency;
            xr = low1;
        } else {
            xr = xl;
        }
        lastLeft = xl;
        if constexpr (Rows > 0)
            slots.srcOutput = xl;
        gainR = smoothGain(targetRight, gainR, slew);
        const float gainRight = gainR * dcaNow;
        const float left = xl * gainLeft;
        const float right = xr * gainRight;
        vsKernelAddTwo(outLeft, outRight, j, left, right, peak);
        if (Sends && k.sends) {
            vsKernelSend(v, k.levels, 0, j, left);
            vsKernelSend(v, k.levels, 1, j, right);
        }
        if (Rows > 0 && pitchRows)
            pos += vsKernelClampStep(octavesToRatio(v.basePitch + slots.modPitch, k.up, k.down) * v.rateRatio);
        else
            pos += stepFixed;
    }

    if (n > 0) {
        if (Rows == 0 && dcf)
            dcfNow = k.dcfRun[n - 1];
        slots.srcDcf = dcfNow;
        slots.srcDca = dcaNow;
        slots.srcOutput = lastLeft;
        if constexpr (Rows == 0) {
            slots.modVolume2 = 0.0f;
            slots.modVolume = 0.0f;
        }
    }
    v.smoothGainLeft = gainL;
    v.smoothGainRight = gainR;
    v.peakCounter = counter;
    v.svf[0] = {notch0, high0, band0, low0};
    if constexpr (kStereo)
        v.svf[1] = {notch1, high1, band1, low1};
    position = pos;
    // Every magnitude is a float, so the largest compares the same in float.
    if (double(peak) > level)
        level = double(peak);
}

template <int32_t Quality, bool Steady>
void vsSpecialFastMono(VstSamplerVoice& v, const VsSpecialFastBlock& k, float& position, double& level)
{
    VsSpecialMonoVoice<Quality, Steady> a(v, k, position);
    const int32_t n = k.frames;
    int32_t j = 0;
    while (j < n) {
        a.refill();
        if (a.fits(j, n)) {
            a.group(j);
            j += 4;
        } else {
            a.single(j);
            ++j;
        }
    }
    a.finish(n, position, level);
}

// Two voices through the loop above side by side, sample for sample: their
// filters run in the lanes of one vector (lanes 0 and 1, copied to 2 and 3),
// each lane the same sums as the sample loop, so the two chains cost the
// time of one. Each sample of the first voice goes to the outputs before the
// second's, as when they render one after the other.
template <int32_t Quality, bool SteadyA, bool SteadyB>
void vsSpecialFastMonoPair(VstSamplerVoice& va, const VsSpecialFastBlock& ka, float& positionA, double& levelA,
    VstSamplerVoice& vb, const VsSpecialFastBlock& kb, float& positionB, double& levelB)
{
    VsSpecialMonoVoice<Quality, SteadyA> a(va, ka, positionA);
    VsSpecialMonoVoice<Quality, SteadyB> b(vb, kb, positionB);
    auto both = [](float x, float y) __attribute__((always_inline)) { return VsStageFloat4 {x, y, x, y}; };
    VsStageFloat4 notch = both(a.notch, b.notch);
    VsStageFloat4 high = both(a.high, b.high);
    VsStageFloat4 band = both(a.band, b.band);
    VsStageFloat4 low = both(a.low, b.low);
    VsStageFloat4 damping = both(a.damping, b.damping);
    VsStageFloat4 frequency = both(a.frequency, b.frequency);
    auto toLanes = [&]() __attribute__((always_inline)) {
        a.notch = notch[0], a.high = high[0], a.band = band[0], a.low = low[0];
        b.notch = notch[1], b.high = high[1], b.band = band[1], b.low = low[1];
    };
    auto step = [&](int32_t j, VsStageFloat4 x, auto ticks) __attribute__((always_inline)) {
        if constexpr (decltype(ticks)::value) {
            const bool followA = a.tick(j);
            const bool followB = b.tick(j);
            if (followA || followB) {
                damping = both(a.damping, b.damping);
                frequency = both(a.frequency, b.frequency);
            }
        }
        vsSpecialTwoPoleStep<true>(x, damping, frequency, notch, high, band, low);
        return low;
    };
    const int32_t n = ka.frames;
    int32_t j = 0;
    for (; j + 4 <= n; j += 4) {
        const VsStageFloat4 xa = a.input4();
        const VsStageFloat4 xb = b.input4();
        const VsStageFloat4 x01 = __builtin_shufflevector(xa, xb, 0, 4, 1, 5);
        const VsStageFloat4 x23 = __builtin_shufflevector(xa, xb, 2, 6, 3, 7);
        const VsStageFloat4 i0 = __builtin_shufflevector(x01, x01, 0, 1, 0, 1);
        const VsStageFloat4 i1 = __builtin_shufflevector(x01, x01, 2, 3, 2, 3);
        const VsStageFloat4 i2 = __builtin_shufflevector(x23, x23, 0, 1, 0, 1);
        const VsStageFloat4 i3 = __builtin_shufflevector(x23, x23, 2, 3, 2, 3);
        VsStageFloat4 s0;
        VsStageFloat4 s1;
        VsStageFloat4 s2;
        VsStageFloat4 s3;
        if (a.steadyFilter() && b.steadyFilter()) {
            s0 = step(j, i0, std::false_type());
            s1 = step(j + 1, i1, std::false_type());
            s2 = step(j + 2, i2, std::false_type());
            s3 = step(j + 3, i3, std::false_type());
            a.counter = uint8_t(a.counter + 4);
            b.counter = uint8_t(b.counter + 4);
        } else {
            s0 = step(j, i0, std::true_type());
            s1 = step(j + 1, i1, std::true_type());
            s2 = step(j + 2, i2, std::true_type());
            s3 = step(j + 3, i3, std::true_type());
        }
        const VsStageFloat4 s01 = __builtin_shufflevector(s0, s1, 0, 4, 1, 5);
        const VsStageFloat4 s23 = __builtin_shufflevector(s2, s3, 0, 4, 1, 5);
        a.mix4(j, __builtin_shufflevector(s01, s23, 0, 1, 4, 5));
        b.mix4(j, __builtin_shufflevector(s01, s23, 2, 3, 6, 7));
    }
    toLanes();
    for (; j < n; ++j) {
        a.refill();
        a.fits(j, n);
        a.single(j);
        b.refill();
        b.fits(j, n);
        b.single(j);
    }
    a.finish(n, positionA, levelA);
    b.finish(n, positionB, levelB);
}

namespace portable {
#include "sampler/kernels/vskernelsgrouploop.h"
} // namespace portable

// Settled gains stay settled: their targets hold still for the block.
inline bool vsSpecialSteady(const VstSamplerVoice& v, const VsSpecialFastBlock& k)
{
    return v.smoothGainLeft == k.targetLeft && v.smoothGainRight == k.targetRight;
}

template <VsKernelLayout Layout, int32_t Rows, bool Sends>
void vsSpecialFastLoopFor(VstSamplerVoice& v, const VsSpecialFastBlock& k, int32_t quality, float& position,
    double& level)
{
    if constexpr (Layout == VsKernelLayout::mono && Rows == 0) {
        if (!k.sends) {
            const bool steady = vsSpecialSteady(v, k);
            if (quality == 0)
                steady ? vsSpecialFastMono<0, true>(v, k, position, level)
                       : vsSpecialFastMono<0, false>(v, k, position, level);
            else if (quality == 2)
                steady ? vsSpecialFastMono<2, true>(v, k, position, level)
                       : vsSpecialFastMono<2, false>(v, k, position, level);
            else
                steady ? vsSpecialFastMono<1, true>(v, k, position, level)
                       : vsSpecialFastMono<1, false>(v, k, position, level);
            return;
        }
    }
    if (quality == 0)
        vsSpecialFastLoop<Layout, Rows, Sends, 0>(v, k, position, level);
    else if (quality == 2)
        vsSpecialFastLoop<Layout, Rows, Sends, 2>(v, k, position, level);
    else
        vsSpecialFastLoop<Layout, Rows, Sends, 1>(v, k, position, level);
}

// The fast path: up to two rows, LFO 1, the step envelope, both envelope
// players and one filter; no noise, LFO 2, shaper or glide.
// Whether a voice's fast 12 dB block takes the one-channel register loop:
// one channel, no rows, the low tap (read once: `lowTap` is what the block
// then uses), the position inside twice the window.
inline bool vsSpecialMonoLoopTakes(const VstSamplerVoice& v, bool lowTap)
{
    return v.channels == 1 && v.rowCount == 0 && lowTap && v.windowPosition >= 0.0f &&
           v.windowPosition < float(2 * VstSamplerVoice::kWindowLength);
}

// Scratch runs of the second voice of a pair.
struct VsSpecialScratch
{
    int32_t filterEnvelope = VstSamplerRenderData::kScratchFilterEnvelope;
    int32_t ampEnvelope = VstSamplerRenderData::kScratchAmpEnvelope;
};

// Defer: the caller has checked vsSpecialMonoLoopTakes; the block is set up
// in `defer` and handed back instead of played.
template <VsKernelLayout Layout, VsKernelFilter Filter, int32_t Rows, bool Sends, bool Defer = false>
void vsSpecialFast(VstSamplerVoice& v, float** outputs, int32_t frames, VsSpecialScratch scratch = {},
    VsSpecialDeferred* defer = nullptr)
{
    static_assert(
        !Defer || (Layout == VsKernelLayout::mono && Filter == VsKernelFilter::twoPole && Rows == 0 && !Sends));
    VstSamplerVoiceEngine& e = *v.engine;
    const VstSamplerRenderData& rd = *e.render;
    VstSample& z = *v.zone;
    const int32_t n = frames > 0 ? frames : 0;
    uint32_t bits = v.bits();
    const uint32_t usage = v.modUsage;
    const int32_t channels = Layout == VsKernelLayout::mono ? 1 : (Layout == VsKernelLayout::stereo ? 2 : v.channels);
    float pos = v.windowPosition;
    // The pitch first: its calls then keep few values waiting.
    const float* up = rd.getPitchUpTable();
    const float* down = rd.getPitchDownTable();
    vsKernelBlockPitch(v, rd, up, down, false);
    const double tempo = v.getTempo();
    const double renderRate = rd.renderRatio * rd.sampleRate;
    const VsSpecialSlots slots(v.mod);

    // Envelopes.
    float* dcfRun = rd.getScratch(scratch.filterEnvelope);
    bool dcfFlat = false;
    float dcfValue = 0.0f;
    int32_t dcfFirst = 0;
    float* dcaRun = rd.getScratch(scratch.ampEnvelope);
    if (bits & kVoiceFilterEnvelope) {
        if constexpr (Rows == 0) {
            // Without rows the filter follows its envelope on every 33rd
            // sample only (the first block restarts the count), and the
            // first and last samples give the source's value.
            v.filterEnvelope->setTempo(tempo);
            v.filterEnvelope->setSampleRate(renderRate);
            const int32_t first = (bits & kVoiceFirstBlock) ? 32 : 32 - int32_t(v.peakCounter);
            // A deferred block may leave a flat envelope's grid unwritten.
            dcfFirst = std::max(first, 0);
            dcfFlat = Defer && !(bits & kVoiceFirstBlock) && v.filterEnvelope->processFlat(dcfValue, n);
            if (!dcfFlat)
                v.filterEnvelope->processEvery(dcfRun, n, first, 33);
        } else {
            vsKernelEnvelopeRun(*v.filterEnvelope, tempo, renderRate, dcfRun, n);
        }
    }
    // A deferred block may leave a flat amplitude unwritten.
    bool ampFlat = false;
    float ampValue = 0.0f;
    if (bits & kVoiceAmpEnvelope)
        ampFlat = vsKernelAmpRun(v, rd, bits, tempo, renderRate, dcaRun, n, true, Defer ? &ampValue : nullptr);
    const VsKernelGains block = vsKernelBlockGains(v, z);

    // The row sources, only when there are rows to read them.
    float* lfo1Run = Rows > 0 ? rd.getScratch(VstSamplerRenderData::kScratchLfo1) : nullptr;
    float* stepRun = Rows > 0 ? rd.getScratch(VstSamplerRenderData::kScratchStepEnvelope) : nullptr;
    const bool lfo1 = Rows > 0 && (usage & VstSample::kModLfo1);
    const bool step = Rows > 0 && (usage & VstSample::kModStepEnvelope);
    if constexpr (Rows > 0) {
        vsKernelRefreshAmounts(v, z);
        if (lfo1) {
            vsKernelLfo(v.lfo1, vsKernelRelaxed(z.lfo1Sync), vsKernelRelaxed(z.lfo1Frequency), 30.0, tempo, renderRate,
                rd.pitchRateFactor);
            v.lfo1.process(lfo1Run, n);
        }
        if (step)
            vsKernelEnvelopeRun(*v.stepEnvelope, tempo, renderRate, stepRun, n);
    }

    float* out[VstSamplerVoice::kMaxChannels] = {};
    vsKernelOutputs<Layout>(v, outputs, channels, out);
    VsKernelBlock b;
    b.depth = float(2.0 * double(vsKernelRelaxed(z.filterEnvAmount)) - 1.0);
    b.cutoffScale = float(rd.cutoffScale);
    const int32_t stages = Filter == VsKernelFilter::vendor ? vendorFilterStageCount(channels) : 0;

    if (bits & kVoiceFirstBlock) {
        v.voiceBits.fetch_and(~uint32_t(kVoiceFirstBlock), std::memory_order_acq_rel);
        bits &= ~uint32_t(kVoiceFirstBlock);
        slots.srcLfo1 = lfo1 ? lfo1Run[0] : 0.0f;
        if (bits & kVoiceFilterEnvelope)
            slots.srcDcf = dcfRun[0];
        if (step)
            slots.srcStep = stepRun[0];
        slots.modVolume2 = 0.0f;
        slots.modVolume = 0.0f;
        vsKernelFirstBlockRows(v, bits, dcaRun, n);
        const float f = (slots.modVolume + 1.0f) * (slots.modVolume2 + 1.0f);
        v.smoothGainLeft = float(double(f * block.left) * (1.0 - double(slots.modPan)));
        v.smoothGainRight = float(double(f * block.right) * (1.0 + double(slots.modPan)));
        v.peakCounter = 0;
        vsKernelFilterControls<Filter>(v, b, stages, true);
    }

    const bool sends = Sends && vsKernelSendsReady(v);
    const float* levels = z.sends;
    const int32_t quality = e.quality;
    const float guard = v.antiDenormal;
    double peak = v.level;

    // One or two channels on the two-integrator filter's low tap, from a
    // position inside twice the window: the register loop (a deferred
    // block's caller has checked).
    if constexpr (Filter == VsKernelFilter::twoPole && Layout != VsKernelLayout::multi) {
        const bool lowTaps = Defer ||
                             (v.filterTap[0].load(std::memory_order_relaxed) == VstSamplerVoice::kTapLow &&
                                 (Layout == VsKernelLayout::mono ||
                                     v.filterTap[1].load(std::memory_order_relaxed) == VstSamplerVoice::kTapLow));
        if (Defer || (lowTaps && pos >= 0.0f && pos < float(2 * VstSamplerVoice::kWindowLength))) {
            // Every field, in the order of the block's declaration.
            auto setUp = [&](VsSpecialFastBlock& k) {
                k.depth = b.depth;
                k.cutoffScale = b.cutoffScale;
                k.gains = block;
                if constexpr (Rows == 0) {
                    const double pan = double(slots.modPan);
                    k.targetLeft = float(double(1.0f * block.left) * (1.0 - pan));
                    k.targetRight = float(double(1.0f * block.right) * (1.0 + pan));
                } else {
                    k.targetLeft = k.targetRight = 0.0f;
                }
                k.out[0] = out[0];
                k.out[1] = out[1];
                k.dcfRun = dcfRun;
                k.dcaRun = dcaRun;
                k.lfo1Run = lfo1Run;
                k.stepRun = stepRun;
                k.up = up;
                k.down = down;
                k.levels = levels;
                k.bits = bits;
                k.frames = n;
                k.guard = guard;
                k.lfo1 = lfo1;
                k.step = step;
                k.sends = sends;
                k.dcaFlat = ampFlat;
                k.dcaValue = ampValue;
                if constexpr (Layout == VsKernelLayout::mono && Rows == 0) {
                    // The one-channel loop reads the amplitude from its run
                    // always: without the envelope the run holds the source's
                    // value, which the sample loop would hold all block.
                    if (!sends && !(bits & kVoiceAmpEnvelope)) {
                        k.dcaFlat = true;
                        k.dcaValue = slots.srcDca;
                        k.bits |= kVoiceAmpEnvelope;
                    }
                }
                k.dcfFlat = dcfFlat;
                k.dcfValue = dcfValue;
                k.dcfFirst = dcfFirst;
            };
            if constexpr (Defer) {
                setUp(defer->k);
                defer->pos = pos;
                defer->peak = peak;
                defer->quality = quality;
                defer->steady = vsSpecialSteady(v, defer->k);
                return;
            }
            VsSpecialFastBlock k;
            setUp(k);
            vsSpecialWriteRun(k);
            vsSpecialWriteGrid(k);
            vsSpecialFastLoopFor<Layout, Rows, Sends>(v, k, quality, pos, peak);
            vsSpecialEndBlock(v, pos, peak);
            return;
        }
    }
    if (ampFlat)
        std::fill(dcaRun, dcaRun + n, ampValue);
    if (dcfFlat) {
        VsSpecialFastBlock grid {};
        grid.dcfRun = dcfRun;
        grid.frames = n;
        grid.dcfFlat = true;
        grid.dcfValue = dcfValue;
        grid.dcfFirst = dcfFirst;
        vsSpecialWriteGrid(grid);
    }

    for (int32_t j = 0; j < n; ++j) {
        if (pos >= float(VstSamplerVoice::kWindowLength)) {
            advanceReadWindow(v, channels);
            pos -= float(VstSamplerVoice::kWindowLength);
        }
        if (bits & kVoiceFilterEnvelope)
            slots.srcDcf = dcfRun[j];
        if (bits & kVoiceAmpEnvelope)
            slots.srcDca = dcaRun[j];
        slots.modVolume2 = 0.0f;
        slots.modVolume = 0.0f;
        if constexpr (Rows > 0) {
            slots.srcLfo1 = lfo1 ? lfo1Run[j] : 0.0f;
            if (step)
                slots.srcStep = stepRun[j];
            vsKernelRowsSample<Rows>(v.mod);
        }
        const float f = (slots.modVolume + 1.0f) * (slots.modVolume2 + 1.0f);
        const float targetLeft = float(double(f * block.left) * (1.0 - double(slots.modPan)));
        v.smoothGainLeft = smoothGain(targetLeft, v.smoothGainLeft, v.gainSlew);
        const float gainLeft = v.smoothGainLeft * slots.srcDca;
        const int32_t i = vsSpecialFrame(pos);
        const float t = pos - float(vsKernelTruncIndex(pos));
        const uint8_t counter = v.peakCounter;
        v.peakCounter = uint8_t(counter + 1);
        if (counter > 31) {
            v.peakCounter = 0;
            vsKernelFilterControls<Filter>(v, b, stages, false);
        }

        if constexpr (Layout == VsKernelLayout::multi) {
            const float* w = v.readWindow + i * channels;
            for (int32_t c = 0; c < channels; ++c)
                vsSpecialAddOne(v, out, c, j,
                    vsKernelFilterSample<Filter>(v, c, stages, interpolateFrame(w + c, channels, t, quality, guard)) *
                        gainLeft,
                    sends, levels, peak);
        } else {
            const float targetRight = float(double(f * block.right) * (1.0 + double(slots.modPan)));
            v.smoothGainRight = smoothGain(targetRight, v.smoothGainRight, v.gainSlew);
            const float gainRight = v.smoothGainRight * slots.srcDca;
            float xl;
            float xr;
            if constexpr (Layout == VsKernelLayout::mono) {
                xl = vsKernelFilterSample<Filter>(v, 0, stages, interpolateFrame(v.readWindow + i, 1, t, quality, guard));
                xr = xl;
            } else {
                const float* w = v.readWindow + 2 * i;
                xl = interpolateFrame(w, 2, t, quality, guard);
                xr = interpolateFrame(w + 1, 2, t, quality, guard);
                if constexpr (Filter == VsKernelFilter::vendor) {
                    v.filterStages[0].processPair(&xl, &xr);
                } else {
                    xl = vsKernelFilterSample<Filter>(v, 0, stages, xl);
                    xr = vsKernelFilterSample<Filter>(v, 1, stages, xr);
                }
            }
            slots.srcOutput = xl;
            vsSpecialPair(v, out, j, xl * gainLeft, xr * gainRight, sends ? levels : nullptr, peak);
        }
        if (usage & VstSample::kModPitch)
            pos += vsKernelClampStep(octavesToRatio(v.basePitch + slots.modPitch, up, down) * v.rateRatio);
        else
            pos += v.positionStep;
    }
    vsSpecialEndBlock(v, pos, peak);
}

// The kernel built for the voice's layout of channels: play takes the
// layout as a type (std::integral_constant).
template <class Play>
void vsSpecialForLayout(const VstSamplerVoice& v, const Play& play)
{
    if (v.channels == 1)
        play(std::integral_constant<VsKernelLayout, VsKernelLayout::mono>());
    else if (v.channels == 2)
        play(std::integral_constant<VsKernelLayout, VsKernelLayout::stereo>());
    else
        play(std::integral_constant<VsKernelLayout, VsKernelLayout::multi>());
}

template <bool Sends, bool Row>
void vsSpecialPlainFor(VstSamplerVoice& v, float** outputs, int32_t frames)
{
    vsSpecialForLayout(
        v, [&](auto layout) { vsSpecialPlain<decltype(layout)::value, Sends, Row>(v, outputs, frames); });
}

template <VsKernelLayout Layout, VsKernelFilter Filter, bool Sends>
void vsSpecialFastRows(VstSamplerVoice& v, float** outputs, int32_t frames)
{
    // The choice admits at most two rows; a larger count plays its first two.
    if (v.rowCount == 0)
        vsSpecialFast<Layout, Filter, 0, Sends>(v, outputs, frames);
    else if (v.rowCount == 1)
        vsSpecialFast<Layout, Filter, 1, Sends>(v, outputs, frames);
    else
        vsSpecialFast<Layout, Filter, 2, Sends>(v, outputs, frames);
}

template <VsKernelFilter Filter, bool Sends>
void vsSpecialFastFor(VstSamplerVoice& v, float** outputs, int32_t frames)
{
    vsSpecialForLayout(
        v, [&](auto layout) { vsSpecialFastRows<decltype(layout)::value, Filter, Sends>(v, outputs, frames); });
}

} // namespace

void renderRawPlay(VstSamplerVoice& v, float** outputs, int32_t frames)
{
    vsSpecialPlainFor<false, false>(v, outputs, frames);
}

void renderRawPlaySends(VstSamplerVoice& v, float** outputs, int32_t frames)
{
    vsSpecialPlainFor<true, false>(v, outputs, frames);
}

void renderSingleModRow(VstSamplerVoice& v, float** outputs, int32_t frames)
{
    vsSpecialPlainFor<false, true>(v, outputs, frames);
}

void renderSingleModRowSends(VstSamplerVoice& v, float** outputs, int32_t frames)
{
    vsSpecialPlainFor<true, true>(v, outputs, frames);
}

void renderFast12dB(VstSamplerVoice& v, float** outputs, int32_t frames)
{
    vsSpecialFastFor<VsKernelFilter::twoPole, false>(v, outputs, frames);
}

namespace {

template <int32_t Quality>
void vsSpecialPairFor(VstSamplerVoice& a, VsSpecialDeferred& da, VstSamplerVoice& b, VsSpecialDeferred& db)
{
    if (da.steady && db.steady)
        vsSpecialFastMonoPair<Quality, true, true>(a, da.k, da.pos, da.peak, b, db.k, db.pos, db.peak);
    else if (da.steady)
        vsSpecialFastMonoPair<Quality, true, false>(a, da.k, da.pos, da.peak, b, db.k, db.pos, db.peak);
    else if (db.steady)
        vsSpecialFastMonoPair<Quality, false, true>(a, da.k, da.pos, da.peak, b, db.k, db.pos, db.peak);
    else
        vsSpecialFastMonoPair<Quality, false, false>(a, da.k, da.pos, da.peak, b, db.k, db.pos, db.peak);
}

// The envelope runs of each voice of a group (the first voice's are the
// single kernel's).
constexpr VsSpecialScratch kVsSpecialGroupRuns[8] = {{},
    {VstSamplerRenderData::kScratchPairFilterEnvelope, VstSamplerRenderData::kScratchPairAmpEnvelope},
    {VstSamplerRenderData::kScratchThirdFilterEnvelope, VstSamplerRenderData::kScratchThirdAmpEnvelope},
    {VstSamplerRenderData::kScratchFourthFilterEnvelope, VstSamplerRenderData::kScratchFourthAmpEnvelope},
    {VstSamplerRenderData::kScratchFifthFilterEnvelope, VstSamplerRenderData::kScratchFifthAmpEnvelope},
    {VstSamplerRenderData::kScratchSixthFilterEnvelope, VstSamplerRenderData::kScratchSixthAmpEnvelope},
    {VstSamplerRenderData::kScratchSeventhFilterEnvelope, VstSamplerRenderData::kScratchSeventhAmpEnvelope},
    {VstSamplerRenderData::kScratchEighthFilterEnvelope, VstSamplerRenderData::kScratchEighthAmpEnvelope}};

std::atomic<bool> vsSpecialWideAllowed {true};

// The lanes from `real` on are empty (copies of the last voice).
// The empty lanes of a group copy its last voice, their amplitude a run of
// zeros.
inline void vsSpecialFillEmptyLanes(VstSamplerVoice** voices, VsSpecialDeferred* d, int32_t real, int32_t count, bool flat)
{
    for (int32_t i = real; i < count; ++i) {
        voices[i] = voices[real - 1];
        d[i] = d[real - 1];
        if (!flat) {
            d[i].k.dcaRun = voices[i]->engine->render->getScratch(VstSamplerRenderData::kScratchZeros);
            d[i].k.dcaFlat = false;
        }
    }
}

template <int32_t Count, int32_t Quality, bool Filtered = true>
void vsSpecialGroupAt(VstSamplerVoice* const* voices, VsSpecialDeferred* d, bool steady, bool flat, int32_t real)
{
    if constexpr (!Filtered) {
        // The caller plays groups whose gains hold still only.
        if constexpr (Count == 8)
            flat ? vsSpecialWideLanes<Quality, true, false>(voices, d, real)
                 : vsSpecialWideLanes<Quality, false, false>(voices, d, real);
        else if (platform::sys::wideVectorsAvailable() && vsSpecialWideAllowed.load(std::memory_order_relaxed))
            flat ? vsSpecialWideLanes4<Quality, true>(voices, d, real)
                 : vsSpecialWideLanes4<Quality, false>(voices, d, real);
        else
            flat ? portable::vsSpecialFastMonoLanes<VsSpecialLanes4, Quality, true, false>(voices, d, real)
                 : portable::vsSpecialFastMonoLanes<VsSpecialLanes4, Quality, false, false>(voices, d, real);
        return;
    }
    if (!steady) {
        int32_t i = 0;
        for (; i + 1 < real; i += 2)
            vsSpecialPairFor<Quality>(*voices[i], d[i], *voices[i + 1], d[i + 1]);
        if (i < real)
            d[i].steady ? vsSpecialFastMono<Quality, true>(*voices[i], d[i].k, d[i].pos, d[i].peak)
                        : vsSpecialFastMono<Quality, false>(*voices[i], d[i].k, d[i].pos, d[i].peak);
    } else if constexpr (Count == 8) {
        flat ? vsSpecialWideLanes<Quality, true, true>(voices, d, real)
             : vsSpecialWideLanes<Quality, false, true>(voices, d, real);
    } else {
        flat ? portable::vsSpecialFastMonoLanes<VsSpecialLanes4, Quality, true, true>(voices, d, real)
             : portable::vsSpecialFastMonoLanes<VsSpecialLanes4, Quality, false, true>(voices, d, real);
    }
}

// Count (4 or 8) lanes through the grouped loop, the first `real` of them
// voices (the rest empty), if each takes the one-channel register loop
// (and, for eight, the processor runs it); false leaves them unplayed.
template <int32_t Count>
bool vsSpecialGroup(VstSamplerVoice* const* given, float** const* outputs, int32_t frames, int32_t real = Count)
{
    if (Count == 8 && !(platform::sys::wideVectorsAvailable() && vsSpecialWideAllowed.load(std::memory_order_relaxed)))
        return false;
    for (int32_t i = 0; i < real; ++i) {
        const bool low = given[i]->filterTap[0].load(std::memory_order_relaxed) == VstSamplerVoice::kTapLow;
        if (!vsSpecialMonoLoopTakes(*given[i], low))
            return false;
    }
    VstSamplerVoice* voices[Count];
    VsSpecialDeferred d[Count];
    bool steady = true;
    bool flat = true;
    for (int32_t i = 0; i < real; ++i) {
        voices[i] = given[i];
        vsSpecialFast<VsKernelLayout::mono, VsKernelFilter::twoPole, 0, false, true>(*voices[i], outputs[i], frames,
            kVsSpecialGroupRuns[i], &d[i]);
        steady = steady && d[i].steady;
        flat = flat && d[i].k.dcaFlat;
    }
    flat = flat && steady;
    // The pairs read every run; the grouped loop only those that move.
    if (!steady)
        for (int32_t i = 0; i < real; ++i)
            vsSpecialWriteRun(d[i].k);
    vsSpecialFillEmptyLanes(voices, d, real, Count, flat);
    if (d[0].quality == 0)
        vsSpecialGroupAt<Count, 0>(voices, d, steady, flat, real);
    else if (d[0].quality == 2)
        vsSpecialGroupAt<Count, 2>(voices, d, steady, flat, real);
    else
        vsSpecialGroupAt<Count, 1>(voices, d, steady, flat, real);
    for (int32_t i = 0; i < Count; ++i)
        if (i < real)
            vsSpecialEndBlock(*voices[i], d[i].pos, d[i].peak);
    return true;
}

// The steps a group of unfiltered voices takes: a quarter window at most,
// so that no position rounds onto its window's end.
constexpr float kVsSpecialPlainStep = float(VstSamplerVoice::kWindowLength / 4);

// Whether a voice is one of the table kernel's unfiltered mono voices that
// group, and whether its block takes the grouped loop.
inline bool vsSpecialPlainTakes(VstSamplerVoice& v, int32_t frames)
{
    return v.channels == 1 && v.windowPosition >= 0.0f &&
           v.windowPosition < float(2 * VstSamplerVoice::kWindowLength) && vsKernelPlainMonoTakes(v, frames);
}

// A deferred block of an unfiltered voice as the grouped loops read it.
inline void vsSpecialPlainBlock(VstSamplerVoice& v, const VsKernelPlainDeferred& p, int32_t lane,
    VsSpecialDeferred& d)
{
    const VstSamplerRenderData& rd = *v.engine->render;
    VsSpecialFastBlock& k = d.k;
    k.depth = 0.0f;
    k.cutoffScale = 0.0f;
    k.gains = {0.0f, 0.0f};
    k.targetLeft = p.targetLeft;
    k.targetRight = p.targetRight;
    k.out[0] = p.out[0];
    k.out[1] = p.out[1];
    k.dcfRun = nullptr;
    k.dcaRun = p.dca ? const_cast<float*>(p.dca) : rd.getScratch(kVsSpecialGroupRuns[lane].ampEnvelope);
    k.lfo1Run = nullptr;
    k.stepRun = nullptr;
    k.up = rd.getPitchUpTable();
    k.down = rd.getPitchDownTable();
    k.levels = nullptr;
    k.bits = kVoiceAmpEnvelope;
    k.frames = p.frames;
    k.guard = v.antiDenormal;
    k.lfo1 = false;
    k.step = false;
    k.sends = false;
    k.dcaFlat = p.dca == nullptr;
    k.dcaValue = p.dcaValue;
    k.dcfFlat = false;
    k.dcfValue = 0.0f;
    k.dcfFirst = 0;
    d.pos = p.pos;
    d.peak = p.peak;
    d.quality = p.quality;
    d.steady = vsSpecialSteady(v, k);
}

// A deferred block of an unfiltered voice through the table kernel's own
// short loop, as the kernel would have played it.
inline void vsSpecialPlainAlone(VstSamplerVoice& v, VsSpecialDeferred& d, float step)
{
    vsSpecialWriteRun(d.k);
    VsKernelBlock b;
    b.out[0] = d.k.out[0];
    b.out[1] = d.k.out[1];
    const VsSpecialFastBlock& k = d.k;
    float x;
    if (d.quality == 0)
        x = vsKernelPlainMonoLoop<0>(v, b, k.dcaRun, k.frames, step, k.targetLeft, k.targetRight, d.pos, d.peak);
    else if (d.quality == 2)
        x = vsKernelPlainMonoLoop<2>(v, b, k.dcaRun, k.frames, step, k.targetLeft, k.targetRight, d.pos, d.peak);
    else
        x = vsKernelPlainMonoLoop<1>(v, b, k.dcaRun, k.frames, step, k.targetLeft, k.targetRight, d.pos, d.peak);
    v.mod.source(VsVoiceModMatrix::kSourceOutput) = x;
}

// Count (4 or 8) lanes of unfiltered voices, the first `real` of them voices
// (the rest empty), set up one after another and played in the grouped loop
// when their gains hold still and their steps are short, else one by one
// through the short loop; false (nothing played) when one of them does not
// take the short loop this block (or, for eight, the processor lacks the
// wide loop).
template <int32_t Count>
bool vsSpecialPlainGroup(VstSamplerVoice* const* given, float** const* outputs, int32_t frames, int32_t real = Count)
{
    if (real < 1 || real > Count)
        return false;
    if (Count == 8 && !(platform::sys::wideVectorsAvailable() && vsSpecialWideAllowed.load(std::memory_order_relaxed)))
        return false;
    for (int32_t i = 0; i < real; ++i)
        if (!vsSpecialPlainTakes(*given[i], frames))
            return false;
    VstSamplerVoice* voices[Count];
    VsSpecialDeferred d[Count];
    float steps[Count];
    bool grouped = true;
    bool flat = true;
    for (int32_t i = 0; i < real; ++i) {
        voices[i] = given[i];
        VsKernelPlainDeferred p;
        vsRenderKernelBlock<VsKernelLayout::mono, VsKernelFilter::none, 0, true>(*voices[i], outputs[i], frames, &p,
            kVsSpecialGroupRuns[i].ampEnvelope);
        vsSpecialPlainBlock(*voices[i], p, i, d[i]);
        steps[i] = p.step;
        grouped = grouped && d[i].steady && p.step <= kVsSpecialPlainStep;
        flat = flat && d[i].k.dcaFlat;
    }
    if (!grouped) {
        for (int32_t i = 0; i < real; ++i) {
            vsSpecialPlainAlone(*voices[i], d[i], steps[i]);
            vsKernelEndBlock(*voices[i], d[i].pos, d[i].peak);
        }
        return true;
    }
    vsSpecialFillEmptyLanes(voices, d, real, Count, flat);
    if (d[0].quality == 0)
        vsSpecialGroupAt<Count, 0, false>(voices, d, true, flat, real);
    else if (d[0].quality == 2)
        vsSpecialGroupAt<Count, 2, false>(voices, d, true, flat, real);
    else
        vsSpecialGroupAt<Count, 1, false>(voices, d, true, flat, real);
    for (int32_t i = 0; i < real; ++i)
        vsKernelEndBlock(*voices[i], d[i].pos, d[i].peak);
    return true;
}

// A run of voices of one kind in groups: eight in one wide loop where the
// processor has it, four in one vector, the rest (fewer than four, or a
// group the loops do not take) pairs of the filtered kind or single voices.
// Voices left over, three to seven (unfiltered: five to seven, or three),
// fill a group of eight (or four) with empty lanes; two unfiltered voices
// play one after the other, which costs less than four lanes half empty.
// The first four render before the rest, which gives each output sample its
// voices in order.
template <bool Unfiltered>
void vsSpecialRun(VstSamplerVoice* const* voices, float** const* outputs, int32_t count, int32_t frames)
{
    auto group = [&](auto size) {
        if constexpr (Unfiltered)
            return vsSpecialPlainGroup<decltype(size)::value>(voices, outputs, frames, count);
        else
            return vsSpecialGroup<decltype(size)::value>(voices, outputs, frames, count);
    };
    if (count > 4) {
        if (group(std::integral_constant<int32_t, 8>()))
            return;
        voices[0]->askForQueuedLines();
        vsSpecialRun<Unfiltered>(voices, outputs, 4, frames);
        vsSpecialRun<Unfiltered>(voices + 4, outputs + 4, count - 4, frames);
        return;
    }
    // Three or four filtered voices take the eight-lane loop, empty lanes
    // and all, where the processor runs it: the four-lane loop, without the
    // eight-lane one's run, costs more.
    if (!Unfiltered && count >= 3 && group(std::integral_constant<int32_t, 8>()))
        return;
    if (count > 0)
        voices[0]->askForQueuedLines();
    if (count >= 3 && group(std::integral_constant<int32_t, 4>()))
        return;
    if constexpr (Unfiltered) {
        for (int32_t i = 0; i < count; ++i)
            voices[i]->renderKernel(*voices[i], outputs[i], frames);
    } else {
        int32_t i = 0;
        for (; i + 1 < count; i += 2)
            renderFast12dBPair(*voices[i], outputs[i], *voices[i + 1], outputs[i + 1], frames);
        if (i < count)
            renderFast12dB(*voices[i], outputs[i], frames);
    }
}

} // namespace

bool allowWideVoiceGroups(bool allowed)
{
    vsSpecialWideAllowed.store(allowed, std::memory_order_relaxed);
    return platform::sys::wideVectorsAvailable();
}

void renderFast12dBPair(VstSamplerVoice& a, float** outputsA, VstSamplerVoice& b, float** outputsB, int32_t frames)
{
    const bool lowA = a.filterTap[0].load(std::memory_order_relaxed) == VstSamplerVoice::kTapLow;
    const bool lowB = b.filterTap[0].load(std::memory_order_relaxed) == VstSamplerVoice::kTapLow;
    if (!vsSpecialMonoLoopTakes(a, lowA) || !vsSpecialMonoLoopTakes(b, lowB)) {
        renderFast12dB(a, outputsA, frames);
        renderFast12dB(b, outputsB, frames);
        return;
    }
    VsSpecialDeferred da;
    VsSpecialDeferred db;
    vsSpecialFast<VsKernelLayout::mono, VsKernelFilter::twoPole, 0, false, true>(a, outputsA, frames, {}, &da);
    vsSpecialFast<VsKernelLayout::mono, VsKernelFilter::twoPole, 0, false, true>(b, outputsB, frames,
        {VstSamplerRenderData::kScratchPairFilterEnvelope, VstSamplerRenderData::kScratchPairAmpEnvelope}, &db);
    vsSpecialWriteRun(da.k);
    vsSpecialWriteRun(db.k);
    if (da.quality == 0)
        vsSpecialPairFor<0>(a, da, b, db);
    else if (da.quality == 2)
        vsSpecialPairFor<2>(a, da, b, db);
    else
        vsSpecialPairFor<1>(a, da, b, db);
    vsSpecialEndBlock(a, da.pos, da.peak);
    vsSpecialEndBlock(b, db.pos, db.peak);
}

void renderFast12dBGroup(VstSamplerVoice* const* voices, float** const* outputs, int32_t count, int32_t frames)
{
    // Runs of one kind, in order: each output sample takes its voices in turn.
    for (int32_t i = 0; i < count;) {
        const bool unfiltered = voices[i]->groupsUnfiltered;
        int32_t end = i + 1;
        while (end < count && voices[end]->groupsUnfiltered == unfiltered)
            ++end;
        if (unfiltered)
            vsSpecialRun<true>(voices + i, outputs + i, end - i, frames);
        else
            vsSpecialRun<false>(voices + i, outputs + i, end - i, frames);
        i = end;
    }
}

void renderFast12dBSends(VstSamplerVoice& v, float** outputs, int32_t frames)
{
    vsSpecialFastFor<VsKernelFilter::twoPole, true>(v, outputs, frames);
}

// The 24 dB and vendor kernels send whenever the voice has send levels.
void renderFast24dB(VstSamplerVoice& v, float** outputs, int32_t frames)
{
    vsSpecialFastFor<VsKernelFilter::ladder, true>(v, outputs, frames);
}

void renderFastVendorFilter(VstSamplerVoice& v, float** outputs, int32_t frames)
{
    vsSpecialFastFor<VsKernelFilter::vendor, true>(v, outputs, frames);
}

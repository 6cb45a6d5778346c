#pragma once
// The filter stages the kernels share: the four-stage 24 dB low-pass with
// limited feedback, and the control rule that drives the voice's vendor
// stages. Both read the voice's bases, its cutoff and resonance targets and
// the filter envelope's current value; the caller hands in the block's
// envelope depth and cutoff scale. Render thread only.
#include "sampler/engine/vstsamplervoice.h"

#include <atomic>
#include <cstdint>

// The bases may be rewritten from the parameter path while the voice plays.
inline float vsKernelFiltersBase(float& value)
{
    return std::atomic_ref<float>(value).load(std::memory_order_relaxed);
}

// Limits the 24 dB controls (a value that is not a number counts as 0) and,
// when forced or when either changed, recomputes pole, gain and feedback.
inline void computeLadderCoefficients(VstSamplerVoice& v, float depth, float cutoffScale, bool force)
{
    using M = VsVoiceModMatrix;
    const float t = (vsKernelFiltersBase(v.cutoffBase) + v.mod.target(M::kTargetCutoff) +
                        depth * v.mod.source(M::kSourceFilterEnvelope)) *
                    cutoffScale;
    const float f = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
    const float s = vsKernelFiltersBase(v.resonanceBase) + v.mod.target(M::kTargetResonance);
    const float r = s > 0.0f ? (s < 0.875f ? s : 0.875f) : 0.0f;
    v.ladderCutoff = f;
    v.ladderResonance = r;
    if (!force && f == v.lastCutoff && r == v.lastResonance)
        return;
    v.lastCutoff = f;
    v.lastResonance = r;
    const double c = double(f);
    const float p = float(c * 0.7246376811594204);
    const float p5 = p * (p * p * p * p);
    const float k = float(double(r) * (6.75 / (c + 1.0) - 2.25) - double(p5));
    v.ladderFeedback = k > 0.0f ? k : 0.0f;
    v.ladderPole = float(c * -1.4 + 1.0);
    v.ladderGain = float((1.0 - double(v.ladderPole)) * 0.7692307692307692);
}

// One stage: a one-pole low-pass with a zero at -0.3 and unity gain at DC.
inline float vsKernelLadderStage(float a, float g, float input, float& previousInput, float& output)
{
    const float y = float(double(a * output) + double(g) * (double(input) + 0.3 * double(previousInput)));
    previousInput = input;
    output = y;
    return y;
}

// Filters one sample of channel c. The fourth stage's output of the sample
// before is fed back, limited to -1..1, into the next sample.
inline float processLadderSample(VstSamplerVoice& v, int32_t c, float x)
{
    float (&s)[10][VstSamplerVoice::kMaxChannels] = v.fourPoleState;
    constexpr int32_t in = VstSamplerVoice::kLadderIn;
    constexpr int32_t out = VstSamplerVoice::kLadderOut;
    const float a = v.ladderPole;
    const float g = v.ladderGain;
    float& feedback = s[VstSamplerVoice::kLadderFeedbackTap][c];
    const float u = x - v.ladderFeedback * feedback;
    const float y1 = vsKernelLadderStage(a, g, u, s[in + 0][c], s[out + 1][c]);
    const float y2 = vsKernelLadderStage(a, g, y1, s[in + 1][c], s[out + 2][c]);
    const float y3 = vsKernelLadderStage(a, g, y2, s[in + 2][c], s[out + 3][c]);
    const float last = s[out + 4][c];
    feedback = last > 1.0f ? 1.0f : (last < -1.0f ? -1.0f : last);
    return vsKernelLadderStage(a, g, y3, s[in + 3][c], s[out + 4][c]);
}

// The vendor stages' controls: cutoff 18000 x c^3 Hz and the resonance sum,
// neither limited here (each stage limits what it is given).
inline void computeVendorFilterControls(VstSamplerVoice& v, float depth, float cutoffScale)
{
    using M = VsVoiceModMatrix;
    const float c = ((vsKernelFiltersBase(v.cutoffBase) + v.mod.target(M::kTargetCutoff)) +
                        depth * v.mod.source(M::kSourceFilterEnvelope)) *
                    cutoffScale;
    v.vendorCutoff = ((c * 18000.0f) * c) * c;
    v.vendorResonance = vsKernelFiltersBase(v.resonanceBase) + v.mod.target(M::kTargetResonance);
}

// Stages a voice of `channels` channels filters with: one for one or two
// channels (a pair shares stage 0), one per channel beyond, six at most;
// channels past the sixth play unfiltered.
inline int32_t vendorFilterStageCount(int32_t channels)
{
    return channels <= 2 ? 1 : (channels < 6 ? channels : 6);
}

// At the voice's first block: the stages start cleared, on the first controls.
inline void startVendorFilterStages(VstSamplerVoice& v, int32_t stages)
{
    for (int32_t k = 0; k < stages; ++k) {
        v.filterStages[k].setCutoff(v.vendorCutoff);
        v.filterStages[k].setResonance(v.vendorResonance);
        v.filterStages[k].clear();
    }
}

// At a control tick: the new controls take effect at once, state untouched.
inline void snapVendorFilterStages(VstSamplerVoice& v, int32_t stages)
{
    for (int32_t k = 0; k < stages; ++k) {
        v.filterStages[k].setCutoff(v.vendorCutoff);
        v.filterStages[k].setResonance(v.vendorResonance);
        v.filterStages[k].snapCoefficients();
    }
}

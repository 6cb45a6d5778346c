/*
 * Four level-driven effects that measure the signal with envelope followers and turn each reading
 * into a gain, sample by sample. A new sample rate clears the followers, sets the ready flag that
 * render waits for, and then reapplies the parameters, because the attack and release coefficients
 * are computed from the rate. setParameter switches on the position of an entry in the slot table
 * and stores ready-made gains and coefficients, so render does no exponentials. render works on
 * local copies of the running state and writes them back at the end, which lets the next block
 * carry on without a jump.
 */
#include "sampler/effects/fxdynamics.h"

#include "sampler/effects/fxhelpers.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float kFXDynamicsLowestMultibandRate = 10000.0f;

// Spans 40 dB: 0 reads -20.0 dB, 0.5 reads +0.0 dB and 1 reads +20.0 dB. The 4.6 in the output
// gain formulas is the same span as a natural exponent, so the two must change together.
void fxDynamicsOutputDisplay(const FX&, float v, char* text, size_t size)
{
    std::snprintf(text, size, "%+.1f dB", 40.0f * v - 20.0f);
}

void fxDynamicsDriveDisplay(const FX&, float v, char* text, size_t size)
{
    std::snprintf(text, size, "%+.1f dB", 30.0f * v);
}

// The follower coefficient of the compressors' attack: e^(9 - 4x) per second.
float fxDynamicsAttack(float x, float rateInv)
{
    // At x = 0.5 the speed is e^7, about 1097 per second, so at 48 kHz each sample closes about
    // 2.3% of the gap to the level.
    return 1.0f - std::exp(-std::exp(9.0f - 4.0f * x) * rateInv);
}

// An entry's position is the index that setParameter switches on. The unnamed second entry takes
// up index 1, which is why no case 1 exists; removing it would shift every later control.
const FXSlotTable fxLimiterSlots = {
    { 1, 0.5f, "Output", fxDynamicsOutputDisplay },
    { 0, 0.0f },
    { 3, 0.5f, "Drive", fxDynamicsDriveDisplay },
    { 4, 0.5f, "Attack" },
    { 0, 0.0f, "Release" },
};

const FXSlotTable fxCompressorSlots = {
    { 1, 0.5f, "Output", fxDynamicsOutputDisplay },
    { 0, 0.0f },
    { 3, 0.5f, "Thresh",
      [](const FX&, float v, char* text, size_t size) { std::snprintf(text, size, "%+.1f dB", 40.0f * v - 30.0f); } },
    { 4, 0.5f, "Ratio",
      [](const FX&, float v, char* text, size_t size) { std::snprintf(text, size, "%.1f : 1", 19.0f * v * v + 1.0f); } },
    { 0, 0.0f, "Attack" },
    { 0, 0.0f, "Release" },
};

const FXSlotTable fxMultiBandSlots = {
    { 1, 0.5f, "Output", fxDynamicsOutputDisplay },
    { 0, 0.0f },
    { 3, 0.5f, "Drive", fxDynamicsDriveDisplay },
    { 4, 0.5f, "Lo/Hi",
      [](const FX&, float v, char* text, size_t size) {
          // Mirrors updateGains, where the high band gets the share v and the low band the rest:
          // 0.3 reads 70 : 30.
          std::snprintf(text, size, "%.0f : %.0f", 100.0f - 100.0f * v, 100.0f * v);
      } },
    { 0, 0.0f, "Mid" },
    { 0, 0.0f, "Attack" },
    { 0, 0.0f, "Release" },
};

const FXSlotTable fxGateSlots = {
    { 1, 0.5f, "Output", fxDynamicsOutputDisplay },
    { 0, 0.0f },
    { 3, 0.5f, "Thresh",
      [](const FX&, float v, char* text, size_t size) { std::snprintf(text, size, "%+.1f dB", 40.0f * v - 40.0f); } },
    { 4, 0.5f, "Range" },
    { 0, 0.0f, "Attack" },
    { 0, 0.0f, "Release" },
};

// The level both sides share: the larger magnitude.
inline float fxDynamicsPeak(float l, float r)
{
    float a = std::fabs(l), b = std::fabs(r);
    return a > b ? a : b;
}

// One band's follower: rises at the attack rate, falls at the release rate.
inline float fxDynamicsFollow(float envelope, float level, float attack, float release)
{
    // With a coefficient between 0 and 1 the envelope never overshoots the level: from 0.2 towards
    // 1 at attack 0.25 it moves to 0.4.
    return envelope + (level > envelope ? attack : release) * (level - envelope);
}

} // namespace

FX_Limiter::FX_Limiter() : FX("Limiter", fxLimiterSlots) {}

void FX_Limiter::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    envelope = 0.0f;
    ready = true;
    // Must follow storeSampleRate, since the attack and release cases read sampleRateInv.
    reapplyParameters();
}

void FX_Limiter::setParameter(int32_t index, float value)
{
    FX::setParameter(index, value);
    float x = fxUnit(value);
    float y = 1.0f - x;
    switch (index) {
    case 0:
        // About 0.5 at the middle setting, which cancels the factor 2 in drive: with Drive at 0, a
        // signal below the limit leaves at about its own level.
        outputGain = std::exp(4.6052f * x - 3.0f);
        break;
    case 2:
        drive = 2.0f * std::exp(3.4539f * x);
        break;
    case 3:
        // The cube gives fine control at the slow end: the speed runs from 50100 per second at x =
        // 0 down to 100 at x = 1.
        attack = 1.0f - std::exp(-(50000.0f * y * y * y + 100.0f) * sampleRateInv);
        break;
    case 4:
        release = 1.0f - std::exp(-(50.0f * y * y * y + 1.0f) * sampleRateInv);
        break;
    default:
        break;
    }
}

void FX_Limiter::render(float* left, float* right, int32_t frames)
{
    if (!ready)
        return;
    float env = envelope;
    for (int32_t i = 0; i < frames; ++i) {
        float l = drive * left[i], r = drive * right[i];
        float p = fxDynamicsPeak(l, r);
        env = fxDynamicsFollow(env, p, attack, release);
        // The limit is fixed at 1, measured after the drive. Above it the division holds a steady
        // peak at outputGain: drive 2 on a peak of 0.8 gives env 1.6, and 1.6 / 1.6 leaves
        // outputGain. Both branches agree at env = 1, so the gain has no step there.
        float g = env > 1.0f ? outputGain / env : outputGain;
        left[i] = l * g;
        right[i] = r * g;
    }
    envelope = env;
}

FX_Compressor::FX_Compressor() : FX("Compressor", fxCompressorSlots) {}

void FX_Compressor::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    envelope = releaseMultiplier = 0.0f;
    ready = true;
    reapplyParameters();
}

void FX_Compressor::setParameter(int32_t index, float value)
{
    FX::setParameter(index, value);
    float x = fxUnit(value);
    switch (index) {
    case 0:
        outputGain = std::exp(4.6f * x - 2.3f);
        break;
    case 2:
        threshold = std::exp(4.6f * x - 3.5f);
        break;
    case 3:
        // At k = 1 a steady level above the threshold comes out constant; above 1, up to 1.2, the
        // output falls as the input rises.
        k = 1.2f * x * x * x;
        break;
    case 4:
        attack = fxDynamicsAttack(x, sampleRateInv);
        break;
    case 5:
        // Unlike the limiter's release, this is the factor the envelope is multiplied by per
        // sample, just below 1, and not a share of the gap.
        release = std::exp(-std::exp(3.6f - 2.6f * x) * sampleRateInv);
        break;
    default:
        break;
    }
}

void FX_Compressor::render(float* left, float* right, int32_t frames)
{
    if (!ready)
        return;
    const float u = 1.0f - release;
    // Above the threshold the denominator is above 1, whatever the ratio.
    const float slope = k / threshold, offset = 1.0f - k;
    float env = envelope, multiplier = releaseMultiplier;
    for (int32_t i = 0; i < frames; ++i) {
        float p = fxDynamicsPeak(left[i], right[i]);
        if (p > env) {
            env += (p - env) * attack;
            // A rising level rearms the slow release. The next falling sample multiplies by 1 and
            // so keeps the envelope; after that the multiplier glides towards release and the fall
            // gathers speed.
            multiplier = 1.0f;
        } else {
            env *= multiplier;
            multiplier += (release - multiplier) * u;
        }
        // At env = threshold the denominator is k + 1 - k = 1, so compression sets in without a
        // step. With k = 0.15 and env at twice the threshold it is 0.3 + 0.85 = 1.15.
        float g = env > threshold ? outputGain / (env * slope + offset) : outputGain;
        left[i] *= g;
        right[i] *= g;
    }
    envelope = env;
    releaseMultiplier = multiplier;
}

FX_MultiBand::FX_MultiBand() : FX("Multiband Comp", fxMultiBandSlots) {}

void FX_MultiBand::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    // The split coefficient is 18000 / rate, and a one-pole low-pass diverges once its coefficient
    // passes 2. At 10 kHz it is 1.8. The clamp has to come before the coefficients and the
    // reapplied parameters, which use sampleRateInv.
    if (sampleRate < kFXDynamicsLowestMultibandRate) {
        sampleRate = kFXDynamicsLowestMultibandRate;
        sampleRateInv = 1.0f / kFXDynamicsLowestMultibandRate;
    }
    split[0] = split[1] = low[0] = low[1] = 0.0f;
    lowEnvelope = midEnvelope = highEnvelope = 0.0f;
    lowCoefficient = 250.0f * sampleRateInv;
    splitCoefficient = 18000.0f * sampleRateInv;
    ready = true;
    reapplyParameters();
}

void FX_MultiBand::updateGains()
{
    float o = unitValue(0), d = unitValue(2), b = unitValue(3), m = unitValue(4);
    k = 30.0f * d * d * d;
    // With Output 0.5, Drive 0, Lo/Hi 0.5 and Mid 1, a is 2 and all three band gains are 1. Drive
    // raises both this gain and k, so the added compression is partly made up.
    float a = 2.0f * std::exp(4.6f * o + 2.4f * d - 2.3f);
    highGain = a * b;
    midGain = 0.5f * m * a;
    lowGain = a - highGain;
}

void FX_MultiBand::setParameter(int32_t index, float value)
{
    FX::setParameter(index, value);
    float x = fxUnit(value);
    switch (index) {
    case 0:
    case 2:
    case 3:
    case 4:
        updateGains();
        break;
    case 5:
        attack = fxDynamicsAttack(x, sampleRateInv);
        break;
    case 6:
        release = 1.0f - std::exp(-std::exp(3.6f - 2.6f * x) * sampleRateInv);
        break;
    default:
        break;
    }
}

void FX_MultiBand::render(float* left, float* right, int32_t frames)
{
    if (!ready)
        return;
    const float den = denormal, sc = splitCoefficient, lc = lowCoefficient;
    float sl = split[0], sr = split[1], ll = low[0], lr = low[1];
    float envLow = lowEnvelope, envMid = midEnvelope, envHigh = highEnvelope;
    for (int32_t i = 0; i < frames; ++i) {
        float inL = left[i], inR = right[i];
        sl += (inL + den - sl) * sc;
        ll += (sl - ll) * lc;
        sr += (inR + den - sr) * sc;
        lr += (sr - lr) * lc;
        // The bands are differences of the same two low-passes, so high + mid + low adds back to
        // the input when the three factors are 1.
        float highL = inL - sl, highR = inR - sr;
        float midL = sl - ll, midR = sr - lr;
        // The sides are summed, so equal sides of 0.25 read as 0.5. No threshold applies: with k =
        // 3.75 an envelope of 0.4 already divides the band gain by 2.5.
        envHigh = fxDynamicsFollow(envHigh, std::fabs(highL + highR), attack, release);
        float highFactor = highGain / (envHigh * k + 1.0f);
        envMid = fxDynamicsFollow(envMid, std::fabs(midL + midR), attack, release);
        float midFactor = midGain / (envMid * k + 1.0f);
        envLow = fxDynamicsFollow(envLow, std::fabs(ll + lr), attack, release);
        float lowFactor = lowGain / (envLow * k + 1.0f);
        left[i] = midL * midFactor + highL * highFactor + ll * lowFactor;
        right[i] = midR * midFactor + highR * highFactor + lr * lowFactor;
    }
    split[0] = sl;
    split[1] = sr;
    low[0] = ll;
    low[1] = lr;
    lowEnvelope = envLow;
    midEnvelope = envMid;
    highEnvelope = envHigh;
    flipDenormal();
}

FX_Gate::FX_Gate() : FX("Gate", fxGateSlots) {}

void FX_Gate::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    envelope = gain = 0.0f;
    hold = 0;
    // 50 ms in samples, 2400 at 48 kHz.
    holdLength = int32_t(0.05f * sampleRate);
    closedGain = 0.0f;
    ready = true;
    reapplyParameters();
}

void FX_Gate::setParameter(int32_t index, float value)
{
    FX::setParameter(index, value);
    float x = fxUnit(value);
    switch (index) {
    case 0:
    // Both gains depend on Output, so either control recomputes the pair.
    case 3:
        openGain = std::exp(4.6f * unitValue(0) - 2.3f);
        // Range 1 leaves exactly the tiny floor; open + floor - open * range
        // would round the floor away.
        closedGain = openGain * (1.0f - unitValue(3)) + 1e-10f;
        break;
    case 2:
        threshold = std::exp(4.6f * x - 4.6f);
        break;
    case 4:
        attack = 1.0f - std::exp(-std::exp(8.0f - 7.0f * x) * sampleRateInv);
        break;
    case 5:
        release = 1.0f - std::exp(-std::exp(7.0f - 8.0f * x) * sampleRateInv);
        break;
    default:
        break;
    }
}

void FX_Gate::render(float* left, float* right, int32_t frames)
{
    if (!ready)
        return;
    const float decay = 1.0f - 0.2f * release;
    const float low = 0.7f * threshold;
    float env = envelope, g = gain;
    int32_t counter = hold;
    for (int32_t i = 0; i < frames; ++i) {
        float p = fxDynamicsPeak(left[i], right[i]);
        // Peaks are taken at once; only the fall is smoothed, at about a fifth of the release
        // speed.
        env = p > env ? p : env * decay;
        // Between low and threshold the counter stands still, so an open gate stays open there.
        // With threshold 0.1, a level of 0.08 neither reloads nor counts down; below 0.07 the
        // countdown runs.
        if (env > threshold)
            counter = holdLength;
        else if (env < low && counter != 0)
            --counter;
        if (counter != 0)
            g += (openGain - g) * attack;
        else
            g += (closedGain - g) * release;
        left[i] *= g;
        right[i] *= g;
    }
    envelope = env;
    gain = g;
    hold = counter;
}

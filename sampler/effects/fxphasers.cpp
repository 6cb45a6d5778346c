/*
 * Two phasers that sweep chains of first-order all-pass stages with a slow oscillator and mix the
 * result with the dry input. The first runs four stages on each side with separate feedback; the
 * second sends the sum of both sides through one twelve-stage chain and can also move its sweep by
 * the input level. The slot tables carry setters that turn 0..1 values into coefficients, several
 * of them dependent on the rate, so setSampleRate settles the rate before reapplyParameters.
 * Coefficients get a new target at control updates and glide there sample by sample.
 */
#include "sampler/effects/fxphasers.h"
#include "sampler/effects/fxmodhelpers.h"

#include <cmath>
#include <cstdio>

namespace {

// The phaser's coefficients are laid out for this rate and above.
constexpr float kFXPhaserMinRate = 20000.0f;

// The resting all-pass coefficient, with a cubic curve for fine control at the low end. At 48 kHz,
// 0.5 gives (3209 + 500) / 48000 - 1, about -0.923, and 1 gives about -0.455.
float fxPhaserCenter(float v, float rateInv)
{
    float c = 29.5f * v;
    return (c * c * c + 500.0f) * rateInv - 1.0f;
}

float fxPhaserSweep(float v, float rateInv)
{
    float d = 160.0f * v;
    return d * d * rateInv;
}

// The LFO: a phase running from -1 to 1 and wrapping back.
float fxPhaserWrap(float p)
{
    // Only the upper end needs wrapping, as the steps and offsets added to the phase are not
    // negative.
    while (p > 1.0f)
        p -= 2.0f;
    return p;
}

} // namespace

const FXSlotTable FX_Phaser::slotTable = {
    { 1, 0.5f, "Mix", nullptr, fxSetter<FX_Phaser, ([](FX_Phaser& fx, float v) { fx.mix = v; })> },
    { 0, 0.0f },
    { 3, 0.5f, "Rate", nullptr,
      fxSetter<FX_Phaser, ([](FX_Phaser& fx, float v) { fx.increment = 64.0f * fxModRate(v) * fx.sampleRateInv; })> },
    { 4, 0.5f, "Depth", nullptr,
      fxSetter<FX_Phaser, ([](FX_Phaser& fx, float v) { fx.sweep = fxPhaserSweep(v, fx.sampleRateInv); })> },
    { 7, 0.0f, "Feedback", nullptr, fxSetter<FX_Phaser, ([](FX_Phaser& fx, float v) { fx.feedback = 0.97f * v; })> },
    { 8, 0.5f, "Stereo", nullptr, fxSetter<FX_Phaser, ([](FX_Phaser& fx, float v) { fx.offset = 2.0f * v; })> },
    { 0, 0.5f, "Center", nullptr,
      fxSetter<FX_Phaser, ([](FX_Phaser& fx, float v) { fx.g0 = fxPhaserCenter(v, fx.sampleRateInv); })> },
};

FX_Phaser::FX_Phaser() : FX("Phaser", slotTable) {}

void FX_Phaser::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    if (sampleRate < kFXPhaserMinRate) {
        sampleRate = kFXPhaserMinRate;
        sampleRateInv = 1.0f / kFXPhaserMinRate;
    }
    control.reset();
    // Starting from 0, the coefficients glide to their first targets during the first control
    // period.
    leftCoefficient = rightCoefficient = leftIncrement = rightIncrement = 0.0f;
    phase = 0.0f;
    for (int32_t k = 0; k < 4; ++k)
        leftStates[k] = rightStates[k] = 0.0f;
    lastLeft = lastRight = 0.0f;
    reapplyParameters();
}

void FX_Phaser::render(float* left, float* right, int32_t frames)
{
    // At mix 0.5 both gains are 0.75; at 1 the dry part is gone and the wet gain is 1.
    const float dry = 1.0f - mix * mix, wet = 2.0f * mix - mix * mix, fb = feedback;
    float cL = leftCoefficient, cR = rightCoefficient, iL = leftIncrement, iR = rightIncrement;
    float lastL = lastLeft, lastR = lastRight;
    for (int32_t i = 0; i < frames; ++i) {
        if (control.tick()) {
            phase = fxPhaserWrap(phase + increment);
            // Squaring the phase gives one smooth dip and one sharp peak per cycle. The hold
            // matters at low rates, where center plus sweep can exceed 1 and the stages would
            // become unstable.
            iL = (fxModAllpassHold(phase * phase * sweep + g0) - cL) / 32.0f;
            float pr = fxPhaserWrap(phase + offset);
            iR = (fxModAllpassHold(pr * pr * sweep + g0) - cR) / 32.0f;
        }
        cL += iL;
        float x = left[i] + denormal;
        // The feedback is the chain's output one sample ago. All-pass stages have unit gain, so
        // the factor of at most 0.97 keeps the loop decaying.
        float y = x + fb * lastL;
        for (float& s : leftStates)
            y = fxModAllpass(cL, y, s);
        lastL = y;
        left[i] = y * wet + x * dry;

        cR += iR;
        x = right[i] + denormal;
        y = x + fb * lastR;
        for (float& s : rightStates)
            y = fxModAllpass(cR, y, s);
        lastR = y;
        right[i] = y * wet + x * dry;
    }
    leftCoefficient = cL;
    rightCoefficient = cR;
    leftIncrement = iL;
    rightIncrement = iR;
    lastLeft = lastL;
    lastRight = lastR;
    flipDenormal();
}

const FXSlotTable FX_DeepPhaser::slotTable = {
    { 1, 0.5f, "Mix", nullptr, fxSetter<FX_DeepPhaser, ([](FX_DeepPhaser& fx, float v) { fx.mix = v; })> },
    { 0, 0.0f },
    { 3, 0.5f, "Rate", nullptr,
      fxSetter<FX_DeepPhaser, ([](FX_DeepPhaser& fx, float v) { fx.increment = 64.0f * fxModRate(v) * fx.sampleRateInv; })> },
    { 4, 0.5f, "Depth", nullptr,
      fxSetter<FX_DeepPhaser, ([](FX_DeepPhaser& fx, float v) { fx.sweep = fxPhaserSweep(v, fx.sampleRateInv); })> },
    { 7, 0.0f, "Feedback", nullptr,
      fxSetter<FX_DeepPhaser, ([](FX_DeepPhaser& fx, float v) { fx.feedback = 0.8f * v; })> },
    { 0, 0.5f, "Center", nullptr,
      fxSetter<FX_DeepPhaser, ([](FX_DeepPhaser& fx, float v) { fx.g0 = fxPhaserCenter(v, fx.sampleRateInv); })> },
    { 0, 0.5f, "Env Mod",
      [](const FX&, float v, char* text, size_t size) { std::snprintf(text, size, "%.0f %%", 200.0f * v - 100.0f); },
      fxSetter<FX_DeepPhaser, ([](FX_DeepPhaser& fx, float v) { fx.envelopeAmount = v - 0.5f; })> },
    { 0, 0.0f, "Env Rate", nullptr,
      fxSetter<FX_DeepPhaser, ([](FX_DeepPhaser& fx, float v) {
          // Applied once per control update, not per sample. A higher value gives a slower
          // envelope: at 48 kHz the coefficient falls from about 0.099 at 0 to 0.0002 at 1.
          fx.envelopeCoefficient = 1.0f - std::exp(-((1.0f - v) * (1.0f - v) * 5000.0f + 10.0f) * fx.sampleRateInv);
      })> },
};

FX_DeepPhaser::FX_DeepPhaser() : FX("Deep Phaser", slotTable) {}

void FX_DeepPhaser::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    control.reset();
    coefficient = rightCoefficient = mainIncrement = rightIncrement = 0.0f;
    phase = 0.0f;
    for (float& s : states)
        s = 0.0f;
    last = rightState = 0.0f;
    accumulator = envelope = 0.0f;
    ceiling = 20000.0f * sampleRateInv;
    reapplyParameters();
}

void FX_DeepPhaser::render(float* left, float* right, int32_t frames)
{
    // The wet gain is half that of FX_Phaser, since the chain is fed l + r.
    const float dry = 1.0f - mix * mix, wet = mix - 0.5f * mix * mix, fb = feedback, em = envelopeAmount;
    float c = coefficient, cR = rightCoefficient, iM = mainIncrement, iR = rightIncrement;
    float acc = accumulator, y = last;
    for (int32_t i = 0; i < frames; ++i) {
        if (control.tick()) {
            phase = fxPhaserWrap(phase + increment);
            const float g = phase * phase * sweep + g0;
            // acc is the sum of |l + r| since the last update, not its mean, so a steady 0.5 over
            // 32 samples counts as 16. It must be cleared after this use.
            envelope += (acc - envelope) * envelopeCoefficient;
            acc = 0.0f;
            float target;
            // Both exponents are at most 0, so the factor shrinks the distance to a limit: -1 for
            // a negative amount, ceiling for a positive one. With a factor of 0.5, g = -0.9
            // becomes -0.95, or about -0.242 with the ceiling of 0.417 at 48 kHz.
            if (em < 0.0f)
                target = std::exp(envelope * em) * (g + 1.0f) - 1.0f;
            else
                target = std::exp(-envelope * em) * (g - ceiling) + ceiling;
            iM = (fxModAllpassHold(target) - c) / 32.0f;
            // The right side's own stage runs half a cycle apart and ignores the envelope.
            float pr = fxPhaserWrap(phase + 1.0f);
            iR = (fxModAllpassHold(pr * pr * sweep + g0) - cR) / 32.0f;
        }
        cR += iR;
        c += iM;
        const float l = left[i], r = right[i];
        const float x = l + r;
        acc += std::fabs(x);
        float u = x - fb * y;
        float y11 = 0.0f;
        for (int32_t k = 0; k < 12; ++k) {
            u = fxModAllpass(c, u, states[k]);
            // The right output branches off after the eleventh stage and gets its twelfth from
            // rightState, so the sides differ in one stage only and the feedback comes from the
            // left one.
            if (k == 10)
                y11 = u;
        }
        y = u;
        left[i] = y * wet + l * dry;
        float z = fxModAllpass(cR, y11, rightState);
        right[i] = z * wet + r * dry;
    }
    coefficient = c;
    rightCoefficient = cR;
    mainIncrement = iM;
    rightIncrement = iR;
    accumulator = acc;
    last = y;
}

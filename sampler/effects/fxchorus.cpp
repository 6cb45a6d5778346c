/*
 * Renders five modulated-delay effects that write input into a circular line running downwards and
 * read it back through moving taps. A slow oscillator advances on control ticks and aims the taps,
 * which glide between ticks. Setters turn slot values into coefficients that include the sample
 * rate, so setSampleRate clears the running state, prepares the line and then re-applies all
 * slots. Each render works on local copies of its state and stores them back at the end; without a
 * valid line it returns and leaves the input as it is. The flanger interleaves both channels in
 * one line, the space chorus has a line per channel, and the others store the sum of left and
 * right.
 */
#include "sampler/effects/fxchorus.h"
#include "sampler/effects/fxmodhelpers.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float kFXChorusTwoPi = 6.2831853f;
// The two-integrator filters of the quad and space choruses run away above a
// coefficient of about 1.236, which low rates reach.
constexpr float kFXChorusFilterLimit = 1.2f;
// The quad chorus feeds its filtered taps back: at 1.2 the filter still lifts
// half the rate about ninefold and the loop runs away with any feedback, so its
// tone stops at 1.0 (reached only below about 44 kHz).
constexpr float kFXQuadChorusToneLimit = 1.0f;

// The sweep depth of the quad and space choruses in frames: deeper at slow rates.
float fxChorusSweepDepth(float depth, float rate, float sampleRate)
{
    // At 48000 Hz and full depth this is 2304 frames for rate 0 and 768 for rate 1. With the
    // longest pre-delay of 1153 frames that makes 3457, inside the 4800 frames of the 0.1 s lines;
    // raising either constant needs longer lines.
    return depth * depth * (0.048f - 0.032f * rate) * sampleRate;
}

// The pre-delay of the chorus family in frames: up to 24 ms, at least one frame.
float fxChorusPreDelay(float value, float sampleRate)
{
    // The extra frame is needed because these effects read before they write: slot w still holds
    // the oldest sample then, and the newest is one slot above.
    return 0.024f * sampleRate * value + 1.0f;
}

void fxChorusPreDelDisplay(const FX&, float v, char* text, size_t size)
{
    std::snprintf(text, size, "%4.1f ms", 24.0f * v);
}

void fxChorusMillisecondsDisplay(const FX&, float v, char* text, size_t size)
{
    std::snprintf(text, size, "%.2f ms", 12.0f * v);
}

// Folds a phase of 0..2 into a rise from 0 to 1 and back: 1.5 gives 0.5.
float fxChorusTriangle(float phase)
{
    return phase > 1.0f ? 2.0f - phase : phase;
}

// Writes one input into a mono line and moves the write position down,
// refreshing the guard entry when it wraps.
inline int32_t fxChorusWrite(FXBuffer& buffer, int32_t w, int32_t n, float x)
{
    buffer[w] = x;
    w = fxDown(w, n);
    // The position is n - 1 just after slot 0 was written, which is when the guard copy behind the
    // end has gone stale.
    if (w == n - 1)
        buffer.copyGuard();
    return w;
}

inline float fxChorusRead(const FXBuffer& buffer, const FXMovingTap& tap)
{
    return buffer.readLinear(tap.position, tap.fraction);
}

} // namespace

const FXSlotTable FX_Chorus::slotTable = {
    { 1, 0.5f, "Mix", nullptr, fxSetter<FX_Chorus, ([](FX_Chorus& fx, float v) { fx.mix = v; })> },
    { 0, 0.0f },
    { 3, 0.5f, "Rate", nullptr,
      fxSetter<FX_Chorus, ([](FX_Chorus& fx, float v) {
          // Stored first, because updateDepth divides by it.
          fx.rate = fxModRate(v);
          fx.increment = 677.2988f * fx.rate * fx.sampleRateInv;
          fx.updateDepth();
      })> },
    { 4, 0.5f, "Depth", nullptr, fxSetter<FX_Chorus, ([](FX_Chorus& fx, float) { fx.updateDepth(); })> },
    { 0, 0.0f, "Pre Del", fxChorusPreDelDisplay,
      fxSetter<FX_Chorus, ([](FX_Chorus& fx, float v) { fx.preDelay = fxChorusPreDelay(v, fx.sampleRate); })> },
};

FX_Chorus::FX_Chorus() : FX("Chorus", slotTable) {}

// Above a rate of about 0.83 the depth shrinks in proportion to 1 / rate, so faster sweeps do not
// bend the pitch further. The factor 0.5 allows for sin + 1 reaching 2. At 48000 Hz the full sweep
// is 1152 frames, and with 1153 of pre-delay it stays inside the 2400-frame line.
void FX_Chorus::updateDepth()
{
    float d = unitValue(3);
    depth = std::fmin(0.024f, 0.02f / rate) * sampleRate * 0.5f * d * d;
}

void FX_Chorus::setSampleRate(float newRate)
{
    if (!storeSampleRate(newRate))
        return;
    writePosition = 0;
    leftTap = rightTap = FXMovingTap();
    leftPhase = rightPhase = 0.0f;
    control.reset();
    // A failed allocation leaves the buffer invalid, so render passes the signal through until a
    // later rate change succeeds.
    if (!buffer.prepare(int32_t(0.05f * sampleRate), 1))
        buffer.release();
    reapplyParameters();
}

void FX_Chorus::render(float* left, float* right, int32_t frames)
{
    if (!buffer.valid())
        return;
    const int32_t n = buffer.size();
    // Mix 0 gives 1 and 0, mix 0.5 gives 0.75 and 0.375, mix 1 gives 0 and 0.5. The factor 0.5
    // makes up for the line holding the sum of two channels.
    const float dry = 1.0f - mix * mix, wet = 0.5f * (2.0f * mix - mix * mix);
    int32_t w = writePosition;
    FXMovingTap lt = leftTap, rt = rightTap;
    for (int32_t i = 0; i < frames; ++i) {
        if (control.tick()) {
            leftPhase = fxModWrapAbove(leftPhase + increment, kFXChorusTwoPi);
            lt.aim((std::sin(leftPhase) + 1.0f) * depth + preDelay, w, n, 256);
            // A different speed, and the cosine instead of the sine, keep the right sweep from
            // following the left one.
            rightPhase = fxModWrapAbove(rightPhase + 1.41f * increment, kFXChorusTwoPi);
            rt.aim((std::cos(rightPhase) + 1.0f) * depth + preDelay, w, n, 256);
        }
        float l = left[i], r = right[i];
        left[i] = dry * l + wet * fxChorusRead(buffer, lt);
        lt.step(n);
        right[i] = dry * r + wet * fxChorusRead(buffer, rt);
        rt.step(n);
        // Written after both reads, which is why the taps stay at least one frame behind.
        w = fxChorusWrite(buffer, w, n, l + r);
    }
    writePosition = w;
    leftTap = lt;
    rightTap = rt;
}

const FXSlotTable FX_Ensemble::slotTable = {
    { 1, 0.5f, "Mix", nullptr, fxSetter<FX_Ensemble, ([](FX_Ensemble& fx, float v) { fx.mix = v; })> },
    { 0, 0.0f },
    { 3, 0.5f, "Rate", nullptr,
      fxSetter<FX_Ensemble, ([](FX_Ensemble& fx, float v) {
          fx.rate = fxModRate(v);
          fx.increment = 169.3247f * fx.rate * fx.sampleRateInv;
          fx.updateDepth();
      })> },
    { 4, 0.5f, "Depth", nullptr, fxSetter<FX_Ensemble, ([](FX_Ensemble& fx, float) { fx.updateDepth(); })> },
    { 0, 0.0f, "Shimmer", nullptr, fxSetter<FX_Ensemble, ([](FX_Ensemble& fx, float v) { fx.shimmer = 0.25f * v * v; })> },
    { 0, 0.0f, "Width", nullptr, fxSetter<FX_Ensemble, ([](FX_Ensemble& fx, float v) { fx.width = 1.2f * v; })> },
};

FX_Ensemble::FX_Ensemble() : FX("Ensemble", slotTable) {}

void FX_Ensemble::updateDepth()
{
    float d = unitValue(3);
    // The lower limit keeps the depth above zero when the slot is at 0. At the top, 288 frames at
    // 48000 Hz, the largest tap factor of 3 gives 864 frames, well inside the line.
    depth = std::fmax(std::fmin(0.024f, 0.02f / rate) * sampleRate * 0.25f * d * d, 0.071f);
}

void FX_Ensemble::setSampleRate(float newRate)
{
    if (!storeSampleRate(newRate))
        return;
    writePosition = 0;
    for (FXMovingTap& tap : taps)
        tap = FXMovingTap();
    phase = 0.0f;
    control.reset();
    if (!buffer.prepare(int32_t(0.05f * sampleRate), 1))
        buffer.release();
    reapplyParameters();
}

void FX_Ensemble::render(float* left, float* right, int32_t frames)
{
    if (!buffer.valid())
        return;
    const int32_t n = buffer.size();
    const float dry = 1.0f - mix * mix, wet = 0.2f * (2.0f * mix - mix * mix);
    int32_t w = writePosition;
    FXMovingTap t1 = taps[0], t2 = taps[1], t3 = taps[2];
    for (int32_t i = 0; i < frames; ++i) {
        if (control.tick()) {
            phase = fxModWrapAbove(phase + increment, kFXChorusTwoPi);
            // Offsets of 2 and 4 radians spread the three taps over roughly thirds of a turn.
            const float p1 = phase, p2 = phase + 2.0f, p3 = phase + 4.0f;
            // The shimmer uses whole multiples of the phase, so it does not jump when the phase
            // wraps by a full turn. A fractional multiple would.
            t1.aim((1.5f + std::sin(p1) + (std::sin(9.0f * p1) + 1.0f) * shimmer) * depth, w, n, 32);
            t2.aim((1.5f + std::sin(p2) + (std::sin(8.0f * p2) + 1.0f) * shimmer) * depth, w, n, 32);
            t3.aim((1.0f + std::sin(p3) + (std::sin(7.0f * p3) + 1.0f) * shimmer) * depth, w, n, 32);
        }
        float l = left[i], r = right[i];
        // Written before the reads, unlike in FX_Chorus, because the third tap can be aimed at a
        // delay of zero: 1.0 + sin(p3) falls to 0. It then finds the current input and not the
        // oldest sample.
        w = fxChorusWrite(buffer, w, n, l + r);
        float y1 = fxChorusRead(buffer, t1);
        t1.step(n);
        float y2 = fxChorusRead(buffer, t2);
        t2.step(n);
        float y3 = fxChorusRead(buffer, t3);
        t3.step(n);
        // Only the first two taps make the stereo difference, added on the left and taken away on
        // the right. With width 0 both sides get the same wet signal.
        float s = y1 + y2 + y3, d = (y1 - y2) * width;
        left[i] = l * dry + (s + d) * wet;
        right[i] = r * dry + (s - d) * wet;
    }
    writePosition = w;
    taps[0] = t1;
    taps[1] = t2;
    taps[2] = t3;
}

const FXSlotTable FX_Flanger::slotTable = {
    { 1, 0.5f, "Mix", nullptr, fxSetter<FX_Flanger, ([](FX_Flanger& fx, float v) { fx.mix = v; })> },
    { 0, 0.0f },
    { 3, 0.5f, "Rate", nullptr,
      fxSetter<FX_Flanger, ([](FX_Flanger& fx, float v) {
          // At 48000 Hz a rate of 1 moves the phase by about 0.0335 radians per tick.
          fx.rate = fxModRate(v);
          fx.increment = 1608.4955f * fx.rate * fx.sampleRateInv;
      })> },
    { 4, 0.5f, "Depth", fxChorusMillisecondsDisplay,
      fxSetter<FX_Flanger, ([](FX_Flanger& fx, float v) { fx.depth = 0.012f * fx.sampleRate * v; })> },
    { 7, 0.75f, "Feedback", nullptr, fxSetter<FX_Flanger, ([](FX_Flanger& fx, float v) { fx.feedback = -0.95f * v; })> },
    { 0, 0.5f, "Pre Del", fxChorusMillisecondsDisplay,
      fxSetter<FX_Flanger, ([](FX_Flanger& fx, float v) { fx.preDelay = 0.012f * fx.sampleRate * v; })> },
};

FX_Flanger::FX_Flanger() : FX("Flanger", slotTable) {}

void FX_Flanger::setSampleRate(float newRate)
{
    if (!storeSampleRate(newRate))
        return;
    // Positions point at the left sample of a frame, the odd entry, with the right one just below.
    // Starting at 1 and moving by 2 in a line of even length keeps them odd.
    writePosition = tapPosition = 1;
    control.reset();
    lastLeft = lastRight = fraction = speed = phase = 0.0f;
    // Counted in entries, two per frame, so the length is even. At 48000 Hz it holds 1200 frames,
    // above the longest delay of 1152 from depth and pre-delay together.
    int32_t m = 2 * int32_t(0.025f * sampleRate);
    if (m < 2)
        m = 2;
    length = buffer.prepare(m, 2) ? m : 0;
    if (!length)
        buffer.release();
    reapplyParameters();
}

void FX_Flanger::render(float* left, float* right, int32_t frames)
{
    if (!buffer.valid())
        return;
    const int32_t m = length;
    const float dry = 1.0f - mix * mix, wet = 0.5f * (2.0f * mix - mix * mix);
    float* b = buffer.get();
    int32_t w = writePosition, tap = tapPosition;
    float f = fraction, v = speed, lastL = lastLeft, lastR = lastRight;
    for (int32_t i = 0; i < frames; ++i) {
        if (control.tick()) {
            phase = fxModWrapAbove(phase + increment, kFXChorusTwoPi);
            // Where the sweep goes below zero it is folded back up: pre-delay 100 and depth 300
            // with a sine of -1 give a delay of 200 frames.
            float target = std::fabs(std::sin(phase) * depth + preDelay);
            // The distance from the write position in entries, brought round the end of the line.
            // With m = 2400, w = 2399 and tap = 5 it is -2394 + 2400 = 6, which is 3 frames.
            int32_t whole = tap - w;
            if (whole < 0)
                whole += m;
            // The tap must move down one frame per frame just to hold its delay, hence the -1; the
            // rest spreads the change of delay over 256 frames.
            v = (target - f - float(whole / 2)) / 256.0f - 1.0f;
            // The loop below only carries f downwards, so an upward speed would let it grow past
            // 1. The limit means a delay can lengthen by at most one frame per frame.
            if (v > 0.0f)
                v = 0.0f;
        }
        float l = left[i], r = right[i];
        // The feedback takes the delayed samples of the frame before, with a gain of at most 0.95
        // in magnitude, so the loop dies away. Writing first lets a delay of zero read the current
        // input.
        b[w] = feedback * lastL + l + denormal;
        b[w - 1] = feedback * lastR + r + denormal;
        w -= 2;
        if (w < 0) {
            // The first frame was just written, so its copy behind the end is renewed. The reads
            // below need it: with tap = m - 1 they reach entries m and m + 1.
            b[m] = b[0];
            b[m + 1] = b[1];
            w = m - 1;
        }
        lastL = b[tap] + (b[tap + 2] - b[tap]) * f;
        left[i] = dry * l - wet * lastL;
        lastR = b[tap - 1] + (b[tap + 1] - b[tap - 1]) * f;
        right[i] = dry * r - wet * lastR;
        f += v;
        while (f < 0.0f) {
            // For example, f = 0.3 with a speed of -1 becomes -0.7, then 0.3 again with the tap
            // one frame lower.
            f += 1.0f;
            tap -= 2;
            if (tap < 0)
                tap = m - 1;
        }
    }
    writePosition = w;
    tapPosition = tap;
    fraction = f;
    speed = v;
    lastLeft = lastL;
    lastRight = lastR;
    // The next block adds the offset with the opposite sign, so it does not stay in the line as a
    // one-sided level.
    flipDenormal();
}

const FXSlotTable FX_QuadChorus::slotTable = {
    { 1, 0.5f, "Mix", nullptr, fxSetter<FX_QuadChorus, ([](FX_QuadChorus& fx, float v) { fx.mix = v; })> },
    { 0, 0.0f },
    { 3, 0.5f, "Rate", nullptr,
      fxSetter<FX_QuadChorus, ([](FX_QuadChorus& fx, float v) {
          fx.increment = 108.8f * fxModRate(v) * fx.sampleRateInv;
          // The sweep depth depends on the rate slot as well, so both slots must refresh it.
          fx.updateDepth();
      })> },
    { 4, 0.5f, "Depth", nullptr, fxSetter<FX_QuadChorus, ([](FX_QuadChorus& fx, float) { fx.updateDepth(); })> },
    { 0, 0.0f, "Pre Del", fxChorusPreDelDisplay,
      fxSetter<FX_QuadChorus, ([](FX_QuadChorus& fx, float v) { fx.preDelay = fxChorusPreDelay(v, fx.sampleRate); })> },
    { 0, 0.0f, "Tone",
      [](const FX&, float v, char* text, size_t size) { std::snprintf(text, size, "%.0f %%", 200.0f * v - 100.0f); },
      fxSetter<FX_QuadChorus, ([](FX_QuadChorus& fx, float v) {
          // The middle of the range is the most open. Up to 0.5 the line gets the low-pass output,
          // with the tone rising from 4000 to 44000 times the reciprocal rate; above 0.5 it gets
          // the high-pass output, rising from 50 to 8050.
          fx.highpass = v > 0.5f;
          if (fx.highpass)
              fx.tone = (32000.0f * (v - 0.5f) * (v - 0.5f) + 50.0f) * fx.sampleRateInv;
          else
              fx.tone = (160000.0f * v * v + 4000.0f) * fx.sampleRateInv;
          fx.tone = std::fmin(fx.tone, kFXQuadChorusToneLimit);
      })> },
    { 0, 0.0f, "Feedback", nullptr,
      fxSetter<FX_QuadChorus, ([](FX_QuadChorus& fx, float v) { fx.feedback = -0.23f * v - 0.01f; })> },
};

FX_QuadChorus::FX_QuadChorus() : FX("Quad Chorus", slotTable) {}

void FX_QuadChorus::updateDepth()
{
    float d = unitValue(3);
    depth = fxChorusSweepDepth(d, unitValue(2), sampleRate);
}

void FX_QuadChorus::setSampleRate(float newRate)
{
    if (!storeSampleRate(newRate))
        return;
    control.reset();
    phaseA = phaseB = 0.0f;
    writePosition = 0;
    for (FXMovingTap& tap : taps)
        tap = FXMovingTap();
    toneA = toneB = 0.0f;
    if (!buffer.prepare(int32_t(0.1f * sampleRate), 1))
        buffer.release();
    reapplyParameters();
}

void FX_QuadChorus::render(float* left, float* right, int32_t frames)
{
    if (!buffer.valid())
        return;
    const int32_t n = buffer.size();
    const float dry = 1.0f - mix * mix, wet = 0.25f * (2.0f * mix - mix * mix);
    int32_t w = writePosition;
    FXMovingTap t1 = taps[0], t2 = taps[1], t3 = taps[2], t4 = taps[3];
    float a1 = toneA, b1 = toneB;
    for (int32_t i = 0; i < frames; ++i) {
        if (control.tick()) {
            phaseA = fxModWrapAbove(phaseA + increment, 2.0f);
            float a = fxChorusTriangle(phaseA) * depth;
            t1.aim(a + preDelay, w, n, 256);
            // Mirrors the first tap, so one delay grows while the other shrinks and their pitch
            // shifts go opposite ways.
            t2.aim(preDelay + depth - a, w, n, 256);
            // The second pair feeds the right channel and runs 1.41 times as fast, so the two
            // sides drift against each other.
            phaseB = fxModWrapAbove(phaseB + 1.41f * increment, 2.0f);
            float b = fxChorusTriangle(phaseB) * depth;
            t3.aim(b + preDelay, w, n, 256);
            t4.aim(preDelay + depth - b, w, n, 256);
        }
        float l = left[i], r = right[i];
        float yL = fxChorusRead(buffer, t1) + fxChorusRead(buffer, t2);
        left[i] = dry * l + wet * yL;
        t1.step(n);
        t2.step(n);
        float yR = fxChorusRead(buffer, t3) + fxChorusRead(buffer, t4);
        right[i] = dry * r + wet * yR;
        t3.step(n);
        t4.step(n);
        // f is the high-pass output, worked out from the filter state of the previous frame; a1
        // and b1 are then updated in that order. The feedback is at most 0.24 in magnitude, so
        // over four taps it amounts to 0.96 ahead of the filter.
        float f = l + r - b1 - a1 + (yL + yR) * feedback;
        a1 += f * tone;
        b1 += a1 * tone;
        w = fxChorusWrite(buffer, w, n, highpass ? f : b1);
    }
    writePosition = w;
    taps[0] = t1;
    taps[1] = t2;
    taps[2] = t3;
    taps[3] = t4;
    toneA = a1;
    toneB = b1;
}

const FXSlotTable FX_SpaceChorus::slotTable = {
    { 1, 0.5f, "Mix", nullptr, fxSetter<FX_SpaceChorus, ([](FX_SpaceChorus& fx, float v) { fx.mix = v; })> },
    { 0, 0.0f },
    { 3, 0.5f, "Rate", nullptr,
      fxSetter<FX_SpaceChorus, ([](FX_SpaceChorus& fx, float v) {
          fx.increment = 116.352f * fxModRate(v) * fx.sampleRateInv;
          fx.updateDepth();
      })> },
    { 4, 0.5f, "Depth", nullptr, fxSetter<FX_SpaceChorus, ([](FX_SpaceChorus& fx, float) { fx.updateDepth(); })> },
    { 0, 0.0f, "Pre Del", fxChorusPreDelDisplay,
      fxSetter<FX_SpaceChorus, ([](FX_SpaceChorus& fx, float v) { fx.preDelay = fxChorusPreDelay(v, fx.sampleRate); })> },
    { 0, 0.0f, "Crossover", nullptr,
      fxSetter<FX_SpaceChorus, ([](FX_SpaceChorus& fx, float v) {
          // At 48000 Hz the top value is 10050 / 48000 = 0.21, but at 8000 Hz it would be 1.26, so
          // the limit of 1.2 takes effect.
          fx.crossover = std::fmin((10000.0f * v * v + 50.0f) * fx.sampleRateInv, kFXChorusFilterLimit);
      })> },
};

FX_SpaceChorus::FX_SpaceChorus() : FX("Space Chorus", slotTable) {}

void FX_SpaceChorus::updateDepth()
{
    float d = unitValue(3);
    depth = fxChorusSweepDepth(d, unitValue(2), sampleRate);
}

void FX_SpaceChorus::setSampleRate(float newRate)
{
    if (!storeSampleRate(newRate))
        return;
    control.reset();
    phase = 0.0f;
    writePosition = 0;
    taps[0] = taps[1] = FXMovingTap();
    sA = sB = sC = sD = 0.0f;
    int32_t n = int32_t(0.1f * sampleRate);
    bool ok = first.prepare(n, 1);
    // prepare stands before && so the second line is prepared even if the first failed. Both are
    // released unless both succeed, as render uses one length and one write position for the two.
    ok = second.prepare(n, 1) && ok;
    length = ok ? first.size() : 0;
    if (!ok) {
        first.release();
        second.release();
    }
    reapplyParameters();
}

void FX_SpaceChorus::render(float* left, float* right, int32_t frames)
{
    if (!second.valid() || !first.valid())
        return;
    const int32_t n = length;
    const float m = mix, dry = 1.0f - mix * mix, k = crossover;
    int32_t w = writePosition;
    FXMovingTap t1 = taps[0], t2 = taps[1];
    float a = sA, b = sB, c = sC, d = sD;
    for (int32_t i = 0; i < frames; ++i) {
        if (control.tick()) {
            phase = fxModWrapAbove(phase + increment, 2.0f);
            float s = fxChorusTriangle(phase) * depth;
            t1.aim(s + preDelay, w, n, 256);
            t2.aim(preDelay + depth - s, w, n, 256);
        }
        float l = left[i], r = right[i];
        float y1 = fxChorusRead(first, t1);
        t1.step(n);
        float y2 = fxChorusRead(second, t2);
        t2.step(n);
        // Splits the input: t is the high band, which goes into the line, and b the low band,
        // which skips the chorus and is added straight to the output.
        float t = l - b - a;
        a += t * k;
        b += a * k;
        first[w] = t;
        // The tap difference enters the left side with one sign and the right with the other, so
        // it cancels when the channels are summed, leaving the dry signal and the low bands.
        left[i] = l * dry + (y2 - y1 + b) * m;
        float u = r - d - c;
        c += u * k;
        d += c * k;
        second[w] = u;
        right[i] = r * dry + (y1 - y2 + d) * m;
        w = fxDown(w, n);
        // Both lines share w, so one test serves to refresh both guard entries.
        if (w == n - 1) {
            first.copyGuard();
            second.copyGuard();
        }
    }
    writePosition = w;
    taps[0] = t1;
    taps[1] = t2;
    sA = a;
    sB = b;
    sC = c;
    sD = d;
}

/*
 * Shifts pitch by reading a delay line at a steadily changing distance from the write point; a
 * detuner and a full pitch shifter share one render loop. setParameter turns slot values into tap
 * speeds, window and mix, and the shifter adds a base delay, feedback and routing that the detuner
 * leaves at their defaults. A rate change sizes both lines anew and then reapplies the parameters,
 * because window and delay are counted in samples. Until both lines are valid, render leaves the
 * audio as it came; otherwise it carries tap positions and last outputs from block to block.
 */
#include "sampler/effects/fxpitch.h"

#include <cmath>
#include <cstdio>

namespace {

void fxPitchLatencyDisplay(const FX&, float v, char* text, size_t size)
{
    std::snprintf(text, size, "%4.0f ms", 35.0f * v + 5.0f);
}

void fxPitchSemitoneDisplay(const FX&, float v, char* text, size_t size)
{
    std::snprintf(text, size, "%4.2f", 24.0f * v - 12.0f);
}

int32_t fxPitchRouting(float v)
{
    // The factor 4.9 keeps v = 1 within the five routings: it gives 4, and 0.5 gives 2.
    return int32_t(4.9f * v);
}

float fxPitchSpeed(float v)
{
    // The exponential is the pitch ratio, 0.5 at v = 0 and 2 at v = 1, so the speed runs from 0.5
    // through about 0 at the centre down to -1.
    return 1.0f - std::exp(1.38629f * v - 0.693147f);
}

const FXSlotTable fxDetuneSlots = {
    { 1, 0.5f, "Mix" },
    { 0, 0.0f },
    // A blank and the cent sign of Mac Roman after the number.
    { 3, 0.5f, "Detune",
      [](const FX&, float v, char* text, size_t size) { std::snprintf(text, size, "%4.1f \xA2", 50.0f * v * v); } },
    { 5, 0.5f, "Latency", fxPitchLatencyDisplay },
};

// Made like the detuner: its kinds and values in slots 0 to 3, the rest 0.
const FXSlotTable fxPitchSlots = {
    { 1, 0.5f, "Mix" },
    { 0, 0.0f, "Sync", [](const FX&, float v, char* text, size_t size) { fxKindDisplay(2, v, text, size); } },
    { 3, 0.5f, "Left", fxPitchSemitoneDisplay },
    { 5, 0.5f, "Right", fxPitchSemitoneDisplay },
    { 0, 0.0f, "Latency", fxPitchLatencyDisplay },
    { 0, 0.0f, "Delay",
      [](const FX& fx, float v, char* text, size_t size) {
          if (fx.unitValue(1) > 0.5f)
              noteName(text, size, 1.0f - v);
          else
              std::snprintf(text, size, "%.3f s", v * v);
      } },
    { 0, 0.0f, "Feedback" },
    { 0, 0.0f, "Routing:",
      [](const FX&, float v, char* text, size_t size) {
          static const char* const names[] = { "L>L, L>R", "L>L, R>R", "No Delay", "R>L, L>R", "R>L, R>R" };
          std::snprintf(text, size, "%s", names[fxPitchRouting(v)]);
      } },
};

} // namespace

FX_Detune::FX_Detune() : FX("Detune", fxDetuneSlots) {}

void FX_Detune::setWindow(float v)
{
    window = int32_t((0.035f * v + 0.005f) * sampleRate);
    // Only the lowest rates give less; a window of 0 would divide by zero.
    if (window < 2)
        window = 2;
}

void FX_Detune::setParameter(int32_t index, float value)
{
    FX::setParameter(index, value);
    float v = fxUnit(value);
    switch (index) {
    case 0:
        mix = v;
        break;
    case 2: {
        // At v = 1 this is 50 cents, ln 2 * 50 / 1200. The positive left speed lengthens the delay
        // and lowers the pitch; the negative right speed raises it.
        const float k = 0.028881133f * v * v;
        leftSpeed = std::exp(k) - 1.0f;
        rightSpeed = std::exp(-k) - 1.0f;
        break;
    }
    case 3:
        setWindow(v);
        break;
    default:
        break;
    }
}

void FX_Detune::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    writePosition = 0;
    leftPosition = rightPosition = 0.0f;
    lastLeft = lastRight = 0.0f;
    int32_t n = int32_t(1.2f * sampleRate);
    bool ok = leftLine.prepare(n, 1);
    // prepare stands before ok, so the right line is tried even if the left one failed.
    ok = rightLine.prepare(n, 1) && ok;
    length = ok ? n : 0;
    if (!ok) {
        leftLine.release();
        rightLine.release();
    }
    reapplyParameters();
}

void FX_Detune::render(float* left, float* right, int32_t frames)
{
    if (!rightLine.valid() || !leftLine.valid())
        return;
    const int32_t n = length;
    // At mix 0.5 both gains are 0.75; at 0 only the dry signal remains, at 1 only the wet.
    const float dry = 1.0f - mix * mix, wet = 2.0f * mix - mix * mix;
    const int32_t win = window;
    const float winF = float(win), winInv = 1.0f / winF;
    float fb = feedback;
    int32_t d = baseDelay;
    // Which last output feeds each line: 0 the left one, 1 the right one.
    int32_t leftSource = 0, rightSource = 1;
    switch (routing) {
    case 0:
        rightSource = 0;
        break;
    case 2:
        fb = 0.0f;
        d = 0;
        lastLeft = lastRight = 0.0f;
        break;
    case 3:
        leftSource = 1;
        rightSource = 0;
        break;
    case 4:
        leftSource = 1;
        break;
    default:
        break;
    }
    int32_t w = writePosition;
    float last[2] = { lastLeft, lastRight };
    float pos[2] = { leftPosition, rightPosition };
    const float speed[2] = { leftSpeed, rightSpeed };
    FXBuffer* lines[2] = { &leftLine, &rightLine };
    for (int32_t i = 0; i < frames; ++i) {
        // Writing runs downward, so higher indices hold older sound. Cell 0 was written last when
        // the index wraps, which is when the guard cell past the end must be renewed for
        // interpolated reads starting at n - 1.
        if (--w < 0) {
            w = n - 1;
            leftLine.copyGuard();
            rightLine.copyGuard();
        }
        const float in[2] = { left[i], right[i] };
        const float fed[2] = { fb * last[leftSource] + in[0], fb * last[rightSource] + in[1] };
        leftLine[w] = fed[0];
        rightLine[w] = fed[1];
        float out[2];
        for (int32_t c = 0; c < 2; ++c) {
            float p = pos[c] + speed[c];
            if (p < 0.0f)
                p += winF;
            // Not an else: adding the window to a tiny negative position can round to the window
            // itself.
            if (p >= winF)
                p -= winF;
            pos[c] = p;
            const float g = 1.0f - p * winInv;
            const float g2 = g * g;
            // At p = 0 the weight is 1 and only the farther tap b sounds; near the window's end
            // only a does. Tap a has then reached the delay b has at p = 0, so the wrap is
            // continuous.
            const float xf = 2.0f * g2 - g2 * g2;
            const int32_t whole = int32_t(p);
            const float f = p - float(whole);
            int32_t a = d + w + whole;
            if (a > n - 1)
                a -= n;
            int32_t b = a + win;
            if (b > n - 1)
                b -= n;
            const FXBuffer& line = *lines[c];
            const float y1 = line.readLinear(a, f);
            const float y2 = line.readLinear(b, f);
            out[c] = y1 + (y2 - y1) * xf;
            last[c] = out[c];
        }
        left[i] = in[0] * dry + out[0] * wet;
        right[i] = in[1] * dry + out[1] * wet;
    }
    writePosition = w;
    leftPosition = pos[0];
    rightPosition = pos[1];
    lastLeft = last[0];
    lastRight = last[1];
}

FX_Pitch::FX_Pitch() : FX_Detune("Pitch Shift", fxPitchSlots) {}

void FX_Pitch::updateDelay()
{
    float b;
    const float v = unitValue(5);
    if (unitValue(1) > 0.5f) {
        b = samplesPerBeat / noteValue(1.0f - v);
        // Halving keeps the note's timing while bringing the delay to a second or less, which fits
        // the 1.2 second lines together with both windows.
        while (b > sampleRate)
            b *= 0.5f;
    } else {
        b = (0.999f * v * v + 0.001f) * sampleRate;
    }
    const int32_t whole = int32_t(b);
    // The taps add about half a window on average, so that much is taken off; delays shorter than
    // the window use the window alone.
    baseDelay = whole < window ? 0 : whole - window / 2;
}

void FX_Pitch::setParameter(int32_t index, float value)
{
    // Calls FX directly, because slots 2 and 3 mean something else in FX_Detune. The value is
    // stored first, as updateDelay reads slots 1 and 5 back.
    FX::setParameter(index, value);
    float v = fxUnit(value);
    switch (index) {
    case 0:
        mix = v;
        break;
    case 1:
    case 5:
        updateDelay();
        break;
    case 2:
        leftSpeed = fxPitchSpeed(v);
        break;
    case 3:
        rightSpeed = fxPitchSpeed(v);
        break;
    case 4:
        setWindow(v);
        break;
    case 6:
        feedback = -0.999f * v;
        break;
    case 7:
        routing = fxPitchRouting(v);
        break;
    default:
        break;
    }
}

void FX_Pitch::setTempo(float bpm, float beatsPerSample)
{
    // The negated comparisons also reject NaN, which leaves the last tempo in force.
    if (!(bpm > 0.0f) || !std::isfinite(bpm) || !(beatsPerSample > 0.0f) || !std::isfinite(beatsPerSample))
        return;
    const float spb = 1.0f / beatsPerSample;
    if (!(spb <= kFXMaxSamplesPerBeat))
        return;
    samplesPerBeat = spb;
    setParameter(5, rawValue(5));
}

/*
 * Four reverbs that sum the input pair, filter it, smear it through all-pass stages and build a
 * tail from delay lines. The base class owns the mix and input filters, and its setSampleRate runs
 * prepare before it reapplies the parameters, so coefficients and lengths follow the new rate.
 * Write positions move downward through the buffers, so an offset added to a position is a delay
 * in samples. render works on local copies of positions and filter states and stores them at the
 * end of the block; it leaves the audio untouched while the buffers are not ready.
 */
#include "sampler/effects/fxreverbs.h"

#include <cmath>
#include <cstdio>

namespace {

// Coefficient of the input lowpass and of the comb damping.
float fxReverbHighCoefficient(float v, float rate)
{
    // At 44100 Hz this gives about 0.20 for v = 0 and 0.90 for v = 1. It stays below 1, so the
    // one-pole filters using it settle without overshoot.
    return 1.0f - std::exp(-(90000.0f * v * v * v + 10000.0f) / rate);
}

// One all-pass stage of a shared buffer: reads at `read`, writes at `write`.
inline float fxReverbAllpass(float* buffer, int32_t write, int32_t read, float gain, float in, float offset)
{
    // The old sample is read before the write, so equal positions would mean a delay of the whole
    // buffer. The offset goes only into the stored sample, where it keeps a fading tail from
    // becoming denormal.
    float y = buffer[read] - gain * in;
    buffer[write] = in + gain * y + offset;
    return y;
}

inline int32_t fxReverbAt(int32_t base, int32_t offset, int32_t length)
{
    // Wraps once only, so base and offset must both lie in 0 to length - 1.
    int32_t p = base + offset;
    return p >= length ? p - length : p;
}

// Four all-pass stages in a row: stage k writes at offset at[k] from w and
// reads at at[k + 1].
inline float fxReverbDiffuse(float* buffer, int32_t w, const int32_t* at, const float* gains, int32_t n, float u)
{
    // Stage k reads the cell that stage k + 1 then overwrites, so the stages have to run in
    // ascending order. The delay of a stage is at[k + 1] - at[k].
    for (int k = 0; k < 4; ++k)
        u = fxReverbAllpass(buffer, fxReverbAt(w, at[k], n), fxReverbAt(w, at[k + 1], n), gains[k], u, 0.0f);
    return u;
}

// The offsets of a row of stages in one buffer of n: at[0] is 0 and stage k
// adds the whole samples of length * factors[k].
void fxReverbChain(int32_t* at, int32_t stages, float length, const float* factors, int32_t n)
{
    int64_t cumulative = 0;
    at[0] = 0;
    for (int32_t k = 0; k < stages; ++k) {
        // Each stage is truncated before it is summed: length 100 with the factors 0.3747, 0.2823,
        // 0.7309 and 1 gives the offsets 0, 37, 65, 138 and 238 in a large enough buffer.
        cumulative += int32_t(length * factors[k]);
        at[k + 1] = fxWrap(cumulative, n);
    }
}

// The same with each stage `ratio` times as long as the one before.
void fxReverbGeometricChain(int32_t* at, int32_t stages, float length, float ratio, int32_t n)
{
    int64_t cumulative = 0;
    at[0] = 0;
    for (int32_t k = 0; k < stages; ++k) {
        // Only the added value is truncated, while length keeps its fraction for the next stage:
        // 100 with ratio 0.79 adds 100, 79, 62 and 49.
        cumulative += int32_t(length);
        at[k + 1] = fxWrap(cumulative, n);
        length *= ratio;
    }
}

// The lengths of the early reflections' stages; the hall uses the first four.
const float fxReverbStageFactors[5] = { 0.3747f, 0.2823f, 0.7309f, 1.0f, 0.913f };

// Sizes a diffuser's buffer and the lines that follow it.
template <size_t count>
bool fxReverbPrepareLines(FXBuffer& allpass, int32_t allpassLength, FXBuffer (&lines)[count], int32_t lineLength)
{
    // The result is collected without short-circuiting the lines, so one failure does not stop the
    // rest from being prepared.
    bool ok = allpass.prepare(allpassLength);
    for (FXBuffer& line : lines)
        ok = line.prepare(lineLength) && ok;
    return ok;
}

// The decay time of the comb reverbs.
void fxReverbDecayDisplay(const FX&, float v, char* text, size_t size)
{
    std::snprintf(text, size, "%.2f s", 9.5f * v * v * v + 0.5f);
}

// A row's place is the slot index setParameter receives. Rows 5 and 6 are the two filter slots the
// hall passes to its base class; the other reverbs pass 3 and 4.
const FXSlotTable fxHallRevSlots = {
    { 1, 0.5f, "Mix" },
    { 0, 0.0f, "" },
    { 3, 0.5f, "Time", fxReverbDecayDisplay },
    { 4, 0.5f, "Pre Del",
      [](const FX&, float v, char* text, size_t size) { std::snprintf(text, size, "%.0f ms", 400.0f * v * v); } },
    { 9, 0.75f, "HF Damp" },
    { 0, 0.0f, "Low EQ" },
    { 9, 0.0f, "Hi EQ" },
};

const FXSlotTable fxEarlyRefSlots = {
    { 1, 0.5f, "Mix" },
    { 0, 0.0f, "" },
    { 3, 0.5f, "Time",
      [](const FX&, float v, char* text, size_t size) { std::snprintf(text, size, "%.0f ms", 250.0f * v * v); } },
    { 4, 0.5f, "Low EQ" },
    { 9, 0.75f, "High EQ" },
};

// The time shown uses the same formula as setParameter, which then rounds it down to steps of 2520
// samples.
const FXSlotTable fxNonLinRevSlots = {
    { 1, 0.5f, "Mix" },
    { 0, 0.0f, "" },
    { 3, 0.5f, "Time",
      [](const FX&, float v, char* text, size_t size) { std::snprintf(text, size, "%.2f s", 0.45f * v + 0.05f); } },
    { 4, 0.5f, "Low EQ" },
    { 9, 0.75f, "High EQ" },
};

const FXSlotTable fxReverbSlots = {
    { 1, 0.5f, "Mix" },
    { 0, 0.0f, "" },
    { 3, 0.5f, "Time", fxReverbDecayDisplay },
    { 4, 0.5f, "Low EQ" },
    { 9, 0.75f, "High EQ" },
};

} // namespace

void FXReverb::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    // The states are cleared along with the buffers, so no sound from the old rate leaks into the
    // new one.
    lowpassState = highpassState = 0.0f;
    ready = prepare();
    reapplyParameters();
}

void FXReverb::setParameter(int32_t index, float value)
{
    FX::setParameter(index, value);
    float v = fxUnit(value);
    if (index == 0)
        mix = v;
    else if (index == lowSlot)
        kLow = 2000.0f * v * sampleRateInv;
    else if (index == highSlot)
        kHigh = fxReverbHighCoefficient(v, sampleRate);
}

FX_HallRev::FX_HallRev() : FXReverb("Hall Reverb", fxHallRevSlots, 5, 6) {}

void FX_HallRev::setParameter(int32_t index, float value)
{
    FXReverb::setParameter(index, value);
    float v = fxUnit(value);
    switch (index) {
    case 2:
        // The gain runs from -0.58 to -0.98. Its size must stay below 1, or the comb loops would
        // no longer die away.
        combGain = -0.4f * v - 0.58f;
        combBase = 0.09f * sampleRate;
        break;
    case 3:
        // At most 0.399 seconds, just inside the pre-delay buffer of about 0.4 seconds that
        // prepare allocates.
        preDelay = int32_t(0.399f * sampleRate * v * v);
        break;
    case 4:
        damping = fxReverbHighCoefficient(v, sampleRate);
        break;
    default:
        break;
    }
}

bool FX_HallRev::prepare()
{
    writePosition = preDelayPosition = 0;
    for (float& d : dampState)
        d = 0.0f;
    int32_t n = int32_t(0.1f * sampleRate);
    bool ok = preDelayBuffer.prepare(4 * n) && allpass.prepare(n);
    for (FXBuffer& c : combs)
        ok = c.prepare(n) && ok;
    return ok;
}

void FX_HallRev::render(float* left, float* right, int32_t frames)
{
    if (!ready)
        return;
    const int32_t n = allpass.size();
    const int32_t n4 = preDelayBuffer.size();

    int32_t ap[5];
    // The four stages add up to about 0.084 seconds, which fits the 0.1 second buffer.
    fxReverbChain(ap, 4, 0.39f * combBase, fxReverbStageFactors, n);
    const float apGain[4] = { 0.833f, 0.833f, 0.65f, 0.65f };
    float c = combBase;
    int32_t comb[6];
    // The six combs get unequal lengths, about 90, 83, 78, 70, 65 and 58 ms, so that their echoes
    // do not pile up on the same moments.
    comb[0] = fxWrap(int32_t(c), n);
    c *= 0.9231f;
    comb[1] = fxWrap(int32_t(c), n);
    c *= 0.9444f;
    comb[2] = fxWrap(int32_t(c), n);
    c *= 0.8971f;
    comb[3] = fxWrap(int32_t(c), n);
    c *= 0.918f;
    comb[4] = fxWrap(int32_t(c), n);
    c *= 0.8929f;
    comb[5] = fxWrap(int32_t(c), n);
    const int32_t pre = fxWrap(preDelay, n4);

    int32_t w = writePosition, p = preDelayPosition;
    float s = lowpassState, h = highpassState;
    float damp[6];
    for (int k = 0; k < 6; ++k)
        damp[k] = dampState[k];
    float* apBuffer = allpass.get();
    for (int32_t i = 0; i < frames; ++i) {
        float l = left[i], r = right[i];
        // Written before the read, so a pre-delay of 0 returns the current sample.
        preDelayBuffer[p] = l + r;
        int32_t read = fxReverbAt(p, pre, n4);
        p = fxDown(p, n4);
        s = s + (0.2f * preDelayBuffer[read] - s) * kHigh + denormal;
        // The state h follows the lows of the lowpassed signal, and taking it away leaves the
        // highpassed input.
        float x = s - h;
        h = h + x * kLow;
        float d = fxReverbDiffuse(apBuffer, w, ap, apGain, n, x);
        w = fxDown(w, n);
        float y[6];
        for (int k = 0; k < 6; ++k) {
            y[k] = combGain * combs[k][fxReverbAt(w, comb[k], n)];
            // The lowpass sits inside the comb's loop, so highs lose more on every pass than lows.
            // A larger damping coefficient therefore gives a brighter tail.
            damp[k] = damp[k] + (y[k] - damp[k]) * damping;
            combs[k][w] = damp[k] + d;
        }
        // Even combs feed the left side and odd ones the right, while the diffused input d is
        // common to both.
        left[i] = l + (d + y[0] + y[2] + y[4] - l) * mix;
        right[i] = r + (d + y[1] + y[3] + y[5] - r) * mix;
    }
    writePosition = w;
    preDelayPosition = p;
    for (int k = 0; k < 6; ++k)
        dampState[k] = damp[k];
    endBlock(s, h);
}

FX_EarlyRef::FX_EarlyRef() : FXReverb("Early Reflections", fxEarlyRefSlots, 3, 4) {}

void FX_EarlyRef::setParameter(int32_t index, float value)
{
    FXReverb::setParameter(index, value);
    if (index == 2) {
        float v = fxUnit(value);
        // The added 10 keeps the stages from collapsing at v = 0: the shortest is then int(2.823),
        // or 2 samples.
        baseLength = std::floor(0.025f * sampleRate * v * v) + 10.0f;
        gain = 0.9f - 0.4f * v;
    }
}

bool FX_EarlyRef::prepare()
{
    writePosition = 0;
    return buffer.prepare(int32_t(0.2f * sampleRate));
}

void FX_EarlyRef::render(float* left, float* right, int32_t frames)
{
    if (!ready)
        return;
    const int32_t n = buffer.size();
    int32_t at[6];
    fxReverbChain(at, 5, baseLength, fxReverbStageFactors, n);
    const float a = gain;
    const float o = 0.83333f * a;
    float* b = buffer.get();
    int32_t w = writePosition;
    float s = lowpassState, h = highpassState;
    for (int32_t i = 0; i < frames; ++i) {
        float l = left[i], r = right[i];
        s = s + (l + r - s) * kHigh + denormal;
        float x = s - h;
        h = h + (x * kLow + denormal);
        float r1 = fxReverbAllpass(b, fxReverbAt(w, at[0], n), fxReverbAt(w, at[1], n), o, x, denormal);
        float t = fxReverbAllpass(b, fxReverbAt(w, at[1], n), fxReverbAt(w, at[2], n), o, r1, denormal);
        float u = fxReverbAllpass(b, fxReverbAt(w, at[2], n), fxReverbAt(w, at[3], n), a, t, denormal);
        // This stage and the next both take u, one for each side. It has to come first, because it
        // reads the cell at at[4] that the next one overwrites.
        float v = fxReverbAllpass(b, fxReverbAt(w, at[3], n), fxReverbAt(w, at[4], n), a, u, denormal);
        float w5 = fxReverbAllpass(b, fxReverbAt(w, at[4], n), fxReverbAt(w, at[5], n), a, u, denormal);
        left[i] = l + (w5 - l) * mix;
        right[i] = r + (v - r) * mix;
        w = fxDown(w, n);
    }
    writePosition = w;
    endBlock(s, h);
}

FX_NonLinRev::FX_NonLinRev() : FXReverb("Non-Linear Reverb", fxNonLinRevSlots, 3, 4) {}

void FX_NonLinRev::setParameter(int32_t index, float value)
{
    FXReverb::setParameter(index, value);
    if (index == 2) {
        float v = fxUnit(value);
        // At 44100 Hz, v = 1 gives 22050 / 2520 = 8 steps; v = 0 gives 0 and is raised to 1, since
        // a gate of no length has no echoes.
        steps = int32_t((0.45f * v + 0.05f) * sampleRate / 2520.0f);
        if (steps == 0)
            steps = 1;
        allpassBase = std::floor(0.05209f * sampleRate * (0.44f * v + 0.1f));
        // The lines recirculate at full gain and rely on a matching later subtraction, so sound
        // stored under an old gate length would not cancel under a new one.
        reinitialise = true;
    }
}

bool FX_NonLinRev::prepare()
{
    allpassPosition = linePosition = 0;
    return fxReverbPrepareLines(allpass, int32_t(0.5f * sampleRate), lines, int32_t(sampleRate));
}

void FX_NonLinRev::render(float* left, float* right, int32_t frames)
{
    if (reinitialise) {
        // The gate's structure follows the time: start again from silence.
        setSampleRate(sampleRate);
        // Cleared after the call, because reapplying slot 2 in there raises the flag again.
        reinitialise = false;
    }
    if (!ready)
        return;
    const int32_t n1 = allpass.size(), n2 = lines[0].size();
    const float dry = 1.0f - mix * mix, wet = 0.2f * mix * mix;

    int32_t ap[5];
    fxReverbGeometricChain(ap, 4, allpassBase, 0.79f, n1);
    // The gate must be a whole number of laps of all four taps: 2520 is 5 * 504, 7 * 360, 8 * 315
    // and 9 * 280. From 6 steps up the taps use half the count, which has to be whole, so odd
    // counts are rounded down: 7 becomes 6 and g is 3.
    int32_t fp = steps < 6 ? steps : steps & ~1;
    int32_t g = fp < 6 ? fp : fp / 2;
    const int32_t gate = fxWrap(int64_t(2520) * fp, n2);
    const int32_t tap[4] = { fxWrap(int64_t(504) * g, n2), fxWrap(int64_t(360) * g, n2), fxWrap(int64_t(315) * g, n2),
                             fxWrap(int64_t(280) * g, n2) };

    float* a = allpass.get();
    int32_t q = allpassPosition, w = linePosition;
    float s = lowpassState, h = highpassState;
    for (int32_t i = 0; i < frames; ++i) {
        float l = left[i], r = right[i];
        s = fxFlush(s + (l + r - s) * kHigh);
        h = fxFlush(h);
        float x = s - h;
        h = h + x * kLow;
        float u = x;
        for (int k = 0; k < 4; ++k) {
            float y = a[fxReverbAt(q, ap[k + 1], n1)] - 0.5f * u;
            a[fxReverbAt(q, ap[k], n1)] = fxFlush(u + 0.5f * y);
            u = y;
        }
        const float sv = u;
        q = fxDown(q, n1);
        w = fxDown(w, n2);
        // Each input enters the loops once and is subtracted again one gate later. With 8 steps
        // the gate is 20160 samples and the first tap 2016, so its line repeats a sound 10 times
        // at equal level and then stops.
        float uu = sv - lines[0][fxReverbAt(w, gate, n2)];
        lines[0][w] = sv;
        float c[4];
        for (int k = 0; k < 4; ++k) {
            c[k] = lines[k + 1][fxReverbAt(w, tap[k], n2)];
            lines[k + 1][w] = fxFlush(c[k] + uu);
        }
        // The sides share the first two taps and differ only in the last term, which gives the
        // stereo width.
        left[i] = l * dry + (sv + c[0] - c[1] + c[3]) * wet;
        right[i] = r * dry + (sv + c[0] - c[1] + c[2]) * wet;
    }
    allpassPosition = q;
    linePosition = w;
    endBlock(s, h);
}

FX_Reverb::FX_Reverb() : FXReverb("Reverb", fxReverbSlots, 3, 4) {}

void FX_Reverb::setParameter(int32_t index, float value)
{
    FXReverb::setParameter(index, value);
    // Both lengths depend on the rate alone, so whichever slot is reapplied after a rate change
    // brings them up to date.
    allpassBase = std::floor(0.05209f * sampleRate);
    lineBase = std::floor(0.15331f * sampleRate);
    if (index == 2) {
        float v = fxUnit(value);
        // Rises from 0.16 at v = 0 to 0.66 at v = 1, fastest at the low end.
        feedback = 0.66f - 0.5f * (1.0f - v) * (1.0f - v);
    }
}

bool FX_Reverb::prepare()
{
    allpassPosition = linePosition = 0;
    for (float& o : held)
        o = 0.0f;
    return fxReverbPrepareLines(allpass, int32_t(0.5f * sampleRate), lines, int32_t(0.2f * sampleRate));
}

void FX_Reverb::render(float* left, float* right, int32_t frames)
{
    if (!ready)
        return;
    const int32_t n1 = allpass.size(), n2 = lines[0].size();
    const float b = feedback;
    // More feedback makes a louder tail, so the wet gain falls as b grows: from about 0.38 * mix
    // at b = 0.16 to 0.22 * mix at 0.66.
    const float dry = 1.0f - mix * mix, wet = 0.25f * mix / (0.5f + b);
    int32_t ap[5];
    fxReverbGeometricChain(ap, 4, allpassBase, 0.787f, n1);
    int32_t tap[4];
    float hl = lineBase;
    for (int k = 0; k < 4; ++k) {
        tap[k] = fxWrap(int32_t(hl), n2);
        hl *= 0.79f;
    }
    const float apGain[4] = { 0.6f, 0.6f, 0.6f, 0.6f };
    float* a = allpass.get();
    int32_t q = allpassPosition, w = linePosition;
    float s = lowpassState, h = highpassState;
    float e = held[0], f = held[1], gp = held[2], hp = held[3];
    for (int32_t i = 0; i < frames; ++i) {
        float l = left[i], r = right[i];
        s = s + (l + r + denormal - s) * kHigh;
        float x = s - h;
        h = h + x * kLow;
        const float d = fxReverbDiffuse(a, q, ap, apGain, n1, x);
        q = fxDown(q, n1);
        w = fxDown(w, n2);
        lines[0][w] = f + gp;
        e = b * lines[0][fxReverbAt(w, tap[0], n2)] + d;
        lines[1][w] = e + hp;
        f = b * lines[1][fxReverbAt(w, tap[1], n2)] + d;
        float g3 = lines[2][fxReverbAt(w, tap[2], n2)];
        lines[2][w] = e - hp;
        gp = b * g3 + d;
        float g4 = lines[3][fxReverbAt(w, tap[3], n2)];
        lines[3][w] = f - gp;
        hp = b * g4 + d;
        left[i] = l * dry + (f + g3) * wet;
        right[i] = r * dry - (e + g4) * wet;
    }
    allpassPosition = q;
    linePosition = w;
    held[0] = e;
    held[1] = f;
    held[2] = gp;
    held[3] = hp;
    endBlock(s, h);
}

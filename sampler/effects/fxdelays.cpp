/*
 * Implements the echo effects as circular lines written downwards, so a tap placed above the write
 * position reads what went in that many frames earlier. Slot and tempo changes are turned into
 * whole-sample offsets and filter coefficients, and render only steps positions and mixes.
 * setSampleRate sizes and resets the line first and reapplies the parameters last, because offsets
 * depend on the line length and coefficients on the rate. If a line cannot be allocated, render
 * returns and leaves the block as it was.
 */
#include "sampler/effects/fxdelays.h"

#include <cmath>
#include <cstdio>

namespace {

// Samples per beat from a tempo; false for a tempo that is not a positive
// finite number or would make a delay length overflow.
bool fxDelaySamplesPerBeat(float bpm, float beatsPerSample, float& samplesPerBeat)
{
    // The negated comparisons also reject NaN, which fails every ordered comparison. bpm is only
    // checked: the result comes from beatsPerSample alone, so 1/22050 gives 22050 samples per
    // beat. On false the output argument is not written, so the caller keeps the value it had.
    if (!(bpm > 0.0f) || !std::isfinite(bpm) || !(beatsPerSample > 0.0f) || !std::isfinite(beatsPerSample))
        return false;
    float spb = 1.0f / beatsPerSample;
    if (!(spb <= kFXMaxSamplesPerBeat))
        return false;
    samplesPerBeat = spb;
    return true;
}

float fxDelayDamping(float v, float rate)
{
    // A one-pole coefficient that grows with v. At 44100 Hz, v = 0.5 gives 16875 / 44100 = 0.383
    // and a coefficient of about 0.32. From 0.98 up it is exactly 1, so the filter passes its
    // input unchanged.
    return v >= 0.98f ? 1.0f : 1.0f - std::exp(-(95000.0f * v * v * v + 5000.0f) / rate);
}

void fxDelayBalanceDisplay(const FX&, float v, char* text, size_t size)
{
    // Shows the factor fxDelayTaps applies to the shortened side, so both formulas have to change
    // together: 0.25 reads "L x 0.75".
    if (v < 0.5f)
        std::snprintf(text, size, "L x %.2f", v + 0.5f);
    else
        std::snprintf(text, size, "R x %.2f", 1.5f - v);
}

// The tap offsets of a delay of b samples split by the balance.
void fxDelayTaps(float b, float balance, int32_t& left, int32_t& right)
{
    // One side keeps the whole delay and the other shrinks to no less than half. With b = 1000,
    // balance 0.75 gives left 1000 and right 750, while 0.5 gives 1000 on both. Neither offset
    // exceeds b, so a b that fits the line is enough for both.
    if (balance > 0.5f) {
        left = int32_t(b);
        right = int32_t(b * (1.5f - balance));
    } else {
        right = int32_t(b);
        left = int32_t(b * (0.5f + balance));
    }
}

// The synchronised delay, halved until it fits before the line's end.
float fxDelaySynchronised(float samplesPerBeat, float delayValue, int32_t length)
{
    float b = samplesPerBeat / noteValue(1.0f - delayValue);
    // Halving keeps a power-of-two relation to the chosen note: 100000 samples in a line of 66591
    // become 50000. The caller ensures a length of at least 2, so the limit is 1 or more and the
    // loop ends for a finite b.
    while (b > float(length - 1))
        b *= 0.5f;
    return b;
}

// The delay time: the note value of 1 - v when synchronised, else the seconds.
void fxDelayTimeDisplay(const FX& fx, float v, float seconds, char* text, size_t size)
{
    if (fx.unitValue(1) > 0.5f)
        noteName(text, size, 1.0f - v);
    else
        std::snprintf(text, size, "%.3f s", seconds);
}

// The mono delays' table; only FX_Delay hands it to the base.
const FXSlotTable fxDelaySlots = {
    { 1, 0.5f, "Mix" },
    { 2, 0.0f, "Sync" },
    { 3, 0.5f, "Delay",
      [](const FX& fx, float v, char* text, size_t size) {
          // Must follow the curve in updateLength: at 0.5 the 1.51 s line shows 0.379 s.
          float seconds = static_cast<const FX_Delay&>(fx).getMaximumSeconds() * (0.999f * v * v + 0.001f);
          fxDelayTimeDisplay(fx, v, seconds, text, size);
      } },
    { 7, 0.5f, "Feedback" },
    { 0, 0.5f, "Balance", fxDelayBalanceDisplay },
    { 9, 1.0f, "HF Damp" },
};

const FXSlotTable fxStereoDelSlots = {
    { 1, 0.5f, "Mix" },
    { 2, 0.0f, "Sync" },
    { 3, 0.5f, "Delay",
      [](const FX& fx, float v, char* text, size_t size) {
          fxDelayTimeDisplay(fx, v, 1.5f * (0.999f * v * v + 0.001f), text, size);
      } },
    // Below the middle the lines feed each other, above each feeds itself.
    { 7, 0.75f, "Feedback",
      [](const FX&, float v, char* text, size_t size) {
          if (v < 0.5f)
              std::snprintf(text, size, "R/L %.0f%%", (0.5f - v) * 200.0f);
          else
              std::snprintf(text, size, "L/R %.0f%%", (v - 0.5f) * 200.0f);
      } },
    { 0, 0.5f, "Balance", fxDelayBalanceDisplay },
    { 9, 1.0f, "HF Damp" },
};

void fxTapeDelHeadDisplay(const FX&, float v, char* text, size_t size)
{
    std::snprintf(text, size, "%.1f %%", 87.5f * v + 12.5f);
}

const FXSlotTable fxTapeDelSlots = {
    { 1, 0.5f, "Mix" },
    { 2, 0.0f, "Sync" },
    { 5, 0.5f, "Delay",
      [](const FX& fx, float v, char* text, size_t size) {
          fxDelayTimeDisplay(fx, v, 2.95f * v * v + 0.05f, text, size);
      } },
    { 7, 0.5f, "Feedback" },
    { 0, 0.0f, "Vintage" },
    { 0, 0.0f, "Head 1", fxTapeDelHeadDisplay },
    { 0, 0.0f, "Head 2", fxTapeDelHeadDisplay },
    { 0, 0.0f, "Head 3", fxTapeDelHeadDisplay },
    { 0, 0.0f, "Head 4", fxTapeDelHeadDisplay },
    { 0, 0.0f, "Pan 3+4" },
    { 0, 0.0f, "Vol 3+4" },
};

} // namespace

void FXTwoTapDelay::prepareLine(int32_t frames, int32_t channels)
{
    writePosition = 0;
    fraction = 0.0f;
    // A failed allocation leaves length at 0, which makes updateLength return before it places any
    // tap.
    length = buffer.prepare(channels * frames) ? frames : 0;
    leftOffset = rightOffset = 0;
}

void FXTwoTapDelay::updateLength()
{
    if (length < 2)
        return;
    float b;
    if (unitValue(1) > 0.5f)
        b = fxDelaySynchronised(samplesPerBeat, unitValue(2), length);
    else {
        float v = unitValue(2);
        fraction = 0.999f * v * v + 0.001f;
        // Scaling by length - 1 keeps the longest offset inside the line. With length 66591, v =
        // 0.5 gives a fraction of 0.25075 and about 16697 samples.
        b = float(length - 1) * fraction;
    }
    fxDelayTaps(b, unitValue(4), leftOffset, rightOffset);
}

void FXTwoTapDelay::setParameter(int32_t index, float value)
{
    // The base goes first because updateLength reads the slots back through unitValue. Sync, Delay
    // and Balance share that one recalculation, since each of them can move both taps.
    FX::setParameter(index, value);
    float v = fxUnit(value);
    switch (index) {
    case 0:
        mix = v;
        break;
    case 1:
    case 2:
    case 4:
        updateLength();
        break;
    case 5:
        damping = fxDelayDamping(v, sampleRate);
        break;
    default:
        break;
    }
}

void FXTwoTapDelay::setTempo(float bpm, float beatsPerSample)
{
    if (!fxDelaySamplesPerBeat(bpm, beatsPerSample, samplesPerBeat))
        return;
    // Sends the stored Delay value through setParameter again, so updateLength picks up the new
    // beat length. With Sync off the offsets come out the same.
    setParameter(2, rawValue(2));
}

FX_Delay::FX_Delay() : FX_Delay("Delay", 1.51f) {}

FX_Delay::FX_Delay(const char* shortName, float maximumSeconds) :
    FXTwoTapDelay(shortName, fxDelaySlots), maximum(maximumSeconds)
{
}

FX_LongDel::FX_LongDel() : FX_Delay("Long Delay", 4.01f) {}

void FX_Delay::setParameter(int32_t index, float value)
{
    FXTwoTapDelay::setParameter(index, value);
    // Staying below 1 lets the echoes die away even at full Feedback.
    if (index == 3)
        feedback = 0.995f * fxUnit(value);
}

void FX_Delay::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    dampState = 0.0f;
    // Unlike the stereo delay, the mono one waits for the tempo again.
    samplesPerBeat = 0.0f;
    // The line has to exist before the parameters are reapplied, since updateLength scales by its
    // length.
    prepareLine(int32_t(maximum * sampleRate), 1);
    reapplyParameters();
}

void FX_Delay::render(float* left, float* right, int32_t frames)
{
    if (!buffer.valid())
        return;
    const int32_t n = length;
    const float wet = wetGain(), dry = dryGain();
    // Only the longer tap is fed back, so the repeat period stays the full delay whatever the
    // balance. With equal offsets both taps read the same cell and the choice makes no difference.
    const bool fromLeft = leftOffset > rightOffset;
    int32_t w = writePosition;
    int32_t lt = leftStart(), rt = rightStart();
    float s = dampState;
    for (int32_t i = 0; i < frames; ++i) {
        float l = left[i], r = right[i];
        // Both taps read before the write below. An offset of 0, as with Sync on and no tempo yet,
        // therefore finds the oldest cell and gives a delay of the whole line.
        float lv = buffer[lt];
        left[i] = lv * wet + l * dry;
        lt = fxDown(lt, n);
        float rv = buffer[rt];
        right[i] = rv * wet + r * dry;
        rt = fxDown(rt, n);
        float source = fromLeft ? lv : rv;
        // The damping sits inside the feedback loop, so with a coefficient below 1 each repeat is
        // duller than the one before.
        s = s + ((l + r) * 0.5f + source * feedback - s) * damping;
        buffer[w] = s + denormal;
        w = fxDown(w, n);
    }
    writePosition = w;
    dampState = s;
    flipDenormal();
}

FX_StereoDel::FX_StereoDel() : FXTwoTapDelay("Stereo Delay", fxStereoDelSlots) {}

void FX_StereoDel::setParameter(int32_t index, float value)
{
    FXTwoTapDelay::setParameter(index, value);
    // Maps 0..1 to -0.99..0.99. The sign selects the routing in render and the magnitude is the
    // loop gain: 0.75 gives 0.495 with each line feeding itself.
    if (index == 3)
        feedback = 1.98f * fxUnit(value) - 0.99f;
}

void FX_StereoDel::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    dampLeft = dampRight = 0.0f;
    // The 1.5 s here is also written into the Delay display of fxStereoDelSlots; the two must
    // agree.
    prepareLine(int32_t(1.5f * sampleRate), 2);
    reapplyParameters();
}

void FX_StereoDel::render(float* left, float* right, int32_t frames)
{
    if (!buffer.valid())
        return;
    const int32_t n = length;
    const float wet = wetGain(), dry = dryGain();
    const bool parallel = feedback > 0.0f;
    const float g = std::fabs(feedback);
    int32_t w = writePosition;
    int32_t lt = leftStart(), rt = rightStart();
    float sl = dampLeft, sr = dampRight;
    float* b = buffer.get();
    for (int32_t i = 0; i < frames; ++i) {
        float l = left[i], r = right[i];
        // Offsets count frames, so left samples sit at even indices and right ones at the odd
        // index above.
        float lv = b[2 * lt], rv = b[2 * rt + 1];
        lt = fxDown(lt, n);
        rt = fxDown(rt, n);
        // p feeds the left line and is also what the left output plays. When crossed it is the
        // right tap, so an echo changes sides on each pass. A feedback of exactly 0 takes the
        // crossed branch too.
        float p = parallel ? lv : rv;
        float q = parallel ? rv : lv;
        sl = sl + (g * p + l - sl) * damping;
        b[2 * w] = sl + denormal;
        sr = sr + (g * q + r - sr) * damping;
        b[2 * w + 1] = sr + denormal;
        w = fxDown(w, n);
        left[i] = l * dry + wet * p;
        right[i] = r * dry + wet * q;
    }
    writePosition = w;
    dampLeft = sl;
    dampRight = sr;
    flipDenormal();
}

FX_TapeDel::FX_TapeDel() : FX("Tape Delay", fxTapeDelSlots), random(VsSharedRandom::instance().split()) {}

void FX_TapeDel::updateHeads()
{
    if (length >= 2) {
        float b = base;
        // A head at full value sits at b itself, so b must end up below the length. Values 0 and 1
        // place a head at 12.5 % and 100 % of b: with b = 4410 that is 551 and 4410.
        while (b >= float(length))
            b *= 0.5f;
        for (int32_t k = 0; k < 4; ++k)
            heads[k] = int32_t((0.875f * unitValue(5 + k) + 0.125f) * b);
    }
    // At slot value 0 pan is 0.5 and heads 3 and 4 are spread equally over both sides; at 1 head 4
    // is left and head 3 right.
    pan = 0.5f - 0.5f * unitValue(9);
    float v = unitValue(10);
    volume = 2.0f * v * v;
}

void FX_TapeDel::setParameter(int32_t index, float value)
{
    FX::setParameter(index, value);
    float v = fxUnit(value);
    switch (index) {
    // Cases that return leave the heads where they are; the others go on to updateHeads.
    case 0:
        mix = v;
        return;
    case 3:
        feedback = 0.25f * v * v;
        return;
    case 4:
        vintage = v;
        // Rising Vintage lowers the record path's low-pass from 57000 to 7000 per second, raises
        // its low cut from nothing, speeds up the envelope and deepens the wow.
        k2 = 1.0f - std::exp(-(57000.0f - 50000.0f * v) * sampleRateInv);
        k1 = 1.0f - std::exp(-5000.0f * v * sampleRateInv);
        envelopeCoefficient = 1.0f - std::exp(-std::exp(6.9f * v) * sampleRateInv);
        wowDepth = v * v * wowLimit;
        return;
    case 1:
    case 2: {
        synchronised = unitValue(1) > 0.5f;
        float delay = unitValue(2);
        noteMultiplier = 1.0f / noteValue(1.0f - delay);
        // Free delays run from 0.05 s to 3 s, inside the 3.01 s tape: 0.5 gives 0.7875 s, about
        // 34729 samples at 44100 Hz.
        base = synchronised ? noteMultiplier * samplesPerBeat : (2.95f * delay * delay + 0.05f) * sampleRate;
        break;
    }
    default:
        break;
    }
    updateHeads();
}

void FX_TapeDel::setTempo(float bpm, float beatsPerSample)
{
    if (!fxDelaySamplesPerBeat(bpm, beatsPerSample, samplesPerBeat))
        return;
    // The beat length is stored with Sync off too, so turning Sync on later uses the latest tempo.
    if (synchronised) {
        base = samplesPerBeat * noteMultiplier;
        updateHeads();
    }
}

void FX_TapeDel::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    writePosition = 0;
    s1 = s2 = 0.0f;
    wowWrite = wowRead = 0;
    wowFraction = 0.0f;
    wowIncrement = -1.0f;
    envelope = 1.0f;
    bool ok = wow.prepare(258);
    // Has to be set before the parameters are reapplied, as wowDepth is derived from it. At 44100
    // Hz it is about 5.5 samples.
    wowLimit = 0.0025f * sampleRate * 0.05f;
    ok = tape.prepare(int32_t(3.01f * sampleRate)) && ok;
    length = ok ? tape.size() : 0;
    if (!ok)
        tape.release();
    reapplyParameters();
}

void FX_TapeDel::render(float* left, float* right, int32_t frames)
{
    if (!tape.valid() || !wow.valid())
        return;
    const int32_t n = length;
    const float boost = 1.0f + vintage * vintage;
    const float fb = boost * feedback, wet = 0.25f * mix * boost, dry = 1.0f - mix * mix;
    int32_t w = writePosition;
    int32_t at[4];
    for (int k = 0; k < 4; ++k)
        at[k] = fxWrap(int64_t(w) + heads[k], n);
    float e = envelope, f1 = s1, f2 = s2;
    int32_t wi = wowWrite, ri = wowRead;
    float rf = wowFraction, inc = wowIncrement;
    float* table = wow.get();
    for (int32_t i = 0; i < frames; ++i) {
        float l = left[i], r = right[i];
        float h4 = tape[at[3]], h3 = tape[at[2]], h2 = tape[at[1]], h1 = tape[at[0]];
        for (int k = 0; k < 4; ++k)
            at[k] = fxDown(at[k], n);
        float p = h4 + (h3 - h4) * pan;
        left[i] = dry * l + wet * (h2 + volume * p);
        right[i] = dry * r + wet * (h1 + volume * (h3 + h4 - p));
        // The envelope rises towards three times the level of heads 3 and 4 and otherwise relaxes
        // to 1. It never falls below 1, so the division below can only reduce the feedback: a
        // settled level of 1 gives e = 3 and a third of the gain.
        float t = 3.0f * std::fabs(h3 + h4);
        if (e < t)
            e = e - (e - t) * envelopeCoefficient;
        else
            e = e - (e - 1.0f) * envelopeCoefficient;
        float q = fb * (h3 + h4) / e;
        float x = l + r + q;
        float y = x - f1;
        f1 = f1 + y * k1 + denormal;
        f2 = f2 + (y + q - f2) * k2 + denormal;
        table[wi] = f2;
        if (--wi < 0) {
            wi = 255;
            // Cell 256 repeats cell 0, so interpolation from cell 255 needs no wrap.
            table[256] = table[0];
            float pos = float(ri) + rf;
            float target = pos + random.bipolar() * wowDepth;
            // The read position steps before it reads, so a lag of at least 1 keeps it off the
            // cell that is written next. The upper limit is applied last and wins where the two
            // conflict.
            if (target < 1.0f)
                target = 1.0f;
            if (target > wowLimit)
                target = wowLimit;
            // Both positions move down, and this step lets the lag glide to its target over the
            // next 256 samples. From lag 2 to 3 it is 1/256 - 1, about -0.996 per sample.
            inc = (target - pos) / 256.0f - 1.0f;
        }
        rf += inc;
        while (rf < 0.0f) {
            rf += 1.0f;
            ri = (ri + 255) & 255;
        }
        tape[w] = table[ri] + rf * (table[ri + 1] - table[ri]);
        w = fxDown(w, n);
    }
    writePosition = w;
    envelope = e;
    s1 = f1;
    s2 = f2;
    wowWrite = wi;
    wowRead = ri;
    wowFraction = rf;
    wowIncrement = inc;
    flipDenormal();
}

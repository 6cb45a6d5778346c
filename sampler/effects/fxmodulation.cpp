/*
 * Three stereo effects that work in place: a level modulator driven by a shaped triangle, a width
 * processor built on a delayed, band-split side or sum signal, and a rotating speaker whose horn
 * and drum turn separately. setSampleRate clears the running state and calls reapplyParameters
 * last, because setParameter turns 0..1 values into coefficients that contain the rate. render
 * works on local copies of the state and stores them at the end, so filters and glides carry on in
 * the next block whatever its length.
 */
#include "sampler/effects/fxmodulation.h"
#include "sampler/effects/fxmodhelpers.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float kFXModulationPi = 3.14159265f;
constexpr float kFXModulationTwoPi = 6.2831853f;
// The rotary speaker's filters are laid out for this rate and above.
constexpr float kFXRotaryMinRate = 24000.0f;

void fxModulationPercentDisplay(const FX&, float v, char* text, size_t size)
{
    std::snprintf(text, size, "%.0f %%", 200.0f * v);
}

void fxModulationSignedDisplay(const FX&, float v, char* text, size_t size)
{
    std::snprintf(text, size, "%.0f %%", 200.0f * v - 100.0f);
}

void fxRotarySignedDisplay(const FX&, float v, char* text, size_t size)
{
    std::snprintf(text, size, "%+.0f %%", 200.0f * v - 100.0f);
}

// The same curve as setParameter uses for crossover and tone, so the two must change together: 0
// gives 200 Hz, 0.5 gives 800 Hz and 1 gives 2600 Hz.
void fxRotaryHertzDisplay(const FX&, float v, char* text, size_t size)
{
    std::snprintf(text, size, "%.0f Hz", 2400.0f * v * v + 200.0f);
}

// The factor is just under 4 so that v = 1 still gives 3, the last index of the names table. The
// choices begin at 0 and at about 0.26, 0.51 and 0.77; v must already be within 0..1.
int32_t fxStereoMode(float v)
{
    return int32_t(3.9f * v);
}

int32_t fxRotaryMode(float v)
{
    return int32_t(2.9f * v);
}

// An entry's place is the index that setParameter switches on, here and in the two tables below,
// so inserting or moving an entry means renumbering the cases.
const FXSlotTable fxPanTremSlots = {
    { 1, 0.5f, "Mix" },
    { 0, 0.0f },
    { 3, 0.5f, "Rate" },
    { 4, 0.5f, "Phase",
      [](const FX&, float v, char* text, size_t size) { std::snprintf(text, size, "%.0f deg", 360.0f * v); } },
    { 0, 0.0f, "Shape", fxModulationSignedDisplay },
};

const FXSlotTable fxStereoSlots = {
    { 1, 0.5f, "Output",
      [](const FX&, float v, char* text, size_t size) { std::snprintf(text, size, "%+.1f dB", 24.0f * v - 12.0f); } },
    { 0, 0.0f },
    { 3, 0.5f, "Delay",
      [](const FX&, float v, char* text, size_t size) { std::snprintf(text, size, "%.3f ms", 8.0f * v * v); } },
    { 4, 0.5f, "Width", fxModulationPercentDisplay },
    { 0, 0.0f, "Low", fxModulationPercentDisplay },
    { 0, 0.0f, "Mid", fxModulationPercentDisplay },
    { 0, 0.0f, "High", fxModulationPercentDisplay },
    { 0, 0.0f, "Mode",
      [](const FX&, float v, char* text, size_t size) {
          static const char* const names[] = { "Adjust", "Swap", "Comb", "Haas" };
          std::snprintf(text, size, "%s", names[fxStereoMode(v)]);
      } },
};

const FXSlotTable fxRotarySlots = {
    { 1, 0.5f, "Mix" },
    { 0, 0.0f },
    { 3, 0.5f, "Rate",
      [](const FX&, float v, char* text, size_t size) {
          static const char* const names[] = { "Stop", "Slow", "Fast" };
          std::snprintf(text, size, "%s", names[fxRotaryMode(v)]);
      } },
    { 4, 0.5f, "Dirt" },
    { 0, 0.0f, "Lo/Hi", fxRotaryHertzDisplay },
    { 0, 0.0f, "Width",
      [](const FX&, float v, char* text, size_t size) { std::snprintf(text, size, "%.0f deg", 180.0f * v); } },
    { 0, 0.0f, "Hi Spd", fxRotarySignedDisplay },
    { 0, 0.0f, "Lo Spd", fxRotarySignedDisplay },
    { 0, 0.0f, "Hi Acc", fxRotarySignedDisplay },
    { 0, 0.0f, "Lo Acc" },
    { 0, 0.0f, "Tone", fxRotaryHertzDisplay },
};

} // namespace

FX_PanTrem::FX_PanTrem() : FX("Pan / Tremolo", fxPanTremSlots) {}

void FX_PanTrem::setParameter(int32_t index, float value)
{
    FX::setParameter(index, value);
    float v = fxUnit(value);
    switch (index) {
    case 0:
        depth = v;
        break;
    case 2:
        // A cycle spans 2 in phase and the phase moves once in 256 samples, hence 512. At 1 Hz and
        // 48 kHz a step is 0.01067, and 187.5 steps a second add up to 2.
        increment = 512.0f * fxModRate(v) * sampleRateInv;
        break;
    case 3:
        offset = 2.0f * v;
        break;
    case 4:
        shape = (v - 0.25f) * 6.0f;
        break;
    default:
        break;
    }
}

void FX_PanTrem::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    control.reset();
    phase = 0.0f;
    // The first control period fades in from silence.
    leftGain = rightGain = leftIncrement = rightIncrement = 0.0f;
    reapplyParameters();
}

void FX_PanTrem::render(float* left, float* right, int32_t frames)
{
    // The phase and gains stand still meanwhile and resume from the same values once the depth is
    // raised.
    if (depth == 0.0f)
        return;
    const float d = depth;
    const float a = std::fabs(shape) + 3.0f, b = 0.125f * shape + 1.5f, c = shape > 0.0f ? -shape : 0.0f;
    // Folds a phase of 0..2 into a triangle, scales and shifts it, clips it to 0..b and weights
    // its distance from 1 by the depth. With shape 0 and depth 0.5 the bottom gives 0.5 and the
    // clipped top (1.5 - 1) * 0.5 + 1 = 1.25. A positive shape lowers the triangle, so the gain
    // rests longer on its floor.
    auto shaped = [&](float p) {
        float v = (p > 1.0f ? 2.0f - p : p) * a + c;
        float s = v < 0.0f ? -1.0f : v > b ? b - 1.0f : v - 1.0f;
        return s * d + 1.0f;
    };
    float gl = leftGain, gr = rightGain, il = leftIncrement, ir = rightIncrement;
    for (int32_t i = 0; i < frames; ++i) {
        if (control.tick()) {
            phase += increment;
            while (phase >= 2.0f)
                phase -= 2.0f;
            // Measured from the gain actually reached, so rounding in the 256 additions does not
            // build up from one period to the next.
            il = (shaped(phase) - gl) / 256.0f;
            float pr = phase + offset;
            if (pr > 2.0f)
                pr -= 2.0f;
            ir = (shaped(pr) - gr) / 256.0f;
        }
        left[i] *= gl;
        gl += il;
        right[i] *= gr;
        gr += ir;
    }
    leftGain = gl;
    rightGain = gr;
    leftIncrement = il;
    rightIncrement = ir;
}

FX_Stereo::FX_Stereo() : FX("Stereo Width", fxStereoSlots) {}

void FX_Stereo::setParameter(int32_t index, float value)
{
    FX::setParameter(index, value);
    float v = fxUnit(value);
    switch (index) {
    case 0:
        // Runs from 0.125 through 0.5 to 2. The middle is 0.5 because render adds l + r and l - r,
        // which doubles a channel.
        gain = std::exp(2.77588f * v - 2.07944f);
        break;
    case 2:
        // At most 16 ms, which stays inside the 20 ms buffer; a longer delay would wrap in render
        // and read too recent a sample.
        delay = int32_t(0.016f * sampleRate * v * v);
        break;
    case 3:
        width = 4.0f * v;
        break;
    case 4:
        low = v;
        // Depends on the rate alone, not on v; it sits here so that reapplyParameters renews it
        // after a rate change. k15000 below works the same way.
        k2000 = 1.0f - std::exp(-2000.0f * sampleRateInv);
        break;
    case 5:
        mid = v;
        k15000 = 1.0f - std::exp(-15000.0f * sampleRateInv);
        break;
    case 6:
        high = v;
        break;
    case 7:
        mode = fxStereoMode(v);
        break;
    default:
        break;
    }
}

void FX_Stereo::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    writePosition = 0;
    stateA = stateB = 0.0f;
    if (!buffer.prepare(int32_t(0.02f * sampleRate)))
        buffer.release();
    reapplyParameters();
}

void FX_Stereo::render(float* left, float* right, int32_t frames)
{
    if (!buffer.valid())
        return;
    const int32_t n = buffer.size();
    const bool fromSum = mode >= 2;
    // A negative width turns sum + side into sum - side, which exchanges left and right.
    const float e = mode == 1 ? -width : width;
    const float eH = e * high, eM = e * mid, eL = e * low, g = gain;
    const float kA = k15000, kB = k2000;
    int32_t w = writePosition;
    // Derived anew for each block, so a changed delay takes effect as a jump at the block's start.
    int32_t tap = fxWrap(int64_t(w) + delay, n);
    float a = stateA, b = stateB;
    for (int32_t i = 0; i < frames; ++i) {
        float l = left[i], r = right[i];
        float side = l - r, sum = l + r;
        // Written before the tap is read: at delay 0 both positions are equal and the tap must
        // find this sample.
        buffer[w] = (fromSum ? sum : side) + denormal;
        w = fxDown(w, n);
        float y = buffer[tap];
        tap = fxDown(tap, n);
        a += (y - a) * kA;
        b += (a - b) * kB;
        // The two smoothers split y into y - a, a - b and b, which add up to y again. With width 2
        // and all bands at 0.5 each weight is 1, so at delay 0 the left output is 2 * l * g, or l
        // at gain 0.5.
        float shaped = (y - a) * eH + (a - b) * eM + b * eL;
        if (mode == 3) {
            left[i] = g * sum;
            right[i] = g * shaped;
        } else {
            left[i] = (sum + shaped) * g;
            right[i] = (sum - shaped) * g;
        }
    }
    writePosition = w;
    stateA = a;
    stateB = b;
    flipDenormal();
}

FX_Rotary::FX_Rotary() : FX("Rotary", fxRotarySlots) {}

void FX_Rotary::attach(float* outside)
{
    // Only the pointer is kept: the memory must hold at least two floats and stay alive while
    // render may write to it. Null turns the report off.
    cell = outside;
}

void FX_Rotary::updateTargets()
{
    // Speeds are phase steps per 32 samples. A horn turn spans 2, so 0.85 means 0.85 turns a
    // second; a drum turn spans 4, so 1.42 means 0.71. The exponentials scale this by 1/e to e,
    // with 1 at the middle.
    const float tH = std::exp((unitValue(6) - 0.5f) * 2.0f) * 64.0f * sampleRateInv;
    const float tL = std::exp((unitValue(7) - 0.5f) * 2.0f) * 64.0f * sampleRateInv;
    switch (mode) {
    case 1:
        hornTarget = 0.85f * tH;
        drumTarget = 1.42f * tL;
        break;
    case 2:
        hornTarget = 7.5f * tH;
        drumTarget = 6.63f * tL;
        break;
    default:
        hornTarget = drumTarget = 0.0f;
        break;
    }
}

void FX_Rotary::setParameter(int32_t index, float value)
{
    FX::setParameter(index, value);
    float v = fxUnit(value);
    const float period2 = sampleRateInv * sampleRateInv;
    switch (index) {
    case 0:
        halfMix = 0.5f * v;
        break;
    case 1:
        // Whatever the value, the next two render calls put the rotors straight at their target
        // speeds, and at fixed phases when the horn's target is 0.
        pending = 2;
        break;
    case 2:
        mode = fxRotaryMode(v);
        updateTargets();
        break;
    case 3:
        dirt = v;
        break;
    case 4:
        crossover = (2400.0f * v * v + 200.0f) * kFXModulationTwoPi * sampleRateInv;
        break;
    case 5:
        width = v;
        break;
    case 6:
    case 7:
        updateTargets();
        break;
    case 8:
        // The squared period makes run-up times independent of the rate: at the middle setting the
        // horn goes from 0.85 to 7.5 turns a second in about 0.97 s. The exponential spans a tenth
        // to ten times that acceleration.
        hornAcceleration = 14000.0f * period2 * std::exp((v - 0.5f) * 4.6f);
        break;
    case 9:
        drumAcceleration = 7000.0f * period2 * std::exp((v - 0.5f) * 4.6f);
        break;
    case 10:
        tone = (2400.0f * v * v + 200.0f) * kFXModulationTwoPi * sampleRateInv;
        break;
    default:
        break;
    }
}

void FX_Rotary::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    // Both members are raised before any use, since the lengths and coefficients below and in
    // setParameter derive from them.
    if (sampleRate < kFXRotaryMinRate) {
        sampleRate = kFXRotaryMinRate;
        sampleRateInv = 1.0f / kFXRotaryMinRate;
    }
    hornPhase = hornSpeed = drumPhase = drumSpeed = 0.0f;
    c1 = c2 = t1 = t2 = 0.0f;
    leftCoefficient = rightCoefficient = leftIncrement = rightIncrement = 0.0f;
    leftDrum = rightDrum = 0.0f;
    for (int32_t k = 0; k < 5; ++k)
        leftStates[k] = rightStates[k] = 0.0f;
    control.reset();
    g0 = 6600.0f * sampleRateInv - 1.0f;
    sweep = 42000.0f * sampleRateInv;
    hornWrite = hornRead = 0;
    hornFraction = 0.0f;
    if (!horn.prepare(int32_t(0.001f * sampleRate), 1))
        horn.release();
    hornDepth = 0.0003f * sampleRate;
    reapplyParameters();
}

void FX_Rotary::render(float* left, float* right, int32_t frames)
{
    if (!horn.valid())
        return;
    // Reports the phase at the block's start, falling as the horn advances: 0.25 gives 6 and -0.25
    // gives 10, wrapped to 2.
    if (cell)
        cell[1] = std::fmod(8.0f - 8.0f * hornPhase, 8.0f);
    const float dryGain = 1.0f - 2.0f * halfMix * halfMix;
    const float wetGain = (0.7f - 0.3f * dirt) * halfMix;
    if (pending > 0) {
        --pending;
        hornSpeed = hornTarget;
        drumSpeed = drumTarget;
        if (hornTarget == 0.0f)
            hornPhase = drumPhase = 0.5f * width;
    }
    const int32_t n = horn.size();
    int32_t w = hornWrite, rd = hornRead;
    float frac = hornFraction;
    float aL = leftCoefficient, aR = rightCoefficient, iL = leftIncrement, iR = rightIncrement;
    float gL = leftDrum, gR = rightDrum;
    float x1 = c1, x2 = c2, y1 = t1, y2 = t2;
    const float k = crossover, kT = tone, dirtGain = dirt;
    for (int32_t i = 0; i < frames; ++i) {
        if (control.tick()) {
            // There is no dead band, so a speed that has arrived keeps stepping around its target.
            hornSpeed += hornSpeed < hornTarget ? hornAcceleration : -hornAcceleration;
            hornPhase += hornSpeed;
            // Wrapped both ways: a stopped rotor's speed dithers below 0.
            if (hornPhase > 1.0f)
                hornPhase -= 2.0f;
            else if (hornPhase < -1.0f)
                hornPhase += 2.0f;
            float pr = hornPhase + width;
            if (pr > 1.0f)
                pr -= 2.0f;
            iL = (fxModAllpassHold(hornPhase * hornPhase * sweep + g0) - aL) / 32.0f;
            iR = (fxModAllpassHold(pr * pr * sweep + g0) - aR) / 32.0f;
            // The delay swings between 0.3 and 0.9 ms, below the 1 ms length, so one subtraction
            // wraps rd. It then holds for 32 samples, as rd and w move down together.
            float pos = (std::cos((hornPhase + 0.5f * width) * kFXModulationPi) + 2.0f) * hornDepth;
            int32_t whole = int32_t(pos);
            frac = pos - float(whole);
            rd = w + whole;
            if (rd > n - 1)
                rd -= n;
            drumSpeed += drumSpeed < drumTarget ? drumAcceleration : -drumAcceleration;
            drumPhase += drumSpeed;
            if (drumPhase > 2.0f)
                drumPhase -= 4.0f;
            else if (drumPhase < -2.0f)
                drumPhase += 4.0f;
            float q = drumPhase + width;
            if (q > 2.0f)
                q -= 4.0f;
            // The drum level swings between 0.7 and 2 and is flat at the top once the phase is 1.3
            // or more from 0.
            gL = std::fmin(std::fabs(drumPhase) + 0.7f, 2.0f);
            gR = std::fmin(std::fabs(q) + 0.7f, 2.0f);
        }
        float l = left[i], r = right[i];
        float x = l + r;
        // A state-variable filter: u is the high band, while x2 and x1 hold the middle and low
        // bands with inverted sign. That is why the horn's all-pass output is subtracted from the
        // drum term below.
        float u = x + x2 + x1 + denormal;
        x2 -= u * k;
        x1 += x2 * k;
        float clip = 10.0f * dirtGain * x2;
        // The limit is reached at |x2| = 0.1 for any nonzero dirt; the setting only scales the
        // result, which enters v as at most dirt squared.
        clip = clip > dirtGain ? dirtGain : clip < -dirtGain ? -dirtGain : clip;
        horn[w] = x;
        w = fxDown(w, n);
        if (w == n - 1)
            horn.copyGuard();
        float v = horn.readLinear(rd, frac) - clip * dirtGain;
        rd = fxDown(rd, n);
        float qT = v + y1 + y2;
        y1 -= qT * kT;
        y2 += y1 * kT;
        // The horn chain gets the undelayed high band plus the band-pass state y1, so only the
        // part passing through the tone filter carries the moving delay.
        const float h = u + y1;
        float yl = h;
        for (float& s : leftStates)
            yl = fxModAllpass(aL, yl, s);
        aL += iL;
        left[i] = l * dryGain + (gL * x1 - yl) * wetGain;
        float yr = h;
        for (float& s : rightStates)
            yr = fxModAllpass(aR, yr, s);
        aR += iR;
        right[i] = r * dryGain + (gR * x1 - yr) * wetGain;
    }
    hornWrite = w;
    hornRead = rd;
    hornFraction = frac;
    leftCoefficient = aL;
    rightCoefficient = aR;
    leftIncrement = iL;
    rightIncrement = iR;
    leftDrum = gL;
    rightDrum = gR;
    c1 = x1;
    c2 = x2;
    t1 = y1;
    t2 = y2;
    flipDenormal();
}

/*
 * Implements four level-shaping effects: a cubic clipper with a tone filter, a folding overdrive,
 * a sample-rate and bit reducer, and an amplifier with cabinet taps and pitched feedback. Slot
 * setters turn 0..1 values into gains and coefficients, and render copies these and the running
 * state into locals, then stores the state back for the next block. setSampleRate clears the state
 * before it reapplies the parameters, because many coefficients are per-sample values. Until a
 * rate has been accepted, or while Mix is 0, render leaves the block untouched and the state
 * stands still.
 */
#include "sampler/effects/fxdistortion.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr float kFXDistortionLowestAmpRate = 18000.0f;

void fxDistortionSignedDisplay(const FX&, float v, char* text, size_t size)
{
    std::snprintf(text, size, "%+.0f %%", 200.0f * v - 100.0f);
}

// The hold period of a Rate value at a sample rate.
int32_t fxDegradeHoldPeriod(float x, float rate)
{
    // The added 1 keeps the period at 1 or more, so it can be divided by. At 44100 Hz, x = 0.5
    // gives 44100 / 7000 = 6.3 and a period of 7 samples.
    return int32_t(rate / (48000.0f * x * x * x + 1000.0f)) + 1;
}


// One amplifier and cabinet: gains, filter frequencies (A and E in Hz) and
// the cabinet's two taps (D and C in seconds) with their gains B and F.
struct FXAmpSimModel
{
    const char* name;
    float K, A, H, E, G, D, B, C, F;
};

const FXAmpSimModel fxAmpSimModels[8] = {
    { "AC", 0.5f, 22000.0f, 0.8f, 628.0f, 1.0f, 0.00034f, 1.41f, 0.00056f, 1.03f },
    { "Vint", 1.0f, 17200.0f, 0.84f, 208.0f, 0.38f, 0.0004f, 1.57f, 0.00036f, -0.18f },
    { "2x12", 0.42f, 22000.0f, 0.48f, 424.0f, 0.55f, 0.0004f, 0.952f, 0.00036f, 0.952f },
    { "4x12", 0.5f, 22000.0f, 0.5f, 126.0f, 0.28f, 0.00088f, 0.76f, 0.00048f, 1.41f },
    { "Axis", 1.0f, 15000.0f, 0.43f, 628.0f, 0.22f, 0.0018f, 0.8f, 0.001f, 0.4f },
    { "Dark1", 0.25f, 20200.0f, 0.53f, 1500.0f, 0.83f, 0.0f, 1.52f, 0.0f, 0.0f },
    { "Dark2", 0.33f, 22000.0f, 0.73f, 733.0f, 0.44f, 0.0011f, 0.8f, 0.00008f, 1.0f },
    { "Radio", 1.0f, 17200.0f, 0.74f, 5600.0f, 0.54f, 0.00072f, 0.0f, 0.00048f, -1.0f },
};

int32_t fxAmpSimModelIndex(float x)
{
    // The factor 7.9 keeps x = 1 on index 7, the last row, where 8 would run past the table. x =
    // 0.5 gives 3.95 and so row 3, "4x12". The input must already be limited to 0..1.
    return int32_t(7.9f * x);
}

// Brings a read position moved down past 0 back to the end.
inline int32_t fxAmpSimDown(int32_t p, int32_t length)
{
    return p == 0 ? length - 1 : p - 1;
}

} // namespace

const FXSlotTable FX_Distort::slotTable = {
    { 1, 0.5f, "Mix", nullptr, fxSetter<FX_Distort, ([](FX_Distort& fx, float x) { fx.mix = x; })> },
    { 0, 0.0f },
    { 4, 0.5f, "Drive", nullptr, fxSetter<FX_Distort, ([](FX_Distort& fx, float x) { fx.drive = std::exp(6.9f * x); })> },
    { 4, 0.5f, "Bias", fxDistortionSignedDisplay,
      fxSetter<FX_Distort, ([](FX_Distort& fx, float x) { fx.bias = 4.0f * x - 1.0f; })> },
    { 4, 0.0f, "Out", nullptr, fxSetter<FX_Distort, ([](FX_Distort& fx, float x) { fx.outGain = 0.5f * x * x; })> },
    { 0, 0.0f, "Tone", fxDistortionSignedDisplay,
      fxSetter<FX_Distort, ([](FX_Distort& fx, float x) {
          // Above 0.51 the filter is a high-pass, below 0.49 a low-pass. Between them the
          // coefficient is 1, the state equals the input and the tone stage has no effect.
          fx.highpass = x > 0.51f;
          if (fx.highpass) {
              float t = x - 0.51f;
              // The corner starts low and rises with the cube of the distance from the middle: x =
              // 1 gives about 5930 per second, a coefficient near 0.13 at 44100 Hz.
              fx.toneCoefficient = 1.0f - std::exp(-(50000.0f * t * t * t + 50.0f) * fx.sampleRateInv);
          } else if (x < 0.49f)
              fx.toneCoefficient = 1.0f - std::exp(-(300000.0f * x * x * x + 500.0f) * fx.sampleRateInv);
          else
              fx.toneCoefficient = 1.0f;
      })> },
};

FX_Distort::FX_Distort() : FX("Distortion", slotTable) {}

void FX_Distort::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    tone[0] = tone[1] = 0.0f;
    ready = true;
    // The tone coefficient depends on the sample rate, so the setters have to run again after each
    // change.
    reapplyParameters();
}

void FX_Distort::render(float* left, float* right, int32_t frames)
{
    if (!ready || mix == 0.0f)
        return;
    const float den = denormal, k = toneCoefficient, d = drive, b = bias, og = outGain, m = mix;
    float* buffers[2] = { left, right };
    for (int32_t c = 0; c < 2; ++c) {
        float* x = buffers[c];
        float state = tone[c];
        for (int32_t i = 0; i < frames; ++i) {
            float u = x[i] + den;
            state += (u - state) * k;
            // The high-pass is the low-pass state minus the input, so its polarity is inverted
            // against the dry signal.
            float v = (highpass ? state - u : state) * d;
            float shaped;
            if (v > 1.0f)
                shaped = 1.0f;
            else if (v < -1.0f)
                shaped = -1.0f;
            else {
                // At v = 1 and v = -1 the cube equals v, so the curve meets the clipped parts
                // without a jump for any bias. In between, bias blends from cubic to linear and
                // beyond: v = 0.5 gives 0.125 at bias 0, 0.5 at 1 and 1.25 at 3.
                float cube = v * v * v;
                shaped = cube + (v - cube) * b;
            }
            x[i] = u + (shaped * og - u) * m;
        }
        tone[c] = state;
    }
    flipDenormal();
}

const FXSlotTable FX_Overdrive::slotTable = {
    { 1, 0.5f, "Mix", nullptr, fxSetter<FX_Overdrive, ([](FX_Overdrive& fx, float x) { fx.mix = x; })> },
    { 0, 0.0f },
    { 4, 0.5f, "Drive", nullptr, fxSetter<FX_Overdrive, ([](FX_Overdrive& fx, float x) { fx.drive = std::exp(3.5f * x); })> },
    { 4, 0.5f, "Bias", fxDistortionSignedDisplay,
      fxSetter<FX_Overdrive, ([](FX_Overdrive& fx, float x) {
          fx.bias = x;
          // This is the shaper's output for a silent input, where s in render equals the bias.
          // Subtracting it there keeps silence at 0 without waiting for the DC tracker. It must
          // follow the shaper's formula: x = 1 gives 0.5 - 0.25 = 0.25. As x stays within 1, o
          // never exceeds 0.5 and needs no clamp.
          float o = x * x - 0.5f;
          fx.biasOffset = o > 0.0f ? o - o * o : o;
      })> },
    { 4, 0.0f, "Out", nullptr, fxSetter<FX_Overdrive, ([](FX_Overdrive& fx, float x) { fx.outGain = x * x; })> },
};

FX_Overdrive::FX_Overdrive() : FX("Overdrive", slotTable) {}

void FX_Overdrive::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    dc[0] = dc[1] = 0.0f;
    // A slow follower for what DC the fixed offset does not cover; at 44100 Hz the coefficient is
    // about 0.0068.
    dcCoefficient = 1.0f - std::exp(-300.0f * sampleRateInv);
    ready = true;
    reapplyParameters();
}

void FX_Overdrive::render(float* left, float* right, int32_t frames)
{
    if (!ready || mix == 0.0f)
        return;
    const float d = drive, b = bias, offset = biasOffset, og = outGain, m = mix, k = dcCoefficient;
    float* buffers[2] = { left, right };
    for (int32_t c = 0; c < 2; ++c) {
        float* x = buffers[c];
        float state = dc[c];
        for (int32_t i = 0; i < frames; ++i) {
            float in = x[i];
            float s = in * d + b;
            // Squaring folds negative swings upwards. The positive part w - w * w peaks at 0.25
            // for w = 0.5, exactly where the clamp takes over, so the curve stays continuous.
            float w = s * s - 0.5f;
            if (w > 0.0f)
                w = w > 0.5f ? 0.25f : w - w * w;
            // The state follows the remaining average of the shaped signal, so this subtraction
            // acts as a high-pass.
            float v = w - (state + offset);
            state += v * k;
            x[i] = in + (v * og - in) * m;
        }
        dc[c] = state;
    }
}

// Slots 2 and 3 take their names from their kinds ("Rate", "Depth").
const FXSlotTable FX_Degrade::slotTable = {
    { 1, 0.5f, "Mix", nullptr, fxSetter<FX_Degrade, ([](FX_Degrade& fx, float x) { fx.mix = x; })> },
    { 0, 0.0f },
    { 3, 0.5f, nullptr,
      [](const FX& fx, float v, char* text, size_t size) {
          std::snprintf(text, size, "%.0f Hz", 1.5f * fx.getSampleRate() / float(fxDegradeHoldPeriod(v, fx.getSampleRate())));
      },
      fxSetter<FX_Degrade, ([](FX_Degrade& fx, float x) {
          fx.holdPeriod = fxDegradeHoldPeriod(x, fx.sampleRate);
          // The step is added once per sample, so over a whole period the output moves 1.5 times
          // the gap to its target, unless the slew limit cuts it. A steady target is thus overshot
          // by half, and the error halves with each period.
          fx.stepScale = 1.5f / float(fx.holdPeriod);
      })> },
    { 4, 0.5f, nullptr,
      [](const FX&, float v, char* text, size_t size) { std::snprintf(text, size, "%d bit", 16 - int32_t(10.9f * v)); },
      fxSetter<FX_Degrade, ([](FX_Degrade& fx, float) { fx.updateBits(); })> },
    { 0, 0.0f, "Slew Rate",
      [](const FX&, float v, char* text, size_t size) {
          float y = 1.0f - v;
          std::snprintf(text, size, "%.3f ms", 4.95f * y * y * y + 0.05f);
      },
      fxSetter<FX_Degrade, ([](FX_Degrade& fx, float x) {
          // Above 0.95 the limit of 10 per sample is far beyond normal signal steps. Below, it is
          // a rate per second: 0.5 gives 2675, about 0.061 per sample at 44100 Hz.
          fx.slewLimit = x > 0.95f ? 10.0f : (19800.0f * x * x * x + 200.0f) * fx.sampleRateInv;
      })> },
    { 0, 0.0f, "Mode",
      [](const FX&, float v, char* text, size_t size) { std::snprintf(text, size, "%s", v > 0.5f ? "Compand" : "Linear"); },
      fxSetter<FX_Degrade, ([](FX_Degrade& fx, float) { fx.updateBits(); })> },
};

FX_Degrade::FX_Degrade() : FX("Bit Reduction", slotTable) {}

void FX_Degrade::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    held[0] = held[1] = step[0] = step[1] = 0.0f;
    ready = true;
    reapplyParameters();
}

// Depth and Mode together give the bits kept.
void FX_Degrade::updateBits()
{
    // At most 24 bits: 10 + 14 in "Compand" with the value limited to 1.
    float depth = unitValue(3);
    bool compand = unitValue(5) > 0.5f;
    // n counts the low bits cleared from the float's binary form. A depth up to 0.1 clears none.
    // At 0.5 it is 5 + 6 = 11 in "Linear" and 5 + 14 = 19 in "Compand".
    int32_t n = depth <= 0.1f ? 0 : int32_t(10.9f * depth) + (compand ? 14 : 6);
    // Between 8 and 16 neighbouring floats lie 2^-20 apart, so clearing 11 bits in "Linear" gives
    // steps of 2^-9. "Compand" has no offset, so its steps grow and shrink with the signal level.
    bitMask = n == 0 ? 0xffffffffu : ~((uint32_t(1) << n) - 1u);
    // "Linear" moves full scale into 8..16, where the cleared bits give
    // even steps; the 0.0001 left over is the price of staying below 16.
    inputOffset = compand ? 0.0f : 12.5001f;
    outputOffset = compand ? 0.0f : 12.5f;
}

void FX_Degrade::render(float* left, float* right, int32_t frames)
{
    if (!ready || mix == 0.0f)
        return;
    const float m = mix, limit = slewLimit;
    float h0 = held[0], h1 = held[1], st0 = step[0], st1 = step[1];
    int32_t counter = holdCounter;
    // Quantises the input by masking its bits and returns the per-sample step from the held value
    // towards the result. memcpy reads the float's bits without breaking the aliasing rules.
    auto target = [&](float in, float heldValue) {
        float u = in + inputOffset;
        uint32_t bits;
        std::memcpy(&bits, &u, sizeof bits);
        bits &= bitMask;
        std::memcpy(&u, &bits, sizeof bits);
        float s = (u - outputOffset - heldValue) * stepScale;
        s = s > limit ? limit : s < -limit ? -limit : s;
        // Very small steps become 0, so the held value comes to rest rather than creeping on.
        return std::fabs(s) < 1e-8f ? 0.0f : s;
    };
    for (int32_t i = 0; i < frames; ++i) {
        float l = left[i], r = right[i];
        // One counter serves both channels, so they are sampled at the same moment. It carries
        // over between blocks, and a new period is loaded only when the running one ends.
        if (--counter <= 0) {
            counter = holdPeriod;
            st0 = target(l, h0);
            st1 = target(r, h1);
        }
        h0 += st0;
        h1 += st1;
        left[i] = l + (h0 - l) * m;
        right[i] = r + (h1 - r) * m;
    }
    held[0] = h0;
    held[1] = h1;
    step[0] = st0;
    step[1] = st1;
    holdCounter = counter;
}

const FXSlotTable FX_AmpSim::slotTable = {
    { 1, 0.5f, "Mix", nullptr, fxSetter<FX_AmpSim, ([](FX_AmpSim& fx, float x) { fx.mix = x; })> },
    { 0, 0.0f },
    { 4, 0.5f, "Model",
      [](const FX&, float v, char* text, size_t size) {
          std::snprintf(text, size, "%s", fxAmpSimModels[fxAmpSimModelIndex(v)].name);
      },
      fxSetter<FX_AmpSim, ([](FX_AmpSim& fx, float x) {
          // Must be set before loadModel, which reads the row from it.
          fx.model = fxAmpSimModelIndex(x);
          fx.loadModel();
      })> },
    { 4, 0.5f, "Drive", nullptr, fxSetter<FX_AmpSim, ([](FX_AmpSim& fx, float x) { fx.drive = std::exp(6.0f * x); })> },
    { 4, 0.0f, "Feedback", nullptr,
      fxSetter<FX_AmpSim, ([](FX_AmpSim& fx, float x) { fx.feedbackAmount = 0.06f * x * x; })> },
    { 0, 0.0f, "Treble",
      [](const FX&, float v, char* text, size_t size) {
          if (v > 0.5f)
              std::snprintf(text, size, "%.0f %%", 200.0f * v - 100.0f);
          else
              std::snprintf(text, size, "Inv %.0f %%", 100.0f - 200.0f * v);
      },
      fxSetter<FX_AmpSim, ([](FX_AmpSim& fx, float x) { fx.treble = (x - 0.5f) * 0.1f * std::fabs(x - 0.5f); })> },
    { 0, 0.0f, "Mode",
      [](const FX&, float v, char* text, size_t size) { std::snprintf(text, size, "%s", v > 0.5f ? "Stereo" : "Mono"); },
      fxSetter<FX_AmpSim, ([](FX_AmpSim& fx, float x) { fx.stereo = x > 0.5f; })> },
};

FX_AmpSim::FX_AmpSim() : FX("Amp Simulator", slotTable) {}

void FX_AmpSim::attach(float* cell)
{
    // The cell is not owned and is read at the start of each render, so it has to outlive its use
    // here. Null means no pitch is followed.
    pitchSource = cell;
}

void FX_AmpSim::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    // Lower rates are treated as 18000 Hz, which bounds the per-sample coefficients: the largest A
    // becomes 22000 / 18000, about 1.22.
    if (sampleRate < kFXDistortionLowestAmpRate) {
        sampleRate = kFXDistortionLowestAmpRate;
        sampleRateInv = 1.0f / kFXDistortionLowestAmpRate;
    }
    cachedPitch = feedbackFraction = feedbackDecay = 0.0f;
    // Both chains are cleared, so a later switch from mono to stereo finds no state from the old
    // rate.
    for (Chain& c : chains)
        c = Chain();
    smoothed = 0.0f;
    smoothing = 2000.0f * sampleRateInv;
    // The buffers keep the storage of the highest rate; a change of length
    // starts the positions again, and everything is cleared either way.
    int32_t l1 = int32_t(0.005f * sampleRate);
    bool ok = true;
    // 5 ms is longer than the longest cabinet tap in the models, 1.8 ms, so one wrap is enough for
    // the tap positions in render.
    if (l1 != cabinetLength || !cabinet[0].valid() || !cabinet[1].valid()) {
        ok = cabinet[0].prepare(l1, 2) && cabinet[1].prepare(l1, 2);
        cabinetLength = ok ? l1 : 0;
        cabinetWrite = 0;
    } else {
        cabinet[0].clear();
        cabinet[1].clear();
    }
    int32_t l2 = int32_t(0.05f * sampleRate);
    if (l2 != feedbackLength || !feedback.valid()) {
        bool fine = feedback.prepare(l2, 2);
        feedbackLength = fine ? l2 : 0;
        feedbackWrite = 0;
        feedbackDelay = 1;
        ok = ok && fine;
    } else
        feedback.clear();
    // Either all the lines are usable or none is: after a failure they are released and render
    // does nothing. The zero lengths make the next rate change allocate again.
    ready = ok;
    if (!ok) {
        cabinet[0].release();
        cabinet[1].release();
        feedback.release();
        cabinetLength = feedbackLength = 0;
    }
    reapplyParameters();
}

void FX_AmpSim::loadModel()
{
    // Turns the row's Hz and seconds into per-sample values, so it has to run again after a rate
    // change. For "4x12" at 44100 Hz the taps are 38 and 21 samples.
    const FXAmpSimModel& row = fxAmpSimModels[model];
    K = row.K;
    A = row.A * sampleRateInv;
    H = row.H;
    E = row.E * sampleRateInv;
    G = row.G;
    B = row.B;
    F = row.F;
    tap1 = int32_t(row.D * sampleRate);
    tap2 = int32_t(row.C * sampleRate);
}

void FX_AmpSim::render(float* left, float* right, int32_t frames)
{
    if (!ready || mix == 0.0f)
        return;
    const int32_t l1 = cabinetLength, l2 = feedbackLength;
    // The exponential is only worked out when the cell's value changes. A value of -9 or less
    // turns the feedback off.
    if (pitchSource && *pitchSource != cachedPitch) {
        cachedPitch = *pitchSource;
        if (cachedPitch > -9.0f) {
            // The line's delay is one period of the pitch in samples. At 44100 Hz, a cell value of
            // 2.7726 gives about 261.6 Hz and 168.6 samples: a whole delay of 168 and a fraction
            // near 0.56.
            float h = sampleRate / (std::exp(cachedPitch) * 16.3516f);
            float whole = std::trunc(h);
            feedbackFraction = h - whole;
            // Periods longer than the 50 ms line are cut to its length, so the lowest pitch it can
            // follow is about 20 Hz.
            feedbackDelay = whole > float(l2) ? l2 : int32_t(whole);
            feedbackDecay = 0.99f;
        } else
            feedbackDecay = 0.0f;
    }
    const float c = cachedPitch > -9.0f ? feedbackAmount : 0.0f;
    int32_t fr = feedbackWrite + feedbackDelay;
    // The delay is at most l2, so a single subtraction brings the position back into the line.
    if (fr > l2 - 1)
        fr -= l2;
    int32_t cw = cabinetWrite;
    int32_t r1 = cw + tap1, r2 = cw + tap2;
    if (r1 > l1 - 1)
        r1 -= l1;
    if (r2 > l1 - 1)
        r2 -= l1;
    int32_t fw = feedbackWrite;
    float* fb = feedback.get();
    float* cab[2] = { cabinet[0].get(), cabinet[1].get() };
    const float den = denormal, d = drive, m = mix, frac = feedbackFraction, decay = feedbackDecay;
    const float postA = stereo ? 1.0f : A;
    const int32_t chainCount = stereo ? 2 : 1;
    float sm = smoothed;
    Chain ch[2] = { chains[0], chains[1] };
    for (int32_t i = 0; i < frames; ++i) {
        // The cell above is one sample older, so the fraction lengthens the delay. At the last
        // position this reads the extra cell fb[l2], which repeats cell 0.
        float j = fb[fr] + (fb[fr + 1] - fb[fr]) * frac;
        fr = fxAmpSimDown(fr, l2);
        float in[2];
        if (stereo) {
            in[0] = 2.0f * left[i] + j;
            in[1] = 2.0f * right[i] + j;
        } else
            in[0] = 0.5f * (left[i] + right[i]) + j;
        float o[2] = { 0.0f, 0.0f };
        for (int32_t k = 0; k < chainCount; ++k) {
            Chain& s = ch[k];
            float u = in[k];
            float clipped = u * d;
            // The uneven limits make the clipping asymmetric. The clipped signal is added to the
            // clean one below and does not replace it.
            clipped = clipped < -0.3f ? -0.3f : clipped > 0.6f ? 0.6f : clipped;
            float h = u - s.s2 - G * s.s1 + den + clipped;
            s.s1 += E * h;
            s.s2 += E * s.s1;
            // The write comes before the tap reads, because "Dark1" has both taps at 0 and must
            // read the current sample.
            cab[k][cw] = h;
            float y = h + B * cab[k][r1] + F * cab[k][r2];
            float w = H * s.q1 + y + s.q2 + s.previous + den;
            s.q1 -= postA * w;
            s.q2 += A * s.q1;
            s.previous = y;
            float z = (s.s + s.q2 + s.t) * K;
            s.s -= z;
            s.t += s.s * K;
            // treble is signed, so it mixes in the second filter's w with either polarity and
            // vanishes at the middle of the slot.
            o[k] = 0.05f * s.t - treble * w;
        }
        cw = fxAmpSimDown(cw, l1);
        r1 = fxAmpSimDown(r1, l1);
        r2 = fxAmpSimDown(r2, l1);
        if (stereo) {
            // Both sides share one feedback line, so it is fed with their smoothed average.
            sm += (0.5f * (o[0] + o[1]) - sm) * smoothing;
            left[i] += (o[0] - left[i]) * m;
            right[i] += (o[1] - right[i]) * m;
        } else {
            sm += (o[0] - sm) * smoothing;
            left[i] += (o[0] - left[i]) * m;
            right[i] += (o[0] - right[i]) * m;
        }
        // Recirculates the line with inverted sign and a loss of 1 %, plus the smoothed output.
        // With the feedback off both factors are 0, so the line is overwritten with silence.
        fb[fw] = sm * c - j * decay;
        if (--fw < 0) {
            fw = l2 - 1;
            // Renews the extra cell as soon as cell 0 has been written, before the read position
            // can interpolate across the end.
            fb[l2] = fb[0];
        }
    }
    chains[0] = ch[0];
    chains[1] = ch[1];
    smoothed = sm;
    cabinetWrite = cw;
    feedbackWrite = fw;
    flipDenormal();
}

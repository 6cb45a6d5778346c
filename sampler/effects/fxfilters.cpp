/*
 * Filters stereo audio in place through five effects: a wah, a vowel filter, two equalisers and an
 * enhancer. Each slot table turns values from 0 to 1 into coefficients, and each render runs its
 * recursive filters with them, sample by sample. Many coefficients scale with the sample rate, so
 * setSampleRate clears the filter state first and then replays the slots. The wah and the TalkBox
 * share a base that keeps tempo and song position, and they move their filters only at control
 * steps. A tempo must follow a rate change, because setSampleRate zeroes the step taken from it.
 */
#include "sampler/effects/fxfilters.h"

#include "sampler/effects/fxhelpers.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float kFXFiltersPi = 3.14159265f;
constexpr double kFXFiltersTwoPiDouble = 6.283185307179586;
// Both the wah and the TalkBox run their LFO and level follower every 32 samples.
constexpr int32_t kFXFiltersControlPeriod = 32;
constexpr float kFXFiltersLowestRate = 10000.0f;
constexpr float kFXWahHighestCutoff = 1.2f;

// The LFO rate of a Rate value: 0.05 Hz at 0, 1 Hz at 0.5, 20 Hz at 1.
float fxFiltersLfoRate(float v)
{
    return std::exp(5.991464f * v - 2.995732f);
}

// Beats per sample of an accepted tempo; false for one to ignore.
bool fxFiltersBeatsPerSample(float bpm, float beatsPerSample)
{
    // Only beatsPerSample is used afterwards; bpm is just checked. The reciprocal is the length of
    // a beat in samples, so a tempo too slow for the limit is refused, as is a tiny value whose
    // reciprocal overflows to infinity.
    return bpm > 0.0f && std::isfinite(bpm) && beatsPerSample > 0.0f && std::isfinite(beatsPerSample) &&
           1.0f / beatsPerSample <= kFXMaxSamplesPerBeat;
}

// The LFO phase a song position gives: the product in single precision, its
// remainder in double. A position that is not finite counts as the start.
double fxFiltersSongPhase(double position, float factor, double period)
{
    float product = float(position) * factor;
    // The fmod of an infinity is NaN, which would pass through the LFO into the filter state and
    // stay there. A huge position can overflow in the float conversion or in the product, so the
    // product is what gets tested.
    if (!std::isfinite(product))
        product = 0.0f;
    return std::fmod(double(product), period);
}

void fxFiltersRateDisplay(const FX& fx, float v, char* text, size_t size)
{
    // Reads the Sync slot by its index, so this display only suits tables that keep Sync in row 1.
    if (fx.unitValue(1) > 0.5f)
        noteName(text, size, v);
    else
        std::snprintf(text, size, "%.2f Hz", fxFiltersLfoRate(v));
}

void fxFiltersShelfDisplay(const FX&, float v, char* text, size_t size)
{
    std::snprintf(text, size, "%+.1f dB", 24.0f * v - 12.0f);
}

void fxFiltersParaGainDisplay(const FX&, float v, char* text, size_t size)
{
    std::snprintf(text, size, "%+.1f dB", 40.0f * v - 20.0f);
}

float fxFiltersParaFrequency(float v)
{
    // Runs from exp(3.442), about 31 Hz, to exp(9.68), about 16 kHz: nine octaves, evenly spread
    // over the slot.
    return std::exp(6.2383f * v + 3.442f);
}

void fxFiltersParaFrequencyDisplay(const FX&, float v, char* text, size_t size)
{
    float f = fxFiltersParaFrequency(v);
    if (f > 1000.0f)
        std::snprintf(text, size, "%.2f kHz", f / 1000.0f);
    else
        std::snprintf(text, size, "%.0f Hz", f);
}

void fxFiltersParaWidthDisplay(const FX&, float v, char* text, size_t size)
{
    // Three octaves of range, from 0.25 oct at 0 to 2 oct at 1. One octave of width is thus a
    // third of the slot, which is one row of the coefficient table.
    std::snprintf(text, size, "%.2f oct", std::exp(2.0794f * v - 1.3863f));
}

void fxFiltersEnhancerDepthDisplay(const FX&, float v, char* text, size_t size)
{
    std::snprintf(text, size, "%+.1f dB", 18.0f * v);
}

// The TalkBox's depth and envelope amount: a hundred times the cube of the
// value's distance from the middle.
float fxTalkBoxAmount(float x)
{
    // The odd power keeps the sign and gives fine control near the middle: 0.5 gives 0, 0.75 about
    // 1.56, and the ends -12.5 and 12.5 places on the vowel circle.
    float centred = x - 0.5f;
    return 100.0f * centred * centred * centred;
}

// The TalkBox's envelope attack and release coefficients.
float fxTalkBoxFollow(float angularStep, float x)
{
    // Higher values follow more slowly: the factor on the angular step falls from 126 at x = 0 to
    // 1 at x = 1. The exponent stays negative, so the result lies between 0 and 1 and the follower
    // cannot overshoot.
    return 1.0f - std::exp(-angularStep * (125.0f * (1.0f - x) * (1.0f - x) + 1.0f));
}

void fxFiltersSignedPercentDisplay(const FX&, float v, char* text, size_t size)
{
    std::snprintf(text, size, "%+.0f %%", 200.0f * v - 100.0f);
}

// F1 and F2 in Hz around the circle of vowels; the last row repeats the
// first so the interpolation never wraps.
const float fxTalkBoxFormants[19][2] = {
    { 300, 900 },  { 350, 800 },  { 410, 800 },  { 540, 850 },  { 700, 940 },  { 780, 1090 }, { 880, 1400 },
    { 650, 1700 }, { 550, 1750 }, { 410, 2020 }, { 300, 2450 }, { 300, 2020 }, { 360, 1760 }, { 440, 1350 },
    { 520, 1030 }, { 550, 880 },  { 450, 680 },  { 300, 770 },  { 300, 900 },
};

// The band filter's coefficient by width row (1..8) and frequency column
// (0..8, column k for a frequency of k/20 of the rate).
const float fxParaEQCoefficients[8][9] = {
    { 0.000f, 0.312f, 0.609f, 0.892f, 1.151f, 1.388f, 1.583f, 1.730f, 1.849f },
    { 0.000f, 0.310f, 0.603f, 0.885f, 1.132f, 1.355f, 1.545f, 1.686f, 1.795f },
    { 0.000f, 0.308f, 0.591f, 0.860f, 1.092f, 1.301f, 1.472f, 1.597f, 1.691f },
    { 0.000f, 0.300f, 0.568f, 0.817f, 1.016f, 1.192f, 1.327f, 1.426f, 1.508f },
    { 0.000f, 0.292f, 0.527f, 0.727f, 0.878f, 1.003f, 1.095f, 1.158f, 1.201f },
    { 0.000f, 0.269f, 0.455f, 0.587f, 0.672f, 0.734f, 0.772f, 0.800f, 0.810f },
    { 0.000f, 0.230f, 0.343f, 0.402f, 0.433f, 0.450f, 0.459f, 0.465f, 0.460f },
    { 0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f, 0.000f },
};

// Entries beyond the table are read as 0; they only ever get weight 0.
float fxParaEQEntry(int32_t row, int32_t column)
{
    if (row < 1 || row > 8 || column < 0 || column > 8)
        return 0.0f;
    return fxParaEQCoefficients[row - 1][column];
}

float fxParaEQRowAt(int32_t row, int32_t column, float fraction)
{
    // Interpolates between neighbouring columns. At column 8 the neighbour is outside the table,
    // but the caller's cap makes the fraction 0 there.
    float a = fxParaEQEntry(row, column);
    return a + fraction * (fxParaEQEntry(row, column + 1) - a);
}

} // namespace

void FXSongLfo::setTempo(float bpm, float beatsPerSample)
{
    // Turns the tempo into beats per control step: at 120 bpm and 48 kHz a sample is 1/24000 beat,
    // so the step is 32/24000, about 0.00133 beats. A refused tempo leaves the earlier step in
    // force.
    if (fxFiltersBeatsPerSample(bpm, beatsPerSample))
        beatStep = float(kFXFiltersControlPeriod) * beatsPerSample;
}

void FXSongLfo::process(float** pair, int32_t frames, double position, void* context)
{
    // Must be stored before the base class runs the block, because render has no position argument
    // and reads this field.
    songPosition = position;
    FX::process(pair, frames, position, context);
}

// Row order matters: updateRate and the Rate display read Sync and Rate by index, as rows 1 and 2.
const FXSlotTable FX_Wah::slotTable = {
    { 1, 0.5f, "Mix", nullptr, fxSetter<FX_Wah, ([](FX_Wah& fx, float x) { fx.mix = x; })> },
    { 2, 0.0f, "Sync", nullptr, fxSetter<FX_Wah, ([](FX_Wah& fx, float) { fx.updateRate(); })> },
    { 3, 0.5f, "Rate", fxFiltersRateDisplay, fxSetter<FX_Wah, ([](FX_Wah& fx, float) { fx.updateRate(); })> },
    { 4, 0.5f, "Depth",
      [](const FX&, float v, char* text, size_t size) { std::snprintf(text, size, "%4.0f %%", 200.0f * v - 100.0f); },
      fxSetter<FX_Wah, ([](FX_Wah& fx, float x) { fx.depth = 3.0f * x - 1.5f; })> },
    { 0, 0.0f, "Pedal", nullptr, fxSetter<FX_Wah, ([](FX_Wah& fx, float x) { fx.pedal = x * x; })> },
    { 0, 0.0f, "Mode",
      [](const FX&, float v, char* text, size_t size) {
          static const char* const modes[] = { "Auto Wah", "Pedal Wah", "Mod Wah" };
          // The factor 2.9 keeps v = 1 on the last entry; 3 would index past the array. The setter
          // uses the same factor, so the name shown and the mode that runs change at the same
          // values, near 0.345 and 0.69.
          std::snprintf(text, size, "%s", modes[int32_t(2.9f * v)]);
      },
      fxSetter<FX_Wah, ([](FX_Wah& fx, float x) { fx.mode = int32_t(2.9f * x); })> },
    { 0, 0.0f, "Reso", nullptr, fxSetter<FX_Wah, ([](FX_Wah& fx, float x) { fx.damping = 0.415f - 0.4f * x; })> },
    { 0, 0.0f, "Tracking",
      [](const FX&, float v, char* text, size_t size) { std::snprintf(text, size, "%4.0f %%", 200.0f * v - 100.0f); },
      fxSetter<FX_Wah, ([](FX_Wah& fx, float x) {
          // One slot serves three uses: it bends the free LFO's speed by the input level, sets the
          // envelope release in Auto mode, and shifts the synchronised LFO by up to half a turn
          // either way.
          fx.tracking = 3.0f * x - 1.5f;
          fx.release = 1.0f - std::exp(-(4000.0f * x * x + 50.0f) * fx.sampleRateInv);
          fx.phaseOffset = (x - 0.5f) * 2.0f * kFXFiltersPi + 4.5f;
      })> },
};

FX_Wah::FX_Wah() : FXSongLfo("Wah Pedal", slotTable) {}

void FX_Wah::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    // The rate and its inverse are raised together, since every coefficient below and in the
    // setters is scaled by the inverse.
    if (sampleRate < kFXFiltersLowestRate) {
        sampleRate = kFXFiltersLowestRate;
        sampleRateInv = 1.0f / kFXFiltersLowestRate;
    }
    energy = beatStep = envelope = angle = 0.0f;
    for (Channel& c : channels)
        c = Channel();
    // With the counter at 1, the first sample rendered runs a control step, so no block plays on
    // stale coefficients.
    counter = 1;
    split = 8000.0f * sampleRateInv;
    lowest = 1700.0f * sampleRateInv;
    // Near 10 kHz the top of the sweep (14.9 kHz / rate) drives the
    // soft-limited filter into growing oscillation; it stops at 1.2, which
    // only rates below 12.4 kHz reach.
    range = std::fmin(14900.0f * sampleRateInv, kFXWahHighestCutoff) - lowest;
    // Applied once per control step: at 48 kHz it is about 0.031, so the cutoff covers 3% of the
    // remaining distance every 32 samples.
    smoothing = 1500.0f * sampleRateInv;
    cutoff = 0.1f;
    ready = true;
    // Comes last because release and the LFO step are computed from the sample rate just stored.
    reapplyParameters();
}

// Sync and Rate together give the LFO's step, free or against the song.
void FX_Wah::updateRate()
{
    synchronised = unitValue(1) > 0.5f;
    float v = unitValue(2);
    // Radians per beat: multiplied by a position in beats it gives a phase, and by beatStep it
    // gives the advance per control step.
    syncFactor = noteValue(v) * 2.0f * kFXFiltersPi;
    // 64 pi is 32 samples times 2 pi, so this is radians per control step: 1 Hz at 48 kHz gives
    // about 0.0042.
    step = 64.0f * kFXFiltersPi * fxFiltersLfoRate(v) * sampleRateInv;
}

void FX_Wah::render(float* left, float* right, int32_t frames)
{
    if (!ready)
        return;
    const float a = 1.0f - mix * mix;
    // Only Auto mode takes its release from the Tracking slot; the other modes use a fixed slow
    // one.
    const float r = mode == 0 ? release : 0.1f * smoothing;
    const float den = denormal;
    float s = step;
    // A step beyond float range must not leave the LFO stuck at infinity.
    float ang = std::isfinite(angle) ? angle : 0.0f;
    if (synchronised) {
        // Replaces the running angle at each block start, so the LFO follows jumps in the song;
        // within the block it advances by the tempo's step.
        ang = float(fxFiltersSongPhase(songPosition, syncFactor, kFXFiltersTwoPiDouble) - kFXFiltersTwoPiDouble / 2.0 +
                    double(phaseOffset));
        s = syncFactor * beatStep;
    }
    float cut = cutoff, env = envelope, e2 = energy;
    int32_t count = counter;
    Channel ch[2] = { channels[0], channels[1] };
    float* buffers[2] = { left, right };
    for (int32_t i = 0; i < frames; ++i) {
        // The count carries over between blocks, so control steps stay 32 samples apart whatever
        // the block length.
        if (--count <= 0) {
            count = kFXFiltersControlPeriod;
            // Silence gives log(0.1) + 1.3, about -1, which is below the envelope's floor of 0.
            // The envelope therefore rises only once the summed energy of 32 samples passes about
            // 0.17. It jumps up at once and decays towards 0.
            float e = std::log(0.1f + e2) + 1.3f;
            if (e > env)
                env = e;
            else
                env -= r * env;
            float m = 1.0f;
            if (!synchronised) {
                m = env * tracking + 1.0f;
                // The input level may halve or double the LFO speed at most. Writing the test as a
                // negated comparison also sends NaN to 0.5.
                m = !(m >= 0.5f) ? 0.5f : m > 2.0f ? 2.0f : m;
            }
            ang += s * m;
            // Takes off 32 whole turns, which leaves the cosine unchanged and stops the float
            // angle from growing until small steps are lost.
            if (ang > 64.0f * kFXFiltersPi)
                ang -= 64.0f * kFXFiltersPi;
            float v;
            if (mode == 0)
                v = depth * env + pedal;
            else if (mode == 1)
                v = pedal;
            else {
                float c = -std::cos(ang);
                // Clipping the cosine at half height flattens both ends, so the sweep rests at its
                // extremes instead of turning at once.
                c = c < -0.5f ? -0.5f : c > 0.5f ? 0.5f : c;
                v = c * depth + pedal;
            }
            v = fxUnit(v);
            cut += (v * range + lowest - cut) * smoothing;
            e2 = 0.0f;
        }
        // Both inputs are read before the loop overwrites the buffers, so the energy sum further
        // down measures the input and not the output.
        float inL = left[i], inR = right[i];
        for (int32_t k = 0; k < 2; ++k) {
            Channel& c = ch[k];
            float in = k == 0 ? inL : inR;
            float h = 0.5f * in - c.lowpass + den;
            // Soft limit on positive swings only. x - x * x peaks at 0.25 for x = 0.5, so the
            // fixed 0.25 above that joins without a step: 0.4 becomes 0.24, and 0.9 becomes 0.25.
            if (c.low > 0.5f)
                c.low = 0.25f;
            else if (c.low > 0.0f)
                c.low = c.low - c.low * c.low;
            c.lowpass += h * split;
            // The low output is updated first and the band update then uses the new value; the
            // filter depends on this order. Less damping means a sharper resonance.
            c.low += cut * c.band;
            c.band -= (c.low + h + damping * c.band) * cut;
            // At mix 0 this is exactly the input. At mix 1 the factor a is 0, and only four times
            // the resonant low output is left.
            buffers[k][i] = in + mix * (4.0f * c.low + a * c.lowpass - in);
        }
        float sum = inL + inR;
        e2 += sum * sum;
    }
    channels[0] = ch[0];
    channels[1] = ch[1];
    cutoff = cut;
    envelope = env;
    energy = e2;
    angle = ang;
    counter = count;
    flipDenormal();
}

const FXSlotTable FX_TalkBox::slotTable = {
    { 1, 0.5f, "Mix", nullptr, fxSetter<FX_TalkBox, ([](FX_TalkBox& fx, float x) { fx.mix = x; })> },
    { 2, 0.0f, "Sync", nullptr, fxSetter<FX_TalkBox, ([](FX_TalkBox& fx, float) { fx.updateRate(); })> },
    { 3, 0.5f, "Rate", fxFiltersRateDisplay,
      fxSetter<FX_TalkBox, ([](FX_TalkBox& fx, float) { fx.updateRate(); })> },
    { 4, 0.5f, "Depth", fxFiltersSignedPercentDisplay,
      fxSetter<FX_TalkBox, ([](FX_TalkBox& fx, float x) { fx.depth = fxTalkBoxAmount(x); })> },
    { 0, 0.0f, "Vowel",
      [](const FX&, float v, char* text, size_t size) {
          static const char* const vowels[] = { "OO", "OU", "AH", "AA", "EH", "EE", "ER", "UH", "OH" };
          // The factor 8.9 keeps v = 1 on index 8, the last name. The setter spreads the slot over
          // positions 0 to 16, so neighbouring names are about two table rows apart.
          std::snprintf(text, size, "%s", vowels[int32_t(8.9f * v)]);
      },
      fxSetter<FX_TalkBox, ([](FX_TalkBox& fx, float x) { fx.vowel = 16.0f * x; })> },
    { 0, 0.0f, "Env Mod", fxFiltersSignedPercentDisplay,
      fxSetter<FX_TalkBox, ([](FX_TalkBox& fx, float x) { fx.envelopeMod = fxTalkBoxAmount(x); })> },
    { 0, 0.0f, "Env Att", nullptr,
      fxSetter<FX_TalkBox, ([](FX_TalkBox& fx, float x) { fx.attack = fxTalkBoxFollow(fx.angularStep, x); })> },
    { 0, 0.0f, "Env Rel", nullptr,
      fxSetter<FX_TalkBox, ([](FX_TalkBox& fx, float x) { fx.release = fxTalkBoxFollow(fx.angularStep, x); })> },
};

// Starts from the default rate so that the envelope setters, which scale by this step, have a
// usable value before the first sample rate arrives.
FX_TalkBox::FX_TalkBox() : FXSongLfo("TalkBox", slotTable), angularStep(2.0f * kFXFiltersPi / kFXDefaultSampleRate) {}

void FX_TalkBox::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    if (sampleRate < kFXFiltersLowestRate) {
        sampleRate = kFXFiltersLowestRate;
        sampleRateInv = 1.0f / kFXFiltersLowestRate;
    }
    // Must follow the clamp and precede the replay of the slots, as attack, release and the LFO
    // step are all derived from it.
    angularStep = 2.0f * kFXFiltersPi / sampleRate;
    f1 = f2 = beatStep = envelope = energy = phase = position = 0.0f;
    for (Channel& c : channels)
        c = Channel();
    counter = 1;
    ready = true;
    reapplyParameters();
}

void FX_TalkBox::updateRate()
{
    synchronised = unitValue(1) > 0.5f;
    float v = unitValue(2);
    // The phase here runs over 2 units per cycle rather than 2 pi, hence the factor 2.
    syncFactor = 2.0f * noteValue(v);
    step = 10.0f * angularStep * fxFiltersLfoRate(v);
}

float FX_TalkBox::wrapPosition(float p)
{
    if (!std::isfinite(p))
        return 0.0f;
    if (p < 0.0f || p >= 18.0f) {
        p = std::fmod(p, 18.0f);
        // fmod keeps the sign of its input, so -1 stays -1 and becomes 17 here. A tiny negative
        // remainder plus 18 can round to exactly 18, which render still has to handle.
        if (p < 0.0f)
            p += 18.0f;
    }
    return p;
}

void FX_TalkBox::render(float* left, float* right, int32_t frames)
{
    if (!ready)
        return;
    const float dry = 1.0f - mix * mix, wet = 0.5f * mix;
    const float den = denormal;
    float s = step;
    float ph = std::isfinite(phase) ? phase : 0.0f;
    if (synchronised) {
        // Gives a phase from -0.5 up to 1.5; the control step folds values above 1 back by 2.
        ph = float(fxFiltersSongPhase(songPosition, syncFactor, 2.0) - 0.5);
        s = syncFactor * beatStep;
    }
    float env = envelope, e1 = energy, k1 = f1, k2 = f2, p = position;
    int32_t count = counter;
    Channel ch[2] = { channels[0], channels[1] };
    float* buffers[2] = { left, right };
    for (int32_t i = 0; i < frames; ++i) {
        if (--count <= 0) {
            count = kFXFiltersControlPeriod;
            env += (e1 > env ? attack : release) * (e1 - env);
            e1 = 0.0f;
            ph += s;
            // Only the absolute phase is used, so folding 1.05 to -0.95 makes a triangle that
            // turns smoothly at 1 instead of jumping.
            if (ph > 1.0f)
                ph -= 2.0f;
            // In silence the logarithm plus 2.3 is almost 0, so the envelope amount shifts the
            // vowel only when there is input.
            p = wrapPosition(std::fabs(ph) * depth + vowel + (std::log(0.1f + env) + 2.3f) * envelopeMod);
            int32_t whole = int32_t(p);
            float t = p - float(whole);
            // Folds a position of exactly 18 back to row 0, so that row whole + 1 is at most 18,
            // the repeated last row.
            whole %= 18;
            const float* a = fxTalkBoxFormants[whole];
            const float* b = fxTalkBoxFormants[whole + 1];
            // Position 2.5 lies midway between rows 2 and 3, giving 475 Hz here and 825 Hz for the
            // second formant. The angular step then turns Hz into a filter coefficient.
            k1 = (a[0] + (b[0] - a[0]) * t) * angularStep;
            k2 = (a[1] + (b[1] - a[1]) * t) * angularStep;
        }
        float u[2] = { left[i] + den, right[i] + den };
        for (int32_t k = 0; k < 2; ++k) {
            Channel& c = ch[k];
            c.low1 += k1 * c.band1;
            c.band1 -= (0.07f * c.band1 - u[k] + c.low1) * k1;
            c.low2 += k2 * c.band2;
            // The negated high output of the second filter, taken before its band state moves.
            // Subtracting it below adds the highs above F2 to the lows below F1, each with its
            // resonant peak.
            float g = 0.07f * c.band2 - u[k] + c.low2;
            c.band2 -= k2 * g;
            buffers[k][i] = dry * u[k] + wet * (c.low1 - g);
        }
        e1 += std::fabs(u[0] + u[1]);
    }
    channels[0] = ch[0];
    channels[1] = ch[1];
    envelope = env;
    energy = e1;
    phase = ph;
    position = p;
    f1 = k1;
    f2 = k2;
    counter = count;
    flipDenormal();
}

// Both shelves stay stable up to a coefficient of 1.6 (low rates).
const FXSlotTable FX_ShelfEQ::slotTable = {
    { 1, 0.5f, "Output", fxFiltersShelfDisplay,
      fxSetter<FX_ShelfEQ, ([](FX_ShelfEQ& fx, float x) { fx.outputGain = std::exp(2.7631f * x - 1.38155f); })> },
    { 0, 0.0f },
    { 3, 0.5f, "Bass", fxFiltersShelfDisplay,
      fxSetter<FX_ShelfEQ, ([](FX_ShelfEQ& fx, float x) {
          float b = x - 0.5f;
          // Boosts and cuts use different corner speeds as well as different gain curves, so both
          // are chosen by the sign of b.
          fx.bassCoefficient = (b > 0.0f ? 700.2f : 3500.0f) * fx.sampleRateInv;
          // Zero at the middle leaves the signal flat. Full boost gives 3, so lows come out at 1 +
          // 3 = 4 times, about +12 dB; full cut gives -0.95 and leaves 0.05. Staying above -1
          // keeps the lows from being inverted.
          fx.bassGain = b > 0.0f ? 12.0f * b * b : 1.9f * b;
          if (fx.bassCoefficient > 1.6f)
              fx.bassCoefficient = 1.6f;
      })> },
    { 4, 0.5f, "Treble", fxFiltersShelfDisplay,
      fxSetter<FX_ShelfEQ, ([](FX_ShelfEQ& fx, float x) {
          float b = x - 0.5f;
          fx.trebleCoefficient = (b > 0.0f ? 67000.0f : 17000.0f) * fx.sampleRateInv;
          fx.trebleGain = b > 0.0f ? 12.0f * b * b : 1.8f * b;
          // The state is multiplied by 1 minus the coefficient, so at 1.6 it still decays by -0.6
          // per sample. The boost reaches this cap below 41875 Hz.
          if (fx.trebleCoefficient > 1.6f)
              fx.trebleCoefficient = 1.6f;
      })> },
};

FX_ShelfEQ::FX_ShelfEQ() : FX("Shelf EQ", slotTable) {}

void FX_ShelfEQ::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    bass[0] = bass[1] = treble[0] = treble[1] = 0.0f;
    outputGain = 1.0f;
    bassCoefficient = bassGain = trebleCoefficient = trebleGain = 0.0f;
    ready = true;
    reapplyParameters();
}

void FX_ShelfEQ::render(float* left, float* right, int32_t frames)
{
    if (!ready)
        return;
    const float den = denormal;
    float* buffers[2] = { left, right };
    for (int32_t k = 0; k < 2; ++k) {
        float* x = buffers[k];
        float sb = bass[k], st = treble[k];
        for (int32_t i = 0; i < frames; ++i) {
            float in = x[i];
            sb += (in - sb) * bassCoefficient + den;
            // The difference from the low-pass state is the treble part; it is taken before the
            // state moves and serves both the update and the output.
            float d = in - st;
            st += d * trebleCoefficient + den;
            float out = (bassGain * sb + in + d * trebleGain) * outputGain;
            // Limits only the output after the gain; the filter states never see the clipped
            // value.
            x[i] = out > 1.0f ? 1.0f : out < -1.0f ? -1.0f : out;
        }
        bass[k] = sb;
        treble[k] = st;
    }
    flipDenormal();
}

// Every change but the hidden slot's counts, so the next block recomputes.
const FXSlotTable FX_ParaEQ::slotTable = {
    { 1, 0.5f, "Output", fxFiltersParaGainDisplay,
      fxSetter<FX_ParaEQ, ([](FX_ParaEQ& fx, float x) { fx.outputGain = std::exp(4.6052f * x - 2.3026f); ++fx.changeCount; })> },
    { 0, 0.0f },
    { 3, 0.5f, "Gain 1", fxFiltersParaGainDisplay,
      fxSetter<FX_ParaEQ, ([](FX_ParaEQ& fx, float x) { fx.bands[0].gainValue = x; ++fx.changeCount; })> },
    { 4, 0.5f, "Freq 1", fxFiltersParaFrequencyDisplay,
      fxSetter<FX_ParaEQ, ([](FX_ParaEQ& fx, float x) { fx.bands[0].frequency = fxFiltersParaFrequency(x); ++fx.changeCount; })> },
    { 0, 0.0f, "Width 1", fxFiltersParaWidthDisplay,
      fxSetter<FX_ParaEQ, ([](FX_ParaEQ& fx, float x) { fx.bands[0].widthValue = x; ++fx.changeCount; })> },
    { 0, 0.0f, "Gain 2", fxFiltersParaGainDisplay,
      fxSetter<FX_ParaEQ, ([](FX_ParaEQ& fx, float x) { fx.bands[1].gainValue = x; ++fx.changeCount; })> },
    { 0, 0.0f, "Freq 2", fxFiltersParaFrequencyDisplay,
      fxSetter<FX_ParaEQ, ([](FX_ParaEQ& fx, float x) { fx.bands[1].frequency = fxFiltersParaFrequency(x); ++fx.changeCount; })> },
    { 0, 0.0f, "Width 2", fxFiltersParaWidthDisplay,
      fxSetter<FX_ParaEQ, ([](FX_ParaEQ& fx, float x) { fx.bands[1].widthValue = x; ++fx.changeCount; })> },
};

FX_ParaEQ::FX_ParaEQ() : FX("Parametric EQ", slotTable) {}

void FX_ParaEQ::clearFilters()
{
    for (auto& channel : states)
        for (State& s : channel)
            s = State();
    g1 = g2 = 0.0f;
    // Unequal counts mark the coefficients as out of date, so the next render recomputes them.
    changeCount = 1;
    appliedCount = 0;
}

void FX_ParaEQ::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    clearFilters();
    ready = true;
    reapplyParameters();
    updateCoefficients();
}

void FX_ParaEQ::updateCoefficients()
{
    // Recorded before any work, since clearFilters below may make the counts differ again and the
    // nested call then settles them.
    appliedCount = changeCount;
    int32_t previous = active;
    active = 0;
    for (Band& b : bands) {
        float gain = std::exp(4.6052f * b.gainValue - 2.3026f);
        // Negative for a boost, positive for a cut, 0 when flat: a gain of 10 gives -4.5, a gain
        // of 0.1 gives 0.45. The sign also selects the width curve and the table rows below.
        b.c = -0.5f * (gain - 1.0f);
        b.d = std::exp(2.07944f * b.widthValue - (b.c < 0.0f ? 2.7726f : 0.69315f));
        // One column per twentieth of the rate: 2400 Hz at 48 kHz is column 1. The cap at 8 holds
        // the frequency at 0.4 of the rate, where the table ends.
        float column = 20.0f * b.frequency * sampleRateInv;
        if (column > 8.0f)
            column = 8.0f;
        int32_t ci = int32_t(column);
        float cf = column - float(ci);
        float widthRows = 3.0f * b.widthValue;
        // Boosts start at row 1, flat bands and cuts at row 4. A boost of width 0.5 gives 1.5
        // rows, so it blends rows 2 and 3 equally.
        int32_t row = (b.c < 0.0f ? 1 : 4) + int32_t(widthRows);
        float rf = widthRows - float(int32_t(widthRows));
        float lower = fxParaEQRowAt(row, ci, cf);
        float upper = fxParaEQRowAt(row + 1, ci, cf);
        b.f = lower + rf * (upper - lower);
    }
    // A gain within about 2% of unity counts as flat, and the band is left out.
    if (std::fabs(bands[0].c) > 0.01f)
        active = 1;
    if (std::fabs(bands[1].c) > 0.01f) {
        if (active == 1)
            active = 2;
        else {
            active = 1;
            // The single-band path always runs band 0, so a lone second band lends it its
            // coefficients. Only derived values are overwritten; the slot values stay intact for
            // the next update.
            bands[0].c = bands[1].c;
            bands[0].d = bands[1].d;
            bands[0].f = bands[1].f;
        }
    }
    // With both bands flat, one still runs so that the output gain gets applied.
    if (active == 0 && std::fabs(outputGain - 1.0f) > 0.01f)
        active = 1;
    if (active != previous) {
        // A new path starts from silence, and the gains rise again from 0.
        clearFilters();
        reapplyParameters();
        // The same slot values give the same active count, so the nested call finds no change and
        // the recursion ends after one level.
        updateCoefficients();
    }
}

void FX_ParaEQ::render(float* left, float* right, int32_t frames)
{
    if (!ready)
        return;
    if (changeCount != appliedCount)
        updateCoefficients();
    auto glide = [](float g, float target) {
        // Moves once per block, not per sample: towards -4.5 the gain goes 0, -0.45, -0.855, and
        // snaps to the target once within 0.001.
        g += (target - g) * 0.1f;
        return std::fabs(target - g) < 0.001f ? target : g;
    };
    if (active == 1) {
        g1 = glide(g1, bands[0].c);
        // Not heard in this mode; it keeps the value getBandGain reports up to date.
        g2 = bands[1].c;
    } else if (active == 2) {
        g1 = glide(g1, bands[0].c);
        g2 = glide(g2, bands[1].c);
    }
    if (active != 0) {
        const float den = denormal, out = outputGain;
        const Band b1 = bands[0], b2 = bands[1];
        const float gain1 = g1, gain2 = g2;
        const bool both = active == 2;
        float* buffers[2] = { left, right };
        for (int32_t k = 0; k < 2; ++k) {
            float* x = buffers[k];
            State s1 = states[k][0], s2 = states[k][1];
            auto run = [](State& s, const Band& b, float gain, float u) {
                // At the centre frequency the band state settles near minus the sum of this input
                // and the last, about -2u for slow signals. With gain -4.5 the return is then u +
                // 9u, the wanted factor of 10; this is why a boost has a negative coefficient.
                s.band -= ((u + s.band + s.previous) * b.d + s.low) * b.f;
                s.low += s.band * b.f;
                s.previous = u;
                return u + gain * s.band;
            };
            for (int32_t i = 0; i < frames; ++i) {
                float y = run(s1, b1, gain1, x[i] + den);
                // The bands run in series, so the second filters the first one's output.
                if (both)
                    y = run(s2, b2, gain2, y);
                x[i] = y * out;
            }
            states[k][0] = s1;
            states[k][1] = s2;
        }
    }
    flipDenormal();
}

const FXSlotTable FX_Enhancer::slotTable = {
    { 1, 0.5f, "Hi Depth", fxFiltersEnhancerDepthDisplay,
      fxSetter<FX_Enhancer, ([](FX_Enhancer& fx, float x) { fx.highGain = std::exp(x) - 1.0f; })> },
    { 0, 0.0f },
    { 3, 0.5f, "Hi Tune",
      [](const FX&, float v, char* text, size_t size) { std::snprintf(text, size, "%.0f kHz", 10.0f * v + 2.0f); },
      fxSetter<FX_Enhancer, ([](FX_Enhancer& fx, float x) {
          // Damping must be set before the limit below, which depends on it. It falls from 1.8 at
          // x = 0 to 0.6 at x = 1, so higher tunings are more resonant.
          fx.highDamping = 1.2f * (1.0f - x) * (1.0f - x) + 0.6f;
          fx.highMix = 1.0f - x;
          // Between 34 and 41 kHz a high tuning would put the filter's poles
          // outside the unit circle (stable while k^2 + 2 k damping < 4); the
          // coefficient stops just inside.
          float limit = std::sqrt(fx.highDamping * fx.highDamping + 3.9f) - fx.highDamping;
          // At x = 1 the limit is about 1.464: at 48 kHz the coefficient is 1.25 and passes, while
          // at 40 kHz 1.5 is cut back to the limit.
          fx.highCoefficient = std::fmin((45000.0f * x + 15000.0f) * fx.sampleRateInv, limit);
      })> },
    { 4, 0.5f, "Lo Depth", fxFiltersEnhancerDepthDisplay,
      fxSetter<FX_Enhancer, ([](FX_Enhancer& fx, float x) { fx.lowGain = std::exp(1.6f * x) - 1.0f; })> },
    { 0, 0.0f, "Lo Tune",
      [](const FX&, float v, char* text, size_t size) { std::snprintf(text, size, "%.0f Hz", 80.0f * v + 40.0f); },
      fxSetter<FX_Enhancer, ([](FX_Enhancer& fx, float x) { fx.lowCoefficient = (1600.0f * x * x + 400.0f) * fx.sampleRateInv; })> },
};

FX_Enhancer::FX_Enhancer() : FX("Enhancer", slotTable) {}

void FX_Enhancer::setSampleRate(float rate)
{
    if (!storeSampleRate(rate))
        return;
    bypass = sampleRate < 34000.0f;
    for (Channel& c : channels)
        c = Channel();
    low1 = low2 = 0.0f;
    ready = true;
    reapplyParameters();
}

void FX_Enhancer::render(float* left, float* right, int32_t frames)
{
    if (!ready || bypass)
        return;
    const float den = denormal;
    const float hc = highCoefficient, damp = highDamping, hm = highMix, hg = highGain;
    const float lc = lowCoefficient, lg = lowGain;
    Channel ch[2] = { channels[0], channels[1] };
    float l1 = low1, l2 = low2;
    float* buffers[2] = { left, right };
    for (int32_t i = 0; i < frames; ++i) {
        // Uses the low-pass states left by the previous sample, and adds the same mono boost to
        // both sides.
        float lowOut = (-0.15f * l1 + l2) * lg;
        float u[2];
        for (int32_t k = 0; k < 2; ++k) {
            Channel& c = ch[k];
            // Kept for both sides because the buffers are overwritten before the shared low filter
            // reads the input.
            u[k] = buffers[k][i] + den;
            float e = u[k] + c.previous - c.low - damp * c.band;
            c.band += e * hc;
            c.low += c.band * hc;
            c.previous = u[k];
            // The tuning blends two signals: at highMix 0 only the high output e is added, at 1 it
            // cancels out and 2u - low - 2 band remains. A highGain of 0 adds no highs.
            buffers[k][i] = lowOut + u[k] + hg * (e + (2.0f * u[k] - c.low - e) * hm - 2.0f * hm * c.band);
        }
        // Two one-pole low-passes in a row on the sum of both sides; the second reads the first
        // one's new value.
        l1 += (u[0] + u[1] - l1) * lc;
        l2 += (l1 - l2) * lc;
    }
    channels[0] = ch[0];
    channels[1] = ch[1];
    low1 = l1;
    low2 = l2;
    flipDenormal();
}

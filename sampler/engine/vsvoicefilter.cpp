/*
 * Filters a voice's samples with a resonant two-pole stage and, when variant is not zero, a second
 * stage behind it. Setters store targets and choose routines; processBlock and processBlockPair
 * cut the audio into runs, refresh the coefficients between runs and call the chosen block
 * routine. Each channel owns eight state floats, the first four for stage one and the rest for
 * stage two. What these floats mean depends on the routine, so the state is cleared when type or
 * variant changes.
 */
#include "sampler/engine/vsvoicefilter.h"

#include <algorithm>
#include <cmath>

namespace {

inline float vsVoiceFilterClip(float v)
{
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace

VsVoiceFilter::VsVoiceFilter()
{
    piOverRate = 3.1415927f / 44100.0f;
    setType(0);
    setVariant(0);
    // Twice, so the smoothing starts from the settled value.
    setCutoff(1000.0f);
    setCutoff(1000.0f);
    setResonance(0.0f);
    flags = kEnabled;
    updateCoefficients();
    // Comes last because it snaps F to the new target and voids the coefficients, so the first
    // block computes them without a glide.
    clear();
}

// Stores the rates only. The target keeps its old value until setCutoff is called again, and
// reciprocalRate must be 1 / rate.
void VsVoiceFilter::init(float rate, float reciprocalRate)
{
    sampleRate = rate;
    piOverRate = 3.1415927f * reciprocalRate;
}

void VsVoiceFilter::setType(int32_t t)
{
    type = t;
    clear();
    flags &= ~kCoefficientsValid;
    selectRoutines();
}

void VsVoiceFilter::setVariant(int32_t v)
{
    variant = v;
    clear();
    flags &= ~kCoefficientsValid;
    selectRoutines();
}

void VsVoiceFilter::selectRoutines()
{
    const bool fourPole = variant != 0;
    switch (type) {
    case kLowPass:
        // Each case sets both pointers together, so the sample and block routines stay on the same
        // type and slope.
        sampleRoutine = fourPole ? &VsVoiceFilter::lowPass24 : &VsVoiceFilter::lowPass;
        blockRoutine =
            fourPole ? &VsVoiceFilter::lowPass24Block : &VsVoiceFilter::sampleBlock<&VsVoiceFilter::lowPass>;
        break;
    case kHighPass:
        sampleRoutine = fourPole ? &VsVoiceFilter::highPass24 : &VsVoiceFilter::highPass;
        blockRoutine = fourPole ? &VsVoiceFilter::sampleBlock<&VsVoiceFilter::highPass24>
                                : &VsVoiceFilter::sampleBlock<&VsVoiceFilter::highPass>;
        break;
    case kBandPass:
        sampleRoutine = fourPole ? &VsVoiceFilter::bandPass24 : &VsVoiceFilter::bandPass;
        blockRoutine =
            fourPole ? &VsVoiceFilter::bandPass24Block : &VsVoiceFilter::sampleBlock<&VsVoiceFilter::bandPass>;
        break;
    case kNotch:
        sampleRoutine = fourPole ? &VsVoiceFilter::notch24 : &VsVoiceFilter::notch;
        blockRoutine = fourPole ? &VsVoiceFilter::notch24Block : &VsVoiceFilter::notchBlock;
        break;
    default:
        break; // keep the routines chosen before
    }
}

void VsVoiceFilter::setCutoff(float hz)
{
    // The cap at 0.41 of the rate keeps the coefficient near 1.92 at most, below 2, so D2 = 2 - F
    // stays positive. A NaN passes through min and max and is caught by the self-comparison below.
    float f = std::min(std::max(hz, 0.0f), 0.41f * sampleRate);
    if (!(f == f))
        f = 0.0f;
    const float t = float(2.0 * std::sin(double(f) * double(piOverRate)));
    const float jump = target - t;
    // Large jumps glide faster: a change of 1.0 in the coefficient gives 0.108, no change gives
    // 0.008. The value stays well below 1, so F cannot overshoot the target.
    smoothing = 0.1f * jump * jump + 0.008f;
    target = t;
}

void VsVoiceFilter::setResonance(float x)
{
    // Written as a negation so that NaN lands here as well as negative values.
    if (!(x >= 0.0f)) {
        resonance = 0.0f;
        gain = 1.0f;
    } else if (x > 1.0f) {
        resonance = 1.0f;
        gain = 0.0f;
    } else {
        resonance = x;
        const float o = 1.0f - x;
        // The fourth power drops the damping factor quickly: x = 0.5 leaves 0.0625, and x = 1
        // leaves no damping.
        gain = o * o * o * o;
    }
}

// Moves to the target at once instead of gliding. The zero counter makes the next block call
// updateCoefficients, and the cleared flag stops it from returning early.
void VsVoiceFilter::snapCoefficients()
{
    F = target;
    F2 = target;
    updateCounter = 0;
    flags &= ~kCoefficientsValid;
}

void VsVoiceFilter::clear()
{
    std::fill(&channelState[0][0], &channelState[0][0] + 16, 0.0f);
    snapCoefficients();
}

void VsVoiceFilter::updateCoefficients()
{
    // Reloaded before the early return, because the block loops need a positive count to advance.
    updateCounter = kUpdateInterval;
    const float d = target - F;
    if ((flags & kCoefficientsValid) && d > -0.0001f && d < 0.0001f)
        return;
    flags |= kCoefficientsValid;
    // Covers a fraction of the remaining distance per update, so the cutoff approaches its target
    // over many runs.
    F = F + d * smoothing;
    F2 = F;
    D2 = 2.0f - F;
    D = D2 * gain;
    const float f2 = F * F;
    switch (type) {
    case kLowPass:
        G2 = 0.5f;
        b0 = 0.5f * f2;
        b1 = f2;
        b2 = 0.5f * f2;
        break;
    case kBandPass:
        G2 = 0.5f * D2;
        b0 = G2 * F2;
        b2 = -b0;
        break;
    case kHighPass:
    case kNotch:
        G2 = (4.0f - f2) * 0.25f;
        if (variant) {
            G2 = G2 * G2;
            // Only the second stage is held at 1 here. D was computed before this point, so the
            // first stage keeps its own F and damping.
            if (F > 1.0f) {
                F2 = 1.0f;
                D2 = 1.0f;
            }
        }
        if (type == kHighPass) {
            b0 = G2;
            b1 = -2.0f * G2;
            b2 = G2;
        }
        break;
    default:
        break;
    }
    G = 0.36f * G2;
    const float o = 1.0f - F2;
    // Feedback for the per-sample second stages, with both poles at 1 - F2: F2 = 0.5 gives a1 = 1
    // and a2 = -0.25.
    a1 = 2.0f * o;
    a2 = -(o * o);
}

void VsVoiceFilter::processBlock(float* buffer, int32_t frames)
{
    while (frames > 0) {
        if (updateCounter <= 0)
            updateCoefficients();
        // A run ends at the next update or at the end of the buffer. The counter survives between
        // calls: with 10 left, a block of 64 filters 10 frames, updates, and goes on with the
        // other 54.
        const int32_t n = std::min(frames, updateCounter);
        (this->*blockRoutine)(buffer, buffer, channelState[0], n);
        updateCounter -= n;
        buffer += n;
        frames -= n;
    }
}

void VsVoiceFilter::processBlockPair(float* left, float* right, int32_t frames)
{
    while (frames > 0) {
        if (updateCounter <= 0)
            updateCoefficients();
        // Both channels run the same n frames before the counter moves, so they share every
        // coefficient change.
        const int32_t n = std::min(frames, updateCounter);
        (this->*blockRoutine)(left, left, channelState[0], n);
        (this->*blockRoutine)(right, right, channelState[1], n);
        updateCounter -= n;
        left += n;
        right += n;
        frames -= n;
    }
}

// Per-sample routines: history is read before it is overwritten, the clip
// limits the stored band value and the low update uses the clipped value.

void VsVoiceFilter::lowPass(float* x, float* s)
{
    const float u = G * *x;
    // s[0] and s[1] hold the last two scaled inputs, s[2] the low value and s[3] the band value.
    // The 1, 2, 1 weighting of the inputs cancels the signal at half the sample rate.
    const float h = u + 2.0f * s[0] + s[1] - s[2] - D * s[3];
    s[1] = s[0];
    s[0] = u;
    s[3] = vsVoiceFilterClip(s[3] + F * h);
    s[2] = s[2] + F * s[3];
    *x = s[2];
}

void VsVoiceFilter::lowPass24(float* x, float* s)
{
    lowPass(x, s);
    const float o = *x;
    // A direct-form section: s[4] and s[5] are its last two inputs, s[6] and s[7] its last two
    // outputs.
    const float y = b0 * o + b1 * s[4] + b2 * s[5] + a1 * s[6] + a2 * s[7];
    s[5] = s[4];
    s[4] = o;
    s[7] = s[6];
    s[6] = y;
    *x = y;
}

void VsVoiceFilter::highPass(float* x, float* s)
{
    const float h = G * *x - s[2] - D * s[3];
    s[3] = vsVoiceFilterClip(s[3] + F * h);
    s[2] = s[2] + F * s[3];
    *x = h;
}

void VsVoiceFilter::highPass24(float* x, float* s)
{
    highPass(x, s);
    const float o = *x;
    // A state-variable stage with s[6] as low and s[7] as band value. Its band value is not
    // clipped, unlike that of the first stage.
    const float h2 = G2 * o - s[6] - D2 * s[7];
    s[7] = s[7] + F2 * h2;
    s[6] = s[6] + F2 * s[7];
    *x = h2;
}

void VsVoiceFilter::bandPass(float* x, float* s)
{
    const float u = G * *x;
    const float h = u + s[0] - s[2] - D * s[3];
    s[0] = u;
    s[3] = vsVoiceFilterClip(s[3] + F * h);
    s[2] = s[2] + F * s[3];
    *x = s[3];
}

void VsVoiceFilter::bandPass24(float* x, float* s)
{
    bandPass(x, s);
    const float o = *x;
    // The input of one sample ago has no weight in a band-pass, so s[4] only passes it on to s[5].
    const float y = b0 * o + b2 * s[5] + a1 * s[6] + a2 * s[7];
    s[5] = s[4];
    s[4] = o;
    s[7] = s[6];
    s[6] = y;
    *x = y;
}

void VsVoiceFilter::notch(float* x, float* s)
{
    const float in = *x;
    // The history holds raw input, so 0.18 and 0.09 are 0.5 and 0.25 times the 0.36 that G already
    // contains.
    const float h = G * in + 0.18f * s[0] + 0.09f * s[1] - s[2] - D * s[3];
    s[1] = s[0];
    s[0] = in;
    s[3] = vsVoiceFilterClip(s[3] + F * h);
    s[2] = s[2] + F * s[3];
    *x = h + s[2];
}

// Serves both the per-sample and the block path. The sum of high and low value leaves out the band
// around the cutoff.
float VsVoiceFilter::notchSecondStage(float o, float* s)
{
    const float h2 = G2 * o + 0.5f * s[4] + 0.25f * s[5] - s[6] - D2 * s[7];
    s[5] = s[4];
    s[4] = o;
    s[7] = s[7] + F2 * h2;
    s[6] = s[6] + F2 * s[7];
    return h2 + s[6];
}

void VsVoiceFilter::notch24(float* x, float* s)
{
    notch(x, s);
    *x = notchSecondStage(*x, s);
}

// Block routines: the same first stage; the low-pass and band-pass second
// stage is a state-variable stage, and the notch keeps 0.36x as history.

template <VsVoiceFilter::SampleRoutine Sample>
void VsVoiceFilter::sampleBlock(const float* source, float* destination, float* s, int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i) {
        // The local copy lets source and destination be the same buffer, as the block loops pass
        // them.
        float x = source[i];
        (this->*Sample)(&x, s);
        destination[i] = x;
    }
}

void VsVoiceFilter::lowPass24Block(const float* source, float* destination, float* s, int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i) {
        float o = source[i];
        lowPass(&o, s);
        const float g = G2 * o;
        // Keeps low and band values in s[6] and s[7], where lowPass24 keeps past outputs. One
        // state must not alternate between the two routines without clear in between.
        const float t = g + 2.0f * s[4] + s[5] - s[6] - D2 * s[7];
        s[5] = s[4];
        s[4] = g;
        s[7] = s[7] + F2 * t;
        s[6] = s[6] + F2 * s[7];
        destination[i] = s[6];
    }
}

void VsVoiceFilter::bandPass24Block(const float* source, float* destination, float* s, int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i) {
        float o = source[i];
        bandPass(&o, s);
        const float g = G2 * o;
        const float t = g + s[4] - s[6] - D2 * s[7];
        s[4] = g;
        s[7] = s[7] + F2 * t;
        s[6] = s[6] + F2 * s[7];
        // Returns the band value of the second stage, which is not limited to -1..1 as the first
        // stage's is.
        destination[i] = s[7];
    }
}

float VsVoiceFilter::notchBlockStage(float in, float* s)
{
    const float scaled = 0.36f * in;
    const float h = G2 * scaled + 0.5f * s[0] + 0.25f * s[1] - s[2] - D * s[3];
    s[1] = s[0];
    // Stores the scaled input where notch stores the raw one, so these two cannot share a running
    // state either.
    s[0] = scaled;
    s[3] = vsVoiceFilterClip(s[3] + F * h);
    s[2] = s[2] + F * s[3];
    return h + s[2];
}

void VsVoiceFilter::notchBlock(const float* source, float* destination, float* s, int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i)
        destination[i] = notchBlockStage(source[i], s);
}

void VsVoiceFilter::notch24Block(const float* source, float* destination, float* s, int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i)
        destination[i] = notchSecondStage(notchBlockStage(source[i], s), s);
}

/*
 * Turns zone settings and note data into the numbers a voice plays with: pitch in octaves, filter
 * controls, pan gains, glide, note-off gain and output routing, plus the solo logic over sixteen
 * mute flags. The functions keep no state between calls and can be called in any order. Results
 * come back by value, except that toggleSlotSolo edits the caller's array. Routing goes through
 * three small helpers that wrap output numbers and honour mono outputs.
 */
#include "sampler/engine/vstsamplervoicemath.h"

#include "sampler/engine/vsvoicekernel.h"
#include "sampler/engine/vstsamplerrenderdata.h"

#include <cmath>

float voiceKeyPitch(bool noTranspose, int32_t key, int32_t rootKey, double detune, float tuneFine, float tuneCoarse,
    float octave)
{
    // Octaves: key 72 on root 60 without detune gives 1.0. noTranspose drops the detune along with
    // the key distance.
    double pitch = noTranspose ? 0.0 : (double(key - rootKey) + detune) * (1.0 / 12.0);
    // tuneFine is centred on 0.5 and reaches one semitone either way; an octave setting of 5 adds
    // nothing.
    pitch += ((double(tuneFine) - 0.5) * 2.0 + double(tuneCoarse)) * (1.0 / 12.0) + (double(octave) - 5.0);
    // Written negated so that a NaN fails the test too and ends as -10.
    if (!(pitch >= -10.0))
        pitch = pitch > 10.0 ? 10.0 : -10.0;
    else if (pitch > 10.0)
        pitch = 10.0;
    return float(pitch);
}

VsVoiceFilterSetup voiceFilterSetup(float cutoff, float dcfVelocity, double velocity, float resonance,
    int32_t filterType, uint32_t voiceBits, const VstSamplerRenderData& engine)
{
    VsVoiceFilterSetup s;
    s.resonanceBase = resonance;
    s.filterGainComp = 1.0f;
    const double c = cutoff;
    // Softer notes lower the cutoff, by more the smaller it is; the zero test avoids dividing by
    // zero.
    const double d = c == 0.0 ? 0.0 : c - double(dcfVelocity) * (1.0 - velocity) / c;
    if (voiceBits & kVoiceVendorFilter) {
        s.cutoffBase = float(d > 0 ? d : 0.0);
        return s;
    }
    if (filterType == 0 && d > 0.99999) {
        s.cutoffBase = 1.0f;
    } else {
        const double p = d * 7.8 + 46.0 / 12.0;
        s.cutoffBase = float(engine.pitchFactor(p) * 8.1757982601 * engine.getQuarterTurnRate());
    }
    if (!(voiceBits & kVoice24dB)) {
        // Above 0.66 the resonance rises at about an eighth of its slope, so a setting of 1
        // becomes about 0.70 and, squared and doubled, about 0.98.
        float r = s.resonanceBase;
        if (r > 0.66f)
            r = (r - 0.66f) * 3.0f * 0.04075f + 0.66f;
        s.resonanceBase = 2.0f * r * r;
        // Takes the unshaped resonance: the factor is 1 at 0.5, so it sets in without a jump, and
        // reaches 8 at 1.
        if (filterType != 3 && resonance >= 0.5f)
            s.filterGainComp = 8.0f * resonance * resonance * resonance;
    }
    return s;
}

VsVoicePanGains voicePanGains(double pan, double spread, double spreadNoise, bool dcaBypass, double volume)
{
    double p = pan;
    // Noise scales the distance to the nearer edge, so a product of spread and noise within -1..1
    // cannot push the pan outside 0..1. Pan 0.75 can move between 0.5 and 1.
    if (spread >= 1e-5 && !dcaBypass)
        p = pan + (pan > 0.5 ? 1.0 - pan : pan) * spread * spreadNoise;
    VsVoicePanGains g;
    g.left = 2.0 * (1.0 - p) * volume;
    g.right = 2.0 * p * volume;
    return g;
}

VsVoiceGlide voiceGlide(float glide, int32_t key, int32_t lastKey, bool portamento, double sampleRate)
{
    VsVoiceGlide g;
    g.startKey = key;
    const int32_t delta = key - lastKey;
    if (!(glide >= 0.00001f) || delta == 0 || !portamento || !(sampleRate > 0))
        return g;
    g.startKey = lastKey;
    g.distance = float(std::abs(delta)) / 12.0f;
    g.direction = delta > 0 ? 1.0f : -1.0f;
    // Octaves per sample: the whole distance takes three seconds times glide, whatever the
    // interval.
    g.step = float(double(g.distance) / (double(glide) * sampleRate * 3.0));
    return g;
}

double noteOffZoneGain(int32_t mode, float releaseGain, const VsReleasedVoiceInfo& released, double velocityValue,
    float decayTime, double sampleRate, double envelopeAtFrames)
{
    double gain;
    switch (mode) {
    case kReleaseModeEnvelopePosition:
        gain = released.found ? envelopeAtFrames : 0.0;
        break;
    case kReleaseModeSustainLevel:
        gain = released.found ? released.envelope : 0.0;
        break;
    case kReleaseModeVelocity:
        gain = velocityValue * velocityValue;
        break;
    case kReleaseModeAmplitude:
        gain = released.found ? 3.0 * released.level : 0.0;
        break;
    case kReleaseModeDecay: {
        // With a decay of 0 this is 0, and no non-negative frame count is below it, so the
        // division is never reached. Halfway through the decay the gain is 0.25.
        const int64_t d = int64_t(double(decayTime) * 10.0 * sampleRate);
        if (released.found && released.frames < d) {
            const double f = 1.0 - double(released.frames) / double(d);
            gain = f * f;
        } else {
            gain = 0.0;
        }
        break;
    }
    default:
        return 1.0; // "No Mode" and unknown modes: not multiplied
    }
    return gain * releaseGain;
}

// For a slot in range, at least one slot is left unmuted on every path.
void toggleSlotSolo(bool muted[16], int32_t slot, bool exclusive)
{
    if (slot < 0 || slot >= 16)
        return;
    int32_t others = 0;
    for (int32_t i = 0; i < 16; ++i)
        if (i != slot && muted[i])
            ++others;
    if (others > 0) {
        if (muted[slot]) {
            muted[slot] = false;
            if (exclusive)
                for (int32_t i = 0; i < 16; ++i)
                    if (i != slot)
                        muted[i] = true;
        } else if (others == 15) {
            // The slot was the only one sounding, so a second toggle ends its solo.
            for (int32_t i = 0; i < 16; ++i) muted[i] = false;
        } else {
            // Other slots still sound here, so this one just leaves the soloed set.
            muted[slot] = true;
        }
    } else if (muted[slot]) {
        muted[slot] = false;
    } else {
        for (int32_t i = 0; i < 16; ++i) muted[i] = i != slot;
    }
}

// Several slots can count as soloed at once; with nothing muted, none does.
bool isSlotSoloed(const bool muted[16], int32_t slot)
{
    if (slot < 0 || slot >= 16 || muted[slot])
        return false;
    for (int32_t i = 0; i < 16; ++i)
        if (i != slot && muted[i])
            return true;
    return false;
}

namespace {

int32_t vsVoiceRoutingIndex(int64_t output, int32_t count)
{
    // The remainder keeps the sign of a negative output, hence the correction: -1 of 2 outputs
    // becomes 1. count must not be 0, which voiceRouting ensures.
    const int64_t r = output % count;
    return int32_t(r < 0 ? r + count : r);
}

bool vsVoiceRoutingMono(const VsVoiceRoutingInput& in, int32_t index)
{
    return in.monoOutputs && in.monoOutputs[index];
}

void vsVoiceRoutingPair(const VsVoiceRoutingInput& in, int64_t output, VsVoiceRouting& r)
{
    const int32_t n = in.outputCount;
    r.outputIndex[0] = vsVoiceRoutingIndex(output, n);
    // A mono first output takes both sides.
    r.outputIndex[1] = vsVoiceRoutingMono(in, r.outputIndex[0]) ? r.outputIndex[0] : vsVoiceRoutingIndex(output + 1, n);
}

} // namespace

VsVoiceRouting voiceRouting(const VsVoiceRoutingInput& input)
{
    VsVoiceRoutingInput in = input;
    if (in.outputCount < 1)
        in.outputCount = 1;
    const int32_t n = in.outputCount;
    const int32_t channels = in.channels < 1 ? 1 : (in.channels > 8 ? 8 : in.channels);
    VsVoiceRouting r;
    const int32_t o = in.zoneOutput;
    if (o >= 0) {
        const int64_t m = in.channelOutput >= 0 ? in.channelOutput : o;
        // Entries past the zone's channels are filled too, so none is ever
        // out of range.
        if (channels > 2) {
            for (int32_t i = 0; i < 8; ++i) r.outputIndex[i] = vsVoiceRoutingIndex(m + i, n);
        } else {
            vsVoiceRoutingPair(in, m, r);
            for (int32_t i = 2; i < 8; ++i) r.outputIndex[i] = r.outputIndex[i % 2];
        }
        return r;
    }
    // Negative outputs name insert slots in pairs: -1 and -2 give slot 0, -7 and -8 slot 3.
    // Widened first, so negating the lowest int32 cannot overflow.
    const int64_t k = -int64_t(o) - 1;
    r.outputIndex[0] = 0;
    r.outputIndex[1] = n > 1 ? 1 : 0;
    if (in.hasEffectSlots) {
        const int64_t slot = k / 2;
        if (k <= 7 && slot < 4 && in.insertSlotOn[slot] && (!in.rawPlay || in.oneShotRawPlay)) {
            r.bus = VsVoiceRouting::kInsertBus;
            r.insertSlot = int32_t(slot);
        } else if (in.programEffectsInUse) {
            r.bus = VsVoiceRouting::kProgramBus;
        } else {
            const int64_t c = in.channelOutput >= 0 ? in.channelOutput : in.firstSlotOutput;
            vsVoiceRoutingPair(in, c, r);
        }
    }
    for (int32_t i = 2; i < 8; ++i) r.outputIndex[i] = r.outputIndex[i % 2];
    return r;
}

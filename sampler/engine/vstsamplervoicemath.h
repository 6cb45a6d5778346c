#pragma once
#include <cstdint>

class VstSamplerRenderData;

// The per-note arithmetic of the sampler voice and its note handling, kept
// apart from the voice so each rule can be checked on its own: key pitch,
// filter set-up, pan spread, glide, the gain of a note-off zone and solo.

// Pitch offset in octaves from key, root key, detune (semitones) and the
// zone's tuning values ("Tune Fine" 0..1 with 0.5 in tune, "Tune Coarse" in
// semitones, "Octave" with 5 in tune), clamped to -10..10.
float voiceKeyPitch(bool noTranspose, int32_t key, int32_t rootKey, double detune, float tuneFine, float tuneCoarse,
    float octave);

struct VsVoiceFilterSetup
{
    float cutoffBase = 0;
    float resonanceBase = 0;
    float filterGainComp = 1.0f;
};

// cutoff, dcfVelocity, resonance: the zone's "Cutoff", "DCF Velocity" and
// "Resonance"; filterType 0..3; voiceBits decides vendor 1 and 24 dB.
VsVoiceFilterSetup voiceFilterSetup(float cutoff, float dcfVelocity, double velocity, float resonance,
    int32_t filterType, uint32_t voiceBits, const VstSamplerRenderData& engine);

struct VsVoicePanGains
{
    double left = 0;
    double right = 0;
};

// Linear pan with the zone's spread: spreadNoise is the voice's -1..1 draw.
VsVoicePanGains voicePanGains(double pan, double spread, double spreadNoise, bool dcaBypass, double volume);

struct VsVoiceGlide
{
    int32_t startKey = 0;
    float distance = 0;  // octaves
    float step = 0;      // octaves per frame
    float direction = 0; // -1, 0, +1
};

// A glide runs only for "Glide" of at least 0.00001, another key than the
// last one and the portamento switch on; it lasts Glide x 3 seconds.
VsVoiceGlide voiceGlide(float glide, int32_t key, int32_t lastKey, bool portamento, double sampleRate);

// The zone's release mode for zones that start on note-off.
enum : int32_t {
    kReleaseModeNone = 0,
    kReleaseModeEnvelopePosition = 1,
    kReleaseModeSustainLevel = 2,
    kReleaseModeVelocity = 3,
    kReleaseModeAmplitude = 4,
    kReleaseModeDecay = 5,
};

struct VsReleasedVoiceInfo
{
    bool found = false;   // a voice on the key was released
    double envelope = 1.0; // its amplitude envelope value
    double level = 1.0;    // its block level
    int32_t frames = 0;    // frames it rendered
};

// Gain of a note-off zone; envelopeAtFrames is the new voice's amplitude
// envelope value at the released voice's frame count (mode 1).
// velocityValue is the velocity table's value of the note-off velocity.
double noteOffZoneGain(int32_t mode, float releaseGain, const VsReleasedVoiceInfo& released, double velocityValue,
    float decayTime, double sampleRate, double envelopeAtFrames);

// Solo of a slot over the slots' mute flags (16 slots).
void toggleSlotSolo(bool muted[16], int32_t slot, bool exclusive);
bool isSlotSoloed(const bool muted[16], int32_t slot);

// Where a voice's output goes: direct outputs, or one of its program's buses.
struct VsVoiceRoutingInput
{
    int32_t outputCount = 2;       // the instrument's outputs, at least 1
    const bool* monoOutputs = nullptr; // outputCount flags, or null
    int32_t channelOutput = -1;    // the MIDI channel's output override; negative = none
    int32_t zoneOutput = 0;        // "Output": >= 0 direct, -1/-3/-5/-7 inserts, -9 program effects
    int32_t channels = 1;          // the zone's sample channels
    bool hasEffectSlots = false;   // the program has insert and send slot banks
    bool insertSlotOn[4] = {};     // an effect that is on sits in insert slot i
    bool rawPlay = false;
    bool oneShotRawPlay = false;
    bool programEffectsInUse = false;
    int32_t firstSlotOutput = 0;   // output assigned to the program's first effect slot
};

struct VsVoiceRouting
{
    enum Bus : int32_t { kDirect = 0, kInsertBus = 1, kProgramBus = 2 };
    Bus bus = kDirect;
    int32_t insertSlot = 0; // kInsertBus only
    int32_t outputIndex[8] = {0, 1, 2, 3, 4, 5, 6, 7};
};

// Output indices always lie in 0..outputCount-1, also when the output
// number involved is negative (an unassigned effect slot).
VsVoiceRouting voiceRouting(const VsVoiceRoutingInput& in);

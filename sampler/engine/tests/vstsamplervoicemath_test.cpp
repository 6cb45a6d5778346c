/*
 * Checks the calculations that set up a voice: pitch, filter, pan, glide, release gain and output
 * routing, plus the solo logic for the sixteen slots. The functions get their inputs as arguments
 * and return plain values or small structs, so most tests are tables of inputs and hand-worked
 * results. The filter setup also takes a render data object, and toggleSlotSolo changes the
 * caller's mute array in place, so the solo steps build on one another.
 */
#include "sampler/engine/vstsamplervoicemath.h"

#include "sampler/engine/vsvoicekernel.h"
#include "sampler/engine/vstsamplerrenderdata.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(VstSamplerVoiceMath, KeyPitchAddsKeyTuningAndOctaveAndClamps)
{
    struct Case { bool noTranspose; int32_t key; int32_t root; double detune; float fine; float coarse; float octave; float pitch; };
    // Pitch is in octaves: key minus root, detune, fine and coarse are summed in semitones and
    // divided by 12, then octave minus 5 is added. Fine is neutral at 0.5 and adds one semitone at
    // 1.0, so the third row gives (0.5 + 1) / 12. With noTranspose, key and detune drop out and
    // only the octave shift remains. The last two rows would reach about 19.7 and -19.7 and clamp
    // to 10 and -10.
    const Case cases[] = {
        {false, 60, 60, 0, 0.5f, 0, 5, 0.0f},
        {false, 72, 60, 0, 0.5f, 0, 5, 1.0f},
        {false, 60, 60, 0.5, 1.0f, 0, 5, 1.5f / 12.0f},
        {false, 60, 60, 0, 0.5f, -12, 5, -1.0f},
        {false, 60, 60, 0, 0.5f, 0, 7, 2.0f},
        {true, 100, 60, 3, 0.5f, 0, 6, 1.0f},
        {false, 127, 0, 0, 1.0f, 48, 10, 10.0f},
        {false, 0, 127, 0, 0.0f, -48, 0, -10.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(voiceKeyPitch(c.noTranspose, c.key, c.root, c.detune, c.fine, c.coarse, c.octave), c.pitch, 1e-6)
            << c.key << " " << c.root;
}

TEST(VstSamplerVoiceMath, FilterSetupFollowsVendorModeAndResonance)
{
    VstSamplerRenderData engine(44100.0, 2);
    // Vendor 1: the cutoff value itself, never below 0.
    VsVoiceFilterSetup v = voiceFilterSetup(0.5f, 0.2f, 0.0, 0.7f, 0, kVoiceFilterOn | kVoiceVendorFilter, engine);
    // The second argument is divided by 0.5 and subtracted: 0.5 - 0.4 = 0.1. The next call would
    // give 0.1 - 2 = -1.9 and stops at 0.
    EXPECT_NEAR(v.cutoffBase, 0.5f - 0.2f / 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(v.resonanceBase, 0.7f);
    EXPECT_FLOAT_EQ(v.filterGainComp, 1.0f);
    v = voiceFilterSetup(0.1f, 1.0f, 0.0, 0.2f, 0, kVoiceFilterOn | kVoiceVendorFilter, engine);
    EXPECT_FLOAT_EQ(v.cutoffBase, 0.0f);

    // Low-pass fully open.
    v = voiceFilterSetup(1.0f, 0.0f, 1.0, 0.0f, 0, kVoiceFilterOn, engine);
    EXPECT_FLOAT_EQ(v.cutoffBase, 1.0f);
    // Otherwise 2^(d x 7.8 + 46/12) x 8.1757982601 Hz as a quarter-turn coefficient.
    v = voiceFilterSetup(0.5f, 0.0f, 1.0, 0.0f, 1, kVoiceFilterOn, engine);
    // For 0.5 this is 2^7.733 x 8.1758, about 1740 Hz, which becomes a coefficient near 0.062 at
    // 44100 Hz.
    const double hz = std::exp2(0.5 * 7.8 + 46.0 / 12.0) * 8.1757982601;
    EXPECT_NEAR(v.cutoffBase, hz * 1.570796327 / 44100.0, 1e-4);

    // 12 dB: resonance squared and doubled, compressed above 0.66, gain compensation from 0.5 up.
    v = voiceFilterSetup(0.5f, 0.0f, 1.0, 0.4f, 0, kVoiceFilterOn, engine);
    EXPECT_NEAR(v.resonanceBase, 2.0f * 0.4f * 0.4f, 1e-6);
    EXPECT_FLOAT_EQ(v.filterGainComp, 1.0f);
    v = voiceFilterSetup(0.5f, 0.0f, 1.0, 0.9f, 0, kVoiceFilterOn, engine);
    // 0.9 is compressed to about 0.689, giving a resonance base near 0.95. The gain compensation
    // uses the uncompressed 0.9 instead: 8 x 0.729 = 5.832. At 0.5 that cube formula yields
    // exactly 1, so it sets in without a jump.
    const float r = (0.9f - 0.66f) * 3.0f * 0.04075f + 0.66f;
    EXPECT_NEAR(v.resonanceBase, 2.0f * r * r, 1e-6);
    EXPECT_NEAR(v.filterGainComp, 8.0f * 0.9f * 0.9f * 0.9f, 1e-5);
    v = voiceFilterSetup(0.5f, 0.0f, 1.0, 0.9f, 3, kVoiceFilterOn, engine); // notch: no compensation
    EXPECT_FLOAT_EQ(v.filterGainComp, 1.0f);
    // 24 dB keeps the resonance as it is.
    v = voiceFilterSetup(0.5f, 0.0f, 1.0, 0.9f, 0, kVoiceFilterOn | kVoice24dB, engine);
    EXPECT_FLOAT_EQ(v.resonanceBase, 0.9f);
    EXPECT_FLOAT_EQ(v.filterGainComp, 1.0f);
}

TEST(VstSamplerVoiceMath, PanSpreadMovesWithinTheNearerSide)
{
    // Centre gives 1.0 on both sides, because each gain is twice its share of the pan position,
    // times the last argument.
    VsVoicePanGains g = voicePanGains(0.5, 0.0, 1.0, false, 1.0);
    EXPECT_DOUBLE_EQ(g.left, 1.0);
    EXPECT_DOUBLE_EQ(g.right, 1.0);
    // The spread is scaled by the distance to the nearer edge, here 0.2, so even full spread
    // cannot push the position outside 0 to 1. The right gain is then 2 x 1.0 x 0.5 = 1.
    g = voicePanGains(0.8, 1.0, 1.0, false, 0.5); // p' = 0.8 + 0.2 = 1.0
    EXPECT_NEAR(g.left, 0.0, 1e-12);
    EXPECT_NEAR(g.right, 1.0, 1e-12);
    // The nearer edge is 0 at distance 0.25; half spread to the left moves by 0.125.
    g = voicePanGains(0.25, 0.5, -1.0, false, 1.0); // p' = 0.25 - 0.125
    EXPECT_NEAR(g.right, 2.0 * 0.125, 1e-12);
    g = voicePanGains(0.25, 0.5, -1.0, true, 1.0); // bypassed amplifier: no spread
    EXPECT_NEAR(g.right, 0.5, 1e-12);
}

TEST(VstSamplerVoiceMath, GlideNeedsAMinimumTimeAnotherKeyAndPortamento)
{
    // The glide starts at the previous key, and distance is in octaves: 12 keys make 1.0. The step
    // is a per-frame amount, 1 / 66150 here.
    VsVoiceGlide g = voiceGlide(0.5f, 72, 60, true, 44100.0);
    EXPECT_EQ(g.startKey, 60);
    EXPECT_FLOAT_EQ(g.distance, 1.0f);
    EXPECT_FLOAT_EQ(g.direction, 1.0f);
    // It takes Glide x 3 seconds, whatever the distance.
    EXPECT_NEAR(g.distance / g.step, 0.5 * 44100.0 * 3.0, 1.0);
    g = voiceGlide(0.5f, 48, 72, true, 44100.0);
    EXPECT_FLOAT_EQ(g.direction, -1.0f);
    // Two octaves take the same 66150 frames, so the step doubles with the distance.
    EXPECT_NEAR(g.distance / g.step, 0.5 * 44100.0 * 3.0, 1.0);

    struct Case { float glide; int32_t key; int32_t last; bool portamento; };
    // One row for each reason not to glide: time just under the minimum, no time, the same key
    // again, portamento off. The voice then starts on its own key with all glide values at exactly
    // zero.
    const Case none[] = {{0.000009f, 72, 60, true}, {0.0f, 72, 60, true}, {0.5f, 60, 60, true}, {0.5f, 72, 60, false}};
    for (const Case& c : none) {
        g = voiceGlide(c.glide, c.key, c.last, c.portamento, 44100.0);
        EXPECT_EQ(g.startKey, c.key);
        EXPECT_EQ(g.distance, 0.0f);
        EXPECT_EQ(g.step, 0.0f);
        EXPECT_EQ(g.direction, 0.0f);
    }
    // The minimum itself, 0.00001, still glides.
    EXPECT_GT(voiceGlide(0.00001f, 72, 60, true, 44100.0).distance, 0.0f);
}

TEST(VstSamplerVoiceMath, NoteOffZoneGainByReleaseMode)
{
    VsReleasedVoiceInfo held;
    held.found = true;
    held.envelope = 0.6;
    held.level = 0.2;
    held.frames = 22050;
    // A default-constructed info stands for no released voice found. Modes that depend on that
    // voice must then return 0, while velocity mode works without it.
    const VsReleasedVoiceInfo none;
    struct Case { int32_t mode; const VsReleasedVoiceInfo* info; double gain; };
    // The second argument, 0.5, scales the result of the active modes, but mode none and the
    // unknown mode 9 return a plain 1.0.
    const Case cases[] = {
        {kReleaseModeNone, &held, 1.0},
        {kReleaseModeEnvelopePosition, &held, 0.4 * 0.5},
        {kReleaseModeEnvelopePosition, &none, 0.0},
        {kReleaseModeSustainLevel, &held, 0.6 * 0.5},
        {kReleaseModeSustainLevel, &none, 0.0},
        {kReleaseModeVelocity, &none, 0.25 * 0.5}, // valueTable[64] = 0.5
        {kReleaseModeAmplitude, &held, 0.6 * 0.5},
        {kReleaseModeAmplitude, &none, 0.0},
        {kReleaseModeDecay, &held, 0.25 * 0.5}, // held 22050 of 44100 frames
        {kReleaseModeDecay, &none, 0.0},
        {9, &held, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(noteOffZoneGain(c.mode, 0.5f, *c.info, 0.5, 0.1f, 44100.0, 0.4), c.gain, 1e-6) << c.mode;
    VsReleasedVoiceInfo long_ = held;
    long_.frames = 44100;
    // After a full second, 44100 frames at this rate, the decay has reached exactly 0, even with
    // the amount at 1.0.
    EXPECT_EQ(noteOffZoneGain(kReleaseModeDecay, 1.0f, long_, 0.5, 0.1f, 44100.0, 0.0), 0.0);
}

TEST(VstSamplerVoiceMath, SoloTogglesAsTheSlotsStand)
{
    bool muted[16] = {};
    toggleSlotSolo(muted, 2, false); // nobody muted: solo slot 2
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(muted[i], i != 2) << i;
    EXPECT_TRUE(isSlotSoloed(muted, 2));
    // Soloed means that this slot sounds and the others are muted; with nothing muted, as further
    // down, no slot counts as soloed.
    EXPECT_FALSE(isSlotSoloed(muted, 3));
    toggleSlotSolo(muted, 2, false); // the only one sounding: unmute all
    for (int32_t i = 0; i < 16; ++i) EXPECT_FALSE(muted[i]) << i;
    EXPECT_FALSE(isSlotSoloed(muted, 2));

    muted[5] = true;
    toggleSlotSolo(muted, 2, false); // others muted, slot sounding: mute it
    EXPECT_TRUE(muted[2]);
    // Slots 2 and 5 are muted at this point. Without the exclusive flag, the mute states of the
    // other slots would not be overwritten.
    toggleSlotSolo(muted, 2, true); // muted, exclusive: it alone sounds
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(muted[i], i != 2) << i;

    bool one[16] = {};
    one[4] = true;
    toggleSlotSolo(one, 4, false); // nobody else muted: unmute
    EXPECT_FALSE(one[4]);
    // The valid slots are 0 to 15; writing to index 16 would run past the array.
    toggleSlotSolo(one, 16, false); // out of range: nothing
    for (bool m : one) EXPECT_FALSE(m);
}

TEST(VstSamplerVoiceMath, DirectRoutingUsesTheOverrideOrTheZoneOutput)
{
    bool mono[4] = {false, false, true, false};
    VsVoiceRoutingInput in;
    in.outputCount = 4;
    in.monoOutputs = mono;
    in.zoneOutput = 3;
    VsVoiceRouting r = voiceRouting(in);
    EXPECT_EQ(r.bus, VsVoiceRouting::kDirect);
    EXPECT_EQ(r.outputIndex[0], 3);
    // The second channel takes the next output, (3 + 1) % 4 = 0.
    EXPECT_EQ(r.outputIndex[1], 0); // wraps
    // A channel output of 0 or more wins over the zone output, which is still 3 here; the -1 below
    // hands the choice back to the zone.
    in.channelOutput = 2; // a mono output takes both channels
    r = voiceRouting(in);
    EXPECT_EQ(r.outputIndex[0], 2);
    EXPECT_EQ(r.outputIndex[1], 2);
    in.channelOutput = -1;
    in.zoneOutput = 1;
    in.channels = 6;
    r = voiceRouting(in);
    // Six channels on four outputs keep counting from output 1 and wrap. The mono flag of output 2
    // does not alter the sequence here.
    const int32_t expected[6] = {1, 2, 3, 0, 1, 2};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(r.outputIndex[i], expected[i]) << i;
}

TEST(VstSamplerVoiceMath, BusRoutingFallsBackFromInsertToProgramToDirect)
{
    VsVoiceRoutingInput in;
    in.outputCount = 4;
    // Negative zone outputs name effect buses: -3 picks slot index 1, -1 picks index 0 in the raw
    // play test, and -9 means the program bus.
    in.zoneOutput = -3; // "Ins.2 FX"
    in.hasEffectSlots = true;
    in.insertSlotOn[1] = true;
    VsVoiceRouting r = voiceRouting(in);
    EXPECT_EQ(r.bus, VsVoiceRouting::kInsertBus);
    EXPECT_EQ(r.insertSlot, 1);

    in.insertSlotOn[1] = false; // empty or off: the program bus when effects are in use
    in.programEffectsInUse = true;
    EXPECT_EQ(voiceRouting(in).bus, VsVoiceRouting::kProgramBus);

    in.programEffectsInUse = false; // else the first slot's output
    in.firstSlotOutput = 2;
    r = voiceRouting(in);
    EXPECT_EQ(r.bus, VsVoiceRouting::kDirect);
    EXPECT_EQ(r.outputIndex[0], 2);
    EXPECT_EQ(r.outputIndex[1], 3);

    in.zoneOutput = -9; // "Prog. FX" never takes an insert bus
    // All insert slots are switched on, so an insert bus would be chosen if -9 were mistaken for
    // one of them.
    in.insertSlotOn[0] = in.insertSlotOn[1] = in.insertSlotOn[2] = in.insertSlotOn[3] = true;
    in.programEffectsInUse = true;
    EXPECT_EQ(voiceRouting(in).bus, VsVoiceRouting::kProgramBus);
}

TEST(VstSamplerVoiceMath, RawPlayTakesAnInsertBusOnlyWhenOneShot)
{
    VsVoiceRoutingInput in;
    in.zoneOutput = -1;
    in.hasEffectSlots = true;
    in.insertSlotOn[0] = true;
    in.programEffectsInUse = true;
    in.rawPlay = true;
    // Slot 0 is on and selected, yet raw play alone falls back to the program bus; the one-shot
    // flag lifts that restriction.
    EXPECT_EQ(voiceRouting(in).bus, VsVoiceRouting::kProgramBus);
    in.oneShotRawPlay = true;
    EXPECT_EQ(voiceRouting(in).bus, VsVoiceRouting::kInsertBus);
}

TEST(VstSamplerVoiceMath, FallbackNeverYieldsANegativeOutputIndex)
{
    // In C++ the remainder keeps the sign of the dividend: -5 % 3 is -2, so wrapping alone would
    // leave a negative index for an unassigned output.
    for (int32_t unassigned : {-1, -9999, -5}) {
        VsVoiceRoutingInput in;
        in.outputCount = 3;
        in.zoneOutput = -9;
        in.hasEffectSlots = true;
        in.firstSlotOutput = unassigned;
        in.channels = 4;
        VsVoiceRouting r = voiceRouting(in);
        // All eight entries are checked although only four channels are in use, so the unused ones
        // must hold valid indices too.
        for (int32_t i = 0; i < 8; ++i) {
            EXPECT_GE(r.outputIndex[i], 0) << unassigned << " " << i;
            EXPECT_LT(r.outputIndex[i], 3) << unassigned << " " << i;
        }
    }
}

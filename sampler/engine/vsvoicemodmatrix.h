#pragma once
#include <cstdint>

// The sampler voice's modulation matrix: one float slot per source and per
// destination, and up to 12 active rows, each reading a source slot and an
// amount slot and adding (2 x amount - 1) x source into a destination slot.
// "Amount 1".."Amount 12" are both sources (22..33) and destinations
// (6..17), so one row can drive another row's amount. Source 0 and
// destination 0 share one sink slot. Set up in the voice's start, evaluated
// by the kernels; no allocation.
struct VsVoiceModMatrix
{
    static constexpr int32_t kSources = 35;
    static constexpr int32_t kTargets = 22;
    static constexpr int32_t kRows = 12;

    enum Source : int32_t {
        kSourceOff = 0,
        kSourceLfo1 = 1,
        kSourceLfo2 = 2,
        kSourceVelocity = 3,
        kSourcePitchWheel = 4,
        kSourceModWheel = 5,
        kSourceAftertouch = 6,
        kSourceController1 = 7, // ..10
        kSourceOutput = 11,
        kSourceFilterEnvelope = 12,
        kSourceAmpEnvelope = 13,
        kSourceNoteOn = 14,
        kSourceNoteOffVelocity = 15,
        kSourceGlide = 16,
        kSourceNoise = 17,
        kSourceNoteOn2 = 18,
        kSourceVelocity2 = 19,
        kSourcePitchWheel2 = 20,
        kSourceModWheel2 = 21,
        kSourceAmount1 = 22, // ..33
        kSourceStepEnvelope = 34,
    };

    enum Target : int32_t {
        kTargetNone = 0,
        kTargetCutoff = 1,
        kTargetResonance = 2,
        kTargetVolume = 3,
        kTargetPan = 4,
        kTargetPitch = 5,
        kTargetAmount1 = 6, // ..17
        kTargetVolume2 = 18,
        kTargetAttack = 19,
        kTargetRelease = 20,
        kTargetSampleStart = 21,
    };

    VsVoiceModMatrix();
    VsVoiceModMatrix(const VsVoiceModMatrix&) = delete;
    VsVoiceModMatrix& operator=(const VsVoiceModMatrix&) = delete;

    // Binds the active rows (packed, in row order); numbers out of range
    // read and write the sink. Each row's destination starts at 0.
    void bindRows(const uint8_t* sources, const uint8_t* amounts, const uint8_t* targets, int32_t count);
    // Adds every row once, in row order.
    void evaluate();
    void setAmounts(const float* values, int32_t count);

    // The slots by number, worked out rather than looked up: a table of them
    // would cost every voice of a pool half a kilobyte.
    float& source(int32_t number)
    {
        if (number >= kSourceAmount1 && number < kSourceAmount1 + kRows)
            return modAmounts[number - kSourceAmount1];
        if (number == kSourceStepEnvelope)
            return stepEnvelopeValue;
        return modSources[number > 0 && number < kSourceAmount1 ? number : kSourceOff];
    }
    float& target(int32_t number)
    {
        if (number >= kTargetAmount1 && number < kTargetAmount1 + kRows)
            return modAmounts[number - kTargetAmount1];
        if (number > kTargetNone && number < kTargetAmount1)
            return modTargets[number - 1];
        if (number >= kTargetVolume2 && number < kTargets)
            return modTargets[5 + (number - kTargetVolume2)];
        return modSources[kSourceOff];
    }

    // The targets and the envelopes' sources, which every block meets, first.
    float modTargets[10] = {};   // destinations 1..5 and 18..21 (0 is the sink)
    float stepEnvelopeValue = 0; // source 34
    float modSources[22] = {};   // sources 0..21; 0 is the sink
    float modAmounts[kRows] = {};
    float* rowSource[kRows];
    float* rowAmount[kRows];
    float* rowTarget[kRows];
    int32_t rowCount = 0;
};

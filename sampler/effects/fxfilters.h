#pragma once
#include "sampler/effects/fx.h"

// The filter effects: wah, vowel formants, shelving and parametric
// equalisers, and the enhancer. None of them allocates; each passes audio
// unchanged until its first sample rate. Threads as FX.

// An effect with an LFO free or placed by the song position: it keeps the
// tempo's step per control period and the position of the block.
class FXSongLfo : public FX
{
public:
    using FX::FX;
    // Beats per sample give the synchronised LFO's step; a tempo that is not
    // a positive finite number is ignored.
    void setTempo(float bpm, float beatsPerSample) override;
    // The position is the song position in beats; the synchronised LFO is
    // placed from it at the start of every block.
    void process(float** pair, int32_t frames, double position, void* context) override;

protected:
    double songPosition = 0.0;
    bool synchronised = false;
    float syncFactor = 0.0f, beatStep = 0.0f;
};

// A resonant filter swept by the input level (Auto), the pedal (Pedal) or an
// LFO (Mod), the LFO free or placed by the song position.
class FX_Wah : public FXSongLfo
{
public:
    FX_Wah();
    // Rates below 10 kHz are taken as 10 kHz, where the filter still holds.
    void setSampleRate(float rate) override;

    // The smoothed filter coefficient and the mode (0 Auto, 1 Pedal, 2 Mod).
    float getCutoff() const { return cutoff; }
    int32_t getMode() const { return mode; }
    float getBeatStep() const { return beatStep; }

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    void updateRate();
    static const FXSlotTable slotTable;
    struct Channel
    {
        float low = 0.0f, band = 0.0f, lowpass = 0.0f;
    };

    bool ready = false;
    int32_t counter = 1;
    int32_t mode = 0;
    float lowest = 0.0f, range = 0.0f, smoothing = 0.0f, split = 0.0f;
    float cutoff = 0.1f;
    float pedal = 0.0f, depth = 0.0f, mix = 0.5f, damping = 0.415f;
    float angle = 0.0f, step = 0.0f;
    float envelope = 0.0f, energy = 0.0f;
    float tracking = 0.0f, release = 0.0f, phaseOffset = 0.0f;
    Channel channels[2];
};

// Two formant filters per side moving around a circle of vowels, by an LFO
// (free or placed by the song position) and by the input level.
class FX_TalkBox : public FXSongLfo
{
public:
    FX_TalkBox();
    // Rates below 10 kHz are taken as 10 kHz: lower, the formant filters
    // of the highest vowels diverge.
    void setSampleRate(float rate) override;

    // Where a formant position lands in the vowel circle (0..18): a position
    // that is not finite is taken as 0, others are wrapped in one step.
    static float wrapPosition(float p);
    // The position the last control step used, and its formant coefficients.
    float getPosition() const { return position; }
    float getF1() const { return f1; }
    float getF2() const { return f2; }

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    void updateRate();
    static const FXSlotTable slotTable;
    struct Channel
    {
        float low1 = 0.0f, band1 = 0.0f, low2 = 0.0f, band2 = 0.0f;
    };

    bool ready = false;
    int32_t counter = 1;
    // 2 pi / rate: the formant tables are in Hz.
    float angularStep = 0.0f;
    float vowel = 0.0f, depth = 0.0f, phase = 0.0f, step = 0.0f;
    float envelopeMod = 0.0f, energy = 0.0f, envelope = 0.0f;
    float attack = 0.0f, release = 0.0f;
    float position = 0.0f, f1 = 0.0f, f2 = 0.0f;
    float mix = 0.5f;
    Channel channels[2];
};

// One-pole bass and treble shelves with the output limited to full scale.
class FX_ShelfEQ : public FX
{
public:
    FX_ShelfEQ();
    void setSampleRate(float rate) override;

    float getBassCoefficient() const { return bassCoefficient; }
    float getTrebleCoefficient() const { return trebleCoefficient; }

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    static const FXSlotTable slotTable;
    bool ready = false;
    float outputGain = 1.0f;
    float bassCoefficient = 0.0f, bassGain = 0.0f;
    float trebleCoefficient = 0.0f, trebleGain = 0.0f;
    float bass[2] = {}, treble[2] = {};
};

// Two peaking bands whose filter coefficient comes from a table by frequency
// and width; bands at 0 dB are left out, and all of it when nothing remains.
class FX_ParaEQ : public FX
{
public:
    FX_ParaEQ();
    void setSampleRate(float rate) override;

    // 0 leaves the audio alone, 1 runs one band, 2 both.
    int32_t getActiveBands() const { return active; }
    float getBandGain(int32_t band) const { return band == 0 ? g1 : g2; }

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    static const FXSlotTable slotTable;
    struct Band
    {
        float gainValue = 0.0f, widthValue = 0.0f, frequency = 1000.0f;
        float c = 0.0f, d = 0.0f, f = 0.0f;
    };
    struct State
    {
        float band = 0.0f, low = 0.0f, previous = 0.0f;
    };

    // Turns the band values into coefficients and the active-band state;
    // a new state starts the filters again from silence.
    void updateCoefficients();
    void clearFilters();

    bool ready = false;
    float outputGain = 1.0f;
    Band bands[2];
    float g1 = 0.0f, g2 = 0.0f;
    State states[2][2]; // [channel][band]
    int32_t active = 0;
    int32_t changeCount = 1, appliedCount = 0;
};

// Adds a tuned band of highs and a shared low boost. Below 34 kHz its high
// filter would not hold, so it passes the audio unchanged there.
class FX_Enhancer : public FX
{
public:
    FX_Enhancer();
    void setSampleRate(float rate) override;

    bool isBypassed() const { return bypass; }
    float getHighCoefficient() const { return highCoefficient; }

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    static const FXSlotTable slotTable;
    struct Channel
    {
        float band = 0.0f, low = 0.0f, previous = 0.0f;
    };

    bool ready = false;
    bool bypass = true;
    float highGain = 0.0f, highCoefficient = 0.0f, highDamping = 0.0f, highMix = 0.0f;
    float lowGain = 0.0f, lowCoefficient = 0.0f;
    Channel channels[2];
    float low1 = 0.0f, low2 = 0.0f;
};

#pragma once
#include "sampler/effects/fx.h"
#include "sampler/effects/fxhelpers.h"

// The modulated-delay effects: the input goes into a short line read back by
// taps whose delay an LFO sweeps. Threads as FX.

// Two taps swept by a sine and a cosine ("Chorus").
class FX_Chorus : public FX
{
public:
    FX_Chorus();
    void setSampleRate(float rate) override;

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    static const FXSlotTable slotTable;
    void updateDepth();

    FXBuffer buffer;
    int32_t writePosition = 0;
    FXMovingTap leftTap, rightTap;
    FXControlCounter control { 256 };
    float rate = 1.0f;
    float leftPhase = 0.0f, rightPhase = 0.0f;
    float increment = 0.0f;
    float preDelay = 1.0f;
    float depth = 0.0f;
    float mix = 0.5f;
};

// Three taps with a shimmer of faster sines on their sweep ("Ensemble").
class FX_Ensemble : public FX
{
public:
    FX_Ensemble();
    void setSampleRate(float rate) override;

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    static const FXSlotTable slotTable;
    void updateDepth();

    FXBuffer buffer;
    int32_t writePosition = 0;
    FXMovingTap taps[3];
    FXControlCounter control { 32 };
    float rate = 1.0f;
    float phase = 0.0f;
    float increment = 0.0f;
    float depth = 0.0f;
    float shimmer = 0.0f;
    float width = 0.0f;
    float mix = 0.5f;
};

// One swept tap over an interleaved stereo line with negative feedback
// ("Flanger"). A frame holds right at an even index, left at the odd above.
class FX_Flanger : public FX
{
public:
    FX_Flanger();
    void setSampleRate(float rate) override;

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    static const FXSlotTable slotTable;
    FXBuffer buffer;
    int32_t length = 0; // floats, twice the frames
    int32_t writePosition = 1;
    int32_t tapPosition = 1;
    float fraction = 0.0f, speed = 0.0f;
    FXControlCounter control { 256 };
    float rate = 1.0f;
    float phase = 0.0f, increment = 0.0f;
    float preDelay = 0.0f, depth = 0.0f;
    float feedback = 0.0f;
    float lastLeft = 0.0f, lastRight = 0.0f;
    float mix = 0.5f;
};

// Four taps on two triangle sweeps, with a tone filter in the feedback path.
class FX_QuadChorus : public FX
{
public:
    FX_QuadChorus();
    void setSampleRate(float rate) override;

    float getToneCoefficient() const { return tone; }

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    static const FXSlotTable slotTable;
    void updateDepth();

    FXBuffer buffer;
    int32_t writePosition = 0;
    FXMovingTap taps[4];
    FXControlCounter control { 256 };
    float phaseA = 0.0f, phaseB = 0.0f, increment = 0.0f;
    float preDelay = 1.0f, depth = 0.0f;
    float tone = 0.0f;
    bool highpass = false;
    float toneA = 0.0f, toneB = 0.0f;
    float feedback = -0.01f;
    float mix = 0.5f;
};

// Two lines, one per side, read in opposition, with a crossover that keeps
// the low band in the middle.
class FX_SpaceChorus : public FX
{
public:
    FX_SpaceChorus();
    void setSampleRate(float rate) override;

    float getCrossoverCoefficient() const { return crossover; }

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    static const FXSlotTable slotTable;
    void updateDepth();

    FXBuffer first, second;
    int32_t length = 0;
    int32_t writePosition = 0;
    FXMovingTap taps[2];
    FXControlCounter control { 256 };
    float phase = 0.0f, increment = 0.0f;
    float preDelay = 1.0f, depth = 0.0f;
    float crossover = 0.0f;
    float sA = 0.0f, sB = 0.0f, sC = 0.0f, sD = 0.0f;
    float mix = 0.5f;
};

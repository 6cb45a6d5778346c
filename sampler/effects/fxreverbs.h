#pragma once
#include "sampler/effects/fx.h"
#include "sampler/effects/fxhelpers.h"

// The reverbs: the input pair summed, shaped by a one-pole lowpass and
// highpass, diffused by all-pass stages in one shared buffer, then a tail.
// Threads as FX.

// What the reverbs share: Mix in slot 0, the input filters' coefficients and
// state, and a sample-rate change that starts again from silence.
class FXReverb : public FX
{
public:
    void setSampleRate(float rate) override;
    void setParameter(int32_t index, float value) override;

protected:
    // lowSlot and highSlot hold the highpass and the lowpass of the input.
    FXReverb(const char* shortName, const FXSlotTable& slots, int32_t lowSlot, int32_t highSlot) :
        FX(shortName, slots), lowSlot(lowSlot), highSlot(highSlot)
    {
    }
    // Clears the effect's own state and sizes its buffers for the rate;
    // false when a buffer could not be had.
    virtual bool prepare() = 0;
    // Hands the input filters' state to the next block.
    void endBlock(float lowpass, float highpass)
    {
        lowpassState = lowpass;
        highpassState = highpass;
        flipDenormal();
    }

    float mix = 0.5f;
    float kHigh = 0.0f, lowpassState = 0.0f;
    float kLow = 0.0f, highpassState = 0.0f;
    // Every buffer is there: render does nothing until then.
    bool ready = false;

private:
    int32_t lowSlot, highSlot;
};

// Comb reverb with a pre-delay ("Hall Reverb").
class FX_HallRev : public FXReverb
{
public:
    FX_HallRev();
    void setParameter(int32_t index, float value) override;

protected:
    bool prepare() override;
    void render(float* left, float* right, int32_t frames) override;

private:
    FXBuffer preDelayBuffer;
    FXBuffer allpass;
    FXBuffer combs[6];
    int32_t writePosition = 0;
    int32_t preDelayPosition = 0;
    int32_t preDelay = 0;
    float combBase = 0.0f;
    float combGain = 0.0f;
    float damping = 0.0f;
    float dampState[6] = {};
};

// Five all-pass stages, two of them in parallel for the two sides.
class FX_EarlyRef : public FXReverb
{
public:
    FX_EarlyRef();
    void setParameter(int32_t index, float value) override;

protected:
    bool prepare() override;
    void render(float* left, float* right, int32_t frames) override;

private:
    FXBuffer buffer;
    int32_t writePosition = 0;
    float baseLength = 10.0f;
    float gain = 0.7f;
};

// A gated reverb: a burst of equal echoes that stops after a set time.
class FX_NonLinRev : public FXReverb
{
public:
    FX_NonLinRev();
    void setParameter(int32_t index, float value) override;

protected:
    bool prepare() override;
    void render(float* left, float* right, int32_t frames) override;

private:
    FXBuffer allpass;
    FXBuffer lines[5];
    int32_t allpassPosition = 0;
    int32_t linePosition = 0;
    float allpassBase = 0.0f;
    int32_t steps = 1;
    bool reinitialise = false;
};

// A plain four-line feedback reverb; nothing creates it.
class FX_Reverb : public FXReverb
{
public:
    FX_Reverb();
    void setParameter(int32_t index, float value) override;

protected:
    bool prepare() override;
    void render(float* left, float* right, int32_t frames) override;

private:
    FXBuffer allpass;
    FXBuffer lines[4];
    int32_t allpassPosition = 0;
    int32_t linePosition = 0;
    float allpassBase = 0.0f;
    float lineBase = 0.0f;
    float feedback = 0.5f;
    float held[4] = {};
};

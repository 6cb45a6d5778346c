#pragma once
#include "sampler/effects/fx.h"
#include "sampler/effects/fxhelpers.h"

// Chains of first-order all-pass stages whose coefficient a parabolic LFO
// sweeps, mixed with the dry signal. No buffers: both always process.
// Threads as FX.

// Four stages per side, the right LFO offset in phase ("Phaser").
class FX_Phaser : public FX
{
public:
    FX_Phaser();
    void setSampleRate(float rate) override;

    float getCenter() const { return g0; }
    float getLeftCoefficient() const { return leftCoefficient; }

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    static const FXSlotTable slotTable;
    FXControlCounter control { 32 };
    float phase = 0.0f, increment = 0.0f;
    float offset = 1.0f;
    float g0 = 0.0f, sweep = 0.0f;
    float feedback = 0.0f;
    float mix = 0.5f;
    float leftCoefficient = 0.0f, rightCoefficient = 0.0f;
    float leftIncrement = 0.0f, rightIncrement = 0.0f;
    float leftStates[4] = {}, rightStates[4] = {};
    float lastLeft = 0.0f, lastRight = 0.0f;
};

// Twelve stages on the summed input, the sweep pushed by the input's
// envelope; the right output takes one more stage on an LFO half a cycle on.
class FX_DeepPhaser : public FX
{
public:
    FX_DeepPhaser();
    void setSampleRate(float rate) override;

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    static const FXSlotTable slotTable;
    FXControlCounter control { 32 };
    float phase = 0.0f, increment = 0.0f;
    float g0 = 0.0f, sweep = 0.0f;
    float feedback = 0.0f;
    float mix = 0.5f;
    float coefficient = 0.0f, rightCoefficient = 0.0f;
    float mainIncrement = 0.0f, rightIncrement = 0.0f;
    float accumulator = 0.0f, envelope = 0.0f, envelopeCoefficient = 0.0f;
    float envelopeAmount = 0.0f;
    float ceiling = 0.0f;
    float states[12] = {};
    float last = 0.0f;
    float rightState = 0.0f;
};

#pragma once
#include "sampler/effects/fx.h"
#include "sampler/effects/fxhelpers.h"

// Effects on level, image and rotation: pan/tremolo, stereo width and the
// rotary speaker. Threads as FX.

// Level modulation by a shaped triangle, the right side offset in phase.
class FX_PanTrem : public FX
{
public:
    FX_PanTrem();
    void setSampleRate(float rate) override;
    void setParameter(int32_t index, float value) override;

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    FXControlCounter control { 256 };
    float phase = 0.0f, increment = 0.0f;
    float offset = 1.0f;
    float shape = -1.5f;
    float leftGain = 0.0f, rightGain = 0.0f;
    float leftIncrement = 0.0f, rightIncrement = 0.0f;
    float depth = 0.5f;
};

// Rebuilds the image from the sum and a delayed, band-weighted copy of the
// side signal (or of the sum).
class FX_Stereo : public FX
{
public:
    FX_Stereo();
    void setSampleRate(float rate) override;
    void setParameter(int32_t index, float value) override;

    int32_t getDelay() const { return delay; }
    int32_t getMode() const { return mode; }

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    FXBuffer buffer;
    int32_t writePosition = 0;
    int32_t delay = 0;
    int32_t mode = 0;
    float gain = 1.0f;
    float width = 2.0f;
    float low = 0.0f, mid = 0.0f, high = 0.0f;
    float k2000 = 0.0f, k15000 = 0.0f;
    float stateA = 0.0f, stateB = 0.0f;
};

// A horn (five swept all-pass stages per side and a Doppler delay) and a drum
// (a level swing of the low band), both turning towards target speeds.
class FX_Rotary : public FX
{
public:
    FX_Rotary();
    void setSampleRate(float rate) override;
    void attach(float* cell) override;
    void setParameter(int32_t index, float value) override;

    float getHornPhase() const { return hornPhase; }
    float getDrumPhase() const { return drumPhase; }
    float getHornSpeed() const { return hornSpeed; }
    float getLeftCoefficient() const { return leftCoefficient; }

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    void updateTargets();

    float* cell = nullptr;
    FXControlCounter control { 32 };
    int32_t pending = 0;
    int32_t mode = 1;
    float hornPhase = 0.0f, hornSpeed = 0.0f, hornTarget = 0.0f, hornAcceleration = 0.0f;
    float drumPhase = 0.0f, drumSpeed = 0.0f, drumTarget = 0.0f, drumAcceleration = 0.0f;
    float g0 = 0.0f, sweep = 0.0f;
    float dirt = 0.5f, width = 0.0f, halfMix = 0.25f;
    float leftCoefficient = 0.0f, rightCoefficient = 0.0f;
    float leftIncrement = 0.0f, rightIncrement = 0.0f;
    float crossover = 0.0f, c1 = 0.0f, c2 = 0.0f;
    float tone = 0.0f, t1 = 0.0f, t2 = 0.0f;
    float leftDrum = 0.0f, rightDrum = 0.0f;
    float leftStates[5] = {}, rightStates[5] = {};
    FXBuffer horn;
    int32_t hornWrite = 0, hornRead = 0;
    float hornFraction = 0.0f;
    float hornDepth = 0.0f;
};

#pragma once
#include "sampler/effects/fx.h"
#include "sampler/effects/fxhelpers.h"

// Delay-line pitch shifters: per side two taps one window apart move through
// the window at a speed set by the pitch ratio (1 - speed) and are crossfaded
// so the jump at the window's end is not heard. Threads as FX.

// Left slightly down, right slightly up ("Detune").
class FX_Detune : public FX
{
public:
    FX_Detune();
    void setSampleRate(float rate) override;
    void setParameter(int32_t index, float value) override;

    int32_t getWindow() const { return window; }
    int32_t getBaseDelay() const { return baseDelay; }
    float getLeftSpeed() const { return leftSpeed; }
    float getRightSpeed() const { return rightSpeed; }
    int32_t getRouting() const { return routing; }

protected:
    FX_Detune(const char* shortName, const FXSlotTable& slots) : FX(shortName, slots) {}
    void render(float* left, float* right, int32_t frames) override;
    // The window of a Latency value; it holds at least 2 samples.
    void setWindow(float v);

    float mix = 0.5f;
    float leftSpeed = 0.0f, rightSpeed = 0.0f;
    float feedback = 0.0f;
    float samplesPerBeat = 0.0f;
    int32_t routing = 1;
    int32_t window = 2;
    int32_t baseDelay = 0;

private:
    FXBuffer leftLine, rightLine;
    int32_t length = 0;
    int32_t writePosition = 0;
    float leftPosition = 0.0f, rightPosition = 0.0f;
    float lastLeft = 0.0f, lastRight = 0.0f;
};

// Each side shifted by up to an octave either way, with a pre-delay free or
// in step with the tempo, feedback and its routing ("Pitch Shift").
class FX_Pitch : public FX_Detune
{
public:
    FX_Pitch();
    void setTempo(float bpm, float beatsPerSample) override;
    void setParameter(int32_t index, float value) override;

private:
    void updateDelay();
};

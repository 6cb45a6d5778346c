#pragma once
#include "sampler/effects/fx.h"

// The level-follower effects: limiter, compressor, three-band compressor and
// gate, each with one follower for both sides. None of them allocates; each
// passes audio unchanged until its first sample rate. Threads as FX.

// A peak limiter after a drive stage.
class FX_Limiter : public FX
{
public:
    FX_Limiter();
    void setSampleRate(float rate) override;
    void setParameter(int32_t index, float value) override;

    float getOutputGain() const { return outputGain; }
    float getDrive() const { return drive; }

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    bool ready = false;
    float outputGain = 1.0f, drive = 1.0f;
    float attack = 0.0f, release = 0.0f;
    float envelope = 0.0f;
};

// A compressor whose release starts slowly after each peak and speeds up.
class FX_Compressor : public FX
{
public:
    FX_Compressor();
    void setSampleRate(float rate) override;
    void setParameter(int32_t index, float value) override;

    float getOutputGain() const { return outputGain; }
    float getThreshold() const { return threshold; }
    float getRatioTerm() const { return k; }

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    bool ready = false;
    float outputGain = 1.0f;
    float envelope = 0.0f, releaseMultiplier = 0.0f;
    float attack = 0.0f, release = 0.0f;
    float threshold = 1.0f, k = 0.0f;
};

// Low, mid and high bands split by two one-pole low-passes, each compressed
// by its own follower.
class FX_MultiBand : public FX
{
public:
    FX_MultiBand();
    // Rates below 10 kHz are taken as 10 kHz, where the split still holds.
    void setSampleRate(float rate) override;
    void setParameter(int32_t index, float value) override;

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    void updateGains();

    bool ready = false;
    float lowCoefficient = 0.0f, splitCoefficient = 0.0f;
    float split[2] = {}, low[2] = {};
    float k = 0.0f, attack = 0.0f, release = 0.0f;
    float lowGain = 0.0f, midGain = 0.0f, highGain = 0.0f;
    float lowEnvelope = 0.0f, midEnvelope = 0.0f, highEnvelope = 0.0f;
};

// A gate with a hold time and hysteresis: it opens above the threshold and
// closes once the level has stayed below 0.7 of it for the hold time.
class FX_Gate : public FX
{
public:
    FX_Gate();
    void setSampleRate(float rate) override;
    void setParameter(int32_t index, float value) override;

    float getOpenGain() const { return openGain; }
    float getClosedGain() const { return closedGain; }
    float getThreshold() const { return threshold; }
    int32_t getHoldLength() const { return holdLength; }
    int32_t getHoldCounter() const { return hold; }

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    bool ready = false;
    float openGain = 1.0f, closedGain = 0.0f;
    float envelope = 0.0f, gain = 0.0f;
    float attack = 0.0f, release = 0.0f, threshold = 1.0f;
    int32_t hold = 0, holdLength = 0;
};

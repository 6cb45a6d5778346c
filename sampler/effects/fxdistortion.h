#pragma once
#include "sampler/effects/fx.h"
#include "sampler/effects/fxhelpers.h"

#include <cstdint>

// The waveshapers: distortion, overdrive, bit reduction and the amplifier
// and cabinet simulator. With Mix exactly 0 each leaves the audio alone;
// each passes audio unchanged until its first sample rate. Only the amp
// simulator owns buffers. Threads as FX.

// A tone filter (low-pass, or high-pass above the middle) into a clipping
// cubic shaper with a bias between odd and linear shapes.
class FX_Distort : public FX
{
public:
    FX_Distort();
    void setSampleRate(float rate) override;

    float getDrive() const { return drive; }
    float getBias() const { return bias; }
    float getOutGain() const { return outGain; }

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    static const FXSlotTable slotTable;
    bool ready = false;
    float drive = 1.0f, bias = 0.0f, outGain = 0.0f, mix = 0.5f;
    float tone[2] = {};
    float toneCoefficient = 1.0f;
    bool highpass = false;
};

// A square-law shaper (even harmonics) with its constant part removed.
class FX_Overdrive : public FX
{
public:
    FX_Overdrive();
    void setSampleRate(float rate) override;

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    static const FXSlotTable slotTable;
    bool ready = false;
    float drive = 1.0f, bias = 0.0f, biasOffset = 0.0f, outGain = 0.0f, mix = 0.5f;
    float dc[2] = {};
    float dcCoefficient = 0.0f;
};

// Sample and hold at a lower rate with fewer bits, gliding to each new value.
class FX_Degrade : public FX
{
public:
    FX_Degrade();
    void setSampleRate(float rate) override;

    uint32_t getBitMask() const { return bitMask; }
    int32_t getHoldPeriod() const { return holdPeriod; }
    float getSlewLimit() const { return slewLimit; }

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    void updateBits();
    static const FXSlotTable slotTable;
    bool ready = false;
    uint32_t bitMask = 0xffffffffu;
    // Kept across rate changes, as the hold runs on.
    int32_t holdCounter = 1;
    int32_t holdPeriod = 1;
    float stepScale = 1.5f, inputOffset = 0.0f, outputOffset = 0.0f, slewLimit = 10.0f;
    float held[2] = {}, step[2] = {};
    float mix = 0.5f;
};

// A guitar amplifier: a clipper into a resonant tone filter, a two-tap
// cabinet, post filters, and a feedback path tuned to a pitch given through
// attach (a float holding ln(f / 16.3516 Hz); none attached gives a
// 1-sample feedback delay without decay). Buffers are sized for the highest
// rate prepared; a lower rate reuses them shorter.
class FX_AmpSim : public FX
{
public:
    FX_AmpSim();
    // Rates below 18 kHz are taken as 18 kHz.
    void setSampleRate(float rate) override;
    // The pitch source is read on the render thread at each block start.
    void attach(float* cell) override;

    int32_t getCabinetLength() const { return cabinetLength; }
    int32_t getFeedbackLength() const { return feedbackLength; }
    int32_t getFeedbackDelay() const { return feedbackDelay; }
    float getFeedbackFraction() const { return feedbackFraction; }
    float getFeedbackDecay() const { return feedbackDecay; }
    int32_t getModel() const { return model; }
    bool isStereo() const { return stereo; }
    float getTreble() const { return treble; }

protected:
    void render(float* left, float* right, int32_t frames) override;

private:
    static const FXSlotTable slotTable;
    struct Chain
    {
        float s1 = 0.0f, s2 = 0.0f;
        float q1 = 0.0f, q2 = 0.0f, previous = 0.0f, s = 0.0f, t = 0.0f;
    };

    void loadModel();

    bool ready = false;
    float mix = 0.5f, drive = 1.0f;
    int32_t model = 0;
    float K = 0.0f, A = 0.0f, H = 0.0f, E = 0.0f, G = 0.0f, B = 0.0f, F = 0.0f;
    int32_t tap1 = 0, tap2 = 0;
    Chain chains[2];
    FXBuffer cabinet[2];
    int32_t cabinetLength = 0;
    int32_t cabinetWrite = 0;
    FXBuffer feedback;
    int32_t feedbackLength = 0;
    int32_t feedbackWrite = 0;
    int32_t feedbackDelay = 1;
    float feedbackFraction = 0.0f, feedbackDecay = 0.0f;
    float feedbackAmount = 0.0f;
    float smoothed = 0.0f, smoothing = 0.0f;
    float treble = 0.0f;
    bool stereo = false;
    const float* pitchSource = nullptr;
    float cachedPitch = 0.0f;
};

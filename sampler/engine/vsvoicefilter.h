#pragma once
#include <cstdint>

// The voice's state-variable filter with a clipped band integrator: low-pass,
// high-pass, band-pass and notch, each with an optional second stage (24 dB).
// The per-sample and block routines are chosen once by type and variant so
// the per-sample work has no branch on them. Coefficients follow the cutoff
// target once every 32 samples. Plain record embedded in its voice; render
// thread only once the voice plays.
struct VsVoiceFilter
{
    using SampleRoutine = void (VsVoiceFilter::*)(float* x, float* state);
    using BlockRoutine = void (VsVoiceFilter::*)(const float* source, float* destination, float* state, int32_t frames);

    enum : int32_t { kLowPass = 0, kHighPass = 1, kBandPass = 2, kNotch = 3 };
    enum : int32_t { kEnabled = 1, kCoefficientsValid = 2 };
    static constexpr int32_t kUpdateInterval = 32;

    VsVoiceFilter();

    void init(float sampleRate, float reciprocalRate);
    void setType(int32_t t);
    void setVariant(int32_t v);
    void selectRoutines();
    void setCutoff(float hz);
    void setResonance(float x);
    void snapCoefficients();
    void clear();
    void updateCoefficients();

    void processSample(float* x)
    {
        if (--updateCounter <= 0)
            updateCoefficients();
        (this->*sampleRoutine)(x, channelState[0]);
    }
    void processPair(float* left, float* right)
    {
        if (--updateCounter <= 0)
            updateCoefficients();
        (this->*sampleRoutine)(left, channelState[0]);
        (this->*sampleRoutine)(right, channelState[1]);
    }
    void processBlock(float* buffer, int32_t frames);
    void processBlockPair(float* left, float* right, int32_t frames);
    bool isEnabled() const { return (flags & kEnabled) != 0; }

    void lowPass(float* x, float* s);
    void lowPass24(float* x, float* s);
    void highPass(float* x, float* s);
    void highPass24(float* x, float* s);
    void bandPass(float* x, float* s);
    void bandPass24(float* x, float* s);
    void notch(float* x, float* s);
    void notch24(float* x, float* s);

    // A block through a sample routine, sample by sample.
    template <SampleRoutine Sample>
    void sampleBlock(const float* source, float* destination, float* s, int32_t frames);
    void lowPass24Block(const float* source, float* destination, float* s, int32_t frames);
    void bandPass24Block(const float* source, float* destination, float* s, int32_t frames);
    void notchBlock(const float* source, float* destination, float* s, int32_t frames);
    void notch24Block(const float* source, float* destination, float* s, int32_t frames);
    // The block notch's first stage, and the four-pole notch's second.
    float notchBlockStage(float in, float* s);
    float notchSecondStage(float in, float* s);

    SampleRoutine sampleRoutine = nullptr;
    BlockRoutine blockRoutine = nullptr;
    float sampleRate = 44100.0f;
    float piOverRate = 0;
    float target = 0;
    float gain = 1.0f;
    float smoothing = 0.008f;
    float resonance = 0;
    float F = 0;
    float D = 0;
    float G = 0;
    float F2 = 0;
    float D2 = 0;
    float G2 = 0;
    float a1 = 0, a2 = 0, b0 = 0, b1 = 0, b2 = 0;
    int32_t type = 0;
    int32_t variant = 0;
    int32_t updateCounter = 0;
    int32_t flags = 0;
    // Per channel: s0, s1 input history, s2 low, s3 band, s4, s5 second-stage
    // input history, s6, s7 second-stage state.
    float channelState[2][8] = {};
};

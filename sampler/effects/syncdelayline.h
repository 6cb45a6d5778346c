#pragma once
#include <atomic>
#include <cstdint>

// A building block for delay effects: one mono line fed from both inputs, a
// damped feedback path, gains that glide to their targets over a block, the
// output spread between the sides, a dry path, and a delay that is a fraction
// of the line or a note value at the host tempo. Nothing in the system makes
// one yet.
// Threads: the setters that move the line or its positions (allocate,
// setSampleRate, setTime, reset) must not run while a block renders; the busy
// flag only lets a block that starts meanwhile be skipped.
class SyncDelayLine
{
public:
    // The line holds maxTimeMs milliseconds (2000 when 0).
    explicit SyncDelayLine(int32_t maxTimeMs = 2000);
    ~SyncDelayLine();
    SyncDelayLine(const SyncDelayLine&) = delete;
    SyncDelayLine& operator=(const SyncDelayLine&) = delete;

    // Sizes the line for maxTimeMs at the current rate. The storage only
    // grows; the line holds at least 2 samples.
    void allocate(int32_t maxTimeMs);
    void setSampleRate(double rate);
    void setTime(float x);
    void setSyncValue(float v);
    void setSyncFactor(double beats);
    void setSynchronised(bool on);
    void setInputGains(float left, float right);
    void setFeedback(float v) { feedbackTarget = v; }
    void setDamping(float v) { damping = v; }
    void setWet(float v) { wet = v; }
    void setSpread(float v) { spread = v; }
    void setLevel(float v) { level = v; }
    void setDry(float v) { dry = v; }
    float getValue(int32_t index) const;
    void reset();

    // Render one block; tempo in beats per minute. No lock, no allocation.
    void processAdd(const float* const in[2], float* const out[2], int32_t frames, double tempo);
    void processReplace(const float* const in[2], float* const out[2], int32_t frames, double tempo);

    int32_t getLength() const { return length; }
    int32_t getDelay() const { return delay; }
    double getSyncFactor() const { return syncFactor; }
    float getCurrentFeedback() const { return feedback; }

private:
    template <bool add>
    void render(const float* const in[2], float* const out[2], int32_t frames, double tempo);
    void placeWriteIndex();

    double sampleRate = 44100.0;
    double syncFactor = 1.0;
    float time = 0.0f;
    float feedbackTarget = 0.0f, feedback = 0.0f;
    float damping = 0.0f;
    float wet = 1.0f;
    float spread = 0.5f;
    float dampState = 0.0f;
    float inLeftTarget = 0.5f, inLeft = 0.5f;
    float inRightTarget = 0.5f, inRight = 0.5f;
    float level = 1.0f;
    float dry = 0.0f;
    float denormal = 1.0e-9f;
    int32_t maxTime = 2000;
    int32_t length = 0;
    int32_t delay = 0;
    int32_t writeIndex = 0, readIndex = 0;
    float* buffer = nullptr;
    size_t capacity = 0;
    std::atomic<bool> busy { false };
    bool synchronised = false;
};

/*
 * Splits a step sequence into an editable model and a player derived from it. The player copies
 * the model's values, so later edits reach it only through loadFrom, which also recomputes its
 * timing. The inherited setters change model fields alone and leave the timing as it was.
 */
#pragma once
#include "sampler/voicedata/presetobject.h"

#include <cstdint>

class VstFileStream;

// A looping sequence of up to 32 step values, free-running or tempo-synced.
// The model lives in the zone (main thread).
class StepEnvelope : public CPresetObject
{
public:
    static constexpr int32_t kMaxSteps = 32;
    // Bits of mode. Without kUnipolar levels span -1 to 1; kTriplet matters only with kSync.
    enum : int32_t { kUnipolar = 1, kSync = 2, kTriplet = 4 };

    StepEnvelope(int32_t count = 16, int32_t mode = kUnipolar | kSync);
    ~StepEnvelope() override = default;

    const char* getTypeName() const override { return "StepEnvelope"; }
    bool restore(IPresetRestoreCallback& element) override;
    void store(IPresetStoreCallback& writer) const override;

    void setStepCount(int32_t n);
    void setDenominator(int32_t d) { denominator = d <= 0 ? 1 : d; }
    // Null outside 0 to count - 1; otherwise a pointer into the envelope itself, so writing
    // through it edits the step.
    double* getStep(int32_t index);
    void assign(const StepEnvelope& other);
    bool write(VstFileStream& stream) const;
    bool read(VstFileStream& stream);

    int32_t getCount() const { return count; }
    int32_t getMode() const { return mode; }
    void setMode(int32_t m) { mode = m; }
    int32_t getDenominator() const { return denominator; }
    double getFrequency() const { return frequency; }
    void setFrequency(double f) { frequency = f; }

protected:
    void copyModel(const StepEnvelope& other);

    // Slots past count keep their values and reappear when the count grows.
    double steps[kMaxSteps];
    int32_t count;
    int32_t mode;
    int32_t denominator = 1;
    double frequency = 0.0;
};

// A voice's player: its own copy of the model plus timing. Render thread.
class StepEnvelopeProcessor : public StepEnvelope
{
public:
    StepEnvelopeProcessor(const StepEnvelope* model, double sampleRate, double tempo);

    // Null keeps the current model and just recomputes the timing. Position is kept; rewind resets
    // it.
    void loadFrom(const StepEnvelope* model);
    void rewind() { position = 0; }
    void setSampleRate(double rate);
    void setTempo(double bpm);
    void process(float* output, int32_t frames);

    double getCycleLength() const { return cycleLength; }
    int32_t getStepLength() const { return stepLength; }
    float getCurrentValue() const { return current; }

private:
    void updateTiming();

    double sampleRate;
    double tempo;
    // In samples, before the step length is cut to whole samples.
    double cycleLength = -1.0;
    int32_t stepLength = -1;
    // Largest change of current per sample.
    float slew = 0.0f;
    float current = 0.0f;
    float range = 1.0f;
    float offset = 0.0f;
    // Samples into the cycle, wrapped at the end of process.
    int32_t position = 0;
};

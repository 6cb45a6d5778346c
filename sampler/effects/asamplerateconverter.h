#pragma once
#include <cstdint>

// Resamples a mono float stream by linear interpolation, block by block. The
// input stream is the concatenation of every call's input, preceded by one
// silent sample; output k lies at stream position k x step (counted from the
// last change of the step), so the outputs do not depend on how the input is
// split into calls.
// Threads: one thread at a time; convert allocates nothing.
class ASampleRateConverter
{
public:
    ASampleRateConverter() = default;
    virtual ~ASampleRateConverter() = default;

    // Input samples advanced per output sample (input rate / output rate). The
    // next output keeps its position; the ones after it follow the new step.
    void setStep(double value);
    double getStep() const { return step; }

    // Outputs a call with this many input frames would write now; saturates at
    // the largest int32. 0 while the step is not a finite number above 0.
    int32_t outputsFor(int32_t frames) const;

    // Writes the outputs that lie between the previous call's last sample and
    // this call's last one and answers their count. Answers 0 and changes
    // nothing while the step is not a finite number above 0, or when the
    // outputs would not fit in outCapacity.
    virtual int32_t convert(const float* in, float* out, int32_t frames, int32_t outCapacity);

    float getLastSample() const { return lastSample; }
    // Position of the next output, in samples after the last sample.
    double getPosition() const;

private:
    bool stepUsable() const;
    double positionOf(int64_t output) const { return base + double(output) * step; }
    // Outputs of a call with frames inputs, or limit + 1 when there are more.
    int64_t count(int32_t frames, int64_t limit) const;

    double step = 0.0;
    // Stream position of the first output since the last change of the step.
    double base = 0.0;
    // Outputs written since then.
    int64_t outputs = 0;
    // Stream samples before this call's first: the silent one and all inputs.
    int64_t consumed = 1;
    float lastSample = 0.0f;
};

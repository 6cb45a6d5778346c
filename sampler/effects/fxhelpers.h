#pragma once
#include "sampler/effects/fxconfig.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

// A stored parameter as the coefficients see it: limited to 0..1, NaN as 0.
inline float fxUnit(float v)
{
    if (!(v > 0.0f))
        return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

// Tiny values of feedback lines become 0, in the state and in what follows.
inline float fxFlush(float x)
{
    return std::fabs(x) < 1.0e-8f ? 0.0f : x;
}

// Brings any position into 0..length - 1 (length > 0).
inline int32_t fxWrap(int64_t position, int32_t length)
{
    int64_t p = position % length;
    return int32_t(p < 0 ? p + length : p);
}

// Moves a position down by one, wrapping from 0 to length - 1.
inline int32_t fxDown(int32_t position, int32_t length)
{
    return position == 0 ? length - 1 : position - 1;
}

// The accepted form of a rate handed to setSampleRate: false for a rate that
// is not a positive number, else the rate brought into the supported range.
bool fxSampleRate(float rate, float& accepted);

// An effect's delay memory: floats written downward with `guard` entries past
// the end for interpolating readers. The storage only grows, and only in
// prepare, which the owner calls on the main thread for the highest rate it
// runs at; a lower rate later reuses it at a shorter length, so a rate change
// on the render thread never allocates. A failed allocation leaves no buffer.
class FXBuffer
{
public:
    FXBuffer() = default;
    ~FXBuffer();
    FXBuffer(const FXBuffer&) = delete;
    FXBuffer& operator=(const FXBuffer&) = delete;

    // Sets the length (at least 1) and clears length + guard entries; false
    // when no storage could be had.
    bool prepare(int32_t length, int32_t guard = 0);
    void clear();
    void release();

    bool valid() const { return data != nullptr; }
    int32_t size() const { return length; }
    float* get() const { return data; }
    float& operator[](int32_t i) const { return data[i]; }

    // Called when the write position wraps to length - 1: the guard entries
    // repeat the start so a reader at length - 1 finds its neighbour.
    void copyGuard()
    {
        for (int32_t i = 0; i < guard; ++i)
            data[length + i] = data[i];
    }
    // Linear read of positions p and p + step (step 2 for an interleaved pair).
    float readLinear(int32_t p, float fraction, int32_t step = 1) const
    {
        return data[p] + fraction * (data[p + step] - data[p]);
    }

private:
    float* data = nullptr;
    size_t capacity = 0;
    int32_t length = 0;
    int32_t guard = 0;
};

// Modulated positions are recomputed at a control rate: the counter starts at
// 1, so the first sample after a reset updates, then reloads with its period.
class FXControlCounter
{
public:
    explicit FXControlCounter(int32_t period = 32) : period(period) {}
    void reset() { counter = 1; }
    bool tick()
    {
        if (--counter > 0)
            return false;
        counter = period;
        return true;
    }
    int32_t getPeriod() const { return period; }

private:
    int32_t period;
    int32_t counter = 1;
};

// A delay tap that glides towards a target delay over one control period.
// The current whole delay is the distance from the write position.
struct FXMovingTap
{
    int32_t position = 0;
    float fraction = 0.0f;
    float speed = 0.0f;

    void aim(float targetDelay, int32_t writePosition, int32_t length, int32_t period)
    {
        int32_t whole = position - writePosition;
        if (whole < 0)
            whole += length;
        speed = (targetDelay - fraction - float(whole)) / float(period) - 1.0f;
        if (speed > 0.0f)
            speed = 0.0f;
    }
    void step(int32_t length)
    {
        fraction += speed;
        while (fraction < 0.0f) {
            fraction += 1.0f;
            position = fxDown(position, length);
        }
    }
};

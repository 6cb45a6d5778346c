#pragma once
#include <cmath>
#include <cstdint>

// Pieces shared by the modulation effects (choruses, phasers, rotary,
// pan/tremolo).

// The modulation rate in Hz of a Rate value (0..1): 0.05 Hz, 1 Hz at the
// middle, 20 Hz at the top.
inline float fxModRate(float v)
{
    return std::exp(5.991464f * v - 2.995732f);
}

// Brings an LFO phase that has run past `span` back by whole spans; at very
// low rates one step can exceed a span, so a single subtraction may not do.
inline float fxModWrapAbove(float phase, float span)
{
    while (phase > span)
        phase -= span;
    return phase;
}

// First-order all-pass coefficients stay inside the unit circle whatever the
// sweep and the rate ask for.
constexpr float kFXModAllpassLimit = 0.999f;
inline float fxModAllpassHold(float c)
{
    return c > kFXModAllpassLimit ? kFXModAllpassLimit : c < -kFXModAllpassLimit ? -kFXModAllpassLimit : c;
}

// One first-order all-pass stage: y = c x + s, s = x - c y.
inline float fxModAllpass(float c, float x, float& s)
{
    float y = c * x + s;
    s = x - c * y;
    return y;
}

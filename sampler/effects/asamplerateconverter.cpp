#include "sampler/effects/asamplerateconverter.h"

#include <cmath>
#include <cstdint>

bool ASampleRateConverter::stepUsable() const
{
    return step > 0.0 && std::isfinite(step);
}

int64_t ASampleRateConverter::count(int32_t frames, int64_t limit) const
{
    if (frames <= 0 || !stepUsable()) return 0;
    // Outputs are written while the sample after their position exists: the
    // last sample is index 0, this call's samples 1..frames.
    double last = double(frames);
    double whole = ahead;
    double frac = fraction;
    int64_t n = 0;
    while (whole + 1.0 <= last && n <= limit) {
        ++n;
        frac += step;
        double carry = std::floor(frac);
        frac -= carry;
        whole += carry;
    }
    return n;
}

int32_t ASampleRateConverter::outputsFor(int32_t frames) const
{
    if (frames <= 0 || !stepUsable()) return 0;
    // Every position below frames - 1 is an output: a step that small answers
    // the limit without walking billions of outputs.
    if ((double(frames) - 1.0 - ahead) / step > double(INT32_MAX) + 2.0) return INT32_MAX;
    int64_t n = count(frames, INT32_MAX);
    return n > INT32_MAX ? INT32_MAX : int32_t(n);
}

int32_t ASampleRateConverter::convert(const float* in, float* out, int32_t frames, int32_t outCapacity)
{
    if (!in || frames <= 0 || !stepUsable()) return 0;
    if (outCapacity < 0) outCapacity = 0;
    int64_t n = count(frames, outCapacity);
    if (n > int64_t(outCapacity) || (n > 0 && !out)) return 0;
    double last = double(frames);
    int32_t written = 0;
    while (ahead + 1.0 <= last) {
        int32_t i = int32_t(ahead);
        double x0 = i == 0 ? double(lastSample) : double(in[i - 1]);
        double x1 = double(in[i]);
        out[written++] = float((1.0 - fraction) * x0 + fraction * x1);
        fraction += step;
        double carry = std::floor(fraction);
        fraction -= carry;
        ahead += carry;
    }
    ahead -= last;
    lastSample = in[frames - 1];
    return written;
}

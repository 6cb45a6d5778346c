#include "sampler/effects/asamplerateconverter.h"

#include <cmath>
#include <cstdint>

bool ASampleRateConverter::stepUsable() const
{
    return step > 0.0 && std::isfinite(step);
}

void ASampleRateConverter::setStep(double value)
{
    if (stepUsable()) {
        base = positionOf(outputs);
        outputs = 0;
    }
    step = value;
}

double ASampleRateConverter::getPosition() const
{
    double next = stepUsable() ? positionOf(outputs) : base;
    return next - double(consumed - 1);
}

int64_t ASampleRateConverter::count(int32_t frames, int64_t limit) const
{
    if (frames <= 0 || !stepUsable()) return 0;
    // An output needs the sample after its position: the last one of this
    // call is stream sample consumed + frames - 1.
    const double end = double(consumed + int64_t(frames) - 1);
    if (positionOf(outputs) >= end) return 0;
    double estimate = (end - base) / step;
    if (!(estimate < double(outputs + limit) + 2.0)) return limit + 1;
    // Positions grow with the output number even when rounded, so the first
    // output at or past the end is found from the estimate in a few steps.
    int64_t first = int64_t(std::ceil(estimate));
    if (first < outputs) first = outputs;
    while (first > outputs && positionOf(first - 1) >= end)
        --first;
    while (positionOf(first) < end)
        ++first;
    return first - outputs;
}

int32_t ASampleRateConverter::outputsFor(int32_t frames) const
{
    int64_t n = count(frames, INT32_MAX);
    return n > INT32_MAX ? INT32_MAX : int32_t(n);
}

int32_t ASampleRateConverter::convert(const float* in, float* out, int32_t frames, int32_t outCapacity)
{
    if (!in || frames <= 0 || !stepUsable()) return 0;
    int64_t n = count(frames, outCapacity > 0 ? outCapacity : 0);
    if (n > int64_t(outCapacity) || (n > 0 && !out)) return 0;
    for (int64_t k = 0; k < n; ++k) {
        double t = positionOf(outputs + k);
        double whole = std::floor(t);
        double f = t - whole;
        // -1 is the previous call's last sample.
        int64_t i = int64_t(whole) - consumed;
        double x0 = i < 0 ? double(lastSample) : double(in[i]);
        double x1 = double(in[i + 1]);
        out[k] = float((1.0 - f) * x0 + f * x1);
    }
    outputs += n;
    consumed += frames;
    lastSample = in[frames - 1];
    return int32_t(n);
}

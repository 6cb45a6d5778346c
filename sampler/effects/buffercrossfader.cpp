#include "sampler/effects/buffercrossfader.h"

#include <utility>

bool BufferCrossfader::add(std::unique_ptr<float[]>&& buffer, int32_t length, int32_t segment, int32_t stepsPerFade)
{
    if (count >= kMaxBuffers || !buffer || segment < 1 || stepsPerFade < 1 || length < segment) return false;
    // Every buffer must hold a whole segment, or a read would run past it.
    if (count > 0 && segment > shortest) return false;
    segmentLength = segment;
    steps = stepsPerFade;
    stepCount = 0;
    shortest = count == 0 || length < shortest ? length : shortest;
    buffers[count++] = std::move(buffer);
    if (count >= 2) {
        index = 0;
        startPair();
        gainA = 1.0f;
        gainB = 0.0f;
        stepB = float(1.0 / double(steps));
        stepA = float(-1.0 / double(steps));
        backward = false;
    }
    return true;
}

void BufferCrossfader::startPair()
{
    readA = bufferAt(index);
    readB = bufferAt(index + 1);
    remaining = segmentLength;
}

void BufferCrossfader::start(int32_t newIndex, int32_t step)
{
    if (count < 2) return;
    if (newIndex < 0 || newIndex >= count - 1) newIndex = 0;
    if (step >= steps - 1) step = steps - 2;
    // A one-step fade has no step to start inside.
    if (step < 0) step = 0;
    index = newIndex;
    stepCount = step;
    startPair();
    float unit = float(1.0 / double(steps));
    gainA = 1.0f - float(step) * unit;
    gainB = float(step) * unit;
    backward = false;
}

bool BufferCrossfader::render(float* out, int32_t frames)
{
    if (!readA || !readB || !out) return false;
    while (frames > 0) {
        int32_t n = frames < remaining ? frames : remaining;
        for (int32_t i = 0; i < n; ++i)
            *out++ = *readA++ * gainA + *readB++ * gainB;
        frames -= n;
        remaining -= n;
        if (remaining > 0) continue;
        startPair();
        gainA += stepA;
        gainB += stepB;
        if (++stepCount < steps) continue;
        // The fade reached the next buffer: it plays alone for one segment,
        // then the fade of the new pair goes on from its first step.
        stepCount = 0;
        readA = bufferAt(index + 1);
        gainA = 1.0f;
        gainB = 0.0f;
        if (backward) {
            if (--index <= 0) {
                index = 0;
                backward = false;
            }
        } else if (++index >= count - 1) {
            index = count - 1;
            backward = true;
        }
        readB = bufferAt(index > 0 ? index - 1 : 0);
    }
    return true;
}

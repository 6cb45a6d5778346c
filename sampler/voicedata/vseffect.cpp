/*
 * Gives effects their default parameter texts, the switch between on and off, and a life that ends
 * with the last reference.
 */
#include "sampler/voicedata/vseffect.h"

#include <cstdio>

void VsEffect::getParameterName(int32_t index, char* text)
{
    if (text && index >= 0 && index < getNumParameters()) snprintf(text, kTextSize, "Parameter %d", index + 1);
}

void VsEffect::getParameterDisplay(int32_t index, char* text)
{
    if (text && index >= 0 && index < getNumParameters()) snprintf(text, kTextSize, "%.0f", getParameter(index) * 100.0);
}

void VsEffect::setSampleRate(float rate, int32_t size)
{
    sampleRate = rate;
    blockSize = size;
}

void VsEffect::setActive(bool on)
{
    // Prepared before the flag is stored, so a thread that loads it with acquire sees the
    // settings.
    if (on && !active.load(std::memory_order_relaxed)) setSampleRate(sampleRate, blockSize);
    active.store(on, std::memory_order_release);
}

void VsEffect::release()
{
    // fetch_sub returns the count before the drop, so 1 means this was the last reference.
    if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

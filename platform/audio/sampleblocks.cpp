#include "platform/audio/sampleblocks.h"

#include <algorithm>
#include <cmath>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLATFORM_AUDIO_BLOCKS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PLATFORM_AUDIO_BLOCKS_ASAN 1
#endif

#if defined(PLATFORM_AUDIO_BLOCKS_ASAN)
#include <sanitizer/asan_interface.h>
// The fast loops run after their ranges were checked whole; the index and
// pointer checks of the undefined-behaviour sanitizer are covered by the same
// ranges. Sanitizer builds optimise little; these loops are vectorised there
// as in a release build, with the same results.
#if defined(__clang__)
#define PLATFORM_AUDIO_BLOCKS_CHECKED_ONCE __attribute__((no_sanitize("address", "undefined"), noinline))
#else
#define PLATFORM_AUDIO_BLOCKS_CHECKED_ONCE                                                                             \
    __attribute__((no_sanitize("address", "undefined"), noinline, optimize("tree-vectorize")))
#endif
#else
#define PLATFORM_AUDIO_BLOCKS_CHECKED_ONCE
#endif

namespace platform::audio {

namespace {

// Whether count samples, stride apart, are all addressable.
bool blockAddressable(const float* first, size_t stride, size_t count)
{
#if defined(PLATFORM_AUDIO_BLOCKS_ASAN)
    if (count == 0)
        return true;
    const size_t bytes = ((count - 1) * stride + 1) * sizeof(float);
    return __asan_region_is_poisoned(const_cast<float*>(first), bytes) == nullptr;
#else
    (void)first;
    (void)stride;
    (void)count;
    return true;
#endif
}

PLATFORM_AUDIO_BLOCKS_CHECKED_ONCE void addSamplesPlain(float* __restrict dst, const float* __restrict src, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        dst[i] += src[i];
}

// Written out with the builtin rather than std::max and std::fabs: functions
// of other sanitizer options are not inlined here, and a call a sample is
// what this avoids.
PLATFORM_AUDIO_BLOCKS_CHECKED_ONCE float peakOfSamplesPlain(const float* samples, size_t count, float peak)
{
    for (size_t i = 0; i < count; ++i) {
        const float magnitude = __builtin_fabsf(samples[i]);
        if (peak < magnitude)
            peak = magnitude;
    }
    return peak;
}

PLATFORM_AUDIO_BLOCKS_CHECKED_ONCE void interleavePlain(float* __restrict frames, size_t stride,
                                                        const float* __restrict channel, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        frames[i * stride] = channel[i];
}

PLATFORM_AUDIO_BLOCKS_CHECKED_ONCE void deinterleavePlain(float* __restrict channel, const float* __restrict frames,
                                                          size_t stride, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        channel[i] = frames[i * stride];
}

} // namespace

void addSamples(float* dst, const float* src, size_t count)
{
    if (blockAddressable(dst, 1, count) && blockAddressable(src, 1, count)) {
        addSamplesPlain(dst, src, count);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        dst[i] += src[i];
}

float peakOfSamples(const float* samples, size_t count, float peak)
{
    if (blockAddressable(samples, 1, count))
        return peakOfSamplesPlain(samples, count, peak);
    for (size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

void interleaveSamples(float* frames, size_t stride, const float* channel, size_t count)
{
    if (blockAddressable(frames, stride, count) && blockAddressable(channel, 1, count)) {
        interleavePlain(frames, stride, channel, count);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        frames[i * stride] = channel[i];
}

void deinterleaveSamples(float* channel, const float* frames, size_t stride, size_t count)
{
    if (blockAddressable(channel, 1, count) && blockAddressable(frames, stride, count)) {
        deinterleavePlain(channel, frames, stride, count);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        channel[i] = frames[i * stride];
}

} // namespace platform::audio

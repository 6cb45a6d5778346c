#include "platform/audio/sampleblocks.h"

#include "platform/sys/fpmode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(__x86_64__)
#include <immintrin.h>
#endif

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

// The loops a silent output meets every block (its zero test, the +0 a
// channel is owed, the pair's interleave, the peak) also come in AVX2, taken
// where the processor has it.
#if defined(__x86_64__) && defined(__GNUC__)
#define PLATFORM_AUDIO_BLOCKS_WIDE 1
#define PLATFORM_AUDIO_BLOCKS_WIDE_TARGET __attribute__((target("avx2")))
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

using SampleBits = uint32_t __attribute__((__may_alias__));

// A zero block is read whole, in four running ORs; a sounding one is left
// at the first run of 256 samples that holds a set bit.
PLATFORM_AUDIO_BLOCKS_CHECKED_ONCE bool positiveZeroPlain(const float* samples, size_t count)
{
    size_t i = 0;
#if defined(__SSE2__)
    constexpr size_t kRun = 256;
    for (; i + kRun <= count; i += kRun) {
        __m128 a = _mm_setzero_ps();
        __m128 b = a;
        __m128 c = a;
        __m128 d = a;
        for (size_t k = i; k < i + kRun; k += 16) {
            a = _mm_or_ps(a, _mm_loadu_ps(samples + k));
            b = _mm_or_ps(b, _mm_loadu_ps(samples + k + 4));
            c = _mm_or_ps(c, _mm_loadu_ps(samples + k + 8));
            d = _mm_or_ps(d, _mm_loadu_ps(samples + k + 12));
        }
        const __m128i any = _mm_castps_si128(_mm_or_ps(_mm_or_ps(a, b), _mm_or_ps(c, d)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) != 0xFFFF)
            return false;
    }
#endif
    const auto* bits = reinterpret_cast<const SampleBits*>(samples);
    uint32_t any = 0;
    for (; i < count; ++i)
        any |= bits[i];
    return any == 0;
}

PLATFORM_AUDIO_BLOCKS_CHECKED_ONCE void addPositiveZeroPlain(float* dst, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        dst[i] += 0.0f;
}

PLATFORM_AUDIO_BLOCKS_CHECKED_ONCE void copyAddingPositiveZeroPlain(float* __restrict dst, const float* __restrict src,
                                                                    size_t count)
{
    for (size_t i = 0; i < count; ++i)
        dst[i] = src[i] + 0.0f;
}

// Running peaks in eight lanes, where one would wait on the sample before:
// a magnitude replaces a lane's peak only when larger (a NaN never, as
// MAXPS keeps its second operand then), so the largest of the lanes is the
// peak a sample-by-sample pass finds.
// Written out with the builtin rather than std::max and std::fabs: functions
// of other sanitizer options are not inlined here, and a call a sample is
// what this avoids.
PLATFORM_AUDIO_BLOCKS_CHECKED_ONCE float peakOfSamplesPlain(const float* samples, size_t count, float peak)
{
    size_t i = 0;
#if defined(__SSE2__)
    if (count >= 8) {
        const __m128 magnitudeMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        __m128 low = _mm_set1_ps(peak);
        __m128 high = low;
        for (; i + 8 <= count; i += 8) {
            low = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + i), magnitudeMask), low);
            high = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + i + 4), magnitudeMask), high);
        }
        alignas(16) float lanes[8];
        _mm_store_ps(lanes, low);
        _mm_store_ps(lanes + 4, high);
        for (const float lane : lanes)
            if (peak < lane)
                peak = lane;
    }
#endif
    for (; i < count; ++i) {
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

PLATFORM_AUDIO_BLOCKS_CHECKED_ONCE void interleavePairPlain(float* __restrict frames, const float* __restrict left,
                                                            const float* __restrict right, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        frames[2 * i] = left[i];
        frames[2 * i + 1] = right[i];
    }
}

PLATFORM_AUDIO_BLOCKS_CHECKED_ONCE void deinterleavePlain(float* __restrict channel, const float* __restrict frames,
                                                          size_t stride, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        channel[i] = frames[i * stride];
}

#if defined(PLATFORM_AUDIO_BLOCKS_WIDE)
PLATFORM_AUDIO_BLOCKS_CHECKED_ONCE PLATFORM_AUDIO_BLOCKS_WIDE_TARGET bool positiveZeroWide(const float* samples,
                                                                                      size_t count)
{
    constexpr size_t kRun = 256;
    size_t i = 0;
    for (; i + kRun <= count; i += kRun) {
        __m256 a = _mm256_setzero_ps();
        __m256 b = a;
        for (size_t k = i; k < i + kRun; k += 16) {
            a = _mm256_or_ps(a, _mm256_loadu_ps(samples + k));
            b = _mm256_or_ps(b, _mm256_loadu_ps(samples + k + 8));
        }
        const __m256i any = _mm256_castps_si256(_mm256_or_ps(a, b));
        if (!_mm256_testz_si256(any, any))
            return false;
    }
    const auto* bits = reinterpret_cast<const SampleBits*>(samples);
    uint32_t any = 0;
    for (; i < count; ++i)
        any |= bits[i];
    return any == 0;
}

PLATFORM_AUDIO_BLOCKS_CHECKED_ONCE PLATFORM_AUDIO_BLOCKS_WIDE_TARGET void addPositiveZeroWide(float* dst, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        dst[i] += 0.0f;
}

PLATFORM_AUDIO_BLOCKS_CHECKED_ONCE PLATFORM_AUDIO_BLOCKS_WIDE_TARGET void copyAddingPositiveZeroWide(
    float* __restrict dst, const float* __restrict src, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        dst[i] = src[i] + 0.0f;
}

PLATFORM_AUDIO_BLOCKS_CHECKED_ONCE PLATFORM_AUDIO_BLOCKS_WIDE_TARGET void interleavePairWide(
    float* __restrict frames, const float* __restrict left, const float* __restrict right, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        frames[2 * i] = left[i];
        frames[2 * i + 1] = right[i];
    }
}

PLATFORM_AUDIO_BLOCKS_CHECKED_ONCE PLATFORM_AUDIO_BLOCKS_WIDE_TARGET float peakOfSamplesWide(const float* samples,
                                                                                         size_t count, float peak)
{
    size_t i = 0;
    if (count >= 16) {
        const __m256 magnitudeMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
        __m256 low = _mm256_set1_ps(peak);
        __m256 high = low;
        for (; i + 16 <= count; i += 16) {
            low = _mm256_max_ps(_mm256_and_ps(_mm256_loadu_ps(samples + i), magnitudeMask), low);
            high = _mm256_max_ps(_mm256_and_ps(_mm256_loadu_ps(samples + i + 8), magnitudeMask), high);
        }
        alignas(32) float lanes[16];
        _mm256_store_ps(lanes, low);
        _mm256_store_ps(lanes + 8, high);
        for (const float lane : lanes)
            if (peak < lane)
                peak = lane;
    }
    for (; i < count; ++i) {
        const float magnitude = __builtin_fabsf(samples[i]);
        if (peak < magnitude)
            peak = magnitude;
    }
    return peak;
}

// The AVX2 loop where the processor has it, asked once: the loops run
// many times a buffer.
const bool gBlocksWide = platform::sys::wideVectorsAvailable();
bool blocksWide() { return gBlocksWide; }
#endif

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

bool samplesArePositiveZero(const float* samples, size_t count)
{
    if (blockAddressable(samples, 1, count)) {
#if defined(PLATFORM_AUDIO_BLOCKS_WIDE)
        if (blocksWide())
            return positiveZeroWide(samples, count);
#endif
        return positiveZeroPlain(samples, count);
    }
    for (size_t i = 0; i < count; ++i) {
        uint32_t bits = 0;
        std::memcpy(&bits, samples + i, sizeof bits);
        if (bits)
            return false;
    }
    return true;
}

void addPositiveZero(float* dst, size_t count)
{
    if (blockAddressable(dst, 1, count)) {
#if defined(PLATFORM_AUDIO_BLOCKS_WIDE)
        if (blocksWide()) {
            addPositiveZeroWide(dst, count);
            return;
        }
#endif
        addPositiveZeroPlain(dst, count);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        dst[i] += 0.0f;
}

void copyAddingPositiveZero(float* dst, const float* src, size_t count)
{
    if (blockAddressable(dst, 1, count) && blockAddressable(src, 1, count)) {
#if defined(PLATFORM_AUDIO_BLOCKS_WIDE)
        if (blocksWide()) {
            copyAddingPositiveZeroWide(dst, src, count);
            return;
        }
#endif
        copyAddingPositiveZeroPlain(dst, src, count);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        dst[i] = src[i] + 0.0f;
}

float peakOfSamples(const float* samples, size_t count, float peak)
{
    if (blockAddressable(samples, 1, count)) {
#if defined(PLATFORM_AUDIO_BLOCKS_WIDE)
        if (blocksWide())
            return peakOfSamplesWide(samples, count, peak);
#endif
        return peakOfSamplesPlain(samples, count, peak);
    }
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

void interleavePair(float* frames, const float* left, const float* right, size_t count)
{
    if (blockAddressable(frames, 1, 2 * count) && blockAddressable(left, 1, count) &&
        blockAddressable(right, 1, count)) {
#if defined(PLATFORM_AUDIO_BLOCKS_WIDE)
        if (blocksWide()) {
            interleavePairWide(frames, left, right, count);
            return;
        }
#endif
        interleavePairPlain(frames, left, right, count);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        frames[2 * i] = left[i];
        frames[2 * i + 1] = right[i];
    }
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

void copyPastCaches(void* dst, const void* src, size_t bytes)
{
#if defined(__SSE2__)
    auto* to = static_cast<uint8_t*>(dst);
    const auto* from = static_cast<const uint8_t*>(src);
    if (reinterpret_cast<uintptr_t>(to) % 16 != 0 || bytes < 64) {
        std::memcpy(dst, src, bytes);
        return;
    }
    size_t i = 0;
    for (; i + 64 <= bytes; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 48), d);
    }
    // The streaming stores are ordered before what follows (the write's system call).
    _mm_sfence();
    std::memcpy(to + i, from + i, bytes - i);
#else
    std::memcpy(dst, src, bytes);
#endif
}

} // namespace platform::audio

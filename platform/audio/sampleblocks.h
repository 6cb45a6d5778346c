#pragma once
#include <cstddef>

// Whole-buffer loops of the audio path (mixing, peaks, the copies between a
// device's interleaved frames and channel buffers). Under AddressSanitizer
// each call checks the ranges it touches once and then runs a plain loop,
// instead of a check per sample; a range that fails the check runs the
// checked loop, so a fault is reported at the sample where it lies. Any thread.
namespace platform::audio {

// dst[i] += src[i]; the two do not overlap.
void addSamples(float* dst, const float* src, size_t count);
// True when every sample is +0 (all bits clear): adding such a block changes
// only what adding +0 changes, -0 (and, flushed, a denormal) to +0.
bool samplesArePositiveZero(const float* samples, size_t count);
// dst[i] += +0: what adding a block of +0 does to dst.
void addPositiveZero(float* dst, size_t count);
// dst[i] = src[i] + +0: a copy and the +0 after it in one pass; the two do
// not overlap.
void copyAddingPositiveZero(float* dst, const float* src, size_t count);
// The larger of peak and the largest magnitude among the samples.
float peakOfSamples(const float* samples, size_t count, float peak);
// frames[i * stride] = channel[i]: one channel into interleaved frames.
void interleaveSamples(float* frames, size_t stride, const float* channel, size_t count);
// frames[2 * i] = left[i], frames[2 * i + 1] = right[i]: a pair into frames
// of two, in one pass.
void interleavePair(float* frames, const float* left, const float* right, size_t count);
// channel[i] = frames[i * stride]: one channel out of interleaved frames.
void deinterleaveSamples(float* channel, const float* frames, size_t stride, size_t count);
// memcpy for a destination that only a device or a direct write reads next:
// written past the caches (streaming stores, where dst is 16-byte aligned),
// it is not fetched before it is overwritten and pushes none of the render's
// data out of them. The two do not overlap; any alignment of src.
void copyPastCaches(void* dst, const void* src, size_t bytes);

} // namespace platform::audio

#pragma once
#include <cstdint>
#include <memory>

// Plays a list of sample buffers as a morph: a segment of the current buffer
// and of the next one repeats while the weight moves from the first to the
// second by one step per segment; then the next pair follows, back and forth
// through the list.
// Owns the buffers it accepted. At most 255 buffers; each holds at least one
// segment.
// Threads: add and start must not run while a block renders; render allocates
// nothing.
class BufferCrossfader
{
public:
    static constexpr int32_t kMaxBuffers = 255;

    BufferCrossfader() = default;
    ~BufferCrossfader() = default;
    BufferCrossfader(const BufferCrossfader&) = delete;
    BufferCrossfader& operator=(const BufferCrossfader&) = delete;

    // Takes the buffer of length samples and sets the segment length and the
    // steps per crossfade for the whole list; from the second buffer on, play
    // restarts at the first pair. Refused (the caller keeps the buffer) when
    // the list is full, the buffer is missing or shorter than the segment, the
    // segment is empty or longer than a buffer already held, or steps is below
    // 1.
    bool add(std::unique_ptr<float[]>&& buffer, int32_t length, int32_t segmentLength, int32_t steps);
    // Restarts at the pair from index and the given step of its crossfade; an
    // index past the last pair plays the first, a step past the last but one
    // plays that. Does nothing with fewer than two buffers.
    void start(int32_t index, int32_t step);
    // Writes frames samples; false without writing while fewer than two
    // buffers are held.
    bool render(float* out, int32_t frames);

    int32_t getCount() const { return count; }
    int32_t getIndex() const { return index; }
    int32_t getStepCount() const { return stepCount; }
    bool isBackward() const { return backward; }
    const float* getBuffer(int32_t i) const { return i >= 0 && i < count ? buffers[i].get() : nullptr; }

private:
    // The buffer at i, or the last one for an index past it.
    const float* bufferAt(int32_t i) const { return buffers[i < count ? i : count - 1].get(); }
    void startPair();

    float gainA = 0.0f, gainB = 0.0f;
    float stepA = 0.0f, stepB = 0.0f;
    std::unique_ptr<float[]> buffers[kMaxBuffers + 1];
    const float* readA = nullptr;
    const float* readB = nullptr;
    int32_t count = 0;
    int32_t shortest = 0;
    int32_t segmentLength = 0;
    int32_t steps = 0;
    int32_t index = 0;
    int32_t remaining = 0;
    int32_t stepCount = 0;
    bool backward = false;
};

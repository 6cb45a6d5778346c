#pragma once
#include "sampler/files/vstplugobject.h"

#include <cstdint>

class VstPath;

// A loop description as a zone gives it: frames, a tuning value handed to the
// voice while the loop plays, a crossfade length and a mode (1 and 2 loop,
// 2 only once; 4 on the sustain loop marks backward play).
struct SampleLoopDescription
{
    double start = 0;
    double end = 0;
    double tune = 0;
    int32_t fade = 0;
    int32_t mode = 0;
};

// A loop of a streamed file with its crossfade precomputed: playback inside
// [fadeRegionStart, fadeRegionEnd) is served from the crossfade buffer and
// jumps back by loopLength at fadeRegionEnd. Built on the loader's thread,
// read by the render thread afterwards.
class SampleAudioLoop : public VstPlugObject
{
public:
    enum : int32_t { kActive = 1, kBackward = 2, kOnce = 4 };
    static constexpr int32_t kMaxFade = 0xC000;

    SampleAudioLoop() = default;
    ~SampleAudioLoop() override;

    // Fills the loop from the description (null: inactive). False when the
    // crossfade could not be prepared; the loop then stays inactive.
    bool build(int32_t index, const SampleLoopDescription* description, const VstPath* path);
    bool equals(const SampleLoopDescription& d) const;

    bool isActive() const { return flags & kActive; }
    bool isBackward() const { return flags & kBackward; }
    bool repeatsOnce() const { return flags & kOnce; }

    int32_t loopStart = 0;
    int32_t loopEnd = 0;
    int32_t loopLength = 0;
    int32_t fadeSourceStart = 0;
    int32_t fadeRegionStart = 0;
    int32_t fadeRegionEnd = 0;
    int32_t fadeLength = 0;
    int32_t loopIndex = 0;
    float* fadeBuffer = nullptr; // fadeLength + 1 frames, interleaved
    int32_t channels = 0;
    int32_t mode = 0;
    double tune = 0;
    int32_t flags = 0;

    CM_DECLARE_IDENTITY(SampleAudioLoop, VstPlugObject)

private:
    void freeBuffer();
};
